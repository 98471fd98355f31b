// The gene search on a generated set of 20,000 genes x 40 experiments
// (names, five-word descriptions, 2 % missing values, fixed seed): a name
// search ("Contains", any case, one 4-letter pattern), a clipboard search
// of 1,000 names of which 50 are absent ("Contains", with its progress
// repaints) and a similarity search (distances to one gene and the sort).
#include "benchhost.h"

#include "engine/callbacks.h"
#include "engine/population.h"
#include "graphics/graphwindows.h"
#include "model/chipinstance.h"
#include "model/clusterwindow.h"
#include "views/genesearch.h"

#include <algorithm>
#include <memory>
#include <random>

namespace {

struct SearchHost : HeadlessHost {
    SecWinBase* SecWindow(int n) override { return n == 9 ? window.get() : nullptr; }
    std::unique_ptr<SecWin> window = CreateGraphWindow(9);
};

const char* const kWords[] = {"kinase", "receptor", "binding", "protein", "factor",  "domain", "zinc",
                              "finger", "subunit",  "channel", "alpha",   "beta",    "ligase", "ribosomal",
                              "nuclear", "membrane", "transport", "cell",  "cycle",   "growth"};

void generate(const std::filesystem::path& path)
{
    std::mt19937 rng(77);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return;
    fprintf(f, "ID,Description");
    for (int j = 0; j < 40; ++j)
        fprintf(f, ",S%d", j + 1);
    fputc('\n', f);
    for (int i = 0; i < 20000; ++i) {
        fprintf(f, "GENE%05d,\"", i);
        for (int w = 0; w < 5; ++w)
            fprintf(f, "%s%s", w ? " " : "", kWords[rng() % std::size(kWords)]);
        fputc('"', f);
        for (int j = 0; j < 40; ++j) {
            if (unit(rng) < 0.02)
                fputc(',', f);
            else
                fprintf(f, ",%.4f", normal(rng));
        }
        fputc('\n', f);
    }
    fclose(f);
}

template <class F>
double median(F f, int rounds)
{
    std::vector<double> t;
    for (int r = 0; r < rounds; ++r) {
        const auto t0 = benchclock::now();
        f();
        t.push_back(seconds(t0, benchclock::now()));
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

}  // namespace

int main(int, char** argv)
{
    benchhost bench("kv-genesearch-bench");
    SearchHost host;
    host.SetLogStream(nullptr, false);
    host.SetReportStream(nullptr);
    macApp = &host;
    host.window->AllocateWH(600, 600);
    const std::filesystem::path data = bench.dir / "genes.csv";
    generate(data);
    const std::string exe = std::filesystem::path(argv[0]).parent_path().string() + "/";
    if (!readclustering({exe, "-p8", "-r4242", "-s"}, data.string()))
        return 1;
    auto* ci = static_cast<chipinstance*>(currentinstance);
    selectgrdevice(9);
    BHKSTabControlSearch panel(9, 3, 0, 0, 600, 600);
    panel.AttachInstance(ci, currentpopulation);
    panel.rule = 1;
    panel.casesensitive.state = 0;

    const double name = median([&] { panel.searchname("kina", nullptr); }, 21);
    const int namehits = panel.findtable->lines;

    std::mt19937 rng(5);
    std::string list;
    for (int k = 0; k < 1000; ++k) {
        char item[32];
        if (k % 20 == 7)
            snprintf(item, sizeof item, "ABSENT%03d\n", k);
        else
            snprintf(item, sizeof item, "GENE%05u\n", unsigned(rng() % 20000));
        list += item;
    }
    host.Txt2Clipboard(list.c_str());
    const double clip = median([&] { panel.searchnameclipboard(); }, 5);
    const int listed = panel.findtable->lines;

    panel.refgene = 0;
    panel.nbsimilar = 200;
    const double similar = median([&] { panel.searchsimilar(); }, 21);

    printf("%u genes x %u experiments\n", ci->NBROBJ, nbrmeasures);
    printf("name search: %.3f ms (%d found)\n", name * 1000.0, namehits);
    printf("clipboard search: %.3f s (%d listed)\n", clip, listed);
    printf("similarity search: %.3f ms\n", similar * 1000.0);
    fflush(stdout);
    macApp = &bench.host;
    deleteapplication();
    return 0;
}
