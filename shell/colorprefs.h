// The preferences dialog of the analysis windows: on "Colors" the 15 cluster
// colours and the heat-map palette computed from three colours; on "Others"
// (only for a problem instance) the display of cluster sizes and the class-
// marking heat map's names, descriptions and their widths. Edits stay in the
// dialog until OK or Return apply them.
#pragma once

#include "graphics/buttons.h"
#include "graphics/gadialog.h"
#include "graphics/slider.h"
#include "graphics/tabcontrol.h"

#include <cstdint>
#include <memory>

class chipinstance;

// The tab strip of the dialog: the drawn tab control as it is.
class BHPrefControl : public BHTabControl {
public:
    using BHTabControl::BHTabControl;
};

class KSClPreferenceWindow : public GADialogWindow {
public:
    KSClPreferenceWindow(const char* title, int width, int height, int selected, chipinstance* instance);
    ~KSClPreferenceWindow() override;

    void FormCreate() override;
    void Resize(int w, int h, char live) override;
    void KeyDown(char key, int modifiers, int mousex, int mousey) override;
    void MouseDown(int x, int y, int secondary, int modifiers) override;
    char MouseOk4Drag(int x, int y, int modifiers) override;
    void MouseDrag(int x0, int y0, int x, int y) override;
    void MouseDrop(int x0, int y0, int x, int y) override;
    const char* MouseHint(int x, int y) override;

    void PaintFull();
    // The new-grid cell (0 to 14) whose inside holds the point, or -1.
    static int CheckClickOnColor(int x, int y);
    // The new swatch (0 low, 1 middle, 2 high) whose inside holds the point, or -1.
    static int CheckClickOnThreeColors(int x, int y);
    void DrawNewColors();
    void DrawHeatMapColors();
    void DrawNewHeatMapColors();
    void DrawThreeColors();
    // The 15 palette entries from the three colours.
    void RecalcPalette();
    void ApplyChanges();

    chipinstance* instance;
    uint32_t newclustercolors[15];
    BHButton okbutton, cancelbutton, resetpalette, resetcolors, helpbutton;
    std::unique_ptr<BHCheckBox> clustersize, names, descriptions;
    std::unique_ptr<BHSlider> namewidth, descriptionwidth;
    int selectedcolor;
    uint32_t threecolors[3];
    uint32_t newpalette[15];
    std::unique_ptr<BHPrefControl> tabs;
    BHSlider* sliders[2] = {nullptr, nullptr};
    // The palette is applied only when a swatch or Reset Palette changed it.
    bool palettechanged = false;

private:
    void DrawGrid(int left, const uint32_t* colours);
    void DrawBar(int left, const uint32_t* colours);
    void PaintOthers();
    bool onothers() const { return tabs->current == 1; }
};

// The bottom bars of the cluster and class-marking windows open this dialog
// from now on (views/viewhooks.h).
void installcolorpreferences();
