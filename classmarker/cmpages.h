// The pages of a class-marking run: page 0 the Master, pages 1 to 9 result
// pages handed out to runs; what every page shares (value range, selected
// column) and the class-marking project (".ksp") they make. The window's
// tab container derives from it and shows the pages as tabs, as do the
// pages without a window (cmplainpages.h); what only the window has (its
// strip) they answer through the virtual operations below.
#pragma once

#include "classmarker/cmpage.h"

#include <cstdint>
#include <string>
#include <vector>

struct kspproject;
struct cmfilter;

class CMPages {
public:
    virtual ~CMPages() = default;

    // The page shown, and the next result page for a run: null when every
    // page is in use, else its header copied from the Master.
    virtual CMPage* currentpage() = 0;
    virtual CMPage* nextfreepage() = 0;

    // Reads a class-marking project into pages freshly built for its data;
    // 0 when it was loaded. A refused file changes nothing and the instance
    // forgets its project path.
    int LoadKSP(const char* path);
    // Writes the pages as a project; without a path the user is asked for
    // one. 1 when written, 0 when cancelled or it could not be written (the
    // previous file then stays).
    char SaveProject(const char* path);

    int32_t computecounter = 0;
    ks3instance* cminstance = nullptr;
    CMPage* pages[CMPAGES] = {};
    int32_t curnbroftab = 1;
    float grminval = -1.0f, grmaxval = 1.0f;
    int32_t selectedcol = 0;
    float personalversion = 1.0f;
    uint32_t OSused = 0;
    // The experiment tree's section of the project last read, written back
    // unchanged until the tree window writes its own.
    std::string keptprojecttree;

protected:
    // The tab's name ("" when it has none) and the tab shown.
    virtual std::string tabname(int tab) const = 0;
    virtual int shownpage() const = 0;
    // A project read: the strip takes its tabs' count and names ...
    virtual void takestrip(int tabs, const std::vector<std::string>& names) = 0;
    // ... and, once the Master's filter is set, shows page `shown`.
    virtual void projecttaken(int shown) = 0;

private:
    // A project read whole and checked: the pages and the strip take it.
    void takeproject(const kspproject& project);
};

// The Master's filter as the project file at `path` holds it (the defaults
// of a file without one); false when its Master's section cannot be read.
bool kspmasterfilter(const char* path, cmfilter& filter);

// Parses one marker line "gene c0 c1 c2 c3 score separator negative": 0
// when all eight fields were there, 1 when the text ended earlier (later
// fields keep their values). `gene`, when given, gets the gene index as
// written (-1 when negative).
char LoadOneMarker(markertype* marker, const char* text, long* gene = nullptr);
