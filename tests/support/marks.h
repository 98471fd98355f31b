// Values many tests write into their fixtures.
#pragma once

#include <cstdint>

namespace kvtest {

// The mark of a missing measure in the program's tables.
constexpr float M = 1e30f;
// White in the windows' 16-bit pixels.
constexpr uint16_t kWhite = 0x7FFF;

} // namespace kvtest
