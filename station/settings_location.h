// Where "TORVA.CFG" lives. Beside the torva executable, as always, when that
// folder is writable or the file is already there; an installed torva (in a
// folder the operator may not write, /usr/bin say) keeps it per user in
// $XDG_CONFIG_HOME/olmar/, by default ~/.config/olmar/. --settings FILE
// names the file outright.
#pragma once

#include <string>

// What the choice depends on, gathered by findSettingsFile.
struct SettingsPlaces {
    std::string explicitFile;      // --settings FILE, or empty
    std::string programDirectory;  // the executable's folder, ending in '/'
    bool programDirectoryWritable = false;
    bool besideProgramExists = false;  // TORVA.CFG is already in programDirectory
    std::string xdgConfigHome;         // $XDG_CONFIG_HOME (used only when absolute)
    std::string home;                  // $HOME
};

std::string chooseSettingsFile(const SettingsPlaces& places);

// The settings file for this run, from the environment and the file system.
std::string findSettingsFile(const std::string& explicitFile, const std::string& programDirectory);
