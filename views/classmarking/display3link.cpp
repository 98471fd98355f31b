// What a class-marking page tells the clustering shown in the other graph
// windows: kept apart from the drawn widgets, whose names the cluster
// window's stand-ins share.
#include "engine/callbacks.h"
#include "model/distance/chipindi.h"
#include "views/clusterwindow.h"
#include "views/solutionview.h"

void cmfollowgene(unsigned long gene)
{
    if (auto* shown = dynamic_cast<chipindi*>(grindishown)) {
        views::updaterawlist(*shown, gene, 0);
        selectgrdevice(0);
    }
}
