// The experiment tree pane's place in a project, and the tree of a program
// without the pane (installtreekeeper): its project sections are read when
// the panes are made and written back as the pane would write them, so that
// a reopened project keeps its tree.
#pragma once

#include "model/project/ksgproject.h"

#include <cstdio>

class TreePaneMaker;

// The tree pane's project sections, written by the pane of graph window 5.
struct TreePaneSections : PaneSections {
    void save(FILE* f) override;
};
// Puts a tree pane and its sections in place.
void settreepane(TreePaneMaker& maker, TreePaneSections& sections);

namespace views {
void installtreekeeper();
}
