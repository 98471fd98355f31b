// A database root with an organism, explorer preferences kept in memory, and
// a dialog host that runs the browser dialogs from a script.
#pragma once

#include "datasets/projectdb.h"
#include "dbfixture.h"
#include "dialogtesthost.h"

#include <string>

// The explorer preferences as a file would keep them: Save copies the
// fields to the "file", Load copies them back.
struct MemoryPrefs : DirExpPrefs {
    int LoadDirExpPreferences() override
    {
        proexppathname = filedroot, proexpselectedorganism = filedorganism;
        return 1;
    }
    int SaveDirExpPreferences() override
    {
        filedroot = proexppathname, filedorganism = proexpselectedorganism;
        ++saves;
        return 0;
    }
    std::string filedroot, filedorganism;
    int saves = 0;
};

class BrowserTest : public DbTestT<DialogTestHost> {
protected:
    BrowserTest()
    {
        root = dir + "R/";
        folder("R/Mouse");
        prefs.filedroot = root;
        prefs.filedorganism = "Mouse";
        current = &prefs;
        setdatabasehooks(&hooks);
    }
    ~BrowserTest() override
    {
        setdatabasehooks(nullptr);
        current = nullptr;
    }
    std::string mouse() const { return root + "Mouse/"; }

    static inline MemoryPrefs* current = nullptr;
    MemoryPrefs prefs;
    struct Prefs : DatabaseHooks {
        DirExpPrefs* preferences() override { return current; }
    } hooks;
    std::string root;  // ends with '/'
};
