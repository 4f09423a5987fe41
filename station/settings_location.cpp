// The settings file's place: beside the program, per user, or named.
#include "settings_location.h"

#include <unistd.h>

#include <cstdlib>

#include "settings_file.h"

std::string chooseSettingsFile(const SettingsPlaces& places) {
    if (!places.explicitFile.empty()) return places.explicitFile;
    const std::string beside = places.programDirectory + kSettingsFileName;
    if (places.besideProgramExists || places.programDirectoryWritable) return beside;
    // The XDG rules: a relative $XDG_CONFIG_HOME is to be ignored.
    if (!places.xdgConfigHome.empty() && places.xdgConfigHome.front() == '/')
        return places.xdgConfigHome + "/olmar/" + kSettingsFileName;
    if (!places.home.empty()) return places.home + "/.config/olmar/" + kSettingsFileName;
    return beside;  // no home to keep it in: where it always was
}

std::string findSettingsFile(const std::string& explicitFile, const std::string& programDirectory) {
    SettingsPlaces places;
    places.explicitFile = explicitFile;
    places.programDirectory = programDirectory;
    places.programDirectoryWritable = ::access(programDirectory.c_str(), W_OK) == 0;
    places.besideProgramExists = ::access((programDirectory + kSettingsFileName).c_str(), F_OK) == 0;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME")) places.xdgConfigHome = xdg;
    if (const char* home = std::getenv("HOME")) places.home = home;
    return chooseSettingsFile(places);
}
