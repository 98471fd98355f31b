/*
 * Keeps a stored classification's cell names as heap copies it owns, and scores the
 * classification. Scoring loads the clusters into a scratch solution, then reads back each item's
 * fit and the overall quality; an early return leaves both as they were.
 */
#include "model/distance/classstr.h"

#include "engine/callbacks.h"
#include "engine/report.h"
#include "model/data/dataset.h"
#include "model/distance/chipindi.h"

#include <cstdlib>

classstr::classstr()
{
    name[0] = 0;
    // The array has no initialiser, and setname and freenames pass its pointers to free, so they
    // must start null.
    for (char*& n : names)
        n = nullptr;
}

classstr::~classstr() { freenames(); }

void classstr::freenames()
{
    for (char*& n : names) {
        free(n);
        // Nulling lets the destructor run harmlessly after an explicit call.
        n = nullptr;
    }
}

void classstr::setname(uint32_t cell, const char* text)
{
    if (cell >= MAXCLASSCELLS)
        return;
    free(names[cell]);
    names[cell] = text && *text ? kv_strdup(text) : nullptr;
}

void classstr::evaluate(chipindi* solution, char verbose)
{
    if (ggastate && ggastate()) {
        message(0, "The algorithm is currently running,\nit must be stopped before activating\nthis command.");
        return;
    }
    if (!solution || !items || nbritems != solution->nbrobj)
        return;
    chipindi* w = solution->scratchindi();
    // The scratch solution may not exist until thread data is acquired, hence the second lookup
    // and null check.
    if (!w) {
        solution->acquirethreaddata();
        w = solution->scratchindi();
    }
    if (!w)
        return;
    w->copythreaddata(solution);
    w->gmixcorr = solution->gmixcorr;
    *w = *this;
    // A count equal to maxnbrkmgroups still passes.
    if (instgmixcost && instgmixfast && w->nbrgroups > chipindi::maxnbrkmgroups) {
        message(0, "Can't evaluate '%s',\ntoo many clusters in classification.", name);
        return;
    }
    if (verbose) {
        cwritef(0x7F007F, "'%s' evaluates %f:\n", name, w->fitvalue());
        w->fulltextdisplay(names);
    }
    w->preparegetgenesolutiondata();
    genesoldatatype record;
    for (uint32_t i = 0; i < nbritems; ++i) {
        w->getgenesolutiondata(&record, items[i].gene);
        items[i].fit = float(record.fit);
    }
    // One step covers the whole batch of fits, however many items were rewritten.
    ++fitstamp;
    quality = w->fitvalue();
    if (verbose)
        message(0, "Selected classification evaluates %f.\nDetails are available in the text window.", quality);
}
