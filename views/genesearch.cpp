// The gene search panel of graph window 9 and its tables.
#include "views/genesearch.h"

#include "engine/callbacks.h"
#include "engine/keys.h"
#include "engine/report.h"
#include "engine/runflags.h"
#include "engine/shellhost.h"
#include "engine/typednumber.h"
#include "graphics/clipscope.h"
#include "graphics/grlink.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"
#include "model/data/dataset.h"
#include "model/data/workdata.h"
#include "model/distance/chipindi.h"
#include "model/distance/chipinfo.h"
#include "model/distance/distance.h"
#include "model/instance/chipinstance.h"
#include "datasets/annotdb.h"
#include "views/classmarking/display3.h"
#include "views/classmarking/maincontrol.h"
#include "views/clusterwindow.h"
#include "views/curvesinspector.h"
#include "views/drawhelp.h"
#include "views/solutionview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>

using views::drawbold;
using views::drawtext;
using views::fillbar;
using views::framedbar;


namespace {

// Lets the user look for genes by text or by likeness of profile and lists them in tables drawn in
// graph window 9. A text search goes from the panel to a lazily built index, which hands gene
// numbers to the find table; a similarity search computes distances from one reference gene and
// keeps the nearest. Tables hold gene numbers and ask the shared gene records and the shown
// clustering, or a recorded class-marking page, for the rest as they draw. AttachInstance has to
// run before searches, since it creates the tables. Painting, clicks, hints and the wheel share
// fixed pixel positions that must change together.
constexpr long kClipboardBytes = 50960;

// Drops at most one leading carriage return and turns null into an empty text, so "\rabc" gives
// "abc". Patterns and texts both pass through here, which keeps the two comparable.
const char* skipcr(const char* s) { return s && *s == 13 ? s + 1 : (s ? s : ""); }

// Folds the ASCII capitals alone and leaves other bytes as they are. One byte stays one byte, so
// text lengths and offsets are the same in the folded and unfolded index.
char fold(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// The one gate to the gene records: a number past the table, a missing table and an empty slot all
// give null.
const genexptype* record(uint32_t gene)
{
    return objdata && gene < objdataslots ? objdata[gene] : nullptr;
}
// Gives an empty text in place of null, so callers can hand the result straight to strlen, strcmp
// or the drawing calls. descof follows the same rule.
const char* nameof(uint32_t gene)
{
    const genexptype* g = record(gene);
    return g && g->name ? g->name : "";
}
const char* descof(uint32_t gene)
{
    const genexptype* g = record(gene);
    return g && g->description ? g->description : "";
}
// Copied texts keep one line per result and one cell per field.
std::string cell(const char* s)
{
    // Works on a copy, because the gene's own text must keep its tabs and returns; null becomes an
    // empty cell.
    std::string t = s ? s : "";
    for (char& c : t)
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
    return t;
}

// Null when nothing is shown or when the shown object is not a chipindi, so callers test the
// result before using it.
chipindi* shownclustering() { return dynamic_cast<chipindi*>(grindishown); }

// Background and ink of a result line.
void linecolours(const BHTable& t, int line, unsigned& back, unsigned& ink)
{
    // Selection wins over the flag, and the flag wins over the striping by odd and even lines. A
    // line beyond the end of lineflags counts as unflagged.
    const bool sel = line == t.selected;
    const bool flagged = !sel && line >= 0 && size_t(line) < t.lineflags.size() && t.lineflags[size_t(line)];
    back = sel ? 0xA06060 : flagged ? 0xA08080 : (line & 1) ? 0xE0E0E0 : 0xF0F0F0;
    ink = sel || flagged ? 0xFFFFFF : 0x000000;
}

// Walks the cells of a line: f(column, left, width).
template <class F>
void cells(const BHTable& t, int x1, int y1, int x2, int y2, unsigned back, F f)
{
    // Widths are fractions of this span. The running position stays a float and is cut to whole
    // pixels per cell, so rounding does not add up and each cell starts where the one before it
    // ended. With x1 = 0, x2 = 501 and widths 0.1 and 0.4, the cells run from 0 to 50 and from 50
    // to 250.
    const float span = float(x2 - x1 - 1);
    float cx = float(x1);
    for (int c = 0; c < t.columns; ++c) {
        const float wf = t.widths[size_t(c)] * span;
        const int left = int(cx), right = int(cx + wf);
        cx += wf;
        fillbar(left, y1, right, y2, back);
        // The separator goes over the fill and leaves the pen grey, so the callback has to set its
        // own ink before it writes.
        setcolor(0xB0B0B0);
        line(left, y1, left, y2);
        f(c, left, right - left);
    }
}

void centredbold(int left, int cw, int y, const char* text)
{
    // Centres as if the text were about 15 pixels wide, whatever its real length: a cell 50 wide
    // starts the text at left + 20.
    const int x = left + 3 + (cw - 15) / 2;
    drawtext(x, y, text);
    drawtext(x + 1, y, text);
}

}  // namespace

// Rule 0 asks whether the text begins with the pattern, 1 whether it contains it, 2 whether the
// two are equal; another rule matches nothing. Case counts here, and an empty pattern matches
// under rules 0 and 1.
char Compare2String(const char* pattern, const char* text, char rule)
{
    const char* p = skipcr(pattern);
    const char* t = skipcr(text);
    switch (rule) {
    case 0: {
        const size_t n = strlen(p);
        return strlen(t) >= n && memcmp(t, p, n) == 0;
    }
    case 1:
        return strstr(t, p) != nullptr;
    case 2:
        return strcmp(t, p) == 0;
    default:
        return 0;
    }
}

// ---- the index of the texts -------------------------------------------------------------

namespace {

// Four bytes fill a uint32_t exactly, so a run of text serves as its own hash key with no string
// to store.
constexpr size_t kGram = 4;

// Copies instead of casting because p may be unaligned. Four bytes must be readable at p. The
// value depends on the machine's byte order, which does no harm as texts and patterns are read the
// same way.
uint32_t gramat(const char* p)
{
    uint32_t g;
    memcpy(&g, p, sizeof g);
    return g;
}

// Whether a gene's text (t, n bytes) matches the pattern under the rule.
bool textmatches(const char* t, size_t n, const std::string& p, char rule)
{
    // The same three rules as Compare2String, but with known lengths. The length test comes before
    // memcmp, so a text shorter than the pattern is not read past its end.
    const size_t m = p.size();
    switch (rule) {
    case 0:
        return n >= m && memcmp(t, p.data(), m) == 0;
    case 1:
        return memmem(t, n, p.data(), m) != nullptr;
    case 2:
        return n == m && memcmp(t, p.data(), m) == 0;
    default:
        return false;
    }
}

}  // namespace

// Packs the texts into one buffer: a zero byte, then each text followed by a zero. starts[g] is
// where gene g begins and one extra entry marks the end, so a length is starts[g + 1] - starts[g]
// - 1. The texts "ab" and "" give starts 1, 4, 5 and lengths 2 and 0.
void SearchIndex::Texts::build(uint32_t genes, const char* (*text)(uint32_t), bool cs)
{
    starts.resize(size_t(genes) + 1);
    // Counts from 1 for the leading zero byte. The sum is an upper bound, since skipcr may drop a
    // byte per text; the buffer is cut to its true size at the end.
    size_t total = 1;
    for (uint32_t g = 0; g < genes; ++g)
        total += strlen(text(g)) + 1;
    bytes.assign(total, '\0');
    size_t at = 1;
    for (uint32_t g = 0; g < genes; ++g) {
        const char* s = skipcr(text(g));
        // Offsets are kept in 32 bits, so all the texts together have to fit below 4 GiB.
        starts[g] = uint32_t(at);
        for (; *s; ++s)
            bytes[at++] = cs ? *s : fold(*s);
        bytes[at++] = '\0';
    }
    starts[genes] = uint32_t(at);
    bytes.resize(at);
    // Runs of the former texts would point to wrong genes, so they go. New ones are made when a
    // pattern long enough to use them arrives.
    runs.clear(), holders.clear();
    used = 0;
    indexed = false;
}

// A hash table of the runs holding, per run, its genes' span of
// `holders`; filled gene by gene, so each span is in index order.
const SearchIndex::Texts::Run* SearchIndex::Texts::lookup(uint32_t gram) const
{
    // The table is empty when no text has four bytes. slot must not be called then, as its mask
    // would be computed from a size of zero.
    if (runs.empty())
        return nullptr;
    const Run& r = runs[slot(gram)];
    return r.gram ? &r : nullptr;
}

// The run's slot, or the free slot where it goes (linear probing).
size_t SearchIndex::Texts::slot(uint32_t gram) const
{
    // The mask replaces a modulo and needs a power of two, which holds because insert starts at
    // 4096 slots and doubles. The probe loop ends because insert leaves at least half of the slots
    // free.
    const size_t mask = runs.size() - 1;
    size_t h = size_t(gram * 0x9E3779B1u) & mask;
    while (runs[h].gram && runs[h].gram != gram)
        h = (h + 1) & mask;
    return h;
}

// Finds the run or claims a free slot for it. The reference stays good until the next insert,
// which may move the whole table.
SearchIndex::Texts::Run& SearchIndex::Texts::insert(uint32_t gram)
{
    // Keeps the table at most half full: 4096 slots take 2048 runs, and the next call doubles the
    // table before it looks for a slot.
    if (2 * (used + 1) > runs.size()) {
        // Twice as many slots: the runs found so far move to theirs.
        std::vector<Run> old(std::max<size_t>(4096, 2 * runs.size()));
        // After the swap, `runs` is the new empty table and `old` holds the runs found so far, so
        // slot below already probes the larger table.
        old.swap(runs);
        for (const Run& r : old)
            if (r.gram)
                runs[slot(r.gram)] = r;
    }
    Run& r = runs[slot(gram)];
    if (!r.gram) {
        r.gram = gram;
        ++used;
    }
    return r;
}

// Texts hold no zero byte, so no run is 0, the mark of a free slot.
void SearchIndex::Texts::makegrams()
{
    // Works in two passes over the texts. The first counts how many genes hold each run, the
    // counts become spans of `holders`, and the second writes the gene numbers into those spans.
    const size_t genes = starts.empty() ? 0 : starts.size() - 1;
    runs.clear();
    used = 0;
    constexpr uint32_t none = ~uint32_t(0);
    for (size_t g = 0; g < genes; ++g) {
        const char* t = bytes.data() + starts[g];
        const size_t n = starts[g + 1] - starts[g] - 1;
        // Written as a sum so that texts shorter than four bytes give no run; n - kGram would wrap
        // round as an unsigned number. "abcde" gives the two runs "abcd" and "bcde".
        for (size_t i = 0; i + kGram <= n; ++i) {
            Run& r = insert(gramat(t + i));
            // Genes come in rising order, so remembering the last one is enough to count a gene
            // once however often it repeats the run. The test for a zero count lets a fresh run
            // take its first gene, gene 0 included, whatever `last` held.
            if (r.last != uint32_t(g) || r.count == 0) {
                r.last = uint32_t(g);
                ++r.count;
            }
        }
    }
    // Turns counts into start positions: counts 2, 0, 3 give starts 0, 2, 2 and a total of 5. Free
    // slots have a count of 0 and take no room.
    uint32_t total = 0;
    for (Run& r : runs) {
        r.start = total;
        total += r.count;
        // The count is reused as the write position of the second pass and ends at its former
        // value. `last` is cleared too, or the final gene of the first pass would seem to be
        // entered already.
        r.count = 0;
        r.last = none;
    }
    holders.assign(total, 0);
    for (size_t g = 0; g < genes; ++g) {
        const char* t = bytes.data() + starts[g];
        const size_t n = starts[g + 1] - starts[g] - 1;
        for (size_t i = 0; i + kGram <= n; ++i) {
            // Uses slot and not insert: all runs are in the table by now, and a table that grew
            // here would do needless work in the middle of the fill.
            Run& r = runs[slot(gramat(t + i))];
            if (r.last != uint32_t(g)) {
                r.last = uint32_t(g);
                holders[r.start + r.count++] = uint32_t(g);
            }
        }
    }
    indexed = true;
}

// Searches all texts as one buffer with memmem. A pattern without zero bytes cannot match across
// two texts, because a zero separates them. Genes are appended in index order, each at most once.
void SearchIndex::Texts::scan(const std::string& pattern, char rule, std::vector<uint32_t>& genes) const
{
    const size_t count = starts.empty() ? 0 : starts.size() - 1;
    const char* base = bytes.data();
    const size_t m = pattern.size();
    if (m == 0) {
        // Every text begins with and contains the empty pattern; only empty texts equal it.
        for (uint32_t g = 0; g < count; ++g)
            if (rule != 2 || starts[g + 1] - starts[g] == 1)
                genes.push_back(g);
        return;
    }
    const char* end = base + bytes.size();
    const char* p = base;
    while (p < end) {
        const void* hit = memmem(p, size_t(end - p), pattern.data(), m);
        if (!hit)
            break;
        const char* h = static_cast<const char*>(hit);
        const size_t off = size_t(h - base);
        // Finds the last text starting at or before the hit; the end entry is left out of the
        // search. With starts 1, 4, 5 a hit at offset 2 belongs to gene 0. Byte 0 of the buffer is
        // zero, so a hit is at 1 or later and the result cannot go below the first gene.
        const uint32_t g = uint32_t(std::upper_bound(starts.begin(), starts.end() - 1, off) - starts.begin() - 1);
        const bool atstart = off == starts[g];
        // Reading the byte after the match stays inside the buffer, since each text has its zero
        // terminator there.
        const bool atend = h[m] == '\0';
        // Hits come from left to right. If the first hit in a text lies past its start, that text
        // does not begin with the pattern, and the rest of it can be skipped.
        if ((rule == 1) || (rule == 0 && atstart) || (rule == 2 && atstart && atend)) {
            genes.push_back(g);
            // Moves on to the next text at once, so a gene that holds the pattern several times is
            // listed once.
            p = base + starts[g + 1];
        } else {
            // Begins with and Is exactly only match at a text's start: go to the next one.
            p = rule == 1 ? h + 1 : base + starts[g + 1];
        }
    }
}

// Replaces the content of `genes` with the matches in rising gene order. Short patterns scan the
// whole buffer; longer ones look at the few texts the run table suggests and give the same answer.
void SearchIndex::Texts::hits(const std::string& pattern, char rule, std::vector<uint32_t>& genes)
{
    genes.clear();
    // Has to come before the scan, whose branch for an empty pattern would otherwise accept all
    // genes under an unknown rule.
    if (rule < 0 || rule > 2)
        return;
    const size_t m = pattern.size();
    // A pattern under four bytes contains no whole run, so the table cannot narrow the search.
    if (m < kGram) {
        scan(pattern, rule, genes);
        return;
    }
    // The run table is made on first need, so a session of short patterns does not pay for it.
    if (!indexed)
        makegrams();
    // Only the genes holding the pattern's rarest run can match.
    size_t from = 0, to = 0;
    for (size_t i = 0; i + kGram <= m; ++i) {
        const Run* r = lookup(gramat(pattern.data() + i));
        // A run of the pattern that no text holds means that nothing can match under any of the
        // three rules.
        if (!r)
            return;
        // The first run is taken as it comes, because the span is still empty and no count is
        // below zero. Later runs replace it when fewer genes hold them: with runs held by 40, 3
        // and 12 genes, three texts are left to compare.
        if (i == 0 || r->count < to - from)
            from = r->start, to = size_t(r->start) + r->count;
    }
    // Holding one run does not prove a match, so each candidate is compared in full. The span is
    // in index order, and so is the result.
    for (size_t i = from; i < to; ++i) {
        const uint32_t g = holders[i];
        if (textmatches(bytes.data() + starts[g], starts[g + 1] - starts[g] - 1, pattern, rule))
            genes.push_back(g);
    }
}

// A cheap fingerprint of the gene table: its address, the gene count, and the record, name and
// description addresses of the first and last gene. It compares addresses, not characters, and
// costs the same for any number of genes. With one gene both ends are gene 0.
SearchIndex::Stamp SearchIndex::stampof(uint32_t genes)
{
    Stamp s;
    s.table = objdata;
    s.genes = genes;
    if (genes) {
        const uint32_t ends[2] = {0, genes - 1};
        for (int e = 0; e < 2; ++e) {
            const genexptype* r = record(ends[e]);
            s.ends[3 * e] = r;
            s.ends[3 * e + 1] = r ? r->name : nullptr;
            s.ends[3 * e + 2] = r ? r->description : nullptr;
        }
    }
    return s;
}

void SearchIndex::clear()
{
    for (Variant& v : variants)
        v = Variant{};
    stamp = Stamp{};
}

// Appends the matching genes to `found` without clearing it, so several patterns can gather in one
// list. When given, `marks` needs one entry per gene; it carries over from call to call and keeps
// a gene from being listed twice.
void SearchIndex::find(uint32_t genes, const char* pattern, char rule, bool cs, bool inname, bool indesc,
                       unsigned char* marks, std::vector<uint32_t>& found)
{
    // A changed fingerprint means the packed copies may be out of date, so both variants are
    // dropped before one is rebuilt.
    if (const Stamp now = stampof(genes); !(now == stamp)) {
        clear();
        stamp = now;
    }
    // Texts as written and texts in lower case are packed separately, each on first use. Switching
    // the case box back and forth then costs nothing more.
    Variant& v = variants[cs ? 1 : 0];
    if (!v.built) {
        v.names.build(genes, nameof, cs);
        v.descs.build(genes, descof, cs);
        v.built = true;
    }
    // The pattern gets the same treatment as the texts, with one leading return dropped and
    // capitals folded when case does not count. Without this the byte comparison would miss
    // matches.
    folded.assign(skipcr(pattern));
    if (!cs)
        for (char& c : folded)
            c = fold(c);
    // Cleared even for a field that is not searched, so an old result cannot slip into the merge.
    // With both boxes off nothing is found.
    innames.clear(), indescs.clear();
    if (inname)
        v.names.hits(folded, rule, innames);
    if (indesc)
        v.descs.hits(folded, rule, indescs);
    const std::vector<uint32_t>& a = innames;
    const std::vector<uint32_t>& b = indescs;
    size_t i = 0, j = 0;
    // Merges two rising lists into one without repeats: names 2, 5 and descriptions 5, 9 give 2,
    // 5, 9. The end tests come before the comparisons, so an exhausted list is not read.
    while (i < a.size() || j < b.size()) {
        uint32_t g;
        if (j == b.size() || (i < a.size() && a[i] < b[j]))
            g = a[i++];
        else if (i == a.size() || b[j] < a[i])
            g = b[j++];
        else
            g = a[i++], ++j;
        if (marks) {
            if (marks[g])
                continue;
            marks[g] = 1;
        }
        found.push_back(g);
    }
}

// ---- the result tables -------------------------------------------------------------------

BHKSSearchResults::BHKSSearchResults(int columns_, int x_, int y_, int w_, int h_, int genecount)
    : BHTable(columns_, x_, y_, w_, h_)
{
    // A negative count is raised to 0 first, because converted to size_t it would ask for an
    // enormous reservation.
    genes.reserve(size_t(std::max(genecount, 0)));
    selectionmode = 2;
    SetHasSizeBox(1);
}

// No valid selection is reported as the largest unsigned long, the unsigned form of -1.
unsigned long BHKSSearchResults::GetSimpleSelection()
{
    return selected >= 0 && selected < lines ? (unsigned long)selected : (unsigned long)-1L;
}

// Returns 64 bits so that -1 cannot be mistaken for a 32-bit gene number. Both limits are tested
// because the line count is set in a separate step from the gene list and the two can differ for a
// while.
int64_t BHKSSearchResults::geneat(int line) const
{
    return line >= 0 && line < lines && size_t(line) < genes.size() ? int64_t(genes[size_t(line)]) : -1;
}

void BHKSSearchResults::FillHintHead(short column, char* hint)
{
    // Goes by the title and not the column number, so tables with different columns share these
    // hints.
    if (titles[size_t(column)] == "Cluster ID")
        snprintf(hint, kHintSize, "Group number and color\nwhen the search is finished.");
    else if (titles[size_t(column)] == "Distance")
        snprintf(hint, kHintSize, "Distance between this profile\nand the selected one.");
    else
        BHTable::FillHintHead(column, hint);
}

// An index of -1 stands for unclassified. When a class-marking page was recorded with the search,
// it alone decides; otherwise the clustering shown at the moment of the call is asked, so the
// answer follows the display.
resultcluster BHKSSearchResults::clusterof(uint32_t gene) const
{
    resultcluster r{-1, 0, {}};
    if (sourcepage) {
        if (sourcepage->geneclass && gene < sourcepage->genecount)
            r.index = sourcepage->geneclass[gene];
        if (r.index >= 0) {
            // Fifteen colours are reused in turn: cluster 17 gets entry 2.
            r.colourentry = uint32_t(r.index) % 15;
            r.name = sourcepage->GetCName(r.index);
        }
        return r;
    }
    const chipindi* x = shownclustering();
    if (!x || !x->objgroup || gene >= x->nbrobj)
        return r;
    const uint32_t g = x->objgroup[gene];
    if (g >= x->groupslots)
        return r;  // the outlier cluster
    const group& grp = x->grouptab[g];
    r.index = int32_t(g);
    // Clusters with fewer than two genes get entry 15, outside the cycle of 0 to 14, so they
    // cannot be taken for a larger cluster.
    r.colourentry = grp.grpsize < 2 ? 15 : g % 15;
    // An unnamed cluster keeps an empty name, and drawcluster then writes its number.
    if (grp.contents && grp.contents->info)
        if (const char* name = static_cast<const chipinfo*>(grp.contents->info)->name)
            r.name = name;
    return r;
}

void BHKSSearchResults::drawcluster(uint32_t gene, int left, int y1, int cw, int y2)
{
    // With no classification to ask, the cell stays blank, which differs from a gene that was
    // looked up and is unclassified.
    if (!sourcepage && !shownclustering())
        return;
    const resultcluster r = clusterof(gene);
    if (r.index < 0) {
        fillbar(left + 1, y1 + 1, left + cw - 2, y2 - 1, 0x0000FF);
        setcolor(0x000000);
        // Three parallel strokes each way make a thick cross. The shift d ends at 2, which brings
        // the last stroke to the right edge of the fill.
        for (int d = 0; d < 3; ++d) {
            line(left + 1 + d, y1 + 1, left + cw - 2 - 2 + d, y2 - 1);
            line(left + 1 + d, y2 - 1, left + cw - 2 - 2 + d, y1 + 1);
        }
        // Centres a text taken as 21 pixels wide; the lower limit of 0 keeps it from starting left
        // of a narrow cell.
        outtextxyshaded(left + std::max(0, (cw - 21) / 2), textrowtop(y1, y2 - y1), "Unc.", 0);
        return;
    }
    fillbar(left + 1, y1 + 1, left + cw - 2, y2 - 1, bgipalette[r.colourentry]);
    ClipScope clip(left, y1, left + cw - 2, y2);
    char text[300];
    if (!r.name.empty()) {
        snprintf(text, sizeof text, "%s", r.name.c_str());
        outtextxyshaded(left + 2, textrowtop(y1, y2 - y1), text, 0);
    } else {
        snprintf(text, sizeof text, "%3d", r.index);
        outtextxyshaded(left + std::max(0, (cw - 21) / 2), textrowtop(y1, y2 - y1), text, 0);
    }
}

// Reorders the lines from `first` on, so the similarity table keeps its reference gene on top.
// Column 0 is the line number and has nothing to sort; fewer than two movable lines end the call
// early.
void BHKSSearchResults::sortlines(int column)
{
    const int n = std::min(lines, int(genes.size()));
    if (n - first < 2 || column <= 0 || column >= columns)
        return;
    // Sorts line numbers instead of the genes themselves, so the same order can then be applied to
    // genes and distances and keep them in step.
    std::vector<int> order(size_t(n - first));
    std::iota(order.begin(), order.end(), first);
    std::vector<int64_t> clusterkey;
    if (column == 3) {
        clusterkey.resize(size_t(n));
        // Looks the clusters up once per line and not in each comparison. Through uint32_t the
        // index -1 becomes 4294967295, which puts unclassified genes last.
        for (int i = first; i < n; ++i)
            clusterkey[size_t(i)] = int64_t(uint32_t(clusterof(genes[size_t(i)]).index));
    }
    // A strict order: lines with equal keys keep their order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        switch (column) {
        case 1:
            return strcmp(nameof(genes[size_t(a)]), nameof(genes[size_t(b)])) < 0;
        case 2:
            return strcmp(descof(genes[size_t(a)]), descof(genes[size_t(b)])) < 0;
        case 3:
            return clusterkey[size_t(a)] < clusterkey[size_t(b)];
        // Reached for tables with a fifth column alone, as sortlines turns away columns the table
        // lacks. There each line has its distance.
        case 4:
            return distances[size_t(a)] < distances[size_t(b)];
        default:
            return false;
        }
    });
    std::vector<uint32_t> g2(genes.begin(), genes.begin() + n);
    std::vector<float> d2(distances.begin(), distances.begin() + std::min(n, int(distances.size())));
    for (size_t k = 0; k < order.size(); ++k) {
        genes[size_t(first) + k] = g2[size_t(order[k])];
        // Tables without distances have an empty copy here, and the test skips the write.
        if (size_t(order[k]) < d2.size())
            distances[size_t(first) + k] = d2[size_t(order[k])];
    }
}

BHKSSearchTableTab0::BHKSSearchTableTab0(int columns_, int x_, int y_, int w_, int h_, int genecount)
    : BHKSSearchResults(columns_, x_, y_, w_, h_, genecount)
{
    const char* t[4] = {"Num", "Name", "Description", "Cluster ID"};
    // The fractions add up to 1.005, so the last column reaches the right edge in spite of the
    // pixel taken off the span and the rounding down.
    const float wd[4] = {0.1f, 0.4f, 0.4f, 0.105f};
    for (int c = 0; c < columns && c < 4; ++c) {
        SetHeaderTitle(short(c), t[c]);
        widths[size_t(c)] = wd[c];
    }
    resort = 1;
}

// The flag from the caller is not used. runsearch and runsimilar also come here with the stored
// sort column, so fresh results take the order chosen before.
void BHKSSearchResults::HandleClickOnHeader(int column, char) { sortlines(column); }

// Shared by both result tables: the colours and cells are common, and drawcell supplies the
// content per table. A line without a gene is left undrawn.
void BHKSSearchResults::DrawOneLine(int i, int x1, int y1, int x2, int y2)
{
    const int64_t gene = geneat(i);
    if (gene < 0)
        return;
    unsigned back, ink;
    linecolours(*this, i, back, ink);
    cells(*this, x1, y1, x2, y2, back, [&](int c, int left, int cw) {
        setcolor(ink);
        ClipScope clip(left, y1, left + cw, y2);
        drawcell(i, uint32_t(gene), c, left, cw, y1, y2);
    });
}

void BHKSSearchTableTab0::drawcell(int i, uint32_t gene, int c, int left, int cw, int y1, int y2)
{
    char text[32];
    switch (c) {
    case 0:
        // The number is the place in the current order and not a property of the gene, so lines
        // are renumbered after a sort.
        snprintf(text, sizeof text, "%2d", i + 1);
        centredbold(left, cw, textrowtop(y1, y2 - y1), text);
        break;
    case 1:
        drawtext(left + 3, textrowtop(y1, y2 - y1), nameof(gene));
        break;
    case 2:
        drawtext(left + 3, textrowtop(y1, y2 - y1), descof(gene));
        break;
    case 3:
        drawcluster(gene, left, y1, cw, y2);
        break;
    default:
        break;
    }
}

// Copies the lines in the order shown, with the cluster's number even where the table displays its
// name. An empty table still gives the heading line.
std::string BHKSSearchTableTab0::ClipboardText() const
{
    std::string text = "Num\tName\tDescription\tCluster\n";
    char num[32];
    for (int i = 0; i < lines && size_t(i) < genes.size(); ++i) {
        const uint32_t g = genes[size_t(i)];
        const resultcluster r = clusterof(g);
        snprintf(num, sizeof num, "%d\t", i + 1);
        text += num + cell(nameof(g)) + "\t" + cell(descof(g)) + "\t";
        if (r.index < 0) {
            text += "Unclassified\n";
        } else {
            snprintf(num, sizeof num, "%d\n", r.index);
            text += num;
        }
    }
    return text;
}

// Names alone, one per line and without a heading, so the text can be fed back through the search
// from the clipboard.
std::string BHKSSearchTableTab0::GeneListText() const
{
    std::string text;
    for (int i = 0; i < lines && size_t(i) < genes.size(); ++i)
        text += cell(nameof(genes[size_t(i)])) + "\n";
    return text;
}

void BHKSSearchTableTab0::FillClipBoard() { txt2clipboard(ClipboardText().c_str()); }
void BHKSSearchTableTab0::FillClipBoard2() { txt2clipboard(GeneListText().c_str()); }

BHKSSearchTableTab1::BHKSSearchTableTab1(int columns_, int x_, int y_, int w_, int h_, int genecount)
    : BHKSSearchResults(columns_, x_, y_, w_, h_, genecount)
{
    const char* t[5] = {"Num", "Name", "Description", "Cluster ID", "Distance"};
    const float wd[5] = {0.1f, 0.35f, 0.35f, 0.1f, 0.105f};
    for (int c = 0; c < columns && c < 5; ++c) {
        SetHeaderTitle(short(c), t[c]);
        widths[size_t(c)] = wd[c];
    }
    first = 1;  // the reference gene stays on line 0
    // distances runs parallel to genes, entry for entry, so it gets the same room.
    distances.reserve(genes.capacity());
}

void BHKSSearchTableTab1::drawcell(int i, uint32_t gene, int c, int left, int cw, int y1, int y2)
{
    char text[32];
    switch (c) {
    case 0:
        if (i == 0)
            snprintf(text, sizeof text, "Org");
        else
            snprintf(text, sizeof text, "%2d", i);
        centredbold(left, cw, textrowtop(y1, y2 - y1), text);
        break;
    case 1:
    case 2: {
        const char* s = c == 1 ? nameof(gene) : descof(gene);
        if (i == 0)
            drawbold(left + 3, textrowtop(y1, y2 - y1), s);
        else
            drawtext(left + 3, textrowtop(y1, y2 - y1), s);
        break;
    }
    case 3:
        drawcluster(gene, left, y1, cw, y2);
        break;
    case 4:
        snprintf(text, sizeof text, "%.3f", size_t(i) < distances.size() ? double(distances[size_t(i)]) : 0.0);
        centredbold(left, cw, textrowtop(y1, y2 - y1), text);
        break;
    default:
        break;
    }
}

std::string BHKSSearchTableTab1::ClipboardText() const
{
    const int n = std::min(lines, int(genes.size()));
    // Without a reference gene there is no genes[0] for the heading. The empty text also tells
    // FillClipBoard to leave the clipboard as it is.
    if (n <= 0)
        return {};
    std::string text = "Research similar to\t\t" + cell(nameof(genes[0])) + "\t" + cell(descof(genes[0])) + "\n\n";
    text += "Num\tName\tDescription\tCluster\tDistance\n";
    char buf[64];
    for (int i = 0; i < n; ++i) {
        const uint32_t g = genes[size_t(i)];
        const resultcluster r = clusterof(g);
        snprintf(buf, sizeof buf, "%d\t", i);
        text += buf + cell(nameof(g)) + "\t" + cell(descof(g)) + "\t";
        if (r.index < 0)
            text += "Unclassified";
        else
            text += std::to_string(r.index);
        snprintf(buf, sizeof buf, "\t%.3f\n", size_t(i) < distances.size() ? double(distances[size_t(i)]) : 0.0);
        text += buf;
    }
    return text;
}

void BHKSSearchTableTab1::FillClipBoard()
{
    const std::string text = ClipboardText();
    if (!text.empty())
        txt2clipboard(text.c_str());
}

void BHKSSearchTableTab1::ViewCurves()
{
    const int n = std::min(lines, int(genes.size()));
    if (n <= 0)
        return;
    // Passes the reference gene first and then the neighbours in their present order.
    const std::vector<uint32_t> list(genes.begin(), genes.begin() + n);
    const std::string text = kv_format("Gene similar to %s.", nameof(genes[0]));
    viewsimilarcurves(list, text.c_str());
}

// ---- the query table ---------------------------------------------------------------------

BHKSSearchTableWWW::BHKSSearchTableWWW(int columns_, int x_, int y_, int w_, int h_, int)
    : BHTable(columns_, x_, y_, w_, h_)
{
    const char* t[3] = {"Num", "Name", "Http Description"};
    const float wd[3] = {0.05f, 0.2f, 0.755f};
    for (int c = 0; c < columns && c < 3; ++c) {
        SetHeaderTitle(short(c), t[c]);
        widths[size_t(c)] = wd[c];
    }
    selectionmode = 2;
    SetHasSizeBox(1);
}

void BHKSSearchTableWWW::FillHintHead(short column, char* hint)
{
    if (column == 1)
        snprintf(hint, kHintSize, "Name of the search engine\nDouble click to modify");
    else if (column == 2)
        snprintf(hint, kHintSize, "Http request\nDouble click to modify");
    else
        BHTable::FillHintHead(column, hint);
}

// Returns 1 once an engine is selected, even when the user cancels or clicks the number column,
// and 0 when there is no engine to edit.
int BHKSSearchTableWWW::DoubleClick(int px, int)
{
    if (!dbptr || selected < 0 || selected >= dbptr->enginecount())
        return 0;
    const int c = GetClickedCol(px);
    char answer[256] = "";
    if (c == 1) {
        snprintf(answer, sizeof answer, "%s", dbptr->engines[size_t(selected)].name.c_str());
        // Cancelling and an empty answer both leave the engine unchanged, so an edit cannot blank
        // its name.
        if (!gettextcb("New search engine name", answer, sizeof answer) || !answer[0])
            return 1;
        dbptr->engines[size_t(selected)].name = answer;
        // The name is written straight into the list, so the change has to be flagged here; a new
        // request goes through UpdateEngine instead.
        dbptr->modified = 1;
    } else if (c == 2) {
        snprintf(answer, sizeof answer, "%s", dbptr->templatetext(selected).c_str());
        if (!gettextcb("Edit http request to execute :", answer, sizeof answer) || !answer[0])
            return 1;
        dbptr->UpdateEngine(selected, answer);
    } else {
        return 1;
    }
    selectgrdevice(9);
    Paint();
    repaint();
    return 1;
}

// Reads the engines directly when drawing and keeps no copy. The line is therefore checked against
// the present number of engines, which may differ from the table's line count.
void BHKSSearchTableWWW::DrawOneLine(int i, int x1, int y1, int x2, int y2)
{
    if (!dbptr || i < 0 || i >= dbptr->enginecount())
        return;
    unsigned back, ink;
    linecolours(*this, i, back, ink);
    char text[32];
    cells(*this, x1, y1, x2, y2, back, [&](int c, int left, int cw) {
        setcolor(ink);
        ClipScope clip(left, y1, left + cw, y2);
        if (c == 0) {
            snprintf(text, sizeof text, "%2d", i + 1);
            centredbold(left, cw, textrowtop(y1, y2 - y1), text);
        } else if (c == 1) {
            drawbold(left + 3, textrowtop(y1, y2 - y1), dbptr->engines[size_t(i)].name.c_str());
        } else if (c == 2) {
            // The temporary string lives until the call returns, so its pointer is good for the
            // drawing but must not be kept.
            drawtext(left + 3, textrowtop(y1, y2 - y1), dbptr->templatetext(i).c_str());
        }
    });
}

// ---- the panel ---------------------------------------------------------------------------

namespace {
// Shared by the constructor and ResizeFrameTo, so the field keeps the same left edge and right
// margin when the window changes: a width of 600 leaves a field of 492.
constexpr int kFieldLeft = 100;
}

// With a class marker there are at most two tabs, which leaves out the similarity tab. The result
// tables do not exist until AttachInstance, so the other methods test them for null.
BHKSTabControlSearch::BHKSTabControlSearch(char device_, int tabs, int x_, int y_, int width, int height)
    : BHTabControl(device_, classmarker ? std::min(tabs, 2) : tabs, x_, y_, width, height),
      panelwidth(width), panelheight(height),
      // Right of the whole bold, haloed "Search String" caption.
      field(kFieldLeft, 30, width - kFieldLeft - 8, 20, "Type a search string"),
      inname(325, 54, 16, 16, 1, "Check this to search in name", "In Name"),
      indesc(395, 54, 16, 16, 1, "Check this to search in description", "In Description"),
      casesensitive(495, 54, 16, 16, 0, "Activate or desactivate case", "Case sensitive"),
      searchwww(5, 99, 80, 16, ButtonStyle::disabled, "Launch internet search", "Search WWW"),
      add(95, 99, 50, 16, ButtonStyle::normal, "Add an Internet query", "Add"),
      del(155, 99, 50, 16, ButtonStyle::normal, "Delete an Internet query", "Del")
{
    const char* names_[3] = {"      Find", "Internet", "Similarity"};
    for (int t = 0; t < count && t < 3; ++t)
        SetTabName(t, names_[t]);
}

BHKSTabControlSearch::~BHKSTabControlSearch() = default;

uint32_t BHKSTabControlSearch::genecount() const
{
    // The smaller of the two counts, so a number below it is within both the instance and the gene
    // record table. Without an instance it is 0 and searches find nothing.
    return inst ? std::min<uint32_t>(inst->NBROBJ, objdataslots) : 0;
}

void BHKSTabControlSearch::AttachInstance(instance* i, population* p)
{
    // An instance of another kind becomes null and is attached as such. The pointer's static type
    // selects the overload below, so this does not call itself.
    AttachInstance(dynamic_cast<chipinstance*>(i), p);
}

void BHKSTabControlSearch::AttachInstance(chipinstance* i, population* p)
{
    inst = i, pop = p;
    // The index notices changes by address alone, and a new data set could reuse old addresses, so
    // it is dropped outright.
    index.clear();
    const int genes = int(genecount());
    // The tops of 100 and 124 pixels are repeated in ResizeFrameTo and have to agree with it; the
    // request table starts lower to clear the row of buttons above it.
    findtable = std::make_unique<BHKSSearchTableTab0>(4, 0, 100, panelwidth, panelheight - 100, genes);
    simtable = std::make_unique<BHKSSearchTableTab1>(5, 0, 100, panelwidth, panelheight - 100, genes);
    findtable->SetCanSort(1);
    simtable->SetCanSort(1);
    wwwtable = std::make_unique<BHKSSearchTableWWW>(3, 0, 124, panelwidth, panelheight - 124, genes);
    if (dbptr) {
        wwwtable->SetNofLines(dbptr->enginecount());
        if (dbptr->enginecount() > 0)
            wwwtable->selected = 0;
    }
    // A count chosen for a larger data set is lowered to the present number of genes: 500 becomes
    // 200 when there are 200 genes.
    nbsimilar = std::min(nbsimilar, std::max(genes, 0));
    int w = 0, h = 0;
    // The callback may be unset and may leave the sizes at 0; the panel then keeps the size it
    // has.
    if (getwinhw)
        getwinhw(9, &w, &h);
    if (w > 0 && h > 0)
        ResizeFrameTo(w, h);
}

void BHKSTabControlSearch::ResizeFrameTo(int width, int height)
{
    panelwidth = width, panelheight = height;
    Resize(width, height);
    field.w = width - kFieldLeft - 8;
    if (findtable)
        findtable->Resize(0, 100, width, height - 100);
    if (simtable)
        simtable->Resize(0, 100, width, height - 100);
    if (wwwtable)
        wwwtable->Resize(0, 124, width, height - 124);
    repaintall();
}

void BHKSTabControlSearch::repaintall()
{
    pending = 1;
    Paint(1);
}

// Without marks a new search replaces the list; with marks the matches are added to it, less the
// genes already marked.
void BHKSTabControlSearch::searchname(const char* text, unsigned char* marks)
{
    if (!findtable)
        return;
    if (!marks)
        findtable->genes.clear();
    index.find(genecount(), text ? text : "", char(rule), casesensitive.state != 0, inname.state != 0,
               indesc.state != 0, marks, findtable->genes);
    findtable->SetNofLines(int(findtable->genes.size()));
}

void BHKSTabControlSearch::searchnameclipboard()
{
    if (!findtable)
        return;
    std::vector<char> buffer(size_t(kClipboardBytes), '\0');
    const long got = clipboard2txt ? clipboard2txt(buffer.data(), kClipboardBytes) : 0;
    // Refuses an empty clipboard and one that fills the buffer, since a text that long may have
    // been cut off. The longest accepted is 50958 bytes. The old results are still untouched at
    // this point.
    if (got <= 0 || got >= kClipboardBytes - 1 || !buffer[0]) {
        message(0, "Too many or no data in clipboard.");
        return;
    }
    buffer[size_t(kClipboardBytes) - 1] = '\0';
    const uint32_t n = genecount();
    // One set of marks serves all items, so a gene matched by several of them appears once, at the
    // place of the first.
    std::vector<unsigned char> marks(n, 0);
    findtable->genes.clear();
    // Set to no lines so that the repaints during the loop do not show a list that is still being
    // filled.
    findtable->SetNofLines(0);

    // The items, cut in place at returns, line feeds and tabs.
    std::vector<const char*> items;
    // Turns the separators into zero bytes, so each item is a C string inside the buffer, which
    // must outlive the loop below. "abc\r\n\tdef" gives "abc" and "def"; empty lines give no item.
    for (char* p = buffer.data(); *p;) {
        while (*p == '\r' || *p == '\n' || *p == '\t')
            *p++ = '\0';
        if (!*p)
            break;
        items.push_back(p);
        while (*p && *p != '\r' && *p != '\n' && *p != '\t')
            ++p;
    }
    const int total = int(items.size());
    const bool cs = casesensitive.state != 0, byname = inname.state != 0, bydesc = indesc.state != 0;
    for (int k = 0; k < total; ++k) {
        // Stopping and progress are handled once per 100 items, since a full repaint costs far
        // more than a search. A stop keeps the genes found so far.
        if (k % 100 == 0) {
            if (stoppending())
                break;
            repaintall();
            selectgrdevice(9);
            setcolor(0x000000);
            setfillstyle(0, 0xE0E0E0);
            bar(150, 75, 220, 93);
            bar3d(150, 75, 220, 93);
            // The filled part grows from 152 by up to 70 pixels: item 500 of 1000 brings it to
            // 187.
            barcyl(150, 75, int(152.0 + 70.0 * k / total), 93);
            repaint();
            macApp->PerformEvent(1);
        }
        index.find(n, items[size_t(k)], char(rule), cs, byname, bydesc, marks.data(), findtable->genes);
    }
    findtable->SetNofLines(int(findtable->genes.size()));
    const std::string text = kv_format("Clipboard search results [%d items sought]", total);
    field.SetText(text.c_str());
    field.SelectAll();
    repaintall();
}

// Ranks the other genes by distance from refgene and keeps the closest. If the reference is unset,
// out of range or has no profile, the call returns and the table keeps its former lines.
void BHKSTabControlSearch::searchsimilar()
{
    const uint32_t n = genecount();
    if (!simtable || refgene < 0 || uint32_t(refgene) >= n || !record(uint32_t(refgene)))
        return;
    auto profile = [](uint32_t g) -> float* {
        const genexptype* r = record(g);
        // Takes the working values when the gene has them and its original ones otherwise.
        return !r ? nullptr : r->data ? r->data : r->origdata;
    };
    const float* ref = profile(uint32_t(refgene));
    if (!ref)
        return;
    // When the profiles are those of the clustering's tables, their column
    // copy gives the same distances many genes at a time.
    simprofiles.resize(n);
    // `complete` means that each gene has a profile, and `working` that each profile is the very
    // array in instwrkdata. One exception clears the flag for good.
    bool complete = true, working = instwrkdata != nullptr;
    for (uint32_t g = 0; g < n; ++g) {
        float* v = profile(g);
        simprofiles[g] = v;
        complete = complete && v;
        working = working && instwrkdata[g] == v;
    }
    simdistances.resize(n);
    if (complete) {
        uint32_t stride = 0;
        // The column copy describes instwrkdata, so it is passed when all profiles come from
        // there; otherwise it stays null with a stride of 0.
        const float* columns = working ? workcolumns(instwrkdata, &stride) : nullptr;
        getdistline(simdistances.data(), ref, working ? instwrkdata : simprofiles.data(), n, columns, stride);
    } else {
        for (uint32_t g = 0; g < n; ++g) {
            // A gene without a profile keeps MISSINGVALUE and still takes part in the ranking, so
            // there is an entry for each gene.
            simdistances[g] = MISSINGVALUE;
            if (simprofiles[g])
                getdistbody(simdistances[g], ref, simprofiles[g]);
        }
    }
    // Refers to a member, so the storage is kept from one search to the next.
    std::vector<closeness>& all = simorder;
    all.clear();
    for (uint32_t g = 0; g < n; ++g)
        if (g != uint32_t(refgene))
            all.push_back({simdistances[g], g});
    // The reference gene is line 0 whatever other genes share its profile.
    const size_t shown = std::min<size_t>(size_t(std::max(nbsimilar, 1)) - 1, all.size());
    // Orders just the part that will be shown. Equal distances go by gene number, so the same
    // search gives the same lines each time.
    std::partial_sort(all.begin(), all.begin() + long(shown), all.end(), [](const closeness& a, const closeness& b) {
        return a.d < b.d || (a.d == b.d && a.gene < b.gene);
    });
    simtable->genes.assign(1, uint32_t(refgene));
    simtable->distances.assign(1, 0.0f);
    for (size_t k = 0; k < shown; ++k) {
        simtable->genes.push_back(all[k].gene);
        simtable->distances.push_back(all[k].d);
    }
    simtable->SetNofLines(int(simtable->genes.size()));
}

// Notes which class-marking page the results belong to, as the user may turn to another page while
// they are still listed. Outside class marking both outputs come back empty.
void BHKSTabControlSearch::recordsource(Display3*& page, std::string& name)
{
    page = nullptr;
    name.clear();
    if (!classmarker || !maincontrol || !maincontrol->curdisplay)
        return;
    page = maincontrol->curdisplay;
    // The index is held against three limits, because the page count, the fixed array and the list
    // of names have separate sizes. The name is cut to 255 characters.
    for (int t = 0; t < maincontrol->count && t < int(std::size(maincontrol->displays)); ++t)
        if (maincontrol->displays[t] == page && size_t(t) < maincontrol->names.size())
            name = maincontrol->names[size_t(t)].substr(0, 255);
}

void BHKSTabControlSearch::runsearch(bool clipboard)
{
    // The source has to be set before the sort at the end: sorting by cluster calls clusterof,
    // which reads sourcepage.
    recordsource(findsource, findsourcename);
    if (findtable)
        findtable->sourcepage = findsource;
    if (clipboard)
        searchnameclipboard();
    else
        searchname(field.text, nullptr);
    if (findtable)
        findtable->HandleClickOnHeader(findtable->sortcolumn, 1);
    repaintall();
    repaint();
}

void BHKSTabControlSearch::runsimilar()
{
    recordsource(simsource, simsourcename);
    if (simtable)
        simtable->sourcepage = simsource;
    searchsimilar();
    if (simtable)
        simtable->HandleClickOnHeader(simtable->sortcolumn, 1);
    repaintall();
    repaint();
}

// Passes the choice on to the page or clustering on display. Window 9 is made current again at the
// end, because callers go on to paint their table there.
void BHKSTabControlSearch::selectgene(uint32_t gene)
{
    if (classmarker) {
        if (maincontrol && maincontrol->curdisplay)
            maincontrol->curdisplay->SetGeneSelectionFromObj(gene, 1);
    } else if (chipindi* x = shownclustering()) {
        // The gene's cluster is shown with the gene selected in its table.
        views::setselectedgene(*x, gene);
        views::updaterawlist(*x, gene, 0);
        x->graphdisplay(0, 0);
    }
    repaint();
    selectgrdevice(9);
}

// Derives the button states from the reference gene, the engine list and the selected line.
// CheckOneTab goes by these states, so they have to be set anew after any of the three changes.
void BHKSTabControlSearch::setwwwstyles()
{
    searchwww.style = refgene < 0 ? ButtonStyle::disabled : ButtonStyle::normal;
    add.style = enabledstyle(dbptr && dbptr->enginecount() < BHAnnotDB::kMaxEngines);
    del.style = enabledstyle(wwwtable && wwwtable->selected >= 0 && wwwtable->selected < wwwtable->lines);
}

void BHKSTabControlSearch::refreshraw()
{
    if (chipindi* x = shownclustering())
        if (rawwin)
            views::updaterawlist(*x, (unsigned long)(long)rawwin->gene, 1);
}

// Returns 1 and fills in the rectangle to repaint when the caret changed. Otherwise it returns 0
// and leaves the four outputs unset.
int BHKSTabControlSearch::blinkcaret(int* x1, int* y1, int* x2, int* y2)
{
    if (current != 0)
        return 0;
    const uint32_t now = grapplink().TickCount();
    // `blinked` lets the first call through whatever the tick counter reads; later calls wait for
    // the blink interval.
    if (blinked && now - lastblink < kCaretBlinkTicks)
        return 0;
    blinked = true;
    lastblink = now;
    if (!field.SpendTime())
        return 0;
    *x1 = field.x, *y1 = field.y;
    *x2 = field.x + field.w + 1, *y2 = field.y + field.h + 1;
    return 1;
}

// Accepts whole numbers from 10 to the gene count, both included. The table keeps its lines until
// the next runsimilar, and false means that nothing changed.
bool BHKSTabControlSearch::asknumberofsimilar()
{
    char answer[64] = "";
    if (!gettextcb("Number of genes to search : ", answer, sizeof answer))
        return false;
    const int genes = int(genecount());
    long long v = 0;
    if (!readtypedwhole(answer, &v) || v < 10 || v > genes) {
        message(0, "Not a valid value\nMust be between 10 and %d", genes);
        return false;
    }
    nbsimilar = int(v);
    repaintall();
    return true;
}

// ---- painting ----------------------------------------------------------------------------

namespace {

void genebox(int w, int gene)
{
    // Draws the two rows, 20 pixels apart, that both the internet and the similarity tab use for
    // the reference gene. A negative gene is shown as "None".
    for (int r = 0; r < 2; ++r) {
        const int y = r ? 66 : 46;
        framedbar(10, y, 150, y + 16, 0xB0B0B0, 0xD0D0D0);
        framedbar(150, y, w - 10, y + 16, 0xC0C0C0, 0xF0F0F0);
    }
    setcolor(0x000000);
    drawbold(16, 50, "Orf");
    drawbold(17, 70, "Description");
    drawtext(186, 50, gene >= 0 ? nameof(uint32_t(gene)) : "None");
    drawtext(186, 70, gene >= 0 ? descof(uint32_t(gene)) : "None");
    drawonebutton(520, 33, 170, " Update with currently selected", ButtonStyle::normal, 16, 0, 0);
}

// The first argument is the button's right edge. The two arrows are mirror images, so for 100 the
// line goes from 84 to 94 and for 224 from 219 back to 209.
void arrowbutton(int right, bool leftward)
{
    drawonebutton(right, 59, 20, nullptr, ButtonStyle::normal, 16, 0, 0);
    if (leftward)
        drawhorzarrow(right - 16, 62, right - 6, 62, 7, 0x007F00);
    else
        drawhorzarrow(right - 5, 62, right - 15, 62, 7, 0x007F00);
}

}  // namespace

// The positions here are repeated in CheckOneTab, ProcessHintOneTab and the wheel handler; moving
// a control means changing it in each of them.
void BHKSTabControlSearch::PaintOneTab(int tab, int x_, int y_, int w_, int h_, char)
{
    selectgrdevice(9);
    MyDrawPlacard(x_, y_, x_ + w_, y_ + h_, 0);
    char text[300];
    switch (tab) {
    case 0:
        outtextxyshaded(7, 36, "Search String", 1);
        field.Paint();
        inname.Paint();
        indesc.Paint();
        casesensitive.Paint();
        setcolor(0x000000);
        drawtext(7, 58, "Rule");
        arrowbutton(100, true);
        drawonebutton(202, 59, 100, rules[rule], ButtonStyle::normal, 16, 0, 0);
        arrowbutton(224, false);
        setcolor(0x000000);
        drawtext(255, 58, "   Search");
        // Class marking shows the page recorded at search time in place of the plain caption, so
        // the label fits the listed results and not the page now open.
        if (!classmarker) {
            drawtext(400, 78, "Results : ");
        } else if (findsource) {
            snprintf(text, sizeof text, "(From %s)", findsourcename.c_str());
            drawtext(380, 78, text);
        }
        snprintf(text, sizeof text, "%d / %d", findtable ? findtable->lines : 0, int(genecount()));
        drawtext(480, 78, text);
        drawonebutton(140, 81, 130, "Search From Clipboard", ButtonStyle::normal, 16, 0, 0);
        drawonebutton(320, 81, 80, "    Search", ButtonStyle::normal, 16, 0, 0);
        if (findtable)
            findtable->Paint();
        break;
    case 1:
        // The states are refreshed before the buttons paint, so a new reference gene or engine
        // shows at once.
        setwwwstyles();
        setcolor(0x000000);
        drawtext(16, 34, "Search on the internet the following gene");
        genebox(w_, refgene);
        searchwww.Paint();
        add.Paint();
        del.Paint();
        if (wwwtable)
            wwwtable->Paint();
        break;
    case 2: {
        setcolor(0x000000);
        drawtext(16, 34, "Search");
        if (classmarker && simsource) {
            snprintf(text, sizeof text, "genes similar to this one (from %s)", simsourcename.c_str());
            drawtext(116, 34, text);
        } else {
            drawtext(116, 34, "genes similar to this one");
        }
        framedbar(56, 29, 106, 47, 0xB0B0B0, 0xF0F0F0);
        bar3dinv(56, 29, 106, 47);
        snprintf(text, sizeof text, "%d", nbsimilar);
        setcolor(0x000000);
        // Shifts longer numbers to the left to keep them roughly centred, using the logarithm as a
        // measure of length: 10 starts at 76 and 1000 at 67. The lower limit of 1 avoids the
        // logarithm of 0.
        drawtext(int(81.0 - 2.0 * std::log(double(std::max(nbsimilar, 1)))), 34, text);
        genebox(w_, refgene);
        if (simtable)
            simtable->Paint();
        break;
    }
    default:
        break;
    }
}

// ---- events ------------------------------------------------------------------------------

char BHKSTabControlSearch::CheckOneTab(int tab, int, int, int, int, int px, int py)
{
    // Controls are tried one after another and the first that takes the click ends the search with
    // 1; 0 means that nothing on the tab was hit.
    switch (tab) {
    case 0: {
        if (field.ProcessClick(px, py)) {
            field.Paint();
            repaint();
            return 1;
        }
        for (BHCheckBox* b : {&inname, &indesc, &casesensitive})
            if (b->ProcessClick(px, py)) {
                b->Paint();
                repaint();
                return 1;
            }
        if (checkonebutton(100, 59, 20, px, py, nullptr, 16, 0)) {
            // The left arrow steps the rule 0, 2, 1, 0 and the right arrow the other way round, so
            // the rule stays a valid index into `rules`.
            rule = rule == 0 ? 2 : rule - 1;
            repaintall();
            repaint();
            return 1;
        }
        if (checkonebutton(202, 59, 100, px, py, rules[rule], 16, 0)) {
            menulist list = newmenudyn("Choose rule", "", 4);
            if (list) {
                for (int r = 0; r < 3; ++r)
                    pushonemenu(list, uint16_t(r), rules[r]);
                pushonemenu(list, 3, "Cancel");
                const int choice = menu(list);
                freemenu(list);
                // Cancel is item 3 and falls outside the range, as does a negative answer; both
                // leave the rule alone.
                if (choice >= 0 && choice < 3)
                    rule = choice;
            }
            repaintall();
            repaint();
            return 1;
        }
        if (checkonebutton(224, 59, 20, px, py, nullptr, 16, 0)) {
            rule = rule == 2 ? 0 : rule + 1;
            repaintall();
            repaint();
            return 1;
        }
        if (checkonebutton(140, 81, 130, px, py, "Search From Clipboard", 16, 0)) {
            runsearch(true);
            return 1;
        }
        if (checkonebutton(320, 81, 80, px, py, "    Search", 16, 0)) {
            runsearch(false);
            return 1;
        }
        if (findtable && findtable->HasFocus(px, py)) {
            unsigned long l = 0;
            findtable->CheckClickOnTable(px, py, &l);
            // Read after the table has handled the click, which may change its lines. geneat gives
            // -1 for a line without a gene, and nothing is selected then.
            const int line = findtable->clickedline >= 0 ? findtable->clickedline : findtable->selected;
            if (const int64_t gene = findtable->geneat(line); gene >= 0)
                selectgene(uint32_t(gene));
            findtable->Paint();
            repaint();
            return 1;
        }
        return 0;
    }
    case 1:
        if (checkonebutton(520, 33, 170, px, py, " Update with currently selected", 16, 0)) {
            // refgene is shared by the internet and the similarity tab. Here the new gene is
            // merely shown; the similarity tab runs its search as well.
            refgene = inst ? inst->selectedgene : -1;
            repaintall();
            repaint();
            return 1;
        }
        if (del.style != ButtonStyle::disabled && del.ProcessClick(px, py)) {
            if (dbptr && wwwtable) {
                // Noted first, because the selection is corrected below while `current` still has
                // to be compared with the deleted place.
                const int removed = wwwtable->selected;
                dbptr->DelAnEngine(removed);
                const int n = dbptr->enginecount();
                // Deleting the last line moves the selection up by one; with no engine left it
                // becomes -1, which disables the Del button.
                if (wwwtable->selected >= n)
                    wwwtable->selected = n - 1;
                wwwtable->SetNofLines(n);
                // Keeps the current engine the same when one before it goes: with current 3 and
                // engine 1 deleted, it becomes 2. If the current one itself is deleted, the one
                // before it takes over, and the limits keep the result at 0 or above.
                if (dbptr->current >= removed)
                    --dbptr->current;
                dbptr->current = std::max(0, std::min(dbptr->current, n - 1));
                refreshraw();
            }
            repaintall();
            repaint();
            return 1;
        }
        if (add.style != ButtonStyle::disabled && add.ProcessClick(px, py)) {
            if (dbptr && wwwtable) {
                dbptr->AddAnEngine("My www search", "http://<systematic>");
                wwwtable->SetNofLines(dbptr->enginecount());
                refreshraw();
            }
            repaintall();
            repaint();
            return 1;
        }
        if (searchwww.style != ButtonStyle::disabled && searchwww.ProcessClick(px, py)) {
            if (dbptr && wwwtable && wwwtable->selected >= 0) {
                // The query runs on the current engine, so the selected one is put in its place
                // for the call and the user's standing choice is restored afterwards.
                const int keep = dbptr->current;
                dbptr->current = wwwtable->selected;
                dbptr->CurQueryDataBaseWith(refgene);
                dbptr->current = keep;
            }
            return 1;
        }
        if (wwwtable && wwwtable->HasFocus(px, py)) {
            unsigned long l = 0;
            wwwtable->CheckClickOnTable(px, py, &l);
            // The click may have changed the selected line, on which the Del button's state
            // depends, so that button is painted again too.
            setwwwstyles();
            wwwtable->Paint();
            del.Paint();
            repaint();
            return 1;
        }
        return 0;
    case 2:
        // The count box drawn at 56 to 106. The click counts as handled even if the user cancels
        // or types a number that is refused.
        if (px >= 57 && px <= 105 && py >= 28 && py <= 44) {
            if (asknumberofsimilar())
                repaint();
            return 1;
        }
        if (checkonebutton(520, 33, 170, px, py, " Update with currently selected", 16, 0)) {
            refgene = inst ? inst->selectedgene : -1;
            runsimilar();
            return 1;
        }
        if (simtable && simtable->HasFocus(px, py)) {
            unsigned long l = 0;
            simtable->CheckClickOnTable(px, py, &l);
            const int line = simtable->clickedline >= 0 ? simtable->clickedline : simtable->selected;
            if (const int64_t gene = simtable->geneat(line); gene >= 0)
                selectgene(uint32_t(gene));
            simtable->Paint();
            repaint();
            return 1;
        }
        return 0;
    default:
        return 0;
    }
}

char BHKSTabControlSearch::HandleKeyDownOneTab(int tab, char key, char modifiers, int px, int py)
{
    // Tested before the tabs, so Escape acts the same on each of them and does not reach the text
    // field.
    if (key == KEYESCAPE) {
        setwinstate(9, 0, 0);
        return 1;
    }
    // Gives the key to a result table and passes the gene on when the selection has moved. Keys
    // that merely scroll therefore do not redraw the clustering.
    auto tablekey = [&](BHKSSearchResults* t) -> char {
        if (!t)
            return 0;
        const int before = t->selected;
        if (!t->HandleKeyDown(key, modifiers, px, py))
            return 0;
        if (t->selected != before)
            if (const int64_t gene = t->geneat(t->selected); gene >= 0)
                selectgene(uint32_t(gene));
        t->Paint();
        repaint();
        return 1;
    };
    switch (tab) {
    case 0:
        // Return starts the search before the field or the table can take the key.
        if (key == KEYRETURN) {
            runsearch(false);
            return 1;
        }
        // The table gets the key while the pointer is over it; a key it does not want goes on to
        // the text field.
        if (findtable && findtable->HasFocus(px, py) && tablekey(findtable.get()))
            return 1;
        if (field.HandleKeyDown(key, modifiers, px, py)) {
            field.Paint();
            repaint();
            return 1;
        }
        return 0;
    case 1:
        if (key == KEYRETURN) {
            if (refgene >= 0 && dbptr && wwwtable && wwwtable->selected >= 0) {
                // The same brief change of the current engine as for the Search WWW button.
                const int keep = dbptr->current;
                dbptr->current = wwwtable->selected;
                dbptr->CurQueryDataBaseWith(refgene);
                dbptr->current = keep;
            }
            return 1;
        }
        if (wwwtable && wwwtable->HandleKeyDown(key, modifiers, px, py)) {
            wwwtable->Paint();
            repaint();
            return 1;
        }
        return 0;
    case 2:
        if (key == KEYRETURN) {
            runsimilar();
            return 1;
        }
        // There is no text field on this tab, so the table gets the keys wherever the pointer is.
        return tablekey(simtable.get());
    default:
        return 0;
    }
}

char BHKSTabControlSearch::OkDragOneTab(int tab, int px, int py)
{
    if (tab == 0) {
        // Strictly inside the field the field alone decides whether a drag may start; elsewhere on
        // the tab the table does.
        if (px > field.x && px < field.x + field.w && py > field.y && py < field.y + field.h)
            return field.OkDrag(px, py);
        return findtable ? findtable->OkDrag(px, py) : 0;
    }
    // The cast gives both branches of the choice a common type, which the two table pointers would
    // not have by themselves.
    BHTable* t = tab == 1 ? static_cast<BHTable*>(wwwtable.get()) : simtable.get();
    return t ? t->OkDrag(px, py) : 0;
}

char BHKSTabControlSearch::ProcessDragOneTab(int tab, int x0, int y0, int px, int py)
{
    char took = 0;
    // Goes by the field's dragging state and not by the pointer, so a drag begun in the field
    // stays with it when the pointer leaves. ProcessDropOneTab uses the same test.
    if (tab == 0 && field.dragging)
        took = field.ProcessDrag(x0, y0, px, py);
    else if (BHTable* t = tab == 0 ? static_cast<BHTable*>(findtable.get())
                                   : tab == 1 ? static_cast<BHTable*>(wwwtable.get()) : simtable.get())
        took = t->ProcessDrag(x0, y0, px, py);
    if (took)
        repaint();
    return took;
}

char BHKSTabControlSearch::ProcessDropOneTab(int tab, int x0, int y0, int px, int py)
{
    char took = 0;
    if (tab == 0 && field.dragging)
        took = field.ProcessDrop(x0, y0, px, py);
    else if (BHTable* t = tab == 0 ? static_cast<BHTable*>(findtable.get())
                                   : tab == 1 ? static_cast<BHTable*>(wwwtable.get()) : simtable.get())
        took = t->ProcessDrop(x0, y0, px, py);
    if (took)
        repaint();
    return took;
}

const char* BHKSTabControlSearch::TitleHint(int tab)
{
    switch (tab) {
    case 0:
        return "Search a string\nin whole data set";
    case 1:
        return "Search gene on Internet";
    case 2:
        return "Search genes by similarity";
    default:
        return nullptr;
    }
}

const char* BHKSTabControlSearch::ProcessHintOneTab(int tab, int px, int py)
{
    // The caller gets a pointer to this buffer, so it has to outlive the call. The next table hint
    // on the same thread overwrites it.
    static thread_local char hint[BHTable::kHintSize];
    auto in = [&](int x1, int x2, int y1, int y2) { return px >= x1 && px <= x2 && py >= y1 && py <= y2; };
    auto tablehint = [&](BHTable* t) -> const char* {
        if (!t || !t->HasFocus(px, py))
            return nullptr;
        t->FillHint(px, py, hint);
        // An empty hint is reported as null, the same as no hint at all.
        return hint[0] ? hint : nullptr;
    };
    constexpr const char* kUpdate = "Update the table with the closest genes\nto the currently selected in main graph";
    switch (tab) {
    case 0:
        if (const char* h = field.ProcessHint(px, py))
            return h;
        for (BHCheckBox* b : {&inname, &indesc, &casesensitive})
            if (const char* h = b->ProcessHint(px, py))
                return h;
        // These are the insides of the buttons painted on this tab. Their right edge is the given
        // position: the arrow at 100 with a width of 20 covers 81 to 99.
        if (in(81, 99, 53, 67) || in(205, 223, 53, 67))
            return "Change rule";
        if (in(103, 201, 53, 67))
            return "Choose rule";
        if (in(241, 319, 75, 89))
            return "Start search";
        return tablehint(findtable.get());
    case 1:
        if (in(351, 519, 29, 43))
            return kUpdate;
        if (const char* h = tablehint(wwwtable.get()))
            return h;
        return ButtonHint({&searchwww, &add, &del}, px, py);
    case 2:
        if (in(57, 105, 28, 44))
            return "Change the number of displayed results";
        if (in(351, 519, 29, 43))
            return kUpdate;
        return tablehint(simtable.get());
    default:
        return nullptr;
    }
}

char BHKSTabControlSearch::HandWheelDeltaOneTab(int tab, int px, int py, int delta)
{
    if (tab == 0 && px >= 103 && px <= 201 && py >= 53 && py <= 67) {
        // Turning the wheel over the rule button steps through the three rules and wraps at both
        // ends, as the arrows do.
        rule = delta < 0 ? (rule == 0 ? 2 : rule - 1) : (rule == 2 ? 0 : rule + 1);
        repaintall();
        repaint();
        return 1;
    }
    BHTable* t = tab == 0 ? static_cast<BHTable*>(findtable.get())
                          : tab == 1 ? static_cast<BHTable*>(wwwtable.get()) : simtable.get();
    // The wheel scrolls a table while the pointer is over it; elsewhere 0 tells the caller that
    // the event was not used.
    if (!t || !t->HasFocus(px, py))
        return 0;
    t->HandWheelDelta(delta);
    repaint();
    return 1;
}

// Needs room for three pointers: two items and the closing null, which the returned count leaves
// out. The items are string literals behind a const_cast, so the caller must not write to them.
int BHKSTabControlSearch::FillOpts(int px, int py, int window, char** items)
{
    if (window != 9 || !items)
        return 0;
    if (current == 0 && findtable && findtable->HasFocus(px, py)) {
        items[0] = const_cast<char*>("Copy results to clipboard");
        items[1] = const_cast<char*>("Copy gene list to clipboard");
        items[2] = nullptr;
        return 2;
    }
    if (current == 2 && simtable && simtable->HasFocus(px, py)) {
        items[0] = const_cast<char*>("Copy results to clipboard");
        items[1] = const_cast<char*>("View profiles");
        items[2] = nullptr;
        return 2;
    }
    items[0] = nullptr;
    return 0;
}

void BHKSTabControlSearch::HandleOpts(int px, int py, int window, int item)
{
    if (window != 9)
        return;
    // Item numbers follow the order in FillOpts, and the tests for tab and pointer are the same; a
    // change to one menu has to be made in both methods.
    if (current == 0 && findtable && findtable->HasFocus(px, py)) {
        if (item == 0)
            findtable->FillClipBoard();
        else if (item == 1)
            findtable->FillClipBoard2();
    } else if (current == 2 && simtable && simtable->HasFocus(px, py)) {
        if (item == 0)
            simtable->FillClipBoard();
        else if (item == 1)
            simtable->ViewCurves();
    }
}
