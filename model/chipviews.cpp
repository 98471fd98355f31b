// The scatter views' publishing; until the publisher exists there is
// nothing to publish.
#include "model/chipindi.h"
#include "model/clusterwindow.h"

void chipindi::publish2D() {}

void chipindi::publish3DorHtml() {}
