// Reads generated comma-separated data sets and prints the reading speed:
// 20,000 genes x 100 experiments, and the 12,625 x 128 size class.
#include "bench/model/benchhost.h"
#include "engine/ks3main.h"
#include "model/instance/chipcore.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Writes a synthetic table to the scratch folder, reads it back five times and prints the fastest
// read as a rate. This reader keeps just the object count it is handed, which lets the run report
// how many genes were read.
struct benchchip : chipcore {
    uint32_t genes = 0;
    void setobjcount(uint32_t n) override { genes = n; }
    uint32_t objcount() const override { return genes; }
};

// Values like a normalised expression table: signed, five decimals.
std::string generate(unsigned genes, unsigned measures)
{
    std::string text = "\"Class|Sample\",\"Description\"";
    // Class labels repeat every three columns: C0|S1, C1|S2, C2|S3, C0|S4.
    for (unsigned j = 0; j < measures; ++j)
        text += ",\"C" + std::to_string(j % 3) + "|S" + std::to_string(j + 1) + "\"";
    text += '\n';
    uint32_t seed = 12345;
    char cell[32];
    for (unsigned i = 0; i < genes; ++i) {
        text += "GENE" + std::to_string(i) + "_at,\"Gene " + std::to_string(i) + " (probe set)\"";
        for (unsigned j = 0; j < measures; ++j) {
            // Unsigned arithmetic wraps modulo 2^32, so the fixed seed gives the same values on
            // each run.
            seed = seed * 22695477u + 1u;
            // The upper 24 bits become a fraction from 0 up to but not including 1, then a value
            // from -3 to just under 3: 0 gives -3, 8388608 gives 0.
            const double v = (double(seed >> 8) / 16777216.0 - 0.5) * 6.0;
            snprintf(cell, sizeof cell, ",%.5f", v);
            text += cell;
        }
        text += '\n';
    }
    return text;
}

void run(unsigned genes, unsigned measures, const std::filesystem::path& dir)
{
    const std::filesystem::path path = dir / ("bench-" + std::to_string(genes) + ".csv");
    {
        // The inner block frees the whole text before the timed reads start.
        const std::string text = generate(genes, measures);
        FILE* f = fopen(path.c_str(), "wb");
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
    }
    const double mb = double(std::filesystem::file_size(path)) / 1e6;
    double best = 1e9;
    uint32_t read = 0;
    for (int round = 0; round < 5; ++round) {
        // A new reader each round keeps one read's state out of the next; its construction falls
        // outside the timed span.
        benchchip chip;
        const auto t0 = std::chrono::steady_clock::now();
        chip.readcsvdata(path.c_str(), nullptr, 0);
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
        read = chip.genes;
    }
    printf("%u x %u: %.1f MB, %u genes read, best of 5 %.3f s, %.1f MB/s\n", genes, measures, mb, read, best,
           mb / best);
    std::filesystem::remove(path);
}

} // namespace

int main()
{
    benchhost bench("kv-bench");
    const std::filesystem::path& dir = bench.dir;
    statoutfilename = "bench";  // no parameter editor, no parameter file written
    run(20000, 100, dir);
    run(12625, 128, dir);
    return 0;
}
