// The class-marker analysis without its window: the pages a run fills and a
// project saves, kept and placed as the window would keep and draw them, so
// that a program that shows nothing (the command line) writes the files the
// window writes.
#pragma once

#include "classmarker/cmpages.h"
#include "classmarker/cmwindow.h"

#include <memory>
#include <string>
#include <vector>

// A page without widgets: what the window's controls would show is kept here.
class CMPlainPage : public CMPage {
public:
    CMPlainPage(ks3instance* instance, population* pop, int id);

    void SetHeadH() override;
    void CopyHeader(const CMPage* src) override;
    cmpagecontrols controls() const override;
    void DisplayHeader() override {}

protected:
    void tabtaken(const cmpagecontrols& shown) override;

private:
    cmpagecontrols kept;
};

// Ten pages as the window's tabs: page 0 the Master, the others handed out
// to runs. The page shown is placed whenever the window would draw it.
class CMPlainPages : public CMPages {
public:
    CMPlainPages(ks3instance* instance, population* pop);

    CMPage* currentpage() override { return pages[shown]; }
    CMPage* nextfreepage() override;
    // A run's end filled `page`: it is counted, shown and placed.
    void commit(CMPage& page);
    // The page shown is placed as the window draws it (a frame 0 high).
    void placeshown();

protected:
    std::string tabname(int tab) const override;
    int shownpage() const override { return shown; }
    void takestrip(int tabs, const std::vector<std::string>& tabnames) override;
    void projecttaken(int page) override;

private:
    std::unique_ptr<CMPlainPage> own[CMPAGES];
    std::vector<std::string> names;
    int shown = 0;
};

// The analysis's window requests answered by plain pages: nothing is drawn
// and no event of window 0 is taken.
class WindowlessMarking : public ClassMarkingWindow {
public:
    void open(ks3instance& inst, population* pop, int width, int height) override;
    void samplesfiltered() override;
    void close() override { plain.reset(); }
    CMPages* pages() override { return plain.get(); }
    void takeclasses(const uint32_t* sampleclass) override;
    int loadproject(const char* path) override { return plain ? plain->LoadKSP(path) : 1; }
    char saveproject(const char* path) override { return plain ? plain->SaveProject(path) : 0; }
    uint32_t selectedclass() override;
    void shown() override;
    void runsucceeded(CMRunPage& page, int code) override;

private:
    std::unique_ptr<CMPlainPages> plain;
};

// Installs the pages without a window as the analysis's window (the
// command line, which draws nothing).
void installwindowlessmarking();
