// The options the publishing dialogs remember from one run to the next. The
// shell's preferences object holds them (and keeps them in its file); the
// dialogs reach them here.
#pragma once

#include <cstdint>

struct publishprefs {
    // The save dialog of the cluster window (section "SaveClusterDialog").
    int8_t scdusecomma = 0, scdusetab = 1, scdunasscb = 1, scdcbresults = 1, scdcbraw = 1, scdcbused = 0;
};

// The shell installs the preferences object's; null when there is none.
extern publishprefs* (*publishpreferences)();
// The options in force: the preferences object's, else defaults kept for the run.
publishprefs& publishoptions();
