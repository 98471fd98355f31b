// The class-marking window's tab container: ten pages, page 0 the Master,
// pages 1 to 9 result tabs handed out to runs.
#pragma once

#include "graphics/tabcontrol.h"
#include "views/classmarking/display3.h"

#include <cstdint>
#include <vector>

class ks3instance;
class population;

constexpr uint32_t MAXRUNCLASSES = 128;
constexpr int CMPAGES = 10;

class BHMainControl : public BHTabControl {
public:
    BHMainControl(char device, int tabs, int x, int y, int w, int h, ks3instance* inst, population* pop);
    ~BHMainControl() override;

    void SelectTab(int tab) override;
    void ChangeTab(int tab) override;
    void PaintOneTab(int tab, int x, int y, int w, int h, char full) override;
    char HandleKeyDownOneTab(int tab, char key, char modifiers, int px, int py) override;
    const char* ProcessHintOneTab(int tab, int px, int py) override;
    char HandWheelDeltaOneTab(int tab, int px, int py, int delta) override;
    // Drags go to the page of the tab.
    char OkDragOneTab(int tab, int px, int py) override;
    char ProcessDragOneTab(int tab, int x0, int y0, int px, int py) override;
    char ProcessDropOneTab(int tab, int x0, int y0, int px, int py) override;
    // The context menu of the current page.
    int RightClick(int px, int py, char** items);
    void RightClickCall(int px, int py, int choice);

    // A press anywhere in the window: the strip switches tabs, the page
    // answers the rest with its press text.
    const char* MouseDown(int px, int py);
    // Null when ten tabs exist; else the next result page, its header copied
    // from the Master, its tab named. The caller counts the new tab.
    Display3* GetNextFreeTab();
    void SetColorScheme(Display3* page);
    void ResizeFrameTo(int w, int h, char fast);
    // Reads a class-marking project; 0 when it was loaded.
    int LoadKSP(const char* path);

    Display3* pages[CMPAGES] = {};
    Display3* currentpage = nullptr;
    int32_t computecounter = 0;
    int32_t curnbroftab = 1;
    uint8_t colorschemetab = 0;           // 0 none
    std::vector<int8_t> schemecolour;     // per gene: bgipalette index, -1 none
    float grminval = 0, grmaxval = 0;
    int32_t selectedcol = -1;
    uint8_t exporting = 0;                // a page is being drawn into an image
    float fileversion = 1.0f;
    uint8_t fullrepaint = 0;
};

// The class-marking window's tab container, null while none is open.
extern BHMainControl* maincontrol;
