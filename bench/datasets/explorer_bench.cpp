// The project explorer on a large organism folder:
//   explorer_bench [FOLDER]
// FOLDER is an organism folder (its parent is the root); by default a
// generated organism "Bench" of 10,000 files (benchfolder.h). Prints
//   explorer: N lines, open A ms, slowest sort B ms, paint C ms
// open: choosing the organism (listing, notes, sort) and summarising its
// first file; slowest sort: the slowest of the seven column sorts; paint:
// one full paint of the Projects page at 800 x 600 (headless: text goes to
// the neutral services, so glyph rasterisation is not in the figure). Each
// figure is the best of five runs. Goals: 100 ms, 10 ms, 16 ms.
#include "benchfolder.h"
#include "datasets/chipdb.h"
#include "engine/callbacks.h"
#include "engine/headless.h"
#include "graphics/dialoghost.h"
#include "support/nulldialogs.h"
#include "graphics/gadialog.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace {

struct BenchHost : HeadlessHost {
    BenchHost()
    {
        SetLogStream(nullptr, false);
        dialoghost = &dialogs;
    }
    NullPlatform platform;
    DialogHost dialogs{platform};
};

double best(int rounds, const std::function<void()>& f)
{
    double b = 1e30;
    for (int i = 0; i < rounds; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        b = std::min(b, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    return b;
}

// Chooses the organism of that name: false when the root has none.
bool choose(ChipDB& db, const std::string& organism)
{
    for (int i = 0; const DirRootMember* m = db.rootlister->GetOrganism(i); ++i)
        if (m->name == organism) {
            db.SetSelectedOrganism(i, 0);
            db.projecttable->SetSimpleSelection(0);
            db.SelectProject();
            return true;
        }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    BenchHost host;
    macApp.set(&host);
    const bool generated = argc <= 1;
    std::string root, organism = "Bench", scratch;
    if (generated) {
        scratch = benchtempfolder("kv-explorer-bench");
        root = scratch;
        if (scratch.empty() || !fillbenchfolder(root + organism + "/")) {
            fprintf(stderr, "explorer_bench: cannot make the folder to list\n");
            return 1;
        }
    } else {
        std::filesystem::path p = std::filesystem::absolute(argv[1]);
        if (!p.has_filename())
            p = p.parent_path();
        organism = p.filename().string();
        root = p.parent_path().string() + "/";
    }

    int result = 0;
    {
        GADialogWindow window("explorer bench", 800, 600);
        ChipDB db;
        db.dialogwindow = &window;
        db.SetBasePath(root.c_str());
        const double open = best(5, [&] {
            db.SetSelectedOrganism(-1, 0);
            if (!choose(db, organism))
                result = 1;
        });
        if (window.device < 10) {
            fprintf(stderr, "explorer_bench: no dialog image to draw into\n");
            result = 1;
        } else if (result) {
            fprintf(stderr, "explorer_bench: no organism %s in %s\n", organism.c_str(), root.c_str());
        } else {
            db.projecttable->SetSimpleSelection((unsigned long)(db.listing.Lines() / 2));
            double sort = 0;
            for (int column = 0; column < 7; ++column)
                sort = std::max(sort, best(5, [&] { db.projecttable->HandleClickOnHeader(column, 0); }));
            db.Resize(800, 600);
            db.SetSelectedTab(1);
            window.BeginDraw();
            const double paint = best(5, [&] { db.Paint(1); });
            window.EndDraw();
            printf("explorer: %d lines, open %.1f ms, slowest sort %.1f ms, paint %.1f ms\n", db.listing.Lines(), open,
                   sort, paint);
        }
    }
    if (generated) {
        std::error_code ec;
        std::filesystem::remove_all(scratch, ec);
    }
    return result;
}
