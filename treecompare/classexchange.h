// The classification exchange formats, read into the forms the comparator
// and the colouring schemes take: classification files (".ksc"), the host
// program's classification XML, and gene lists (grouped by ">>NAME" headers,
// or plain). These readers know no model: they match gene IDs through an
// index of the loaded data set's names and hand back one group per gene and
// the group names; the models' own operations (comparatorexchange.cpp,
// colorschemeio.cpp) decide what becomes of them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The group of a gene no input named.
constexpr uint32_t NOGROUP = 0xFFFFFFFFu;
// The group of a gene a classification file flags as an outlier.
constexpr uint32_t OUTLIERGROUP = 0xFFFFFFFEu;
// Names kept by a reader: one per group (or group run) up to this many.
constexpr int MAXREADNAMES = 255;
// The largest group number of a classification-file line.
constexpr uint32_t MAXKSCGROUP = 200000;

// The genes of the loaded data set by ID (exact, case-sensitive), the first
// gene of a name in data-set order.
class geneindex {
public:
    // The first `genes` records of objdata.
    explicit geneindex(uint32_t genes);
    // The gene of that ID, or -1.
    int32_t find(std::string_view id) const;
    uint32_t size() const { return count; }

private:
    std::vector<uint32_t> slots;  // gene + 1, 0 for an empty slot
    uint32_t mask = 0;
    uint32_t count = 0;
};

// Calls f(token) for each run of characters other than CR, LF and tab.
template <class F>
void eachtoken(const char* text, F f)
{
    const char* p = text;
    while (*p) {
        while (*p == '\r' || *p == '\n' || *p == '\t')
            ++p;
        const char* start = p;
        while (*p && *p != '\r' && *p != '\n' && *p != '\t')
            ++p;
        if (p > start)
            f(std::string_view(start, size_t(p - start)));
    }
}

// A gene list read into groups.
struct listread {
    std::vector<uint32_t> groups;    // per gene, NOGROUP when not listed
    std::vector<std::string> names;  // per group, while not overflowed
    uint32_t matches = 0;            // genes placed
    int32_t last = -1;               // the last group (-1 none)
    bool overflow = false;           // more than MAXREADNAMES groups: no names
};

// The grouped gene list (">>NAME" headers, then IDs); false when the text
// does not begin with ">>". A gene listed again stays in its first group.
// With renameempty (the comparator) a header that follows a group without
// member renames that group; otherwise (the schemes) every header opens one.
bool readgroupedlist(const char* text, const geneindex& ids, bool renameempty, listread& out);

// The plain gene list: a mark (1) per listed gene, 0 for the others; the
// number of genes marked.
uint32_t readplainlist(const char* text, const geneindex& ids, std::vector<uint32_t>& marks);

// A classification file read line by line.
struct kscread {
    std::vector<uint32_t> groups;  // per gene: the comparator's group number
                                   // (OUTLIERGROUP flagged), the schemes' run;
                                   // NOGROUP when the file names it not
    struct run {
        uint32_t number;                  // the group number of its lines
        std::optional<std::string> name;  // none: no name field
        bool outliers = false;            // holds lines flagged as outliers
    };
    std::vector<run> runs;  // the comparator's runs, or the schemes' (names while not overflowed)
    int32_t lastrun = -1;
    int32_t highest = -1;   // the schemes: the highest run a gene took
    bool overflow = false;  // the schemes: more than MAXREADNAMES runs
};

// The whole text of a file ("" when it cannot be read).
std::string filetext(FILE* f);
// The comparator's reading: each line's gene takes the group number of the
// line (outlier-flagged lines OUTLIERGROUP); a run opens where the number
// changes on a line of four fields or more.
void readkscforcomparator(const std::string& text, const geneindex& ids, kscread& out);
// The schemes' reading: each line's gene takes its group run; a run opens
// where the number changes, also on a line that is then skipped.
void readkscforschemes(const std::string& text, const geneindex& ids, kscread& out);

// The values of name="..." in a host-program classification section, in
// order; `isclass` when the character two before "name=" is an 's' (as in
// "<Class name="), else a gene ID. `unclosed` counts values without their
// closing quote (skipped).
struct xmlvalue {
    std::string_view value;
    bool isclass;
};
std::vector<xmlvalue> xmlnamevalues(std::string_view section, int* unclosed);
// The text between "<Name>" and "</Name>"; closed false when there is no
// "</Name>"; nullopt without "<Name>".
std::optional<std::string> xmlclassificationname(std::string_view header, bool* closed);

// Cells of the comparator's classifications and their labels.
struct classstr;
// "Unclassified" for the outlier cell, "%s (size %d)" for a named cell, "Size %d".
std::string comparatorcelllabel(const classstr& c, uint32_t cell);

// --- shared steps of the readers and writers ---
// The ID of a gene ("" when it has none).
const char* geneid(uint32_t gene);
// Asks a name with the text prompt, `name` proposed; a cancelled prompt
// keeps the proposal. At most 255 characters come back.
void askname(const char* prompt, std::string& name);
// The clipboard's text into `text`: false (after "Too many or no data in
// clipboard") when it holds none or 999,999 bytes or more.
bool fetchclipboard(std::string& text);
// Writes a whole text file (never half a file over a good one): false after
// "Can't open %s for writing.".
bool writetextfile(const std::string& path, const std::string& text);
// The part of a path after its last '/' or ':'.
std::string filepart(const std::string& path);
