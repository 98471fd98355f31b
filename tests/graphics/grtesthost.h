// A test host that owns the ten graph windows, answers SecWindow() with them
// and records what reaches the dialog device, the request slot and the
// application object's press hooks.
#pragma once

#include "engine/callbacks.h"
#include "graphics/graphwindows.h"
#include "graphics/grservices.h"
#include "linkclock.h"
#include "support/testhost.h"

#include <array>
#include <mutex>
#include <string>
#include <vector>

// It registers itself as the application link for as long as it lives and clears the slot when it
// goes, so two of them must not overlap. Commands are kept in order; the menu and pop-up calls are
// just counted.
struct RecordingLink : GrAppLink {
    RecordingLink() { setgrapplink(this); }
    ~RecordingLink() override { setgrapplink(nullptr); }
    bool IsRunning() override { return running; }
    void ObeyCommand(int command) override { commands.push_back(command); }
    void WindowsMenuChanged() override { ++menuchanges; }
    void CleanPopUp() override { ++cleanpopups; }
    uint32_t TickCount() override { return ticks; }
    bool running = false;
    std::vector<int> commands;
    int menuchanges = 0, cleanpopups = 0;
    kvtest::LinkClock clock{1000};
    // A test moves the time by writing here. It refers into clock, which is declared first and so
    // exists when this is bound.
    uint32_t& ticks = clock.ticks;
};

// The host owns the windows and answers for the application. The link is a member, so it is
// registered before the constructor body creates the windows.
struct GraphTestHost : ScopedTestHost {
    GraphTestHost()
    {
        // The menu and the pop-up state live outside the host, so what an earlier test left there
        // has to be cleared.
        grwindowsmenu().Clear();
        grpopupstate() = GrPopupState{};
        for (int n = 0; n < kGraphWindows; ++n)
            windows[size_t(n)] = CreateGraphWindow(n);
    }
    // Numbers outside the range give null, while win() does no check and needs a valid number.
    SecWinBase* SecWindow(int n) override { return n >= 0 && n < kGraphWindows ? windows[size_t(n)].get() : nullptr; }
    SecWin& win(int n) { return *windows[size_t(n)]; }

    // Request slot: a worker's hand-over is recorded, the main task's runs.
    void RequestAllocateWH(int window, int w, int h) override
    {
        // A worker's request is not carried out, so a test sees its text in the record but no
        // change in the window.
        if (!IsMainTask())
            record(kv_format("request 11 %d %d %d", window, w, h));
        else
            win(window).AllocateWH(w, h);
    }
    void RequestWinTitle(int window, const char* title) override
    {
        if (!IsMainTask())
            record(kv_format("request 20 %d %s", window, title));
        else
            win(window).SetWinTitle(title);
    }
    // The press hooks of the application object.
    char GraphsLive() override { return live; }
    bool RunAsks() override { return asks; }
    // Entering and leaving must balance: the count is back at 0 when every entry has had its exit.
    void EnterGrCrit() override { ++grcrit; }
    void ExitGrCrit() override { --grcrit; }
    void BeginPress(int window, int x, int y) override { record(kv_format("press %d %d %d", window, x, y)); }
    void ShowClickHint(int window, const char* text) override { record(kv_format("hint %d %s", window, text)); }
    void ShowHelpPage(const char* path) override { record(std::string("help ") + path); }

    void DialogDrawLine(int x1, int y1, int x2, int y2) override { record(kv_format("line %d %d %d %d", x1, y1, x2, y2)); }
    void DialogDrawAntiLine(int, int, int, int, char) override { record("antiline"); }
    void DialogSetColor(uint32_t c) override { record(kv_format("color %06X", c)); }

    void record(const std::string& s)
    {
        // Workers record too, so the list is changed under the lock.
        std::lock_guard<std::mutex> lock(m);
        calls.push_back(s);
    }
    std::vector<std::string> taken()
    {
        std::lock_guard<std::mutex> lock(m);
        // The list is moved out while the lock is held and is left empty, so the next call returns
        // just what came after this one.
        return std::move(calls);
    }

    char live = 1;
    bool asks = false;
    int grcrit = 0;
    RecordingLink link;
    // Declared after link, so the windows are destroyed while the link is still registered.
    std::array<std::unique_ptr<SecWin>, kGraphWindows> windows;
    std::mutex m;
    std::vector<std::string> calls;
};
