// Asking where to save a file into the project database. (Until the
// database's own save dialog exists, the desktop's save dialog asks.)
#pragma once

#include <string>

// name: on entry the default file name; on success the chosen full path (the
// buffer holds 1,024 bytes; left as it was on cancel). extension: expected
// extension without its dot, or null. Nonzero when a path was chosen.
int OrganismSave(char* name, const char* extension, const char* title, const char* caption);
// The same with a string: the default name in, the chosen path out.
bool OrganismSave(std::string& name, const char* extension, const char* title, const char* caption);
