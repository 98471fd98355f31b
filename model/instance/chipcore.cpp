// Construction and destruction of the clustering instance's own part: the
// data set's tables, the graph windows' titles and sizes, colours and defaults.
#include "model/instance/chipcore.h"

#include "engine/callbacks.h"
#include "engine/ks3main.h"
#include "engine/kvalloc.h"
#include "engine/population.h"
#include "engine/report.h"
#include "engine/version.h"
#include "model/distance/distance.h"

#include <cstdlib>

uint32_t genexpcolor[15];
uint32_t genexpcolordown[15];
uint32_t NAcolor = 0xFFFFFF;
int32_t GENEGRWID = 3, GENEGRHEI = 1;
unsigned char dataweighted = 0;
unsigned char loadname2id = 0;
int32_t group2draw = -1, group2draw2 = -1;
unsigned char drawhulledges = 1, translucent3D = 1;
long gspcolxlat[MAXMEASURES];
unsigned char gspcolxlatok = 0;
int32_t classif2return = -1;
char** clcompfnames = nullptr;

namespace {

void freeclcompfnames()
{
    if (!clcompfnames)
        return;
    // Freeing a null entry does nothing, so a partly filled table can be released too.
    for (int i = 0; i < NBRCLCOMPFILES; ++i)
        free(clcompfnames[i]);
    free(clcompfnames);
    // Without the null, the next call would free the same table again.
    clcompfnames = nullptr;
}

struct windowsetup {
    char window;
    const char* title;
    int width, height;                    // offscreen image, 0 when not set
    int minw, minh, maxw, maxh, menumode;
    const char* help;
};

// Entries are found by their window field, not their position: 7 stands before 6, and 9 before 8.
// A null title leaves that window's title unset.
const windowsetup windows[] = {
    {0, "Kestrivale Main graphic window", 800, 600, 599, 399, 799, 1199, 8, "Interface/InterMainWinGeneral.htm"},
    {1, "Kestrivale Closest Clusters", 800, 600, 349, 171, 1199, 421, 8, "Interface/InterClosestClusterWin.htm"},
    {2, "Kestrivale Raw Data", 800, 400, 199, 299, 799, 599, 0, "Interface/InterRawDataWin.htm"},
    {3, "Kestrivale Progress", 300, 420, 159, 250, 1600, 1200, 8, "Interface/ProgressWin.htm"},
    {4, "Kestrivale Classification Compare", 800, 600, 719, 399, 1199, 1023, 0, "Interface/ClassCompWin.htm"},
    {5, "Kestrivale Experiment tree", 0, 0, 0, 0, 0, 0, 0, nullptr},
    {7, "Kestrivale Project Notes", 0, 0, 0, 0, 0, 0, 0, nullptr},
    {6, "Log Window", 800, 800, 199, 199, 799, 799, 0, "Interface/TextLogWin.htm"},
    {9, nullptr, 600, 600, 599, 299, 599, 599, 0, "Interface/SearchWin.htm"},
    {8, nullptr, 400, 280, 399, 279, 399, 279, 0, "Interface/InterInfoWinGeneral.htm"},
};

} // namespace

chipcore::chipcore() : paramdefs(dchpparamdef), grptypenames(dchpgrptypename)
{
    runtitlebuf[0] = 0;
    gspcolxlatok = 0;
    // Until a host order is read, each column maps to itself.
    for (uint32_t i = 0; i < MAXMEASURES; ++i)
        gspcolxlat[i] = long(i);
    classif2return = -1;
    allocdataset();

    for (const windowsetup& w : windows)
        if (w.title)
            setwintitle(w.window, w.title);
    cwritef(loglevel::note, "\n");
    cwritef(0x1FF0000, "Kestrivale version %s.\n", kCitedVersion);

    NAcolor = 0xFFFFFF;
    // Greys from white in even steps down to 0x1F1F1F at i = 14.
    for (uint32_t i = 0; i < 15; ++i)
        genexpcolordown[i] = 0xFFFFFF - i * 0x101010;
    // Greens for negative values (brightest first), black, reds for positive ones.
    for (uint32_t k = 0; k < 7; ++k) {
        // Runs from 224 at k = 0 to 32 at k = 6, so it fits one byte. Shifted by 8 it is green,
        // unshifted red, and the two ends of the ramp are the brightest.
        const uint32_t level = uint32_t(256 * (7 - k) * 0.125);
        genexpcolor[k] = level << 8;
        genexpcolor[14 - k] = level;
    }
    genexpcolor[7] = 0;

    GENEGRWID = 3;
    GENEGRHEI = 1;
    dataweighted = 0;
    mean1norm = 1;
    mean0norm = 1;
    arccospearson = 1;
    txtdisplayperline = 1;
    loadname2id = 0;
    maxitems2read = MAXOBJDATA;
    group2draw = group2draw2 = -1;
    mingrpdistance = 0.0f;
    sizeofgrp2objbuffer = 256;
    nbrofkmeans = 0;
    computeeisen = 0;
    maxdeviation = 10000.0f;
    initparamvaluetexts();
    drawhulledges = 1;
    translucent3D = 1;

    // A number without an entry gets the main window's setup instead of failing.
    const auto setup = [](char window) -> const windowsetup& {
        for (const windowsetup& w : windows)
            if (w.window == window)
                return w;
        return windows[0];
    };
    // Windows 5 and 7 are left out because their table entries carry no sizes.
    static const char sized[] = {0, 1, 3, 2, 4, 9, 6, 8};
    for (char n : sized)
        setwinsize(n, setup(n).width, setup(n).height);
    for (char n : sized) {
        const windowsetup& w = setup(n);
        setwinprop(n, w.minw, w.minh, w.maxw, w.maxh, 0, w.menumode, w.help);
    }

    distname = dchpdistname;
    disthelp = dchpdisthelp;
    // The tool is registered only in host-program mode, so gspcalling must be set before the
    // instance is constructed.
    if (gspcalling)
        registertool("Get GeneSpring data order from Clipboard");
    registerhelp("Documentation");

    // The table is global and may remain from an earlier construction; overwriting the pointer
    // would leak it.
    freeclcompfnames();
    clcompfnames = static_cast<char**>(kv_calloc(NBRCLCOMPFILES, sizeof(char*)));
    // When the table is null the names are skipped, so users of clcompfnames must check it first.
    if (clcompfnames)
        for (int i = 0; i < NBRCLCOMPFILES; ++i)
            clcompfnames[i] = static_cast<char*>(kv_calloc(CLCOMPFNAMELEN, 1));
    showunass = 1;
    randomdata = 0;
}

// Also releases the global comparison names, so pointers taken from clcompfnames must not outlive
// the instance.
chipcore::~chipcore()
{
    freedatasettables();
    freeclcompfnames();
}
