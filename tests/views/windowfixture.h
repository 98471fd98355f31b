// A prepared cluster window for the tool bar, cluster list, dispatch and key
// map tests: 24 genes in three clusters (genes o with o % 4 = 0, 1, 2) and
// six unassigned genes (o % 4 = 3), window 0 of 1,300 x 700 drawn offscreen,
// the engine's entry points live, and the panes, dialogs and views built
// apart from these controls scripted through the view hooks.
#pragma once

#include "classified.h"
#include "clusterfixture.h"
#include "engine/callbacks.h"
#include "engine/cinterface.h"
#include "graphics/grservices.h"
#include "grtesthost.h"
#include "support/keptglobals.h"
#include "model/instance/chipinstance.h"
#include "views/clusterframe.h"
#include "views/clusterlist.h"
#include "views/clusterwindow.h"
#include "views/dispatch.h"
#include "views/graphheader.h"
#include "views/panehooks.h"
#include "views/solutionview.h"
#include "views/clusterviews.h"
#include "views/viewhooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// Records what reaches the hooks and answers the dialogs from a script.
struct ScriptedHooks : ClusterViews {
    // The member kept is initialised before this body runs, so it still refers to the hooks
    // installed earlier. Installing this object first would make the destructor put back a dying
    // object.
    ScriptedHooks() { setviewhooks(this); }
    ~ScriptedHooks() override { setviewhooks(&kept); }
    // The hooks installed before, put back afterwards.
    ClusterViewHooks& kept = viewhooks();
    // The fast flag becomes part of the recorded text, so a test can tell a quick redraw during a
    // drag from a full one.
    void Display2D(chipindi*, int, int, char fast) override { calls.push_back(fast ? "2d fast" : "2d"); }
    void Display3D(chipindi*, int, int, int, char fast) override { calls.push_back(fast ? "3d fast" : "3d"); }
    void DisplayStripMove(chipindi*) override { calls.push_back("strip"); }
    void BestPointOfView(chipindi*, char flag) override { calls.push_back(flag ? "best 1" : "best 0"); }
    int ChooseContrast(const char* title, int, int, chipindi*, chipinstance*) override
    {
        // No dialog opens; the title goes into the record and the caller gets 0.
        calls.push_back(std::string("contrast ") + title);
        return 0;
    }
    int ChooseAxis(viewchoice& c) override
    {
        calls.push_back("axis " + c.title);
        // Copied before a selection is written, so last shows what the caller offered: its tables,
        // its entries and its own preselection, not the scripted answer.
        last = c;
        if (realdialogs)
            return ClusterViews::ChooseAxis(c);
        if (!choiceok)
            return 0;
        // The three selections are overwritten even when the dialog has two tables; a caller in
        // 2-D simply has no use for the third.
        for (int i = 0; i < 3; ++i)
            c.selected[i] = chosen[i];
        return 1;
    }
    int ChooseHullMode(viewchoice& c) override
    {
        calls.push_back("hull " + c.title);
        last = c;
        // Unlike the axis chooser this one has no scripted OK: it returns 0 unless the real dialog
        // is asked for.
        return realdialogs ? ClusterViews::ChooseHullMode(c) : 0;
    }
    void SendOneGroup2Closest(chipindi*, uint32_t group, int) override
    {
        calls.push_back("closest " + std::to_string(group));
    }
    void CreateSchemeFromMemory(const std::string& text, const std::string& title) override
    {
        schemetext = text;
        calls.push_back("scheme " + title);
    }
    bool SchemeIsInOut() override { return inout; }
    // Compares whole strings, so "2d" does not match "2d fast". The record is not emptied between
    // steps, so a match tells that a call happened at some time, not when.
    bool has(const std::string& call) const
    {
        for (const std::string& c : calls)
            if (c == call)
                return true;
        return false;
    }
    std::vector<std::string> calls;
    viewchoice last;
    bool realdialogs = false;  // the choosers open the real dialogs
    bool choiceok = false;
    int chosen[3] = {0, 0, 0};
    bool inout = false;
    std::string schemetext;
};

// A colouring-scheme manager scripted by the test.
struct ScriptedSchemes : SchemeHooks {
    // The destructor leaves no manager installed; it does not put back one that was there before.
    ScriptedSchemes() { setschemehooks(this); }
    ~ScriptedSchemes() override { setschemehooks(nullptr); }
    // Needs the groups as well as the switch, so a test that sets on but supplies no array still
    // sees the schemes as off.
    bool IsOn() override { return on && groups; }
    int Count() override { return count; }
    int Selected() override { return groups ? 0 : -1; }
    const int32_t* Groups() override { return groups; }
    int count = 0;
    bool on = false;
    // Borrowed, not owned: the test's array, or null for no scheme selected, must stay alive as
    // long as this object is used.
    const int32_t* groups = nullptr;
};

// Keeps the texts drawn, with their positions and colours.
struct TextRecorder : GrServices {
    // While this is installed, texts and antialiased lines are recorded and not drawn, so they
    // leave no pixels in the image.
    TextRecorder() { setgrservices(this); }
    ~TextRecorder() override { setgrservices(nullptr); }
    void DrawString(Image16&, const GrRect&, const char* text, int x, int y, GrColor colour, char) override
    {
        // The three lists grow together, so the index returned by find() also picks the position
        // and the colour.
        texts.push_back(text);
        where.push_back(std::to_string(x) + "," + std::to_string(y));
        colours.push_back(colour);
    }
    // Six pixels per character whatever the font flag, which makes text layout predictable: "Size
    // 8" is 36 wide.
    int StringWidth(const char* text, char) override { return 6 * int(strlen(text)); }
    void AntiLine(Image16&, const GrRect&, int x1, int y1, int x2, int y2, int width, GrColor) override
    {
        // The form a test has to pass to drewline(): a line from 10,20 to 30,40 of width 2 is kept
        // as "10,20 30,40 w2".
        antilines.push_back(std::to_string(x1) + "," + std::to_string(y1) + " " + std::to_string(x2) + "," +
                            std::to_string(y2) + " w" + std::to_string(width));
    }
    bool drewline(const std::string& l) const
    {
        return std::find(antilines.begin(), antilines.end(), l) != antilines.end();
    }
    std::vector<std::string> antilines;
    // The index of the last text containing `part`, or -1.
    int find(const std::string& part) const
    {
        // Counts down so that the latest drawing wins after a repaint. The test comes before the
        // decrement, which lets an unsigned index stop at 0.
        for (size_t i = texts.size(); i-- > 0;)
            if (texts[i].find(part) != std::string::npos)
                return int(i);
        return -1;
    }
    // Emptied together, since clearing one list alone would break the shared indices.
    void clear() { texts.clear(), where.clear(), colours.clear(), antilines.clear(); }
    std::vector<std::string> texts, where;
    std::vector<GrColor> colours;
};

// Keeps the rectangles a graph window asks its on-screen window to redraw.
struct RectFrame : GrFrame {
    void Invalidate(const GrRect& r) override { rects.push_back(r); }
    void ShowFrame() override {}
    void HideFrame() override {}
    void SetFrameTitle(const std::string&) override {}
    void SetSizeLimits(int, int, int, int, bool) override {}
    void ResizeContent(int, int) override {}
    void SetGlobalBounds(int, int, int, int) override {}
    std::vector<GrRect> rects;
};
struct FrameScope {
    struct Frames : GrFrameMaker {
        GrFrame* make(SecWin&) override { return new RectFrame; }
    };
    FrameScope()
    {
        // Static, so the maker outlives each scope that installs it; it holds no state that one
        // test could pass to the next.
        static Frames frames;
        setgrframemaker(&frames);
    }
    ~FrameScope() { setgrframemaker(nullptr); }
};

// The graph windows with an event pump that lets the clock run.
struct WindowHost : FrameScope, GraphTestHost {
    // The cast relies on FrameScope's maker, which creates nothing but RectFrames. FrameScope is
    // the first base, so that maker is in place before GraphTestHost is built and is removed after
    // it is gone.
    RectFrame& frame(int n) { return *static_cast<RectFrame*>(win(n).Frame()); }
    int PerformEvent(char) override
    {
        ++events;
        // The clock moves one tick per call, so a loop that pumps events until some time has
        // passed comes to an end without real waiting.
        link.ticks += 1;
        return 0;
    }
    int events = 0;
};

class ClusterWindow : public ClusterTest {
protected:
    ClusterWindow()
    {
        savedrequest = graphdisplayrequest;
        savedstate = ggastate;
        redraws = 0;
        // A lambda without captures is needed to fit a plain function pointer, so it can reach
        // only static members; this is why the counters are static.
        graphdisplayrequest = [](individual*, int, char) {
            ++redraws;
            return 0;
        };
        ggastate = [] { return 0; };
        savedwinstate = setwinstate;
        winstates.clear();
        // Records the window number and the direction, for instance "3 on" or "3 off"; the last
        // argument is dropped.
        setwinstate = [](char w, char show, char) { winstates.push_back(std::to_string(int(w)) + (show ? " on" : " off")); };
    }
    ~ClusterWindow() override
    {
        graphdisplayrequest = savedrequest;
        ggastate = savedstate;
        setwinstate = savedwinstate;
        GUIenabled = 0;
        if (savedbest)
            currentbestindi = savedbest;
        // These globals may point into the solution of the test that is ending, so they are
        // cleared before the next test can follow them.
        grgroupshown = nullptr;
        grselgrpsize = 0;
        grindishown = nullptr;
        typeofdrag = 0;
        translucent3D = drawhulledges = 0;
        setgrservices(nullptr);
    }
    // groups 4 with outliers: three clusters and the unassigned genes;
    // groups 1 with outliers: no cluster at all.
    chipindi& prepared(uint16_t groups = 4, int width = 1300, int height = 700)
    {
        load(clustereddata(24, 4, 4, 5), 5, "PARdisttype Euclidean distance\n");
        // With four groups a gene's number modulo 4 is its group, so genes 3, 7 and so on to 23
        // form the last, unassigned one. Otherwise each gene goes to group 0.
        chipindi& x = classifiedmember(24, groups, true, [groups](uint32_t o) { return groups == 4 ? o % 4 : 0; });
        for (uint32_t p = 0; p < x.nbrgroups; ++p)
            x.infoat(p).visible = 1;
        winsizew = int16_t(width), winsizeh = int16_t(height);
        horzframepos = 300, vertframepos = 400;
        g.SetMainTask();
        g.win(0).AllocateWH(width, height);
        selectgrdevice(0);
        grindishown = &x;
        savedbest = currentbestindi;
        currentbestindi = &x;
        GUIenabled = 1;
        // Fixed starting values that tests count on, such as the row height of 3 in the slider
        // test.
        inst().heatrowheight = 3;
        inst().heatmaxvalue = 1.0f;
        inst().chomaxvalue = 0.5f;
        inst().dscreen = 800.0f;
        inst().perspec = 1.0f;
        // The layout comes last, when the solution, the device and the window's size are in place;
        // the header is then fitted to the same size.
        views::resizeframeto(x, width, height);
        gheader->Resize(&x, width, height);
        return x;
    }
    chipinstance& ci() const { return inst(); }
    uint16_t pixel(int x, int y)
    {
        // Flushed first so that buffered drawing reaches the image. The lock is held until the
        // pixel has been read.
        g.win(0).FlushBuffer();
        auto lock = g.win(0).LockImage();
        return lock.image().pixel(x, y);
    }
    // Looks through the whole record, so "3 on" is still found after a later "3 off".
    static bool shown(const std::string& state)
    {
        return std::find(winstates.begin(), winstates.end(), state) != winstates.end();
    }
    // Shared by the tests of the program because they are static, so the constructor resets both
    // for each test.
    static inline int redraws = 0;
    static inline std::vector<std::string> winstates;
    decltype(setwinstate) savedwinstate;
    individual* savedbest = nullptr;
    decltype(graphdisplayrequest) savedrequest;
    decltype(ggastate) savedstate;
    // Opening a solution takes the windows' sizes into these.
    kvtest::KeptGlobals windowsizes{winsizew, winsizeh, winsizewclo, winsizehclo, winsizewclcmp, winsizehclcmp,
                                    horzframepos, vertframepos};
    // Members are destroyed in reverse order: the hooks go first and reinstall the earlier ones,
    // then the windows, then windowsizes.
    WindowHost g;
    ScriptedHooks hooks;
};
