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
    creators.newginfo = c.newginfo;
    creators.freeginfo = c.freeginfo;
}

const engineprototypes& getengineprototypes()
{
    return creators;
}
