#include "views/clusterpanes.h"

#include "engine/report.h"
#include "views/clusterwindow.h"

int16_t winsizew = 600, winsizeh = 730;
int16_t winsizewclo = 300, winsizehclo = 300;
int16_t winsizewclcmp = 800, winsizehclcmp = 800;
int32_t horzframepos = 136, vertframepos = 425;
uint32_t nbrattribtypes = 0;
unsigned char drawtaskcurves = 0;

ExpTreePane* (*maketreepane)(int window) = [](int window) { return new ExpTreePane(window); };

void (*showsavedialog)(chipindi& solution) = [](chipindi&) {
    message(-1, "Saving from the cluster window is not available in this version.");
};

void (*showcmpublish)(Display3& page) = [](Display3&) {
    message(0, "Publishing the class-marking results\nis not available in this version.");
};

int (*showcmpage3d)(Display3& page) = [](Display3&) { return 1; };
