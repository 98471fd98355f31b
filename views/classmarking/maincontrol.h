// The class-marking window's tab container: ten pages, page 0 the Master,
// pages 1 to 9 result tabs handed out to runs. The strip's events go to the
// current page; the container keeps what every page shares (value range,
// selected column, colouring by a result's markers, export flag).
#pragma once

#include "classmarker/cmpages.h"
#include "graphics/tabcontrol.h"
#include "views/classmarking/display3.h"

#include <cstdint>
#include <string>
#include <vector>

class ks3instance;
class population;

class BHMainControl : public BHTabControl, public CMPages {
public:
    static constexpr int kTabWidth = 75;

    BHMainControl(char style, int tabs, int x, int y, int w, int h, ks3instance* instance, population* pop);
    ~BHMainControl() override;

    // --- the strip's operations; each page operation goes to curdisplay ---
    char TabCanBeRenamed(int tab) override;
    void TabRenamed(int tab) override;
    void SelectTab(int tab) override;
    void ChangeTab(int tab) override;
    char ProcessMouseDownTab(int tab, int px, int py) override;
    void PaintOneTab(int tab, int x, int y, int w, int h, char full) override;
    char CheckOneTab(int tab, int x, int y, int w, int h, int px, int py) override;
    char HandleKeyDownOneTab(int tab, char key, char modifiers, int px, int py) override;
    char OkDragOneTab(int tab, int px, int py) override;
    char ProcessDropOneTab(int tab, int x0, int y0, int px, int py) override;
    char ProcessDragOneTab(int tab, int x0, int y0, int px, int py) override;
    // Null for a negative tab; else a text in a buffer the next call reuses.
    const char* TitleHint(int tab) override;
    const char* ProcessHintOneTab(int tab, int px, int py) override;
    char HandWheelDeltaOneTab(int tab, int px, int py, int delta) override;

    // A press anywhere in the window: the strip switches and renames tabs,
    // the current page answers the rest with its press text.
    const char* MouseDown(int px, int py);
    // The context menu of the current page.
    int RightClick(int px, int py, char** items);
    void RightClickCall(int px, int py, int choice);

    // Null when ten tabs are in use; else the next result page, its header
    // copied from the Master, its tab named after the new computecounter.
    // The page stays out of the strip until CommitTab.
    Display3* GetNextFreeTab();
    // A run's end filled `page`: the strip counts it, shows and paints it.
    void CommitTab(Display3* page);
    void SetColorScheme(Display3* page);
    // After the preferences change: hulls, shaded colours and widths of the
    // pages in use.
    void ResetAllHulls();
    void ResizeFrameTo(int w, int h, char full);
    CMPage* currentpage() override { return curdisplay; }
    CMPage* nextfreepage() override { return GetNextFreeTab(); }

    Display3* displays[CMPAGES] = {};
    Display3* curdisplay = nullptr;
    int8_t coloringtab = 0;               // 0 none
    std::vector<int8_t> genecoloring;     // per gene: class 0 to 14, -1 none
    bool exporting = false;               // a page is being drawn into an image
    uint8_t fullrepaint = 0;

protected:
    std::string tabname(int tab) const override;
    int shownpage() const override { return current; }
    void takestrip(int tabs, const std::vector<std::string>& tabnames) override;
    void projecttaken(int shown) override;
};

// The class-marking window's tab container, null while none is open.
extern BHMainControl* maincontrol;
