// The grouping crossover works on whole groups: a child is a copy of one
// parent into which a segment of the other parent's group list is injected
// with the donor groups' statistics. Groups of the copy that lose objects
// are marked damaged; repairing them is the problem's postcross.
#include "engine/groupoide.h"

#include "engine/population.h"
#include "engine/report.h"
#include "engine/runflags.h"
#include "engine/rvrandom.h"

namespace {
bool faststop()
{
    return stoppending();
}
} // namespace

void groupoide::crossover(individual& p2, individual& c1, individual& c2)
{
    if (faststop())
        return;
    groupoide& other = static_cast<groupoide&>(p2);
    groupoide& child1 = static_cast<groupoide&>(c1);
    groupoide& child2 = static_cast<groupoide&>(c2);
    uint32_t& s = child1.seedword();
    printwork("** Cross1");
    const uint32_t a = rvrandom(s, nbrgroups);
    const uint32_t b = rvrandom(s, nbrgroups);
    if (!faststop()) {
        const uint32_t pos = rvrandom(s, other.nbrgroups);
        bestcomplement(other, child1, a, b, pos, 1);
    }
    uint32_t a2 = 0, b2 = 0;
    if (!faststop()) {
        printwork("** Cross2");
        a2 = rvrandom(s, other.nbrgroups);
        b2 = rvrandom(s, other.nbrgroups);
    }
    // The second child takes the other parent's segment where the first
    // child's segment began in this parent.
    if (!faststop())
        other.bestcomplement(*this, child2, a2, b2, a, 1);
}

bool groupoide::bestcomplement(groupoide& receiver, groupoide& child, unsigned long a, unsigned long b,
                               unsigned long pos, char)
{
    onechild(receiver, child, a, b, pos);
    if (pop)
        pop->unique(&child, 0);
    return true;
}

void groupoide::onechild(groupoide& receiver, groupoide& child, unsigned long a, unsigned long b, unsigned long pos)
{
    child.acquirethreaddata();
    injectstats(a, b);
    child = receiver;
    child.preparegroupok4cross(nullptr);
    for (uint32_t g = 0; g < child.groupslots; ++g) {
        group& grp = child.grouptab[g];
        grp.injected = 0;
        grp.damaged = grp.contents->info->groupok4cross() ? 0 : 1;
    }
    preparegroupok4cross(&child);

    // The segment is walked backwards and each group goes in at the place
    // the previous one took, so the donor's order a..b comes out in the child.
    uint32_t injections = 0;
    if (a < nbrgroups && b < nbrgroups) {
        for (unsigned long k = b;; k = k ? k - 1 : nbrgroups - 1) {
            const groupcontents& r = conttab[k];
            if (r.info->groupok4cross()) {
                if (pos > child.nbrgroups)
                    pos = child.nbrgroups;
                const uint32_t g = child.inject(uint32_t(pos), r.group->grpsize, r.slice, r.info);
                pos = child.grouptab[g].contsidx();
                ++injections;
            }
            if (k == a)
                break;
        }
    }
    if (injections == 0)
        wrkwritef("No inject");
    child.eval(255);
    child.postcross(this, &receiver);
}
