// The options the experiment tree's pane, its bitmap dialog and its circular
// view remember from one run to the next. The preferences object of the
// application holds them (sections "ExperimentTree", "ChooseCMPublish" and
// "FishPreferences"); the tree reaches it through treepreferences, which the
// shell installs.
#pragma once

#include <cstdint>

struct exptreeprefs {
    // The pane's five boxes, its two separators as fractions of its height
    // (the label band's 0 until the user moves it: as tall as the names need),
    // its distance measure and its seven sliders (Heat X, Heat Y, Tree H.,
    // experiment height, class height, gene name width, description width).
    int8_t treeshowname = 1, treeshowclassname = 1, treeshowgrid = 1, treeshoworfname = 1, treeshoworfdesc = 1;
    float treehorzbar1 = 0.33f, treehorzbar2 = 0.0f;
    int8_t treedistancemeasure = 1;
    int32_t TreeSliderArray[7] = {16, 16, 100, 100, 100, 100, 100};
    // The bitmap dialog's three sections.
    int8_t ccmtreecb = 1, ccmheatcb = 1, ccmnamecb = 1;
    // The circular view: angle (degrees), radius, name and class widths, the two boxes.
    int32_t fishslideglobalangle = 0, fishslideglobdistance = 200, fishslidesizename = 50, fishslidesizeclass = 50;
    int8_t fishshownamecb = 1, fishshowclasscb = 1;
    int32_t fishwinsizex = 750, fishwinsizey = 550;  // in memory only
};

// The application's tree options, installed by the shell.
class TreePrefsHooks {
public:
    virtual ~TreePrefsHooks() = default;
    // Null when there are none (headless).
    virtual exptreeprefs* preferences() { return nullptr; }
};
TreePrefsHooks& treeprefshooks();
void settreeprefshooks(TreePrefsHooks* hooks);
inline exptreeprefs* treepreferences() { return treeprefshooks().preferences(); }
