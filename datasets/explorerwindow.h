// The window of the project explorer (still to come).
#pragma once

#include <string>

// The project explorer, modal, on the root the preferences remember (else
// on root): the path of the file the user chose to open, or empty.
std::string RunProjectExplorer(const std::string& root);
