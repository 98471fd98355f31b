// The cluster window's display modes (the instance's `mode2d`), as the
// project file stores them.
#pragma once

#include <cstdint>

enum class DisplayMode : int16_t { heat = 0, twod = 1, threed = 2 };
constexpr DisplayMode DISPLAYHEAT = DisplayMode::heat, DISPLAY2D = DisplayMode::twod, DISPLAY3D = DisplayMode::threed;

// The vertical scale of the heat mode's profiles (the instance's
// `biggraphmode`): the data's extreme, the cluster's own, or the user's
// value; 0 before the first preparation.
constexpr unsigned char SCALENORM = 1, SCALECLUSTER = 2, SCALEUSER = 3;
