// The progress chart of the application icon: the fitness range and the age
// of the last 128 generations, scrolling in from the right edge. Fixed-size
// histories shifted in place; reset each time data are opened.
#pragma once

#include "platform/pictures.h"

#include <cstdint>
#include <string>

class TileChart {
public:
    static constexpr int kColumns = 128;

    TileChart() { Reset(); }
    void Reset();
    // One generation's report: shifts the histories and fills frame with what
    // to draw. values: maximum, mean and minimum of the population's fitness,
    // or null. False (nothing changed) for generation 0.
    bool Update(unsigned char erase, int age, int maxage, int generation, const float* values,
                const std::string& runtitle, const std::string& datatitle, kvp::TileChartFrame& frame);

    int FirstValid() const { return firstvalid; }

private:
    int32_t ages[kColumns];
    float fitness[kColumns][3];
    int firstvalid;
    float minimum, maximum;
};
