// The cluster window's objects: one global pointer each, null whenever the
// object does not exist, and the view state the views share (the shown
// solution and cluster, the selection, the per-gene display tables, the
// window sizes and frame dividers). The views make, reset and free them when
// the model's window hooks say so (views/windowobjects.cpp); the copy dialog
// is a small class of its own here, the objects built elsewhere are
// incomplete classes behind their pointers (the colouring schemes and the
// comparator answer through views/panehooks.h).
#pragma once

#include "graphics/hull2d.h"
#include "graphics/hull3d.h"
#include "graphics/scrollbar.h"
#include "graphics/taskcurves.h"
#include "views/clusterpanes.h"
#include "views/genetable.h"

#include <cstdint>
#include <string>
#include <vector>

class chipindi;
class group;
class individual;

// --- objects built elsewhere (incomplete here) ---
class GraphHeader;
class GraphFooter;
class RawWindow;
class BHKSTabControl;
class BHKSTabControlSearch;
class GraphComperator;
class ColorScheme;
class BHAnnotDB;
class ProjectNotesWin;
class BHTextLog;


// --- the 3-D view's records, lent by the solution's thread data ---
// (the gene points and labels, zbufferpts and zbufferlabels, are those the
// hull drawing takes: graphics/hull3d.h)
struct zbuffertype {        // cluster depth record
    uint32_t cluster;
    float depth;
};
constexpr uint32_t ZBUFFERLABELBYTES = 7140;

// --- the pointers ---
extern GraphHeader* gheader;
extern GraphFooter* gfooter;
extern BHKSTable* genetable;
extern RawWindow* rawwin;
extern BHKSTabControlSearch* searchwin;
extern BHKSTabControl* infowin;
extern ExpTreePane* treewin;
extern GraphComperator* thegraphcomperator;
extern ColorScheme* colscheme;
extern BHAnnotDB* dbptr;
extern ProjectNotesWin* noteswin;
extern BHHScrollBar* scrollbarleft;
extern ConvexHull* thehull;           // the 2-D view's hull outliner
extern ConvexHull3D* thehull3D;
extern TaskCurves* thetaskgraph[3];
extern BHTextLog* logtext;

// Per-gene display arrays of the views (null until preparation makes them).
extern void* pts;
extern void* graphgidsize;
extern void* graphgidsize2;
extern void* ofv;
extern void* graphgidsizeclo;
extern void* graphgidsize2clo;
extern void* outgroups;
extern void* valcol;
extern void* valcol2;
extern unsigned char* grselgrpobjs;
extern unsigned char* graphobj2mark;

// View state the solutions read and reset.
extern individual* grindishown;           // the solution shown in the windows, or null
extern group* grgroupshown;               // the shown cluster (of grindishown), or null
extern int32_t grselgrpsize;              // size of the selection
extern int32_t grdev2use;                 // device of the next drawing
extern individual* graphcomparewiththis;  // the solution compared with the shown one

// Window sizes and frame dividers the preparation lays out (pixels).
extern int16_t winsizew, winsizeh;            // graph window 0
extern int16_t winsizewclo, winsizehclo;      // graph window 1 (closest clusters)
extern int16_t winsizewclcmp, winsizehclcmp;  // graph window 4 (classification compare)
extern int32_t horzframepos, vertframepos;    // dividers of graph window 0
// Attribute types shown (host-program attributes with their header on).
extern uint32_t nbrattribtypes;
// The progress plots are drawn with the graphs.
extern unsigned char drawtaskcurves;

// Marks the hulls of the 3-D view for recomputation, when there is a store.
void resethull3D();
// Replaces the 3-D hull store by one for that many genes and clusters, reset.
void replacehull3D(uint32_t genes, uint32_t clusters);
