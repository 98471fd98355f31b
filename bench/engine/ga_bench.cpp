// Figures of the engine's hot paths on the toy word problem: whole
// generations, the fitness sort, the noisy tournament and trace lookups.
#include "engine/cinterface.h"
#include "engine/clocale.h"
#include "engine/headless.h"
#include "engine/ks3main.h"
#include "engine/population.h"
#include "engine/toyproblem.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Times one engine instance at each of three population sizes. Each round sets the engine up from
// switch strings, then runs generations, both sorts and the lookups in turn on the same
// population, so the later figures depend on the state the generations leave. Each elapsed time is
// divided by its repetitions and printed in microseconds.
double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void bench(unsigned popsize)
{
    // The strings are named locals because the argument array needs writable char pointers that
    // stay valid during the call; the count of 3 leaves out the closing null.
    std::string folder = "./", size = "-p" + std::to_string(popsize), age = "-a1000000";
    char* args[] = {folder.data(), size.data(), age.data(), nullptr};
    macrvga_main(3, args);
    randinstance();
    population* p = currentpopulation;
    p->initpopulation();

    // Sizes 16 and 256 run 200 generations, 4096 only 20, which limits the total time.
    const unsigned gens = popsize >= 1024 ? 20 : 200;
    auto t = std::chrono::steady_clock::now();
    for (unsigned g = 0; g < gens; ++g)
        p->onegeneration(1);
    const double pergen = seconds(t) / gens;

    const unsigned sorts = 2000;
    t = std::chrono::steady_clock::now();
    for (unsigned i = 0; i < sorts; ++i)
        p->fitsort();
    const double persort = seconds(t) / sorts;

    t = std::chrono::steady_clock::now();
    for (unsigned i = 0; i < sorts; ++i)
        p->noisysort(0);
    const double pernoisy = seconds(t) / sorts;

    const unsigned lookups = 200000;
    unsigned found = 0;
    t = std::chrono::steady_clock::now();
    // The modulo cycles through the population: at 4096, 200,000 lookups make about 48 passes.
    // Printing the count keeps the results in use.
    for (unsigned i = 0; i < lookups; ++i)
        found += !p->unique(p->indis[i % popsize], 1);
    const double perlookup = seconds(t) / lookups;

    printf("population %5u: generation %9.1f us, fitsort %8.2f us, noisysort %8.2f us, duplicate test %6.3f us"
           " (%u found)\n",
           popsize, pergen * 1e6, persort * 1e6, pernoisy * 1e6, perlookup * 1e6, found);
    ga_cleanup();
}

} // namespace

int main()
{
    kv_init_c_locale();
    HeadlessHost host;
    host.SetLogStream(nullptr, false);
    host.SetReportStream(nullptr);
    macApp.set(&host);
    for (unsigned n : {16u, 256u, 4096u})
        bench(n);
    deleteapplication();
    return 0;
}
