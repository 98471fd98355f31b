// The class-marking window as far as the method reaches it: the tab
// container and its pages. Until the window exists these keep what they are
// handed: the Master page keeps the class layout, and a project cannot be
// loaded yet.
#pragma once

#include "model/dataset.h"

#include <cstdint>

class ks3instance;
class population;

class Display3 {
public:
    // Takes the class of every sample of the loaded data set (the Master page).
    void ExtractClassInfo(const uint32_t* classofsample);

    uint32_t classofsample[MAXMEASURES] = {};
    uint32_t nbrsamples = 0;
};

class BHMainControl {
public:
    BHMainControl(char, int tabs, int x, int y, int w, int h, ks3instance* inst, population* pop);
    // Reads a class-marking project; 0 when it was loaded.
    int LoadKSP(const char* path);

    Display3 pages[10];  // page 0 the Master
};

// The class-marking window's tab container, null while none is open.
extern BHMainControl* maincontrol;
