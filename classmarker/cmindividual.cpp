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

namespace {
bool cmwindow(int window) { return classmarker && window == 0 && maincontrol; }
} // namespace

bool ks3indi::grmouseok4drag(int x, int y, int window)
{
    if (!cmwindow(window))
        return ks2indi::grmouseok4drag(x, y, window);
    return maincontrol->OkDrag(x, y) != 0;
}

void ks3indi::grmousedrag(int x0, int y0, int x, int y, int window)
{
    if (!cmwindow(window)) {
        ks2indi::grmousedrag(x0, y0, x, y, window);
        return;
    }
    maincontrol->ProcessDrag(x0, y0, x, y);
}

void ks3indi::grmousedrop(int x0, int y0, int x, int y, int window)
{
    if (!cmwindow(window)) {
        ks2indi::grmousedrop(x0, y0, x, y, window);
        return;
    }
    maincontrol->ProcessDrop(x0, y0, x, y);
}

void ks3indi::grkeydn(char key, char modifiers, int x, int y, int window)
{
    if (!cmwindow(window)) {
        ks2indi::grkeydn(key, modifiers, x, y, window);
        return;
    }
    Display3* page = maincontrol->currentpage;
    if (page) {
        page->cmindi = this;
        // 1 to 4 switch a result page's view, then go on like any key.
        if (page->iscomputed && key >= '1' && key <= '4') {
            static const int modes[4] = {0, 1, 3, 4};
            page->SetDispMode(modes[key - '1'], 1);
            repaint();
        }
    }
    maincontrol->HandleKeyDown(key, modifiers, x, y);
}

int ks3indi::grpopup(int x, int y, int window, char** items)
{
    if (!cmwindow(window))
        return ks2indi::grpopup(x, y, window, items);
    selectgrdevice(0);
    return maincontrol->RightClick(x, y, items);
}

void ks3indi::grpopupoptcall(int x, int y, int window, int choice)
{
    if (!cmwindow(window)) {
        ks2indi::grpopupoptcall(x, y, window, choice);
        return;
    }
    selectgrdevice(0);
    maincontrol->RightClickCall(x, y, choice);
}
