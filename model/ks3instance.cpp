/*
 * Allocates class-marking instances with new, records their byte size in them, and deletes them
 * through cleanit.
 */
#include "model/ks3instance.h"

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
