/*
 * Keeps a project's experiment tree as plain data, with no drawing of its own. installtreekeeper
 * registers a maker that creates a TreeKeeper for a window, and a sections object whose save
 * reaches the pane through the global treewin. Loading fills held, and the version and sizes found
 * there decide whether a later save writes anything and whether takes() accepts the pane.
 */
#include "views/treekeeper.h"

#include "engine/report.h"
#include "model/instance/pca.h"
#include "model/project/exptreedata.h"
#include "model/project/ksgproject.h"
#include "views/clusterpanes.h"
#include "views/clusterwindow.h"

#include <algorithm>
#include <utility>

namespace {

class TreeKeeper : public ExpTreePane {
public:
    using ExpTreePane::ExpTreePane;

    // Returns 0 when a tree was read, 1 without a file and 3 when reading fails.
    int ProcessOpenTreeFromFile(FILE* f) override
    {
        const uint32_t start = tickcount();
        cwritef(0x017F7F00, "Loading Experiment Tree\n");
        if (!f)
            return 1;  // no one to choose a file
        // Reading goes into a local, so a failed read leaves the tree held before untouched.
        ExpTreeRead read;
        if (readexptree(f, {}, start, read) != 0)
            return 3;
        held = std::move(read);
        ExpTree& t = held.tree;
        // The pane's layout gives a tree of no height a first node of height 1.
        if (held.version == 2 && t.N > 0 && t.L > 0) {
            // Starting from 0 makes negative heights count as none: heights 0, 0, 0 set the first
            // node to 1, while 0, 0.4 change nothing.
            float top = 0.0f;
            for (int32_t k = 0; k < t.N; ++k)
                top = std::max(top, t.nodes[size_t(k)]->height);
            if (top == 0.0f)
                t.nodes[0]->height = 1.0f;
        }
        return 0;
    }

    int ProcessSaveTree2File(FILE* f) override
    {
        // Checked before any output, so a refused save leaves the file as it was.
        if (!f || !writes())
            return 3;
        writeexptree(f, held.tree, held.measure, held.selected, held.root, {});
        return 0;
    }

    // A leaves-only tree is built by the pane: without it the sections stay as they were read.
    bool legacy() const { return held.version == 1 && held.tree.L > 0; }
    bool writes() const { return held.version == 2 && held.tree.G > 0 && held.tree.L > 0; }

private:
    ExpTreeRead held;
};

} // namespace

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

void views::installtreekeeper()
{
    struct Maker : TreePaneMaker {
        ExpTreePane* make(int window) override { return new TreeKeeper(window); }
    };
    struct Sections : TreePaneSections {
        bool takes() override
        {
            // The cast gives null both for no pane and for a pane of another class, and either
            // makes the answer false.
            const auto* keeper = dynamic_cast<const TreeKeeper*>(treewin);
            return keeper && !keeper->legacy();
        }
    };
    // Static because the setters receive their addresses; they are built on the first call and
    // reused by later ones.
    static Maker maker;
    static Sections sections;
    settreepane(maker, sections);
}
