/*
 * Reads a class-marking project, or hands any other name to the clustering's instance, and
 * registers the creators the engine makes its objects with. A project switches classmarker on and
 * keeps its path in ksppath only when its data could be read.
 */
#include "classmarker/ks3instance.h"

#include "classmarker/ks3indi.h"
#include "engine/callbacks.h"
#include "engine/prototypes.h"
#include "engine/report.h"
#include "engine/runflags.h"
#include "model/data/dataset.h"

instance* ks3instance::newone()
{
    ks3instance* c = new ks3instance;
    c->size = sizeof(ks3instance);
    return c;
}

bool ks3instance::readinstance(const char* name, unsigned char statmode, population* pop, char flag)
{
    ksppath.clear();
    if (!name || !iskspname(name))
        return ks2instance::readinstance(name, statmode, pop, flag);
    ksgpath.clear();
    // A project is a class-marking window whatever the mode asked for.
    classmarker = 1;
    ksppath = name;
    if (readcsvdata(name, nullptr, 2))
        return true;
    // Withdrawn on failure, so that ks3indi::savesolutiondirect() does not save over a project
    // that was never read.
    ksppath.clear();
    if (!readfailureshown)
        message(0, "Invalid data format.");
    return false;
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
