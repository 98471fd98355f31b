// The comparator and the colouring schemes on the bladder set (22,283 genes,
// or a generated set of that size when no file is named): nine deterministic
// classifications of 128 clusters with outliers (the genes binned by their
// values in nine experiments, a missing value making an outlier) and six
// schemes. Prints the seconds of the nine additions, of the whole layout,
// of scoring one classification, of writing the project sections and of
// reading them back, then the seconds of the anchor (a plain Python loop
// over the same text).
//
//   comparator_bench [bladder.csv]
#include "bench/model/benchhost.h"
#include "comparebench.h"
#include "engine/bhstring.h"
#include "engine/population.h"
#include "model/data/dataset.h"
#include "model/distance/chipindi.h"
#include "treecompare/colorscheme.h"
#include "treecompare/comparator.h"
#include "views/clusterwindow.h"

#include "support/anchorpython.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

namespace {

double since(benchclock::time_point t) { return seconds(t, benchclock::now()); }

} // namespace

int main(int argc, char** argv)
{
    benchhost bench("comparator_bench");
    std::string path = argc > 1 ? argv[1] : "";
    if (path.empty()) {
        path = (bench.dir / "bladder-sized.csv").string();
        generateprofiles(path, 22283, 57, 40, 2.0, 4);
    }
    if (!readclustering({argv[0], "-p2", "-r4242", "-s"}, path))
        return 1;
    chipinstance& inst = *static_cast<chipinstance*>(currentinstance);
    const uint32_t genes = inst.NBROBJ;
    printf("%u genes x %u experiments, 9 classifications of %u clusters, 6 schemes\n", genes, nbrmeasures,
           kCompareClusters);

    const std::vector<std::vector<uint32_t>> classes = nineclassifications(genes);

    thegraphcomperator = new GraphComperator(int(genes));
    GraphComperator& pane = *thegraphcomperator;
    auto t = benchclock::now();
    for (uint32_t k = 0; k < 9; ++k)
        pane.AddOneClassification(classes[k].data(), kCompareClusters, genes, 0, "bins", 1, -1, nullptr,
                                  CLASSNOTEVALUATED, nullptr, nullptr);
    printf("add: %.3f s\n", since(t));

    t = benchclock::now();
    pane.InitClassif();
    printf("layout: %.3f s\n", since(t));

    // Scoring needs a solution of the run: its thread data and criterion.
    chipindi& solution = *static_cast<chipindi*>(currentpopulation->indis[0]);
    currentpopulation->bindtomaster(&solution);
    t = benchclock::now();
    pane.slots[0].evaluate(&solution, 0);
    printf("evaluate: %.3f s\n", since(t));

    colscheme = new ColorScheme(&inst, currentpopulation);
    for (uint32_t s = 0; s < 6; ++s) {
        std::vector<uint32_t> groups(genes);
        for (uint32_t o = 0; o < genes; ++o)
            groups[o] = o % (7 + s) == 0 ? uint32_t(-1) : classes[s][o] % (4 + 3 * s);
        colscheme->AddOneColorScheme(groups.data(), "scheme", nullptr, 0);
    }

    const std::string sections = (bench.dir / "sections.txt").string();
    t = benchclock::now();
    FILE* f = fopen(sections.c_str(), "w");
    if (!f)
        return 1;
    pane.SaveClassCompare(f);
    colscheme->SaveColorScheme(f);
    fclose(f);
    printf("save sections: %.3f s\n", since(t));

    GraphComperator back(static_cast<int>(genes));
    ColorScheme schemesback(&inst, currentpopulation);
    schemesback.redrawonadd = 0;
    t = benchclock::now();
    f = fopen(sections.c_str(), "r");
    BHString section;
    const int failed = back.OpenClassCompare(f, &section) | schemesback.OpenColorScheme(f, &section);
    fclose(f);
    printf("read sections: %.3f s%s\n", since(t), failed ? " (failed)" : "");
    if (back.nbrclass != 9 || schemesback.nbrschemes != 6)
        printf("  read back %d classifications and %d schemes\n", int(back.nbrclass), int(schemesback.nbrschemes));

    const std::string anchor =
        anchorcommand("parse", "", "'" KV_SOURCE_DIR "/bench/treecompare/sections_anchor.py' '" + sections + "'");
    if (FILE* p = anchor.empty() ? nullptr : popen(anchor.c_str(), "r")) {
        double s = 0.0;
        if (fscanf(p, "%lf", &s) == 1)
            printf("anchor parse: %.3f s\n", s);
        else
            anchornotrun("parse", "no figure from " + anchor);
        pclose(p);
    }

    delete colscheme;
    colscheme = nullptr;
    delete thegraphcomperator;
    thegraphcomperator = nullptr;
    ga_cleanup();
    return 0;
}
