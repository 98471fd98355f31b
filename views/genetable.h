// The gene table below the profile panel of the cluster window: one line per
// gene of the shown cluster with its name, description, distance to its
// cluster's centre ("In"), to the nearest other centre ("Out"), the fit that
// follows from the two and the nearest other cluster. views::filltable fills
// the lines for the solution; a header click sorts them.
#pragma once

#include "graphics/table.h"

#include <cstdint>
#include <vector>

class chipindi;

// One line of the gene table.
struct genetableline {
    const char* name;
    const char* description;
    double in;        // distance criterion: in-distance; mixture: own density
    double out;       // out-distance (1e30 for none); mixture: alternative density
    float fit;        // mixture: confidence
    uint32_t gene;
    int32_t closest;  // closest other cluster, -1 for none
    uint32_t colour;
};

class BHKSTable : public BHTable {
public:
    BHKSTable(int columns, int x, int y, int w, int h);

    // Makes indi the table's solution, has it fill the lines and sorts them
    // by the current sort column; with repaint, paints the body and shows it.
    void PushOneGroup(chipindi* indi, char repaint);
    // Frees the previous records and makes n new ones, owned by the table.
    genetableline* NewLines(uint32_t n);

    void HandleClickOnHeader(int column, char repaint) override;
    // The gene of the selected line; -1 when none.
    unsigned long GetSimpleSelection() override;
    // The closest cluster of the selected line; -1 when none.
    long GetSimpleSelectionClosest();
    // Selects the first line showing the gene; -1 also clears the multi-selection.
    void SetSimpleSelection(unsigned long gene) override;
    void DrawOneLine(int line, int x1, int y1, int x2, int y2) override;
    void FillHintHead(short column, char* hint) override;
    int DoubleClick(int x, int y) override;

    // Whether several lines are selected, and whether line i is one of them.
    bool multiselection() const { return range != 0; }
    bool lineinselection(int i) const { return i >= 0 && size_t(i) < lineflags.size() && lineflags[size_t(i)]; }

    std::vector<genetableline> records;  // one per line
    chipindi* indi = nullptr;
    signed char schemecolumn = 0;        // column 5 titled for a colouring scheme
};
