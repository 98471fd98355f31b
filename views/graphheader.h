// The tool bar above the cluster graphs of window 0: its left block switches
// between the heat map and the 2-D and 3-D views and holds the current mode's
// controls (scaling, options, row height, contrast; axes and zoom), a second
// row carries the scatter options, and its right block is the scrolling list
// of clusters (clusterlist.cpp). It reads and writes the display settings of
// the shown solution's clustering instance.
#pragma once

#include "graphics/buttons.h"
#include "graphics/scrollbar.h"
#include "graphics/slider.h"
#include "model/instance/displaymode.h"

#include <cstdint>

class chipindi;
class group;

class GraphHeader {
public:
    explicit GraphHeader(int width);
    ~GraphHeader() = default;
    GraphHeader(const GraphHeader&) = delete;
    GraphHeader& operator=(const GraphHeader&) = delete;

    // 132 in the scatter modes (the second row), 110 otherwise.
    int GetHeight() const { return mode == DISPLAY2D || mode == DISPLAY3D ? 132 : 110; }
    void PaintAll(chipindi* indi);
    void PaintHeaderFrame(chipindi* indi);
    void PaintHeaderFrame2(chipindi* indi);
    void DrawHeatMapColors();
    void HeaderSpendTime();
    void ChangeMode(chipindi* indi, DisplayMode newmode);
    void Prepare3DButtons(chipindi* indi);
    void SetButtonMode(int pointmode);
    int HandleClick(chipindi* indi, int x, int y);
    int OkDrag(chipindi* indi, int x, int y);
    // 1 a slider moved, 2 the cluster list scrolled, 0 nothing.
    int ProcessDrag(chipindi* indi, int x0, int y0, int x, int y);
    int ProcessDrop(chipindi* indi, int x0, int y0, int x, int y);
    void HandWheelDelta(chipindi* indi, int x, int y, int delta);
    const char* ProcessHint(int x, int y);
    void Resize(chipindi* indi, int width, int height);
    void PaintScene(chipindi* indi, char fast);

    // --- the cluster list ---
    int GetGroupWidth() const { return 75; }
    void PaintTable(chipindi* indi, char fast);
    void PaintOneGroup(chipindi* indi, const group* g, int x, char outliers, char fast, char publishing);
    void HeaderRepaint(int full);
    char CheckTable(chipindi* indi, int x, int y);
    char RewindTable(chipindi* indi, char scroll);
    // Fills the cluster menu (texts ended by null) for a press in the list; 0 outside it.
    char grpopupfill(chipindi* indi, int x, int y, int window, const char** items);
    void grpopupoptcall(chipindi* indi, int x, int y, int window, int item);
    void SetTheClusterName(chipindi* indi);

    // --- fields ---
    int32_t idletick = 0;
    int32_t width;
    int32_t nominalheight = 110;
    BHWScrollBar listbar;
    BHButton modebuttons[3];
    BHButton scaling[3];       // Norm, Full, Choose
    BHButton options[3];       // Min/Max, Fit Color, Clusters
    BHSlider rowheight;
    BHSlider zoom;
    DisplayMode mode = DISPLAYHEAT; // copy of the display mode
    BHButtonArrow previous[3];
    BHButton axis[3];
    BHButtonArrow next[3];
    BHCheckBox pca;
    BHButton bestview;
    BHButton fitcolor2;
    BHCheckBox unassigned;
    BHButton scatter[7];       // points, point mode, hulls, translucency, names, variances, lines
    BHCheckBox showbox;        // drawn into every cluster cell

    enum { POINTS, POINTMODE, HULLS, TRANSLUCENCY, NAMES, VARIANCES, LINES };

private:
    void profileredisplay(chipindi* indi);
    void heatredisplay(chipindi* indi, char fast);
    void sceneredisplay(chipindi* indi);
    void setheatcontent(chipindi* indi);
    void setrowheight(chipindi* indi, int h, char fast);
    void axisdialog(chipindi* indi);
    void stepaxis(chipindi* indi, int row, int by);
    bool scatterclick(chipindi* indi, int x, int y);
    void heatclick(chipindi* indi, int x, int y);
};

// The contrast box inside the contrast strip.
inline bool incontrastbox(int x, int y) { return x > 100 && x < 185 && y > 26 && y < 40; }

// After a project was read, the scatter row follows the loaded mode and point style.
void afterprojectload();
