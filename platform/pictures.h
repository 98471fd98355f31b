// Picture services of the platform: image files written from the 16-bit
// images, the colour picker, spoken text, the application icon that shows
// the run's progress, and a scratch folder for the run of the program.
// Qt-free header for the shell.
#pragma once

#include "graphics/image16.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kvp {

// Of "PNG", "JPEG", "BMP" and "TIFF", those an image writer exists for, in that order.
std::vector<std::string> imageExportFormats();
// A JPEG writer exists (direct exports are JPEG files).
bool imageExportReady();
// Encodes the image in one of the formats above; quality 0 to 100, or -1 for the writer's default.
// False, with the writer's reason, when it cannot.
bool encodeImage(const Image16& image, const std::string& format, int quality, std::string& bytes,
                 std::string& error);
// The file name extension of a format ("jpg" for JPEG, else the name in lower case).
std::string imageExtension(const std::string& format);

// The system colour picker. Tests replace it.
class ColorPicker {
public:
    virtual ~ColorPicker() = default;
    // colour: 0x00BBGGRR in, the picker's colour out; false when cancelled.
    virtual bool pick(const std::string& prompt, uint32_t& colour) = 0;
};
ColorPicker& colorPicker();
void setColorPicker(ColorPicker* picker);

// Says the text aloud; silent without a speech engine.
void speak(const std::string& text);

// The application icon (128 x 128): one of the run state's pictures (132
// busy, 133 a result in view, 134 waiting), or the progress chart below.
void showIconPicture(int picture);

// The progress chart in tile coordinates: origin at the bottom left, y upwards.
struct TileChartFrame {
    struct Bar {
        int x;
        float top, mean, bottom;  // heights of the maximum, mean and minimum
    };
    struct Segment {
        int x, y1, y2;
    };
    bool erase = true;
    std::vector<Bar> bars;
    std::vector<Segment> ages;
    std::string generation, age, title;  // the three texts, top to bottom
};
void showIconChart(const TileChartFrame& frame);
// What the icon showed last (for checks): 0 none yet, a picture number, or 180 for the chart.
int iconShown();

// A folder of this run of the program, made on first use and removed at exit;
// ends in '/'. Empty when none can be made.
std::string sessionFolder();

} // namespace kvp
