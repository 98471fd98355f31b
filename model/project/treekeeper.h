// The experiment tree of a project, kept as data by a program without the
// tree pane: read when the panes are made and written back as the pane
// would write it, so that a reopened project keeps its tree.
#pragma once

#include "model/project/exptreedata.h"

#include <cstdio>

class ExpTreeKeeper {
public:
    // Reads the tree sections of an open project: 0 read, 1 without a
    // file, 3 no tree or a damaged one (as the pane answers).
    int open(FILE* f);
    // Writes the sections as the pane does: 0 written, 3 nothing to write.
    int save(FILE* f) const;
    // A leaves-only tree is built by the pane: without it the sections stay as they were read.
    bool legacy() const { return held.version == 1 && held.tree.L > 0; }

private:
    bool writes() const { return held.version == 2 && held.tree.G > 0 && held.tree.L > 0; }
    ExpTreeRead held;
};
