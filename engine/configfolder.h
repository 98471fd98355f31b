// The user's configuration folder, where the settings, the log, the run
// parameters and the host program's column order are kept:
// $XDG_CONFIG_HOME/kestrivale/, else ~/.config/kestrivale/. The program's own
// folder may be read-only, so nothing the program writes for itself goes there.
#pragma once

#include <string>

// The folder, ending with '/'; empty when neither variable is set.
std::string configfolder();
// Replaces the folder (tests); an empty path goes back to the default.
void setconfigfolder(const std::string& path);
// The folder with name appended.
std::string configfile(const char* name);
// Creates the folder when it is missing; false when it cannot be made.
bool makeconfigfolder();

// The user's data folder, where the project database lives unless the user
// chose another: $XDG_DATA_HOME/kestrivale/, else ~/.local/share/kestrivale/
// (ending with '/'; empty when neither variable is set).
std::string datafolder();
// Replaces the folder (tests); an empty path goes back to the default.
void setdatafolder(const std::string& path);
