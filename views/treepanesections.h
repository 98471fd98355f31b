// The experiment tree pane's place in a project: its sections are written
// by the pane of graph window 5 (a program without the pane keeps the tree
// as data, installprojectpanes).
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
