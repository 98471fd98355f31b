// The gene search panel of graph window 9 ("Find", "Internet" and
// "Similarity" tabs) and its three tables: the genes found by name, the
// genes closest to a reference gene, and the internet queries.
#pragma once

#include "graphics/buttons.h"
#include "graphics/editfield.h"
#include "graphics/tabcontrol.h"
#include "graphics/table.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Display3;
class chipinstance;
class instance;
class population;

// The text matching rules: 0 "Begins with", 1 "Contains", 2 "Is exactly";
// a leading carriage return of either text is skipped; byte by byte.
char Compare2String(const char* pattern, const char* text, char rule);

// What the name searches keep of a data set between runs: the genes' names
// and descriptions laid end to end (each after a zero byte, a leading
// carriage return dropped, lower-cased unless the search is case
// sensitive) and, for every run of four bytes, the genes whose text holds
// it, so that a pattern is checked only against the genes that can match.
// Each case is built at its first search; a new data set drops both.
class SearchIndex {
public:
    // Appends to `found` the genes below `genes`, in index order, whose name
    // (inname) or description (indesc) matches, skipping and marking those in
    // `marks`.
    void find(uint32_t genes, const char* pattern, char rule, bool casesensitive, bool inname, bool indesc,
              unsigned char* marks, std::vector<uint32_t>& found);
    void clear();

private:
    struct Texts {
        std::string bytes;              // "\0text\0text\0"
        std::vector<uint32_t> starts;   // offset of each gene's text, then the end
        struct Run {
            uint32_t gram = 0;   // four bytes; 0 for a free slot
            uint32_t start = 0;  // its genes in `holders`
            uint32_t count = 0;
            uint32_t last = 0;   // the last gene counted while filling
        };
        std::vector<Run> runs;          // hashed by the run's bytes
        size_t used = 0;
        std::vector<uint32_t> holders;  // per run, the genes holding it, in index order
        bool indexed = false;
        const Run* lookup(uint32_t gram) const;
        Run& insert(uint32_t gram);
        size_t slot(uint32_t gram) const;
        void build(uint32_t genes, const char* (*text)(uint32_t), bool casesensitive);
        void makegrams();
        void hits(const std::string& pattern, char rule, std::vector<uint32_t>& genes);
        void scan(const std::string& pattern, char rule, std::vector<uint32_t>& genes) const;
    };
    struct Variant {
        Texts names, descs;
        bool built = false;
    };
    // What the texts were made from: a change means another data set.
    struct Stamp {
        const void* table = nullptr;
        uint32_t genes = 0;
        const void* ends[6] = {};
        bool operator==(const Stamp&) const = default;
    };
    static Stamp stampof(uint32_t genes);
    Variant variants[2];  // lower-cased, as typed
    Stamp stamp;
    std::string folded;
    std::vector<uint32_t> innames, indescs;
};

// The cluster (or class-marking class) a result line shows: its index, -1
// for the outlier cluster or a gene that marks no class.
struct resultcluster {
    int32_t index;
    uint32_t colourentry;
    std::string name;  // empty: unnamed
};

// The base of the two result tables: the gene of each line, the source page
// of class-marking results, the cluster cell and the sorting.
class BHKSSearchResults : public BHTable {
public:
    BHKSSearchResults(int columns, int x, int y, int w, int h, int genes);
    unsigned long GetSimpleSelection() override;
    void FillHintHead(short column, char* hint) override;
    // Sorts the lines by a column ("Num" keeps them).
    void HandleClickOnHeader(int column, char again) override;
    void DrawOneLine(int line, int x1, int y1, int x2, int y2) override;
    // One cell of a line.
    virtual void drawcell(int line, uint32_t gene, int column, int left, int width, int y1, int y2) = 0;
    // The gene of a line, or -1.
    int64_t geneat(int line) const;
    resultcluster clusterof(uint32_t gene) const;
    void drawcluster(uint32_t gene, int left, int y1, int cw, int y2);

    std::vector<uint32_t> genes;     // one per line
    std::vector<float> distances;    // Similarity: one per line
    Display3* sourcepage = nullptr;  // class-marking results: the page they came from
    int first = 0;                   // lines before it keep their place when sorted

protected:
    void sortlines(int column);
};

class BHKSSearchTableTab0 : public BHKSSearchResults {
public:
    BHKSSearchTableTab0(int columns, int x, int y, int w, int h, int genes);
    void drawcell(int line, uint32_t gene, int column, int left, int width, int y1, int y2) override;
    std::string ClipboardText() const;
    std::string GeneListText() const;
    void FillClipBoard();
    void FillClipBoard2();
};

class BHKSSearchTableTab1 : public BHKSSearchResults {
public:
    BHKSSearchTableTab1(int columns, int x, int y, int w, int h, int genes);
    void drawcell(int line, uint32_t gene, int column, int left, int width, int y1, int y2) override;
    std::string ClipboardText() const;
    void FillClipBoard();
    // The profile inspector of the listed genes (nothing while it is not built).
    void ViewCurves();
};

// The internet queries of the annotation database, one line per query.
class BHKSSearchTableWWW : public BHTable {
public:
    BHKSSearchTableWWW(int columns, int x, int y, int w, int h, int genes);
    int DoubleClick(int px, int py) override;
    void FillHintHead(short column, char* hint) override;
    void HandleClickOnHeader(int, char) override {}
    void DrawOneLine(int line, int x1, int y1, int x2, int y2) override;
    void FillClipBoard() {}
};


class BHKSTabControlSearch : public BHTabControl {
public:
    BHKSTabControlSearch(char device, int tabs, int x, int y, int width, int height);
    ~BHKSTabControlSearch() override;

    void AttachInstance(chipinstance* inst, population* pop);
    void AttachInstance(instance* inst, population* pop);
    void ResizeFrameTo(int width, int height);

    void searchname(const char* text, unsigned char* marks);
    void searchnameclipboard();
    void searchsimilar();

    // The context menu of the result tables: the number of entries put in items.
    int FillOpts(int x, int y, int window, char** items);
    void HandleOpts(int x, int y, int window, int item);

    void PaintOneTab(int tab, int x, int y, int w, int h, char full) override;
    char CheckOneTab(int tab, int x, int y, int w, int h, int px, int py) override;
    char HandleKeyDownOneTab(int tab, char key, char modifiers, int px, int py) override;
    char OkDragOneTab(int tab, int px, int py) override;
    char ProcessDropOneTab(int tab, int x0, int y0, int px, int py) override;
    char ProcessDragOneTab(int tab, int x0, int y0, int px, int py) override;
    const char* TitleHint(int tab) override;
    const char* ProcessHintOneTab(int tab, int px, int py) override;
    char HandWheelDeltaOneTab(int tab, int px, int py, int delta) override;

    // The number of similar genes: the count box's question; true when accepted.
    bool asknumberofsimilar();
    // Selects a result line's gene in the cluster window or the class-marking page.
    void selectgene(uint32_t gene);
    // Repaints the whole control.
    void repaintall();
    // The idle work of the Find tab: the search field's caret changes phase
    // at most every kCaretBlinkTicks; 1 with the field's rectangle to repaint.
    static constexpr uint32_t kCaretBlinkTicks = 30;
    int blinkcaret(int* x1, int* y1, int* x2, int* y2);

    int panelwidth, panelheight;
    chipinstance* inst = nullptr;
    population* pop = nullptr;
    BHEditFieldJust field;
    BHCheckBox inname, indesc, casesensitive;
    const char* rules[3] = {"Begins with", "Contains", "Is exactly"};
    int rule = 1;
    std::unique_ptr<BHKSSearchTableTab0> findtable;
    std::unique_ptr<BHKSSearchTableTab1> simtable;
    std::unique_ptr<BHKSSearchTableWWW> wwwtable;
    int nbsimilar = 200;
    int32_t refgene = -1;
    BHButton searchwww, add, del;
    Display3* findsource = nullptr;
    Display3* simsource = nullptr;
    std::string findsourcename, simsourcename;

private:
    SearchIndex index;
    // Room the similarity search reuses from run to run.
    struct closeness {
        float d;
        uint32_t gene;
    };
    std::vector<float*> simprofiles;
    std::vector<float> simdistances;
    std::vector<closeness> simorder;
    uint32_t lastblink = 0;
    bool blinked = false;

    uint32_t genecount() const;
    void recordsource(Display3*& page, std::string& name);
    void runsearch(bool clipboard);
    void runsimilar();
    void setwwwstyles();
    void refreshraw();
};
