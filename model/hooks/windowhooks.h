// What the clustering model asks of the cluster window: the model makes,
// resets and frees no window object itself. At each point where a window's
// objects follow the model (an instance made, a data set prepared or
// released, a new best solution, a project read or written) it calls these
// hooks, which the views install at start-up. The defaults are a program
// without windows: nothing is made, nothing is shown, no dialog is asked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class chipindi;
class chipinstance;
class individual;
class population;
struct chipthreaddata;

// One classification stored by the comparator: its name and its cells.
struct comparatorcell {
    uint32_t gene;
    uint32_t classnr;
    uint8_t excluded;
};
struct comparatorclass {
    std::string name;
    std::vector<comparatorcell> cells;
};

// The panes whose sections a project holds.
enum class ProjectPane { tree, notes, header };

class WindowHooks {
public:
    virtual ~WindowHooks() = default;

    // --- the clustering instance's life ---
    virtual void instancemade(chipinstance& inst) { (void)inst; }
    virtual void instancegone() {}

    // --- the preparation of a data set, in this order ---
    // The shown solution and the attribute rows the panes show.
    virtual void preparestart(chipinstance& inst) { (void)inst; }
    // The views' per-gene tables (the engine lock held); false when they
    // cannot be made.
    virtual bool makedisplaytables(uint32_t genes) { (void)genes; return true; }
    // The progress plots, the hulls and the colouring schemes.
    virtual void makegraphs(chipinstance& inst, population* pop) { (void)inst, (void)pop; }
    // The classification comparator, when there is none.
    virtual void makecomparator(uint32_t genes) { (void)genes; }
    // The window sizes, frame dividers, tool bar, bottom bar, gene table and
    // raw-data pane (the engine lock held).
    virtual void makeframe(chipinstance& inst) { (void)inst; }
    // The log, the annotation database, the experiment tree and the notes.
    virtual void makepanes(chipinstance& inst) { (void)inst; }
    // The display reset after the preparation: the empty windows, then (once
    // the run counters are reset) the information and search panels.
    virtual void resetdisplay(chipinstance& inst, population* pop) { (void)inst, (void)pop; }
    virtual void attachpanels(chipinstance& inst, population* pop) { (void)inst, (void)pop; }

    // --- the release of the data set ---
    // The frame dividers kept in the preferences.
    virtual void keepframe() {}
    virtual void freetaskcurves() {}
    // The graph objects and per-gene tables, then the panes (the engine lock held).
    virtual void freewindows() {}
    virtual void freepanes() {}

    // --- the per-thread buffers of the 3-D view, lent by a solution's thread data ---
    // False after a message when they cannot be made.
    virtual bool allocviewbuffers(chipthreaddata& td, uint32_t genes) { (void)td, (void)genes; return true; }
    virtual void freeviewbuffers(chipthreaddata& td) { (void)td; }

    // --- the shown solution ---
    // The solution the windows show, or null.
    virtual individual* shown() { return nullptr; }
    // A solution was overwritten: when it is the shown one its selection and hulls start afresh.
    virtual void solutionchanged(individual& x) { (void)x; }
    // old gives way to a better solution: true when it was the shown one (then no longer shown).
    virtual bool forget(individual* old) { (void)old; return false; }
    // The solution became the new best: selection and gene table start afresh.
    virtual void newbest(chipindi& x) { (void)x; }
    // The number of clusters changed (full: the heat map's extent as well).
    virtual void clustercountchanged(chipindi& x, bool full) { (void)x, (void)full; }
    // No cluster or gene selection (a project was read).
    virtual void selectionreset() {}
    // The solution the others are drawn against, or null for none.
    virtual void comparewith(individual* x) { (void)x; }
    // The genes marked in the graphs (one byte each), or null.
    virtual uint8_t* markedgenes() { return nullptr; }

    // --- dialogs the model opens ---
    // The pre-run question: the number of clusters and, when offered
    // (noise >= 0 on return), the noise switch; false when cancelled.
    // Without windows the text prompt asks for the number.
    virtual bool chooseparameters(chipinstance& inst, uint8_t nonoise, std::string& text, int& noise);
    // The save dialog of the shown solution.
    virtual void choosesave(chipindi& x) { (void)x; }
    // The instructions before data are taken from the clipboard: 1 to go on.
    virtual int beforeloadclip() { return 1; }

    // --- the panes' parts of a project ---
    virtual bool haspane(ProjectPane pane) { (void)pane; return false; }
    // The notes as the notes pane holds them; false without the pane.
    virtual bool projectnotes(std::string& text) { (void)text; return false; }
    virtual void setprojectnotes(const std::string& text) { (void)text; }
    // The view settings of the instance were read from a project.
    virtual void viewsettingsread(chipinstance& inst) { (void)inst; }
    // A project was read: the header's 3-D buttons follow its mode.
    virtual void projectread() {}
    // A clustering project's run parameters were restored before its data
    // are read: the graph windows take the clustering's menus and help pages.
    virtual void clusteringrestored() {}
    // The comparator's classification i, or null.
    virtual const comparatorclass* comparedclass(int i) { (void)i; return nullptr; }
};

// The save dialog of a file written into the project database: name holds
// the default file name on entry and the chosen full path when it returns
// true; extension (without its dot) is added to a typed name that lacks it.
// Installed by the program; until then the system's save dialog asks
// (fname2write with the title).
class DatabaseSaveDialog {
public:
    virtual ~DatabaseSaveDialog() = default;
    virtual bool ask(std::string& name, const char* extension, const char* title, const char* caption);
};
DatabaseSaveDialog& databasesavedialog();
void setdatabasesavedialog(DatabaseSaveDialog* dialog);
// Asks through the installed dialog.
bool asksavetodatabase(std::string& name, const char* extension, const char* title, const char* caption);

// Never null; null puts the defaults back.
WindowHooks& windowhooks();
void setwindowhooks(WindowHooks* hooks);

// The number of clusters asked through the text prompt until it lies in
// 2..128 (held in text); false when the prompt is cancelled.
bool askclustercount(std::string& text);
