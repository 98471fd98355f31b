// The classification exchange on the bladder set (22,283 genes, or a
// generated set of that size when no file is named): a classification file
// of every gene in 12 groups read into the comparator and into a colouring
// scheme, a grouped list of the same groups and a plain list of every second
// gene read into the comparator, the comparator's classification saved as a
// classification file, and the result table of a 12-cluster solution. Each
// figure is the best of five; then the anchor (a plain Python loop over the
// same file: split at tabs, look the ID up in a dict).
//
//   classification_bench [bladder.csv]
#include "bench/model/benchhost.h"
#include "engine/population.h"
#include "model/data/dataset.h"
#include "model/distance/chipindi.h"
#include "publish/clusterexports.h"
#include "treecompare/colorscheme.h"
#include "treecompare/comparator.h"

#include "support/anchorpython.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kGroups = 12;

double best(const std::function<void()>& prepare, const std::function<void()>& work)
{
    double fastest = 1e30;
    for (int i = 0; i < 5; ++i) {
        prepare();
        const auto t = benchclock::now();
        work();
        fastest = std::min(fastest, seconds(t, benchclock::now()));
    }
    return fastest;
}

void writetext(const std::string& path, const std::string& text)
{
    if (FILE* f = fopen(path.c_str(), "wb")) {
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchhost bench("classification_bench");
    std::string path = argc > 1 ? argv[1] : "";
    if (path.empty()) {
        path = (bench.dir / "bladder-sized.csv").string();
        generateprofiles(path, 22283, 57, 40, 2.0, 4);
    }
    if (!readclustering({argv[0], "-p2", "-r4242"}, path))
        return 1;
    chipinstance& inst = *static_cast<chipinstance*>(currentinstance);
    const uint32_t genes = inst.NBROBJ;
    printf("%u genes x %u experiments, %u groups\n", genes, nbrmeasures, kGroups);

    // The groups: runs of neighbouring genes; the files list them group by group.
    std::vector<uint32_t> groupof(genes);
    for (uint32_t o = 0; o < genes; ++o)
        groupof[o] = uint32_t(uint64_t(o) * kGroups / genes);
    std::string ksc, grouped, plain, ids;
    char cell[48];
    for (uint32_t g = 0; g < kGroups; ++g) {
        grouped += ">>Group " + std::to_string(g + 1) + "\n";
        for (uint32_t o = 0; o < genes; ++o)
            if (groupof[o] == g) {
                snprintf(cell, sizeof cell, "\t%u\t1.0\t0\tGroup %u\n", g, g + 1);
                ksc.append(objdata[o]->name).append(cell);
                grouped.append(objdata[o]->name) += '\n';
            }
    }
    for (uint32_t o = 0; o < genes; ++o) {
        if (o % 2 == 0)
            plain.append(objdata[o]->name) += '\n';
        ids.append(objdata[o]->name) += '\n';
    }
    const std::string kscpath = (bench.dir / "groups.ksc").string(), idspath = (bench.dir / "ids.txt").string();
    writetext(kscpath, ksc);
    writetext(idspath, ids);

    // A solution of the same 12 clusters, for the result table.
    std::vector<classitem> items(genes);
    for (uint32_t o = 0; o < genes; ++o)
        items[o] = {o, groupof[o], 1.0f, 0};
    classstr c;
    c.items = items.data();
    c.nbritems = genes;
    c.nbrgroups = kGroups;
    chipindi& solution = *static_cast<chipindi*>(currentpopulation->indis[0]);
    currentpopulation->bindtomaster(&solution);
    if (!static_cast<chipindi*>(currentpopulation->bestcopy)->prepare4createnewpop(&c, 0) ||
        !solution.finishcreatenewpop(&c, 0)) {
        fprintf(stderr, "cannot make the solution\n");
        return 1;
    }
    c.items = nullptr;

    GraphComperator compare(static_cast<int>(genes));
    ColorScheme schemes(&inst, currentpopulation);
    schemes.redrawonadd = 0;
    const auto emptycompare = [&] { compare.nbrclass = 0; };
    std::string name;

    printf("ksc into comparator: %.4f s\n", best(emptycompare, [&] {
               bench.host.fileanswers = {kscpath};
               compare.OpenSchemeFiles(&solution);
           }));
    printf("ksc into scheme: %.4f s\n", best([&] { schemes.nbrschemes = 0; }, [&] {
               bench.host.fileanswers = {kscpath};
               schemes.HandleOpen();
           }));
    printf("grouped list: %.4f s\n", best(emptycompare, [&] {
               compare.CreateClassificationFromMemory(grouped.c_str(), name, 0, &solution);
           }));
    printf("plain list: %.4f s\n", best(emptycompare, [&] {
               compare.CreateMarkedClassificationFromMemory(plain.c_str(), name, &solution);
           }));
    const std::string saved = (bench.dir / "saved.ksc").string();
    printf("save ksc: %.4f s\n", best([] {}, [&] {
               bench.host.fileanswers = {saved};
               compare.SaveSelectedScheme();
           }));
    tableoptions o;
    o.used = o.raw = true;
    size_t bytes = 0;
    printf("result table: %.4f s\n", best([] {}, [&] { bytes = resulttable(solution, o).size(); }));
    if (compare.nbrclass != 1 || schemes.nbrschemes != 1 || bytes == 0)
        printf("  (unexpected: %d classifications, %d schemes, %zu bytes of table)\n", int(compare.nbrclass),
               int(schemes.nbrschemes), bytes);

    const std::string anchor =
        anchorcommand("ksc", "", "'" KV_SOURCE_DIR "/bench/publish/ksc_anchor.py' '" + kscpath + "' '" + idspath + "'");
    if (FILE* p = anchor.empty() ? nullptr : popen(anchor.c_str(), "r")) {
        double s = 0.0;
        if (fscanf(p, "%lf", &s) == 1)
            printf("anchor ksc: %.4f s\n", s);
        else
            anchornotrun("ksc", "no figure from " + anchor);
        pclose(p);
    }
    ga_cleanup();
    return 0;
}
