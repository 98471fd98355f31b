#include "classmarker/maincontrol.h"

#include <cstring>

BHMainControl* maincontrol = nullptr;

void Display3::ExtractClassInfo(const uint32_t* classes)
{
    nbrsamples = classes ? nbrmeasures : 0;
    if (classes)
        memcpy(classofsample, classes, sizeof(uint32_t) * nbrsamples);
}

BHMainControl::BHMainControl(char, int, int, int, int, int, ks3instance*, population*) {}

int BHMainControl::LoadKSP(const char*)
{
    return 1;
}
