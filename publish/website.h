#pragma once
// The cluster web site: an index page, one page per cluster (and the
// unclassified group when it holds genes), the notes page and the pictures,
// written from a plain description of the clustering so that it builds and
// tests without windows.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace publish {

// One gene row of a cluster page. Name and description are borrowed and
// may be absent.
struct TableCell {
    const char* name = nullptr;
    const char* description = nullptr;
    std::string closest;
    bool hasclosest = false;
    float in = 0, out = 0, fit = 0;
    int position = 0;
    unsigned long closestnumber = 0;
    bool noin = false;   // no own cluster: In and Fit blank
    bool noout = false;  // no other cluster: Out, Fit and Closest blank
};

void FillTableCell(TableCell* cell, int position, const char* name, const char* description, float in, float out,
                   float fit, const char* closest, unsigned long closestNumber);

// Row orders of the gene table's columns: absent texts first, then strcmp;
// numbers ascending. Used with a stable sort so that equal rows keep the
// member order.
bool lineorfIDascend(const TableCell& a, const TableCell& b);
bool linedescrascend(const TableCell& a, const TableCell& b);
bool lineclosestascend(const TableCell& a, const TableCell& b);
bool tablecellinascend(const TableCell& a, const TableCell& b);
bool tablecelloutascend(const TableCell& a, const TableCell& b);
bool tablecellfitascend(const TableCell& a, const TableCell& b);
// Sorts as the gene table's column (0 ID .. 5 Closest; others keep the order).
void sortcells(std::vector<TableCell>& cells, int column);

struct SiteCluster {
    std::string name;           // display name
    uint32_t colour = 0;        // 0x00BBGGRR
    unsigned long number = 0;   // group number
    std::vector<TableCell> cells;  // member order
};

struct SiteData {
    std::vector<SiteCluster> clusters;  // the unclassified group last when it has genes
    bool hasunclassified = false;
    unsigned long unclassifiednumber = 0;  // the closest number that means the unclassified group
    int sortcolumn = -1;                   // the gene table's sort column
    bool inverted = false;                 // and its inverted order
    bool gaussian = false;
    std::string distance;
    bool logfirst = false;
    int profiles = 0, samples = 0;
    std::string release;  // the program's release name
    std::string detail;   // its detailed version
    std::string notes;    // the project notes text
    int count() const { return int(clusters.size()); }
};

struct SiteOptions {
    bool save = false;  // to a chosen folder (else the preview folder)
    bool pictures = false, indexpictures = false, view3d = false, notes = false;
    int width = 400, height = 400;
    int quality = 0;
};

// What the site needs of the windows; each may be left empty.
struct SiteServices {
    // Writes the profile picture / thumbnail of the cluster at a position as a JPEG.
    std::function<void(int position, const std::string& path)> profilepicture;
    std::function<void(int position, const std::string& path)> thumbnail;
    std::function<void()> afterpictures;
    // Shows the finished site (a path to index.html).
    std::function<void(const std::string& path)> open;
};

// The image rollover helpers' script element, shared by every page with buttons.
const char* rolloverscript();
// The banner table: the logo, the program's name and the maker's site; the
// help button on the index.
void appendbanner(std::string& page, const char* logo, bool help);

// Page pieces (appended to page).
void GenerateHeader(std::string& page, const std::string& title, bool fullStyle, int scriptMode, uint32_t colour);
void AddOneInfoLine(std::string& page, const char* label, const std::string& value);
void GenerateOneTableLine(std::string& page, const std::string& name, int size, uint32_t colour,
                          const std::string& link);
void AddIndexPictures(std::string& page, const SiteData& data, const SiteOptions& options);
void GenerateIndex(std::string& page, const SiteData& data, const SiteOptions& options, const std::string& generated);
// A gene row; the row parity runs on for the life of the program.
void AddOneGeneLine(std::string& page, const TableCell& cell, unsigned long unclassifiednumber);
// Sets the parity counter (tests).
void setrowparity(unsigned long value);
// The notes page text.
std::string notespage(const std::string& notes);
// The page of the cluster at a position; false when it cannot be written.
bool GenerateGroup(const SiteData& data, const SiteOptions& options, int position, const std::string& site);

// Writes the pictures and pages into site (ending with '/') and opens the
// result (asking first in save mode). False when index.html failed.
bool writesite(const SiteData& data, const SiteOptions& options, const std::string& site,
               const SiteServices& services);

} // namespace publish
