// The clustering instance's writers: its part of a snapshot (the loaded
// data set as raw numbers behind the grouping instance's record) and the
// "Save Data Menu" exports of the data set or the clusters' mean profiles.
#include "engine/kvalloc.h"
#include "engine/numbertext.h"
#include "engine/population.h"
#include "engine/rawio.h"
#include "engine/report.h"
#include "engine/safefile.h"
#include "engine/shellhost.h"
#include "model/data/csvtext.h"
#include "model/data/dataset.h"
#include "model/distance/chipindi.h"
#include "model/distance/distance.h"
#include "model/instance/chipinstance.h"
#include "model/instance/params.h"

#include <cstdlib>
#include <cstring>
#include <string>

// Writes the loaded data set into a snapshot, reads it back, and exports data or cluster means as
// text. The snapshot part follows the grouping instance's record: a header with the measure count,
// distances and two presence flags, then each gene's texts and value arrays. It carries no field
// tags, so writer and reader must keep exactly the same order and types. Squares and counts are
// not stored but worked out again on loading. The export is independent of this: it builds the
// whole text in memory and then writes it to a file.
float instavgdist = 0.0f, instmindist = 0.0f, instmaxdist = 0.0f;

namespace {

// Names and descriptions are at most 250 characters when read; suffixes of
// duplicates lengthen them a little. Anything far longer is a damaged record.
constexpr uint32_t MAXSNAPSHOTTEXT = 65536;

// Stores a 32-bit length and then the characters without a terminator, so "ABC" becomes 3 and
// three bytes. A null text is stored as length 0 and comes back from readtext as an empty string,
// not as null.
bool writetext(int fd, const char* text)
{
    const uint32_t n = text ? uint32_t(strlen(text)) : 0;
    return writeraw(fd, n) && writearray(fd, text, n);
}

bool readtext(int fd, char*& out)
{
    uint32_t n = 0;
    // The length is checked before it is used, so a damaged record cannot ask for gigabytes. The
    // largest accepted length, 65536, allocates 65537 bytes with the terminator.
    if (!readraw(fd, n) || n > MAXSNAPSHOTTEXT)
        return false;
    // The buffer is handed to out before its characters are read. After a failed read the caller
    // still owns it, and it has no terminator yet.
    out = static_cast<char*>(kv_malloc(size_t(n) + 1));
    if (!out || !readarray(fd, out, n))
        return false;
    out[n] = 0;
    return true;
}

float* newvalues(uint32_t d)
{
    // Asks for at least one element, so a null result means that memory ran out and not that d was
    // 0.
    return static_cast<float*>(kv_calloc(d ? d : 1, sizeof(float)));
}

// The values follow the order of the entries in saveinstance's menu, from 0 to 4. Quit comes after
// AVERAGES and so falls outside the range; a new export has to be added in both places.
enum exportkind { ALLCSV, ALLTXT, RAWCSV, RAWTXT, AVERAGES };

// The leading titles in first are written as they stand, with their own commas, while the measure
// names go through appendcsvtext.
void csvheader(std::string& out, const char* first)
{
    out += first;
    for (uint32_t j = 0; j < nbrmeasures; ++j) {
        out += ',';
        appendcsvtext(out, attribname[j]);
    }
    out += "\n";
}

} // namespace

bool chipinstance::savetodisk(int fd)
{
    if (!groupinstance::savetodisk(fd))
        return false;
    // The first gene decides for the whole data set whether original and control arrays are
    // written. With no genes both flags are 0.
    const genexptype* first = NBROBJ ? objdata[0] : nullptr;
    const uint8_t hasorig = first && first->origdata ? 1 : 0;
    const uint8_t hascontrol = first && first->control ? 1 : 0;
    // The chain stops at the first failed write, and its order is the record layout that
    // loadfmdisk expects. The number of genes is not written here; the reader takes it from
    // NBROBJ.
    bool ok = writeraw(fd, nbrmeasures) && writeraw(fd, maxdeviation) && writeraw(fd, instavgdist) &&
              writeraw(fd, instmindist) && writeraw(fd, instmaxdist) && writeraw(fd, hasorig) &&
              writeraw(fd, hascontrol);
    for (uint32_t o = 0; o < NBROBJ && ok; ++o) {
        const genexptype* g = objdata[o];
        // A gene without an announced array writes zeros in its place.
        static const float zeros[MAXMEASURES] = {};
        // The shared zeros hold MAXMEASURES values, so nbrmeasures must not exceed that. Writing
        // them keeps every gene's record equally laid out, which the reader needs because the
        // flags are stored once and not per gene.
        ok = writetext(fd, g->name) && writetext(fd, g->description) &&
             (!hasorig || writearray(fd, g->origdata ? g->origdata : zeros, nbrmeasures)) &&
             (!hascontrol || writearray(fd, g->control ? g->control : zeros, nbrmeasures)) &&
             writearray(fd, g->data ? g->data : zeros, nbrmeasures);
    }
    return ok;
}

// The grouping instance's part has to be read first, because it stands first in the file. A false
// result does not undo anything: genes read before the failure have already replaced the old ones.
bool chipinstance::loadfmdisk(int fd, population* pop)
{
    loadsaveparams(0);
    if (!groupinstance::loadfmdisk(fd, pop))
        return false;
    uint32_t d = 0;
    uint8_t hasorig = 0, hascontrol = 0;
    // The measure count must lie between 1 and MAXMEASURES, since it sizes the arrays below. It
    // goes through a local, so nbrmeasures changes only after these header values were read,
    // whereas the others are read straight into their variables.
    if (!readraw(fd, d) || d == 0 || d > MAXMEASURES || !readraw(fd, maxdeviation) || !readraw(fd, instavgdist) ||
        !readraw(fd, instmindist) || !readraw(fd, instmaxdist)) {
        cwritef(loglevel::error, "*** Error : The snapshot's data set is damaged.\n");
        return false;
    }
    nbrmeasures = d;
    cwritef(loglevel::note, "Average distance is %g. Extreme normalized distances are %g and %g.\n", double(instavgdist),
            double(instmindist), double(instmaxdist));
    cwritef(0x7F007F, "Maxdeviation is %g.\n", double(maxdeviation));
    if (!readraw(fd, hasorig) || !readraw(fd, hascontrol)) {
        cwritef(loglevel::error, "*** Error : The snapshot's data set is damaged.\n");
        return false;
    }
    for (uint32_t o = 0; o < NBROBJ; ++o) {
        genexptype* g = newgenexp();
        if (!g) {
            cwritef(loglevel::error, "Can't allocate objdata[%u].\n", o);
            return false;
        }
        // The old gene is released only once its replacement exists. The new one enters the table
        // still empty, so whatever is allocated for it later belongs to the table even if reading
        // stops halfway.
        freegenexp(objdata[o]);
        putgenexp(o, g);
        if (!readtext(fd, g->name) || !readtext(fd, g->description)) {
            cwritef(loglevel::error, "*** Error : The snapshot ends in gene %u.\n", o);
            return false;
        }
        // The assignment inside the condition lets the message tell the cases apart: a null
        // origdata means the allocation failed, a set one that the file ended early.
        if (hasorig && (!(g->origdata = newvalues(d)) || !readarray(fd, g->origdata, d))) {
            cwritef(loglevel::error, g->origdata ? "*** Error : The snapshot ends in gene %u.\n" : "Can't allocate objdata[%u].\n",
                    o);
            return false;
        }
        if (hascontrol && (!(g->control = newvalues(d)) || !readarray(fd, g->control, d))) {
            cwritef(loglevel::error, g->control ? "*** Error : The snapshot ends in gene %u.\n" : "Can't allocate control[%u].\n",
                    o);
            return false;
        }
        g->data = newvalues(d);
        g->squares = newvalues(d);
        g->count = static_cast<uint32_t*>(kv_calloc(d, sizeof(uint32_t)));
        if (!g->data || !g->squares || !g->count) {
            cwritef(loglevel::error, "Can't allocate objdata[%u].\n", o);
            return false;
        }
        if (!readarray(fd, g->data, d)) {
            cwritef(loglevel::error, "*** Error : The snapshot ends in gene %u.\n", o);
            return false;
        }
        for (uint32_t j = 0; j < d; ++j) {
            const float v = g->data[j];
            // Each present value counts as one observation: 3 gives a square of 9 and a count of
            // 1. A missing value gives 0 and 0, so the marker itself does not enter the squares.
            g->squares[j] = v == MISSINGVALUE ? 0.0f : v * v;
            g->count[j] = v == MISSINGVALUE ? 0 : 1;
        }
    }
    // With one or two measures normalization is switched off; from three on it follows mean1norm.
    NORMALIZEDATA = d < 3 ? 0 : mean1norm;
    return true;
}

// Returns false only when the file cannot be opened or written. Quitting the menu, or having no
// menu, counts as success and writes nothing.
bool chipinstance::saveinstance(const char* path, population* pop)
{
    menulist list = newmenu("Kestrivale", "Save Data Menu");
    if (!list)
        return true;
    pushmenus(list, "All data in comma-delimited CSV", "All data in tab-delimited TXT",
              "Raw data in comma-delimited CSV", "Raw data in tab-delimited TXT",
              "Group averages as data points, CSV", "Quit", static_cast<const char*>(nullptr));
    const int choice = menu(list);
    freemenu(list);
    if (choice < ALLCSV || choice > AVERAGES)
        return true;

    std::string out;
    const uint32_t d = nbrmeasures;
    if (choice == AVERAGES) {
        csvheader(out, "Kestrivale Cluster,Cluster size");
        // Without a population, or when its best solution is not a chipindi, best is null and the
        // export holds just the header line.
        const chipindi* best = pop ? dynamic_cast<const chipindi*>(pop->bestcopy) : nullptr;
        for (uint32_t p = 0; best && p < best->nbrgroups; ++p) {
            const group& g = best->groupat(p);
            // Clusters with fewer than two members are left out, so the numbers in the first
            // column can have gaps.
            if (g.grpsize < 2)
                continue;
            out += kv_format("%u,%u", g.grpnumber, g.grpsize);
            const float* mean = best->infoat(p).mean.mean;
            for (uint32_t j = 0; j < d; ++j)
                out += mean[j] == MISSINGVALUE ? std::string(",") : kv_format(",%g", double(mean[j]));
            out += "\n";
        }
    } else {
        const bool csv = choice == ALLCSV || choice == RAWCSV;
        const bool raw = choice == RAWCSV || choice == RAWTXT;
        // Only the CSV choices get a header; the tab-delimited files start with the first gene.
        if (csv)
            csvheader(out, "ORF,Description");
        for (uint32_t o = 0; o < NBROBJ; ++o) {
            const genexptype* g = objdata[o];
            // Without values as read, the raw choices write the working values.
            const float* v = raw && g->origdata ? g->origdata : g->data;
            const char* name = g->name ? g->name : "";
            const char* description = g->description ? g->description : "";
            if (csv) {
                appendcsvtext(out, name);
                out += ',';
                appendcsvtext(out, description);
            } else {
                out += kv_format("%s\t%s", name, description);
            }
            // "%.9f" and "%.4f" at ordinary scale; the values' own digits below.
            appenddatarow(out, v, nullptr, d, csv ? 9 : 4, csv ? ',' : '\t', true, "");
            out += "\n";
        }
    }

    SafeFile file;
    FILE* f = file.open(path);
    if (!f) {
        message(0, "Can't open %s for writing.", path);
        return false;
    }
    // The test short-circuits, so commit is reached only after every byte was accepted. A short
    // write takes the error branch without it.
    if (fwrite(out.data(), 1, out.size(), f) != out.size() || !file.commit()) {
        message(0, "Can't write %s.\nThe previous file, if any, is unchanged.", path);
        return false;
    }
    cwritef(loglevel::note, "Data saved in %s.\n", path);
    return true;
}
