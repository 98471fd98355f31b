#include "classmarker/ks3instance.h"

#include "classmarker/ks3indi.h"
#include "engine/prototypes.h"

instance* ks3instance::newone()
{
    ks3instance* c = new ks3instance;
    c->size = sizeof(ks3instance);
    return c;
}

void ks3instance::cleanit()
{
    delete this;
}

instance* newks3instance()
{
    ks3instance* c = new ks3instance;
    c->size = sizeof(ks3instance);
    return c;
}

void installclassmarkerprototypes()
{
    setengineprototypes({newks3fitness, newks3indi, newks3instance, newks3info, freeks3info});
}
