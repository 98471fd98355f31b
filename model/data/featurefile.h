// Feature files: a text header whose first line is "STRUT_1A", then frames
// of single-precision numbers stored least significant byte first. Each
// frame becomes one object of the loaded data set, each dimension a measure.
// The reader itself is chipcore::readbabeldata.
#pragma once

#include <cstdint>
#include <cstring>

// The first line that marks a feature file.
constexpr const char* FEATUREFILEMARK = "STRUT_1A";

// A number of a frame from its four bytes, least significant first, whatever
// the byte order of the machine.
inline float featurefloat(const unsigned char* b)
{
    const uint32_t bits = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    float v;
    memcpy(&v, &bits, sizeof v);
    return v;
}
