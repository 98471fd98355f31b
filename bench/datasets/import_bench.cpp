// The import wizard's text side at work:
//   import_bench [FILE]
// loads the file (default: the bundled sample), cuts it with the guessed
// delimiter and '"', runs Auto guess, takes name column 1, description 2 and
// header row 0, prepares the experiments and writes the output with ',' to
// a file (the five times), then reads it back with the dataset reader and
// compares every value with the source (not timed). import_anchor.py does csv.reader plus csv.writer on the same file.
#include "datasets/datasetfile.h"
#include "datasets/importparser.h"
#include "engine/headless.h"
#include "model/data/normaliser.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point& t)
{
    const auto now = Clock::now();
    const double s = std::chrono::duration<double>(now - t).count();
    t = now;
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    HeadlessHost host;
    host.SetLogStream(nullptr, false);
    const std::string path = argc > 1 ? argv[1] : std::string(KV_SOURCE_DIR) + "/data/golub-leukemia.csv";
    ImportParser p;
    auto t = Clock::now();
    if (p.ExtractDataFromFile(path.c_str()) != 0)
        return 1;
    const double load = since(t);
    p.ExtractCellsInfo(p.columndelimiter, '"');
    const double cut = since(t);
    if (!p.AutoGuess()) {
        fprintf(stderr, "import_bench: no numeric block\n");
        return 1;
    }
    const double guess = since(t);
    p.namecol = 1, p.desccol = 2;
    p.lineinfo[0].header = 1;
    p.PrepareExperiments();
    const double experiments = since(t);
    BHString out;
    p.GenerateResults(&out, ',', false);
    const std::string result = "/tmp/kv-import-bench-" + std::to_string(getpid()) + ".csv";
    FILE* f = fopen(result.c_str(), "wb");
    if (!f || fwrite(out.getText(), 1, size_t(out.length()), f) != size_t(out.length()) || fclose(f) != 0)
        return 1;
    const double output = since(t);
    ExtDatasetInterpreter back;
    const bool read = back.FillFromPath(result.c_str(), 0) == 0 && back.PrepareAndFillValues() == 0;
    remove(result.c_str());
    if (!read)
        return 1;

    // Every value as the source gives it (missing where it is not a number).
    int differ = 0;
    std::string simplified;
    for (int g = 0; g < back.nbrgenes; ++g) {
        const int line = p.firstline + g;
        for (int k = 0; k < back.Experiments(); ++k) {
            const char* s = p.GetCellStart(p.firstcol - 1 + k, line);
            float expected = 1e30f;
            if (s) {
                const char* e = p.ValueEnd(s);
                BHOpenFile::Simplify(s, size_t(e - s), p.decimalseparator, simplified);
                char* end = nullptr;
                const float v = strtof(simplified.c_str(), &end);
                if (end != simplified.c_str())
                    expected = v;
            }
            differ += back.genes[size_t(g)].readvalues[k] != expected;
        }
        differ += std::string(back.genes[size_t(g)].line->firstcell) !=
                  std::string(p.lineinfo[size_t(line)].starts[0], p.lineinfo[size_t(line)].ends[0]);
    }
    printf("import: %d lines, widest %d, block %d..%d x %d..%d, %d experiments\n", p.nbrlines, p.widest, p.firstcol,
           p.lastcol, p.firstline, p.lastline, p.nbrexperiments);
    printf("times: load %.3f s, cut %.3f s, guess %.3f s, experiments %.3f s, output %.3f s\n", load, cut, guess,
           experiments, output);
    printf("round trip: %d genes, %d values differ\n", back.nbrgenes, differ);
    return 0;
}
