// The merge loop of the experiment tree and its layout.
#include "engine/callbacks.h"
#include "engine/report.h"
#include "model/instance/pca.h"
#include "treecompare/exptree.h"
#include "treecompare/exptreedialogs.h"

#include <algorithm>
#include <new>
#include <utility>

bool ExpTreeWindow::AllocateTree()
{
    try {
        nodes.clear();
        nodes.reserve(size_t(capacity));
        for (int32_t k = 0; k < capacity; ++k)
            nodes.push_back(std::make_unique<ExpTreeNode>());
        genenames.assign(size_t(G), std::string());
        genedescriptions.assign(size_t(G), std::string());
    } catch (const std::bad_alloc&) {
        DesallocateTree();
        return false;
    }
    return true;
}

void ExpTreeWindow::DesallocateTree()
{
    nodes.clear();
    nodes.shrink_to_fit();
    genenames.clear();
    genedescriptions.clear();
    N = capacity = G = L = 0;
    roots = 0;
}

void ExpTreeWindow::ComputeTree(char withdialog)
{
    abortflag = 0;
    if (withdialog) {
        fishselected = fishroot = -1;
        underway = new ExpTreeUnderway("Computing tree", 200, 100, this);
        computing = 1;
        // Without a window (headless) the computation runs at once.
        if (underway->device >= 0)
            underway->ShowDialog();
        underway->RunWithoutWindow();
        computing = 0;
        delete underway;
        underway = nullptr;
        return;
    }
    RealComputeTree();
    // A half-made tree is never left in the pane.
    if (abortflag) {
        cwritef(loglevel::note, "Tree reset\n");
        DesallocateTree();
        CalcAllViewSize();
    }
}

void ExpTreeWindow::RealComputeTree()
{
    const uint32_t start = tickcount();
    lastprogress = start;
    cachehits = cachemisses = 0;
    roots = 0;
    for (int32_t k = 0; k < N; ++k)
        roots += nodes[size_t(k)]->merge == 0 ? 1 : 0;
    mergecounter = 1;
    cwritef(0x007F0000, "Computing tree\n");
    cwritef(0x007F0000, "Number of nodes %d\n", N);

    merger.reset();
    if (roots > 1 && distancemeasure <= TREECORRELATION) {
        std::vector<const float*> profiles;
        std::vector<int32_t> ids;
        for (int32_t k = 0; k < N; ++k)
            if (nodes[size_t(k)]->merge == 0) {
                profiles.push_back(nodes[size_t(k)]->profile.data());
                ids.push_back(k);
            }
        merger.reset(new (std::nothrow) treemerger);
        if (!merger || !merger->start(profiles.data(), ids.data(), uint32_t(ids.size()), uint32_t(G),
                                      distancemeasure, N)) {
            merger.reset();
            message(-1, "Not enough memory for an experiment tree of %u leaves.", unsigned(roots));
            abortflag = 1;
        } else {
            merger->fill([this] {
                UpdateProgress();
                return !abortflag;
            });
        }
    }
    while (!abortflag && roots > 1) {
        if (!AddOneNode()) {
            cwritef(loglevel::error, "Unable to find new node\n");
            message(-1, "Error while computing tree\n");
            abortflag = 1;
        }
    }
    if (merger) {
        cachehits = merger->hits;
        cachemisses = merger->misses;
    }
    elapsed = tickcount() - start;
    cwritef(0x007F7F00, "Tree computed [%.1f secs].\n", elapsed / 60.0);
    if (!abortflag) {
        const uint32_t t0 = tickcount();
        ComputeTreePositions(1);
        cwritef(0x007F7F00, "Tree ordered  [%.1f secs].\n", (tickcount() - t0) / 60.0);
        CalcAllViewSize();
        for (int32_t k = 0; k < N; ++k)
            nodes[size_t(k)]->displayindex = k;
    }
    merger.reset();
}

char ExpTreeWindow::AddOneNode()
{
    UpdateProgress();
    if (distancemeasure > TREECORRELATION || !merger)
        return 0;
    if (N >= capacity) {
        cwritef(loglevel::error, "Node overflow");
        return 0;
    }
    ExpTreeNode& c = *nodes[size_t(N)];
    try {
        c.profile.resize(size_t(G));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    // The merger fills the new node's profile as FillNodeValues does.
    int32_t i = 0, j = 0;
    float best = TREEMISSING;
    if (!merger->next(i, j, best, c.profile.data()))
        return 0;
    // During the computation a node's array position is its identity.
    ExpTreeNode& a = *nodes[size_t(i)];
    ExpTreeNode& b = *nodes[size_t(j)];
    a.merge = mergecounter++;
    a.parent = &c;
    b.merge = mergecounter++;
    b.parent = &c;
    c.merge = 0;
    c.parent = nullptr;
    c.leaf = 0;
    c.children[0] = &a;
    c.children[1] = &b;
    c.height = best + std::max(a.height, b.height);
    c.identity = N;
    --roots;
    ++N;
    return 1;
}

float ExpTreeWindow::CalcNodeDist(const ExpTreeNode* a, const ExpTreeNode* b)
{
    ++cachemisses;
    return treedistance(a->profile.data(), b->profile.data(), uint32_t(G), distancemeasure);
}

void ExpTreeWindow::FillNodeValues(const ExpTreeNode* a, const ExpTreeNode* b, ExpTreeNode* merged) const
{
    for (int32_t g = 0; g < G; ++g)
        merged->profile[size_t(g)] = treemergedvalue(a->profile[size_t(g)], b->profile[size_t(g)]);
}

void ExpTreeWindow::UpdateProgress()
{
    if (!computing)
        return;
    const uint32_t now = tickcount();
    if (now - lastprogress <= 30)
        return;
    lastprogress = now;
    if (underway) {
        underway->PaintProgress();
        processwinmsgs();
    }
}

// ---- layout -----------------------------------------------------------------------------

void ExpTreeWindow::MarkAllChildrensRight(ExpTreeNode* node)
{
    std::vector<ExpTreeNode*> stack{node};
    while (!stack.empty()) {
        ExpTreeNode* n = stack.back();
        stack.pop_back();
        if (!n)
            continue;
        if (n->leaf) {
            n->side = 0;
            continue;
        }
        stack.push_back(n->children[0]);
        stack.push_back(n->children[1]);
    }
}

void ExpTreeWindow::SeparateThisNode(ExpTreeNode* node, int first, int end)
{
    struct span {
        ExpTreeNode* node;
        int first, end;
    };
    std::vector<span> todo{{node, first, end}};
    while (!todo.empty()) {
        const span s = todo.back();
        todo.pop_back();
        if (!s.node || s.node->leaf || !s.node->children[0] || !s.node->children[1])
            continue;
        const auto from = nodes.begin() + s.first, to = nodes.begin() + s.end;
        int m = s.end;
        for (int pass = 0; pass < 2; ++pass) {
            for (auto p = from; p != to; ++p)
                (*p)->side = 1;
            MarkAllChildrensRight(s.node->children[1]);
            // The leaves of the first child first, each side in its former order.
            m = int(std::stable_partition(from, to, [](const auto& n) { return n->side == 1; }) - nodes.begin());
            float sum1 = 0.0f, sum2 = 0.0f;
            for (int p = s.first; p < m; ++p)
                sum1 += float(nodes[size_t(p)]->identity);
            for (int p = m; p < s.end; ++p)
                sum2 += float(nodes[size_t(p)]->identity);
            const float mean1 = m > s.first ? sum1 / float(m - s.first) : 0.0f;
            const float mean2 = s.end > m ? sum2 / float(s.end - m) : 0.0f;
            // The part of the smaller mean input position goes first; equal
            // means keep the order.
            if (!(mean1 > mean2) || pass == 1)
                break;
            std::swap(s.node->children[0], s.node->children[1]);
        }
        todo.push_back({s.node->children[1], m, s.end});
        todo.push_back({s.node->children[0], s.first, m});
    }
}

void ExpTreeWindow::ComputeTreePositions(char withorder)
{
    if (N <= 0 || L <= 0)
        return;
    if (withorder)
        SeparateThisNode(nodes[size_t(N - 1)].get(), 0, L);
    float top = 0.0f;
    for (int32_t k = 0; k < N; ++k) {
        ExpTreeNode& n = *nodes[size_t(k)];
        top = std::max(top, n.height);
        n.x = n.y = -1;
        if (n.leaf)
            n.x = k * heatcellwidth + (heatcellwidth >> 1) + 10;
    }
    if (top == 0.0f) {
        nodes[0]->height = 1.0f;
        top = 1.0f;
    }
    // Internal nodes after their children (depth first from the root).
    std::vector<std::pair<ExpTreeNode*, bool>> stack{{nodes[size_t(N - 1)].get(), false}};
    while (!stack.empty()) {
        auto [n, expanded] = stack.back();
        stack.pop_back();
        if (!n || n->leaf || !n->children[0] || !n->children[1])
            continue;
        if (!expanded) {
            stack.push_back({n, true});
            stack.push_back({n->children[1], false});
            stack.push_back({n->children[0], false});
            continue;
        }
        const ExpTreeNode& a = *n->children[0];
        const ExpTreeNode& b = *n->children[1];
        if (a.x < 0 || b.x < 0)
            continue;
        n->x = (a.x + b.x) >> 1;
        if (withorder && n->cls.empty() && !a.cls.empty() && !b.cls.empty()) {
            if (a.classgroup == 0 && b.classgroup == 0 && a.cls == b.cls) {
                n->cls = a.cls;
                n->colour = a.colour;
            } else if (a.classgroup != 0 && a.classgroup == b.classgroup) {
                n->cls = a.cls;
                n->colour = a.colour;
                n->classgroup = a.classgroup;
            }
        }
    }
    const float span = treeheight - 20.0f - 3.0f;
    for (int32_t k = 0; k < N; ++k) {
        ExpTreeNode& n = *nodes[size_t(k)];
        n.y = int32_t(20.0f + span * (top - n.height) / top);
    }
}
