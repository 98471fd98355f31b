#include "views/viewhooks.h"

#include "model/chipindi.h"
#include "model/clusterwindow.h"
#include "views/clusterframe.h"
#include "views/drawhelp.h"

namespace {

void blankscene()
{
    views::fillbar(0, frameheaderheight(), winsizew, winsizeh - framefooterheight(), 0xFFFFFF);
}

}  // namespace

void ClusterViewHooks::Display2D(chipindi* indi, int sx, int sy, char fast)
{
    if (!indi) {
        blankscene();
        return;
    }
    indi->display2Dgroup(short(sx), short(sy), fast);
}

void ClusterViewHooks::Display3D(chipindi* indi, int sx, int sy, int sz, char fast)
{
    if (!indi) {
        blankscene();
        return;
    }
    indi->display3Dgroup(short(sx), short(sy), short(sz), fast, 0, nullptr, 0);
}

void ClusterViewHooks::DisplayStripMove(chipindi* indi)
{
    if (indi)
        indi->displaystripmove();
}

void ClusterViewHooks::BestPointOfView(chipindi* indi, char flag)
{
    if (indi)
        indi->bestpointofview(flag);
}

namespace {
ClusterViewHooks neutral;
ClusterViewHooks* installed = &neutral;
}  // namespace

ClusterViewHooks& viewhooks() { return *installed; }

void setviewhooks(ClusterViewHooks* hooks) { installed = hooks ? hooks : &neutral; }
