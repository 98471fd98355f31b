/*
 * Keeps the state behind one tab of the class-marker window: the class layout, the markers shown
 * and the outcome of a run. Page 0 takes the layout from the sample classes, cutting the samples
 * into blocks whose bounds in begclass most other steps walk through, and CopyHeader passes that
 * layout on to another page. PrepareRunClasses then numbers the used classes for a run. Afterwards
 * takemarkers has to come before takerun, since it resets classes2c and supplies the markers from
 * which takerun fills geneclass.
 */
#include "classmarker/cmpage.h"

#include "classmarker/cmmethod.h"
#include "classmarker/cmparams.h"
#include "classmarker/cmpages.h"
#include "classmarker/cmrun.h"
#include "classmarker/ks3instance.h"
#include "engine/cinterface.h"
#include "engine/kvalloc.h"
#include "engine/report.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Copies before it frees, so text may be the very string the slot holds. The slot must own heap
// memory or be null, and a null text empties it.
void replacename(char*& slot, const char* text)
{
    char* copy = text ? kv_strdup(text) : nullptr;
    free(slot);
    slot = copy;
}

// Comparing instead of subtracting avoids overflow between values of opposite sign.
int cmpint(int32_t a, int32_t b) { return a < b ? -1 : a > b ? 1 : 0; }

} // namespace

// Sorts by the four class slots, then by separator, then by falling signoise. The first slot is
// compared unsigned, so -1 there comes last, while in the other slots -1 comes first and puts a
// one-class marker before the pairs of its class. takemarkers and PrepareMultiClassGroups depend
// on this order.
int markersascend(const void* pa, const void* pb)
{
    const markertype& a = *static_cast<const markertype*>(pa);
    const markertype& b = *static_cast<const markertype*>(pb);
    if (uint32_t(a.classes[0]) != uint32_t(b.classes[0]))
        return uint32_t(a.classes[0]) < uint32_t(b.classes[0]) ? -1 : 1;
    for (int k = 1; k < 4; ++k)
        if (const int c = cmpint(a.classes[k], b.classes[k]))
            return c;
    if (const int c = cmpint(a.separator, b.separator))
        return c;
    if (a.signoise != b.signoise)
        return a.signoise > b.signoise ? -1 : 1;
    return 0;
}

// Classes and samples start as used and visible, and geneclass holds -1 for a gene that marks
// nothing. The table keeps the size of the gene count found here; if its allocation fails it stays
// null, which later code checks.
CMPage::CMPage(ks3instance* instance, population* population) : pop(population), cminstance(instance)
{
    for (int k = 0; k < MAXPAGECLASSES; ++k)
        isused[k] = 1;
    for (int s = 0; s < MAXPAGESAMPLES; ++s)
        ispersonvisible[s] = 1;
    genecount = cminstance ? cminstance->objcount() : 0;
    geneclass = static_cast<int32_t*>(kv_malloc(sizeof(int32_t) * (genecount ? genecount : 1)));
    for (uint32_t g = 0; geneclass && g < genecount; ++g)
        geneclass[g] = -1;
}

// Frees what the page owns. The instance and the population are only borrowed and stay alive.
CMPage::~CMPage()
{
    freemarkers();
    freeclassgroups();
    free(geneclass);
    free(releasecopy);
    for (char*& n : classname) {
        free(n);
        n = nullptr;
    }
    for (char*& n : tabattribname) {
        free(n);
        n = nullptr;
    }
}

cmpagecontrols CMPage::controls() const
{
    cmpagecontrols c;
    c.cellwidth = slidexvalue, c.cellheight = float(heatsizey);
    c.pca = pcastate, c.points = pointsstate, c.hulls = hullsstate, c.legend = legendstate;
    return c;
}

void CMPage::placeheader(bool assignedshown)
{
    // On a result page with 3 link lines and a validation row this gives 2 * 6 + 10 + 37 = 59, and
    // the body starts at 151. Showing the assigned classes moves both down by 8. Page 0 counts its
    // link lines in full.
    headh = (noflinklines - (ID > 0 ? 1 : 0)) * 6 + hasvalidationtag * 10 + 37;
    if (assignedshown)
        headh += 8;
    vframepos0 = headh + 92;
}

// The body gets at least 186, then the table below it at least 142. The second rule wins in a
// short frame: with a body start of 150 and a frame of 400, the end goes to 336 and then back to
// 258.
void CMPage::placebody(int32_t frameh)
{
    if (vframepos1 - vframepos0 < 186)
        vframepos1 = vframepos0 + 186;
    if (frameh - vframepos1 < 142)
        vframepos1 = frameh - 142;
}

// Fills ns + 1 sample positions and nbrclass + 1 class positions, the last of each being the right
// edge. Samples of a hidden unused class get a position but no width. From 16 with cells of 10, a
// class of two, a hidden class of three and a class of one start at 16, 36 and 36, and end at 46.
void CMPage::columnpositions(float left, float cellwidth, bool showunused, float* samplepos, float* classpos) const
{
    float x = left;
    const int32_t ns = std::min(int32_t(nbrmeasures), MAXPAGESAMPLES);
    for (int32_t k = 0; k < nbrclass; ++k)
        for (int32_t s = begclass[k]; s < begclass[k + 1] && s < ns; ++s) {
            samplepos[s] = x;
            if (isused[k] || showunused)
                x += cellwidth;
        }
    samplepos[ns] = x;
    for (int32_t k = 0; k < nbrclass; ++k)
        classpos[k] = samplepos[std::min(begclass[k], ns)];
    classpos[nbrclass] = samplepos[ns];
}

int32_t CMPage::selectedmiddle(const float* classpos) const
{
    if (selclass < 0 || selclass >= nbrclass)
        return 0;
    // The edges are cut to whole pixels before halving: 16.0 and 47.5 give 16 + 31 / 2 = 31.
    // Without a valid selection the result is 0.
    const int x0 = int(classpos[selclass]);
    return x0 + (int(classpos[selclass + 1]) - x0) / 2;
}

// The header has to be placed first, because placebody measures from the vframepos0 it sets.
void CMPage::placeparts(const cmpagecontrols& shown)
{
    placeheader(shown.assigned > 0);
    placebody(0);
    // A result page's 3-D and information views draw no class band.
    if (ID == 0 || (dispmode != PageView::Space3D && dispmode != PageView::Info)) {
        std::vector<float> samplepos(size_t(MAXPAGESAMPLES) + 1), classpos(size_t(MAXPAGECLASSES) + 1);
        columnpositions(16.0f, slidexvalue, shown.unused > 0, samplepos.data(), classpos.data());
        selax = selectedmiddle(classpos.data());
    }
    // The table below the body (a header of 16, lines of 14, above a footer
    // of 20) shows its first rows, and each of them looks up its class
    // names: the last list looked up stays with the page (nofc2class).
    const int32_t tableh = -(vframepos1 + 41) - 20;
    // The frame height of 0 given above makes placebody end the body at -142. The table height is
    // then 101 - 20 = 81, which makes (81 - 16 + 13) / 14 = 5 rows.
    const int32_t rows = tableh > 16 ? (tableh - 16 + 13) / 14 : 0;
    if (ID == 0)
        return;
    // GetCName is called for what it leaves behind in the page, so its result is dropped. The
    // order of the rows matters, as the last lookup is the one that stays.
    if (tablemode == PageTable::Genes)
        for (int32_t r = 0; r < rows && r < nbrmarks && marks; ++r) {
            GetCName(marks[r].classes[0]);
            if (marks[r].classes[1] != -1)
                GetCName(marks[r].classes[1]);
        }
    else if (tablemode == PageTable::Experiments)
        for (int32_t e = 0; e < rows && e < std::min(int32_t(nbrmeasures), MAXPAGESAMPLES) && ClassAt(e) >= 0; ++e)
            if (iscomputed && assignedclass[e] != -1)
                GetCName(assignedclass[e]);
}

// Takes over layout, view and filter values from another page, but not its markers or its
// validation results. The page's own ID decides what is adapted, so it must be set beforehand.
void CMPage::CopyHeader(const CMPage* src)
{
    if (!src)
        return;
    cancompute = src->cancompute;
    cantrain = src->cantrain;
    dispmode = src->dispmode;
    tablemode = src->tablemode;
    // Page 0 goes back to the heat map and keeps the copied table mode, while a result page
    // accepts only the tables up to Experiments and otherwise shows the genes.
    if (ID == 0)
        dispmode = PageView::Heat;
    else if (tablemode > PageTable::Experiments)
        tablemode = PageTable::Genes;
    curshownclagrp = src->curshownclagrp;
    noflinklines = src->noflinklines;
    nbrclass = src->nbrclass;
    selclass = src->selclass;
    memcpy(classes2c, src->classes2c, sizeof classes2c);
    memcpy(c2class, src->c2class, sizeof c2class);
    nofc2class = src->nofc2class;
    memcpy(islinked, src->islinked, sizeof islinked);
    memcpy(isused, src->isused, sizeof isused);
    memcpy(curstate, src->curstate, sizeof curstate);
    memcpy(begclass, src->begclass, sizeof begclass);
    memcpy(ispersonvisible, src->ispersonvisible, sizeof ispersonvisible);
    memcpy(novarianceaside, src->novarianceaside, sizeof novarianceaside);
    vframepos0 = src->vframepos0;
    vframepos1 = src->vframepos1;
    headh = src->headh;
    cmindi = src->cmindi;
    heatsizey = src->heatsizey;
    memcpy(sampleused, src->sampleused, sizeof sampleused);
    teta1 = src->teta1, teta2 = src->teta2, teta3 = src->teta3;
    dscreen = src->dscreen;
    selectx = src->selectx, selecty = src->selecty, selectz = src->selectz;
    if (ID > 0) {
        hullsstate = src->hullsstate, pcastate = src->pcastate;
        legendstate = src->legendstate, pointsstate = src->pointsstate;
    }
    maxminstate = src->maxminstate;
    oldvertpos = src->oldvertpos;
    slidexvalue = src->slidexvalue;
    // Names are duplicated because each page frees its own. The loop needs the nbrclass copied
    // above.
    for (int32_t k = 0; k < nbrclass; ++k)
        replacename(classname[k], src->classname[k]);
    uppervalthres = src->uppervalthres, lowervalthres = src->lowervalthres;
    minabsolutevar = src->minabsolutevar, minrelativevar = src->minrelativevar;
    rejectNAData = src->rejectNAData, loghasbeenused = src->loghasbeenused;
    validgenes = src->validgenes;
}

// Builds the page's layout from the class number of each sample. A missing array or a layout too
// large gives false, with the previous class bounds and names still in place.
bool CMPage::takeclasses(const uint32_t* classofsample)
{
    if (!classofsample)
        return false;
    allowmultis = int8_t(::allowmultis);
    rejectNAData = cmallownas ? 0 : 1;
    loghasbeenused = int8_t(cmlogfirst);
    const int32_t ns = int32_t(nbrmeasures);
    // Preparation refuses more classes or samples than a page holds; a
    // layout beyond them is left as it was.
    int32_t n = ns > 0 ? 1 : 0;
    // The blocks are counted before begclass is touched, so a refusal cannot leave a half-written
    // layout.
    for (int32_t s = 1; s < ns; ++s)
        if (classofsample[s] != classofsample[s - 1])
            ++n;
    if (ns > MAXPAGESAMPLES || n > MAXPAGECLASSES) {
        cwritef(loglevel::error, "Too many classes or samples for the window (%d, %d).\n", n, ns);
        return false;
    }
    begclass[0] = 0;
    // A new class starts wherever the number changes, even if that number came earlier: 5, 5, 7, 5
    // gives starts 0, 2, 3 and the end 4, so three classes. linkreturningclasses joins the pieces
    // again by name.
    int32_t k = 0;
    for (int32_t s = 1; s < ns; ++s)
        if (classofsample[s] != classofsample[s - 1])
            begclass[++k] = s;
    // Without samples there is still one class, an empty one with both bounds at 0.
    nbrclass = ns > 0 ? k + 1 : 1;
    begclass[nbrclass] = ns;
    for (int32_t c = 0; c < nbrclass; ++c)
        replacename(classname[c], uint32_t(c) < nbrclasses ? theclasses[c].name : nullptr);
    // The value range of the shown values; genes the filter rejected and
    // samples without variance hold no values.
    const uint32_t genes = cminstance ? cminstance->objcount() : 0;
    float lo = FLT_MAX, hi = -FLT_MAX;
    for (uint32_t g = 0; objdata && g < genes; ++g) {
        const genexptype* x = objdata[g];
        if (!x || x->filterreason != 0 || !x->cmrowdata)
            continue;
        for (int32_t s = 0; s < ns; ++s) {
            if (!maybeused[s])
                continue;
            const float v = x->cmrowdata[s];
            if (v == MISSINGVALUE)
                continue;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    // The start values leave lo above hi when no value was found, and the old range then stays.
    // grmaxval is the largest magnitude, not the largest value: a range of -3 to 2 gives grminval
    // -3 and grmaxval 3.
    if (container && lo <= hi) {
        container->grminval = lo;
        container->grmaxval = std::max(std::fabs(lo), std::fabs(hi));
    }
    for (int32_t s = 0; s < ns; ++s) {
        const char* a = attribname[s] ? attribname[s] : "";
        // Only the part after the first bar is displayed: "a|b" becomes "b", and a name without a
        // bar stays whole.
        const char* bar = strchr(a, '|');
        replacename(tabattribname[s], bar ? bar + 1 : a);
    }
    // Links are found by comparing class names, so the names above have to be in place.
    linkreturningclasses();
    CountValidGenes();
    return true;
}

std::string CMPage::sampleclassname(uint32_t sample)
{
    // A sample outside the page or in a class without a name gets its name from the base instead.
    const int k = sample < uint32_t(MAXPAGESAMPLES) ? ClassAt(int(sample)) : -1;
    return k >= 0 && classname[k] ? classname[k] : CMRunPage::sampleclassname(sample);
}

void CMPage::linkreturningclasses()
{
    // The links of an earlier layout name other classes.
    for (int32_t& L : islinked)
        L = 0;
    noflinklines = 0;
    // Classes of the same name share a link number, counted from 1, with 0 for unlinked. The names
    // A, B, A, C, B give 1, 2, 1, 0, 2 and two link lines. The count goes up only after the inner
    // loop, so that one name keeps one number.
    for (int32_t k = 0; k < nbrclass; ++k) {
        if (islinked[k] || !classname[k])
            continue;
        for (int32_t j = k + 1; j < nbrclass; ++j)
            if (classname[j] && !strcmp(classname[j], classname[k]))
                islinked[k] = islinked[j] = noflinklines + 1;
        noflinklines += islinked[k] ? 1 : 0;
    }
    if (noflinklines)
        SetHeadH();
}

void CMPage::takemarkers()
{
    // Both must run before nbrmarks changes, because freemarkers uses the old count to free the
    // rows.
    freeclassgroups();
    freemarkers();
    nbrmarks = int32_t(nbrmarkers);
    marks = new markertype[nbrmarks > 0 ? nbrmarks : 1];
    for (int32_t m = 0; m < nbrmarks; ++m)
        marks[m] = markers[m];
    // Sorting comes before the values are copied and the groups are built, since both go by
    // position in the sorted array.
    if (nbrmarks > 1)
        qsort(marks, size_t(nbrmarks), sizeof(markertype), markersascend);
    const int32_t ns = int32_t(nbrmeasures);
    marksdata = static_cast<float**>(kv_calloc(size_t(nbrmarks > 0 ? nbrmarks : 1), sizeof(float*)));
    for (int32_t m = 0; marksdata && m < nbrmarks; ++m) {
        // The page keeps its own copy of the values, in the order of the sorted markers. A gene
        // without a data row is filled with MISSINGVALUE, and a row that could not be allocated
        // stays null.
        marksdata[m] = static_cast<float*>(kv_malloc(sizeof(float) * (ns > 0 ? ns : 1)));
        const genexptype* g = objdata ? objdata[marks[m].thegene] : nullptr;
        for (int32_t s = 0; marksdata[m] && s < ns; ++s)
            marksdata[m][s] = g && g->cmrowdata ? g->cmrowdata[s] : MISSINGVALUE;
    }
    const CMPage* master = container ? container->pages[0] : nullptr;
    if (master && master != this)
        for (int32_t s = 0; s < MAXPAGESAMPLES; ++s)
            replacename(tabattribname[s], master->tabattribname[s]);

    // Class groups by the first class slot, subgroups by all four.
    auto sameslots = [&](int32_t a, int32_t b) {
        return !memcmp(marks[a].classes, marks[b].classes, sizeof marks[a].classes);
    };
    // This first pass only counts, so that the groups and subgroups can be allocated before the
    // second pass fills them. Markers with first two slots (0,-1), (0,-1), (0,2), (1,-1) make two
    // groups, with at most two subgroups in one.
    nbrclassifs = 0;
    maxnbrsubgroups = 0;
    for (int32_t m = 0, subs = 0; m < nbrmarks; ++m) {
        if (m == 0 || marks[m].classes[0] != marks[m - 1].classes[0]) {
            ++nbrclassifs;
            subs = 1;
        } else if (!sameslots(m, m - 1)) {
            ++subs;
        }
        maxnbrsubgroups = std::max(maxnbrsubgroups, subs);
    }
    if (nbrclassifs) {
        clagrp = new cmclassgroup[nbrclassifs];
        int32_t g = -1;
        for (int32_t m = 0; m < nbrmarks; ++m) {
            if (m == 0 || marks[m].classes[0] != marks[m - 1].classes[0]) {
                ++g;
                clagrp[g].subgroups = new cmsubgroup[maxnbrsubgroups + 1];
                clagrp[g].first = m;
                clagrp[g].nbrsubgroups = 0;
            }
            cmclassgroup& grp = clagrp[g];
            // A subgroup opens at the start of a group or when a slot changes. Both ends are
            // included: in the example above, group 0 runs from 0 to 2, with subgroups 0 to 1 and
            // 2 to 2.
            if (grp.nbrsubgroups == 0 || !sameslots(m, m - 1)) {
                cmsubgroup& sg = grp.subgroups[grp.nbrsubgroups++];
                sg.first = m;
                sg.hasseparator = 0;
            }
            grp.subgroups[grp.nbrsubgroups - 1].last = m;
            grp.last = m;
        }
    }
    // Page and run class numbers are the same until takerun puts in the numbering of the run.
    for (int k = 0; k < MAXPAGECLASSES; ++k)
        classes2c[k] = k;
    // Both calls read the groups, so they have to follow the passes above.
    CalcClassGrpMax();
    PrepareMultiClassGroups();
    for (int32_t k = 0; k < nbrclass; ++k)
        for (int32_t s = begclass[k]; s < begclass[k + 1] && s < MAXPAGESAMPLES; ++s)
            sampleused[s] = ispersonvisible[s] ? isused[k] : 0;
    dscreen = 600.0f;
    teta1 = 3.1415927f;
    teta2 = teta3 = 0.0f;
}

// Copies the results from the shared thcallenddata. classrunindex must still hold the numbering
// the run was made with, as it becomes the page's link between its classes and the run's.
void CMPage::takerun(int code)
{
    markunsaved();
    memcpy(classes2c, classrunindex, sizeof classes2c);
    const thcallenddatatype& r = thcallenddata;
    PutCrossValidation(r.success, r.strengths, r.winners, code, r.score, r.minmarks, r.maxmarks, char(r.allownegs),
                       char(r.allowmultis), char(r.stoprefineonok), char(r.didrefine), char(r.logused),
                       char(r.nasallowed), r.ceiling, r.floor, r.mindiff, r.minratio, char(dokNN));
}

// Removes links with fewer than two classes left and closes the gap in the numbers. If link 2 of 3
// has one class, that class becomes unlinked and link 3 becomes 2. j then stays where it is,
// because the number now belongs to the next link. The result tells whether a link was dissolved.
bool CMPage::droplonelinks()
{
    bool dissolved = false;
    for (int32_t j = 1; j <= noflinklines;) {
        int32_t n = 0;
        for (int32_t k = 0; k < nbrclass; ++k)
            n += islinked[k] == j;
        if (n >= 2) {
            ++j;
            continue;
        }
        for (int32_t k = 0; k < nbrclass; ++k) {
            if (islinked[k] == j)
                islinked[k] = 0;
            else if (islinked[k] > j)
                --islinked[k];
        }
        --noflinklines;
        dissolved = true;
    }
    return dissolved;
}

void CMPage::freeclassgroups()
{
    // Needs the nbrclassifs the groups were built with, and so sets it to 0 only at the end.
    for (int32_t g = 0; clagrp && g < nbrclassifs; ++g)
        delete[] clagrp[g].subgroups;
    delete[] clagrp;
    clagrp = nullptr;
    nbrclassifs = 0;
}

void CMPage::freemarkers()
{
    if (marksdata) {
        // Needs the nbrmarks the rows were made with and leaves it unchanged, so takemarkers sets
        // the new count only after this call.
        for (int32_t m = 0; m < nbrmarks; ++m)
            free(marksdata[m]);
        free(marksdata);
        marksdata = nullptr;
    }
    delete[] marks;
    marks = nullptr;
}

void CMPage::PutCrossValidation(const uint8_t* tags, const double* values, const uint32_t* assigned, int task,
                                double q, uint32_t minm, uint32_t maxm, char negs, char multis, char stopok,
                                char refined, char logused, char nasallowed, float ceiling, float floor,
                                float mindiff, float minratio, char knn)
{
    // Without tags nothing is stored. Missing assigned classes or strengths leave the page's
    // earlier ones standing, while the other values are replaced.
    if (!tags)
        return;
    usekNN = int8_t(knn);
    uppervalthres = ceiling, lowervalthres = floor, minabsolutevar = mindiff, minrelativevar = minratio;
    loghasbeenused = int8_t(logused);
    // The page holds the opposite of the run's flag: missing values allowed means not rejected.
    rejectNAData = nasallowed ? 0 : 1;
    tcTask = task;
    quality = q;
    minmarks = minm, maxmarks = maxm;
    allownegs = int8_t(negs), allowmultis = int8_t(multis), stoprefineonok = int8_t(stopok);
    didrefine = int8_t(refined);
    const int32_t ns = std::min(int32_t(nbrmeasures), MAXPAGESAMPLES);
    if (assigned)
        for (int32_t s = 0; s < ns; ++s)
            assignedclass[s] = assigned[s] == NOCLASS ? -1 : int32_t(assigned[s]);
    for (int32_t s = 0; s < ns; ++s)
        validationtag[s] = int8_t(tags[s]);
    if (values) {
        // Both limits start at 0, so the range always includes it: strengths 0.3 and 0.8 give 0 to
        // 0.8. avgvalidation gathers a plain sum, over tagged and visible samples of used classes,
        // and is not divided here.
        maxvalidation = minvalidation = 0;
        avgvalidation = 0;
        for (int32_t s = 0; s < ns; ++s) {
            validationval[s] = values[s];
            maxvalidation = std::max(maxvalidation, float(values[s]));
            minvalidation = std::min(minvalidation, float(values[s]));
        }
        for (int32_t k = 0; k < nbrclass; ++k)
            for (int32_t s = begclass[k]; s < begclass[k + 1] && s < ns; ++s)
                if (isused[k] && ispersonvisible[s] && validationtag[s])
                    avgvalidation += float(validationval[s]);
    }
    // The validation row adds 10 to the header, so the height is worked out again the first time
    // only.
    if (!hasvalidationtag) {
        hasvalidationtag = 1;
        SetHeadH();
    }
    // Only page 0 counts valid genes, so a result page takes the number from there.
    if (container && container->pages[0])
        validgenes = container->pages[0]->validgenes;
    // A gene that marks several classes keeps the first slot of its last marker in sorted order.
    for (int32_t m = 0; m < nbrmarks; ++m)
        if (geneclass && marks[m].thegene < genecount)
            geneclass[marks[m].thegene] = marks[m].classes[0];
    iscomputed = 1;
}

// Numbers the used classes from 0 without gaps, giving the used classes of a link one number, and
// writes it per class and per sample. With A, B, A, C where both A are linked and C is unused, the
// classes get 0, 1, 0, -1.
void CMPage::PrepareRunClasses()
{
    const int32_t ns = std::min(int32_t(nbrmeasures), MAXPAGESAMPLES);
    bool done[MAXPAGECLASSES] = {};
    for (int32_t s = 0; s < MAXPAGESAMPLES; ++s)
        runclass[s] = -1;
    for (int32_t& c : classrunindex)
        c = -1;
    auto take = [&](int32_t k, int32_t n) {
        classrunindex[k] = n;
        for (int32_t s = begclass[k]; s < begclass[k + 1] && s < ns; ++s)
            runclass[s] = n;
    };
    int32_t n = 0;
    for (int32_t k = 0; k < nbrclass; ++k) {
        if (done[k])
            continue;
        const int32_t L = islinked[k];
        if (L == 0) {
            if (isused[k])
                take(k, n++);
            continue;
        }
        // A link without a used class takes no number. In a link that has one, the unused members
        // still keep -1.
        bool anyused = false;
        for (int32_t j = k; j < nbrclass; ++j)
            anyused = anyused || (islinked[j] == L && isused[j]);
        if (!anyused)
            continue;
        for (int32_t j = k; j < nbrclass; ++j)
            if (islinked[j] == L) {
                done[j] = true;
                if (isused[j])
                    take(j, n);
            }
        ++n;
    }
    // -1 leaves a sample out, 1 puts it into training, and 0 means it is in the run but not
    // trained on.
    for (int32_t k = 0; k < nbrclass; ++k)
        for (int32_t s = begclass[k]; s < begclass[k + 1] && s < ns; ++s)
            runtrain[s] = !isused[k] || !ispersonvisible[s] ? -1 : curstate[k] == 1 ? 1 : 0;
}

// Must count as PrepareRunClasses numbers, or the check before a run would disagree with the run
// itself. A link counts as training as soon as one of its used classes is set to train.
int32_t CMPage::RunClasses(int32_t* trainclasses, int32_t* first) const
{
    // Used classes, the used classes of a link counting once.
    int32_t runclasses = 0, training = 0;
    bool linkseen[MAXPAGECLASSES + 1] = {};
    bool linktrain[MAXPAGECLASSES + 1] = {};
    for (int32_t k = 0; k < nbrclass; ++k) {
        if (!isused[k])
            continue;
        // The count is 0 only at the first used class. With none, first is not written, so the
        // caller has to preset it.
        if (!runclasses && first)
            *first = k;
        const int32_t l = islinked[k];
        if (l > 0 && l <= MAXPAGECLASSES) {
            if (!linkseen[l])
                linkseen[l] = true, ++runclasses;
            if (curstate[k] == 1 && !linktrain[l])
                linktrain[l] = true, ++training;
        } else {
            ++runclasses;
            if (curstate[k] == 1)
                ++training;
        }
    }
    if (trainclasses)
        *trainclasses = training;
    return runclasses;
}

void CMPage::UpdateCanTrainCanCompute(char redraw)
{
    const int8_t oldc = cancompute, oldt = cantrain;
    // Fewer than 10 valid genes, reordering, or the filter view of page 0 rules out both.
    // Otherwise two run classes are needed to compute and two training ones to train, so a page
    // that can train can also compute.
    if (validgenes < 10 || reordermode || (ID == 0 && dispmode == PageView::Filter)) {
        cancompute = cantrain = 0;
    } else {
        int32_t trainclasses = 0;
        cancompute = RunClasses(&trainclasses, nullptr) >= 2;
        cantrain = trainclasses >= 2;
    }
    // The header is drawn again only if one of the two answers has changed.
    if (redraw && (oldc != cancompute || oldt != cantrain))
        DisplayHeader();
}

// An empty text means there are enough classes. Otherwise it tells apart no used class from a
// single one, which is named; the pieces of one link count as a single class here.
std::string CMPage::WhyTooFewClasses() const
{
    int32_t first = -1;
    const int32_t runclasses = RunClasses(nullptr, &first);
    if (runclasses >= 2)
        return std::string();
    if (runclasses == 0)
        return "No class is used in the run: tick Used for two classes or more.";
    return singleclassadvice(first >= 0 && classname[first] ? classname[first] : "");
}

void CMPage::CalcClassGrpMax()
{
    if (ID == 0)
        return;
    float all = 0.0f;
    for (int32_t g = 0; g < nbrclassifs && g < MAXPAGESAMPLES; ++g) {
        float top = 0.0f;
        for (int32_t m = clagrp[g].first; marksdata && m <= clagrp[g].last; ++m)
            for (int32_t s = 0; marksdata[m] && s < int32_t(nbrmeasures); ++s)
                if (marksdata[m][s] != MISSINGVALUE)
                    top = std::max(top, std::fabs(marksdata[m][s]));
        // A group of zeros is drawn on a scale of 1, like the whole tab.
        clagrpmax[g] = top > 0.0f ? top : 1.0f;
        all = std::max(all, top);
    }
    marksabsmax = all;
    // Also reached when there are no markers. The 1 keeps a later division by the scale from
    // meeting a zero.
    if (marksabsmax == 0.0f) {
        cwritef(loglevel::error, "*** Error : Can't find maximum for markers\n");
        marksabsmax = 1.0f;
    }
}

void CMPage::PrepareMultiClassGroups()
{
    if (ID == 0)
        return;
    for (int32_t g = 0; g < nbrclassifs; ++g) {
        cmclassgroup& grp = clagrp[g];
        grp.nbrseparators = 0;
        for (int32_t i = 0; i < grp.nbrsubgroups; ++i) {
            cmsubgroup& sg = grp.subgroups[i];
            sg.firstseparator = -1;
            sg.hasseparator = 0;
            // Separators sort last within a subgroup, so the markers from the first one found to
            // sg.last are separators too. The break makes nbrseparators count subgroups that have
            // one, not the separators themselves.
            for (int32_t m = sg.first; m <= sg.last; ++m)
                if (marks[m].separator >= 1) {
                    sg.firstseparator = m;
                    sg.hasseparator = 1;
                    ++grp.nbrseparators;
                    break;
                }
        }
    }
}

// Hides samples without variance and remembers in novarianceaside which ones it hid. When variance
// returns, only those are shown again, and a sample hidden before stays hidden. A repeated call
// finds the sample already invisible and leaves the mark in place.
void CMPage::CorrectMayBeUsedSample()
{
    for (uint32_t s = 0; s < nbrmeasures && s < uint32_t(MAXPAGESAMPLES); ++s)
        if (!maybeused[s]) {
            if (ispersonvisible[s])
                novarianceaside[s] = 1;
            ispersonvisible[s] = 0;
            if (!cminstance || !cminstance->passheld)
                cwritef(loglevel::warning, "Rejecting %s -> No variance toward genes\n",
                        attribname[s] ? attribname[s] : "");
        } else if (novarianceaside[s]) {
            novarianceaside[s] = 0;
            ispersonvisible[s] = 1;
        }
}

void CMPage::CountValidGenes()
{
    // Other pages get their count from page 0 through CopyHeader or PutCrossValidation, so
    // counting here would replace it.
    if (ID != 0)
        return;
    const uint32_t genes = cminstance ? cminstance->objcount() : 0;
    // Without data the count ends at 0, and UpdateCanTrainCanCompute then allows neither computing
    // nor training.
    int32_t n = 0;
    for (uint32_t g = 0; objdata && g < genes; ++g)
        if (objdata[g] && objdata[g]->filterreason == 0)
            ++n;
    validgenes = n;
}

