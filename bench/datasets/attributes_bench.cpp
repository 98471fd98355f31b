// The attribute editor's save of a large data set on one core:
//   attributes_bench [DATA.csv] [--genes N]
// The data (default: the bladder set beside the project; with --genes, a
// generated set of N genes and 57 experiments) are copied to a scratch
// folder and read into the editor once; the editor then writes the file over
// itself and fills the clipboard. Prints the best and the median of 25 runs
// of each (ms) and how often a progress bar was repainted. The dialog host's
// clock runs ahead, so a progress window starts its work at its first idle
// wait: the figures hold the window and its updates, not the host's idle
// half second before it.
#include "datasets/editattributes.h"
#include "engine/callbacks.h"
#include "engine/headless.h"
#include "graphics/dialoghost.h"
#include "graphics/stddialogs.h"
#include "support/nulldialogs.h"
#include "benchfolder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

struct RunningClock : NullPlatform {
    uint32_t Ticks() override { return ticks += 31; }
    uint32_t ticks = 0;
};

struct BenchHost : HeadlessHost {
    BenchHost()
    {
        SetLogStream(nullptr, false);
        dialoghost = &dialogs;
        yesnodefault = 1;
    }
    RunningClock platform;
    DialogHost dialogs{platform};
};

void noclipboard(const char*) {}

// Best and median of the runs, in ms.
std::pair<double, double> timed(int rounds, const std::function<void()>& f)
{
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    return {ms.front(), ms[ms.size() / 2]};
}

bool generate(const std::string& path, int genes)
{
    std::ofstream out(path, std::ios::binary);
    out << "\"Tissue|Donor\",Description";
    for (int e = 1; e <= 57; ++e)
        out << ",\"t" << e % 3 << "|d" << e << "\"";
    out << "\n";
    char cell[32];
    for (int g = 0; g < genes; ++g) {
        out << "G" << g << ",\"gene " << g << "\"";
        for (int e = 0; e < 57; ++e) {
            snprintf(cell, sizeof cell, ",%.3f", double((g * 7 + e * 13) % 1000) / 100.0 - 5.0);
            out << cell;
        }
        out << "\n";
    }
    return bool(out);
}

} // namespace

int main(int argc, char** argv)
{
    BenchHost host;
    macApp.set(&host);
    txt2clipboard = noclipboard;
    std::string data = std::string(KV_SOURCE_DIR) + "/../shared/data/bladder-batch.csv";
    int genes = 0;
    for (int i = 1; i < argc; ++i) {
        if (!strcmp(argv[i], "--genes") && i + 1 < argc)
            genes = atoi(argv[++i]);
        else
            data = argv[i];
    }
    const std::filesystem::path scratch = benchtempfolder("kv-attributes-bench");
    if (scratch.empty()) {
        fprintf(stderr, "attributes_bench: no temporary folder\n");
        return 1;
    }
    const std::string path = (scratch / "data.csv").string();
    std::error_code ec;
    if (genes > 0 ? !generate(path, genes) : !std::filesystem::copy_file(data, path,
                                                    std::filesystem::copy_options::overwrite_existing, ec)) {
        fprintf(stderr, "attributes_bench: cannot prepare %s\n", path.c_str());
        return 1;
    }
    EditAttributes editor("Edit file attributes", 600, 400, path.c_str(), "data.csv", nullptr);
    if (editor.Columns() == 0) {
        fprintf(stderr, "attributes_bench: %s could not be read\n", path.c_str());
        return 1;
    }
    printf("%d lines, %d columns, %d attributes\n", editor.reader.nbrlines, editor.Columns(), editor.rows);
    int repaints = StdProgressWin::animation;
    const auto file = timed(25, [&] { editor.SaveFile(0); });
    printf("save to the file: best %.1f ms, median %.1f ms\n", file.first, file.second);
    const auto clip = timed(25, [&] { editor.SaveFile(1); });
    printf("save to the clipboard: best %.1f ms, median %.1f ms\n", clip.first, clip.second);
    printf("progress bar repaints over the 50 saves: %d\n", StdProgressWin::animation - repaints);
    std::filesystem::remove_all(scratch, ec);
    return 0;
}
