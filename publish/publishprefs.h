// The options the publishing dialogs remember from one run to the next. The
// shell's preferences object holds them (and keeps them in its file); the
// dialogs reach them here.
#pragma once

#include <cstdint>

struct publishprefs {
    // The save dialog of the cluster window (section "SaveClusterDialog").
    int8_t scdusecomma = 0, scdusetab = 1, scdunasscb = 1, scdcbresults = 1, scdcbraw = 1, scdcbused = 0;
    // The heat-map publisher's sliders and boxes (section "SaveHeatMapSection").
    int32_t shmslidex = 12, shmslidey = 12, shmslidesep = 5, shmslidename = 80, shmslidedescr = 200,
            smhslidelegend = 200;
    int8_t shmusegrid = 1, shmshowoutliers = 1, shmshowdescription = 1, shmshowname = 1, shmusecolscheme = 0,
           shmshowcolschemelegend = 1;
    // The class-marking window's save dialog (section "ClassMarkingSaveDialog").
    int8_t scmdcsvincludeused = 0, scmdcsvincluderejected = 0, scmdcsvusenormalized = 1, scmdincludeaddmarkers = 0;
};

// The preferences object's, installed by the shell.
class PublishPrefsHooks {
public:
    virtual ~PublishPrefsHooks() = default;
    // Null when there is none.
    virtual publishprefs* preferences() { return nullptr; }
};
PublishPrefsHooks& publishprefshooks();
void setpublishprefshooks(PublishPrefsHooks* hooks);
// The options in force: the preferences object's, else defaults kept for the run.
publishprefs& publishoptions();
