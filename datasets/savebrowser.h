// The in-database save dialog; until it is built the desktop's own save
// dialog stands in for it.
#pragma once

#include <string>

// Asks where to save a file: name holds the default name on entry and the
// chosen full path on success (a buffer of 1,024 bytes); extension without
// its dot. Nonzero when a path was chosen.
int OrganismSave(char* name, const char* extension, const char* title, const char* caption);
bool OrganismSave(std::string& name, const char* extension, const char* title, const char* caption);
