// Feeds arbitrary clustering projects to the project reader: the run
// parameters, then the population of a small prepared run (12 genes, three
// members), as when a ".ksg" file is opened; the "RawData" section goes to
// the data reader in hand-over mode, which leaves the prepared genes alone.
#include "engine/cinterface.h"
#include "engine/ks3main.h"
#include "engine/population.h"
#include "engine/runflags.h"
#include "fuzzchip.h"
#include "fuzzsupport.h"
#include "model/distance/distance.h"
#include "model/instance/chipinstance.h"
#include "model/project/ksgproject.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The data of the run the projects are read into (the seeds were saved from it).
const char sampledata[] = "ID,Description,e1,e2,e3\n"
                          "g0,d,1,2,3\ng1,d,1.1,2.1,2.9\ng2,d,0.9,2,3.2\ng3,d,5,1,0\n"
                          "g4,d,5.2,1.1,0.1\ng5,d,4.8,0.9,0.2\ng6,d,0,0,9\ng7,d,0.1,0.2,8.8\n"
                          "g8,d,0.2,0.1,9.1\ng9,d,3,3,3\ng10,d,3.1,2.9,3.2\ng11,d,,2,1\n";

// What opening a project changes that the next input must not inherit.
struct runglobals {
    uint32_t clusters, items, measures;
    unsigned char dist, logs, noise, corr, type, nas, normalize;
    void keep()
    {
        clusters = nbrofkmeans, items = maxitems2read, measures = nbrmeasures;
        dist = disttype, logs = logfirst, noise = usenoise, corr = instgmixcorr, type = clusteringtype;
        nas = allowNAs, normalize = NORMALIZEDATA;
    }
    void restore() const
    {
        nbrofkmeans = clusters, maxitems2read = items, nbrmeasures = measures;
        disttype = dist, logfirst = logs, usenoise = noise, instgmixcorr = corr, clusteringtype = type;
        allowNAs = nas, NORMALIZEDATA = normalize;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static HeadlessHost* host = fuzzhost();
    static runglobals kept;
    static const std::string path = [] {
        const auto dir = fuzzfolder("ksg");
        statoutfilename = "fuzz";  // no parameter editor, no parameter file
        const std::string csv = (dir / "sample.csv").string();
        FILE* f = fopen(csv.c_str(), "wb");
        fputs(sampledata, f);
        fclose(f);
        installclusteringprototypes();
        std::string words[] = {"/opt/kestrivale/", "-p3", "-a2", "-r1"};
        char* args[] = {words[0].data(), words[1].data(), words[2].data(), words[3].data(), nullptr};
        macrvga_main(4, args);
        host->textanswers.push_back("3");
        if (readinstance(csv.c_str()) == 0 || ga_optimize() == 0)
            abort();
        kept.keep();
        return (dir / "project.ksg").string();
    }();
    static fuzzchip* chip = new fuzzchip;
    host->asked.clear();
    host->log.clear();
    host->yesnodefault = int(size & 1);
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    fwrite(data, 1, size, f);
    fclose(f);

    chipinstance* inst = static_cast<chipinstance*>(currentinstance);
    if (inst->loadKSGParam(path.c_str()) == 0)
        inst->loadKSG(path.c_str(), currentpopulation);
    brenchipdatatype* ext = nullptr;
    chip->readcsvdata(path.c_str(), &ext, 2);
    freebrenchipdata(ext);
    kept.restore();
    Fastabortrequested = faststoprequested = 0;
    return 0;
}
