// The frame of the cluster window (window 0 in its heat-map mode): where
// the tool bar, the heat map with its scroll bar, the profile panel, the
// gene table and the bottom bar lie, and the two separators between them.
// The solution's display operations (views::graphdisplay,
// graphstatusdisplay, grsetwinsize and the frame's own, views/solutionview.h)
// are defined in clusterframe.cpp.
#pragma once

#include <cstdint>

class chipindi;
class group;
class individual;

// Heat-map contrast and 7 / contrast, taken from the instance at each redraw.
extern float maxcolvalue, invmaxcolvalue;

// The heat-map palette entry of a value under the contrast above: 7 for 0,
// 0 to 6 the negative side, 8 to 14 the positive side; -1 for a missing value.
int heatcolorentry(float x);
// Its colour: NAcolor for a missing value, else from genexpcolor, or from
// genexpcolordown for a hidden cluster.
uint32_t heatcolor(float x, bool hidden);

// The end of a generation's progress: the age curve gets the age of the
// best copy and the maximum age, and the run curves are redrawn.
void curvesafterageandredraw(individual* x);

// Heights of the tool bar and of the bottom bar of window 0 (their defaults
// while the bars do not exist).
int frameheaderheight();
int framefooterheight();

// Marks exactly the members of g in grselgrpobjs (the shown cluster's genes).
void markmembers(const chipindi& x, const group& g);
// Makes g the shown cluster of x: the selection marks exactly its members.
void showcluster(const chipindi& x, group& g);

// The cluster that holds most of the genes marked in `marks` (one byte per
// gene): its position in the list, or x.nbrgroups for the unassigned genes.
// Ties keep the earlier cluster; the unassigned genes win only with a
// strictly higher count.
uint32_t mostmarkedcluster(const chipindi& x, const unsigned char* marks);
