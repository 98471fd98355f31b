// A headless host for tests: captures the log, records what was asked and
// answers from a script; restores the previous host when it goes away.
#pragma once

#include "engine/headless.h"

struct ScopedTestHost : HeadlessHost {
    ScopedTestHost() : previous(macApp)
    {
        SetLogStream(nullptr, false);
        SetReportStream(nullptr);
        CaptureLog(true);
        macApp = this;
    }
    ~ScopedTestHost() override { macApp = previous; }
    ShellHost* previous;
};
