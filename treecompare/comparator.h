// The classification comparator of graph window 4: up to nine
// classifications of the loaded genes side by side, each a column of cells
// (one cell a cluster), every cell linked to each cell of the next column it
// shares genes with. It orders its columns by their number of clusters,
// colours a cell after the cell of the previous column it shares most genes
// with, arranges the cells so that the links cross little (the layout),
// scores a classification under the current clustering criterion, lists the
// genes in a table with one coloured column per classification and keeps
// its classifications in the project's "ClassCompare" sections. It is made
// and freed with the clustering instance (global `thegraphcomperator`).
#pragma once

#include "engine/bhstring.h"
#include "graphics/buttons.h"
#include "graphics/slider.h"
#include "graphics/table.h"
#include "model/distance/classstr.h"
#include "model/project/panesections.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class GraphComperator;
class chipindi;

// The spreadsheet mode: one line per gene with its name, its description and,
// for each classification, a bar in the colour of the gene's cell.
class BHKSCompTable : public BHTable {
public:
    BHKSCompTable(int columns, int x, int y, int w, int h, GraphComperator* owner, unsigned long genecount);
    ~BHKSCompTable() override = default;
    void HandleClickOnHeader(int column, char redraw) override;
    void DrawOneLine(int line, int x1, int y1, int x2, int y2) override;

    GraphComperator* owner;
    std::vector<uint32_t> lineorder;  // the gene on each line
    char flag = 0;
};

// The table being sorted and the classification whose column is the key.
extern BHKSCompTable* tabptr;
extern classstr* curclassind;
// Sort keys (less-than): by gene name, by description (both never equal:
// the gene decides), by the gene's cell in curclassind.
bool complineorfascend(uint32_t a, uint32_t b);
bool complinenameascend(uint32_t a, uint32_t b);
bool complineclassascend(uint32_t a, uint32_t b);

// Sort keys of the layout (less-than, strict): items by group then gene;
// cells by y then position in the column; (cell, y) pairs by y then cell.
struct grpytype {
    uint32_t cell;
    int16_t y;
};
bool clcmpgroupascend(const classitem& a, const classitem& b);
bool ycellascend(const classcell* a, const classcell* b);
bool grpytypeyup(const grpytype& a, const grpytype& b);

class GraphComperator {
public:
    static constexpr int MAXCLASSIF = MAXCOMPAREDCLASSIF;
    static constexpr int HEADERHEIGHT = 64;

    explicit GraphComperator(int genes);
    ~GraphComperator();
    GraphComperator(const GraphComperator&) = delete;
    GraphComperator& operator=(const GraphComperator&) = delete;

    // Adds a classification: the group of every gene, the outlier group, the
    // gene count, the disk-based flag, the name (kept after its last '/' or
    // ':'), whether the cells are placed afresh, the slot (-1 a new column,
    // else the slot replaced in place), the solution it came from (scored
    // under the current criterion) or null, the quality, fits (ignored) and
    // one y per cell or null. The slot used, or -1 when refused.
    int32_t AddOneClassification(const uint32_t* groups, uint32_t outliergroup, uint32_t genes, char diskbased,
                                 const char* name, char resetpositions, int slot, chipindi* solution, double quality,
                                 const float* fits, const uint32_t* yvalues);
    // Places the cells of one column at x, gives them their colours and
    // links the previous column's cells to them.
    void PrepareOneClassif(short x, char column, char reset);
    void RecalcLinks(char reset);
    // A column's cells take the colours of the cells left of them they share most genes with.
    void InheritColours(int column);
    // The whole layout: columns placed afresh, straight paths at the top,
    // then swaps and moves until none lowers the effect.
    void InitClassif();
    // Genes in both cells (with the filter only those fitting above it).
    uint32_t CountCommon(const classstr* a, short ga, const classstr* b, short gb, char usefilter) const;
    // The k-th (from 0) gene in both cells, its item position in b in
    // *position; -1 (after a log line) when there is none.
    long FindXCommon(const classstr* a, short ga, const classstr* b, short gb, int k, int* position) const;
    // The counts of the links from column c's cells with the low-fit filter,
    // flat in the order of the cells and of their links; made again only
    // when the filter, either classification or the fits changed. Null for
    // the last column.
    const uint32_t* FilteredCounts(int column);
    uint64_t filteredrecounts = 0;  // how often they were made
    void CaclCELLW();
    void ResetTable();
    void SetCellName(int slot, int cell, const char* name);
    void AddCurrentSolNames(chipindi* solution, int slot);

    // --- the layout ---
    // |dy| of the cell's links to the next column, 5 times for links of 3
    // genes or more, none for links of an outlier cell.
    int64_t CalcEffect(char column, unsigned long cell) const;
    // Of one column, or of all for -1.
    int64_t CalcCompEffect(char column) const;
    // One pass of swaps and moves over column c (local: over column c + 1
    // against column c only); whether anything changed.
    bool SwapEffect(char column, char local);
    void AlignPath(int slot, int cell);
    void TidyOnRight(int slot, char local);
    void EvenVertSpacing(int slot);
    void ManuOpt();

    // --- classification files and the clipboard (comparatorexchange.cpp) ---
    // A grouped gene list (">>NAME" lines head the groups) as a new
    // classification; with ask the name is asked ("Clipboard" proposed) and
    // comes back in name. 1 when the text was taken, 0 after its message.
    char CreateClassificationFromMemory(const char* text, std::string& name, char ask, chipindi* current);
    // A plain gene list: the listed genes ("Marked genes") against the
    // others ("Other genes"), the name asked ("Clipboard" proposed) and
    // given back. 1 when the text was taken, 0 after its message.
    char CreateMarkedClassificationFromMemory(const char* text, std::string& name, chipindi* current);
    // The header's Open Scheme: classification files (".ksc") and the host
    // program's classification XML chosen by the user, then the layout and
    // the redraw.
    void OpenSchemeFiles(chipindi* current);
    // Save Scheme: the selected classification as a ".ksc" file.
    void SaveSelectedScheme();
    // Copy: the selected classification as a grouped gene list.
    void CopySelected2Clipboard();
    // The selected classification as a host-program list (".gsc").
    void SaveCurrent4Genespring();
    // Paste: asks the kind of list, then reads the clipboard; nonzero when
    // the text was handed to the comparator (whether it took it or not).
    char HandlePaste(chipindi* current);

    // --- the project ---
    // The columns as the project's data, and columns added from it.
    void Export(comparatordata& data) const;
    void Take(const comparatordata& data);
    int SaveClassCompare(FILE* stream);
    // 0, or 1 after "Missing classification parameters".
    int OpenClassCompare(FILE* stream, BHString* section);

    // --- the pane ---
    // A press: the text to show at it, or null.
    const char* CheckClickOnClassification(int x, int y, chipindi* shown);
    // 0 after a classification was removed, else 1.
    int HandleKeyDown(char key, char modifiers, int x, int y);
    // The hint at a point (size bytes), empty for none.
    void HandleHintinComperator(int x, int y, char* hint, size_t size);
    int OkTableDrag(int x, int y);
    int ProcessTableDrag(int x0, int y0, int x, int y);
    int ProcessTableDrop(int x0, int y0, int x, int y);
    int HandWheelTableDelta(int delta);
    void ResizeFrameTo(int w, int h, char fast);
    void PaintBody(char fast);
    // The band of the body below y 80 as 0 to 1000, and back; sizes
    // against the whole frame height.
    int LocalY2VirtualY(int y) const;
    int VirtualY2LocalY(int v) const;
    int LocalSize2VirtualSize(int s) const;
    void DrawOneCell(int x, int y, const char* label, unsigned colour, char outlier, char selected);
    void PaintOneClassification(char column, char fast);
    void PaintOneClassificationLinks(char column, char fast);
    // withlabel off: the line only, its count drawn later where LinkLabels puts it.
    void DrawLinkArrow(short x1, short y1, short x2, short y2, short count, unsigned colour, char outlier, char major,
                       char selected, int fullcount, char fast, bool withlabel = true);
    // The count box of a link as drawn: the link, the counts, the point the
    // texts are drawn about (an ordinary link's box centre, an outlier link's
    // quarter point left of its count), the box (pixels, edges included) and
    // the left of its texts.
    struct linklabel {
        int column;
        uint32_t cell, link;
        int count, fullcount;
        unsigned colour;
        int cx, cy;
        int left, top, right, bottom;
        int textx;
        bool outlier = false;
    };
    // Every drawn count box (an outlier link's with "Show Outliers" on), slid
    // along its link (or, when the link has no room left, a little above or
    // below its middle) so that no two share a pixel and none leaves the
    // body; the biggest counts keep their places. A count with no room near
    // its link is not drawn.
    std::vector<linklabel> LinkLabels();
    uint64_t labeltests = 0;  // places tried by the last layout
    // The cell under a point: the info text of the cell selected, or null;
    // keep selects nothing (the hint asks it).
    const char* FindClick(int x, int y, char keep);
    // Moves the selected cell to the mouse height.
    void SetSelectedGrpPos(int y, char fast);
    // The link under a point: its gene list, one gene's text or null.
    const char* CheckClickOnLinks(int x, int y);
    // Colours the cells of a slot after the solution's clusters; FinishAdapt
    // gives the unmatched ones colours of their own.
    void AdaptColor(chipindi* solution, int slot);
    void FinishAdapt(chipindi* solution);
    // Match Colors: every shown column, then FinishAdapt.
    void MatchColors(chipindi* solution);
    // The right-click menu below the header (items null-ended; 1 when a
    // menu is offered) and its commands, counted from 0 with separators.
    int grpopupgraph(int x, int y, char** items, chipindi* current);
    void grpopupgraphcall(int item, chipindi* current);
    int32_t popuptarget = 0;  // 0 none, 1 cell, 2 classification, 3 empty space, 4 link
    // The whole pane as a picture of a size the user asks.
    void SaveGrWinArea(chipindi* current);
    // The column under x, -1 right of the last.
    int ColumnAt(int x) const;
    // The random colours of unmatched cells.
    uint32_t randomseed = 1;
    void PaintHeader();
    // Body, header and window, on window 4; the repaint flag cleared.
    void Redraw(char fast);

    // The column of a slot, -1 when it is not shown.
    int ColumnOf(int slot) const;
    // The classification of column c.
    classstr& Column(int c) { return slots[order[size_t(c)]]; }
    const classstr& Column(int c) const { return slots[order[size_t(c)]]; }

    char imagemode = 0;
    classstr slots[MAXCLASSIF];
    signed char nbrclass = 0;
    std::array<uint8_t, MAXCLASSIF> order{};
    char layoutvalid = 1;
    char repaint = 1;
    signed char selslot = -1;
    int32_t selcell = -1;
    char cellhit = 0;
    BHString infotext;
    BHKSCompTable table;
    char spreadsheet = 0;
    uint32_t genecount;
    BHSlider slider;
    float lowfit = 0.0f;
    std::vector<uint32_t> groupwork;
    std::vector<std::array<uint32_t, 4>> genework;
    BHCheckBox outliercheck;
    BHButton buttons[13];
    char showoutliers = 0;
    int32_t CELLW = 60;
    struct {
        classstr* source = nullptr;
        classstr* target = nullptr;
        int sourcecell = -1, targetcell = -1, link = -1;
    } selectedlink;

    // Off: a trial swap or move of the layout recomputes the whole effect,
    // as the comparison with the change computed from the moved cells' links
    // needs (the tests compare; the cells end at the same places).
    static inline bool movedlinksonly = true;

private:
    // The group array of a reader as a new classification: genes not named
    // (NOGROUP) and flagged (OUTLIERGROUP) take the outlier marker, above
    // every group of the input and at least the current solution's cluster
    // count; each cell is named by nameof(its group number, is the marker).
    // The slot, or -1.
    int32_t addread(std::vector<uint32_t>& groups, const std::string& name, char diskbased, chipindi* current,
                    const std::function<const char*(uint32_t group, bool marker)>& nameof);
    // The grouped list reader: the slot, -1 when the comparator refused, -2 after a message.
    int32_t addgroupedlist(const char* text, std::string& name, char ask, chipindi* current);
    // One file of Open Scheme; false when no further file is to be read.
    bool readkscfile(FILE* f, const std::string& path, chipindi* current);
    bool readxmlfile(FILE* f, const std::string& path, chipindi* current);
    // The selected classification, or null after "Select a classification first.".
    const classstr* selectedclassification();

    int columnstep() const;
    // The selected classification's column taken away (its slot kept until reused).
    void removeselected();
    // The parts of a press in the header (CheckClickOnClassification).
    bool refusedwhilerunning();
    void spreadrepaint();
    void addcurrent(chipindi* current, int slot);
    void asklowestfit();
    // The first 32 genes common to two cells as the info text ("%2d %s",
    // with fits their fit in s in percent); null when one is not found.
    const char* genelist(const classstr& s, short g, const classstr& next, short t, int count, bool fits);
    void drawlinklabel(const linklabel& at);
    // The count layout: the boxes drawn, and those of the counts left out
    // (at their link's middle, for the presses), with the key of what it
    // was made from.
    struct labellayout {
        std::vector<linklabel> shown, hidden;
        uint64_t key = 0;
    };
    labellayout layoutlabels();
    uint64_t layoutkey() const;
    // The layout of the last paint, made again when what it depends on changed.
    const labellayout& shownlabels();
    std::unique_ptr<labellayout> painted;
    void freeslot(classstr& c);
    // The change of the effect when some cells of a column take new y values.
    struct neighbour {
        uint32_t cell;
        int16_t y;
        int32_t weight;
    };
    void collectneighbours(int column, bool local);
    // costs[g * n + p]: the effect of cell g's counted links were it at the
    // p-th lowest y of its column (trials only permute a column's y values).
    void costtable(const std::vector<grpytype>& sorted);
    std::vector<uint32_t> neighbourstart;
    std::vector<neighbour> neighbours;
    std::vector<int64_t> costs;
    // Each slot's items change with its version; the links its cells hold
    // were counted against a slot at the two versions of that time.
    struct linkstate {
        int to = -1;
        uint32_t fromversion = 0, toversion = 0;
        bool matches(int slot, uint32_t from, uint32_t tov) const
        {
            return to == slot && fromversion == from && toversion == tov;
        }
    };
    std::array<uint32_t, MAXCLASSIF> version{};
    std::array<linkstate, MAXCLASSIF> linkedto{};
    struct filteredstate {
        linkstate links;
        uint32_t fitstamp = 0;
        float lowfit = 0.0f;
        std::vector<uint32_t> counts;
    };
    std::array<filteredstate, MAXCLASSIF> filtered;
};

// Adds a solution's clustering as a new column ("%u clusters (srv)"),
// spreads the columns and tidies them; 0.
int32_t add2classcompare(chipindi& self, GraphComperator* pane);

// The project sections of the comparator `thegraphcomperator` (none without it).
void saveclasscomparesections(FILE* stream);
void openclasscomparesections(FILE* stream, BHString& section);

// Makes the cluster window's comparator that of graph window 4 (its pane
// and its project sections); the program calls it once at start-up.
void installcomparator();
