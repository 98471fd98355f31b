// The cluster window's display modes (the instance's `mode2d`), as the
// project file stores them.
#pragma once

#include <cstdint>

constexpr int16_t DISPLAYHEAT = 0, DISPLAY2D = 1, DISPLAY3D = 2;
