// A clustering of the loaded genes built from a classification, as the
// views' tests need one: gene o goes to cluster clusterof(o); with
// outliers, the last of the `groups` clusters holds the unassigned genes.
#pragma once

#include "engine/population.h"
#include "model/distance/chipindi.h"
#include "views/clusterwindow.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

inline chipindi& classifiedmember(uint32_t genes, uint16_t groups, bool outliers,
                                  const std::function<uint32_t(uint32_t)>& clusterof)
{
    std::vector<classitem> items;
    for (uint32_t o = 0; o < genes; ++o) {
        const uint32_t c = clusterof(o);
        items.push_back({o, c, 1.0f, uint8_t(outliers && c + 1 == groups)});
    }
    classstr c;
    c.items = items.data();
    c.nbritems = genes;
    c.nbrgroups = groups;
    c.hasoutliergroup = outliers ? 1 : 0;
    EXPECT_TRUE(static_cast<chipindi*>(currentpopulation->bestcopy)->prepare4createnewpop(&c, 0));
    chipindi& y = *static_cast<chipindi*>(currentpopulation->indis[0]);
    y.acquirethreaddata();
    EXPECT_TRUE(y.finishcreatenewpop(&c, 0));
    return y;
}
