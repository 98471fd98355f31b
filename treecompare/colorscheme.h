// Colouring schemes: up to six groupings of the genes of the loaded data
// set, independent of the clustering (a host-program classification, a
// classification file, a list of marked genes). While one is selected the
// cluster window colours each gene by its scheme group. The manager draws a
// strip at the top right of window 0 under the tool bar: closed, a toggle
// or the selected scheme's name; open, the buttons "Open", "Copy", "Paste"
// and "Delete", the table of the selected scheme's groups and a row of tabs
// that select a scheme. It is made and freed with the clustering instance
// (global `colscheme`) and keeps its schemes in the project's "ColorScheme"
// sections.
#pragma once

#include "graphics/table.h"
#include "model/instance/displaymode.h"
#include "model/project/panesections.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class BHString;
class ColorScheme;
class chipindi;
class chipinstance;
class population;

// The group table of the open strip: one line per group of the selected
// scheme, with its colour, its size and its name (a double click renames).
class BHKSColorTable : public BHTable {
public:
    BHKSColorTable(int columns, int x, int y, int w, int h, ColorScheme* owner);
    ~BHKSColorTable() override = default;
    void DrawOneLine(int line, int x1, int y1, int x2, int y2) override;
    void FillHintHead(short column, char* hint) override;
    int DoubleClick(int x, int y) override;
    void PushCurrentObject(unsigned long) {}

    ColorScheme* owner;
    char flag = 0;
};

// A gene and its group, sorted by group (the writers of schemes).
struct colschstrval {
    uint32_t gene;
    uint32_t group;
};
inline bool colschstrvalup(const colschstrval& a, const colschstrval& b) { return a.group < b.group; }

class ColorScheme {
public:
    static constexpr int MAXSCHEMES = MAXCOLOURSCHEMES;
    // Group numbers above this are refused (the group count is 16-bit).
    static constexpr uint32_t MAXGROUPS = MAXSCHEMEGROUPS;

    ColorScheme(chipinstance* inst, population* pop);
    ~ColorScheme() = default;
    ColorScheme(const ColorScheme&) = delete;
    ColorScheme& operator=(const ColorScheme&) = delete;

    // Adds a scheme after the others and selects it: the group of every gene
    // of the instance (-1 unclassified: those genes form one more group after
    // all others), its name, the group names (null for none; a null entry
    // names its group "Unclassified"; nbrnames entries when the array is
    // shorter than the groups, else one a group) and whether it is a scheme
    // of marked and other genes. Callers add while fewer than six exist.
    void AddOneColorScheme(const uint32_t* groupofgene, const char* name, const char* const* groupnames, char marked,
                           int nbrnames = -1);
    // Adds a scheme already made (makescheme) and selects it.
    void addscheme(const colourscheme& made);
    // Opens (1, making room for the strip) or closes (0) the strip.
    void SetEnabled(char on);
    // A press: 0 not the strip's, 1 handled, 2 handled and the window's
    // separators moved (the caller lays the gene table out again).
    int CheckClick(short x, short y, chipindi* shown);
    void PaintStrip();

    bool SchemeIsOn() const { return enabled && nbrschemes > 0 && curscheme >= 0 && curscheme < nbrschemes; }
    bool SchemeIsInOut() const
    {
        return nbrschemes > 0 && curscheme >= 0 && curscheme < nbrschemes && schemes[curscheme].marked;
    }
    // The shown groups of scheme i, and of the selected one (null when none).
    int32_t* GetSchemePtr(int i);
    int32_t* GetCurSchemePtr() { return GetSchemePtr(curscheme); }
    // "No color scheme selected", the selected scheme's name, or with
    // shortform the part after its last '/'.
    const char* GetCurSchemeName(char shortform);
    // "\n Coloring scheme : %s\n Cluster name : %s" for a gene while
    // colouring is on, else empty; valid until the next call.
    const char* GetObjectInfo(int gene);
    // The part of the strip under a point: closed 1 toggle, 2 caption;
    // open 3 or 5 title row, 4 or 6 panel (5 and 6 with a selected scheme); 0 none.
    int GetColoringSchemePart(int x, int y);
    void CopyScheme(int dst, int src);
    // 0 a drag of the group table starts, 1 not on the open strip, 2 the table refuses it.
    int OkColorDrag(int x, int y);
    int ProcessTableDrag(int x0, int y0, int x, int y);
    int ProcessTableDrop(int x0, int y0, int x, int y);
    // 1 when the group table took the turn.
    int HandWheelDelta(int x, int y, int delta);
    // The hint at a point (size bytes), empty for none.
    void HandleHintinColScheme(int x, int y, char* hint, size_t size);
    // The project's sections; the reader returns 0 on success, 1 on failure.
    // The schemes as the project's data.
    void Export(schemedata& data) const;
    int SaveColorScheme(FILE* stream);
    int OpenColorScheme(FILE* stream, BHString* section);

    // --- the schemes' files and the clipboard ---
    void HandleClipboard();
    char CreateColorSchemeFromMemory(const char* text, const char* name, char ask);
    // A plain gene list as a scheme of marked and other genes, its name
    // asked; 1 when the text was taken, 0 after its message.
    char CreateMarkedSchemeFromMemory(const char* text);
    void HandleOpen();
    void HandleSave(int scheme);
    void HandleCopy2Clipboard(int scheme);

    // --- the menu of the strip ---
    // Asks a new name for the selected scheme and redraws the strip.
    void RenameSelected();

    // The name of group g of the selected scheme, or null.
    const char* GroupName(int32_t g) const;
    // The group table's lines follow the selected scheme.
    void SetTableLines();

    struct scheme {
        std::vector<int32_t> stored;      // the group of every gene
        std::vector<int32_t> shown;       // a copy, which the views read
        std::vector<std::string> groupnames;
        std::vector<uint32_t> sizes;
        char marked = 0;
        int32_t lastgroup = 0;            // the group count is one more
        std::string name;                 // at most 255 characters
    };

    char enabled = 1;        // colouring by scheme allowed ("isenabled")
    char stripenabled = 0;   // the strip is open ("stripenabled")
    char redrawonadd = 1;    // an addition redraws the shown solution
    char stripactive = 1;    // the strip is drawn (pictures leave it out)
    int16_t nbrschemes = 0;
    int16_t curscheme = -1;
    scheme schemes[MAXSCHEMES];
    chipinstance* inst;
    int16_t stripheight = 180;
    static constexpr int STRIPWIDTH = 210;
    // The row below the open strip's tabs and their shadows.
    int stripbottom() const;
    BHKSColorTable table;
    char tabledrag = 0;
    population* pop;

private:
    int genes() const;
    DisplayMode displaymode() const;
    // The width of the closed caption with a selected scheme.
    int captionwidth() const;
    // Moves the separators out of the open strip's way (heat-map mode); true when one moved.
    bool makeroom();
    void deleteselected();
    void selectscheme(int s, chipindi* shown);
    void paintclosed();
    void paintopen();
    void painttab(int k);
};

// The project sections of the manager `colscheme` (none without it).
void savecolorschemesections(FILE* stream);
void opencolorschemesections(FILE* stream, BHString& section);

// Makes these the cluster window's colouring schemes (their strip, the
// views' colours and their project sections); the program calls it once at
// start-up.
void installcolorschemes();
