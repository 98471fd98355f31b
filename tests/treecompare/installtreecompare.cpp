// Every test of this binary runs with the colouring schemes, the comparator
// and the experiment tree installed as the program installs them.
#include "treecompare/colorscheme.h"
#include "treecompare/comparator.h"
#include "treecompare/exptree.h"

namespace {
const bool installed = (installcolorschemes(), installcomparator(), installexperimenttree(), true);
} // namespace
