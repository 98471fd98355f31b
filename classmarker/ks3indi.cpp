/*
 * Creates the solution, fitness and cluster-statistics objects of a run and switches a few of
 * their operations on the global classmarker. The creators and newone() both record the derived
 * class's own size in the object, and cleanit() deletes it, so each object must come from new.
 * With classmarker set, fitnesses compare by value alone and saving goes through the class-marking
 * window; otherwise the ks2 base classes answer.
 */
#include "classmarker/ks3indi.h"

#include "classmarker/cmwindow.h"
#include "engine/report.h"
#include "model/data/dataset.h"
#include "model/instance/chipinstance.h"

#include <string>

namespace {
double valueof(const FITTYPE& f)
{
    return static_cast<const Dfitness&>(f).value;
}
} // namespace

groupinfo* ks3info::newone()
{
    ks3info* c = new ks3info;
    c->infosize = sizeof(ks3info);
    return c;
}

void ks3info::cleanit()
{
    delete this;
}

groupinfo* newks3info()
{
    ks3info* c = new ks3info;
    c->infosize = sizeof(ks3info);
    return c;
}

void freeks3info(groupinfo* info)
{
    if (info)
        info->cleanit();
}

FITTYPE* ks3fitness::newone()
{
    ks3fitness* c = new ks3fitness;
    c->size = sizeof(ks3fitness);
    return c;
}

bool ks3fitness::operator<(const FITTYPE& other) const
{
    return classmarker ? value < valueof(other) : ks2fitness::operator<(other);
}

bool ks3fitness::operator>(const FITTYPE& other) const
{
    return classmarker ? value > valueof(other) : ks2fitness::operator>(other);
}

FITTYPE* newks3fitness()
{
    ks3fitness* c = new ks3fitness;
    c->size = sizeof(ks3fitness);
    return c;
}

ks3indi::ks3indi()
{
    // The base constructor has already made a fitness; one of another type is released and
    // replaced, so that comparisons follow the class-marker rule.
    if (!dynamic_cast<ks3fitness*>(fitness)) {
        fitness->cleanit();
        fitness = new ks3fitness;
    }
}

individual* ks3indi::newone()
{
    ks3indi* c = new ks3indi;
    c->size = sizeof(ks3indi);
    return c;
}

void ks3indi::cleanit()
{
    delete this;
}

individual* newks3indi()
{
    ks3indi* c = new ks3indi;
    c->size = sizeof(ks3indi);
    return c;
}

void ks3indi::localassign(const individual& source)
{
    ks2indi::localassign(source);
    // A source of another type leaves markerflag as it was.
    if (const ks3indi* s = dynamic_cast<const ks3indi*>(&source))
        markerflag = s->markerflag;
}

bool ks3indi::beforesavesolution()
{
    if (!classmarker)
        return ks2indi::beforesavesolution();
    cmsavedialog().show(*this);
    return false;
}

bool ks3indi::savesolutiondirect()
{
    if (!classmarker)
        return ks2indi::savesolutiondirect();
    const chipinstance* ci = chipinst();
    if (!ci || ci->ksppath.empty()) {
        beforesavesolution();
        return true;
    }
    const std::string path = ci->ksppath;
    if (cmwindow().saveproject(path.c_str()))
        message(0, "Project %s saved", path.c_str());
    else
        message(0, "Error while saving %s", path.c_str());
    // True after a failed save too: the message is the only sign of it.
    return true;
}

