// The heat-map publisher: a fixed-size dialog that lays the shown clusters
// of a solution out as a picture (legends of the chosen colouring schemes,
// a header bar per cluster, a row of cells per gene, scheme columns, names
// and descriptions), previews it at full scale and saves it, clipped to
// 2000 x 8000, through the image export.
#pragma once

#include "graphics/buttons.h"
#include "graphics/gadialog.h"
#include "graphics/slider.h"
#include "graphics/view.h"
#include "treecompare/colorscheme.h"

#include <cstdint>
#include <vector>

class chipindi;
class KSSaveHeatMap;

// The palette entry of a working value under maxcolvalue / invmaxcolvalue:
// 0..14, or -1 for a missing value.
int heatmapcellentry(float v);
// Its colour (NAcolor for a missing value).
uint32_t heatmapcellcolour(float v);

class KSHeatMapView : public BHView {
public:
    KSHeatMapView(int x, int y, int width, int height, KSSaveHeatMap* owner);

    // Counts, sizes and the widgets' states; then the content size.
    void CalcViewSize();
    void PaintComponent(int x, int y, int w, int h, int scrollx, int scrolly, char fast) override;
    void PaintOneLegend(int position, int scheme, int x, int y, int rows);

    KSSaveHeatMap* owner;
    int nbrseparators = 0;  // E
    int nbrclusters = 0;    // C, the outlier group counted when shown
    int nbrgenes = 0;       // G
    int totalwidth = 0, totalheight = 0;
    int nbrschemes = 0;     // S
    int legendheight = 0, legendsperrow = 0, legendwidth = 200;
    std::vector<int> legendrows;  // height of each legend row
};

class KSSaveHeatMap : public GADialogWindow {
public:
    KSSaveHeatMap(const char* title, int width, int height, chipindi* solution);

    void FormCreate() override;
    void KeyDown(char key, int modifiers, int x, int y) override;
    const char* MouseHint(int x, int y) override;
    void MouseDown(int x, int y, int secondary, int modifiers) override;
    char MouseOk4Drag(int x, int y, int modifiers) override;
    void MouseDrag(int x0, int y0, int x, int y) override;
    void MouseDrop(int x0, int y0, int x, int y) override;
    void MouseWheel(int x, int y, int delta) override;

    void SaveKSPrefs();
    // Renders and saves the picture: 0 when the user declines clipping.
    int ApplyChanges();
    void PaintHeatMapSummary();
    void DrawHeatMapColors();
    bool HeatMapColorsFocus(int x, int y) const;

    // The six slider values as whole numbers.
    int cellx() const { return int(slidex.value); }
    int celly() const { return int(slidey.value); }
    int sepwidth() const { return int(slidesep.value); }
    int namewidth() const { return int(slidename.value); }
    int descrwidth() const { return int(slidedescr.value); }
    int legendwidth() const { return int(slidelegend.value); }
    // Names and descriptions are drawn (ticked, with rows at least 12 high).
    bool namesdrawn() const { return cbname.state && celly() > 11; }
    bool descrdrawn() const { return cbdescr.state && celly() > 11; }
    int schemecount() const;
    // The contrast after a wheel turn or a typed value: the instance's, the
    // globals and the changed flag follow.
    void SetContrast(float value);
    float Contrast() const;
    void TypeContrast();

    chipindi* solution;
    char changed = 0;
    BHButton savebutton, cancelbutton, colorbutton, editbutton, helpbutton;
    KSHeatMapView view;
    BHSlider slidex, slidey, slidesep, slidename, slidedescr, slidelegend;
    BHCheckBox cbgrid, cboutliers, cbname, cbdescr, cbschemes, cblegends;
    char useflags[ColorScheme::MAXSCHEMES] = {};

private:
    BHSlider* sliders[6];
    void paintall();
    void paintlabels();
    void aftersizechange(char fast);
    void typeslider(BHSlider& s);
};

// Picks the colouring schemes the picture shows.
class ChooseColorScheme : public GADialogWindow {
public:
    ChooseColorScheme(const char* title, int width, int height, int count, char* flags, KSSaveHeatMap* owner);
    void FormCreate() override;
    void KeyDown(char key, int modifiers, int x, int y) override;
    const char* MouseHint(int x, int y) override;
    void MouseDown(int x, int y, int secondary, int modifiers) override;

    BHButton okbutton, cancelbutton;
    std::vector<BHCheckBox> boxes;
    char* flags;
    KSSaveHeatMap* owner;

private:
    void apply();
};

// The publisher run for one solution as the publish menu and the popup run
// it: shown, its settings stored, the window redrawn after a change.
int publishheatmap(chipindi* solution);
