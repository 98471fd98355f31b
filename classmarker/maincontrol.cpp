/*
 * Keeps the state of ten pages and the pointer to the current one. Each page holds its samples'
 * classes, training flags and visibility, derives from them whether a run is possible, and stores
 * the result a run hands back.
 */
#include "classmarker/maincontrol.h"

#include "classmarker/cmdata.h"
#include "classmarker/cmrun.h"

#include <cstring>

BHMainControl* maincontrol = nullptr;

void Display3::ExtractClassInfo(const uint32_t* classes)
{
    nbrsamples = classes ? nbrmeasures : 0;
    if (classes)
        memcpy(classofsample, classes, sizeof(uint32_t) * nbrsamples);
}

void Display3::CorrectMayBeUsedSample()
{
    for (uint32_t s = 0; s < nbrmeasures; ++s)
        if (!maybeused[s])
            ispersonvisible[s] = 0;
    // Hiding samples can remove a whole run class, so the flags are worked out again.
    UpdateCanTrainCanCompute();
}

void Display3::UpdateCanTrainCanCompute()
{
    int32_t first = -1;
    bool two = false, test = false, train = false;
    for (uint32_t s = 0; s < nbrmeasures; ++s) {
        if (!ispersonvisible[s] || runclass[s] < 0)
            continue;
        if (first < 0)
            first = runclass[s];
        else if (runclass[s] != first)
            two = true;
        (runtrain[s] ? train : test) = true;
    }
    // Visible samples in two run classes that all train give cancompute 1 but cantrain 0, which
    // needs samples on both sides of runtrain.
    cancompute = two;
    cantrain = two && train && test;
}

void Display3::PrepareDisplay()
{
    hasresult = 0;
}

void Display3::PutCrossValidation(const thcallenddatatype& r, int code, uint8_t knn)
{
    hasresult = 1;
    resultcode = code;
    resultknn = knn;
    score = r.score;
    for (uint32_t s = 0; s < nbrmeasures; ++s) {
        // An array the run did not supply gets a default: success 1, strength 0, winner NOCLASS.
        success[s] = r.success ? r.success[s] : 1;
        strengths[s] = r.strengths ? r.strengths[s] : 0.0;
        winners[s] = r.winners ? r.winners[s] : NOCLASS;
    }
}

BHMainControl::BHMainControl(char, int, int, int, int, int, ks3instance*, population*)
{
    for (uint32_t i = 0; i < 10; ++i)
        pages[i].ID = i;
    currentpage = &pages[0];
}

int BHMainControl::LoadKSP(const char*)
{
    return 1;
}

void BHMainControl::SelectTab(uint32_t id)
{
    if (id < 10)
        currentpage = &pages[id];
}
