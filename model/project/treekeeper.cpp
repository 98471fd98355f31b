#include "model/project/treekeeper.h"

#include "engine/report.h"
#include "model/instance/pca.h"

#include <algorithm>
#include <utility>

int ExpTreeKeeper::open(FILE* f)
{
    const uint32_t start = tickcount();
    cwritef(0x017F7F00, "Loading Experiment Tree\n");
    if (!f)
        return 1;  // no one to choose a file
    ExpTreeRead read;
    if (readexptree(f, {}, start, read) != 0)
        return 3;
    held = std::move(read);
    ExpTree& t = held.tree;
    // The pane's layout gives a tree of no height a first node of height 1.
    if (held.version == 2 && t.N > 0 && t.L > 0) {
        float top = 0.0f;
        for (int32_t k = 0; k < t.N; ++k)
            top = std::max(top, t.nodes[size_t(k)]->height);
        if (top == 0.0f)
            t.nodes[0]->height = 1.0f;
    }
    return 0;
}

int ExpTreeKeeper::save(FILE* f) const
{
    if (!f || !writes())
        return 3;
    writeexptree(f, held.tree, held.measure, held.selected, held.root, {});
    return 0;
}
