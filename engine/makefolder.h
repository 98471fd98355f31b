// Making folders with the standard library (no shell ever sees a path).
#pragma once

#include <string>

// 0 when the folder exists and can be read or was made, else 1.
int bhmkdir(const std::string& path);
// Makes every level of the path: 0, or minus the level that could not be made
// (the i-th '/' ends level i; the whole path counts as the last level).
int bhmkdirfull(const std::string& path);
