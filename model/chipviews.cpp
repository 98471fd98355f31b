// The fit colours of the distance criterion, which the scatter views fill;
// until they exist there are none to give.
#include "model/chipindi.h"
#include "model/clusterwindow.h"

void chipindi::setvalcolor(long*, int*) {}
