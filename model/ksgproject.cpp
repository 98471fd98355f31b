// The clustering project file (".ksg").
#include "model/chipcore.h"

int chipcore::loadKSGParam(const char*)
{
    return 1;
}
