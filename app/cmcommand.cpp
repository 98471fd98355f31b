#include "app/cmcommand.h"

#include "classmarker/cmdata.h"
#include "classmarker/cmpages.h"
#include "classmarker/cmrun.h"
#include "classmarker/ks3indi.h"
#include "classmarker/ks3instance.h"
#include "engine/bhstring.h"
#include "engine/callbacks.h"
#include "engine/individual.h"
#include "engine/kvalloc.h"
#include "engine/safefile.h"
#include "model/data/dataset.h"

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

// The Master's classes of that name; empty when none.
std::vector<int32_t> masterclassesnamed(const CMPage& master, const std::string& name)
{
    std::vector<int32_t> found;
    for (int32_t k = 0; k < master.nbrclass && k < int32_t(MAXPAGECLASSES); ++k)
        if (master.classname[k] && name == master.classname[k])
            found.push_back(k);
    return found;
}

// A project runs as saved: the Master's classes (split or joined), links and
// training marks; --train and --link change them only when given. 0, or the
// exit status of a refused switch.
int applyswitchestoproject(const CMOptions& o, CMPage& master)
{
    const int32_t n = std::min(master.nbrclass, int32_t(MAXPAGECLASSES));
    if (!o.train.empty()) {
        std::vector<int8_t> trains(size_t(n), 0);
        for (const std::string& name : o.train) {
            const std::vector<int32_t> k = masterclassesnamed(master, name);
            if (k.empty()) {
                fprintf(stderr, "kestrivale-engine: --train: no class named %s\n", name.c_str());
                return 2;
            }
            for (int32_t c : k)
                trains[size_t(c)] = 1;
        }
        for (int32_t k = 0; k < n; ++k)
            master.curstate[k] = trains[size_t(k)];
    }
    for (const auto& [x, y] : o.links) {
        const std::vector<int32_t> kx = masterclassesnamed(master, x), ky = masterclassesnamed(master, y);
        if (kx.empty() || ky.empty()) {
            fprintf(stderr, "kestrivale-engine: --link: no class named %s\n", (kx.empty() ? x : y).c_str());
            return 2;
        }
        int32_t L = master.islinked[ky[0]];
        if (!L)
            L = master.islinked[ky[0]] = ++master.noflinklines;
        for (int32_t c : kx) {
            // A class already linked brings its whole link along.
            const int32_t old = master.islinked[c];
            for (int32_t k = 0; k < n; ++k)
                if (k == c || (old && master.islinked[k] == old))
                    master.islinked[k] = L;
        }
    }
    if (!o.links.empty()) {
        // Link numbers in order of first appearance; a link of one class is none.
        int32_t top = master.noflinklines;
        for (int32_t k = 0; k < n; ++k)
            top = std::max(top, master.islinked[k] = std::max(master.islinked[k], int32_t(0)));
        std::vector<int32_t> renumber(size_t(top) + 1, 0), members(renumber.size(), 0);
        for (int32_t k = 0; k < n; ++k)
            ++members[size_t(master.islinked[k])];
        int32_t next = 0;
        for (int32_t k = 0; k < n; ++k) {
            const size_t L = size_t(master.islinked[k]);
            if (L && members[L] >= 2 && !renumber[L])
                renumber[L] = ++next;
            master.islinked[k] = renumber[L];
        }
        master.noflinklines = next;
    }
    return 0;
}

bool writefile(const std::string& path, const BHString& text)
{
    return writefileatomically(path.c_str(), text.getText(), size_t(text.length()));
}

// A project that was asked for and not restored is not written over.
bool projectrestored(const CMOptions& o, const CMPages& pages)
{
    const ks3instance* inst = pages.cminstance;
    if (!o.project || (inst && !inst->ksppath.empty()))
        return true;
    fprintf(stderr, "kestrivale-engine: the project could not be opened\n");
    return false;
}

// The files hold the page's results as its tables copy them, then the window.
int writeoutputs(const CMOptions& o, CMPages& pages, CMResults& results)
{
    struct Output {
        const std::string& path;
        bool (*text)(CMResults&, BHString&);
    } outputs[] = {{o.savemarkers, [](CMResults& r, BHString& t) { return r.MarkersText(t, r.nbrmarks); }},
                   {o.savesamples, [](CMResults& r, BHString& t) { return r.SamplesText(t); }}};
    // A page without markers (the Master, a page not run) has no classification to write.
    if ((!o.saveksc.empty() || !o.savemarkers.empty()) && results.nbrmarks <= 0) {
        fprintf(stderr, "kestrivale-engine: the selected tab holds no markers (run --cv or --train-test, or select "
                        "a result tab)\n");
        return 1;
    }
    for (const Output& out : outputs) {
        if (out.path.empty())
            continue;
        BHString t;
        if (!out.text(results, t) || !writefile(out.path, t)) {
            fprintf(stderr, "kestrivale-engine: cannot write %s\n", out.path.c_str());
            return 1;
        }
    }
    // The classification file without the additional markers, as the save
    // dialog writes it by default.
    if (!o.saveksc.empty() && !results.WriteKSC(o.saveksc.c_str(), 0)) {
        fprintf(stderr, "kestrivale-engine: cannot write %s\n", o.saveksc.c_str());
        return 1;
    }
    if (!o.saveksp.empty() && !pages.SaveProject(o.saveksp.c_str())) {
        fprintf(stderr, "kestrivale-engine: cannot write %s\n", o.saveksp.c_str());
        return 1;
    }
    return 0;
}

int runpage(const CMOptions& o, CMPages& pages, CMPage& page)
{
    runthreadcall(0, o.code, static_cast<CMRunPage*>(&page));
    // A run that met short memory may have gone on with less: none of it is written.
    if (thcallenddata.failed || !page.iscomputed || kv_memoryranout) {
        if (thcallenddata.failed && !thcallenddata.refusal.empty())
            fprintf(stderr, "kestrivale-engine: the data were read, but %s (see above)\n",
                    thcallenddata.refusal.c_str());
        else
            fprintf(stderr, "kestrivale-engine: the class-marker run did not complete\n");
        return 1;
    }
    return writeoutputs(o, pages, page);
}

} // namespace

bool classmarkerprojectopened(const CMOptions& o)
{
    const CMPages* pages = cmwindow().pages();
    if (pages)
        return projectrestored(o, *pages);
    if (o.project)
        fprintf(stderr, "kestrivale-engine: the project could not be opened\n");
    return !o.project;
}

int saveclassmarker(const CMOptions& o)
{
    CMPages* pages = cmwindow().pages();
    if (!classmarker || !pages || !pages->currentpage()) {
        fprintf(stderr, "kestrivale-engine: the class-marking window is not open\n");
        return 1;
    }
    if (!projectrestored(o, *pages))
        return 1;
    return writeoutputs(o, *pages, *pages->currentpage());
}

int runclassmarker(const CMOptions& o)
{
    CMPages* pages = cmwindow().pages();
    if (!classmarker || !pages || !instcmdta) {
        fprintf(stderr, "kestrivale-engine: the data are not ready for a class-marker run\n");
        return 1;
    }
    if (!projectrestored(o, *pages))
        return 1;
    // The run takes the next free tab, as the window's Cross-val does.
    CMPage* free = pages->nextfreepage();
    if (!free) {
        fprintf(stderr, "kestrivale-engine: every tab of the window is in use\n");
        return 1;
    }
    CMPage& page = *free;
    CMPage& master = *pages->pages[0];
    if (o.project) {
        if (const int refused = applyswitchestoproject(o, master))
            return refused;
        master.SetHeadH();
        page.CopyHeader(&master);
        page.cmindi = dynamic_cast<ks3indi*>(currentbestindi);
        page.PrepareRunClasses();
        page.UpdateCanTrainCanCompute(0);
        return runpage(o, *pages, page);
    }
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
    // The Master's own links first: the parts of a class that comes back.
    for (uint32_t k = 0; k < nbrclasses && k < uint32_t(MAXPAGECLASSES); ++k)
        for (uint32_t j = 0; j < k && master.islinked[k]; ++j)
            if (master.islinked[j] == master.islinked[k]) {
                linked[j] = linked[k] = 1;
                joined[root(k)] = root(j);
                break;
            }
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
    return runpage(o, *pages, page);
}
