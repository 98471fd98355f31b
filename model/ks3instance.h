// The class-marking problem instance. The engine makes every run's instance
// from it; outside the class-marker mode it is the Gaussian-mixture
// clustering instance.
#pragma once

#include "model/ks2instance.h"

class ks3instance : public ks2instance {
public:
    ks3instance() = default;
    instance* newone() override;
    void cleanit() override;
};

// Creators for the engine's bootstrap.
instance* newks3instance();
