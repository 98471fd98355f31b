// One page of a class-marking project as its section holds it, read and
// checked against the loaded data before any page takes it.
#pragma once

#include "classmarker/cmdata.h"
#include "classmarker/keptrows.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class BHString;

// One page as its section holds it; the page takes it only when every tab
// of the file was read and checked.
struct ksptab {
    std::string algversion;
    bool hasalgversion = false;
    float maxvalidation = 0;
    float minvalidation = 0;
    float avgvalidation = 0;
    int32_t validgenes = -1;
    int32_t maxnbrsubgroups = 0, hasvalidationtag = 0, curvemode = 0, tablemode = 0, cantrain = 0, cancompute = 0,
            iscomputed = 0, dispmode = 0, curshownclagrp = 0, curshownsubgroup = -1, maxminstate = 0, oldvertpos = 0,
            noflinklines = 0, vframepos0 = 0, vframepos1 = 0, nbrmarks = 0, nbrclass = 0, selclass = -1,
            nbrclassifs = 0, tcTask = 0, allownegs = 0, allowmultis = 0, usekNN = -1, stoprefineonok = 0,
            didrefine = 0, selectx = 0, selecty = 1, selectz = 2, pcastate = 0, pointsstate = 1, hullsstate = 0,
            legendstate = 1, showassigned = -1, showunused = -1;
    float slidex = 12, slidey = 12;
    double quality = 0;
    uint32_t minmarks = 0, maxmarks = 0;
    int32_t loghasbeenused = -1, rejectNAData = -1;
    // The run filter's thresholds as read, with the values their texts may
    // have been written from (1e30: not in the file).
    cmkeptthreshold ceiling{1e30f, 1e30f, 1e30f}, floor = ceiling, mindiff = ceiling, minratio = ceiling;
    float dscreen = 600, teta[3] = {}, nor[4] = {};
    std::vector<int32_t> validationtag, assignedclass, ispersonvisible, begclass, islinked, curstate, isused,
        classes2c;
    std::vector<int32_t> novarianceaside;  // empty when the file does not tell why samples are aside
    std::vector<double> validationval;
    std::vector<float> clagrpmax;
    std::vector<std::string> classname, tabattribname;
    struct group {
        int32_t first, last;
        std::vector<std::pair<int32_t, int32_t>> subs;
    };
    std::vector<group> groups;
    std::vector<markertype> marks;
    std::vector<float> marksdata;  // nbrmarks rows of M, empty when the file lacks them
};


// Reads tab t's section into k; false, with the reason logged, when the
// file cannot make a page of the loaded data (M samples, `genes` genes).
bool readksptab(BHString& section, int t, int M, uint32_t genes, ksptab& k);
// The run filter of tab t's section (the defaults the file's version
// implies where it has none), without a word in the log; false when the
// section holds one that cannot be read.
bool peekrunfilter(BHString& section, int t, ksptab& k);
