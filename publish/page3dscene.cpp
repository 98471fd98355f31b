/*
 * Turns the cluster window's 3-D view into the settings and text a web page needs. page3dscene
 * borrows the window's own drawing routine, so it changes the shared display flags for the export
 * and restores them before it asks for a redraw.
 */
#include "publish/page3dscene.h"

#include "engine/bhstring.h"
#include "engine/callbacks.h"
#include "model/distance/chipindi.h"
#include "model/instance/chipinstance.h"
#include "views/solutionview.h"

namespace publish {

Page3DView page3dview(chipindi& self)
{
    Page3DView v;
    if (const chipinstance* ci = self.chipinst()) {
        v.hulls = ci->showhulls != 0;
        v.dscreen = ci->dscreen;
        v.teta1 = ci->teta1;
        v.teta2 = ci->teta2;
    }
    return v;
}

std::string page3dscene(chipindi& self, const Page3DFields& fields)
{
    chipinstance* ci = self.chipinst();
    // With no chip instance there is nothing to draw, and the model gets an empty scene.
    if (!ci)
        return page3dmodel(fields, "");
    // The model always holds the points, the names and the hulls.
    const unsigned char hulls = ci->showhulls, names = ci->showcenters, points = ci->showpoints;
    const unsigned char translucent = translucent3D;
    ci->showhulls = ci->showcenters = ci->showpoints = 1;
    translucent3D = 1;
    BHString text;
    selectgrdevice(0);
    // Annotations count only along with gene ids: ids alone give 1, both give 2, annotations alone
    // 0.
    const char labels = fields.geneids ? (fields.annotations ? 2 : 1) : 0;
    views::display3Dgroup(self, ci->selectx, ci->selecty, ci->selectz, 0, 1, &text, labels);
    ci->showhulls = hulls, ci->showcenters = names, ci->showpoints = points;
    translucent3D = translucent;
    graphdisplayrequest(&self, 0, 0);
    return page3dmodel(fields, std::string(text.getText() ? text.getText() : "", size_t(text.length())));
}

} // namespace publish
