/*
 * Saves the tree's sections through treewin if it exists, and registers the pane's maker and
 * sections.
 */
#include "views/treepanesections.h"

#include "views/clusterpanes.h"
#include "views/clusterwindow.h"

void TreePaneSections::save(FILE* f)
{
    if (treewin)
        treewin->ProcessSaveTree2File(f);
}

void settreepane(TreePaneMaker& maker, TreePaneSections& sections)
{
    settreepanemaker(&maker);
    settreesections(&sections);
}
