// A test host that owns the ten graph windows, answers SecWindow() with them
// and records what reaches the dialog device and the request slot.
#pragma once

#include "engine/callbacks.h"
#include "graphics/graphwindows.h"
#include "graphics/grservices.h"
#include "support/testhost.h"

#include <mutex>
#include <string>
#include <vector>

struct RecordingLink : GrAppLink {
    bool GraphsLive() override { return live; }
    bool IsRunning() override { return running; }
    void ObeyCommand(int command) override { commands.push_back(command); }
    void WindowsMenuChanged() override { ++menuchanges; }
    void SetSleepTime(int ticks) override { sleep = ticks; }
    void CleanPopUp() override { ++cleanpopups; }
    uint32_t TickCount() override { return ticks; }
    bool live = true, running = false;
    std::vector<int> commands;
    int menuchanges = 0, sleep = 20, cleanpopups = 0;
    uint32_t ticks = 1000;
};

struct GraphTestHost : ScopedTestHost {
    GraphTestHost() : windows(&link) {}
    SecWinBase* SecWindow(int n) override { return windows.Window(n); }
    SecWin& win(int n) { return *windows.Window(n); }

    void DialogDrawLine(int x1, int y1, int x2, int y2) override { record(kv_format("line %d %d %d %d", x1, y1, x2, y2)); }
    void DialogDrawAntiLine(int, int, int, int, char) override { record("antiline"); }
    void DialogSetColor(uint32_t c) override { record(kv_format("color %06X", c)); }
    int PostGrAllocate(int window, int w, int h) override
    {
        if (!handover)
            return 0;
        record(kv_format("request 11 %d %d %d", window, w, h));
        return 1;
    }
    int PostGrTitle(int window, const char* title) override
    {
        if (!handover)
            return 0;
        record(kv_format("request 20 %d %s", window, title));
        return 1;
    }
    void ShowHelpPage(const char* path) override { record(std::string("help ") + path); }

    void record(const std::string& s)
    {
        std::lock_guard<std::mutex> lock(m);
        calls.push_back(s);
    }
    std::vector<std::string> taken()
    {
        std::lock_guard<std::mutex> lock(m);
        return std::move(calls);
    }

    bool handover = false;
    RecordingLink link;
    GraphWindows windows;
    std::mutex m;
    std::vector<std::string> calls;
};
