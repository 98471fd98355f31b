// The clustering instance around a run: the pre-run dialog and the
// rebuild for another number of clusters, the host-program questions before
// results are lost, the release of what preparation and reading built, and
// the rerun of the current data.
#include "engine/application.h"
#include "engine/callbacks.h"
#include "engine/kvalloc.h"
#include "engine/ks3main.h"
#include "engine/population.h"
#include "engine/report.h"
#include "model/chipindi.h"
#include "model/chipinstance.h"
#include "model/clusterwindow.h"
#include "model/dataset.h"
#include "model/distance.h"
#include "model/hostexport.h"
#include "model/params.h"
#include "model/workdata.h"

#include <cstdlib>
#include <mutex>
#include <string>

// Null until something installs it; the callers here test it and then fall back to defaults or
// skip the preferences.
clusterprefs* (*kspreferences)() = nullptr;
void (*loadkspreferences)(char force) = nullptr;
unsigned char reloadunderway = 0;

namespace {

const char quithelp[] = "HowTo/HowToPerformClustering.htm";

// Deletes a single object and clears the caller's own pointer through the reference, so a second
// release does nothing.
template <typename T>
void release(T*& p)
{
    delete p;
    p = nullptr;
}

void releaseblock(void*& p)
{
    kv_free(p);
    p = nullptr;
}

// For typed blocks that came from the engine's allocator: only the memory goes back, no
// destructors run, so this must not be swapped with release.
template <typename T>
void releasearray(T*& p)
{
    kv_free(p);
    p = nullptr;
}

// The population again for n clusters; false when the rebuild failed.
bool rebuild(population* pop, uint32_t n)
{
    return pop->createnewpop(&n, 1, 0);
}

} // namespace

// A count of 0 or 1 means that nothing was chosen yet. The preferences then decide, or a
// default-constructed clusterprefs when no preferences are available.
uint32_t proposednbrofkmeans()
{
    if (nbrofkmeans >= 2)
        return nbrofkmeans;
    // Before any number was chosen the preferred one is offered.
    const clusterprefs* prefs = kspreferences ? kspreferences() : nullptr;
    return uint32_t(prefs ? prefs->prclnbrofkmeans : clusterprefs().prclnbrofkmeans);
}

// Returns true only when the optimization may start. The dialog comes first, then a changed
// cluster count, a changed noise setting and finally the loss of cluster names; a refusal or a
// failed rebuild at any stage returns false.
bool chipinstance::canoptimize(population* pop)
{
    if (!pop)
        return false;
    // Kept because the confirmed dialog overwrites usenoise, and the comparison further down needs
    // the earlier setting to see a change.
    const unsigned char oldnoise = usenoise;
    const clusterprefs* prefs = kspreferences ? kspreferences() : nullptr;
    const uint8_t nonoise = prefs ? prefs->prclnonoiseallowed : 0;
    // A preference value of 1 raises 120 to 136, making room for the noise box.
    ChooseParameters* dialog = new ChooseParameters("Clustering parameters", 250, 120 + 16 * nonoise, this,
                                                    "Dialogs/ChooseNumberClust.htm", char(instgmixcost),
                                                    char(nonoise));
    std::string text;
    const bool confirmed = dialog->ShowDialog() != 0;
    if (confirmed) {
        // The text and the noise choice are copied out here because the dialog is deleted before
        // they are used.
        text = dialog->GetText();
        if (instgmixcost) {
            restorenoisedensities();
            // The noise box decides when the user could switch it.
            usenoise = dialog->NoiseChoiceOffered() ? (dialog->noisebox.state ? 1 : 0) : 1;
        }
    }
    delete dialog;
    if (!confirmed || text.empty())
        return false;

    const uint32_t n = uint32_t(strtoul(text.c_str(), nullptr, 10));
    individual* best = pop->bestcopy;
    if (n != nbrofkmeans) {
        // The question is asked only when there is a valid solution to lose; without one the
        // population is rebuilt silently.
        if (best && best->valid) {
            if (!yesno(0,
                       "You have changed the number of clusters\nfrom %u to %u.\nCurrent results will be "
                       "discarded.\n\nProceed anyway?",
                       nbrofkmeans, n))
                return false;
            pop->age = 0;
            pop->reportpopinitstate(0, pop->popsize);
        }
        if (!rebuild(pop, n))
            return false;
    }
    // A changed noise setting needs a rebuild even when the cluster count stayed the same, and it
    // matters only for the mixture.
    if (instgmixcost && usenoise != oldnoise) {
        if (best && best->valid &&
            !yesno(0, "You have changed the noise detection model\nCurrent results will be discarded.\n\nProceed "
                      "anyway?"))
            return false;
        if (!rebuild(pop, n))
            return false;
    }

    // The cast gives null both for a missing best solution and for one of another type, and the
    // loop tests that first, so neither counts as named.
    const chipindi* solution = dynamic_cast<const chipindi*>(best);
    bool named = false;
    for (uint32_t p = 0; solution && p < solution->nbrgroups && !named; ++p)
        named = solution->infoat(p).name != nullptr;
    if (named && !namedclustersok) {
        if (!yesno("HowTo/HowToNameClusters.htm",
                   "One or more clusters in the current solution\nhave been given a name. These names\nmay be lost "
                   "if a new solution is found.\n\nProceed with the optimization?"))
            return false;
        // Remembers the consent, so later runs skip the question while this stays set.
        namedclustersok = 1;
    }
    return true;
}

// Returns 1 to go ahead, 0 when the user refused, and -1 when this method has no decision to make,
// as when no GeneSpring session is active.
signed char chipinstance::canquit(population* pop)
{
    const int code = pop ? pop->closingreason : 0;
    if (gspcalling && (code == 1 || code == 3 || code == 6)) {
        if (!yesno("GenInfo/NewDataInGS.htm",
                   "You are about to load a dataset while running\nKestrivale on data sent from GeneSpring.\n\nYour "
                   "current results will be discarded and will\nNOT be sent back to GeneSpring "
                   "automatically.\n\nO.k. to load the new dataset?"))
            return 0;
        // Agreeing to load new data ends the session, so the next test returns -1 and no quit
        // question follows.
        gspcalling = 0;
    }
    if (!gspcalling)
        return -1;
    // A classification already set for return needs no confirmation.
    if (classif2return != -1)
        return 1;
    if (code != 0)
        return -1;
    if (gspcalling < 2 || classmarker)
        return yesno(0, "Quit Kestrivale and return to GeneSpring?") ? 1 : 0;
    const individual* best = pop ? pop->bestcopy : nullptr;
    if (!best || !best->valid)
        return yesno(quithelp, "WARNING: the optimizing algorithm was\nnot started yet, the data was only "
                               "loaded.\n\nNo clustering result is available yet.\nQuit Kestrivale and return to "
                               "GeneSpring?")
                   ? 1
                   : 0;
    // Both generation values count as initialized but not yet optimized. Reading pop is fine here
    // because a non-null best implies a non-null pop.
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
    // The loop variable is a reference, so the array slot itself is cleared and a repeated call
    // finds null. These texts go to free, so they must come from malloc or its relatives, not from
    // kv_ calls or new.
    for (char*& v : paravals) {
        free(v);
        v = nullptr;
    }
    for (TaskCurves*& t : thetaskgraph)
        release(t);
    releasearray(genescreenpos);
}

// Saves the frame positions, then takes down the temporaries, the data set, the views and the work
// data. The engine lock is taken twice, and the steps between the two blocks run without it.
void chipinstance::freeinstance()
{
    if (thisapplication)
        if (clusterprefs* prefs = kspreferences ? kspreferences() : nullptr) {
            int w = 0, h = 0;
            getwinhw(0, &w, &h);
            // The separator is stored as a fraction of the window: position 300 in a width of 1200
            // gives 0.25. A zero size keeps the previous fraction and avoids a division by zero.
            if (w != 0)
                prefs->prclhorzsep = float(horzframepos) / float(w);
            if (h != 0)
                prefs->prclvertsep = float(vertframepos) / float(h);
        }
    freealltemps();
    randomdata = 0;

    freedataset();
    gspinoutfname.clear();

    // The views draw these objects from the main task: they go under the
    // engine lock, their pointers cleared before they are released.
    {
        // The mutex is recursive, so a task that already holds the engine lock can enter here
        // without blocking itself.
        std::lock_guard<std::recursive_mutex> lock(MMIlock);
        release(colscheme);
        release(thehull3D);
        release(thehull);
        releaseblock(pts);
        release(thegraphcomperator);
        release(scrollbarleft);
        release(genetable);
        release(rawwin);
        release(gheader);
        release(gfooter);
        releasearray(grselgrpobjs);
        releasearray(graphobj2mark);
        releaseblock(graphgidsize);
        releaseblock(graphgidsize2);
        releaseblock(ofv);
        releaseblock(graphgidsizeclo);
        releaseblock(graphgidsize2clo);
        releaseblock(outgroups);
        releaseblock(valcol);
        releaseblock(valcol2);
    }
    freegspgnames();
    freeglobalmean();
    freeinstwrkdata();
    attachinfo(0, 8);
    {
        std::lock_guard<std::recursive_mutex> lock(MMIlock);
        release(infowin);
        release(searchwin);
        release(treewin);
        // The application is told to drop its notes window before the object is deleted, so it is
        // not left pointing at freed memory.
        if (noteswin && thisapplication)
            thisapplication->setnoteswin(nullptr);
        release(noteswin);
        releasearray(eigres);
        release(dbptr);
    }
}

// Sets reloadunderway for a rerun only if the log and both mean normalization settings equal their
// prereload copies. For a new instance the flag is cleared and nothing is logged.
void chipinstance::beforenewinstance(char rerun)
{
    if (!rerun) {
        reloadunderway = 0;
        return;
    }
    cwritef(LOGBLACK, "\n");
    cwritef(0x17F7F00, "Reloading the instance.\n");
    if (logfirst == prereloadlogfirst && mean0norm == prereloadmean0norm && mean1norm == prereloadmean1norm)
        reloadunderway = 1;
}

// Counterpart of the test in beforenewinstance: with all three settings unchanged there is nothing
// to restore, while a single difference causes the instance to be prepared again.
void chipinstance::restoreinstance(population* pop)
{
    if (logfirst == prereloadlogfirst && mean0norm == prereloadmean0norm && mean1norm == prereloadmean1norm)
        return;
    // Set before the call, so that the preparation runs with the current normalization setting in
    // place.
    NORMALIZEDATA = mean1norm;
    prepareinstance(pop, 0);
}
