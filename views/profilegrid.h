// What the profile inspector's curve panel and the PCA axes window draw
// alike behind their curves: the bands of the attribute chosen in the
// raw-data pane and the vertical grid over the experiments; and where the
// experiments lie across a panel.
#pragma once

#include <string>
#include <vector>

// The raw-data pane's chosen attribute: per experiment whether a new value
// starts there, and its text. Empty when no attribute is chosen.
struct chosenattribute {
    std::vector<char> starts;
    std::vector<std::string> texts;
    bool chosen() const { return !starts.empty(); }
};
// Until the raw-data pane offers a choice, none is chosen.
chosenattribute rawpaneattribute();

// x of experiment i of n spread from left to right; a lone experiment
// lies at left.
float experimentx(int i, int n, float left, float right);

// Bands of equal attribute value from ytop to ybottom, with their boundary
// lines from linetop to linebottom.
void drawattributebands(const chosenattribute& a, const float* xs, int n, int ytop, int ybottom, int linetop,
                        int linebottom);
// Each band's text at y, clipped to the band.
void drawattributelabels(const chosenattribute& a, const float* xs, int n, int y);
// Vertical 0xB0B0B0 lines at every s-th experiment below the last, s the
// smallest step at least 10 pixels wide.
void drawexperimentgrid(const float* xs, int n, int top, int bottom);
