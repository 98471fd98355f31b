// The class-marking window's tab container: ten pages, page 0 the Master,
// pages 1 to 9 result tabs handed out to runs. The strip's events go to the
// current page; the container keeps what every page shares (value range,
// selected column, colouring by a result's markers, export flag).
#pragma once

#include "graphics/tabcontrol.h"
#include "views/classmarking/display3.h"

#include <cstdint>
#include <string>
#include <vector>

class ks3instance;
class population;

constexpr uint32_t MAXRUNCLASSES = 128;
constexpr int CMPAGES = 10;

class BHMainControl : public BHTabControl {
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
    // Reads a class-marking project into a container freshly built for its
    // data; 0 when it was loaded. A refused file changes nothing and the
    // instance forgets its project path.
    int LoadKSP(const char* path);
    // Writes the window as a project; without a path the user is asked for
    // one. 1 when written, 0 when cancelled or it could not be written (the
    // previous file then stays).
    char SaveProject(const char* path);

    int32_t computecounter = 0;
    ks3instance* cminstance = nullptr;
    Display3* displays[CMPAGES] = {};
    Display3* curdisplay = nullptr;
    int32_t curnbroftab = 1;
    int8_t coloringtab = 0;               // 0 none
    std::vector<int8_t> genecoloring;     // per gene: class 0 to 14, -1 none
    float grminval = -1.0f, grmaxval = 1.0f;
    int32_t selectedcol = 0;
    float personalversion = 1.0f;
    uint32_t OSused = 0;
    bool exporting = false;               // a page is being drawn into an image
    uint8_t fullrepaint = 0;
    // The experiment tree's section of the project last read, written back
    // unchanged until the tree window writes its own.
    std::string keptprojecttree;
};

// Parses one marker line "gene c0 c1 c2 c3 score separator negative": 0
// when all eight fields were there, 1 when the text ended earlier (later
// fields keep their values). `gene`, when given, gets the gene index as
// written (-1 when negative).
char LoadOneMarker(markertype* marker, const char* text, long* gene = nullptr);

// The class-marking window's tab container, null while none is open.
extern BHMainControl* maincontrol;
