#pragma once
// The cluster window's 3-D view as the page's model: exported with points,
// names and hulls switched on, the window's own settings put back after.
#include "publish/page3d.h"

class chipindi;

namespace publish {

// The view's settings for the page (hulls as the user left them).
Page3DView page3dview(chipindi& self);
// The model text: the INCLUDE lines the fields ask for, then the scene.
std::string page3dscene(chipindi& self, const Page3DFields& fields);

} // namespace publish
