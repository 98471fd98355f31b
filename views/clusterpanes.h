// Stand-ins for the panes and dialogs of the cluster window that later parts
// of the program build: the base of the experiment tree pane and the dialogs
// opened for the model (the clipboard instructions, the publish, 3-D page
// and heat-map image dialogs). The tool bar, the bottom bar, the information
// panel, the pre-run dialog, the raw-data pane, the search panel and the
// annotation database are the views' own, the notes pane the project
// database's (datasets/projectnotes.h); all are included here for the
// window's users. The preferences dialog is the application's (viewhooks.h).
//
// Each keeps what it was made with and what it was told, so that what drives
// it can be tested; the dataset tools and the publishing dialogs replace them
// with the real objects of the same names, the tree pane derives from its base.
#pragma once

#include "datasets/beforeloadclip.h"
#include "datasets/projectnotes.h"
#include "engine/report.h"
#include "graphics/texteditor.h"
#include "graphics/textview.h"
#include "model/hooks/windowhooks.h"
#include "datasets/annotdb.h"
#include "views/genesearch.h"
#include "views/graphfooter.h"
#include "views/graphheader.h"
#include "views/infopanel.h"
#include "views/rawpane.h"
#include "views/runparams.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class chipindi;
class chipinstance;
class individual;
class instance;
class population;


// The experiment tree pane of graph window 5 as the cluster window, the
// class-marking window and the project files reach it. The tree itself
// (ExpTreeWindow, treecompare/) derives from it and is made through
// maketreepane; this base holds no tree: it keeps what it was told, reads
// and writes nothing and builds nothing.
class ExpTreePane {
public:
    explicit ExpTreePane(int window) : window(window) {}
    virtual ~ExpTreePane() = default;
    ExpTreePane(const ExpTreePane&) = delete;
    ExpTreePane& operator=(const ExpTreePane&) = delete;

    // The tree sections of an open file (null: one the user chooses). Reading:
    // 0 read, 1 cancelled, 2 not openable, 3 no tree or a damaged one.
    // Writing: 0 written, 1 not openable, 2 cancelled, 3 no tree.
    virtual int ProcessOpenTreeFromFile(FILE* f) { treesread += f ? 1 : 0; return 3; }
    virtual int ProcessSaveTree2File(FILE* f) { (void)f; return 3; }
    virtual void ResizeFrameTo(int w, int h, char fast, char paint) { width = w, height = h, (void)fast, (void)paint; }
    virtual void PaintAll(char fast) { ++paints, (void)fast; }
    // The builders (ask: the distance measure is asked first): 0 when
    // nothing was built (cancelled, refused), else 1.
    virtual int GetAllData(char ask) { (void)ask; return 0; }
    virtual int CreateTreeFromObjData(int genes, int measures, const uint32_t* geneindices,
                                      const uint32_t* measureindices, char ask)
    {
        (void)genes, (void)measures, (void)geneindices, (void)measureindices, (void)ask;
        return 0;
    }
    virtual int CreateTreeFromClustering(chipindi* solution, char ask, char offerfull)
    {
        (void)solution, (void)ask, (void)offerfull;
        return 0;
    }
    // The events of graph window 5. A press answers the text to show (a
    // node's information), or null; the drags and the wheel 1 when taken;
    // the hint the text under the mouse, or null.
    virtual const char* ProcessClick(int x, int y) { (void)x, (void)y; return nullptr; }
    virtual int OkDrag(int x, int y) { (void)x, (void)y; return 0; }
    virtual int ProcessDrag(int x0, int y0, int x, int y) { (void)x0, (void)y0, (void)x, (void)y; return 0; }
    virtual int ProcessDrop(int x0, int y0, int x, int y) { (void)x0, (void)y0, (void)x, (void)y; return 0; }
    virtual const char* ProcessHint(int x, int y) { (void)x, (void)y; return nullptr; }
    virtual int HandWheelDelta(int x, int y, int delta) { (void)x, (void)y, (void)delta; return 0; }
    // Repaints the heat map alone (the contrast changed).
    virtual void PaintHeat() {}

    int window;
    int treesread = 0;
    int width = 0, height = 0, paints = 0;
};

// The tree pane of a graph window, made by the tree library; by default the base above.
class TreePaneMaker {
public:
    virtual ~TreePaneMaker() = default;
    virtual ExpTreePane* make(int window) { return new ExpTreePane(window); }
};
TreePaneMaker& treepanemaker();
void settreepanemaker(TreePaneMaker* maker);

class Display3;
// The dialogs of the publishing library, made, shown and deleted there.
// Without it each says that it is not available (or answers "the picture").
class PublishHooks {
public:
    virtual ~PublishHooks() = default;
    // The save dialog of the shown solution ("Choose Save Option").
    virtual void savedialog(chipindi& solution);
    // The heat-map publisher of a solution.
    virtual void heatmap(chipindi& solution);
    // The publish menu of a class-marking page ("Choose an option").
    virtual void cmpublish(Display3& page);
    // The 3-D picture and web page dialog of a class-marking page, and that
    // of the cluster window's 3-D view: 1 when the caller saves the picture,
    // 0 cancelled, 2 page written. The cluster window's stand-in asks
    // whether to save the picture.
    virtual int cmpage3d(Display3& page) { (void)page; return 1; }
    virtual int page3d(chipindi& solution);
};
PublishHooks& publishhooks();
void setpublishhooks(PublishHooks* hooks);

// The 3-D picture and web page dialog; until the web page can be made it
// answers 1, a picture.
class PublishHTML3D {
public:
    PublishHTML3D(const char* title, int w, int h, chipindi* solution, const char* page, char flag)
        : title(title ? title : ""), w(w), h(h), solution(solution), page(page ? page : ""), flag(flag) {}
    int ShowDialog() { ++shown; return scriptedanswer; }
    std::string title;
    int w, h;
    chipindi* solution;
    std::string page;
    char flag;
    static inline int scriptedanswer = 1;
    static inline int shown = 0;
};



