// The clustering core without an engine instance: the readers' own object count.
#pragma once

#include "model/instance/chipcore.h"

#include <cstdint>

struct fuzzchip : chipcore {
    uint32_t genes = 0;
    void setobjcount(uint32_t n) override { genes = n; }
    uint32_t objcount() const override { return genes; }
};
