// Times the class-marker method with its default switches.
//
// The bundled sample (38 samples, ALL and AML), or the data set named on the
// command line, is read in the class-marker mode and its values are taken as read, every gene accepted (the sample is
// already log-scaled and standardised per sample); classes come from the
// sample names. Printed: the markers chosen on all samples and the seconds
// to choose them; each sample of a leave-one-out loop (markers chosen on a
// copy of the matrix without the sample, with its values as the sample
// under test, then its column of the reduced copy voted) with its class,
// the winner and the prediction strength; the loop's successes and time
// (fastest of five loops). Then one marker choice on a generated 20,000
// genes x 100 samples set in 4 classes, with two-class markers and
// separators (fastest of five).
#include "bench/model/benchhost.h"
#include "classmarker/cmdata.h"
#include "classmarker/cmmethod.h"
#include "classmarker/ks3indi.h"
#include "model/instance/chipcore.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct reader : chipcore {
    uint32_t genes = 0;
    void setobjcount(uint32_t n) override { genes = n; }
    uint32_t objcount() const override { return genes; }
};

// Every gene accepted with its values as read; the matrix of the prepared data.
bool takevaluesasread(uint32_t genes)
{
    for (uint32_t g = 0; g < genes; ++g) {
        genexptype* x = objdata[g];
        free(x->cmcolumndata);
        x->cmcolumndata = static_cast<float*>(malloc(sizeof(float) * nbrmeasures));
        if (!x->cmcolumndata)
            return false;
        memcpy(x->cmcolumndata, x->origdata, sizeof(float) * nbrmeasures);
        x->filterreason = 0;
    }
    delete instcmdta;
    instcmdta = new cmdtatype;
    return instcmdta->getdata(genes) == 1;
}

// Classes: the text before '|' in the sample names, numbered in order of
// first appearance.
void classesfromnames()
{
    freeclasstables();
    for (uint32_t s = 0; s < nbrmeasures; ++s) {
        const std::string name = attribname[s] ? attribname[s] : "";
        const std::string cls = name.substr(0, name.find('|'));
        uint32_t c = 0;
        while (c < nbrclasses && cls != theclasses[c].name)
            ++c;
        if (c == nbrclasses) {
            if (c == MAXCLASSES)
                c = MAXCLASSES - 1;
            else
                theclasses[nbrclasses++].name = kv_strdup(cls.c_str());
        }
        att2class[s] = c;
        ++theclasses[c].nbrsamples;
    }
}

std::string samplename(uint32_t s)
{
    const std::string name = attribname[s] ? attribname[s] : "";
    const size_t bar = name.find('|');
    return bar == std::string::npos ? name : name.substr(bar + 1);
}

struct fold {
    int32_t winner;
    double ps;
};

void leaveoneout(ks3indi& indi, const std::string& path)
{
    classmarker = 1;
    reader chip;
    if (!chip.readcsvdata(path.c_str(), nullptr, 0) || !takevaluesasread(chip.genes)) {
        fprintf(stderr, "cannot read %s\n", path.c_str());
        return;
    }
    classesfromnames();
    const uint32_t samples = nbrmeasures;
    printf("%s: %u genes x %u samples, %u classes\n", path.c_str(), chip.genes, samples, nbrclasses);

    cmdtatype copy;
    copy = *instcmdta;
    markertype* m = nullptr;
    auto t0 = benchclock::now();
    const uint32_t n = indi.getmarkers(&copy, &m, nbrclasses, att2class, nullptr, nullptr);
    printf("markers: %u chosen in %.4f s\n", n, seconds(t0, benchclock::now()));
    delete[] m;

    std::vector<fold> folds(samples);
    std::vector<char> mask(samples);
    std::vector<double> votes(nbrclasses);
    cmvotework work;
    double best = 1e300;
    for (int round = 0; round < 5; ++round) {
        t0 = benchclock::now();
        for (uint32_t i = 0; i < samples; ++i) {
            std::fill(mask.begin(), mask.end(), 1);
            mask[i] = 0;
            copy = *instcmdta;
            const uint32_t k =
                indi.getmarkers(&copy, &m, nbrclasses, att2class, mask.data(), instcmdta->workvals[i]);
            const int32_t w = indi.execvote(&copy, m, k, copy.workvals[i], nbrclasses, votes.data(), NOCLASS,
                                            NOCLASS, NOSAMPLE, att2class, NOCLASS, NOCLASS, &work);
            delete[] m;
            uint32_t other;
            double ps = 0.0;
            if (w >= 0)
                getPS(ps, votes.data(), nbrclasses, uint32_t(w), other);
            folds[i] = {w, ps};
        }
        best = std::min(best, seconds(t0, benchclock::now()));
    }
    uint32_t right = 0;
    for (uint32_t i = 0; i < samples; ++i) {
        const int32_t w = folds[i].winner;
        right += w >= 0 && uint32_t(w) == att2class[i];
        printf("%s\t%s\t%s\t%.6f\n", samplename(i).c_str(), theclasses[att2class[i]].name,
               w >= 0 ? theclasses[w].name : "-", folds[i].ps);
    }
    printf("leave-one-out: %u/%u right in %.3f s\n", right, samples, best);
}

// 20,000 genes x 100 samples in 4 classes of 25: noise, with a fifth of the
// genes higher in one class, a fifth in a pair of classes, a fifth in one
// class of a pair than in the other.
void generated(ks3indi& indi)
{
    const uint32_t genes = 20000, samples = 100;
    if (!allocdataset())
        return;
    freedataset();
    nbrmeasures = samples;
    uint32_t x = 20240611;
    auto unit = [&x]() { return float((x = x * 22695477u + 1) >> 8) / float(1u << 24); };
    for (uint32_t g = 0; g < genes; ++g) {
        genexptype* e = newgenexp();
        e->cmcolumndata = static_cast<float*>(malloc(sizeof(float) * samples));
        putgenexp(g, e);
        const uint32_t a = g % 4, b = (g / 4 + 1 + a) % 4;
        const float lift = 0.3f + unit();
        for (uint32_t s = 0; s < samples; ++s) {
            const uint32_t c = s / 25;
            float v = unit() + unit() + unit() - 1.5f;
            switch (g % 5) {
            case 1: v += c == a ? lift : 0.0f; break;
            case 2: v += c == a || c == b ? lift : 0.0f; break;
            case 3: v += c == a ? lift : c == b ? -lift : 0.0f; break;
            }
            e->cmcolumndata[s] = v;
        }
    }
    freeclasstables();
    for (uint32_t s = 0; s < samples; ++s)
        att2class[s] = s / 25;
    nbrclasses = 4;
    delete instcmdta;
    instcmdta = new cmdtatype;
    if (!instcmdta->getdata(genes))
        return;
    cmdtatype copy;
    markertype* m = nullptr;
    uint32_t n = 0;
    double t = 1e300;
    for (int round = 0; round < 5; ++round) {
        delete[] m;
        copy = *instcmdta;
        const auto t0 = benchclock::now();
        n = indi.getmarkers(&copy, &m, 4, att2class, nullptr, nullptr);
        t = std::min(t, seconds(t0, benchclock::now()));
    }
    uint32_t pairs = 0, separators = 0;
    for (uint32_t i = 0; i < n; ++i)
        (m[i].separator ? separators : pairs) += m[i].classes[1] >= 0 ? 1 : 0;
    delete[] m;
    printf("generated %u x %u, 4 classes: %u markers (%u two-class, %u separators) chosen in %.3f s\n", genes,
           samples, n, pairs, separators, t);
}

} // namespace

int main(int argc, char** argv)
{
    benchhost env("classmarker_bench");
    ks3indi indi;
    leaveoneout(indi, argc > 1 ? argv[1] : std::string(KV_SOURCE_DIR) + "/data/golub-leukemia.csv");
    generated(indi);
    delete instcmdta;
    instcmdta = nullptr;
    freeclasstables();
    freedataset();
    freedatasettables();
    return 0;
}
