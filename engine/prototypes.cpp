/*
 * Keeps one table of creator functions that starts out holding the toy grouping problem's.
 * Installing rewrites the whole table, so a second call drops whatever the first one put in and
 * leaves nothing behind from it.
 */
#include "engine/prototypes.h"

#include "engine/fitness.h"
#include "engine/toygrouping.h"

groupinfo* ginfoproto = nullptr;

namespace {
FITTYPE* toyfitness()
{
    return new DMINfitness;
}

individual* toyindividual()
{
    return new toygroupindi;
}

instance* toyinst()
{
    return new toygroupinstance;
}

engineprototypes toycreators()
{
    engineprototypes p;
    p.newfitness = toyfitness;
    p.newindividual = toyindividual;
    p.newinstance = toyinst;
    p.newginfo = newtoygroupinfo;
    p.freeginfo = freetoygroupinfo;
    return p;
}

engineprototypes creators = toycreators();
} // namespace

void setengineprototypes(const engineprototypes& c)
{
    const engineprototypes toy = toycreators();
    creators.newfitness = c.newfitness ? c.newfitness : toy.newfitness;
    creators.newindividual = c.newindividual ? c.newindividual : toy.newindividual;
    creators.newinstance = c.newinstance ? c.newinstance : toy.newinstance;
    // The toy's solutions need the toy's statistics; a problem's own
    // solutions get only the statistics it names.
    const bool toystats = !c.newginfo && !c.newindividual;
    // Both statistics entries switch on the same test, so the toy's release function is never
    // paired with another problem's creator. A caller naming only newindividual gets null for
    // both.
    creators.newginfo = toystats ? toy.newginfo : c.newginfo;
    creators.freeginfo = toystats ? toy.freeginfo : c.freeginfo;
}

const engineprototypes& getengineprototypes()
{
    return creators;
}
