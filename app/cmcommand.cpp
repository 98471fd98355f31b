#include "app/cmcommand.h"

#include "classmarker/cmdata.h"
#include "classmarker/cmrun.h"
#include "classmarker/ks3indi.h"
#include "engine/bhstring.h"
#include "engine/callbacks.h"
#include "engine/individual.h"
#include "engine/safefile.h"
#include "model/data/dataset.h"
#include "views/classmarking/maincontrol.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The data-set classes of that name; empty when none.
std::vector<uint32_t> classesnamed(const std::string& name)
{
    std::vector<uint32_t> found;
    for (uint32_t k = 0; k < nbrclasses; ++k)
        if (theclasses[k].name && name == theclasses[k].name)
            found.push_back(k);
    return found;
}

// Name of a run class: that of its first data-set class.
std::string runclassname(const Display3& p, int32_t rc)
{
    for (uint32_t k = 0; k < nbrclasses; ++k)
        if (p.classrunindex[k] == rc)
            return cmcleancell(theclasses[k].name);
    return "";
}

bool writefile(const std::string& path, const BHString& text)
{
    return writefileatomically(path.c_str(), text.getText(), size_t(text.length()));
}

} // namespace

int runclassmarker(const CMOptions& o)
{
    if (!classmarker || !maincontrol || !instcmdta) {
        fprintf(stderr, "kestrivale-engine: the data are not ready for a class-marker run\n");
        return 1;
    }
    Display3& page = *maincontrol->displays[1];
    const Display3& master = *maincontrol->displays[0];
    page.CopyHeader(&master);
    page.cmindi = dynamic_cast<ks3indi*>(currentbestindi);
    // Every class its own run class, then the links; every class trains
    // unless --train names those that do.
    std::vector<uint8_t> trains(nbrclasses, o.train.empty() ? 1 : 0);
    for (const std::string& name : o.train) {
        const std::vector<uint32_t> k = classesnamed(name);
        if (k.empty()) {
            fprintf(stderr, "kestrivale-engine: --train: no class named %s\n", name.c_str());
            return 2;
        }
        for (uint32_t c : k)
            trains[c] = 1;
    }
    // Links join classes whatever their order: each link merges the run
    // classes of the classes it names, and every linked class of a merged set
    // shows the set's link number.
    std::vector<uint32_t> joined(nbrclasses);
    for (uint32_t k = 0; k < nbrclasses; ++k)
        joined[k] = k;
    const auto root = [&](uint32_t k) {
        while (joined[k] != k)
            k = joined[k] = joined[joined[k]];
        return k;
    };
    std::vector<uint8_t> linked(nbrclasses, 0);
    for (const auto& [x, y] : o.links) {
        const std::vector<uint32_t> kx = classesnamed(x), ky = classesnamed(y);
        if (kx.empty() || ky.empty()) {
            fprintf(stderr, "kestrivale-engine: --link: no class named %s\n", (kx.empty() ? x : y).c_str());
            return 2;
        }
        linked[ky[0]] = 1;
        for (uint32_t c : kx) {
            linked[c] = 1;
            const uint32_t a = root(c), b = root(ky[0]);
            // The smaller class number stands for the set: the same sets
            // whatever the order of the links.
            joined[std::max(a, b)] = std::min(a, b);
        }
    }
    // Run classes and link numbers in order of first appearance.
    std::vector<int32_t> number(nbrclasses, -1);
    std::vector<int> linkof(nbrclasses, 0), linkno(nbrclasses, 0);
    int32_t next = 0;
    int nextlink = 0;
    for (uint32_t k = 0; k < nbrclasses; ++k) {
        const uint32_t r = root(k);
        if (number[r] < 0)
            number[r] = next++;
        page.classrunindex[k] = number[r];
        if (linked[k]) {
            if (!linkof[r])
                linkof[r] = ++nextlink;
            linkno[k] = linkof[r];
        }
    }
    for (uint32_t s = 0; s < nbrmeasures; ++s) {
        page.runclass[s] = page.classrunindex[att2class[s]];
        page.runtrain[s] = trains[att2class[s]];
        page.ispersonvisible[s] = maybeused[s];
    }
    page.UpdateCanTrainCanCompute(0);
    runthreadcall(0, o.code, static_cast<CMRunPage*>(&page));
    if (thcallenddata.failed || !page.iscomputed) {
        fprintf(stderr, "kestrivale-engine: the class-marker run did not complete\n");
        return 1;
    }
    if (!o.savemarkers.empty()) {
        BHString t;
        t.append("Nr.\tMarker gene\tDescription\tClass\tAdditional class\tSignal/Noise\tNegative\tMulti-class "
                 "Separator\n");
        for (uint32_t i = 0; i < nbrmarkers; ++i) {
            const markertype& m = markers[i];
            const genexptype* g = objdata[m.thegene];
            t.appendf("%d\t%s\t%s\t%s\t%s\t%.3f\t%s", int(i), cmcleancell(g->name).c_str(), cmcleancell(g->description).c_str(),
                      runclassname(page, m.classes[0]).c_str(),
                      m.classes[1] >= 0 ? runclassname(page, m.classes[1]).c_str() : "", m.signoise,
                      m.negative ? "Yes" : "");
            t.append(m.separator ? "\tYes\n" : "\tNo\n");
        }
        if (!writefile(o.savemarkers, t)) {
            fprintf(stderr, "kestrivale-engine: cannot write %s\n", o.savemarkers.c_str());
            return 1;
        }
    }
    if (!o.savesamples.empty()) {
        BHString t;
        t.append("Nr.\tExperiment name\tLink\tTrain\tClass\tAssigned Class\tConfidence\n");
        for (uint32_t s = 0; s < nbrmeasures; ++s) {
            if (!page.ispersonvisible[s] || page.runclass[s] < 0)
                continue;
            const uint32_t k = att2class[s];
            t.appendf("%d\t%s", int(s + 1), cmcleancell(attribname[s]).c_str());
            if (linkno[k] > 0)
                t.appendf("\t%d", linkno[k]);
            else
                t.append("\t");
            t.append(page.runtrain[s] ? "\tYes" : "\tNo");
            t.appendf("\t%s", cmcleancell(theclasses[k].name).c_str());
            if (page.assignedclass[s] >= 0)
                t.appendf("\t%s", runclassname(page, page.assignedclass[s]).c_str());
            else
                t.append("\t");
            t.appendf("\t%.3f\n", 100.0 * page.validationval[s]);
        }
        if (!writefile(o.savesamples, t)) {
            fprintf(stderr, "kestrivale-engine: cannot write %s\n", o.savesamples.c_str());
            return 1;
        }
    }
    return 0;
}
