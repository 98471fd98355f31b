// The tree pane in graph window 5 of 900 x 700 pixels, with the dialog host
// on a scripted platform beside it, a clock the tests set, preferences at
// their defaults and the heat map's colours known.
#pragma once

#include "dialogtesthost.h"
#include "exptreefixture.h"
#include "ticklink.h"

#include "graphics/graphwindows.h"
#include "model/instance/chipcore.h"
#include "treecompare/exptreeprefs.h"
#include "views/clusterframe.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

// Graph windows and dialogs in one headless application object.
struct TreeHost : WidgetTestHost {
    TreeHost()
    {
        grwindowsmenu().Clear();
        for (int n = 0; n < kGraphWindows; ++n)
            windows[size_t(n)] = CreateGraphWindow(n);
        SetMainTask();
        win(5).DoSetBounds(900, 700, false);
    }
    SecWinBase* SecWindow(int n) override { return n >= 0 && n < kGraphWindows ? windows[size_t(n)].get() : nullptr; }
    SecWin& win(int n) { return *windows[size_t(n)]; }
    std::array<std::unique_ptr<SecWin>, kGraphWindows> windows;
};

inline exptreeprefs treetestprefs;
struct FixedTreePrefs : TreePrefsHooks {
    exptreeprefs* preferences() override { return &treetestprefs; }
};
inline FixedTreePrefs fixedtreeprefs;

class TreePaneTest : public ::testing::Test {
protected:
    TreePaneTest()
    {
        treetestprefs = exptreeprefs();
        settreeprefshooks(&fixedtreeprefs);
        maxcolvalue = 3.5f;
        invmaxcolvalue = 2.0f;
        for (int i = 0; i < 15; ++i)
            genexpcolor[i] = 0x010000u * uint32_t(i * 16) + 0x000010u;
        NAcolor = 0x808080;
    }
    ~TreePaneTest() override
    {
        pane.reset();
        settreeprefshooks(nullptr);
    }
    // The pane made in window 5 (after the preferences are set).
    ExpTreeWindow& make()
    {
        pane = std::make_unique<ExpTreeWindow>(5);
        return *pane;
    }
    // A computed tree of the profiles, laid out and painted.
    ExpTreeWindow& tree(const profiles& p, uint8_t measure = TREEPEARSON)
    {
        ExpTreeWindow& t = pane ? *pane : make();
        setleaves(t, p);
        t.distancemeasure = measure;
        t.ComputeTree(0);
        t.PaintAll(0);
        return t;
    }
    uint16_t pixel(int window, int x, int y)
    {
        host.win(window).FlushBuffer();
        auto lock = host.win(window).LockImage();
        return lock.image().pixel(x, y);
    }
    uint16_t pixel(int x, int y) { return pixel(5, x, y); }
    // The last text drawn that is exactly s, or null.
    const RecordingServices::Text* drawn(const std::string& s) const
    {
        for (size_t i = text.texts.size(); i-- > 0;)
            if (text.texts[i].text == s)
                return &text.texts[i];
        return nullptr;
    }
    bool asked(const std::string& kind, const std::string& what) const
    {
        for (const auto& a : host.asked)
            if (a.kind == kind && a.text == what)
                return true;
        return false;
    }
    void click(int x, int y) { host.press(x, y).release(x, y); }
    // The drawn centre of node k in the dendrogram view.
    std::pair<int, int> nodeat(int32_t k) const
    {
        const ExpTreeNode& n = *pane->nodes[size_t(k)];
        int start = 0, sx = 0, sy = 0, shown = 0;
        pane->headerview.hbar->GetViewProperties(&start, &sx, &shown);
        pane->headerview.vbar->GetViewProperties(&start, &sy, &shown);
        return {pane->headerview.x - sx + n.x, pane->headerview.y - sy + n.y};
    }

    TreeHost host;
    TickLink ticks;
    RecordingServices text;
    std::unique_ptr<ExpTreeWindow> pane;
};
