// The class-marking individual in class-marker mode: a single solution that
// is ready once the class layout has reached the window.
#include "classmarker/cmdata.h"
#include "classmarker/maincontrol.h"

#include "engine/callbacks.h"
#include "engine/report.h"
#include "engine/runflags.h"
#include "model/chipinstance.h"
#include "model/ks3indi.h"

FITTYPE* ks3indi::costf()
{
    if (!classmarker)
        return ks2indi::costf();
    criterion.value = markerflag ? 1.0 : 0.0;
    return &criterion;
}

bool ks3indi::initindi(int mode)
{
    if (!classmarker)
        return ks2indi::initindi(mode);
    if (mode != 0)
        return true;
    markerflag = 1;
    setcursorstyle(-11);
    grsynchronize(this, 0, att2class);
    const chipinstance* ci = chipinst();
    if (ci && !ci->ksppath.empty() && grsynchronize(this, 1, const_cast<char*>(ci->ksppath.c_str())) != 0)
        message(0, "Error while decoding project");
    static_cast<Dfitness*>(fitness)->value = 1.0;
    setcursorstyle(0);
    setreadystate("Your data are ready.", "", "", "Use the controls in the main graphic window to manipulate",
                  "and analyze your data.", "You can save your work, open another data set, or exit.");
    return true;
}

int ks3indi::grsynchronizecall(int request, void* data)
{
    if (!classmarker)
        return ks2indi::grsynchronizecall(request, data);
    switch (request) {
    case 0:
        if (maincontrol)
            maincontrol->pages[0]->ExtractClassInfo(static_cast<const uint32_t*>(data));
        return 0;
    case 1:
        return maincontrol ? maincontrol->LoadKSP(static_cast<const char*>(data)) : 1;
    default:
        return 0;
    }
}

void ks3indi::postpopinitmessage()
{
    ks2indi::postpopinitmessage();
    if (!classmarker)
        return;
    showgrwinsnow();
    graphdisplayrequest(this, 0, 0);
    GUIenabled = 1;
}

const char* ks3indi::grmousedn(int x, int y, int window)
{
    if (!classmarker || window != 0 || !maincontrol)
        return ks2indi::grmousedn(x, y, window);
    if (maincontrol->currentpage)
        maincontrol->currentpage->cmindi = this;
    return maincontrol->MouseDown(x, y);
}

const char* ks3indi::grmousehint(int x, int y, int window)
{
    if (!classmarker || window != 0 || !maincontrol)
        return ks2indi::grmousehint(x, y, window);
    return maincontrol->ProcessHint(x, y);
}

void ks3indi::grmousewheel(int x, int y, int window, int delta)
{
    if (!classmarker || window != 0 || !maincontrol) {
        ks2indi::grmousewheel(x, y, window, delta);
        return;
    }
    maincontrol->HandWheelDelta(x, y, delta);
}
