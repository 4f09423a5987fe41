// The settings file's place: beside the program in its build tree, per
// user when installed, or named.
#include "settings_location.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "settings_file.h"

std::string chooseSettingsFile(const SettingsPlaces& places) {
    if (!places.explicitFile.empty()) return places.explicitFile;
    const std::string beside = places.programDirectory + kSettingsFileName;
    if (places.runFromBuildTree) return beside;
    // The XDG rules: a relative $XDG_CONFIG_HOME is to be ignored.
    if (!places.xdgConfigHome.empty() && places.xdgConfigHome.front() == '/')
        return places.xdgConfigHome + "/olmar/" + kSettingsFileName;
    if (!places.home.empty()) return places.home + "/.config/olmar/" + kSettingsFileName;
    return beside;  // no home to keep it in: where it always was
}

std::string findSettingsFile(const std::string& explicitFile, const std::string& programDirectory,
                             const std::string& buildDirectory) {
    SettingsPlaces places;
    places.explicitFile = explicitFile;
    places.programDirectory = programDirectory;
    std::error_code failed;
    places.runFromBuildTree = !buildDirectory.empty() &&
                              std::filesystem::equivalent(programDirectory, buildDirectory, failed) && !failed;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME")) places.xdgConfigHome = xdg;
    if (const char* home = std::getenv("HOME")) places.home = home;
    return chooseSettingsFile(places);
}
