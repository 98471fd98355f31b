// A test point of the jobs run side by side: each job, once it has its
// slot, reports that it starts. The default goes straight on; a test may
// hold a job back there so that the later jobs of its phase meet it
// unfinished however the machine schedules them.
#pragma once

#include <cstdint>

class SideJobStart {
public:
    virtual ~SideJobStart() = default;
    // Job j of the phase (in table order) starts now.
    virtual void starting(uint32_t job);
};

// Null puts the default back.
void setsidejobstart(SideJobStart* start);
