// What a class-marking page tells the clustering shown in the other graph
// windows: kept apart from the drawn widgets, whose names the model's own
// stand-ins share.
#include "model/chipindi.h"
#include "model/clusterwindow.h"

#include "engine/callbacks.h"

void cmfollowgene(unsigned long gene)
{
    if (auto* shown = dynamic_cast<chipindi*>(grindishown)) {
        shown->updaterawlist(gene, 0);
        selectgrdevice(0);
    }
}
