// The rounds of a mild mutation, shared by both criteria: each round moves
// a random quarter of the genes to their runner-up cluster and refits; the
// rounds accumulate until the clustering is new to the population, and a
// round that moves nobody, or too many rounds, restart the individual.
// The criterion gives its own steps:
//   runnerups()    every gene's runner-up into outgid
//   takes(t)       whether a gene may move to cluster t
//   begin(), end() around the round's moves
//   refit()        the clustering after them
#pragma once

#include "engine/population.h"
#include "engine/rvrandom.h"
#include "model/distance/chipindi.h"

#include <cstring>

// saved: the individual as it was; orderword: the word scratch that holds
// the round's gene order.
template <class Steps>
void mildrounds(chipindi& x, const individual& saved, int orderword, Steps&& steps)
{
    uint32_t& s = x.seedword();
    for (unsigned round = 0;; ++round) {
        if (x.faststop())
            break;
        if (round == MILDMUTATEROUNDS) {
            x.initindi(-1);
            break;
        }
        x.acquirethreaddata();
        steps.runnerups();
        uint32_t* order = x.wordscratch(orderword);
        memcpy(order, x.objorder, size_t(x.nbrobj) * sizeof *order);
        permute(order, x.nbrobj, s);
        unsigned moved = 0;
        steps.begin();
        for (uint32_t i = 0; i < x.nbrobj / 4; ++i) {
            const uint32_t o = order[i], t = x.outgid[o].grp;
            if (t == NOCLUSTER || t == x.objgroup[o] || !steps.takes(t))
                continue;
            x.grouptab[t].put(o);
            ++moved;
        }
        steps.end();
        if (moved == 0) {
            x.initindi(-1);
            break;
        }
        steps.refit();
        if (!(x == saved) && (!x.pop || x.pop->unique(&x, 0)))
            break;
    }
    x.eval(255);
}
