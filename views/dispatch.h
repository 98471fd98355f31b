// Mouse and wheel dispatch of the cluster windows: the state a press leaves
// for the drag that follows, and the hit tests the keys share.
#pragma once

#include <cstdint>

class chipindi;

// Drag armed by a heat-map press: 0 none, 1 vertical separator, 2 horizontal
// separator, 3 gene-table column, 4 both separators at their crossing.
extern unsigned char typeofdrag;
// The values of the gene whose profile is drawn highlighted, or null.
extern const float* profileline2draw;

// A gene's point on the scatter views, as the views store it per gene.
inline int32_t packscreenpos(int x, int y) { return int32_t(uint32_t(uint16_t(x)) | (uint32_t(uint16_t(y)) << 16)); }
inline int screenposx(int32_t p) { return int16_t(uint32_t(p) & 0xFFFFu); }
inline int screenposy(int32_t p) { return int16_t(uint32_t(p) >> 16); }

// The first gene (index order) whose point lies within 4 pixels of (x, y),
// with visibleonly only one of a visible cluster; -1 for none.
long genepointat(chipindi& x, int px, int py, bool visibleonly);
// The cluster of the visible hull face under (x, y) in the 3-D view; -1 for none.
int hullat(chipindi& x, int px, int py);

// The 3-D status lines while dragging.
constexpr const char* kDragHelp = "Drag with Shift: move center, Alt: perspective.";
