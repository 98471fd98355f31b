// Pictures of the cluster window's graphs at a size the user chooses; the
// solution's own operations (publish2D, publish3D, publishcurves,
// publishclosest and the others) are declared with chipindi.
#pragma once

class chipindi;

// The heat map's "Save Image Area": the heat-map image dialog, refused by
// the menu while a run goes on.
void saveheatmapimage(chipindi* x);
