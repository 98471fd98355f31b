#include "views/viewhooks.h"

#include "model/clusterwindow.h"
#include "views/clusterframe.h"
#include "views/drawhelp.h"

namespace {

void blankscene()
{
    views::fillbar(0, frameheaderheight(), winsizew, winsizeh - framefooterheight(), 0xFFFFFF);
}

}  // namespace

void ClusterViewHooks::Display2D(chipindi*, int, int, char) { blankscene(); }
void ClusterViewHooks::Display3D(chipindi*, int, int, int, char) { blankscene(); }

namespace {
ClusterViewHooks neutral;
ClusterViewHooks* installed = &neutral;
}  // namespace

ClusterViewHooks& viewhooks() { return *installed; }

void setviewhooks(ClusterViewHooks* hooks) { installed = hooks ? hooks : &neutral; }
