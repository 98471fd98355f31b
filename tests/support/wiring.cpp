// The one list of what a test binary's layers install (support/wiring.h).
#include "support/wiring.h"

#if KV_TEST_WIRED >= KV_WIRES_VIEWS
#include "views/solutionview.h"
#endif
#if KV_TEST_WIRED >= KV_WIRES_TREECOMPARE
#include "treecompare/colorscheme.h"
#include "treecompare/comparator.h"
#include "treecompare/exptree.h"
#endif
#if KV_TEST_WIRED >= KV_WIRES_PUBLISH
#include "publish/choosesave.h"
#endif

namespace {

void wire()
{
#if KV_TEST_WIRED >= KV_WIRES_VIEWS
    // The views are the display of the solutions and own the windows' objects.
    views::installclusterviews();
#endif
#if KV_TEST_WIRED >= KV_WIRES_TREECOMPARE
    installcolorschemes();
    installcomparator();
    installexperimenttree();
#endif
#if KV_TEST_WIRED >= KV_WIRES_PUBLISH
    // The save dialog's publishing and the class-marking save dialog.
    installpublish();
#endif
}

// Before main, as the programs wire themselves before they start.
const bool wired = (wire(), true);

} // namespace
