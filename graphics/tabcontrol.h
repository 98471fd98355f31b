// BHTabControl, the drawn tab control: a strip of named tabs 20 pixels high
// at the top of a rectangle and the current tab's page below it (from
// y + 24). The base draws and hit-tests the strip, switches tabs by mouse and
// keyboard, renames tabs and scrolls the strip when the tabs do not fit;
// every other event goes to the per-tab virtual operations with the current
// tab's index, which derived classes fill.
#pragma once

#include <string>
#include <vector>

class BHTabControl {
public:
    static constexpr int kMaxTabs = 256;
    static constexpr int kNameSize = 255;  // bytes of a tab name, with its terminator
    static constexpr int kStrip = 20;
    static constexpr int kPage = 24;       // the page starts this far below y

    BHTabControl(char device, int tabs, int x, int y, int w, int h);
    virtual ~BHTabControl() = default;

    // --- the virtual operations, in this order ---
    virtual void Paint(char full);
    virtual char TabCanBeRenamed(int tab);
    // The user gave the tab a new name.
    virtual void TabRenamed(int tab) { (void)tab; }
    // Program code switching tabs; the strip never calls it.
    virtual void SelectTab(int tab);
    // The user picked a tab.
    virtual void ChangeTab(int tab);
    virtual char ProcessMouseDownTab(int tab, int px, int py);
    virtual void PaintOneTab(int tab, int x, int y, int w, int h, char full);
    virtual char CheckOneTab(int tab, int x, int y, int w, int h, int px, int py);
    virtual char HandleKeyDownOneTab(int tab, char key, char modifiers, int px, int py);
    virtual char OkDragOneTab(int tab, int px, int py);
    virtual char ProcessDropOneTab(int tab, int x0, int y0, int px, int py);
    virtual char ProcessDragOneTab(int tab, int x0, int y0, int px, int py);
    virtual const char* TitleHint(int tab);
    virtual const char* ProcessHintOneTab(int tab, int px, int py);
    virtual char HandWheelDeltaOneTab(int tab, int px, int py, int delta);
    virtual void Resize(int w, int h);

    // Leading blanks dropped; tabs from the count on are ignored.
    void SetTabName(int tab, const char* name);
    int FindTabAtPos(int px, int py);
    // 2 on a tab, 1 on the strip off the tabs and on the page.
    char ProcessClick(int px, int py);
    // The press of owners that track presses: switches and renames tabs.
    char ProcessMouseDown(int px, int py);
    // Ctrl-Tab (control or command) steps the tabs, with shift backwards.
    char HandleKeyDown(char key, char modifiers, int px, int py);
    char OkDrag(int px, int py);
    char ProcessDrag(int x0, int y0, int px, int py);
    char ProcessDrop(int x0, int y0, int px, int py);
    const char* ProcessHint(int px, int py);
    char HandWheelDelta(int px, int py, int delta);

    // --- the fields ---
    int x, y, w, h;
    signed char device;
    int tabwidth = 100;
    std::vector<std::string> names;   // at most kNameSize - 1 bytes each
    char repaintafter = 1;
    char cliptitles = 0;
    char selectdevice = 1;
    char renaming = 0;
    int lastpressx = -1, lastpressy = -1;
    int count;
    int current = 0;
    char pending = 1;                 // Paint draws only while it is set
    char offsetsvalid = 0;
    std::vector<int> offsets;

private:
    // Walks the strip: visit(tab, p) for each visible tab at x + p; arrows
    // are drawn when draw is set. Returns nothing; hit tests use the visits.
    template <class Visit>
    void Walk(bool draw, Visit visit);
    void Switch(int tab);
};
