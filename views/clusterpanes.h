// Stand-ins for the panes and dialogs of the cluster window that later parts
// of the program build: the experiment tree, the classification comparator
// and the dialogs opened for the model (the clipboard
// instructions, the preferences, the save, publish, 3-D page and heat-map
// image dialogs). The tool bar, the bottom bar, the information panel, the
// pre-run dialog, the raw-data pane, the search panel and the annotation
// database are the views' own, the notes pane the project database's
// (datasets/projectnotes.h); all are included here for the window's users.
//
// Each keeps what it was made with and what it was told, so that what drives
// it can be tested; the tree, the comparator, the dataset tools and the
// publishing dialogs replace them with the real objects of the same names.
#pragma once

#include "datasets/projectnotes.h"
#include "engine/report.h"
#include "graphics/texteditor.h"
#include "graphics/textview.h"
#include "model/hooks/windowhooks.h"
#include "views/annotdb.h"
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


// The experiment tree pane.
class ExpTreeWindow {
public:
    explicit ExpTreeWindow(int window) : window(window) {}
    // Reads the experiment tree section of an open file (here: notes that it was asked).
    void ProcessOpenTreeFromFile(FILE* f) { treesread += f ? 1 : 0; }
    void ResizeFrameTo(int w, int h, char, char) { width = w, height = h; }
    void PaintAll(char) { ++paints; }
    // Builds the tree from the class-marking result: true when one was built
    // (here: counts the requests and builds none).
    char GetAllData(char ask)
    {
        ++datarequests;
        if (ask)
            message(0, "The experiment tree of a class-marking result\nis not available in this version.");
        return 0;
    }
    int window;
    int treesread = 0;
    int width = 0, height = 0, paints = 0;
    int datarequests = 0;
};

// The classification comparator of graph window 4.
class GraphComperator {
public:
    explicit GraphComperator(int genes) : genes(genes) {}
    void ResizeFrameTo(int w, int h, char) { width = w, height = h; }
    // Adds a classification as a new column: -1 when refused (an empty
    // solution, or nine stored already).
    int32_t AddOneClassification(const uint32_t* groupofgene, uint32_t unassigned, uint32_t nbrgenes, char,
                                 const char* name, char, char, individual* solution, double quality,
                                 const float* fit, const void* second);
    void EvenVertSpacing(int column) { ++evenspacings, (void)column; }
    void ManuOpt() { ++tidied; }
    uint8_t ColumnCount() const { return uint8_t(classes.size()); }
    int genes;
    int width = 0, height = 0;
    uint8_t repaint = 0;
    int evenspacings = 0, tidied = 0;
    std::vector<comparatorclass> classes;
};

// The instructions shown before data are taken from the clipboard: 1 to go
// on, 0 cancelled. Headless there is nothing to show: it goes on unless a
// test scripts the answer.
class BeforeLoadClip {
public:
    BeforeLoadClip(const char* title, int w, int h) : title(title ? title : ""), w(w), h(h) {}
    int ShowDialog() { ++shown; return scriptedanswer; }
    std::string title;
    int w, h;
    static inline int scriptedanswer = 1;
    static inline int shown = 0;
};

// The preferences dialog of the cluster window, opened with the colour entry
// to preselect (-1 none); 1 when closed with OK.
class KSClPreferenceWindow {
public:
    KSClPreferenceWindow(const char* title, int w, int h, int colour, chipinstance* inst)
        : title(title ? title : ""), w(w), h(h), colour(colour), inst(inst) {}
    int ShowDialog() { ++shown; lastcolour = colour; return scriptedanswer; }
    std::string title;
    int w, h, colour;
    chipinstance* inst;
    static inline int shown = 0, lastcolour = -2;
    static inline int scriptedanswer = 0;
};

// A dialog of the cluster window made, shown and deleted for one solution;
// until it is built it counts its showings and reports cancel. Kind tells
// the dialogs apart.
template <int Kind>
class SolutionDialog {
public:
    SolutionDialog(const char* title, int w, int h, chipindi* solution)
        : title(title ? title : ""), w(w), h(h), solution(solution) {}
    int ShowDialog() { ++shown; return 0; }
    std::string title;
    int w, h;
    chipindi* solution;
    static inline int shown = 0;
};
// The save dialog (the solution's start of a save).
using ChooseSave = SolutionDialog<0>;
// The publish menu of the heat-map mode.
using ChoosePublish = SolutionDialog<1>;

class Display3;
// The publish dialog of the class-marking window, for one page; until it is
// built it counts its showings and reports cancel.
class ChooseCMPublish {
public:
    ChooseCMPublish(const char* title, int w, int h, Display3* page)
        : title(title ? title : ""), w(w), h(h), page(page) {}
    int ShowDialog()
    {
        ++shown;
        message(0, "Publishing the class-marking results\nis not available in this version.");
        return 0;
    }
    std::string title;
    int w, h;
    Display3* page;
    static inline int shown = 0;
};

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

// The heat-map image dialog; until it is built the display never changes.
class KSSaveHeatMap {
public:
    KSSaveHeatMap(const char* title, int w, int h, chipindi* solution)
        : title(title ? title : ""), w(w), h(h), solution(solution) {}
    int ShowModal() { ++shown; return 0; }
    void SaveKSPrefs() { ++saved; }
    std::string title;
    int w, h;
    chipindi* solution;
    char displaychanged = 0;
    static inline int shown = 0, saved = 0;
};

