// Times a class-marker cross-validation run as the command line makes it:
// the filter and preparation, the final marker choice and the run of
// leave-one-out folds with its precision and success lines.
//
// Sets: the bundled sample (or the data set named on the command line)
// with the filter open (no logarithm, no thresholds), and a generated
// 20,000 genes x 100 samples set in 2 and in 4 classes. The sample's times
// are the fastest of three runs, the generated sets' of one.
#include "bench/classmarker/openfilter.h"
#include "bench/model/benchhost.h"
#include "classmarker/cmdata.h"
#include "classmarker/cmmethod.h"
#include "classmarker/cmparams.h"
#include "classmarker/cmrun.h"
#include "classmarker/ks3indi.h"
#include "classmarker/ks3instance.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void timeset(ks3instance& inst, ks3indi& indi, const char* label, int rounds)
{
    double tprep = 1e300, tchoice = 1e300, tcv = 1e300;
    uint32_t n = 0;
    double score = 0.0;
    std::vector<char> success(nbrmeasures);
    std::vector<double> ps(nbrmeasures);
    std::vector<uint32_t> winners(nbrmeasures);
    cmvotework work;
    for (int round = 0; round < rounds; ++round) {
        auto t0 = benchclock::now();
        if (!inst.applydatafilter() || !instcmdta || !inst.makeclasstables()) {
            fprintf(stderr, "%s: the preparation failed\n", label);
            return;
        }
        tprep = std::min(tprep, seconds(t0, benchclock::now()));
        t0 = benchclock::now();
        TTauxdta = *instcmdta;
        markertype* m = nullptr;
        n = indi.getmarkers(&TTauxdta, &m, nbrclasses, att2class, nullptr, nullptr);
        tchoice = std::min(tchoice, seconds(t0, benchclock::now()));
        t0 = benchclock::now();
        score = indi.crossvalidate(1, m, n, 0, nbrclasses, att2class, success.data(), 0, nullptr, 1, ps.data(),
                                   winners.data(), &TTauxdta, &work);
        tcv = std::min(tcv, seconds(t0, benchclock::now()));
        uint32_t count = n;
        freemarkers(m, count);
    }
    uint32_t right = 0;
    for (uint32_t s = 0; s < nbrmeasures; ++s)
        right += success[s] ? 1 : 0;
    printf("%s: %u genes x %u samples, %u classes\n", label, inst.objcount(), nbrmeasures, nbrclasses);
    printf("  filter and preparation  %.4f s\n", tprep);
    printf("  final marker choice     %.4f s (%u markers)\n", tchoice, n);
    printf("  cross-validation run    %.4f s (%u folds)\n", tcv, nbrmeasures);
    printf("  Cross-validation precision is %f.\n", score);
    if (right == nbrmeasures)
        printf("  All %u samples re-classified correctly.\n", nbrmeasures);
    else
        printf("  %u/%u samples misclassified.\n  Success rate %u/%u=%f.\n", nbrmeasures - right, nbrmeasures,
               right, nbrmeasures, double(right) / nbrmeasures);
}

void generated(ks3instance& inst, ks3indi& indi, uint32_t classes)
{
    const uint32_t genes = 20000, samples = 100;
    freedataset();
    nbrmeasures = samples;
    const uint32_t per = samples / classes;
    for (uint32_t s = 0; s < samples; ++s)
    {
        char name[32];
        snprintf(name, sizeof name, "C%u|S%u", s / per, s);
        attribname[s] = kv_strdup(name);
    }
    uint32_t x = 20240611;
    auto unit = [&x]() { return float((x = x * 22695477u + 1) >> 8) / float(1u << 24); };
    for (uint32_t g = 0; g < genes; ++g) {
        genexptype* e = newgenexp();
        e->origdata = static_cast<float*>(malloc(sizeof(float) * samples));
        putgenexp(g, e);
        const uint32_t a = g % classes;
        const float lift = g % 5 == 1 ? 0.3f + unit() : 0.0f;
        for (uint32_t s = 0; s < samples; ++s)
            e->origdata[s] = unit() + unit() + unit() - 1.5f + (s / per == a ? lift : 0.0f);
    }
    inst.setobjcount(genes);
    char label[64];
    snprintf(label, sizeof label, "generated, %u classes", classes);
    timeset(inst, indi, label, 1);
}

} // namespace

int main(int argc, char** argv)
{
    benchhost env("crossvalidation_bench");
    const std::string path = argc > 1 ? argv[1] : std::string(KV_SOURCE_DIR) + "/data/golub-leukemia.csv";
    classmarker = 1;
    openfilter();
    ks3indi indi;
    {
        ks3instance inst;
        if (!inst.readcsvdata(path.c_str(), nullptr, 0)) {
            fprintf(stderr, "cannot read %s\n", path.c_str());
            return 1;
        }
        openfilter();  // the reader has read the parameter file
        timeset(inst, indi, path.c_str(), 3);
        generated(inst, indi, 2);
        generated(inst, indi, 4);
        freemarkers(markers, nbrmarkers);
        delete instcmdta;
        instcmdta = nullptr;
        freeclasstables();
    }
    return 0;
}
