// The class-marking window as the analysis calls for it: opened on the
// prepared data, closed with them, window 0's events handed to its tab
// container, a run's result put on its page.
#include "classmarker/cmrun.h"
#include "classmarker/cmwindow.h"
#include "classmarker/ks3indi.h"
#include "engine/callbacks.h"
#include "engine/cinterface.h"
#include "views/classmarking/maincontrol.h"
#include "views/solutionview.h"

#include <cstring>

namespace {

// Keeps no state of its own: the open window is the global maincontrol. Queries and run results
// allow for it being null, but the event methods from mousedown to popupcall use it directly and
// need an open window.
class MarkingWindow : public ClassMarkingWindow {
public:
    bool isopen() override { return maincontrol != nullptr; }

    void open(ks3instance& inst, population* pop, int width, int height) override
    {
        // The old container goes first and its destructor clears the global. The new one's
        // constructor sets the global only while it builds its pages, so the assignment here is
        // what makes it the open window.
        delete maincontrol;
        maincontrol = new BHMainControl(0, 10, 0, 0, width, height, &inst, pop);
    }

    void samplesfiltered() override
    {
        if (maincontrol)
            maincontrol->displays[0]->CorrectMayBeUsedSample();
    }

    bool filtershown() override
    {
        return maincontrol && maincontrol->displays[0] && maincontrol->displays[0]->dispmode == PageView::Filter;
    }
    bool hasfilterview() override { return true; }

    void close() override
    {
        delete maincontrol;
        maincontrol = nullptr;
    }

    CMPages* pages() override { return maincontrol; }

    void takeclasses(const uint32_t* sampleclass) override
    {
        if (maincontrol)
            maincontrol->displays[0]->ExtractClassInfo(sampleclass);
    }

    int loadproject(const char* path) override { return maincontrol ? maincontrol->LoadKSP(path) : 1; }
    char saveproject(const char* path) override { return maincontrol ? maincontrol->SaveProject(path) : 0; }

    uint32_t selectedclass() override
    {
        // NOCLASS covers no window, no page, a negative selclass and one past the classes there
        // are: with 3 classes, 0 to 2 pass and 3 does not.
        const Display3* page = maincontrol ? maincontrol->curdisplay : nullptr;
        return page && page->selclass >= 0 && uint32_t(page->selclass) < nbrclasses ? uint32_t(page->selclass)
                                                                                     : NOCLASS;
    }

    const char* mousedown(ks3indi& x, int px, int py) override
    {
        // The page keeps the address of x, not a copy, so x has to stay alive for as long as the
        // page may use it.
        if (maincontrol->curdisplay)
            maincontrol->curdisplay->cmindi = &x;
        return maincontrol->MouseDown(px, py);
    }

    const char* hint(int px, int py) override { return maincontrol->ProcessHint(px, py); }

    // Wheel turns and drags go to the current page, not through the strip.
    void wheel(int px, int py, int delta) override
    {
        if (maincontrol->curdisplay)
            maincontrol->curdisplay->ProcessWheel(px, py, delta);
    }

    bool okdrag(int px, int py) override
    {
        return maincontrol->curdisplay && maincontrol->curdisplay->ProcessMouseOkDrag(px, py);
    }

    void drag(int x0, int y0, int px, int py) override
    {
        if (maincontrol->curdisplay)
            maincontrol->curdisplay->ProcessMouseDrag(x0, y0, px, py);
    }

    void drop(int x0, int y0, int px, int py) override
    {
        if (maincontrol->curdisplay)
            maincontrol->curdisplay->ProcessMouseDrop(x0, y0, px, py);
    }

    void keydown(ks3indi& x, char key, char modifiers, int px, int py) override
    {
        Display3* page = maincontrol->curdisplay;
        if (page) {
            page->cmindi = &x;
            // 1 to 4 switch a result page's view, then go on like any key.
            if (page->iscomputed && key >= '1' && key <= '4') {
                // The key's distance from '1' is the index, so '3' picks modes[2], the Space3D
                // view.
                static const PageView modes[4] = {PageView::Heat, PageView::Curves, PageView::Space3D, PageView::Info};
                page->SetDispMode(modes[key - '1'], 1);
                repaint();
            }
        }
        maincontrol->HandleKeyDown(key, modifiers, px, py);
    }

    int popup(int px, int py, char** items) override
    {
        // RightClick hands `device` on to the page, so window 0 is selected before the call.
        selectgrdevice(0);
        return maincontrol->RightClick(px, py, items);
    }

    void popupcall(int px, int py, int choice) override
    {
        selectgrdevice(0);
        maincontrol->RightClickCall(px, py, choice);
    }

    void runsucceeded(CMRunPage& run, int code) override
    {
        // The cast holds only for a page that came from nextfreepage, which hands out Display3
        // objects. The page takes its data and the run's code before CommitTab, because CommitTab
        // paints it.
        Display3& page = static_cast<Display3&>(run);
        page.PrepareDisplay(thcallenddata.data);
        page.takerun(code);
        selectgrdevice(0);
        if (maincontrol)
            maincontrol->CommitTab(&page);
        repaint();
    }

    void runfailed() override
    {
        selectgrdevice(0);
        // There is no CommitTab here, so the strip stays as it was and the page lent to the run is
        // handed out again next time. Only the shown page's header is redrawn.
        if (maincontrol && maincontrol->curdisplay)
            maincontrol->curdisplay->DisplayHeader();
        repaint();
    }
};

MarkingWindow markingwindow;

} // namespace

void views::installclassmarking()
{
    // Only a pointer is passed on, so the object is a static one that outlasts the windows it
    // opens.
    setcmwindow(&markingwindow);
}
