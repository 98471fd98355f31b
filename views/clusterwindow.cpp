/*
 * Holds the state the cluster window's views share, starting null or zero, and links the 3-D hull
 * drawing to that window. resethull3D asks an existing hull store to recompute, while
 * replacehull3D swaps in a store of another size. One static adapter registers itself during
 * start-up, after which the hull code can ask it for translucency, colour groups, gene names and
 * labels.
 */
#include "views/clusterwindow.h"

#include "model/data/dataset.h"
#include "model/instance/chipcore.h"
#include "views/panehooks.h"
#include "views/scatter.h"

#include <cstring>

GraphHeader* gheader = nullptr;
GraphFooter* gfooter = nullptr;
BHKSTable* genetable = nullptr;
RawWindow* rawwin = nullptr;
BHKSTabControlSearch* searchwin = nullptr;
BHKSTabControl* infowin = nullptr;
ExpTreePane* treewin = nullptr;
GraphComperator* thegraphcomperator = nullptr;
ColorScheme* colscheme = nullptr;
BHAnnotDB* dbptr = nullptr;
ProjectNotesWin* noteswin = nullptr;
BHHScrollBar* scrollbarleft = nullptr;
ConvexHull* thehull = nullptr;
ConvexHull3D* thehull3D = nullptr;
TaskCurves* thetaskgraph[3] = {nullptr, nullptr, nullptr};
BHTextLog* logtext = nullptr;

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

void resethull3D()
{
    if (thehull3D)
        thehull3D->ResetOk();
}

void replacehull3D(uint32_t genes, uint32_t clusters)
{
    // Deleting null does nothing, so this also serves when there is no store yet. Pointers kept to
    // the old store are invalid from here on.
    delete thehull3D;
    thehull3D = new ConvexHull3D(int(genes), int(clusters), nullptr, 0);
    thehull3D->ResetOk();
}

namespace {

// What the 3-D hulls read of the cluster window: its translucency setting,
// the colouring scheme, the genes' names and the views' cluster labels.
class ClusterHullView : public Hull3DView {
public:
    // Registration hands over a bare pointer to this object, so the one instance is static rather
    // than a local.
    ClusterHullView() { sethull3dview(this); }
    unsigned char Translucency() override { return translucent3D; }
    const int32_t* SchemeGroups() override
    {
        return schemehooks().IsOn() ? schemehooks().Groups() : nullptr;
    }
    const char* PointName(int id) override
    {
        // The sign is tested before the unsigned cast. Ids beyond the table and empty slots give
        // null.
        return objdata && id >= 0 && uint32_t(id) < MAXOBJDATA && objdata[id] ? objdata[id]->name : nullptr;
    }
    void DrawLabel(zbufferlabels* label) override { DrawOneLabel(label); }
};

ClusterHullView clusterhullview;

} // namespace
