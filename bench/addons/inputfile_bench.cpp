// The input file of an add-on for a large clustering: ORIGINAL DATA,
// NORMALIZED DATA, CSV DATA and ALL GENES INFO of the bladder set (22,283
// genes x 57 experiments, k = 10) written as the add-on launch writes it;
// then numpy's savetxt of the same matrix with "%5g" as the anchor
// (bench/addons/savetxt_anchor.py).
//
// usage: inputfile_bench [data.csv]
// KV_SECTIONS=1 times each section built in memory; KV_THREADS=n caps the
// work threads; KV_OUTPUT=path keeps the written file there (to compare
// builds).
#include "benchhost.h"

#include "addons/inputfile.h"
#include "engine/bhstring.h"
#include "engine/groupoide.h"
#include "engine/individual.h"
#include "engine/parallel.h"
#include "engine/population.h"
#include "model/data/dataset.h"

#include "support/anchorpython.h"

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    benchhost bench("kv-inputfile-bench");
    std::string path = argc > 1 ? argv[1] : "/work/shared/data/bladder-batch.csv";
    if (argc <= 1 && !std::filesystem::exists(path))
        path = std::string(KV_SOURCE_DIR) + "/data/golub-leukemia.csv";
    const std::string exe = std::filesystem::path(argv[0]).parent_path().string() + "/";
    if (!readclustering({exe, "-p4", "-r4242", "-s"}, path))
        return 1;
    nbrofkmeans = 10;
    currentpopulation->initpopulation();
    individual* best = currentpopulation->bestcopy;
    individual* saved = currentbestindi;
    currentbestindi = best;

    if (const char* threads = getenv("KV_THREADS"))
        setworkthreads(unsigned(atoi(threads)));
    if (getenv("KV_SECTIONS"))
        for (const char* k : {"CLORGDATA+", "CLNORMDATA+", "CLCSVFILE+", "CLALLGENESINFO+"}) {
            const auto s0 = benchclock::now();
            BHString t;
            FillInputStream(k, &t);
            printf("  %-16s %.3f s\n", k, seconds(s0, benchclock::now()));
        }
    const char* kept = getenv("KV_OUTPUT");
    const std::string out = kept ? std::string(kept) : (bench.dir / "input1.txt").string();
    const char* keywords = "CLORGDATA+CLNORMDATA+CLCSVFILE+CLALLGENESINFO+";
    const auto t0 = benchclock::now();
    const int result = WriteInputFile(keywords, out.c_str());
    const double elapsed = seconds(t0, benchclock::now());
    printf("%s: %u genes x %u experiments\n", path.c_str(), unsigned(static_cast<groupoide*>(best)->nbrobj),
           unsigned(nbrmeasures));
    std::error_code error;
    const auto bytes = std::filesystem::file_size(out, error);
    printf("input file: %.3f s, %llu bytes%s\n", elapsed, error ? 0ull : (unsigned long long)bytes,
           result == 0 ? "" : " (not written)");
    fflush(stdout);

    // The anchor: the same matrix of values as read, through numpy.
    const uint32_t genes = static_cast<groupoide*>(best)->nbrobj;
    const std::string matrix = (bench.dir / "matrix.f32").string();
    if (FILE* f = fopen(matrix.c_str(), "wb")) {
        for (uint32_t i = 0; i < genes; ++i)
            fwrite(objdata[i]->origdata, sizeof(float), nbrmeasures, f);
        fclose(f);
        const std::string script = std::string(KV_SOURCE_DIR) + "/bench/addons/savetxt_anchor.py";
        runanchor("savetxt", "numpy",
                  "'" + script + "' '" + matrix + "' " + std::to_string(genes) + " " + std::to_string(nbrmeasures));
    }
    currentbestindi = saved;
    ga_cleanup();
    deleteapplication();
    return 0;
}
