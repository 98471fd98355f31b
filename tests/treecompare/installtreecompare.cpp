// Every test of this binary runs with the colouring schemes and the
// comparator installed as the program installs them.
#include "treecompare/colorscheme.h"
#include "treecompare/comparator.h"

namespace {
const bool installed = (installcolorschemes(), installcomparator(), true);
} // namespace
