// The context menus of the cluster window's graph windows and the 3-D view
// position text ("KS3DPOSITION ...") that the scatter menu copies and pastes.
#pragma once

#include <cstdint>
#include <string>

class chipcore;
class chipindi;

// The gene a menu was opened on, -1 for none.
extern int32_t pointclick;

// The position text of a view: one line, no line end.
std::string position3dtext(const chipcore& view);
// Reads a position text into the view; false (the view unchanged) when it
// is not one or is cut short. Axes not below `measures` become 0.
bool readposition3d(const char* text, chipcore& view, uint32_t measures);

// The scatter views' hit tests: the gene whose point lies within 4 pixels
// of (x, y), and the cluster index whose hull holds it; -1 for none.
long scattergeneat(const chipindi& x, int px, int py);
long scatterhullat(const chipindi& x, int px, int py);
