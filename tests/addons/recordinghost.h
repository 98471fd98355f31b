// An add-ons host that records the programs it is asked to run and plays
// them from a function instead of starting anything.
#pragma once

#include "addons/addoncommand.h"

#include <functional>
#include <string>
#include <vector>

struct RecordingHost : AddOnHost {
    RecordingHost() { setaddonhost(this); }
    ~RecordingHost() override { setaddonhost(nullptr); }
    std::string privatefolder() override { return folder; }
    bool canwait() override { return idle; }
    AddOnEnd runandwait(const AddOnCommand& c) override
    {
        ran.push_back(c);
        if (program)
            return program(c);
        return end;
    }
    bool startdetached(const AddOnCommand& c, std::string& why) override
    {
        detached.push_back(c);
        why = "missing";
        return startable;
    }
    std::string folder;
    bool idle = true, startable = true;
    AddOnEnd end{AddOnEnd::How::ended, 0, ""};
    std::function<AddOnEnd(const AddOnCommand&)> program;
    std::vector<AddOnCommand> ran, detached;
};
