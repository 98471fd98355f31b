// A headless host for tests: captures the log, records what was asked and
// answers from a script; restores the previous host when it goes away.
#pragma once

#include "engine/headless.h"

struct ScopedTestHost : HeadlessHost {
    ScopedTestHost() : previous(&macApp.get())
    {
        SetLogStream(nullptr, false);
        SetReportStream(nullptr);
        CaptureLog(true);
        macApp.set(this);
    }
    ~ScopedTestHost() override { macApp.set(previous); }
    ShellHost* previous;
};
