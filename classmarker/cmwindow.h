// What the class-marker analysis asks of its window: the analysis draws
// nothing. The class-marking window (views/classmarking/) installs its
// implementation at start-up, the command line the pages without a window
// (classmarker/cmplainpages.h); without either there is no window: nothing
// is opened, no event of window 0 is taken, a run's end shows nothing.
#pragma once

#include <cstdint>
#include <string>

class ks3indi;
class ks3instance;
class population;
class CMPages;

// A result page as a run reads it on the worker task: the solution it runs
// for and, per sample, its run class (-1 none; a hidden sample's is set to
// -1 by the run), whether it is shown and whether it trains.
class CMRunPage {
public:
    virtual ~CMRunPage() = default;
    virtual ks3indi* runsolution() = 0;
    virtual int32_t* runclasses() = 0;
    virtual const int8_t* samplesshown() = 0;
    virtual const int8_t* samplestraining() = 0;
    // The name of the sample's class as the page shows it; by default the
    // part of the sample's name before the first '|'.
    virtual std::string sampleclassname(uint32_t sample);
};

class ClassMarkingWindow {
public:
    virtual ~ClassMarkingWindow() = default;

    // --- the window's life with the prepared data ---
    virtual bool isopen() { return false; }
    // Opens the window (graph window 0, of that size) on the prepared data;
    // then, once the working matrix exists, the Master page learns which
    // samples the filter left usable.
    virtual void open(ks3instance& inst, population* pop, int width, int height)
    {
        (void)inst, (void)pop, (void)width, (void)height;
    }
    virtual void samplesfiltered() {}
    // The Master shows its filter view: the user is changing the filter there.
    virtual bool filtershown() { return false; }
    // The Master has a Filter view the user can open (a window, not the command line).
    virtual bool hasfilterview() { return false; }
    virtual void close() {}
    // The window's pages, null while it is closed.
    virtual CMPages* pages() { return nullptr; }

    // --- requests of the solution, on the main task ---
    // The Master page takes the class of each sample.
    virtual void takeclasses(const uint32_t* sampleclass) { (void)sampleclass; }
    // Reads a class-marking project into the window; 0 when it was loaded.
    virtual int loadproject(const char* path) { (void)path; return 1; }
    // Writes the window as a project (asked for a place without a path):
    // 1 when written, 0 when cancelled or not written.
    virtual char saveproject(const char* path) { (void)path; return 0; }
    // The data-set class of the sample selected in the current page, or NOCLASS.
    virtual uint32_t selectedclass();

    // Window 0 was drawn while it shows the analysis: the window's current
    // page is drawn by the cluster views; pages without a window place theirs.
    virtual void shown() {}

    // --- events of window 0 while it shows the analysis ---
    virtual const char* mousedown(ks3indi& x, int px, int py) { (void)x, (void)px, (void)py; return nullptr; }
    virtual const char* hint(int px, int py) { (void)px, (void)py; return nullptr; }
    virtual void wheel(int px, int py, int delta) { (void)px, (void)py, (void)delta; }
    virtual bool okdrag(int px, int py) { (void)px, (void)py; return false; }
    virtual void drag(int x0, int y0, int px, int py) { (void)x0, (void)y0, (void)px, (void)py; }
    virtual void drop(int x0, int y0, int px, int py) { (void)x0, (void)y0, (void)px, (void)py; }
    virtual void keydown(ks3indi& x, char key, char modifiers, int px, int py)
    {
        (void)x, (void)key, (void)modifiers, (void)px, (void)py;
    }
    virtual int popup(int px, int py, char** items) { (void)px, (void)py, (void)items; return 0; }
    virtual void popupcall(int px, int py, int choice) { (void)px, (void)py, (void)choice; }

    // --- the end of a run, on the main task ---
    // The run filled the hand-off record (classmarker/cmrun.h): the page shows it.
    virtual void runsucceeded(CMRunPage& page, int code) { (void)page, (void)code; }
    // Failed or cancelled: the current page's header is drawn again.
    virtual void runfailed() {}
};

// Never null; null puts the default back.
ClassMarkingWindow& cmwindow();
void setcmwindow(ClassMarkingWindow* window);

// The class-marking window's save dialog, made by the publishing library.
class CMSaveDialog {
public:
    virtual ~CMSaveDialog() = default;
    // Opened for the solution; until installed it says it is not available.
    virtual void show(ks3indi& solution);
};
CMSaveDialog& cmsavedialog();
void setcmsavedialog(CMSaveDialog* dialog);
