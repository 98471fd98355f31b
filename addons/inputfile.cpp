#include "addons/inputfile.h"

#include "classmarker/cmdata.h"
#include "classmarker/cmparams.h"
#include "engine/application.h"
#include "engine/bhstring.h"
#include "engine/callbacks.h"
#include "engine/individual.h"
#include "engine/parallel.h"
#include "engine/population.h"
#include "engine/report.h"
#include "engine/safefile.h"
#include "model/data/csvtext.h"
#include "model/data/dataset.h"
#include "model/distance/chipindi.h"
#include "model/hooks/windowhooks.h"
#include "model/instance/chipinstance.h"
#include "model/instance/criterion.h"
#include "model/instance/params.h"
#include "views/classmarking/maincontrol.h"
#include "views/clusterwindow.h"
#include "views/rawpane.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Powers of ten exact in double precision.
constexpr double kTens[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                              1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// "000" to "999" as the low three bytes of a word (first digit lowest), and
// the trailing zeros of each (3 for 0).
struct Triples {
    uint32_t text[1000] = {};
    uint8_t zeros[1000] = {};
    constexpr Triples()
    {
        for (uint32_t i = 0; i < 1000; ++i) {
            text[i] = uint32_t('0' + i / 100) | uint32_t('0' + i / 10 % 10) << 8 | uint32_t('0' + i % 10) << 16;
            zeros[i] = i == 0 ? 3 : i % 100 == 0 ? 2 : i % 10 == 0 ? 1 : 0;
        }
    }
};
constexpr Triples kTriples;

inline void store(char* p, uint64_t w) { memcpy(p, &w, sizeof w); }
inline uint64_t load(const char* p)
{
    uint64_t w;
    memcpy(&w, p, sizeof w);
    return w;
}

// printf's "%.6g" through to_chars (slow but exact for every value).
size_t generalslow(double x, char* out)
{
    const auto r = std::to_chars(out, out + 16, x, std::chars_format::general, 6);
    return size_t(r.ptr - out);
}

// a times ten to the k, rounded once (k within the exact powers).
inline double scaled(double a, int k) { return k >= 0 ? a * kTens[k] : a / kTens[-k]; }

// printf's "%.6g" of a float, written with whole-word stores (out has room
// for 16 characters; those past the returned length are scratch). The six
// significant digits come from one exact power of ten and one rounding of
// the product, whose error (below 2^-32 for products under 2^21) cannot move
// a digit unless the product lies next to a half; those values, and zeros,
// subnormals and values beyond the exact powers, go through to_chars.
size_t general6(float v, char* out)
{
    uint32_t bits;
    memcpy(&bits, &v, sizeof bits);
    const int biased = int((bits >> 23) & 0xFF);
    const double x = double(v);
    if (biased == 0 || biased == 0xFF)
        return generalslow(x, out);
    const double a = std::fabs(x);
    // The decimal exponent is floor(e2 log10 2) or one more.
    int e = ((biased - 127) * 78913) >> 18;
    int k = 5 - e;
    if (k > 22 || k < -21)
        return generalslow(x, out);
    // The product for e lies within [1e5, 2e6); from 999999.5 on, the
    // exponent is one more. Both are made, so that no branch guesses.
    const double first = scaled(a, k), second = scaled(a, k - 1);
    if (std::fabs(first - 999999.5) < 1e-9)
        return generalslow(x, out);
    const bool up = first >= 999999.5;
    const double y = up ? second : first;
    e += up;
    const uint32_t below = uint32_t(y);
    const double frac = y - double(below);
    if (std::fabs(frac - 0.5) < 1e-9)
        return generalslow(x, out);
    const uint32_t r = below + (frac > 0.5 ? 1u : 0u);  // 100000 to 999999
    const uint32_t hi = r / 1000, lo = r % 1000;
    const uint64_t digits = uint64_t(kTriples.text[hi]) | uint64_t(kTriples.text[lo]) << 24;
    const int kept = 6 - (lo ? kTriples.zeros[lo] : 3 + kTriples.zeros[hi]);  // significant digits
    char* p = out;
    *p = '-';
    p += x < 0;
    if (e >= 0 && e < 6) {
        // e + 1 digits, then the point and the rest when there is a rest.
        const int whole = 8 * (e + 1);
        const uint64_t head = digits & ((uint64_t(1) << whole) - 1);
        store(p, head | uint64_t('.') << whole | (digits >> whole) << (whole + 8));
        p += kept > e + 1 ? kept + 1 : e + 1;
    } else if (e < 0 && e >= -4) {
        // "0." and -e - 1 zeros before the digits.
        store(p, load("0.000000"));
        store(p + 1 - e, digits);
        p += 1 - e + kept;
    } else {
        store(p, (digits & 0xFF) | uint64_t('.') << 8 | (digits >> 8) << 16);
        p += kept > 1 ? kept + 1 : 1;
        const int m = e < 0 ? -e : e;  // two digits: the exact powers keep it below 100
        store(p, uint64_t('e') | uint64_t(e < 0 ? '-' : '+') << 8 | uint64_t('0' + m / 10) << 16 |
                     uint64_t('0' + m % 10) << 24);
        p += 4;
    }
    return size_t(p - out);
}

} // namespace

size_t inputvaluetext(float v, char* out)
{
    if (v == MISSINGVALUE) {
        memcpy(out, "NaN", 3);
        return 3;
    }
    const size_t n = general6(v, out);
    if (n >= 5)
        return n;
    memmove(out + 5 - n, out, n);
    memset(out, ' ', 5 - n);
    return 5;
}

size_t inputfiguretext(double v, char* out)
{
    // From 1e5 on (and for what is not a number) the product below could
    // round in its last places: printf itself writes those.
    const double a = std::fabs(v);
    if (!(a < 1e5))
        return size_t(snprintf(out, 64, "%.4f", v));
    const double y = a * 1e4;  // below 1e9: off by at most 2^-24
    const uint64_t below = uint64_t(y);
    const double frac = y - double(below);
    if (std::fabs(frac - 0.5) < 1e-6)
        return size_t(snprintf(out, 64, "%.4f", v));
    const uint64_t r = below + (frac > 0.5 ? 1u : 0u);
    char* p = out;
    *p = '-';
    p += std::signbit(v) ? 1 : 0;
    p = std::to_chars(p, p + 24, r / 10000).ptr;
    const uint32_t f = uint32_t(r % 10000);
    *p++ = '.';
    store(p, kTriples.text[f / 10] | uint32_t('0' + f % 10) << 24);
    return size_t(p + 4 - out);
}

int GetGGAContext(BHString* word)
{
    if (!word)
        return 0;
    word->reset();
    const population* pop = currentpopulation;
    if (!pop || pop->state == 0)
        word->append("NODATA");
    else
        word->append(classmarker ? "CLASSMARKING" : "CLUSTERING");
    return 0;
}

namespace {

bool has(const char* keywords, const char* word) { return strstr(keywords, word) != nullptr; }

const char* orf(const genexptype* g) { return g && g->name ? g->name : "No Orf"; }
const char* description(const genexptype* g) { return g && g->description ? g->description : ""; }

// Everything a section reads of the run, looked up once.
struct Source {
    individual* best = nullptr;
    chipindi* clustering = nullptr;  // the best solution as a clustering, or null
    uint32_t genes = 0;              // N, the best solution's genes

    const genexptype* gene(uint32_t i) const { return objdata && i < genes ? objdata[i] : nullptr; }
    // Per-gene sections write their lines only with data and genes.
    bool guarded() const { return objdata && genes; }
};

// A part of a section's text made on one work thread; kept from section to
// section so that its memory is reused rather than asked for again.
struct Piece {
    std::unique_ptr<char[]> data;
    size_t size = 0;
    size_t capacity = 0;

    // Room for n more characters at the end.
    char* room(size_t n)
    {
        if (size + n > capacity) {
            const size_t c = std::max(size + n, capacity * 2);
            std::unique_ptr<char[]> bigger(new char[c]);
            if (size)
                memcpy(bigger.get(), data.get(), size);
            data = std::move(bigger);
            capacity = c;
        }
        return data.get() + size;
    }
    void endat(const char* p) { size = size_t(p - data.get()); }
    void add(const char* s, size_t n)
    {
        memcpy(room(n), s, n);
        size += n;
    }
};

// Writes pieces to a file on a thread of its own, in the order of the slots
// opened for them, each as soon as it is filled: the writing overlaps the
// making of the pieces after it. Written pieces are handed out again.
class FileSink {
public:
    explicit FileSink(FILE* file) : file(file), thread([this] { run(); }) {}
    ~FileSink() { end(false); }
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    // Opens n slots after those opened before; the number of the first.
    size_t open(size_t n)
    {
        std::lock_guard<std::mutex> hold(lock);
        const size_t first = base + slots.size();
        slots.resize(slots.size() + n);
        return first;
    }
    // An empty piece for slot `slot`: one already written, or a new one.
    // While the writing lags, a few pieces go round rather than fresh memory
    // for each (whose first touch costs more than the copy); the slot the
    // writing waits for always gets one, so that the writing goes on.
    std::unique_ptr<Piece> take(size_t slot)
    {
        std::unique_lock<std::mutex> hold(lock);
        returned.wait(hold, [&] { return !spare.empty() || made < most || slot <= base; });
        if (spare.empty()) {
            ++made;
            return std::make_unique<Piece>();
        }
        std::unique_ptr<Piece> piece = std::move(spare.back());
        spare.pop_back();
        piece->size = 0;
        return piece;
    }
    void fill(size_t slot, std::unique_ptr<Piece> piece)
    {
        {
            std::lock_guard<std::mutex> hold(lock);
            slots[slot - base] = std::move(piece);
        }
        ready.notify_one();
    }
    // Waits until every slot is written; false when a write failed.
    bool finish()
    {
        end(true);
        return !failed;
    }

private:
    void end(bool whole)
    {
        {
            std::lock_guard<std::mutex> hold(lock);
            closing = true;
            dropping = !whole;
        }
        ready.notify_one();
        if (thread.joinable())
            thread.join();
    }

    void run()
    {
        std::unique_lock<std::mutex> hold(lock);
        for (;;) {
            ready.wait(hold, [this] {
                return (!slots.empty() && slots.front()) || (closing && (slots.empty() || dropping));
            });
            if (slots.empty() || !slots.front())
                return;
            std::unique_ptr<Piece> piece = std::move(slots.front());
            slots.pop_front();
            ++base;
            hold.unlock();
            if (!failed && piece->size && fwrite(piece->data.get(), 1, piece->size, file) != piece->size)
                failed = true;
            hold.lock();
            spare.push_back(std::move(piece));
            returned.notify_all();
        }
    }

    FILE* file;
    std::mutex lock;
    std::condition_variable ready;
    std::deque<std::unique_ptr<Piece>> slots;  // null until filled
    size_t base = 0;                           // the number of the first slot
    std::condition_variable returned;          // a piece is spare, or the writing moved on
    std::vector<std::unique_ptr<Piece>> spare;
    size_t made = 0;
    const size_t most = 2 * size_t(workthreads()) + 2;  // pieces made while the writing lags
    bool closing = false, dropping = false;
    bool failed = false;  // the writing thread's own until it ends
    std::thread thread;   // last: starts once the rest is made
};

// Appends the sections to a text; given a file sink, the large ones go
// there from the work threads as they are made (the text then holds only
// what is not yet handed over).
class Writer {
public:
    explicit Writer(BHString& text, FileSink* sink = nullptr) : text(text), sink(sink) {}

    // Hands the text gathered so far to the sink.
    void flush()
    {
        if (sink && text.length()) {
            const size_t slot = sink->open(1);
            std::unique_ptr<Piece> piece = sink->take(slot);
            piece->add(text.getText(), size_t(text.length()));
            sink->fill(slot, std::move(piece));
            text.reset();
        }
    }

    void open(const char* tag) { text.appendf("<%s>\n", tag); }
    void close(const char* tag) { text.appendf("</%s>\n", tag); }
    void line(const char* s)
    {
        text.append(s);
        text.append("\n");
    }

    // One profile's values with the separator between them, then a line feed;
    // a missing array reads as missing values.
    // Room for a row of the widest cells.
    static size_t rowroom() { return size_t(nbrmeasures) * 17 + 1; }
    static void values(Piece& out, const float* v, char separator)
    {
        char* p = out.room(rowroom());
        for (uint32_t j = 0; j < nbrmeasures; ++j) {
            if (j)
                *p++ = separator;
            p += inputvaluetext(v ? v[j] : MISSINGVALUE, p);
        }
        *p++ = '\n';
        out.endat(p);
    }
    void values(const float* v, char separator)
    {
        row.size = 0;
        values(row, v, separator);
        text.append(row.data.get(), row.size);
    }

    // n lines of about rowsize characters, line i written by line(i, out):
    // made in parts on the work threads, each part into a piece of its own,
    // then appended (or handed to the sink) in part order, so that
    // the text is the same on any number of threads.
    template <class Line>
    void lines(uint32_t n, size_t rowsize, Line line)
    {
        // The parts as runparts cuts them (smaller under the test seam).
        const size_t grain = workgrainlimit ? std::min<size_t>(256, workgrainlimit) : 256;
        const size_t count = partcount(n, grain);
        if (sink) {
            flush();
            const size_t first = sink->open(count);
            parallelparts(n, grain, [&](size_t b, size_t e, size_t p) {
                std::unique_ptr<Piece> out = sink->take(first + p);
                out->room((e - b) * rowsize);
                for (size_t i = b; i < e; ++i)
                    line(uint32_t(i), *out);
                sink->fill(first + p, std::move(out));
            });
            return;
        }
        if (pieces.size() < count)
            pieces.resize(count);
        parallelparts(n, grain, [&](size_t b, size_t e, size_t p) {
            Piece& out = pieces[p];
            out.size = 0;
            out.room((e - b) * rowsize);
            for (size_t i = b; i < e; ++i)
                line(uint32_t(i), out);
        });
        size_t total = 0;
        for (size_t p = 0; p < count; ++p)
            total += pieces[p].size;
        text.reserve(total);
        for (size_t p = 0; p < count; ++p)
            text.append(pieces[p].data.get(), pieces[p].size);
    }

    // A value section: one row per gene of the array `field` picks.
    template <class Field>
    void valuesection(const char* tag, const Source& s, Field field)
    {
        open(tag);
        if (s.guarded())
            lines(s.genes, rowroom(), [&](uint32_t i, Piece& out) {
                const genexptype* g = s.gene(i);
                values(out, g ? field(*g) : nullptr, '\t');
            });
        close(tag);
    }

    BHString& text;
    FileSink* sink;
    Piece row;
    std::vector<Piece> pieces;
};

const char* rejectiontext(unsigned char reason, char* buffer, size_t size)
{
    switch (reason) {
    case 0: return "";
    case 1: return "Failed to pass threshold";
    case 2: return "Failed to pass Fold Change";
    case 3: return "Failed : Missing value(s)";
    case 4: return "Failed to pass Absolute Change";
    case 5: return "Failed: can't log nonpositive values";
    default: snprintf(buffer, size, "Failed (reason %d)", int(static_cast<signed char>(reason))); return buffer;
    }
}

const char* yesno(bool yes) { return yes ? "Yes" : "No"; }

// The cluster's name, or null.
const char* clustername(const group& g)
{
    if (g.isphantom() || !g.contents || !g.contents->info)
        return nullptr;
    const chipinfo* info = dynamic_cast<const chipinfo*>(g.contents->info);
    return info && info->name ? info->name : nullptr;
}

// The selected page of the class-marking window, or null for the Master (or no window).
Display3* selectedresultpage()
{
    if (!maincontrol || maincontrol->current <= 0 || maincontrol->current >= CMPAGES)
        return nullptr;
    return maincontrol->displays[maincontrol->current];
}

// The class group of experiment j on a page: the group whose range of
// experiments holds it, -1 when none does.
int classofexperiment(const Display3& p, int j)
{
    for (int32_t k = 0; k < p.nbrclass && k < MAXPAGECLASSES; ++k)
        if (p.begclass[k] <= j && j < p.begclass[k + 1])
            return k;
    return -1;
}

// Columns 1 to 4 of an attributes row: name, used, link, train.
void attributecolumns(BHString& t, const Display3& p, int j, int k)
{
    const char* name = j < MAXPAGESAMPLES && p.tabattribname[j] ? p.tabattribname[j] : "";
    t.appendf("%s\t", name);
    const bool classused = k >= 0 && p.isused[k];
    t.append(classused && p.sampleused[j] ? "Yes\t" : "No\t");
    if (k >= 0 && p.islinked[k] > 0)
        t.appendf("%d\t", int(p.islinked[k]));
    else
        t.append("No\t");
    t.append(k >= 0 && p.curstate[k] == 1 ? "Yes\t" : "No\t");
}

// A section of the selected result tab: "No Result Tab selected..." while
// the Master (or no window) is selected, else what body writes of the page.
template <class Body>
void tabsection(Writer& w, const char* tag, Body body)
{
    w.open(tag);
    if (Display3* page = selectedresultpage())
        body(*page);
    else
        w.text.append("No Result Tab selected...\n");
    w.close(tag);
}

void versionsection(Writer& w)
{
    // The versions as the application object tells them ("4.1/2.13/1.9": the
    // class-marker, mixture and clustering releases).
    BHapplication fallback;
    BHapplication* app = thisapplication ? thisapplication : &fallback;
    std::string sub = app->releasename() ? app->releasename() : "";
    std::string parts[3];
    for (int i = 0; i < 3; ++i) {
        const size_t slash = sub.find('/');
        parts[i] = sub.substr(0, slash);
        sub = slash == std::string::npos ? std::string() : sub.substr(slash + 1);
    }
    w.open("VERSION");
    w.text.appendf("GLOBALVERSION\t%s\n", app->globalreleasename());
    w.text.appendf("BUILD\t%s\n", app->buildnumber());
    w.text.appendf("SUBVERSIONS\t%s\t%s\t%s\n", parts[0].c_str(), parts[1].c_str(), parts[2].c_str());
    w.text.append("OS\tLinux\n");
    w.close("VERSION");
}

void csvsection(Writer& w, const Source& s)
{
    w.open("CSV DATA");
    if (s.guarded()) {
        // Names and descriptions go in quotes with every inner quote doubled,
        // so that a name holding a quote or a comma reads back as one cell.
        std::string head;
        appendheadernames(head);
        for (uint32_t j = 0; j < nbrmeasures; ++j) {
            head.push_back(',');
            appendcsvtext(head, attribname[j]);
        }
        head.push_back('\n');
        w.text.append(head.data(), head.size());
        w.lines(s.genes, Writer::rowroom() + 64, [&](uint32_t i, Piece& row) {
            const genexptype* g = s.gene(i);
            thread_local std::string cells;
            cells.clear();
            appendcsvtext(cells, orf(g));
            cells.push_back(',');
            appendcsvtext(cells, description(g));
            cells.push_back(',');
            row.add(cells.data(), cells.size());
            Writer::values(row, g ? g->origdata : nullptr, ',');
        });
    }
    w.close("CSV DATA");
}

void clustersections(Writer& w, const Source& s, const char* keywords)
{
    chipindi* x = s.clustering;
    BHString& t = w.text;
    if (has(keywords, "CLRESULTID")) {
        w.open("CLUSTER TABLE");
        for (uint32_t i = 0; x && i < s.genes; ++i) {
            const uint32_t g = x->objgroup[i];
            if (g >= x->groupslots)
                t.append("-1\n");
            else
                t.appendf("%d\n", int(g));
        }
        w.close("CLUSTER TABLE");
    }
    if (has(keywords, "CLNAME")) {
        w.open("CLUSTER NAME");
        for (uint32_t p = 0; x && p < x->nbrgroups; ++p) {
            const char* name = clustername(x->groupat(p));
            if (name)
                t.appendf("%s\n", name);
            else
                t.appendf("Cluster %d\n", int(p + 1));
        }
        if (x && x->phantom().grpsize)
            t.append("Noise\n");
        w.close("CLUSTER NAME");
    }
    const group* shown = grgroupshown;
    if (has(keywords, "CLSELECTEDCLUSTER")) {
        w.open("SELECTED CLUSTER");
        if (!shown)
            t.append("NONE SELECTED\n");
        else if (const char* name = clustername(*shown))
            t.appendf("%s\n", name);
        else if (shown->isphantom())
            t.append("Noise\n");
        else
            t.appendf("Cluster %d\n", int(shown->grpnumber));
        w.close("SELECTED CLUSTER");
    }
    if (has(keywords, "CLSELECTEDCLUSTERID")) {
        w.open("SELECTED CLUSTER ID");
        if (!shown)
            t.append("-1\n");
        else if (shown->isphantom())
            t.append("Noise\n");
        else
            t.appendf("%d\n", int(shown->grpnumber));
        w.close("SELECTED CLUSTER ID");
    }
    const auto members = [&](const char* tag, bool names) {
        w.open(tag);
        if (!shown) {
            t.append("NONE SELECTED\n");
        } else {
            for (uint32_t k = 0; k < shown->grpsize && shown->slice; ++k) {
                const uint32_t o = shown->slice[k];
                if (names) {
                    const genexptype* g = objdata && o < MAXOBJDATA ? objdata[o] : nullptr;
                    t.appendf("%s\n", g && g->name ? g->name : "");
                } else {
                    t.appendf("%d\n", int(o));
                }
            }
        }
        w.close(tag);
    };
    if (has(keywords, "CLSELECTEDCLUSTERGENEORF"))
        members("SELECTED CLUSTER ORFS", true);
    if (has(keywords, "CLSELECTEDCLUSTERGENEID"))
        members("SELECTED CLUSTER IDS", false);
}

// The selected gene of the clustering (kept by its instance) or of the raw-data pane; -1 for none.
int32_t selectedgene(const Source& s, bool rawpane)
{
    int32_t i = -1;
    if (rawpane)
        i = rawwin ? rawwin->gene : -1;
    else if (s.clustering && s.clustering->chipinst())
        i = s.clustering->chipinst()->selectedgene;
    return i >= 0 && uint32_t(i) < s.genes && s.gene(uint32_t(i)) ? i : -1;
}

void selectedgenesections(Writer& w, const Source& s, const char* keywords)
{
    const auto name = [&](const char* keyword, bool rawpane) {
        if (!has(keywords, keyword))
            return;
        w.open("SELECTED GENE");
        const int32_t i = selectedgene(s, rawpane);
        const genexptype* g = i >= 0 ? s.gene(uint32_t(i)) : nullptr;
        if (g)
            w.text.appendf("%s\n", g->name ? g->name : "");
        else
            w.text.append("NONE SELECTED\n");
        w.close("SELECTED GENE");
    };
    const auto id = [&](const char* keyword, bool rawpane) {
        if (!has(keywords, keyword))
            return;
        w.open("SELECTED GENE ID");
        w.text.appendf("%d\n", int(selectedgene(s, rawpane)));
        w.close("SELECTED GENE ID");
    };
    name("CLSELECTEDGENENAME", false);
    id("CLSELECTEDGENEID", false);
    name("CMSELECTEDGENENAME", true);
    id("CMSELECTEDGENEID", true);
}

void averagessection(Writer& w, const Source& s)
{
    w.open("CLUSTER AVERAGES");
    if (chipindi* x = s.clustering) {
        // In the order of the cluster window's header table as last painted;
        // in list order while there is none.
        const uint32_t* pairs = static_cast<const uint32_t*>(graphgidsize);
        for (uint32_t p = 0; p < x->nbrgroups; ++p) {
            uint32_t number = x->groupat(p).grpnumber;
            if (pairs && p < x->nbrobj && pairs[2 * p + 1] < x->groupslots)
                number = pairs[2 * p + 1];
            w.values(x->infoof(number).mean.mean, '\t');
        }
    }
    w.close("CLUSTER AVERAGES");
}

void allgenessection(Writer& w, const Source& s)
{
    w.open("ALL GENES INFO");
    if (chipindi* x = s.clustering) {
        // The figures come from the solution at once; their text is made on
        // the work threads.
        x->preparegetgenesolutiondata();
        std::vector<genesoldatatype> figures(s.genes, genesoldatatype{});
        x->getallgenesolutiondata(figures.data());
        w.lines(s.genes, 32, [&](uint32_t i, Piece& out) {
            const genesoldatatype& r = figures[i];
            char* p = out.room(3 * 64);
            p += inputfiguretext(r.indist, p);
            *p++ = '\t';
            p += inputfiguretext(r.outdist, p);
            *p++ = '\t';
            p += inputfiguretext(100.0 * r.fit, p);
            *p++ = '\n';
            out.endat(p);
        });
    }
    w.close("ALL GENES INFO");
}

void masterfiltersection(Writer& w)
{
    w.open("MASTER FILTER PARAMETERS");
    w.text.appendf("Use Log=%s\n", yesno(cmlogfirst));
    w.text.appendf("Reject NAs=%s\n", yesno(!cmallownas));
    w.text.appendf("Threshold Max=%g\n", double(valceiling));
    w.text.appendf("Threshold Min=%g\n", double(valfloor));
    w.text.appendf("Min Fold Change=%g\n", double(valminratio));
    w.text.appendf("Min Absolute Change=%g\n", double(valmindiff));
    w.close("MASTER FILTER PARAMETERS");
}

void selectedattributessection(Writer& w)
{
    tabsection(w, "SELECTED TAB ATTRIBUTES", [&](Display3& p) {
        BHString& t = w.text;
        t.append("Experiment\tUsed\tLink\tTrain\tClass\tAssigned Class\tConfidence\tCrossVal\n");
        for (int j = 0; j < int(nbrmeasures) && j < MAXPAGESAMPLES; ++j) {
            const int k = classofexperiment(p, j);
            attributecolumns(t, p, j, k);
            if (k >= 0 && p.ispersonvisible[j] && p.classname[k])
                t.append(p.classname[k]);
            t.append("\t");
            if (p.iscomputed && p.assignedclass[j] != -1)
                t.append(p.GetCName(p.assignedclass[j]).c_str());
            t.append("\t");
            if (p.iscomputed && k >= 0 && p.isused[k] && p.sampleused[j])
                t.appendf("%.3f %%", 100.0 * p.validationval[j]);
            t.append("\t");
            t.append(p.validationtag[j] == 1 ? "Yes\n" : "No\n");
        }
    });
}

void masterattributessection(Writer& w)
{
    w.open("MASTER ATTRIBUTES");
    w.text.append("Experiment\tUsed\tLink\tTrain\tClass\n");
    if (maincontrol && maincontrol->displays[0]) {
        const Display3& p = *maincontrol->displays[0];
        for (int j = 0; j < int(nbrmeasures) && j < MAXPAGESAMPLES; ++j) {
            const int k = classofexperiment(p, j);
            attributecolumns(w.text, p, j, k);
            if (k >= 0 && p.classname[k])
                w.text.append(p.classname[k]);
            w.text.append("\n");
        }
    }
    w.close("MASTER ATTRIBUTES");
}

void runparameterssection(Writer& w)
{
    BHString& t = w.text;
    w.open("RUN PARAMETERS");
    t.appendf("Number of Clusters\t%d\n", int(nbrofkmeans));
    t.appendf("Log-transform data first\t%s\n", yesno(logfirst));
    t.append("Distance Measure\t");
    const clusteringcriterion criterion = clusteringcriterion::current();
    t.append(criterion.distanceprefix());
    t.appendf("%s\n", distname && distname[disttype] ? distname[disttype] : "");
    if (criterion.correlated())
        t.append("Gaussian modeling\tCorrelated.\n");
    t.appendf("Zero Mean Normalization\t%s\n", yesno(mean0norm));
    t.appendf("Length 1  Normalization\t%s\n", yesno(mean1norm));
    w.close("RUN PARAMETERS");
}

void notessection(Writer& w)
{
    w.open("PROJECT NOTES");
    std::string notes;
    if (windowhooks().projectnotes(notes) && !notes.empty()) {
        w.text.append(notes.data(), notes.size());
        if (notes.back() != '\n')
            w.text.append("\n");
    }
    w.close("PROJECT NOTES");
}

void markerssection(Writer& w)
{
    tabsection(w, "SELECTED TAB MARKERS", [&](Display3& page) {
        BHString& t = w.text;
        t.append("Marker\tClass\tAdditional CLass\tSignal Noise\tNegative\tMulti-Class\n");
        for (int32_t m = 0; page.marks && m < page.nbrmarks; ++m) {
            const markertype& k = page.marks[m];
            const genexptype* g = objdata && k.thegene < MAXOBJDATA ? objdata[k.thegene] : nullptr;
            t.appendf("%s\t", g && g->name ? g->name : "");
            t.appendf("%s\t", page.GetCName(k.classes[0]).c_str());
            if (k.classes[1] != -1)
                t.append(page.GetCName(k.classes[1]).c_str());
            t.appendf("\t%.3f\t%s\t%s\n", k.signoise, yesno(k.negative), yesno(k.separator != 0));
        }
    });
}

void tabparameterssection(Writer& w, const Source& s)
{
    tabsection(w, "SELECTED TAB PARAMETERS", [&](Display3& p) {
        BHString& t = w.text;
        // The page's run kinds: 2 cross-validation, 3 train-and-test.
        if (p.tcTask == 2)
            t.append("Analysis\tCross-val\n");
        else if (p.tcTask == 3)
            t.append("Analysis\tTrain / Test\n");
        else
            t.appendf("Analysis\tUnknown %d\n", int(p.tcTask));
        t.appendf("Fitness\t%.3f\n", p.quality);
        int additional = 0;
        for (int32_t m = 0; p.marks && m < p.nbrmarks; ++m)
            additional += p.marks[m].separator != 0;
        t.appendf("Markers\t%d\n", int(p.nbrmarks));
        t.appendf("Additional Markers\t%d\n", additional);
        t.appendf("Use KNN\t%s\n", yesno(p.usekNN));
        t.appendf("Additional Markers\t%s\n", yesno(p.allowmultis));
        if (p.loghasbeenused == -1)
            t.append("Log Used\tN/A\n");
        else
            t.appendf("Log Used\t%s\n", yesno(p.loghasbeenused));
        if (p.rejectNAData == -1)
            t.append("Reject NAs\tN/A\n");
        else
            t.appendf("Reject NAs\t%s\n", yesno(p.rejectNAData));
        t.appendf("Upper Value Threshold\t%.5g\n", double(p.uppervalthres));
        t.appendf("Lower Value Threshold\t%.5g\n", double(p.lowervalthres));
        t.appendf("Minimum Absolut Variation\t%.5g\n", double(p.minabsolutevar));
        t.appendf("Minimum Relative Variation\t%.5g\n", double(p.minrelativevar));
        BHapplication fallback;
        const char* version = p.releasecopy ? p.releasecopy
                                            : (thisapplication ? thisapplication : &fallback)->releasename();
        t.appendf("Version\t%s\n", version ? version : "");
        t.appendf("Valid Genes\t%d\n", int(p.validgenes));
        const uint32_t total = p.genecount ? p.genecount : s.genes;
        t.appendf("Total Genes\t%d\n", int(total));
    });
}

void markervaluessection(Writer& w, const Source& s)
{
    tabsection(w, "SELECTED TAB MARKERS ORIGINAL VALUES", [&](Display3& page) {
        for (int32_t m = 0; s.guarded() && page.marks && m < page.nbrmarks; ++m) {
            const uint32_t gene = page.marks[m].thegene;
            const genexptype* g = gene < MAXOBJDATA ? objdata[gene] : nullptr;
            w.values(g ? g->origdata : nullptr, '\t');
        }
    });
}

} // namespace

namespace {

int fill(const char* keywords, Writer& w)
{
    individual* best = currentbestindi;
    if (!best) {
        message(-1, "NO INDI");
        return 1;
    }
    const char* k = keywords ? keywords : "";
    Source s;
    s.best = best;
    s.clustering = dynamic_cast<chipindi*>(best);
    s.genes = s.clustering ? s.clustering->nbrobj : 0;
    BHString* text = &w.text;

    if (has(k, "CLALGVERS") || has(k, "CMALGVERS"))
        versionsection(w);
    if (has(k, "CLORF") || has(k, "CMORF")) {
        w.open("ORFS");
        for (uint32_t i = 0; s.guarded() && i < s.genes; ++i)
            w.line(orf(s.gene(i)));
        w.close("ORFS");
    }
    if (has(k, "CMREJECTORF")) {
        w.open("ORFS REJECT");
        char buffer[48];
        for (uint32_t i = 0; s.guarded() && i < s.genes; ++i) {
            const genexptype* g = s.gene(i);
            text->appendf("%s\t%s\n", orf(g), rejectiontext(g ? g->filterreason : 0, buffer, sizeof buffer));
        }
        w.close("ORFS REJECT");
    }
    if (has(k, "CLDESCR") || has(k, "CMDESCR")) {
        w.open("DESCRIPTIONS");
        for (uint32_t i = 0; s.guarded() && i < s.genes; ++i)
            w.line(description(s.gene(i)));
        w.close("DESCRIPTIONS");
    }
    const auto original = [](const genexptype& g) -> const float* { return g.origdata; };
    if (has(k, "CLORGDATA"))
        w.valuesection("ORIGINAL DATA", s, original);
    if (has(k, "CLCSVFILE") || has(k, "CMCSVFILE"))
        csvsection(w, s);
    if (has(k, "CMORGDATA"))
        w.valuesection("ORIGINAL DATA", s, original);
    if (has(k, "CLNORMDATA"))
        w.valuesection("NORMALIZED DATA", s, [](const genexptype& g) -> const float* { return g.data; });
    if (has(k, "CMVIEWDATA"))
        w.valuesection("VIEW DATA", s, [](const genexptype& g) -> const float* { return g.cmrowdata; });
    if (has(k, "CMUSEDDATA"))
        w.valuesection("USED DATA", s, [](const genexptype& g) -> const float* { return g.cmcolumndata; });
    if (has(k, "CLATTRIBUTES") || has(k, "CMATTRIBUTES")) {
        w.open("ATTRIBUTES");
        for (uint32_t j = 0; s.guarded() && j < nbrmeasures; ++j)
            w.line(attribname[j] ? attribname[j] : "");
        w.close("ATTRIBUTES");
    }
    if (has(k, "CLCOLOR") || has(k, "CMCOLOR")) {
        // Cluster colours come from the first 15 entries (cluster number modulo 15).
        w.open("COLOR TABLE");
        for (int c = 0; c < 15; ++c) {
            const uint32_t v = bgipalette[c];
            text->appendf("%d\t%d\t%d\n", int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
        }
        w.close("COLOR TABLE");
    }
    clustersections(w, s, k);
    selectedgenesections(w, s, k);
    if (has(k, "CMSELECTEDTAB")) {
        w.open("SELECTED TAB NAME");
        if (Display3* page = selectedresultpage()) {
            (void)page;
            const int tab = maincontrol->current;
            w.line(size_t(tab) < maincontrol->names.size() ? maincontrol->names[size_t(tab)].c_str() : "");
        } else {
            w.line("Master");
        }
        w.close("SELECTED TAB NAME");
    }
    if (has(k, "CLALLCLUSTERAVERAGES"))
        averagessection(w, s);
    if (has(k, "CLALLGENESINFO"))
        allgenessection(w, s);
    if (has(k, "CMMASTERFILTER"))
        masterfiltersection(w);
    if (has(k, "CMSELECTATTRIBUTES"))
        selectedattributessection(w);
    if (has(k, "CMMASTERATTRIBUTES"))
        masterattributessection(w);
    if (has(k, "CLRUNPARAMETERS"))
        runparameterssection(w);
    if (has(k, "CLPROJECTNOTES") || has(k, "CMPROJECTNOTES"))
        notessection(w);
    if (has(k, "CMSELTABMARKERS"))
        markerssection(w);
    if (has(k, "CMSELTABPARAMETERS"))
        tabparameterssection(w, s);
    if (has(k, "CMSELTABVALUES"))
        markervaluessection(w, s);
    return 0;
}

} // namespace

int FillInputStream(const char* keywords, BHString* text)
{
    if (!text) {
        if (!currentbestindi) {
            message(-1, "NO INDI");
            return 1;
        }
        return 0;
    }
    Writer w(*text);
    return fill(keywords, w);
}

int WriteInputFile(const char* keywords, const char* path)
{
    SafeFile file;
    FILE* f = path ? file.open(path, true) : nullptr;
    if (!f)
        return 2;
    BHString text;
    int result = 0;
    bool written = false;
    {
        FileSink sink(f);
        Writer w(text, &sink);
        result = fill(keywords, w);
        w.flush();
        written = sink.finish();
    }
    if (!written) {
        file.abandon();
        return 2;
    }
    return file.commit() ? result : 2;
}
