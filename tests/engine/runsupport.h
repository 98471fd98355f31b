// Builds runs through the bootstrap and the C interface, as the shell does.
#pragma once

#include "engine/application.h"
#include "engine/cinterface.h"
#include "engine/kvalloc.h"
#include "engine/ks3main.h"
#include "engine/population.h"
#include "engine/prototypes.h"
#include "engine/rvrandom.h"
#include "support/testhost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Gives each test the same engine globals, whatever ran before it in the process, by setting them
// both before and after.
class RunFixture : public ::testing::Test {
protected:
    RunFixture() { reset(); }
    ~RunFixture() override
    {
        // The host is a member, so it outlives this body and is still there while the run and the
        // application are taken down.
        ga_cleanup();
        deleteapplication();
        setengineprototypes(engineprototypes());
        setapplicationmaker(nullptr);
        reset();
    }

    static void reset()
    {
        Seed2 = 57615761u;
        populationsizetouse = 0;
        threadconfigtouse = 0;
        threadconfiggiven = 0;
        paramfilename.clear();
        statoutfilename.clear();
        outputfilename.clear();
        runseed2set = 0;
        dosetrunseed = 0;
        gspcalling = 0;
        doinitthepop = 0;
        abortrequested = 0;
        faststoprequested = 0;
        Fastabortrequested = 0;
        GUIenabled = 0;
        ctrlCpressed = 0;
        GENPOPSAVESTEP = 0;
        kv_failalloc_countdown = 0;
    }

    // macrvga_main with the program's folder as argument 0.
    int boot(std::vector<std::string> words)
    {
        words.insert(words.begin(), "/opt/kestrivale/");
        std::vector<char*> args;
        // Pointers are taken after the insertion, which may move the strings, and stay good during
        // the call because words is a local copy.
        for (std::string& w : words)
            args.push_back(w.data());
        // The closing null is not counted: one word given makes a count of 2 and three pointers.
        args.push_back(nullptr);
        return macrvga_main(int(words.size()), args.data());
    }

    ScopedTestHost host;
};
