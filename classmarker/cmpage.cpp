#include "classmarker/cmpage.h"

#include "classmarker/cmpages.h"
#include "classmarker/cmrun.h"
#include "classmarker/ks3instance.h"
#include "engine/report.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

CMPage::CMPage(ks3instance* instance, population* population) : pop(population), cminstance(instance)
{
    for (int k = 0; k < MAXPAGECLASSES; ++k)
        isused[k] = 1;
    for (int s = 0; s < MAXPAGESAMPLES; ++s)
        ispersonvisible[s] = 1;
    genecount = cminstance ? cminstance->objcount() : 0;
    geneclass = static_cast<int32_t*>(malloc(sizeof(int32_t) * (genecount ? genecount : 1)));
    for (uint32_t g = 0; geneclass && g < genecount; ++g)
        geneclass[g] = -1;
}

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
    headh = (noflinklines - (ID > 0 ? 1 : 0)) * 6 + hasvalidationtag * 10 + 37;
    if (assignedshown)
        headh += 8;
    vframepos0 = headh + 92;
}

void CMPage::placebody(int32_t frameh)
{
    if (vframepos1 - vframepos0 < 186)
        vframepos1 = vframepos0 + 186;
    if (frameh - vframepos1 < 142)
        vframepos1 = frameh - 142;
}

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
    const int x0 = int(classpos[selclass]);
    return x0 + (int(classpos[selclass + 1]) - x0) / 2;
}

void CMPage::placeparts(const cmpagecontrols& shown)
{
    placeheader(shown.assigned > 0);
    placebody(0);
    std::vector<float> samplepos(size_t(MAXPAGESAMPLES) + 1), classpos(size_t(MAXPAGECLASSES) + 1);
    columnpositions(16.0f, slidexvalue, shown.unused > 0, samplepos.data(), classpos.data());
    selax = selectedmiddle(classpos.data());
}

void CMPage::freeclassgroups()
{
    for (int32_t g = 0; clagrp && g < nbrclassifs; ++g)
        delete[] clagrp[g].subgroups;
    delete[] clagrp;
    clagrp = nullptr;
    nbrclassifs = 0;
}

void CMPage::freemarkers()
{
    if (marksdata) {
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
    if (!tags)
        return;
    usekNN = int8_t(knn);
    uppervalthres = ceiling, lowervalthres = floor, minabsolutevar = mindiff, minrelativevar = minratio;
    loghasbeenused = int8_t(logused);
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
    if (!hasvalidationtag) {
        hasvalidationtag = 1;
        SetHeadH();
    }
    if (container && container->pages[0])
        validgenes = container->pages[0]->validgenes;
    for (int32_t m = 0; m < nbrmarks; ++m)
        if (geneclass && marks[m].thegene < genecount)
            geneclass[marks[m].thegene] = marks[m].classes[0];
    iscomputed = 1;
}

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
    for (int32_t k = 0; k < nbrclass; ++k)
        for (int32_t s = begclass[k]; s < begclass[k + 1] && s < ns; ++s)
            runtrain[s] = !isused[k] || !ispersonvisible[s] ? -1 : curstate[k] == 1 ? 1 : 0;
}

void CMPage::UpdateCanTrainCanCompute(char redraw)
{
    const int8_t oldc = cancompute, oldt = cantrain;
    if (validgenes < 10 || reordermode || (ID == 0 && dispmode == 1)) {
        cancompute = cantrain = 0;
    } else {
        // Run classes: used classes, the used classes of a link counting once.
        int32_t runclasses = 0, trainclasses = 0;
        bool linkseen[MAXPAGECLASSES + 1] = {};
        bool linktrain[MAXPAGECLASSES + 1] = {};
        for (int32_t k = 0; k < nbrclass; ++k) {
            if (!isused[k])
                continue;
            const int32_t l = islinked[k];
            if (l > 0 && l <= MAXPAGECLASSES) {
                if (!linkseen[l])
                    linkseen[l] = true, ++runclasses;
                if (curstate[k] == 1 && !linktrain[l])
                    linktrain[l] = true, ++trainclasses;
            } else {
                ++runclasses;
                if (curstate[k] == 1)
                    ++trainclasses;
            }
        }
        cancompute = runclasses >= 2;
        cantrain = trainclasses >= 2;
    }
    if (redraw && (oldc != cancompute || oldt != cantrain))
        DisplayHeader();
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
    if (marksabsmax == 0.0f) {
        cwritef(0x010000FF, "*** Error : Can't find maximum for markers\n");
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

void CMPage::CorrectMayBeUsedSample()
{
    for (uint32_t s = 0; s < nbrmeasures && s < uint32_t(MAXPAGESAMPLES); ++s)
        if (!maybeused[s]) {
            if (ispersonvisible[s])
                novarianceaside[s] = 1;
            ispersonvisible[s] = 0;
            cwritef(0x010000FF, "Rejecting %s -> No variance toward genes\n", attribname[s] ? attribname[s] : "");
        } else if (novarianceaside[s]) {
            novarianceaside[s] = 0;
            ispersonvisible[s] = 1;
        }
}

void CMPage::CountValidGenes()
{
    if (ID != 0)
        return;
    const uint32_t genes = cminstance ? cminstance->objcount() : 0;
    int32_t n = 0;
    for (uint32_t g = 0; objdata && g < genes; ++g)
        if (objdata[g] && objdata[g]->filterreason == 0)
            ++n;
    validgenes = n;
}

