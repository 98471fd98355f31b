// Drawing pieces shared by the database's lists: a framed cell, text in a
// colour (bold or drawn twice), and the coloured badge of a file kind.
// Colours are 0x00BBGGRR; everything draws on the current device.
#pragma once

// A bar from (x1, y1) to (x2, y2), framed in one colour and filled with another.
void dbcell(int x1, int y1, int x2, int y2, unsigned frame, unsigned fill);
// Text at (x, y): style 0 plain, 1 bold, 2 plain drawn twice one pixel apart.
void dbtext(const char* text, int x, int y, unsigned colour, int style = 0);
// A bar framed black and filled with the colour, the label in bold white at x1 + 2.
void dbbadge(int x1, int y1, int x2, int y2, unsigned colour, const char* label);
// A filled circle of radius 5 centred at (x, y).
void dbdot(int x, int y, unsigned colour);

// Inks that set a text apart from the line's ordinary one (a missing value, a
// file that cannot be chosen): dark on the ordinary rows, light on the green
// selection, so that each stays readable on its ground.
inline unsigned missingink(bool chosen) { return chosen ? 0xC8C8FFu : 0x0000C8u; }
inline unsigned greyedink(bool chosen) { return chosen ? 0xD0D0D0u : 0x707070u; }
