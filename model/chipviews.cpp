// The fit colours of the distance criterion, which the scatter views fill,
// and the scatter views' publishing; until those views exist there is
// nothing to give or publish.
#include "model/chipindi.h"
#include "model/clusterwindow.h"

void chipindi::setvalcolor(long*, int*) {}

void chipindi::publish2D() {}

void chipindi::publish3DorHtml() {}
