// Where "TORVA.CFG" lives. A program run from its build tree keeps it
// beside the executable, as always; an installed one (in /usr/bin, say)
// keeps it per user in $XDG_CONFIG_HOME/olmar/, by default ~/.config/olmar/,
// for every user, root included, so that no user's save lands in a file
// that every other user then reads. --settings FILE names the file outright.
#pragma once

#include <string>

// What the choice depends on, gathered by findSettingsFile.
struct SettingsPlaces {
    std::string explicitFile;      // --settings FILE, or empty
    std::string programDirectory;  // the executable's folder, ending in '/'
    bool runFromBuildTree = false;  // the executable is where the build put it
    std::string xdgConfigHome;      // $XDG_CONFIG_HOME (used only when absolute)
    std::string home;               // $HOME
};

std::string chooseSettingsFile(const SettingsPlaces& places);

// The settings file for this run, from the environment and the file system.
// buildDirectory is the folder the build writes the program into; the
// program runs from its build tree when programDirectory is that folder.
std::string findSettingsFile(const std::string& explicitFile, const std::string& programDirectory,
                             const std::string& buildDirectory);
