/*
 * Holds the globals through which views share their windows, hull arrays and selected groups, each
 * starting out null or zero. The copy dialog's choice passes between instances through lastchoice,
 * and the two hull functions act on the one shared thehull3D.
 */
#include "model/clusterwindow.h"

#include <cstring>

GraphHeader* gheader = nullptr;
GraphFooter* gfooter = nullptr;
BHKSTable* genetable = nullptr;
RawWindow* rawwin = nullptr;
BHKSTabControlSearch* searchwin = nullptr;
BHKSTabControl* infowin = nullptr;
ExpTreeWindow* treewin = nullptr;
GraphComperator* thegraphcomperator = nullptr;
ColorScheme* colscheme = nullptr;
BHAnnotDB* dbptr = nullptr;
ProjectNotesWin* noteswin = nullptr;
BHHScrollBar* scrollbarleft = nullptr;
void* thehull = nullptr;
ConvexHull3D* thehull3D = nullptr;
TaskCurves* thetaskgraph[3] = {nullptr, nullptr, nullptr};
BHTextLog* logtext = nullptr;
eigrestype* eigres = nullptr;

void* pts = nullptr;
void* graphgidsize = nullptr;
void* graphgidsize2 = nullptr;
void* ofv = nullptr;
void* graphgidsizeclo = nullptr;
void* graphgidsize2clo = nullptr;
void* outgroups = nullptr;
void* valcol = nullptr;
void* valcol2 = nullptr;
unsigned char* grselgrpobjs = nullptr;
unsigned char* graphobj2mark = nullptr;

individual* grindishown = nullptr;
group* grgroupshown = nullptr;
int32_t grselgrpsize = 0;
int32_t grdev2use = 0;
individual* graphcomparewiththis = nullptr;

Copy2Clipboard::Copy2Clipboard(const char*, int, int)
{
    memcpy(choice, lastchoice, sizeof choice);
}

int Copy2Clipboard::ShowDialog()
{
    // A scripted choice overrides the one the constructor loaded from lastchoice; without one that
    // choice stands. The choice outlives the dialog once FillPreferences is called.
    if (scriptedchoice)
        memcpy(choice, scriptedchoice, sizeof choice);
    return scriptedanswer;
}

void Copy2Clipboard::FillPreferences()
{
    memcpy(lastchoice, choice, sizeof choice);
}

void resethull3D()
{
    // Without a hull there is nothing to reset, so this may be called at any time.
    if (thehull3D)
        thehull3D->ResetOk();
}

void replacehull3D(uint32_t genes, uint32_t clusters)
{
    delete thehull3D;
    thehull3D = new ConvexHull3D(int(genes), int(clusters), nullptr, 0);
    thehull3D->ResetOk();
}
