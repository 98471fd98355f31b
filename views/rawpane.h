// The raw-data pane of graph window 2: one gene at a time, its name,
// description and accession, a table with one line per experiment (the
// shown attributes and the gene's values at each stage of the preparation)
// and its profile drawn twice below. An experiment attribute can be chosen
// whose changes split the experiments into groups; the flags of those
// group starts are read by the heat map, the profile panel and the
// closest-clusters viewer at every drawing.
#pragma once

#include "graphics/buttons.h"
#include "graphics/table.h"
#include "model/data/dataset.h"

#include <cstdint>
#include <string>
#include <vector>

class BHKSRawTable : public BHTable {
public:
    BHKSRawTable(int columns, int x, int y, int w, int h);

    void DrawOneLine(int line, int x1, int y1, int x2, int y2) override;
    void FillHintHead(short column, char* hint) override;
    // 0 above the table (on the header placard), else the base table's answer.
    int CheckClickOnTable(int px, int py, unsigned long* line) override;
    void PushCurrentObject(unsigned long gene) { currentgene = int32_t(gene); }
    // Flags the experiments that start a new value of the chosen attribute;
    // true when some neighbours share a value. With advance, moves on to the
    // first attribute from the chosen one that groups some neighbours.
    bool CalcSeparator(char advance);

    // The chosen attribute when it names a column, else -1.
    int chosenattribute() const { return chosen >= 0 && chosen < nattrib ? chosen : -1; }
    // The text of attribute column a for experiment e ("" when absent).
    const char* attribvalue(int a, int e) const;

    int32_t currentgene = -1;
    int nattrib = 0;
    std::vector<int> attribs;   // attribute index of each attribute column
    std::vector<int> expcolumn; // attribute-table column of each experiment
    int32_t chosen = 0;
    unsigned char separators[MAXMEASURES] = {};
};

class RawWindow {
public:
    explicit RawWindow(int attributes);
    RawWindow(const RawWindow&) = delete;
    RawWindow& operator=(const RawWindow&) = delete;

    int Resize(int width, int height);
    void PaintAll();
    void PaintHeader();
    void PaintFooter();
    void PaintTable();
    void DisplayHorzSeparator(int y);
    void PaintCurves(int top, int bottom);
    void UpdateRawList(unsigned long gene, char force);
    bool SetBarPosition(int y, char keep);

    char OkDrag(int x, int y);
    char ProcessDrag(int x0, int y0, int x, int y);
    char ProcessDrop(int x0, int y0, int x, int y);
    char HandWheelDelta(int x, int y, int delta);
    char HandleKeyDown(char key, char modifiers, int x, int y);
    int ProcessClick(int x, int y);
    const char* ProcessHint(int x, int y);

    void Publish();
    void ChooseAttribute();
    void SetPublishButton();

    // The separator flags the other views draw, or null when no attribute groups the experiments.
    const unsigned char* separatorflags() const { return table.chosenattribute() >= 0 ? table.separators : nullptr; }

    int32_t gene = -1;
    BHKSRawTable table;
    int width = 200, height = 200;
    int tabletop = 52;
    int curvesheight = 200;
    char dragging = 0;
    BHCheckBox normalized, used;
    BHButton publish, attribute;
    int attribtypes;

private:
    void storeprefs();
};

// One profile of the curves: x positions of the experiments, values (1e30
// missing), normalized values on the left axis in green, others on the right in red.
void DrawOneProfile(int x1, int y1, int x2, int y2, const float* values, const float* xs, char normalized);

// Shades the experiment groups of the attribute the raw-data pane shows as
// bands from y1 to y2 over experiments at xs, with a grey line at each
// boundary; with labely >= 0 each band is labelled with its first
// experiment's value. Nothing when no attribute groups the experiments.
void drawattributebands(const float* xs, int n, int y1, int y2, int labely);

// Asks which attribute to show ("Choose the attribute to display"): the
// index into names, names.size() for "(None)", -1 when cancelled or left
// without a choice. The axis chooser, one list.
int chooseshownattribute(const std::vector<std::string>& names, int current);

// The clipboard text of one gene's values (the raw-data pane's menu).
std::string rawdatatext(uint32_t gene);
