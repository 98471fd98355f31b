// Saving and opening a class-marking project. The data set (the bundled
// sample, or the file named on the command line) is opened with the filter
// open, its markers chosen once and put on a result page; then
// SaveProject (best of 5), and opening the project and the plain data
// (medians of rounds that take turns, each a fresh instance: read, window
// built, for the project LoadKSP with its filter). A project named after the
// data set on the command line is opened instead of the one saved here: it
// must hold those data.
#include "bench/model/benchhost.h"
#include "classmarker/cmdata.h"
#include "classmarker/cmmethod.h"
#include "classmarker/cmparams.h"
#include "classmarker/ks3indi.h"
#include "classmarker/ks3instance.h"
#include "engine/callbacks.h"
#include "engine/shellhost.h"
#include "graphics/graphwindows.h"
#include "model/data/dataset.h"
#include "views/classmarking/maincontrol.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

struct BenchHost : ShellHost {
    SecWinBase* SecWindow(int n) override { return n == 0 ? window.get() : nullptr; }
    std::unique_ptr<SecWin> window = CreateGraphWindow(0);
};

void openfilter()
{
    cmlogfirst = 0;
    valceiling = 1e6f;
    valfloor = -1e6f;
    valmindiff = 0.0f;
    valminratio = 0.0f;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double ms(std::chrono::steady_clock::time_point a)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count();
}

// A fresh instance over `path`, its window built; null when it cannot be read.
ks3instance* open(const char* path, bool project)
{
    delete maincontrol;
    maincontrol = nullptr;
    auto* inst = new ks3instance;
    if (project)
        inst->ksppath = path;
    // The reader reads the parameter file: the filter is opened after it.
    const bool read = inst->readcsvdata(path, nullptr, project ? 2 : 0);
    openfilter();
    if (!read || !inst->applydatafilter() || !inst->makeclasstables()) {
        delete inst;
        return nullptr;
    }
    maincontrol = new BHMainControl(0, 10, 0, 0, 1000, 800, inst, nullptr);
    maincontrol->displays[0]->ExtractClassInfo(att2class);
    return inst;
}

} // namespace

int main(int argc, char** argv)
{
    benchhost env("ksp_bench");
    BenchHost host;
    macApp.set(&host);
    host.window->AllocateWH(1000, 800);
    selectgrdevice(0);
    classmarker = 1;
    const std::string data = argc > 1 ? argv[1] : std::string(KV_SOURCE_DIR) + "/data/golub-leukemia.csv";
    ks3instance* inst = open(data.c_str(), false);
    if (!inst) {
        fprintf(stderr, "cannot read %s\n", data.c_str());
        return 1;
    }
    // The markers of one choice on a result page, as a run leaves them.
    ks3indi indi;
    cmdtatype work;
    work = *instcmdta;
    markertype* m = nullptr;
    nbrmarkers = indi.getmarkers(&work, &m, nbrclasses, att2class, nullptr, nullptr);
    markers = m;
    Display3* page = maincontrol->GetNextFreeTab();
    page->PrepareDisplay();
    std::vector<uint8_t> tags(nbrmeasures, 1);
    page->PutCrossValidation(tags.data(), nullptr, nullptr, 2, 1.0, 1, 20, 0, 1, 0, 0, 0, 1, valceiling, valfloor,
                             valmindiff, valminratio, 0);
    maincontrol->CommitTab(page);

    // In the run's own folder: two runs side by side never share the file.
    const std::string file = (env.dir / "ksp_bench.ksp").string();
    double save = 1e300;
    for (int i = 0; i < 5; ++i) {
        const auto t = std::chrono::steady_clock::now();
        if (!maincontrol->SaveProject(file.c_str())) {
            fprintf(stderr, "cannot write %s\n", file.c_str());
            return 1;
        }
        save = std::min(save, ms(t));
    }
    printf("save: %.1f ms, %zu bytes\n", save, size_t(std::filesystem::file_size(file)));
    const std::string project = argc > 2 ? argv[2] : file;
    // On a loaded machine a round's two openings share its load: their
    // ratio, round by round, is steadier than the ratio of the medians.
    const int rounds = 15;
    std::vector<double> openksp, load, opencsv, ratio;
    for (int i = 0; i < rounds; ++i) {
        auto t = std::chrono::steady_clock::now();
        ks3instance* p = open(project.c_str(), true);
        const auto l = std::chrono::steady_clock::now();
        if (!p || maincontrol->LoadKSP(project.c_str()) != 0) {
            fprintf(stderr, "cannot open %s\n", project.c_str());
            return 1;
        }
        load.push_back(ms(l));
        openksp.push_back(ms(t));
        t = std::chrono::steady_clock::now();
        ks3instance* c = open(data.c_str(), false);
        opencsv.push_back(ms(t));
        if (!c)
            return 1;
        ratio.push_back(openksp.back() / opencsv.back());
    }
    printf("open ksp: %.1f ms (LoadKSP %.1f ms); open csv: %.1f ms; ratio %.2f (medians of %d rounds)\n",
           median(openksp), median(load), median(opencsv), median(ratio), rounds);
    std::filesystem::remove(file);
    macApp.set(nullptr);
    return 0;
}
