// What one class-marking page holds, apart from how it is drawn: its
// classes and samples in display order and, once a run is computed, the
// markers by class group, each sample's vote and the run's settings. The
// text writers here give the page's tables their copies, and the command
// line its result files, from the same data.
#pragma once

#include "classmarker/cmdata.h"
#include "model/data/dataset.h"

#include <cstdint>
#include <string>

class BHString;
struct genexptype;

constexpr int MAXPAGECLASSES = 128;
constexpr int MAXPAGESAMPLES = int(MAXMEASURES);

// A run of markers inside a class group that share all four class slots.
struct cmsubgroup {
    int32_t first = 0, last = 0;
    int32_t firstseparator = -1;  // first multi-class separator marker, -1 none
    int8_t hasseparator = 0;
};

// The markers of a result page that share their first class slot.
struct cmclassgroup {
    int32_t first = 0, last = 0;
    cmsubgroup* subgroups = nullptr;  // owned, room for maxnbrsubgroups + 1
    int32_t nbrsubgroups = 0;
    int32_t nbrseparators = 0;  // subgroups that hold a separator
};

// Names put into tab-separated text lose the characters that would break it.
std::string cmcleancell(const char* text);
// The reject-reason text of a gene filter code, empty for 0. The text of an
// unknown code lives in a buffer the next call reuses.
const char* cmrejectreason(int code);
// The gene record of index g, or none beyond the data set; its name and
// description, "" when there is none.
const genexptype* cmgene(uint32_t g);
const char* cmgenename(const genexptype* g);
const char* cmgenedescription(const genexptype* g);

class CMResults {
public:
    static constexpr int kInfoRows = 14;

    // The classes a class group stands for (c2class, nofc2class), the
    // training class first in a train-and-test run; their count.
    int FillC2Class(int group);
    // The name of a class group: its first class, "[*n] " before it when n
    // classes are joined.
    std::string GetCName(int group);
    // The class whose display range holds position e, -1 when none does.
    int ClassAt(int e) const;

    // --- the text writers ---
    // The header and one line per marker row, at most `rows`, numbered from 0.
    bool MarkersText(BHString& out, int rows);
    // Every gene up to `genes`, numbered from 1, with its filter's reason.
    static bool GenesText(BHString& out, uint32_t genes);
    // The used experiments in display order; false (after the log line)
    // when a position lies in no class, and nothing more is written.
    bool SamplesText(BHString& out);
    // The run information: the label and the value text of row `line`
    // (0 to 13); `genes` is the instance's gene count.
    static const char* InfoLabel(int line);
    std::string InfoValue(int line, uint32_t genes) const;
    // The marker rows of each class group as a classification file into a
    // named file (no question); 1 when written, else the file is unchanged.
    int WriteKSC(const char* path, char withadditional);

    // --- the classes, in display order ---
    int8_t ID = 0;  // 0 the Master, else the result tab
    int32_t nbrclass = 1;
    char* classname[MAXPAGECLASSES] = {};
    int32_t islinked[MAXPAGECLASSES] = {};
    int8_t curstate[MAXPAGECLASSES] = {};  // 1 trains
    int8_t isused[MAXPAGECLASSES] = {};
    int32_t begclass[MAXPAGECLASSES + 1] = {};
    int32_t classes2c[MAXPAGECLASSES] = {};
    int32_t c2class[MAXPAGECLASSES] = {};
    int32_t nofc2class = 0;

    // --- per sample ---
    char* tabattribname[MAXPAGESAMPLES] = {};
    int8_t ispersonvisible[MAXPAGESAMPLES] = {};
    int8_t sampleused[MAXPAGESAMPLES] = {};
    int8_t validationtag[MAXPAGESAMPLES] = {};
    double validationval[MAXPAGESAMPLES] = {};
    int32_t assignedclass[MAXPAGESAMPLES] = {};

    // --- what a run left ---
    int8_t iscomputed = 0;
    markertype* marks = nullptr;
    int32_t nbrmarks = 0;
    cmclassgroup* clagrp = nullptr;
    int32_t nbrclassifs = 0;
    int32_t tcTask = 0;
    double quality = 0;
    uint32_t minmarks = 0, maxmarks = 0;
    int8_t allownegs = 0, allowmultis = 0, stoprefineonok = 0, didrefine = 0;
    int8_t rejectNAData = -1, loghasbeenused = -1;
    float uppervalthres = 1e30f, lowervalthres = 1e30f, minabsolutevar = 1e30f, minrelativevar = 1e30f;
    int8_t usekNN = 0;
    int32_t validgenes = -1;
    char* releasecopy = nullptr;
};
