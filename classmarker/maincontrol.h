// The class-marking window as far as the method reaches it: the tab
// container and its pages. Until the window exists these keep what they are
// handed: the Master page keeps the class layout, a result page keeps what a
// run reads (its run classes, training flags, visible samples) and what the
// run's end hands it; a project cannot be loaded yet.
#pragma once

#include "model/dataset.h"

#include <cstdint>

class ks3instance;
class ks3indi;
class population;
struct thcallenddatatype;

constexpr uint32_t MAXRUNCLASSES = 128;

class Display3 {
public:
    // Takes the class of every sample of the loaded data set (the Master page).
    void ExtractClassInfo(const uint32_t* classofsample);
    // Samples whose column cannot be used are hidden.
    void CorrectMayBeUsedSample();
    // Whether the page's layout allows a run: `cancompute` two run classes
    // among the visible samples, `cantrain` also a test sample among them.
    void UpdateCanTrainCanCompute();
    // The page takes a run's result (what the run's end hands it).
    void PrepareDisplay();
    void PutCrossValidation(const thcallenddatatype& result, int code, uint8_t knn);

    uint32_t classofsample[MAXMEASURES] = {};
    uint32_t nbrsamples = 0;

    // What a run reads: each sample's run class (-1 none), whether it
    // trains (train-and-test), whether it is visible.
    int32_t runclass[MAXMEASURES] = {};
    uint8_t runtrain[MAXMEASURES] = {};
    uint8_t ispersonvisible[MAXMEASURES] = {};
    // Run class of each data-set class (-1 unused), and its copy at the run's end.
    int32_t classrunindex[MAXRUNCLASSES] = {};
    int32_t classes2c[MAXRUNCLASSES] = {};
    ks3indi* cmindi = nullptr;
    uint32_t ID = 0;
    uint8_t cancompute = 0, cantrain = 0;
    uint32_t selectedclass = 0xFFFFFFFFu;  // class of the selected sample, none by default

    // What the end of the last run handed the page.
    uint8_t hasresult = 0;
    int resultcode = 0;
    uint8_t resultknn = 0;
    uint8_t success[MAXMEASURES] = {};
    double strengths[MAXMEASURES] = {};
    uint32_t winners[MAXMEASURES] = {};
    double score = 0.0;
};

class BHMainControl {
public:
    BHMainControl(char, int tabs, int x, int y, int w, int h, ks3instance* inst, population* pop);
    // Reads a class-marking project; 0 when it was loaded.
    int LoadKSP(const char* path);
    void SelectTab(uint32_t id);

    Display3 pages[10];  // page 0 the Master
    uint32_t opentabs = 1;
    Display3* currentpage = nullptr;
};

// The class-marking window's tab container, null while none is open.
extern BHMainControl* maincontrol;
