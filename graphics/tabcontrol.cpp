/*
 * Draws a strip of tabs and routes events to the current tab's page. Painting and hit testing
 * share the layout in Walk, so a tab is hit where it was drawn. Picking a tab goes through Switch,
 * which calls the virtual ChangeTab, sets pending and paints; Paint does nothing while pending is
 * 0. Title positions are cached in offsets until offsetsvalid is cleared.
 */
#include "graphics/tabcontrol.h"

#include "engine/callbacks.h"
#include "engine/keys.h"
#include "engine/shellhost.h"
#include "graphics/clipscope.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

BHTabControl::BHTabControl(char device_, int tabs, int x_, int y_, int w_, int h_)
    : x(x_), y(y_), w(w_), h(h_), device((signed char)device_), count(std::clamp(tabs, 0, kMaxTabs))
{
    char name[32];
    for (int i = 0; i < count; ++i) {
        snprintf(name, sizeof name, "Tab %d", i);
        names.emplace_back(name);
    }
    // offsets has room for the maximum number of tabs but names only for count, so raising count
    // later also requires adding names.
    offsets.assign(kMaxTabs, 0);
}

template <class Visit>
void BHTabControl::Walk(bool draw, Visit visit)
{
    const int tw = tabwidth, n = count, c = current;
    // Tabs that fit are centred: three of width 100 in a strip of 500 start at 100. With less than
    // 20 pixels left over at the side, the strip scrolls and starts at 20.
    int start = (w - tw * n) / 2;
    const bool scrolling = start < 20;
    int hidden = 0;  // tabs 1 .. hidden - 1 take no room
    if (scrolling) {
        start = 20;
        // The right edge the current tab would have with nothing hidden: 20 for the start, 20 for
        // the arrow's gap, then the tabs up to and including it.
        const int need = (c + 1) * tw + 40;
        if (need + tw <= w - 20)
            hidden = 0;
        else if (need > w - 20)
            hidden = (need - (w - 20)) / tw + 2 + (c != n - 1 ? 1 : 0);
        else
            hidden = 2;
    }
    int p = start;
    for (int i = 0; i < n; ++i) {
        // The gap after tab 0 holds the left arrow. It is kept even when no tab is hidden.
        if (scrolling && i == 1)
            p += 20;
        if (i >= 1 && i < hidden) {
            if (i == 1 && draw)
                drawhorzarrow(x + p - 14, y + 10, x + p - 5, y + 10, 13, 0xFF0000);
            continue;
        }
        // A tab that would be cut off is not visited at all, so it cannot be hit either; an arrow
        // takes its place and the walk ends.
        if (p + tw > w) {
            if (draw)
                drawhorzarrow(x + p + 15, y + 10, x + p + 6, y + 10, 13, 0xFF0000);
            return;
        }
        visit(i, p);
        p += tw;
    }
}

void BHTabControl::SetTabName(int tab, const char* name)
{
    if (tab < 0 || tab >= count || !name)
        return;
    while (*name == ' ')
        ++name;
    names[size_t(tab)] = std::string(name).substr(0, kNameSize - 1);
    // The title has to be centred again at the next paint. pending is not set, so the new name
    // alone does not cause one.
    offsetsvalid = 0;
}

int BHTabControl::FindTabAtPos(int px, int py)
{
    if (py < y || py > y + kStrip)
        return -1;
    int found = -1;
    Walk(false, [&](int i, int p) {
        // Both edges are excluded, so the pixel column where two tabs meet belongs to neither.
        if (found < 0 && x + p < px && px < x + p + tabwidth)
            found = i;
    });
    return found;
}

void BHTabControl::Paint(char full)
{
    if (!pending)
        return;
    pending = 0;
    if (selectdevice)
        selectgrdevice(device);
    setcolor(0xFFFFFF);
    setfillstyle(0, 0xFFFFFF);
    bar(x, y, x + w, y + kStrip);
    for (int i = 0; i < 10; ++i) {
        setcolor(0xFFFFFF - unsigned(i) * 0x050505);
        line(x, y + 10 + i, x + w, y + 10 + i);
    }
    setcolor(0x9C4200);
    line(x, y + 23, x + w, y + 23);
    setcolor(0xFFD694);
    line(x, y + 20, x + w, y + 20);
    setcolor(0xFFC684);
    line(x, y + 21, x + w, y + 21);
    line(x, y + 22, x + w, y + 22);
    if (!offsetsvalid) {
        std::fill(offsets.begin(), offsets.end(), 0);
        for (int i = 0; i < count; ++i) {
            const int width = getstringwidth(device, names[size_t(i)].c_str());
            // A title 50 wide in a tab of 100 has room 30 and offset 15, so with the 10 pixel
            // margin it starts at 25 and is centred. A title too wide gets 0 and starts at the
            // margin. Changing tabwidth requires clearing offsetsvalid.
            const int room = tabwidth - 20 - width;
            offsets[size_t(i)] = std::max(room >= 0 ? room / 2 : -((-room + 1) / 2), 0);
        }
        offsetsvalid = 1;
    }
    Walk(true, [&](int i, int p) {
        macApp->InterDrawPicture(getgrdevice(), i == current ? 6 : 7, x + p, y + 2, x + p + tabwidth, y + kStrip);
        if (i == current) {
            setcolor(0x9C4200);
            // The line leaves out the width of the current tab, so that the tab looks joined to
            // its page.
            line(x, y + 20, x + p, y + 20);
            line(x + p + tabwidth, y + 20, x + w, y + 20);
        }
        // Exists only when titles are clipped and is destroyed at the end of this visit, before
        // the next tab's picture is drawn.
        std::optional<ClipScope> clip;
        if (cliptitles)
            clip.emplace(x + p + 10, y, x + p + tabwidth - 10, y + kStrip);
        setcolor(0x000000);
        const char* title = names[size_t(i)].c_str();
        macApp->SecDrawString(title, x + p + offsets[size_t(i)] + 10, y + 8);
        macApp->SecDrawString(title, x + p + offsets[size_t(i)] + 11, y + 8);
    });
    PaintOneTab(current, x, y + kPage, w, h - kPage, full);
    if (repaintafter)
        repaint();
}

void BHTabControl::Switch(int tab)
{
    // The base sets current here. An override that leaves current alone refuses the mouse switch,
    // and the old tab is painted again.
    ChangeTab(tab);
    pending = 1;
    Paint(0);
}

char BHTabControl::ProcessClick(int px, int py)
{
    if (y < py && py < y + kStrip) {
        const int tab = FindTabAtPos(px, py);
        if (tab < 0)
            return 1;
        Switch(tab);
        return 2;
    }
    CheckOneTab(current, x, y + kPage, w, h - kPage, px, py);
    return 1;
}

char BHTabControl::ProcessMouseDown(int px, int py)
{
    if (!(y < py && py < y + kStrip)) {
        lastpressx = lastpressy = -1;
        return ProcessMouseDownTab(current, px, py);
    }
    const int tab = FindTabAtPos(px, py);
    if (tab >= 0) {
        // Renaming takes a second press on exactly the same pixel of the current tab, however much
        // later; a press outside the strip resets the stored position.
        if (tab == current && renaming && TabCanBeRenamed(tab) && px == lastpressx && py == lastpressy) {
            // A name-sized buffer: the answer is cut to a name's length.
            char buffer[kNameSize];
            snprintf(buffer, sizeof buffer, "%s", names[size_t(tab)].c_str());
            gettextcb("New tab name:", buffer, sizeof buffer);
            buffer[kNameSize - 1] = 0;
            // An empty answer keeps the old name. An unchanged one still counts, so TabRenamed can
            // be called with the same name.
            if (buffer[0]) {
                names[size_t(tab)] = buffer;
                offsetsvalid = 0;
                TabRenamed(tab);
            }
        }
        Switch(tab);
    }
    lastpressx = px, lastpressy = py;
    return 0;
}

char BHTabControl::HandleKeyDown(char key, char modifiers, int px, int py)
{
    if (key == KEYTAB && (modifiers & (MODCONTROL | MODMETA)) && count > 0) {
        int tab = current;
        if (modifiers & MODSHIFT)
            tab = tab > 0 ? tab - 1 : count - 1;
        else
            tab = tab + 1 < count ? tab + 1 : 0;
        // Set before Switch, so on this path ChangeTab already finds the new tab in current,
        // whereas after a mouse press it still finds the old one.
        current = tab;
        Switch(tab);
        return 1;
    }
    return HandleKeyDownOneTab(current, key, modifiers, px, py);
}

char BHTabControl::OkDrag(int px, int py) { return OkDragOneTab(current, px, py); }
char BHTabControl::ProcessDrag(int x0, int y0, int px, int py) { return ProcessDragOneTab(current, x0, y0, px, py); }
char BHTabControl::ProcessDrop(int x0, int y0, int px, int py) { return ProcessDropOneTab(current, x0, y0, px, py); }

const char* BHTabControl::ProcessHint(int px, int py)
{
    if (!(x < px && px < x + w && y < py && py < y + h))
        return nullptr;
    if (py < y + kStrip) {
        const int tab = FindTabAtPos(px, py);
        return tab >= 0 ? TitleHint(tab) : nullptr;
    }
    if (py > y + kStrip)
        return ProcessHintOneTab(current, px, py);
    return nullptr;
}

char BHTabControl::HandWheelDelta(int px, int py, int delta)
{
    if (!(x < px && px < x + w && y < py && py < y + h))
        return 0;
    // The wheel works over the strip too and goes to the current page.
    return HandWheelDeltaOneTab(current, px, py, delta);
}

// --- the base's per-tab behaviour ---

char BHTabControl::TabCanBeRenamed(int) { return 1; }
// Changes the index only; the caller sets pending and paints to make it visible.
void BHTabControl::SelectTab(int tab) { current = tab; }
void BHTabControl::ChangeTab(int tab) { current = tab; }
char BHTabControl::ProcessMouseDownTab(int, int, int) { return 0; }
void BHTabControl::PaintOneTab(int, int, int, int, int, char) {}
char BHTabControl::CheckOneTab(int, int, int, int, int, int, int) { return 0; }
char BHTabControl::HandleKeyDownOneTab(int, char, char, int, int) { return 0; }
char BHTabControl::OkDragOneTab(int, int, int) { return 0; }
char BHTabControl::ProcessDropOneTab(int, int, int, int, int) { return 0; }
char BHTabControl::ProcessDragOneTab(int, int, int, int, int) { return 0; }
// The pointer leads into the stored name and is valid only until that name changes.
const char* BHTabControl::TitleHint(int tab) { return tab >= 0 && tab < count ? names[size_t(tab)].c_str() : nullptr; }
const char* BHTabControl::ProcessHintOneTab(int, int, int) { return nullptr; }
char BHTabControl::HandWheelDeltaOneTab(int, int, int, int) { return 0; }

void BHTabControl::Resize(int w_, int h_)
{
    w = w_, h = h_;
    // Painting is left to the next Paint. The cached offsets stay valid because they depend on
    // tabwidth, not on w.
    pending = 1;
}
