// The frame of the 3-D views: the far walls of the cube with their grids and
// arrowheads, and the three axes with their arrows. View coordinates: x and
// y from -300 to 300, z from 500 to 1100 around the depth centre 800.
#pragma once

class Render3D;

namespace views {

// Axes a drawn wall makes visible: Z, Y, X.
constexpr int kCubeEnableZ = 1, kCubeEnableY = 2, kCubeEnableX = 4;

// The walls whose centre lies deeper than 750; the axes they make visible.
int drawcubewalls(Render3D& r, int yoff);
// Axis k (0 Z, 1 Y, 2 X): its line and two arrowheads in its colour; the
// projected tip goes to (*tx, *ty).
void drawcubeaxis(Render3D& r, int yoff, int k, int* tx, int* ty);
// The enable bit and the colour of axis k.
int cubeaxisenable(int k);
unsigned cubeaxiscolour(int k);

}  // namespace views
