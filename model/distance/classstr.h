// A stored classification of the genes: one item per gene, grouped into at
// most 255 cells (the clusters, one of them possibly the outlier cell), with
// a name, optional cell names and its quality under the clustering
// criterion. The comparator keeps nine of them side by side and lays their
// cells out (it owns and frees the items, the item index and the links); a
// clustering takes its clusters from one (chipindi::operator=).
#pragma once

#include <cstdint>

class chipindi;

// Cells of a classification, and links of one cell.
constexpr uint32_t MAXCLASSCELLS = 255;
// The quality of a classification never evaluated: the lowest float.
constexpr double CLASSNOTEVALUATED = -3.4028234663852886e+38;
// The fit of a gene of a classification never evaluated.
constexpr float CLASSNOFIT = 1e30f;

// One gene of a classification.
struct classitem {
    uint32_t gene;
    uint32_t cluster;  // the group number given; once stored, the index of its cell
    float fit;         // the gene's fit in the classification, 1e30 until evaluated
    uint8_t outlier;   // the gene is in the outlier cell
};

// One cell: its run of items and its place in the comparator's picture.
struct classcell {
    uint32_t size = 0;
    uint32_t start = 0;              // position of its first item
    int16_t x = 0;                   // left edge, pixels
    int16_t y = 0;                   // top, 0 to 1000 over the drawing area
    uint32_t colour = 0;             // 0x00BBGGRR
    uint32_t* linkcells = nullptr;   // cells of the next column sharing genes, ascending
    uint32_t* linkcounts = nullptr;  // the genes shared with each
    uint8_t outlier = 0;
    uint16_t nbrlinks = 0;
};

struct classstr {
    classstr();
    // Frees the cell names (the comparator frees the rest).
    ~classstr();
    classstr(const classstr&) = delete;
    classstr& operator=(const classstr&) = delete;

    // Replaces a cell's name by a copy; null or empty removes it.
    void setname(uint32_t cell, const char* text);
    void freenames();

    // Scores the classification under the current clustering criterion
    // through a scratch solution of the given one: every item's fit and the
    // quality. Refused while the optimisation runs (the quality and fits are
    // then kept); verbose writes the result to the log and says so.
    void evaluate(chipindi* solution, char verbose);

    uint32_t nbritems = 0;       // items: the genes of the data set
    uint16_t nbrgroups = 0;      // cells
    uint8_t hasoutliergroup = 0; // one cell is the outlier cell
    classitem* items = nullptr;  // by cell, then by gene
    uint32_t* itemindex = nullptr;  // per gene, the position of its item
    classcell cells[MAXCLASSCELLS];
    char name[256];
    uint8_t diskbased = 0;       // read from a file or a project
    double quality = CLASSNOTEVALUATED;
    char* names[MAXCLASSCELLS];  // per cell, its name or null
    // Counts the changes of the items' fits (whoever writes them bumps it),
    // so that counts filtered by fit know when to be made again.
    uint32_t fitstamp = 0;
};
