// Qt views of the graph windows' 16-bit images: the same memory seen as a
// QImage of format RGB555 (no copy), and the Qt-backed drawing services.
#pragma once

#include "graphics/grservices.h"
#include "graphics/image16.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>

// The image's pixels as a QImage; valid while the image lives and keeps its size.
QImage qimageview(Image16& image);
QImage qimageview(const Image16& image);
inline QRect qrect(const GrRect& r) { return QRect(r.x1, r.y1, r.x2 - r.x1, r.y2 - r.y1); }
inline GrRect grrect(const QRect& r) { return GrRect{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }
inline QColor qcolor(GrColor c) { return QColor(c.red >> 8, c.green >> 8, c.blue >> 8); }
// The engine's texts are UTF-8, or Latin-1 when they are not valid UTF-8.
QString qtext(const char* text);
// The 10-pixel system font in the style (bit 0 bold, bit 1 italic; bit 2: the
// fixed-pitch system font of 12 pixels).
QFont grsystemfont(char style);

class QtGrServices : public GrServices {
public:
    void DrawString(Image16& image, const GrRect& clip, const char* text, int x, int y, GrColor pen,
                    char style) override;
    int StringWidth(const char* text, char style) override;
    void DrawStringVert(Image16& image, const GrRect& clip, const char* text, int x, int y, GrColor pen) override;
    void AntiLine(Image16& image, const GrRect& clip, int x1, int y1, int x2, int y2, int width,
                  GrColor pen) override;
    bool KeyIsDown(unsigned short keycode) override;
    bool ButtonIsDown() override;
};
