// The stock interface pictures 0..32 (check boxes, button faces, tabs,
// scroll-bar and slider parts) that the drawn widgets paint: one 16-bit sheet
// of pre-drawn parts, composed into a widget's rectangle by plain scaled
// pixel copies, so painting a widget costs a few rectangle copies.
#pragma once

#include "graphics/image16.h"

#include <array>

constexpr int kSheetWidth = 208, kSheetHeight = 160;
constexpr int kSheetRects = 56;
// The highest picture number; anything above draws nothing.
constexpr int kLastPicture = 32;

// Source rectangles of the sheet's parts, indexed 0 to 55.
const std::array<GrRect, kSheetRects>& sheetrects();

class PictureSheet {
public:
    // The program's own artwork.
    PictureSheet();
    // Any 208 x 160 artwork (other sizes are copied into a white sheet).
    explicit PictureSheet(const Image16& artwork);

    const Image16& image() const { return sheet; }
    // Composes picture 0..32 into (x1, y1, x2, y2) of dest, drawing only inside clip
    // (cut to dest's bounds); x2 and y2 are excluded edges.
    void Draw(Image16& dest, const GrRect& clip, int picture, int x1, int y1, int x2, int y2) const;

private:
    // Scales part `part` into `to` (nearest pixel).
    void copy(Image16& dest, const GrRect& clip, int part, GrRect to) const;
    Image16 sheet;
};

// Copies the `from` rectangle of src scaled to the `to` rectangle of dest,
// nearest pixel, only inside clip and dest's bounds.
void copyscaled(const Image16& src, const GrRect& from, Image16& dest, const GrRect& to, const GrRect& clip);

// The sheet the application object built at start-up, or null before (then no picture draws).
const PictureSheet* stockpictures();
void setstockpictures(const PictureSheet* sheet);
