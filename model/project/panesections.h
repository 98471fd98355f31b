// The classification comparator's and the colouring schemes' parts of a
// clustering project as data, with their readers and writers. The panes
// hand their state over as this data to be written and take back what is
// read; a program without the panes keeps the data itself (installed with
// installsectionkeepers), so its projects carry the sections as the panes
// would have written them.
#pragma once

#include "model/distance/classstr.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

class BHString;

// Columns the comparator shows side by side.
constexpr int MAXCOMPAREDCLASSIF = 9;
// Colouring schemes held at once, and groups in one scheme.
constexpr int MAXCOLOURSCHEMES = 6;
constexpr uint32_t MAXSCHEMEGROUPS = 32767;

// ---- The comparator: "ClassCompare", then "ClassComp%d" per column ----

struct comparatorcolumn {
    std::string name;
    uint8_t diskbased = 0;
    double quality = CLASSNOTEVALUATED;
    std::vector<std::pair<uint32_t, uint32_t>> items;  // gene and cell, by cell then gene
    std::vector<uint8_t> outlier;                      // per cell: the outlier cell
    std::vector<int16_t> heights;                      // per cell
    std::vector<std::string> names;                    // per cell; empty when unnamed
    std::vector<uint32_t> colours;                     // per cell, 0x00BBGGRR; empty when not kept
};

struct comparatordata {
    std::vector<comparatorcolumn> columns;  // left to right
    signed char shownoise = 0;              // "shownoiseval" of the view settings
    float filter = 0.0f;                    // "filterval"
};

void writecomparator(FILE* f, const comparatordata& data);
// Reads the sections of a data set of `genes` genes. A column is placed
// after every column with as many clusters or fewer (the outlier cell not
// counted), read back as from a file (diskbased, not evaluated), and the
// heights of the columns right of the first are held within 0..1000 as
// each column comes in. The cells' colours come back when the section has
// them (an array older readers pass over). 1 after telling the user when a section is missing
// or damaged; the columns read before it stay.
int readcomparator(FILE* f, BHString& section, uint32_t genes, comparatordata& data);

// ---- The colouring schemes: "ColorScheme", then "ColorScheme%d" per scheme ----

struct colourscheme {
    std::string name;                     // at most 255 characters
    std::vector<int32_t> groups;          // the group of every gene
    std::vector<std::string> groupnames;
    int32_t lastgroup = 0;                // the group count is one more
    char marked = 0;                      // the two groups of marked genes
};

struct schemedata {
    char enabled = 1;
    char strip = 0;
    int16_t selected = -1;
    std::vector<colourscheme> schemes;
};

// A scheme of the groups of the genes (uint32_t(-1): unclassified, which
// then becomes a group of its own after the others), named by groupnames
// (nbrnames of them when not negative; without names "Cluster 1" on).
// False after telling the user when it has too many groups.
bool makescheme(colourscheme& s, const uint32_t* groupofgene, uint32_t genes, const char* name,
                const char* const* groupnames, char marked, int nbrnames);

void writeschemes(FILE* f, const schemedata& data);
// Reads the sections after the schemes already held; the last one read is
// selected until all are read, then the one the project selected. 1 after
// telling the user when a section is missing or damaged.
int readschemes(FILE* f, BHString& section, uint32_t genes, schemedata& data);

// Makes a program without the comparator and the colouring schemes keep
// their project sections as data, from each preparation of a data set to
// its release.
void installsectionkeepers();
