// The experiment tree pane's tree files (".kst") and its sections of a
// project: the sections themselves are read and written in
// model/project/exptreedata.cpp; a damaged file leaves the tree that was there.
#include "engine/callbacks.h"
#include "engine/report.h"
#include "engine/safefile.h"
#include "model/instance/pca.h"
#include "treecompare/exptree.h"

#include <memory>
#include <string>
#include <vector>

namespace {
constexpr uint32_t LOGTREE = 0x007F7F00;
}


// ---- writing ------------------------------------------------------------------------------

int ExpTreeWindow::ProcessSaveTree2File(FILE* stream)
{
    // Results: 0 written, 1 the file could not be opened or written, 2 no name chosen, 3 no tree
    // to save.
    if (G == 0 || L == 0)
        return 3;
    std::string path;
    SafeFile file;
    FILE* f = stream;
    if (!f) {
        path = "Tree.kst";
        if (!fname2write(path, "Save tree"))
            return 2;
        f = file.open(path.c_str());
        if (!f) {
            message(-1, "Can't open %s for writing.", path.c_str());
            return 1;
        }
    }
    writeexptree(f, *this, distancemeasure, fishselected, fishroot, path);

    // Only a file opened here is committed; a stream passed in stays the caller's to finish.
    if (!stream && !file.commit()) {
        message(-1, "Can't write %s.\nThe previous file, if any, is unchanged.", path.c_str());
        return 1;
    }
    return 0;
}

// ---- reading ------------------------------------------------------------------------------

int ExpTreeWindow::LoadOrfsFromFile(FILE* f) { return readexptreetexts(f, *this, tickcount()); }

// Results: 0 loaded, 1 no file chosen, 2 not opened, 3 not readable or no room.
int ExpTreeWindow::ProcessOpenTreeFromFile(FILE* stream)
{
    const uint32_t start = tickcount();
    cwritef(0x017F7F00, "Loading Experiment Tree\n");
    // Stays empty for a caller's stream, so only a file opened here is closed, on every return.
    std::unique_ptr<FILE, int (*)(FILE*)> own(nullptr, fclose);
    std::string path;
    FILE* f = stream;
    if (!f) {
        std::vector<std::string> paths;
        if (!fname2readmul(paths, 1, "Load a tree file (*.kst,*.ksg,*.ksp)") || paths.empty())
            return 1;
        path = paths[0];
        cwritef(LOGTREE, "File     : %s\n", path.c_str());
        own.reset(fopen(path.c_str(), "r"));
        if (!own) {
            message(-1, "Could not open %s for reading", path.c_str());
            return 2;
        }
        f = own.get();
    }
    // Everything is read into a separate object; the pane's members change only after the last
    // check has passed.
    ExpTreeRead read;
    if (readexptree(f, path, start, read) != 0)
        return 3;
    ExpTree& tree = read.tree;
    const int32_t version = read.version;

    if (version == 1 && !roomfor(uint32_t(tree.L), uint32_t(tree.G)))
        return 3;
    // Only the ExpTree part of the window is replaced, by moving; the measure and the selection
    // follow separately.
    static_cast<ExpTree&>(*this) = std::move(tree);
    distancemeasure = read.measure;
    fishselected = read.selected;
    fishroot = read.root;
    // Version 2 needs just its positions and view sizes; other versions have the tree computed
    // again, with the measure just read.
    if (version == 2) {
        ComputeTreePositions(0);
        CalcAllViewSize();
    } else {
        ComputeTree(stream ? 0 : 1);
    }
    // A tree read from a caller's stream is not painted here.
    if (!stream)
        PaintAll(0);
    return 0;
}
