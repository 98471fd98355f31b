// The dataset filter at work on one core:
//   filter_bench [DATA.csv]
// with the scenario REJE 0, RLOW 4, FOLA 2, AVG0, SIGN 10 (default data: the
// bladder set beside the project). Prints reading into the view with the
// first preview (s), a repeated preview (ms, mean of 20), the saved text
// (s) and the whole kestrivale-engine --filter (s); then runs
// filter_anchor.py (pandas) on the same data, or says it was skipped.
#include "datasets/filterpipeline.h"
#include "engine/headless.h"
#include "engine/parallel.h"

#include "support/anchorpython.h"
#include "benchfolder.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

double seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

const char scenario[] = "<FilterParameter>\nName=Bench\nDescription=d\nColor=127\nSteps=5\n</FilterParameter>\n"
                        "<FilterStep0>\nfilterID=1380272709\nParam0=0.000\nParam1=0.000\n</FilterStep0>\n"
                        "<FilterStep1>\nfilterID=1380732759\nParam0=4.000\nParam1=0.000\n</FilterStep1>\n"
                        "<FilterStep2>\nfilterID=1179601985\nParam0=2.000\nParam1=0.000\n</FilterStep2>\n"
                        "<FilterStep3>\nfilterID=1096173360\nParam0=0.000\nParam1=0.000\n</FilterStep3>\n"
                        "<FilterStep4>\nfilterID=1397311310\nParam0=10.000\nParam1=0.000\n</FilterStep4>\n";

} // namespace

int main(int argc, char** argv)
{
    HeadlessHost host;
    macApp.set(&host);
    setworkthreads(1);
    const std::string data = argc > 1 ? argv[1] : std::string(KV_SOURCE_DIR) + "/../shared/data/bladder-batch.csv";
    // The run's own folder: two runs side by side never share a file.
    const std::string scratch = benchtempfolder("kv-filter-bench");
    if (scratch.empty()) {
        fprintf(stderr, "filter_bench: no temporary folder\n");
        return 1;
    }
    const std::string tmp = scratch + "kv-filter-bench.fil";
    std::ofstream(tmp) << scenario;

    FilterPipeline p;
    p.datasetpath = data;
    p.AddOneFilterUser(tmp.c_str());
    auto t0 = std::chrono::steady_clock::now();
    if (p.Preview() != 0) {
        fprintf(stderr, "filter_bench: %s could not be read\n", data.c_str());
        return 1;
    }
    printf("reading into the view and first preview: %.3f s (%d genes, %d left)\n", seconds(t0), p.view->nbrgenes,
           p.Kept());
    t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i)
        p.Preview();
    printf("repeated preview: %.2f ms (mean of 20)\n", seconds(t0) * 1000 / 20);
    t0 = std::chrono::steady_clock::now();
    BHString text;
    p.FilteredText(text);
    printf("saved text: %.3f s (%d bytes)\n", seconds(t0), text.length());

    const std::string self = argv[0];
    const std::string folder = self.substr(0, self.rfind('/') + 1);
    const std::string engine = folder + "../../app/kestrivale-engine";
    const std::string out = scratch + "kv-filter-bench.csv";
    fflush(stdout);
    t0 = std::chrono::steady_clock::now();
    const int status = system(("'" + engine + "' --filter '" + tmp + "' --data '" + data +
                               "' --save-filtered '" + out + "' >/dev/null").c_str());
    if (status == 0)
        printf("kestrivale-engine --filter: %.3f s\n", seconds(t0));
    else
        printf("kestrivale-engine --filter: failed (%d)\n", status);

    const std::string anchor = std::string(KV_SOURCE_DIR) + "/bench/datasets/filter_anchor.py";
    runanchor("filter", "numpy, pandas", "'" + anchor + "' '" + data + "'");
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
    return 0;
}
