// The panes a program without windows still makes for its projects, from
// each preparation of a data set to its release: the annotation database
// (it gives the genes their descriptions), the project notes and the
// experiment tree kept as data (installprojectpanes).
#pragma once

#include <cstdio>
#include <functional>

class chipinstance;

void installprojectpanes();
// The experiment tree of the instance's project handed to read, open
// ("Opening Tree" logged); a message when it cannot be opened, nothing
// without a project.
void openprojecttree(const chipinstance& ci, const std::function<void(FILE*)>& read);
