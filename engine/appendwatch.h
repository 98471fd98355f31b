// Whether a text built in many appends lost one for want of memory: every
// BHString append that could not grow its buffer is counted, per thread,
// and a watch set before the text is built tells whether the count moved.
#pragma once

#include <cstdint>

// Failed BHString appends of the calling thread so far.
uint64_t bhstringappendfailures();

class AppendWatch {
public:
    AppendWatch() : start(bhstringappendfailures()) {}
    bool lost() const { return bhstringappendfailures() != start; }

private:
    uint64_t start;
};
