// What the cluster window's controls reach of the panes, dialogs and views
// built apart from them: the scatter views, the dialogs and inspectors, the
// closest-clusters viewer, the raw-data pane, the colouring schemes, the
// experiment tree, the comparator, the notes and the side panels. The
// defaults here do nothing and answer as if the object were absent (nothing
// drawn or taken, cancelled); "Installed:" below names what the real ones
// (views/clusterviews.h), installed with the cluster views, reach. Tests
// script them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class chipindi;
class chipinfo;
class chipinstance;

// A choice dialog of the tool bar: the axes (one to three tables of the same
// entries), the point mode or the hull opacity (one table).
struct viewchoice {
    std::string title;
    int width = 0, height = 0;
    int tables = 1;
    std::vector<std::string> entries;
    int selected[3] = {0, 0, 0};  // in: the current entries; out: the chosen ones (-1 none)
    int minwidth = 0, minheight = 0;
    std::string header;           // table header, empty for the default
    std::string text;             // explanatory text, empty for none
    char edges = 0;               // the hull opacity's edges box
    std::vector<unsigned> colours;  // a dot colour per entry, empty for none
};

class ClusterViewHooks {
public:
    virtual ~ClusterViewHooks() = default;

    // --- scatter views (installed: the cluster window's own 2-D and 3-D views) ---
    virtual void Display2D(chipindi* indi, int sx, int sy, char fast);
    virtual void Display3D(chipindi* indi, int sx, int sy, int sz, char fast);
    // The rotation pane below the tool bar of the 3-D view.
    virtual void DisplayStripMove(chipindi* indi);
    virtual void BestPointOfView(chipindi* indi, char flag);

    // --- dialogs and inspectors (shown modally; 1 for OK) ---
    // Installed: the heat-map contrast dialog.
    virtual int ChooseContrast(const char* title, int w, int h, chipindi* indi, chipinstance* inst);
    // Installed: the axis chooser; the hull opacity's adds the edges box.
    virtual int ChooseAxis(viewchoice& choice);
    virtual int ChooseHullMode(viewchoice& choice);
    // Installed: the gene-list inspector, info (may be null) copying its list;
    // fits (n of them, 1e30 for none) shown beside the genes, or null.
    virtual void ListInspector(const char* title, int w, int h, const uint32_t* genes, uint32_t n, const char* name,
                               uint32_t colour, chipinfo* info, const float* fits = nullptr);
    // Installed: the profile inspector.
    virtual void CurvesInspector(const char* title, int w, int h, const uint32_t* genes, uint32_t n, const char* name);

    // --- closest-clusters viewer (window 1) ---
    // Installed: the window's own viewer.
    virtual void SendOneGroup2Closest(chipindi* indi, uint32_t group, int gene);
    virtual const char* ClosestClick(chipindi* indi, int x, int y);
    virtual void ClosestKey(chipindi* indi, char key, char modifiers, int x, int y);
    virtual const char* ClosestHint(chipindi* indi, int x, int y);
    virtual void ClosestWheel(chipindi* indi, int x, int y, int delta);

    // --- raw-data pane (window 2) ---
    // Installed: the pane `rawwin`, when there is one.
    virtual const char* RawClick(int x, int y);
    virtual void RawKey(char key, char modifiers, int x, int y);
    virtual const char* RawHint(int x, int y);
    virtual int RawOkDrag(int x, int y);
    virtual void RawDrag(int x0, int y0, int x, int y);
    virtual void RawDrop(int x0, int y0, int x, int y);
    virtual void RawWheel(int x, int y, int delta);

    // --- colouring schemes (installed: the manager of views/panehooks.h) ---
    // A press: 0 not taken, 1 taken, 2 taken and the gene table must move.
    virtual int SchemeClick(int x, int y, chipindi* indi);
    // 0 a drag of the scheme's strip starts, 1 and 2 none.
    virtual int SchemeOkDrag(int x, int y);
    // A drag of the scheme's group table is going (it is dropped while the scheme is hidden).
    virtual bool SchemeTableDragging();
    virtual void SchemeTableDrag(int x0, int y0, int x, int y);
    virtual void SchemeTableDrop(int x0, int y0, int x, int y);
    // A wheel turn over the scheme's strip; whether it moved.
    virtual bool SchemeWheel(int x, int y, int delta);
    // The scheme's hint, empty for none.
    virtual std::string SchemeHint(int x, int y);
    // The current scheme marks genes (in) against the others.
    virtual bool SchemeIsInOut();
    virtual void CreateSchemeFromMemory(const std::string& text, const std::string& title);
    virtual void SetSchemeEnabled(char on);

    // --- experiment tree (window 5) ---
    // Installed: the pane `treewin` builds the tree, asking the measure first.
    virtual void TreeFromGenes(const uint32_t* genes, uint32_t n, const uint32_t* experiments, uint32_t m);
    // offerfull: the tree of every gene is offered besides that of the clusters.
    virtual void TreeFromClustering(chipindi* indi, char offerfull);
    // Installed: the pane `treewin`; a press answers the node text to show, or null.
    virtual const char* TreeClick(int x, int y);
    virtual const char* TreeHint(int x, int y);
    virtual int TreeOkDrag(int x, int y);
    virtual void TreeDrag(int x0, int y0, int x, int y);
    virtual void TreeDrop(int x0, int y0, int x, int y);
    virtual void TreeWheel(int x, int y, int delta);
    // Repaints the tree's heat view after a contrast change.
    virtual void TreePaintHeat();

    // --- classification comparator (window 4; installed: the one of views/panehooks.h) ---
    virtual const char* CompareClick(chipindi* indi, int x, int y);
    virtual void CompareKey(char key, char modifiers, int x, int y);
    virtual const char* CompareHint(int x, int y);
    virtual int CompareOkDrag(int x, int y);
    virtual void CompareDrag(int x0, int y0, int x, int y);
    virtual void CompareDrop(int x0, int y0, int x, int y);
    virtual void CompareWheel(int x, int y, int delta);

    // --- project notes (window 7) ---
    // Installed: the notes pane `noteswin`, when there is one.
    virtual void NotesMouseDown(int x, int y, char modifiers);
    virtual int NotesOkDrag(int x, int y, char modifiers);
    virtual void NotesDrag(int x0, int y0, int x, int y);
    virtual void NotesDrop(int x0, int y0, int x, int y);
    virtual void NotesWheel(int x, int y, int delta);
    virtual void NotesKey(char key, char modifiers, int x, int y);

    // --- search panel (9; window is 9): 1 when taken ---
    // Installed: the search panel `searchwin`, when there is one.
    virtual int PanelClick(int window, int x, int y);
    virtual int PanelKey(int window, char key, char modifiers, int x, int y);
    virtual const char* PanelHint(int window, int x, int y);
    virtual int PanelOkDrag(int window, int x, int y);
    virtual void PanelDrag(int window, int x0, int y0, int x, int y);
    virtual void PanelDrop(int window, int x0, int y0, int x, int y);
    virtual int PanelWheel(int window, int x, int y, int delta);
    // The search field's caret blink: 1 when its rectangle (x1, y1, x2, y2) must be repainted.
    // Installed: the field of `searchwin` while its Find tab shows.
    virtual int SearchIdle(int* x1, int* y1, int* x2, int* y2);
};

// The preferences dialog of the analysis windows ("Kestrivale Preferences",
// its colours and display options), which the application installs: shown
// modally with the cluster colour to preselect (-1 none) and the problem
// instance (null: the colours only); 1 when the changes were applied. Without
// it the bottom bars say that the preferences cannot be shown.
class PreferencesDialog {
public:
    virtual ~PreferencesDialog() = default;
    virtual int show(int colour, chipinstance* inst);
};
PreferencesDialog& preferencesdialog();
void setpreferencesdialog(PreferencesDialog* dialog);
// Shows the dialog, or the message that it is not there; 1 when applied.
int colorpreferences(int colour, chipinstance* inst);
// The same for the instance of the solution the windows show (none without one).
int colorpreferencesofshown();

// Never null; null puts the defaults back.
ClusterViewHooks& viewhooks();
void setviewhooks(ClusterViewHooks* hooks);

