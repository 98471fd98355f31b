// The clustering instance around a run: the pre-run dialog and the
// rebuild for another number of clusters, the host-program questions before
// results are lost, the release of what preparation and reading built, and
// the rerun of the current data.
#include "engine/seam.h"
#include "engine/application.h"
#include "engine/callbacks.h"
#include "engine/ks3main.h"
#include "engine/kvalloc.h"
#include "engine/population.h"
#include "engine/report.h"
#include "model/data/dataset.h"
#include "model/data/hostexport.h"
#include "model/data/workdata.h"
#include "model/distance/chipindi.h"
#include "model/distance/distance.h"
#include "model/hooks/windowhooks.h"
#include "model/project/ksgproject.h"
#include "model/instance/chipinstance.h"
#include "model/instance/params.h"
#include "model/instance/pca.h"

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace {
// constinit gives the seam its starting state before any dynamic initializer runs, so the
// enrolment object and start-up code in other files can reach it whatever their initialization
// order.
constinit Seam<PreferenceHooks> preferenceseam("cluster preferences");
const SeamEnrolment preferenceseamenrolment(preferenceseam);
} // namespace

PreferenceHooks& preferencehooks() { return preferenceseam.get(); }
void setpreferencehooks(PreferenceHooks* hooks) { preferenceseam.set(hooks); }
// Set by beforenewinstance for a rerun whose logfirst, mean0norm and mean1norm equal their
// prereload values, and cleared there when the new instance is not a rerun.
unsigned char reloadunderway = 0;

// ---- The kept cluster of the profile inspector ----------------------------------

void clusterprefs::SetKeptCluster(const float* orgmin, const float* orgmean, const float* orgmax, const float* min,
                                   const float* mean, const float* max, int count, const char* name)
{
    // The old copy goes before the arguments are read, so they must not point into the kept arrays
    // or the kept name. A count of zero or less therefore leaves no kept cluster at all.
    ReleaseKeptCluster();
    if (count <= 0)
        return;
    const size_t n = size_t(count);
    // A null array is kept as n zeros, so all six fields have keptcount elements and can be
    // indexed alike.
    auto keep = [n](std::vector<float>& field, const float* values) {
        if (values)
            field.assign(values, values + n);
        else
            field.assign(n, 0.0f);
    };
    keep(keptorgmin, orgmin);
    keep(keptorgmean, orgmean);
    keep(keptorgmax, orgmax);
    keep(keptmin, min);
    keep(keptmean, mean);
    keep(keptmax, max);
    keptcount = count;
    // A null name leaves keptname empty, since the release above has cleared it.
    if (name)
        keptname = name;
}

void clusterprefs::ReleaseKeptCluster()
{
    // Swapping with an empty temporary gives the memory back, whereas clear() alone would keep the
    // capacity.
    for (std::vector<float>* v : {&keptorgmax, &keptorgmin, &keptorgmean, &keptmax, &keptmin, &keptmean})
        std::vector<float>().swap(*v);
    keptcount = 0;
    keptname.clear();
}

namespace {

const char quithelp[] = "HowTo/HowToPerformClustering.htm";

// The pointer is taken by reference and nulled, so the owner's own variable shows that the array
// is gone.
template <typename T>
void releasearray(T*& p)
{
    kv_free(p);
    p = nullptr;
}

// The population again for n clusters once the user has agreed to lose the
// results: the one question was asked, "Results not saved" is not asked
// again. False when the rebuild failed (the results and their flag stay).
bool rebuildanswered(population* pop, uint32_t n)
{
    // The flag has to be down while createnewpop runs, and its old value is needed if that call
    // fails. After a success the flag stays as createnewpop left it.
    const bool unsaved = pop->unsaved;
    pop->unsaved = false;
    const bool done = pop->createnewpop(&n, 1, 0);
    if (!done)
        pop->unsaved = unsaved;
    return done;
}

} // namespace

uint32_t proposednbrofkmeans()
{
    // Values 0 and 1 count as not chosen yet. With nbrofkmeans at 1 and a preference of 6 the
    // result is 6; with nbrofkmeans at 4 it is 4. Without a preferences object a temporary one
    // supplies its default.
    if (nbrofkmeans >= 2)
        return nbrofkmeans;
    // Before any number was chosen the preferred one is offered.
    const clusterprefs* prefs = clusterpreferences();
    return uint32_t(prefs ? prefs->prclnbrofkmeans : clusterprefs().prclnbrofkmeans);
}

// Returns true when the optimization may start. The dialog comes first, then a changed number of
// clusters, then a changed noise setting, then the warning about named clusters; a No or a failed
// rebuild at any of these steps returns false.
bool chipinstance::canoptimize(population* pop)
{
    if (!pop)
        return false;
    // Taken before the dialog, because usenoise is overwritten below and the later comparison
    // needs the setting the current results were made with.
    const unsigned char oldnoise = usenoise;
    const clusterprefs* prefs = clusterpreferences();
    const uint8_t nonoise = prefs ? prefs->prclnonoiseallowed : 0;
    std::string text;
    // Stays at -1 unless the dialog reports a noise choice. Then 0 turns noise off and a positive
    // value turns it on, while -1 falls back to on.
    int noise = -1;
    const bool confirmed = windowhooks().chooseparameters(*this, nonoise, text, noise);
    if (confirmed && instgmixcost) {
        restorenoisedensities();
        // The noise box decides when the user could switch it.
        usenoise = noise >= 0 ? uint8_t(noise ? 1 : 0) : 1;
    }
    if (!confirmed || text.empty())
        return false;

    const uint32_t n = uint32_t(strtoul(text.c_str(), nullptr, 10));
    individual* best = pop->bestcopy;
    // The dialog remembered the number asked for; a change refused or failed
    // leaves the number the shown results have.
    const uint32_t shown = nbrofkmeans;
    // Puts the preference back to the number in force before any rebuild. If 5 clusters are shown
    // and the user asks for 8 but then answers No, prclnbrofkmeans becomes 5 again, and the false
    // goes straight out as the result of canoptimize.
    auto refused = [&] {
        if (clusterprefs* prefs = clusterpreferences())
            prefs->prclnbrofkmeans = int(shown);
        return false;
    };
    if (n != nbrofkmeans) {
        // The question is asked only when there is a valid result to lose; otherwise the
        // population is rebuilt without asking.
        if (best && best->valid) {
            if (!yesno(0,
                       "You have changed the number of clusters\nfrom %u to %u.\nCurrent results will be "
                       "discarded.\n\nProceed anyway?",
                       nbrofkmeans, n))
                return refused();
            pop->age = 0;
            pop->reportpopinitstate(0, pop->popsize);
        }
        if (!rebuildanswered(pop, n))
            return refused();
    }
    if (instgmixcost && usenoise != oldnoise) {
        if (best && best->valid &&
            !yesno(0, "You have changed the noise detection model\nCurrent results will be discarded.\n\nProceed "
                      "anyway?"))
            return refused();
        if (!rebuildanswered(pop, n))
            return refused();
    }

    const chipindi* solution = dynamic_cast<const chipindi*>(best);
    bool named = false;
    for (uint32_t p = 0; solution && p < solution->nbrgroups && !named; ++p)
        named = solution->infoat(p).name != nullptr;
    if (named && !namedclustersok) {
        if (!yesno("HowTo/HowToNameClusters.htm",
                   "One or more clusters in the current solution\nhave been given a name. These names\nmay be lost "
                   "if a new solution is found.\n\nProceed with the optimization?"))
            return false;
        // A Yes is remembered, so later calls skip the question while the flag stays set. A No
        // leaves it clear and the question comes back next time.
        namedclustersok = 1;
    }
    return true;
}

// Gives 1 to leave, 0 when the user declined, and -1 when this method has no decision to make, as
// when no GeneSpring session is on. The tests run from the special cases to the general ones, so
// their order matters.
signed char chipinstance::canquit(population* pop)
{
    const int code = pop ? pop->closingreason : 0;
    // A Yes here ends the GeneSpring session by clearing gspcalling, so the next test returns -1
    // and no second question about returning to GeneSpring follows.
    if (gspcalling && (code == 1 || code == 3 || code == 6)) {
        if (!yesno("GenInfo/NewDataInGS.htm",
                   "You are about to load a dataset while running\nKestrivale on data sent from GeneSpring.\n\nYour "
                   "current results will be discarded and will\nNOT be sent back to GeneSpring "
                   "automatically.\n\nO.k. to load the new dataset?"))
            return 0;
        gspcalling = 0;
    }
    if (!gspcalling)
        return -1;
    // With a classif2return other than -1 the answer is yes without a question, whatever the
    // closing reason.
    if (classif2return != -1)
        return 1;
    if (code != 0)
        return -1;
    if (gspcalling < 2 || classmarker)
        return yesno(0, "Quit Kestrivale and return to GeneSpring?") ? 1 : 0;
    const individual* best = pop ? pop->bestcopy : nullptr;
    // A null pop gives a null best and ends here, which is why pop can be dereferenced below
    // without another test.
    if (!best || !best->valid)
        return yesno(quithelp, "WARNING: the optimizing algorithm was\nnot started yet, the data was only "
                               "loaded.\n\nNo clustering result is available yet.\nQuit Kestrivale and return to "
                               "GeneSpring?")
                   ? 1
                   : 0;
    if (pop->generation == 0 || pop->generation == 0xFFFFFFFFu)
        return yesno(quithelp, "WARNING: the optimizing algorithm was not\nrun yet, only its initialization took "
                               "place.\nLeaving now will yield suboptimal results.\n\nQuit Kestrivale and return "
                               "to GeneSpring?")
                   ? 1
                   : 0;
    return yesno(quithelp, "Quit Kestrivale and pass your\nresult back to GeneSpring?") ? 1 : 0;
}

void chipinstance::freealltemps()
{
    // These strings are released with free, not kv_free, so they must come from the C heap.
    // Nulling each entry lets this method run again, since free ignores a null pointer.
    for (char*& v : paravals) {
        free(v);
        v = nullptr;
    }
    windowhooks().freetaskcurves();
    releasearray(genescreenpos);
}

void chipinstance::freeinstance()
{
    windowhooks().keepframe();
    freealltemps();
    randomdata = 0;

    freedataset();
    gspinoutfname.clear();

    // The views draw their objects from the main task: they go under the
    // engine lock.
    {
        // The mutex is recursive, so a hook that takes MMIlock again on this thread does not block
        // itself. The inner scope drops the lock before the data below is released.
        std::lock_guard<std::recursive_mutex> lock(MMIlock);
        windowhooks().freewindows();
    }
    schemesections().released();
    comparatorsections().released();
    freegspgnames();
    freeglobalmean();
    freeinstwrkdata();
    attachinfo(0, 8);
    {
        // eigres goes under the same lock as the panes, so no other thread holding MMIlock can see
        // the one without the other.
        std::lock_guard<std::recursive_mutex> lock(MMIlock);
        windowhooks().freepanes();
        releasearray(eigres);
    }
}

void chipinstance::beforenewinstance(char rerun)
{
    if (!rerun) {
        reloadunderway = 0;
        return;
    }
    cwritef(loglevel::note, "\n");
    cwritef(0x17F7F00, "Reloading the instance.\n");
    // The comparison is exact. One differing value is enough to keep this call from setting the
    // flag, and restoreinstance tests the same three pairs, so the two conditions must be changed
    // together.
    if (logfirst == prereloadlogfirst && mean0norm == prereloadmean0norm && mean1norm == prereloadmean1norm)
        reloadunderway = 1;
}

// Does nothing when the three settings still equal their prereload values. Otherwise the
// normalization is taken from mean1norm first and the instance is then prepared with it.
void chipinstance::restoreinstance(population* pop)
{
    if (logfirst == prereloadlogfirst && mean0norm == prereloadmean0norm && mean1norm == prereloadmean1norm)
        return;
    NORMALIZEDATA = mean1norm;
    prepareinstance(pop, 0);
}
