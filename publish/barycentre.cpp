#include "publish/barycentre.h"

#include "engine/report.h"

void openbarycentregraph(chipindi* solution)
{
    if (!solution)
        return;
    message(-1, "The barycenter graph is not available yet.");
}
