#include "app/cmcommand.h"

#include "classmarker/cmdata.h"
#include "classmarker/cmrun.h"
#include "classmarker/ks3indi.h"
#include "classmarker/ks3instance.h"
#include "engine/bhstring.h"
#include "engine/callbacks.h"
#include "engine/individual.h"
#include "engine/safefile.h"
#include "model/data/dataset.h"
#include "views/classmarking/cmtables.h"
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

bool writefile(const std::string& path, const BHString& text)
{
    return writefileatomically(path.c_str(), text.getText(), size_t(text.length()));
}

// A project that was asked for and not restored is not written over.
bool projectrestored(const CMOptions& o)
{
    const ks3instance* inst = maincontrol ? maincontrol->cminstance : nullptr;
    if (!o.project || (inst && !inst->ksppath.empty()))
        return true;
    fprintf(stderr, "kestrivale-engine: the project could not be opened\n");
    return false;
}

// The files hold the page's tables as the window copies them, then the window.
int writeoutputs(const CMOptions& o, Display3& page)
{
    struct Output {
        const std::string& path;
        bool (*text)(Display3&, BHString&);
    } outputs[] = {{o.savemarkers, [](Display3& p, BHString& t) { return p.markertable->CopyText(t); }},
                   {o.savesamples, [](Display3& p, BHString& t) { return p.exptable->CopyText(t); }}};
    // A page without markers (the Master, a page not run) has no classification to write.
    if ((!o.saveksc.empty() || !o.savemarkers.empty()) && page.nbrmarks <= 0) {
        fprintf(stderr, "kestrivale-engine: the selected tab holds no markers (run --cv or --train-test, or select "
                        "a result tab)\n");
        return 1;
    }
    for (const Output& out : outputs) {
        if (out.path.empty())
            continue;
        BHString t;
        if (!out.text(page, t) || !writefile(out.path, t)) {
            fprintf(stderr, "kestrivale-engine: cannot write %s\n", out.path.c_str());
            return 1;
        }
    }
    // The classification file without the additional markers, as the save
    // dialog writes it by default.
    if (!o.saveksc.empty() && !page.WriteKSC(o.saveksc.c_str(), 0)) {
        fprintf(stderr, "kestrivale-engine: cannot write %s\n", o.saveksc.c_str());
        return 1;
    }
    if (!o.saveksp.empty() && !maincontrol->SaveProject(o.saveksp.c_str())) {
        fprintf(stderr, "kestrivale-engine: cannot write %s\n", o.saveksp.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int saveclassmarker(const CMOptions& o)
{
    if (!classmarker || !maincontrol || !maincontrol->curdisplay) {
        fprintf(stderr, "kestrivale-engine: the class-marking window is not open\n");
        return 1;
    }
    if (!projectrestored(o))
        return 1;
    return writeoutputs(o, *maincontrol->curdisplay);
}

int runclassmarker(const CMOptions& o)
{
    if (!classmarker || !maincontrol || !instcmdta) {
        fprintf(stderr, "kestrivale-engine: the data are not ready for a class-marker run\n");
        return 1;
    }
    if (!projectrestored(o))
        return 1;
    // The run takes the next free tab, as the window's Cross-val does.
    Display3* free = maincontrol->GetNextFreeTab();
    if (!free) {
        fprintf(stderr, "kestrivale-engine: every tab of the window is in use\n");
        return 1;
    }
    Display3& page = *free;
    Display3& master = *maincontrol->displays[0];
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
    // The Master shows the links and the training classes as a user would
    // have set them; the run's page takes its header.
    for (uint32_t k = 0; k < nbrclasses && k < uint32_t(MAXPAGECLASSES); ++k) {
        master.islinked[k] = linkno[k];
        master.curstate[k] = o.code == 3 || !o.train.empty() ? int8_t(trains[k]) : 0;
    }
    master.noflinklines = nextlink;
    master.SetHeadH();
    page.CopyHeader(&master);
    page.cmindi = dynamic_cast<ks3indi*>(currentbestindi);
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
    return writeoutputs(o, page);
}
