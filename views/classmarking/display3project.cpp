// A page's controls in a class-marking project: what they show is written,
// and a page read from a project sets them and lays itself out again.
#include "views/classmarking/display3.h"

#include "graphics/buttons.h"
#include "graphics/slider.h"
#include "views/classmarking/cmtables.h"

// Starts from the base page's record and replaces a field only where its control exists, so a page
// built without a slider or check box keeps the value CMPage supplied.
cmpagecontrols Display3::controls() const
{
    cmpagecontrols c = CMPage::controls();
    if (slidex)
        c.cellwidth = slidex->value;
    if (slidey)
        c.cellheight = slidey->value;
    const auto state = [](const BHCheckBox* box, int otherwise) { return box ? int(box->state) : otherwise; };
    c.pca = state(showpcaaxiscb, c.pca);
    c.points = state(showpointscb, c.points);
    c.hulls = state(showhullscb, c.hulls);
    c.legend = state(showlegendcb, c.legend);
    c.assigned = state(showassignedcb, c.assigned);
    c.unused = state(showunusedcb, c.unused);
    return c;
}

// Mirrors controls(), but the show states and the zoom come from the page's own fields, which must
// therefore be set before the call; only the cell sizes and the two values below come from the
// record.
void Display3::tabtaken(const cmpagecontrols& shown)
{
    if (slidex)
        slidex->value = shown.cellwidth;
    if (slidey)
        slidey->value = shown.cellheight;
    if (slidezoom)
        slidezoom->value = dscreen;
    if (showpcaaxiscb)
        showpcaaxiscb->state = char(pcastate);
    if (showpointscb)
        showpointscb->state = char(pointsstate);
    if (showhullscb)
        showhullscb->state = char(hullsstate);
    if (showlegendcb)
        showlegendcb->state = char(legendstate);
    // A negative value means the record holds no choice, and the check box keeps its state.
    if (shown.assigned >= 0 && showassignedcb)
        showassignedcb->state = char(shown.assigned);
    if (shown.unused >= 0 && showunusedcb)
        showunusedcb->state = char(shown.unused);
    ReaimRenderer();
    // Clearing the flag makes the next DisplayHeat13D call Prepare3dDisplay again.
    prepared3d = 0;
    markertable->SetNofLines(nbrmarks);
    SetDispMode(dispmode, 0);
    CalcClassGrpMax();
    CheckLinks();
    PrepareMultiClassGroups();
    CheckFrame();
    ResetComponents();
    SetViewHeight();
    SetViewWidth();
    CalcPosition();
    // A drag order belongs to the previous data, so the Master goes back to the identity.
    if (ID == 0)
        InitReorder();
}
