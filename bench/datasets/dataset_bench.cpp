// The dataset reader and the project lister at work:
//   dataset_bench [DATA.csv] [FOLDER]
// reads the data set (default: the bundled sample) and lists the folder
// with the project lister (default: a generated folder of 10,000 files, a
// sixth each .csv .ksg .ksp .kst .ksc .txt, every project with a one-line
// notes section). Each figure is the best of five runs. anchor.py does the
// same work in Python, for comparison on the same machine.
#include "benchfolder.h"
#include "datasets/datasetfile.h"
#include "datasets/projectdb.h"
#include "engine/headless.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

double seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

std::string generatefolder()
{
    const std::string dir = benchtempfolder("kv-dataset-bench");
    return !dir.empty() && fillbenchfolder(dir) ? dir : std::string();
}

} // namespace

int main(int argc, char** argv)
{
    HeadlessHost host;
    host.SetLogStream(nullptr, false);
    const std::string data = argc > 1 ? argv[1] : std::string(KV_SOURCE_DIR) + "/data/golub-leukemia.csv";
    const bool generated = argc <= 2;
    std::string folder = generated ? generatefolder() : std::string(argv[2]);
    if (folder.empty()) {
        fprintf(stderr, "dataset_bench: no folder to list\n");
        return 1;
    }
    if (folder.back() != '/')
        folder += '/';

    double best = 1e9;
    int genes = 0, experiments = 0, empty = 0;
    for (int round = 0; round < 5; ++round) {
        const auto t0 = std::chrono::steady_clock::now();
        ExtDatasetInterpreter reader;
        if (reader.FillFromPath(data.c_str(), 0) != 0 || reader.PrepareAndFillValues() != 0) {
            fprintf(stderr, "dataset_bench: %s holds no data set\n", data.c_str());
            return 1;
        }
        best = std::min(best, seconds(t0));
        genes = reader.nbrgenes, experiments = reader.Experiments(), empty = reader.nbremptygenes;
    }
    printf("read: %d genes x %d experiments, %d empty, %.3f s\n", genes, experiments, empty, best);

    best = 1e9;
    int files = 0, withnotes = 0;
    for (int round = 0; round < 5; ++round) {
        const auto t0 = std::chrono::steady_clock::now();
        BHDirProjectExplorer lister(folder.c_str(), nullptr);
        lister.AllocateAndCompute();
        best = std::min(best, seconds(t0));
        files = lister.nbrvisiblefiles, withnotes = 0;
        for (int i = 0; DirProjectMember* m = lister.GetProject(i); ++i)
            withnotes += m->notes != nullptr;
    }
    printf("list: %d files, %d with notes, %.1f ms\n", files, withnotes, best * 1000.0);
    if (generated) {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    return 0;
}
