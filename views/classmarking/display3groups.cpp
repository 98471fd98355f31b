// The classes of a class-marking page as the user shapes them: links,
// splits and joins, the run classes of a result page with their names, and
// the copies of one page into another.
#include "views/classmarking/display3.h"

#include "engine/cinterface.h"
#include "engine/kvalloc.h"
#include "engine/report.h"
#include "graphics/buttons.h"
#include "graphics/render3d.h"
#include "graphics/slider.h"
#include "views/classmarking/cmtables.h"

#include <cstdlib>
#include <cstring>

namespace {

void copyname(char*& slot, const char* text)
{
    // The copy is made before the old text is freed, so text may point to the slot's own string.
    // The slot owns its memory and must hold null or a block that free accepts; a null text
    // empties it.
    char* copy = text ? kv_strdup(text) : nullptr;
    free(slot);
    slot = copy;
}

} // namespace

void Display3::CheckLinks()
{
    // The header height and the upper frame position are recomputed in any case; the costlier new
    // layout and redrawing happen only when a link was dissolved.
    const bool dissolved = droplonelinks();
    SetHeadH();
    vframepos0 = headh + 92;
    if (dissolved) {
        CheckFrame();
        ResetComponents();
        DisplayHeat1(0);
        DisplayHorzSeparator1();
        DisplayHeatTable();
    }
}

int Display3::SplitClass(int c)
{
    if (nbrclass >= MAXPAGECLASSES) {
        message(0, "Can't split: a page holds at most %d classes.", MAXPAGECLASSES);
        return 0;
    }
    // The cut falls at the middle sample and an odd one goes to the second half: samples 10 to 14
    // have lo = 10, hi = 15 and centre = 12, giving 2 and 3.
    const int32_t lo = begclass[c], hi = begclass[c + 1], centre = lo + (hi - lo) / 2;
    cwritef(0x7F0000, "Split [%d,%d] ,center %d\n", int(lo), int(hi), int(centre));
    // begclass has one entry more than there are classes. The loop below moves only class starts,
    // so the closing boundary is moved first; when c is the last class, this is the only move.
    begclass[nbrclass + 1] = begclass[nbrclass];
    // Going from the top down moves each entry before its slot is overwritten. Names are copied,
    // not shared, because each slot frees its own.
    for (int32_t k = nbrclass - 1; k > c; --k) {
        begclass[k + 1] = begclass[k];
        islinked[k + 1] = islinked[k];
        copyname(classname[k + 1], classname[k]);
        classes2c[k + 1] = classes2c[k];
        isused[k + 1] = isused[k];
        curstate[k + 1] = curstate[k];
    }
    copyname(classname[c + 1], "Split class");
    // The new half takes over link, class number, use and state from c; only its name and start
    // differ.
    islinked[c + 1] = islinked[c];
    classes2c[c + 1] = classes2c[c];
    isused[c + 1] = isused[c];
    curstate[c + 1] = curstate[c];
    ++nbrclass;
    begclass[c + 1] = centre;
    // The sample counts follow from the boundaries, so they are computed once centre is in place.
    for (int32_t k = 0; k < nbrclass && k < int32_t(MAXCLASSES); ++k)
        theclasses[k].nbrsamples = uint32_t(begclass[k + 1] - begclass[k]);
    CalcPosition();
    UpdateCanTrainCanCompute(1);
    markunsaved();
    return 1;
}

int Display3::JoinClass(int c)
{
    // The join takes in every class with c's link number, not just c. Since c itself carries it,
    // the search stops at c or earlier.
    const int32_t L = islinked[c];
    int32_t first = 0;
    while (first < nbrclass && islinked[first] != L)
        ++first;
    int32_t end = first + 1;
    while (end < nbrclass && islinked[end] == L)
        ++end;
    // A class with the same link beyond the run would enclose others. The test comes before any
    // change, so a refusal leaves the page as it was.
    for (int32_t k = end; k < nbrclass; ++k)
        if (islinked[k] == L) {
            message(0, "Can't join non-adjacent classes.");
            return 0;
        }
    // The number of classes that vanish. With starts 0, 4, 7, 10, end 15 and links 0, 2, 2, 0,
    // first is 1, end is 3 and shift is 1; the starts become 0, 4, 10. The first class of the run
    // keeps its name and start.
    const int32_t shift = end - first - 1;
    // Moving down needs ascending order, or entries would be overwritten before they are read.
    for (int32_t k = end; k < nbrclass; ++k) {
        const int32_t to = k - shift;
        begclass[to] = begclass[k];
        copyname(classname[to], classname[k]);
        islinked[to] = islinked[k];
        isused[to] = isused[k];
        curstate[to] = curstate[k];
    }
    // The moved names are copies, so the strings left in the trailing slots can be freed here.
    for (int32_t k = nbrclass - shift; k < nbrclass; ++k) {
        free(classname[k]);
        classname[k] = nullptr;
        islinked[k] = 0;
    }
    nbrclass -= shift;
    if (selclass >= nbrclass)
        selclass = nbrclass - 1;
    // The loop above moved only class starts, so the closing boundary is set again from the number
    // of samples.
    begclass[nbrclass] = int32_t(nbrmeasures);
    // The joined class may now be the only holder of its link, which is why the links are checked
    // after nbrclass has shrunk.
    CheckLinks();
    CalcPosition();
    markunsaved();
    return 1;
}

void Display3::CopyHeader(const CMPage* page)
{
    // The pages of the window are all drawn pages.
    const Display3* src = dynamic_cast<const Display3*>(page);
    // A page of another type, or null, leaves this page unchanged.
    if (!src)
        return;
    SetDispMode(src->dispmode, 0);
    CMPage::CopyHeader(src);
    memcpy(classpos, src->classpos, sizeof classpos);
    memcpy(samplepos, src->samplepos, sizeof samplepos);
    framew = src->framew;
    frameh = src->frameh;
    // Page 0 skips the renderer and these boxes. The first four boxes take their state from this
    // page's fields, the last three from the source's boxes.
    if (ID > 0) {
        ReaimRenderer();
        showpcaaxiscb->state = pcastate;
        showhullscb->state = hullsstate;
        showpointscb->state = pointsstate;
        showlegendcb->state = legendstate;
        showassignedcb->state = src->showassignedcb->state;
        showunusedcb->state = src->showunusedcb->state;
        showaddmarkerscb->state = src->showaddmarkerscb->state;
    }
    cellwidth = src->cellwidth;
    slidex->value = src->slidex->value;
    slidey->value = src->slidey->value;
    slidezoom->value = src->slidezoom->value;
    CheckFrame();
    SetViewHeight();
    ResetComponents();
}

void Display3::CopyBody(const Display3* src)
{
    // The old groups and markers go before their counts are overwritten below. src must therefore
    // be a different page, or its data would be freed before it is copied.
    freeclassgroups();
    freemarkers();
    if (src->nbrclassifs) {
        clagrp = new cmclassgroup[src->nbrclassifs];
        for (int32_t g = 0; g < src->nbrclassifs; ++g) {
            const cmclassgroup& from = src->clagrp[g];
            cmclassgroup& to = clagrp[g];
            to.first = from.first, to.last = from.last;
            to.nbrsubgroups = from.nbrsubgroups, to.nbrseparators = from.nbrseparators;
            // Each group gets maxnbrsubgroups + 1 entries, however many it uses, and the loop
            // copies the extra last one too.
            to.subgroups = new cmsubgroup[src->maxnbrsubgroups + 1];
            for (int32_t i = 0; i <= src->maxnbrsubgroups; ++i)
                to.subgroups[i] = from.subgroups[i];
        }
    }
    iscomputed = src->iscomputed;
    curshownclagrp = src->curshownclagrp;
    curshownsubgroup = src->curshownsubgroup;
    curvemode = src->curvemode;
    avgvalidation = src->avgvalidation;
    memcpy(clagrpmax, src->clagrpmax, sizeof clagrpmax);
    hasvalidationtag = src->hasvalidationtag;
    memcpy(validationtag, src->validationtag, sizeof validationtag);
    memcpy(assignedclass, src->assignedclass, sizeof assignedclass);
    maxvalidation = src->maxvalidation, minvalidation = src->minvalidation;
    memcpy(validationval, src->validationval, sizeof validationval);
    maxnbrsubgroups = src->maxnbrsubgroups;
    nbrclassifs = src->nbrclassifs;
    nbrmarks = src->nbrmarks;
    // At least one element is allocated, so marks is a valid array even without markers.
    marks = new markertype[nbrmarks > 0 ? nbrmarks : 1];
    for (int32_t m = 0; m < nbrmarks; ++m)
        marks[m] = src->marks[m];
    const int32_t ns = int32_t(nbrmeasures);
    if (src->marksdata) {
        // calloc leaves the row pointers null until each row has its own block, so the two pages
        // share no marker values.
        marksdata = static_cast<float**>(calloc(size_t(nbrmarks > 0 ? nbrmarks : 1), sizeof(float*)));
        for (int32_t m = 0; marksdata && m < nbrmarks; ++m) {
            marksdata[m] = static_cast<float*>(malloc(sizeof(float) * (ns > 0 ? ns : 1)));
            if (marksdata[m] && src->marksdata[m])
                memcpy(marksdata[m], src->marksdata[m], sizeof(float) * size_t(ns));
        }
    } else {
        // A source without marker values is only logged; the rest of the page is still copied.
        cwritef(loglevel::error, "*** Error : No marksdata in copybody %d -> %d\n", int(src->ID), int(ID));
    }
    for (int32_t s = 0; s < MAXPAGESAMPLES; ++s)
        copyname(tabattribname[s], src->tabattribname[s]);
    tcTask = src->tcTask;
    quality = src->quality;
    minmarks = src->minmarks, maxmarks = src->maxmarks;
    allownegs = src->allownegs, allowmultis = src->allowmultis;
    stoprefineonok = src->stoprefineonok, didrefine = src->didrefine;
    marksabsmax = src->marksabsmax;
    // The gene counts of the pages may differ, so only the part both arrays hold is copied.
    if (geneclass && src->geneclass)
        memcpy(geneclass, src->geneclass, sizeof(int32_t) * std::min(genecount, src->genecount));
    // The flag is cleared, not taken from src, so the 3D view isn't treated as ready with the new
    // data.
    prepared3d = 0;
    // The table, positions and selection are refreshed last, when the markers they rest on are in
    // place.
    markertable->SetNofLines(nbrmarks);
    CalcPosition();
    SetSelection(0);
    SetViewHeight();
    SetViewWidth();
}

void Display3::Copy(const Display3* src)
{
    // The header goes first, since CopyBody uses this page's nbrmeasures as the row length when it
    // reads the source's marker values.
    CopyHeader(src);
    CopyBody(src);
}
