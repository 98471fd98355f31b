// The experiment tree as data, and its three sections of the tagged-text
// format, alone in a tree file (".kst") or inside a project file:
// "ExperimentTree" (counts, node arrays and the leaves' values),
// "ExperimentTreeOrfName" and "ExperimentTreeOrfDescription" (the heat
// map's row labels). The tree pane draws it; a program without the pane
// reads and writes the same sections through these.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// A missing value of a profile, and the distance of a pair without usable values.
constexpr float TREEMISSING = 1e30f;

// One node. Leaves come first in the node array; after the layout the
// leaves stand in display order and each node's display index is its
// position in the array.
struct ExpTreeNode {
    ExpTreeNode* children[2] = {nullptr, nullptr};  // both null for a leaf
    ExpTreeNode* parent = nullptr;                  // null for a root
    // A leaf's input position, an internal node's array index when it was
    // made: the key of the layout's order; never changes.
    int32_t identity = 0;
    std::vector<float> profile;  // one value per gene, 1e30 missing
    uint8_t leaf = 0;
    int32_t merge = 0;           // 0 while a root
    float height = 0.0f;         // merge distance plus the larger child height
    int32_t x = -1, y = -1;      // position in the tree views, -1 not placed
    uint8_t side = 0;            // work flag of the leaf order
    std::string name;            // empty for none
    std::string cls;             // class text, empty for none
    uint32_t colour = 0xB0B0B0;  // 0x00BBGGRR
    int32_t classgroup = 0;      // linked classes of the class-marking window, 0 none
    int32_t displayindex = 0;
};

// A tree and its heat map's row labels, apart from the pane.
struct ExpTree {
    int32_t N = 0;          // nodes in use
    int32_t capacity = 0;   // node records allocated: 2L
    int32_t G = 0;          // genes (values per profile)
    int32_t L = 0;          // leaves
    std::vector<std::unique_ptr<ExpTreeNode>> nodes;
    std::vector<std::string> genenames, genedescriptions;  // G each, empty for none
};

// A tree as its sections store it, with the pane's settings they carry.
struct ExpTreeRead {
    ExpTree tree;
    int32_t version = 2;        // 1: leaves only, the tree is still to be built
    uint8_t measure = 0;        // "distancemeasure"
    int32_t selected = -1, root = -1;  // "fishselectedexp", "fishlastroot"
};

// Writes the three sections (logging "Saving Tree : path").
void writeexptree(FILE* f, const ExpTree& tree, uint8_t measure, int32_t selected, int32_t root,
                  const std::string& path);
// Reads the sections from f into out, logging as it goes (start: the tick
// count the reading began at). userpath names the file the user chose, and
// damage is then told in a message; empty, the file is a project and damage
// is only logged. 0 read, 3 no tree or a damaged one (out is then unchanged
// but for scratch).
int readexptree(FILE* f, const std::string& userpath, uint32_t start, ExpTreeRead& out);
// The two row-label sections alone into tree (its G texts each): 0 read, 1 not.
int readexptreetexts(FILE* f, ExpTree& tree, uint32_t start);
