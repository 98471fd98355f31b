// A clustering whose first member's cluster statistics the tests look into.
#pragma once

#include "clusterfixture.h"

class Statistics : public ClusterTest {
protected:
    // Euclidean distances on values as read.
    void loadeuclid(const std::string& csv, uint32_t k = 1)
    {
        load(csv, k, "PARdisttype Euclidean distance\n");
        x = &member(0);
        x->acquirethreaddata();
    }
    chipinfo& info(uint32_t pos) const { return x->infoat(pos); }
    chipindi* x = nullptr;
};
