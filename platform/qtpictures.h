// The program's pictures drawn in code (Qt side): the tool buttons' faces and
// the application icon's pictures.
#pragma once

#include "platform/pictures.h"

#include <QIcon>
#include <QImage>

namespace kvp {

// Tool button faces 200 to 215 (even numbers enabled, the next number
// disabled) and 216/217 for the project explorer; size x size pixels.
QImage buttonPicture(int resource, int size);
// A button's icon: the enabled face, and the disabled one for its disabled state.
QIcon buttonIcon(int resource, int size);
// Application icon pictures 132, 133 and 134, 128 x 128 (129 draws as 134).
QImage iconPicture(int picture);
// Draws the progress chart into a 128 x 128 image (over what it shows unless the frame erases).
void drawChart(QImage& image, const TileChartFrame& frame);

} // namespace kvp
