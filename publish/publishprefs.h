// What the heat-map publisher remembers from one run to the next. The
// application's preferences object holds it (section "SaveHeatMapSection");
// the publisher reaches it through publishpreferences, which the shell
// installs.
#pragma once

#include <cstdint>

struct publishprefs {
    int32_t shmslidex = 12, shmslidey = 12, shmslidesep = 5, shmslidename = 80, shmslidedescr = 200,
            smhslidelegend = 200;
    int8_t shmusegrid = 1, shmshowoutliers = 1, shmshowdescription = 1, shmshowname = 1, shmusecolscheme = 0,
           shmshowcolschemelegend = 1;
};

// The application's options, or null when there are none (headless).
extern publishprefs* (*publishpreferences)();
