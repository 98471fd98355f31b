// The gene search on a generated set of 20,000 genes x 40 experiments
// (names, five-word descriptions, 2 % missing values, fixed seed): a name
// search ("Contains", any case, one 4-letter pattern), a clipboard search
// of 1,000 names of which 50 are absent ("Contains", with its progress
// repaints) and a similarity search (distances to one gene and the sort);
// then the same on the real bladder set (22,283 x 57) when it is found.
#include "benchhost.h"

#include "engine/callbacks.h"
#include "engine/population.h"
#include "graphics/graphwindows.h"
#include "model/instance/chipinstance.h"
#include "views/clusterwindow.h"
#include "views/genesearch.h"
#include "views/solutionview.h"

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

// The three searches on the data set read from `path`: `pattern` for the
// name search, a clipboard list of 1,000 of its names (50 absent).
bool timesearches(const char* title, const std::string& exe, const std::string& path, const char* pattern)
{
    if (!readclustering({exe, "-p8", "-r4242", "-s"}, path))
        return false;
    auto* ci = static_cast<chipinstance*>(currentinstance);
    selectgrdevice(9);
    const uint32_t genes = ci->NBROBJ;
    double index = 0.0, name = 0.0, clip = 0.0, similar = 0.0;
    int namehits = 0, listed = 0;
    {
        BHKSTabControlSearch panel(9, 3, 0, 0, 600, 600);
        panel.AttachInstance(ci, currentpopulation);
        panel.rule = 1;
        panel.casesensitive.state = 0;

        // The first search of a data set also builds what later ones reuse.
        const auto t0 = benchclock::now();
        panel.searchname(pattern, nullptr);
        index = seconds(t0, benchclock::now());
        name = median([&] { panel.searchname(pattern, nullptr); }, 21);
        namehits = panel.findtable->lines;

        std::mt19937 rng(5);
        std::string list;
        for (int k = 0; k < 1000; ++k) {
            char item[300];
            if (k % 20 == 7)
                snprintf(item, sizeof item, "ABSENT%03d\n", k);
            else
                snprintf(item, sizeof item, "%s\n", objdata[rng() % genes]->name);
            list += item;
        }
        macApp->Txt2Clipboard(list.c_str());
        clip = median([&] { panel.searchnameclipboard(); }, 5);
        listed = panel.findtable->lines;

        panel.refgene = 0;
        panel.nbsimilar = 200;
        similar = median([&] { panel.searchsimilar(); }, 21);
    }
    printf("%s: %u genes x %u experiments\n", title, genes, nbrmeasures);
    printf("first search (with what it builds): %.3f ms\n", index * 1000.0);
    printf("name search: %.3f ms (%d found)\n", name * 1000.0, namehits);
    printf("clipboard search: %.3f s (%d listed)\n", clip, listed);
    printf("similarity search: %.3f ms\n", similar * 1000.0);
    fflush(stdout);
    grindishown = nullptr;
    ga_cleanup();
    return true;
}

}  // namespace

// Without an argument the real set is looked for beside the checkout.
int main(int argc, char** argv)
{
    benchhost bench("kv-genesearch-bench");
    views::installclusterviews();
    SearchHost host;
    host.SetLogStream(nullptr, false);
    host.SetReportStream(nullptr);
    macApp.set(&host);
    host.window->AllocateWH(600, 600);
    const std::filesystem::path data = bench.dir / "genes.csv";
    generate(data);
    const std::string exe = std::filesystem::path(argv[0]).parent_path().string() + "/";
    int status = timesearches("Generated set", exe, data.string(), "kina") ? 0 : 1;
    const std::string real =
        argc > 1 ? argv[1] : std::string(KV_SOURCE_DIR) + "/../shared/data/bladder-batch.csv";
    if (std::filesystem::exists(real)) {
        if (!timesearches("Bladder set", exe, real, "s_at"))
            status = 1;
    } else {
        printf("(%s not found: pass the bladder set's path to time it)\n", real.c_str());
    }
    macApp.set(&bench.host);
    deleteapplication();
    return status;
}
