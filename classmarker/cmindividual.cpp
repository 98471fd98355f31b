// The class-marking individual in class-marker mode: a single solution that
// is ready once the class layout has reached the window.
#include "classmarker/cmdata.h"
#include "classmarker/cmwindow.h"

#include "classmarker/ks3indi.h"
#include "engine/callbacks.h"
#include "engine/report.h"
#include "engine/runflags.h"
#include "model/instance/chipinstance.h"

// In class-marker mode the score is 1.0 once initindi has set markerflag and 0.0 before that. The
// result points to criterion, whose value the next call writes over.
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
    // Only mode 0 sets the solution up. Other modes report success and leave markerflag, the
    // classes and the ready state as they are.
    if (mode != 0)
        return true;
    markerflag = 1;
    setcursorstyle(-11);
    // The class array goes over before the project: grsynchronizecall answers request 0 with
    // takeclasses and request 1 with loadproject. A project that fails to load gives a message
    // only; the start still completes and returns true.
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

// The request number decides what data points to: 0 means the class number of each sample, 1 a
// path as a C string. A sender has to keep that pairing, because the casts rely on it. Other
// requests return 0, which initindi reads as success.
int ks3indi::grsynchronizecall(int request, void* data)
{
    if (!classmarker)
        return ks2indi::grsynchronizecall(request, data);
    switch (request) {
    case 0:
        cmwindow().takeclasses(static_cast<const uint32_t*>(data));
        return 0;
    case 1:
        return cmwindow().loadproject(static_cast<const char*>(data));
    default:
        return 0;
    }
}

// The base part runs in both modes. For class marking, GUIenabled is set last, after the windows
// are shown and the display is requested.
void ks3indi::postpopinitmessage()
{
    ks2indi::postpopinitmessage();
    if (!classmarker)
        return;
    showgrwinsnow();
    graphdisplayrequest(this, 0, 0);
    GUIenabled = 1;
}

// The base draws first, and the window is told only for the heat map view. The result is the
// base's in both modes.
int ks3indi::graphdisplay(int n, char flag)
{
    const int drawn = ks2indi::graphdisplay(n, flag);
    const chipinstance* ci = chipinst();
    if (classmarker && ci && ci->mode2d == DISPLAYHEAT)
        cmwindow().shown();
    return drawn;
}

namespace {
// Window 0 shows the analysis while its window is open.
bool cmwindow0(int window) { return classmarker && window == 0 && cmwindow().isopen(); }
} // namespace

// The handlers from here on repeat one test at each event: when the window is closed, or for
// another window number, the event goes to the base unchanged. The analysis gets no window number,
// as it only handles window 0.
const char* ks3indi::grmousedn(int x, int y, int window)
{
    if (!cmwindow0(window))
        return ks2indi::grmousedn(x, y, window);
    return cmwindow().mousedown(*this, x, y);
}

const char* ks3indi::grmousehint(int x, int y, int window)
{
    if (!cmwindow0(window))
        return ks2indi::grmousehint(x, y, window);
    return cmwindow().hint(x, y);
}

void ks3indi::grmousewheel(int x, int y, int window, int delta)
{
    if (!cmwindow0(window)) {
        ks2indi::grmousewheel(x, y, window, delta);
        return;
    }
    cmwindow().wheel(x, y, delta);
}

bool ks3indi::grmouseok4drag(int x, int y, int window)
{
    if (!cmwindow0(window))
        return ks2indi::grmouseok4drag(x, y, window);
    return cmwindow().okdrag(x, y);
}

void ks3indi::grmousedrag(int x0, int y0, int x, int y, int window)
{
    if (!cmwindow0(window)) {
        ks2indi::grmousedrag(x0, y0, x, y, window);
        return;
    }
    cmwindow().drag(x0, y0, x, y);
}

void ks3indi::grmousedrop(int x0, int y0, int x, int y, int window)
{
    if (!cmwindow0(window)) {
        ks2indi::grmousedrop(x0, y0, x, y, window);
        return;
    }
    cmwindow().drop(x0, y0, x, y);
}

void ks3indi::grkeydn(char key, char modifiers, int x, int y, int window)
{
    if (!cmwindow0(window)) {
        ks2indi::grkeydn(key, modifiers, x, y, window);
        return;
    }
    cmwindow().keydown(*this, key, modifiers, x, y);
}

// The items filled in here are answered by grpopupoptcall. Both make the same test, so a menu
// built by the analysis also returns to it while the window stays open.
int ks3indi::grpopup(int x, int y, int window, char** items)
{
    if (!cmwindow0(window))
        return ks2indi::grpopup(x, y, window, items);
    return cmwindow().popup(x, y, items);
}

void ks3indi::grpopupoptcall(int x, int y, int window, int choice)
{
    if (!cmwindow0(window)) {
        ks2indi::grpopupoptcall(x, y, window, choice);
        return;
    }
    cmwindow().popupcall(x, y, choice);
}
