// The clustering project file (".ksg"): its writer, the run parameters read
// back when the file is opened as data, and the population, names and view
// settings read back when the population is filled.
//
// The reader checks the whole project before it applies anything: every
// number of a solution against the object count and the group capacity,
// every setting against its range. A damaged project changes nothing.
#include "model/project/ksgproject.h"
#include "model/project/notestext.h"

#include "engine/seam.h"
#include "engine/application.h"
#include "engine/bhstring.h"
#include "engine/callbacks.h"
#include "engine/cinterface.h"
#include "engine/population.h"
#include "engine/report.h"
#include "engine/runflags.h"
#include "engine/safefile.h"
#include "engine/shellhost.h"
#include "engine/tagtext.h"
#include "model/data/csvtext.h"
#include "model/data/dataset.h"
#include "model/data/linereader.h"
#include "model/distance/chipindi.h"
#include "model/hooks/windowhooks.h"
#include "model/instance/chipinstance.h"
#include "model/instance/criterion.h"
#include "model/instance/params.h"
#include "model/mixture/ks2model.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {
constinit Seam<ComparatorSections> comparatorsectionsseam("comparator sections");
const SeamEnrolment comparatorsectionsseamenrolment(comparatorsectionsseam);
constinit Seam<PaneSections> schemesectionsseam("colouring scheme sections");
const SeamEnrolment schemesectionsseamenrolment(schemesectionsseam);
constinit Seam<PaneSections> treesectionsseam("tree sections");
const SeamEnrolment treesectionsseamenrolment(treesectionsseam);
} // namespace

ComparatorSections& comparatorsections() { return comparatorsectionsseam.get(); }
void setcomparatorsections(ComparatorSections* sections) { comparatorsectionsseam.set(sections); }
PaneSections& schemesections() { return schemesectionsseam.get(); }
void setschemesections(PaneSections* sections) { schemesectionsseam.set(sections); }
PaneSections& treesections() { return treesectionsseam.get(); }
void settreesections(PaneSections* sections) { treesectionsseam.set(sections); }
ksgkeptsections ksgkept;

void ksgkeptsections::clear()
{
    source.clear();
    notes.clear();
    classcompare.clear();
    colorscheme.clear();
    tree.clear();
    other.clear();
}

int loadindistrascend(const void* a, const void* b)
{
    const loadindistr& x = *static_cast<const loadindistr*>(a);
    const loadindistr& y = *static_cast<const loadindistr*>(b);
    if (x.grp != y.grp)
        return x.grp < y.grp ? -1 : 1;
    if (x.pos != y.pos)
        return x.pos < y.pos ? -1 : 1;
    return 0;
}

std::string encodeprojectnotes(const std::string& text)
{
    // An empty line would read as nothing: it keeps one blank.
    std::string blanked;
    blanked.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size(); ++i) {
        blanked += text[i];
        if (text[i] == '\n' && i + 1 < text.size() && text[i + 1] == '\n')
            blanked += ' ';
    }
    return notestext2save(blanked);
}

std::string decodeprojectnotes(const std::string& text) { return notestext2load(text); }

namespace {

constexpr const char* DAMAGED = "Unable to open Project";

// ---- Reading the sections ----------------------------------------------------------

bool startswith(std::string_view s, std::string_view prefix)
{
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

std::string_view trimleft(std::string_view s)
{
    const size_t i = s.find_first_not_of(' ');
    return i == std::string_view::npos ? std::string_view() : s.substr(i);
}

bool numbered(std::string_view name, std::string_view stem)
{
    if (!startswith(name, stem) || name.size() == stem.size())
        return false;
    return std::all_of(name.begin() + long(stem.size()), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A line that opens a section: "<name>" after blanks, the name without blanks.
bool opensection(std::string_view line, std::string& name)
{
    line = trimleft(line);
    if (line.size() < 3 || line[0] != '<' || line[1] == '/')
        return false;
    const size_t close = line.find('>');
    if (close == std::string_view::npos || close == 1)
        return false;
    const std::string_view n = line.substr(1, close - 1);
    if (n.find(' ') != std::string_view::npos)
        return false;
    name.assign(n);
    return true;
}

// Where a section of a project belongs: this file's own sections, or text
// kept for a pane.
enum sectionkind { OWN, CLASSCOMPARE, COLORSCHEME, TREE, OTHER };

sectionkind kindof(const std::string& name)
{
    if (name == "ProjectNotes" || name == "FileParam" || name == "BHGGAParam" || name == "ClustersName" ||
        name == "ClustersVisible" || numbered(name, "IndiCluster"))
        return OWN;
    if (name == "ClassCompare" || numbered(name, "ClassComp"))
        return CLASSCOMPARE;
    if (name == "ColorScheme" || numbered(name, "ColorScheme"))
        return COLORSCHEME;
    if (startswith(name, "ExperimentTree"))
        return TREE;
    return OTHER;
}

// Every section before "<RawData>", read in one pass: the bodies of this
// file's own sections (without their opening and closing lines) and the
// whole text of the others.
struct projectsections {
    std::unordered_map<std::string, std::string> own;
    bool notesfirst = false;
    ksgkeptsections kept;

    // False when the file cannot be opened.
    bool read(const char* path)
    {
        std::unique_ptr<FILE, int (*)(FILE*)> f(fopen(path, "rb"), fclose);
        if (!f)
            return false;
        // Everything up to the data, whose section has no closing line.
        std::vector<std::string> lines;
        {
            linereader reader(f.get());
            std::string_view line;
            std::string name;
            while (reader.next(line) && !(opensection(line, name) && name == "RawData"))
                lines.emplace_back(line);
        }
        // Where each name's closing lines are.
        std::unordered_map<std::string, std::vector<size_t>> closings;
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::string_view t = trimleft(lines[i]);
            const size_t gt = t.find('>');
            if (startswith(t, "</") && gt != std::string_view::npos && gt > 2)
                closings[std::string(t.substr(2, gt - 2))].push_back(i);
        }
        std::string name, body;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (!opensection(lines[i], name))
                continue;
            // A section without its closing line is not there; what follows
            // its opening line is read on.
            const auto c = closings.find(name);
            if (c == closings.end())
                continue;
            const auto next = std::upper_bound(c->second.begin(), c->second.end(), i);
            if (next == c->second.end())
                continue;
            const size_t end = *next;
            const sectionkind kind = kindof(name);
            body.clear();
            for (size_t k = kind == OWN ? i + 1 : i; k < (kind == OWN ? end : end + 1); ++k)
                body.append(lines[k]).append("\n");
            const bool atfirst = i == 0;
            i = end;
            switch (kind) {
            case OWN:
                if (name == "ProjectNotes" && !atfirst)
                    break;
                if (name == "ProjectNotes") {
                    notesfirst = true;
                    kept.notes = "<ProjectNotes>\n" + body + "</ProjectNotes>\n";
                }
                own.emplace(name, body);
                break;
            case CLASSCOMPARE: kept.classcompare += body; break;
            case COLORSCHEME: kept.colorscheme += body; break;
            case TREE: kept.tree += body; break;
            case OTHER: kept.other += body; break;
            }
        }
        return true;
    }

    const std::string* section(const char* name) const
    {
        const auto it = own.find(name);
        return it == own.end() ? nullptr : &it->second;
    }
};

// The value of `key` in a section body ("key=value" at a line's start,
// blanks before it allowed), up to the line's end; false when absent.
bool keyvalue(const std::string& body, std::string_view key, std::string_view& value)
{
    size_t at = 0;
    while (at < body.size()) {
        size_t end = body.find('\n', at);
        if (end == std::string::npos)
            end = body.size();
        const std::string_view line = trimleft(std::string_view(body).substr(at, end - at));
        if (startswith(line, key) && line.size() > key.size() && line[key.size()] == '=') {
            value = line.substr(key.size() + 1);
            return true;
        }
        at = end + 1;
    }
    return false;
}

std::string_view trimright(std::string_view s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// A whole integer, blanks around it allowed.
bool wholeinteger(std::string_view text, long long& v)
{
    text = trimright(trimleft(text));
    if (!text.empty() && text[0] == '+')
        text.remove_prefix(1);
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    return !text.empty() && r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// A whole finite number.
bool wholereal(std::string_view text, double& v)
{
    text = trimright(trimleft(text));
    if (!text.empty() && text[0] == '+')
        text.remove_prefix(1);
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
    return !text.empty() && r.ec == std::errc() && r.ptr == text.data() + text.size() && std::isfinite(v);
}

// The settings of a section, each checked against its range as it is taken;
// the first missing or unusable one is remembered.
class keyreader {
public:
    explicit keyreader(const std::string& body) : body(body) {}

    // An integer in [lo, hi]; a missing optional key answers false and leaves v.
    bool integer(const char* key, long long lo, long long hi, long long& v, bool required)
    {
        std::string_view text;
        if (!keyvalue(body, key, text))
            return missing(key, required);
        long long x;
        if (!wholeinteger(text, x) || x < lo || x > hi)
            return bad(key);
        v = x;
        return true;
    }
    // A finite number (whose integer part is kept with `truncate`).
    bool real(const char* key, double& v, bool required, bool truncate = false)
    {
        std::string_view text;
        if (!keyvalue(body, key, text))
            return missing(key, required);
        double x;
        if (!wholereal(text, x) || (truncate && std::fabs(x) > 4294967295.0))
            return bad(key);
        v = truncate ? std::trunc(x) : x;
        return true;
    }
    bool has(const char* key) const
    {
        std::string_view text;
        return keyvalue(body, key, text);
    }

    bool ok = true;
    bool unusable = false;  // a value was there but out of its range
    std::string failedkey;

private:
    bool missing(const char* key, bool required)
    {
        if (required && ok) {
            ok = false;
            failedkey = key;
        }
        return false;
    }
    bool bad(const char* key)
    {
        unusable = true;
        if (ok) {
            ok = false;
            failedkey = key;
            cwritef(loglevel::error, "*** Error : The project's value of %s is not usable.\n", key);
        }
        return false;
    }
    const std::string& body;
};

constexpr long long I8LO = -128, U8HI = 255, I16LO = -32768, I16HI = 32767;
constexpr long long I32LO = std::numeric_limits<int32_t>::min(), U32HI = std::numeric_limits<uint32_t>::max();

// A name or text that stays on its line.
std::string oneline(const char* text)
{
    std::string s = text ? text : "";
    std::replace(s.begin(), s.end(), '\n', ' ');
    std::replace(s.begin(), s.end(), '\r', ' ');
    return s;
}

// ---- The settings of "FileParam" ------------------------------------------------------

// What a reader does with a setting.
enum class use {
    required,  // missing or unusable, the project is refused
    optional,  // missing gives the fallback (and the warning, if any); unusable refuses
    given,     // missing leaves the value held; unusable refuses
    kept,      // missing or unusable leaves the value held (written before it was read)
    told,      // written for the person reading the file, never read
};

// One setting of the section: its key, how it is written, what a reader does
// with it and the range a value read must lie in; the one list that drives
// writing, reading and applying.
struct viewsetting {
    const char* key;
    const char* format;  // "%d" or a fixed-point format
    use how;
    double low, high;    // a value read lies in [low, high] (a real above low); equal: any finite real
    double (*get)(const chipinstance&, const chipindi&);
    void (*set)(chipinstance&, population&, double);  // null: read, checked by the caller
    bool truncated = false;       // a number whose integer part is kept
    double fallback = 0.0;        // an optional setting's value when missing
    const char* warning = nullptr;
    bool (*present)() = nullptr;  // written and read only while this holds
    void (*put)(FILE*, const viewsetting&) = nullptr;  // writes a value that is no number
};

constexpr long long I32HI = std::numeric_limits<int32_t>::max();
constexpr double REAL = 0.0;      // a real's range is not checked
constexpr double LASTGENE = -2.0; // high end: the index of the last gene

double byteof(unsigned char v) { return double(static_cast<signed char>(v)); }
unsigned char tobyte(double v) { return static_cast<unsigned char>(static_cast<long long>(v)); }

bool comparatorshown() { return comparatorsections().takes(); }
// The comparator's noise switch (NOISE) or filter value, and either set
// with the other kept.
enum { NOISE, FILTER };
double comparatorsetting(int which)
{
    signed char noise = 0;
    float filter = 0.0f;
    comparatorsections().settings(&noise, &filter);
    return which == NOISE ? double(noise) : double(filter);
}
void setcomparatorsetting(int which, double v)
{
    if (!comparatorsections().takes())
        return;
    const double noise = which == NOISE ? v : comparatorsetting(NOISE);
    const double filter = which == FILTER ? v : comparatorsetting(FILTER);
    comparatorsections().setsettings(static_cast<signed char>(static_cast<long long>(noise)), float(filter));
}

// A byte, 16-bit or 32-bit member of the instance.
#define VIEWBYTE(name, how) \
    {#name, "%d", how, I8LO, U8HI, [](const chipinstance& ci, const chipindi&) { return byteof(ci.name); }, \
     [](chipinstance& ci, population&, double v) { ci.name = tobyte(v); }}
#define VIEWINT(name, type, low, high) \
    {#name, "%d", use::required, low, high, \
     [](const chipinstance& ci, const chipindi&) { return double(type(ci.name)); }, \
     [](chipinstance& ci, population&, double v) { ci.name = decltype(ci.name)(type(v)); }}
#define VIEWREAL(name, format, how) \
    {#name, format, how, REAL, REAL, [](const chipinstance& ci, const chipindi&) { return double(ci.name); }, \
     [](chipinstance& ci, population&, double v) { ci.name = float(v); }}

// In the order written; a reader finds each key wherever it stands.
const std::vector<viewsetting>& viewsettings()
{
    using I = const chipinstance&;
    using X = const chipindi&;
    static const std::vector<viewsetting> table = {
        {"generation", "%d", use::required, -1, U32HI,
         [](I, X x) { return double(int32_t(x.pop ? x.pop->generation : 0)); },
         [](chipinstance&, population& p, double v) { p.generation = uint32_t(int64_t(v)); }},
        {"bestcopyage", "%d", use::required, -1, U32HI, [](I, X x) { return double(int32_t(x.pop ? x.pop->age : 0)); },
         [](chipinstance&, population& p, double v) {
             p.age = uint32_t(int64_t(v));
             if (p.maxage && p.age >= p.maxage)
                 p.ignoremaxage = true;
         }},
        {"algversion", "%s", use::told, REAL, REAL, nullptr, nullptr, false, 0.0, nullptr,
         [] { return thisapplication != nullptr; },
         [](FILE* f, const viewsetting& s) {
             PutOneValue(f, s.key, "%s", oneline(thisapplication->releasename()).c_str());
         }},
        VIEWBYTE(biggraphmode, use::required),
        VIEWBYTE(showpoints, use::required),
        VIEWBYTE(showhulls, use::required),
        {"translucent3D", "%d", use::optional, I8LO, U8HI, [](I, X) { return byteof(translucent3D); },
         [](chipinstance&, population&, double v) { translucent3D = tobyte(v); }, false, 1.0},
        {"drawhulledges", "%d", use::optional, I8LO, U8HI, [](I, X) { return byteof(drawhulledges); },
         [](chipinstance&, population&, double v) { drawhulledges = tobyte(v); }, false, 1.0},
        VIEWBYTE(showpca, use::required),
        VIEWBYTE(showunass, use::required),
        VIEWBYTE(showlines, use::required),
        VIEWBYTE(showcenters, use::required),
        VIEWBYTE(showvariances, use::required),
        // The scatter views colour by the same switch.
        {"showvalactivities", "%d", use::required, I8LO, U8HI, [](I ci, X) { return byteof(ci.showvalactivities); },
         [](chipinstance& ci, population&, double v) { ci.showvalactivities = ci.colorbyvalue = tobyte(v); }},
        VIEWINT(index1clo, int32_t, I32LO, I32HI),
        VIEWINT(index2clo, int32_t, I32LO, I32HI),
        // The shifts are written without their fractions.
        {"deltax", "%d", use::optional, REAL, REAL, [](I ci, X) { return double(int(ci.deltax)); },
         [](chipinstance& ci, population&, double v) { ci.deltax = float(v); }, true, 0.0,
         "*** Warning deltax not found\n"},
        {"deltay", "%d", use::optional, REAL, REAL, [](I ci, X) { return double(int(ci.deltay)); },
         [](chipinstance& ci, population&, double v) { ci.deltay = float(v); }, true, 0.0,
         "*** Warning deltay not found\n"},
        {"perspec", "%.3f", use::optional, REAL, REAL, [](I ci, X) { return double(ci.perspec); },
         [](chipinstance& ci, population&, double v) { ci.perspec = float(v); }, false, 1.0,
         "*** Warning perspec not found\n"},
        VIEWINT(nofshownclo, int32_t, I32LO, U32HI),
        VIEWINT(selobjclo, int32_t, I32LO, U32HI),
        VIEWINT(selectx, int16_t, I16LO, I16HI),
        VIEWINT(selecty, int16_t, I16LO, I16HI),
        VIEWINT(selectz, int16_t, I16LO, I16HI),
        VIEWINT(mode2d, int16_t, I16LO, I16HI),
        VIEWREAL(dscreen, "%.3f", use::required),
        VIEWREAL(teta1, "%.3f", use::required),
        VIEWREAL(teta2, "%.3f", use::required),
        VIEWREAL(teta3, "%.3f", use::kept),
        // Point modes 0-5 are drawn; anything else is taken as the nearest.
        {"simplepoints", "%d", use::required, I8LO, U8HI, [](I ci, X) { return byteof(ci.simplepoints); },
         [](chipinstance& ci, population&, double v) { ci.simplepoints = tobyte(v < 0 ? 0 : v > 5 ? 5 : v); }},
        VIEWBYTE(stripmovevisible, use::required),
        // An index into the genes.
        VIEWINT(selectedgene, int32_t, -1, LASTGENE),
        VIEWREAL(maxvalue, "%.5f", use::required),
        // Scales: "%.5f" may write a tiny one as 0, which is no scale.
        {"locmaxvalue", "%.5f", use::kept, 0.0, HUGE_VAL, [](I ci, X) { return double(ci.locmaxvalue); },
         [](chipinstance& ci, population&, double v) { ci.locmaxvalue = float(v); }},
        {"chomaxvalue", "%.5f", use::kept, 0.0, HUGE_VAL, [](I ci, X) { return double(ci.chomaxvalue); },
         [](chipinstance& ci, population&, double v) { ci.chomaxvalue = float(v); }},
        VIEWBYTE(listisup, use::required),
        VIEWBYTE(drawallgenes, use::required),
        VIEWINT(nbrinit, int32_t, I32LO, U32HI),
        VIEWINT(nbrmutate, int32_t, I32LO, U32HI),
        {"nbrcross", "%d", use::required, REAL, REAL, [](I ci, X) { return double(int32_t(ci.nbrcross)); },
         [](chipinstance& ci, population&, double v) { ci.nbrcross = uint32_t(int64_t(v)); }, true},
        {"NBROBJ", "%d", use::told, REAL, REAL, [](I, X x) { return double(int32_t(x.nbrobj)); }, nullptr},
        {"nbrmeasures", "%d", use::told, REAL, REAL, [](I, X) { return double(int32_t(nbrmeasures)); }, nullptr},
        {"rejecttotal", "%d", use::told, REAL, REAL, [](I ci, X) { return double(int32_t(ci.rejecttotal)); }, nullptr},
        // The comparator pane's own two, while it is shown.
        {"shownoiseval", "%d", use::given, I8LO, U8HI, [](I, X) { return comparatorsetting(NOISE); },
         [](chipinstance&, population&, double v) { setcomparatorsetting(NOISE, v); }, false, 0.0, nullptr,
         comparatorshown},
        {"filterval", "%.3f", use::given, REAL, REAL, [](I, X) { return comparatorsetting(FILTER); },
         [](chipinstance&, population&, double v) { setcomparatorsetting(FILTER, v); }, false, 0.0, nullptr,
         comparatorshown},
        // Checked against the population by the reader, never applied.
        {"POPSIZE", "%d", use::required, 1, MAXPOPSIZE, [](I, X x) { return double(int32_t(x.pop ? x.pop->popsize : 1)); },
         nullptr},
    };
    return table;
}

#undef VIEWBYTE
#undef VIEWINT
#undef VIEWREAL

// The settings read from a section, one per row of the table (unset: missing
// or left alone).
struct fileparams {
    std::vector<std::optional<double>> values;
    std::vector<bool> missing;
    long long popsize = 0;
};

// The number a setting's text spells, within its range.
bool settingvalue(const viewsetting& s, std::string_view text, uint32_t genes, double& x)
{
    if (s.format[1] == 'd' && !s.truncated) {
        long long n;
        const double high = s.high == LASTGENE ? double(genes) - 1 : s.high;
        if (!wholeinteger(text, n) || double(n) < s.low || double(n) > high)
            return false;
        x = double(n);
        return true;
    }
    if (!wholereal(text, x) || (s.truncated && std::fabs(x) > U32HI))
        return false;
    if (s.truncated)
        x = std::trunc(x);
    return s.low == s.high || (x > s.low && x <= s.high);
}

// Reads and checks every setting; nothing is applied. The first setting
// missing or unusable is named in `failed`.
bool readfileparams(const std::string& body, uint32_t genes, fileparams& v, std::string& failed)
{
    const auto& table = viewsettings();
    v.values.assign(table.size(), std::nullopt);
    v.missing.assign(table.size(), false);
    failed.clear();
    for (size_t i = 0; i < table.size(); ++i) {
        const viewsetting& s = table[i];
        if (s.how == use::told || (s.present && !s.present()))
            continue;
        std::string_view text;
        double x = 0.0;
        if (!keyvalue(body, s.key, text)) {
            v.missing[i] = true;
            if (s.how == use::optional)
                v.values[i] = s.fallback;
            else if (s.how == use::required && failed.empty())
                failed = s.key;
        } else if (settingvalue(s, text, genes, x)) {
            v.values[i] = x;
        } else if (s.how != use::kept && failed.empty()) {
            failed = s.key;
            cwritef(loglevel::error, "*** Error : The project's value of %s is not usable.\n", s.key);
        }
        if (!s.set && v.values[i])
            v.popsize = (long long)*v.values[i];
    }
    return failed.empty();
}

void applyfileparams(const fileparams& v, chipinstance& ci, population& p)
{
    const auto& table = viewsettings();
    for (size_t i = 0; i < table.size(); ++i) {
        const viewsetting& s = table[i];
        if (s.warning && v.missing[i])
            cwritef(loglevel::warning, "%s", s.warning);
        if (s.set && v.values[i])
            s.set(ci, p, *v.values[i]);
    }
    windowhooks().viewsettingsread(ci);
}

// ---- The stored solutions ------------------------------------------------------------

// Array members between the header of `name` and its closing line.
bool arraymembers(const std::string& body, const std::string& name, std::vector<std::string_view>& members,
                  long long& declared)
{
    const std::string open = "<array " + name + " size=";
    const std::string close = "</array " + name + ">";
    members.clear();
    size_t at = 0;
    bool inside = false;
    while (at < body.size()) {
        size_t end = body.find('\n', at);
        if (end == std::string::npos)
            end = body.size();
        const std::string_view line = trimleft(std::string_view(body).substr(at, end - at));
        at = end + 1;
        if (!inside) {
            if (startswith(line, open)) {
                std::string_view size = line.substr(open.size());
                if (!size.empty() && size.back() == '>')
                    size.remove_suffix(1);
                if (!wholeinteger(size, declared))
                    return false;
                inside = true;
            }
            continue;
        }
        if (startswith(line, close))
            return true;
        members.push_back(line);
    }
    return false;
}

// "index=value": the value, or an empty view without the '='.
std::string_view membervalue(std::string_view line)
{
    const size_t eq = line.find('=');
    return eq == std::string_view::npos ? std::string_view() : line.substr(eq + 1);
}

// Reads the next blank-separated integer of a value.
bool nextinteger(std::string_view& text, long long& v)
{
    text = trimleft(text);
    size_t n = text.find(' ');
    if (n == std::string_view::npos)
        n = text.size();
    if (!wholeinteger(text.substr(0, n), v))
        return false;
    text.remove_prefix(n);
    return true;
}

// One solution as stored: its objects in group order, and its groups.
struct storedsolution {
    std::vector<uint32_t> objs;
    std::vector<std::pair<uint32_t, uint32_t>> groups;  // number, size
};

class solutionreader {
public:
    solutionreader(uint32_t genes, uint32_t slots, uint32_t clusters)
        : genes(genes), slots(slots), clusters(clusters), records(genes), seen(genes)
    {
    }

    // Reads solution i from its section; false after a log line naming the damage.
    bool read(const std::string& body, unsigned i)
    {
        const std::string name = kv_format("IndiCluster%utable", i);
        long long declared = -1;
        if (!arraymembers(body, name, members, declared))
            return damaged(i, "its table is missing or incomplete");
        if (declared != (long long)genes)
            return damaged(i, kv_format("its size is %lld, the data hold %u objects", declared, genes));
        if (members.size() != genes)
            return damaged(i, kv_format("it lists %zu objects, the data %u", members.size(), genes));
        std::fill(seen.begin(), seen.end(), 0);
        for (uint32_t k = 0; k < genes; ++k) {
            std::string_view value = membervalue(members[k]);
            long long obj, grp;
            if (!nextinteger(value, obj) || !nextinteger(value, grp) || !trimleft(value).empty())
                return damaged(i, kv_format("line %u is not an object and a group", k + 1));
            if (obj < 0 || obj >= (long long)genes || seen[size_t(obj)])
                return damaged(i, kv_format("object %lld is out of range or listed twice", obj));
            if (grp != -1 && (grp < 0 || grp >= (long long)slots))
                return damaged(i, kv_format("group %lld is beyond the %u groups", grp, slots));
            seen[size_t(obj)] = 1;
            records[k] = {uint32_t(obj), grp == -1 ? slots : uint32_t(grp), k, 0};
        }
        qsort(records.data(), genes, sizeof(loadindistr), loadindistrascend);
        // A gene in a cluster the project does not have is damage, not an
        // extra cluster nor an outlier.
        if (const uint32_t found = groupcount(); found > clusters)
            return damaged(i, kv_format("it holds %u clusters, the project %u", found, clusters));
        return true;
    }

    // Groups beyond `limit` (in group-number order) become unassigned.
    uint32_t groupcount() const
    {
        uint32_t n = 0;
        for (uint32_t k = 0; k < genes && records[k].grp != slots; ++k)
            n += k == 0 || records[k].grp != records[k - 1].grp ? 1 : 0;
        return n;
    }
    void unassignbeyond(uint32_t limit)
    {
        uint32_t n = 0;
        for (uint32_t k = 0; k < genes && records[k].grp != slots; ++k) {
            n += k == 0 || records[k].grp != records[k - 1].grp ? 1 : 0;
            if (n > limit)
                records[k].grp = slots;
        }
    }

    storedsolution result() const
    {
        storedsolution s;
        for (uint32_t k = 0; k < genes && records[k].grp != slots; ++k) {
            if (k == 0 || records[k].grp != records[k - 1].grp)
                s.groups.push_back({records[k].grp, 0});
            ++s.groups.back().second;
            s.objs.push_back(records[k].obj);
        }
        return s;
    }

private:
    bool damaged(unsigned i, const std::string& why)
    {
        cwritef(loglevel::error, "*** Error : Solution %u of the project is damaged: %s.\n", i, why.c_str());
        return false;
    }

    uint32_t genes, slots, clusters;
    std::vector<loadindistr> records;
    std::vector<uint8_t> seen;
    std::vector<std::string_view> members;
};

// "number|text" members of a names or visibility array: the number and the
// text after the bar, for members with something after the bar.
std::map<long long, std::string> barpairs(const std::string& body, const char* array)
{
    std::map<long long, std::string> pairs;
    std::vector<std::string_view> members;
    long long declared = 0;
    if (!arraymembers(body, array, members, declared))
        return pairs;
    for (size_t i = 0; i < members.size() && (long long)i < declared; ++i) {
        const std::string_view value = membervalue(members[i]);
        const size_t bar = value.find('|');
        long long number;
        if (bar == std::string_view::npos || bar + 1 >= value.size() || !wholeinteger(value.substr(0, bar), number))
            continue;
        pairs.emplace(number, std::string(value.substr(bar + 1)));
    }
    return pairs;
}

double seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool faststopped()
{
    return stoppending();
}

// ---- Writing ---------------------------------------------------------------------------

void writefileparam(FILE* f, const chipindi& x, const chipinstance* ci)
{
    PutOneValue(f, "hasclusteringdata", "%d", 1);
    if (!ci)
        return;
    for (const viewsetting& s : viewsettings()) {
        if (s.present && !s.present())
            continue;
        if (s.put)
            s.put(f, s);
        else if (s.format[1] == 'd')
            PutOneValue(f, s.key, "%d", int(s.get(*ci, x)));
        else
            PutOneValue(f, s.key, "%.*f", s.format[2] - '0', s.get(*ci, x));  // "%.3f" or "%.5f"
    }
}

void writerunparams(FILE* f, const chipindi& x)
{
    PutOneValue(f, "instgmixcorr", "%d", int(static_cast<signed char>(instgmixcorr)));
    PutOneValue(f, "maxitems2read", "%d", int32_t(maxitems2read));
    const int type = clusteringtype == 0 ? 0 : clusteringtype == 1 && instgmixcorr ? 2 : int(clusteringtype);
    PutOneValue(f, "clusteringtype", "%d", type);
    if (clusteringcriterion::of(x).storesnoise()) {
        PutOneValue(f, "usenoise", "%d", int(static_cast<signed char>(usenoise)));
        // Exact digits: a reopened run uses the very same noise density.
        PutOneValue(f, "noisep", "%.17g", orgnoisep);
        PutOneValue(f, "singletonp", "%.17g", orgsingletonp);
    }
    PutOneValue(f, "nbrofkmeans", "%d", int32_t(nbrofkmeans));
    // Random test data are clustered on their values as drawn, whatever the
    // distance chosen: the project says so, so that it reads back as it ran
    // (two equal values are then no flat profile).
    const chipinstance* ci = x.chipinst();
    const bool asdrawn = ci && ci->randomdata;
    PutOneValue(f, "disttype", "%d", asdrawn ? 2 : int(disttype));
    PutOneValue(f, "logfirst", "%d", asdrawn ? 0 : int(static_cast<signed char>(logfirst)));
}

void writeclusternames(FILE* f, const chipindi& x)
{
    OpenTag(f, "ClustersName");
    BHOpenArray(f, "ClustersNameArray", int(x.nbrgroups));
    for (uint32_t p = 0; p < x.nbrgroups; ++p) {
        const char* name = x.infoat(p).name;
        if (name)
            PutOneArrayValue(f, int(p), "%d|%s", int(x.conttab[p].grpnumber), oneline(name).c_str());
        else
            PutOneArrayValue(f, int(p), "%d|", int(x.conttab[p].grpnumber));
    }
    CloseArray(f, "ClustersNameArray");
    CloseTag(f, "ClustersName");
    OpenTag(f, "ClustersVisible");
    BHOpenArray(f, "ClustersVisibleArray", int(x.nbrgroups));
    for (uint32_t p = 0; p < x.nbrgroups; ++p)
        PutOneArrayValue(f, int(p), "%d|%d", int(x.conttab[p].grpnumber),
                         int(static_cast<signed char>(x.infoat(p).visible)));
    CloseArray(f, "ClustersVisibleArray");
    CloseTag(f, "ClustersVisible");
}

} // namespace

void writerawdata(FILE* f, uint32_t genes)
{
    std::string out;
    appendheadernames(out);
    for (uint32_t j = 0; j < nbrmeasures; ++j) {
        out += ',';
        appendcsvtext(out, attribname[j]);
    }
    out += '\n';
    for (uint32_t o = 0; o < genes; ++o) {
        const genexptype* g = objdata[o];
        appendcsvtext(out, g->name);
        out += ',';
        appendcsvtext(out, g->description);
        for (uint32_t j = 0; j < nbrmeasures; ++j) {
            const float v = g->origdata ? g->origdata[j] : MISSINGVALUE;
            out += ',';
            if (v != MISSINGVALUE)
                appendcsvnumber(out, v);
        }
        out += '\n';
        if (out.size() > (1u << 20)) {
            fwrite(out.data(), 1, out.size(), f);
            out.clear();
        }
    }
    fwrite(out.data(), 1, out.size(), f);
}

namespace {

// Sections of the project last read, for the panes that cannot write their own.
const ksgkeptsections* keptfor(const chipinstance* ci)
{
    return ci && !ksgkept.source.empty() && ci->ksgpath == ksgkept.source ? &ksgkept : nullptr;
}

void writekept(FILE* f, const ksgkeptsections* kept, std::string ksgkeptsections::*part)
{
    if (kept && !(kept->*part).empty())
        fwrite((kept->*part).data(), 1, (kept->*part).size(), f);
}

} // namespace

// ---- The writer ------------------------------------------------------------------------

int chipindi::saveksggroups(FILE* stream)
{
    std::string out;
    char line[32];
    const auto add = [&](uint32_t obj, int grp) {
        const int n = snprintf(line, sizeof line, "%u=%u %d\n", obj, obj, grp);
        out.append(line, size_t(n));
    };
    for (uint32_t p = 0; p < nbrgroups; ++p) {
        const group& g = groupat(p);
        for (uint32_t k = 0; k < g.grpsize; ++k)
            add(g.slice[k], int(g.grpnumber));
    }
    const group& ph = phantom();
    for (uint32_t k = 0; k < ph.grpsize; ++k)
        add(ph.slice[k], -1);
    fwrite(out.data(), 1, out.size(), stream);
    return 1;
}

int chipindi::loadksggroups(FILE*)
{
    return 1;
}

int chipindi::saveksgsolution(const char* path, FILE* stream)
{
    chipinstance* ci = chipinst();
    std::string target;
    SafeFile file;
    FILE* f = stream;
    if (!f) {
        target = path ? path : "Project.ksg";
        if (!path && !asksavetodatabase(target, "ksg", "Save Project", "Project Name"))
            return 1;
        f = file.open(target.c_str());
        if (!f) {
            message(0, "Can't open %s for writing.", target.c_str());
            return 1;
        }
    }
    const ksgkeptsections* kept = keptfor(ci);

    // 1. The notes, when there are any.
    if (std::string notes; windowhooks().projectnotes(notes)) {
        if (!notes.empty()) {
            if (notes.back() != '\n')
                notes += '\n';
            OpenTag(f, "ProjectNotes");
            const std::string encoded = encodeprojectnotes(notes);
            fwrite(encoded.data(), 1, encoded.size(), f);
            CloseTag(f, "ProjectNotes");
        }
    } else {
        writekept(f, kept, &ksgkeptsections::notes);
    }
    // 2. The view settings.
    OpenTag(f, "FileParam");
    writefileparam(f, *this, ci);
    CloseTag(f, "FileParam");
    // 3, 4. The classification comparison and the colouring schemes.
    if (comparatorsections().takes())
        comparatorsections().save(f);
    else
        writekept(f, kept, &ksgkeptsections::classcompare);
    if (schemesections().takes())
        schemesections().save(f);
    else
        writekept(f, kept, &ksgkeptsections::colorscheme);
    // 5 to 7. Run parameters, cluster names and visibility.
    OpenTag(f, "BHGGAParam");
    writerunparams(f, *this);
    CloseTag(f, "BHGGAParam");
    writeclusternames(f, *this);
    // 8. Every solution: the best copy first, then the members from 1 on.
    const uint32_t members = pop ? pop->popsize : 1;
    for (uint32_t i = 0; i < members; ++i) {
        chipindi* s = !pop ? this : i == 0 ? dynamic_cast<chipindi*>(pop->bestcopy) : dynamic_cast<chipindi*>(pop->indis[i]);
        const std::string section = kv_format("IndiCluster%u", i);
        const std::string table = section + "table";
        OpenTag(f, section.c_str());
        BHOpenArray(f, table.c_str(), int(s ? s->nbrobj : 0));
        if (s)
            s->saveksggroups(f);
        CloseArray(f, table.c_str());
        CloseTag(f, section.c_str());
    }
    // 9. The experiment tree, and what this version does not know.
    if (windowhooks().haspane(ProjectPane::tree) && treesections().takes())
        treesections().save(f);
    else
        writekept(f, kept, &ksgkeptsections::tree);
    writekept(f, kept, &ksgkeptsections::other);
    // 10. The data, to the end of the file.
    OpenTag(f, "RawData");
    writerawdata(f, ci ? ci->NBROBJ : nbrobj);

    if (!stream && !file.commit()) {
        message(0, "Can't write %s.\nThe previous file, if any, is unchanged.", target.c_str());
        return 1;
    }
    // A caller that hands in its own stream commits the file itself, and
    // says it is saved only once it is.
    if (!stream) {
        marksaved();
        cwritef(LOGPROJECT, "Data saved as Kestrivale Clustering Project.\n");
        cwritef(LOGPROJECT, "File '%s'.\n", target.c_str());
        // The kept sections are now this project's.
        if (kept)
            ksgkept.source = target;
        else
            ksgkept.clear();
        if (ci)
            ci->ksgpath = target;
        addonerecentmenu(target.c_str());
    }
    return 0;
}

// ---- The run parameters ------------------------------------------------------------------

int chipcore::loadKSGParam(const char* path)
{
    noisepfromksg = singletonpfromksg = NOPROJECTDENSITY;
    projectsections file;
    if (!file.read(path)) {
        message(0, "Can't open %s for reading.", path);
        return 1;
    }
    const std::string* body = file.section("BHGGAParam");
    if (!body) {
        message(-1, "Can't find start of section %s", "BHGGAParam");
        message(0, "Missing run parameters");
        return 1;
    }
    keyreader r(*body);
    long long noise = 1, items = 0, clusters = 0, dist = 0, corr = instgmixcorr, logs = 0, variants = 0, type = 0;
    double np = NOPROJECTDENSITY, sp = NOPROJECTDENSITY;
    r.integer("usenoise", 0, 1, noise, false);
    const bool hasnp = r.real("noisep", np, false), hassp = r.real("singletonp", sp, false);
    if ((hasnp && !(np > 0.0)) || (hassp && !(sp > 0.0)))
        r.ok = false, r.unusable = true;
    r.integer("maxitems2read", 0, MAXOBJDATA, items, true);
    r.integer("nbrofkmeans", MINCLUSTERS, MAXCLUSTERS, clusters, true);
    r.integer("disttype", 0, 2, dist, true);
    const bool hascorr = r.integer("instgmixcorr", 0, 1, corr, false);
    r.integer("logfirst", 0, 1, logs, true);
    r.integer("nbrvariants", 0, U8HI, variants, false);
    for (long long u = 0; u < std::min<long long>(variants, 16); ++u) {
        long long flag = 0;
        r.integer(kv_format("variant%lldinv", u).c_str(), I8LO, 127, flag, false);
        r.integer(kv_format("variant%lldtshift", u).c_str(), I8LO, 127, flag, false);
    }
    const bool hastype = r.integer("clusteringtype", 0, 2, type, false);
    if (!r.ok) {
        // A value out of its range is damage: the run must not go on with
        // the parameter file's settings in its place.
        if (r.unusable) {
            message(0, "%s", DAMAGED);
            return 2;
        }
        message(0, "Missing run parameters");
        return 1;
    }
    // An old project without the criterion asks for it. Unanswered, the
    // project's own keys tell it (only a mixture writes the noise keys), so
    // that the project opens and is saved again as it was.
    while (!hastype) {
        char answer[32] = "";
        if (!gettextcb("Clustering type missing (0,1) ?", answer, sizeof answer)) {
            type = hasnp || hassp ? (corr ? 2 : 1) : 0;
            cwritef(loglevel::note, "Clustering type missing: %s assumed.\n",
                    type == 0 ? "classic (distance-based) clustering" : "Gaussian clustering");
            break;
        }
        if (wholeinteger(answer, type) && type >= 0 && type <= 2)
            break;
    }

    usenoise = static_cast<unsigned char>(noise);
    // Missing ones are recomputed without a word: the user has nothing to do about them.
    if (hasnp)
        noisepfromksg = np;
    if (hassp)
        singletonpfromksg = sp;
    maxitems2read = uint32_t(items);
    nbrofkmeans = uint32_t(clusters);
    if (clusterprefs* prefs = clusterpreferences())
            prefs->prclnbrofkmeans = int32_t(clusters);
    disttype = static_cast<unsigned char>(dist);
    if (hascorr)
        instgmixcorr = static_cast<unsigned char>(corr);
    else
        cwritef(loglevel::warning, "*** Warning instgmixcorr not found\n");
    logfirst = static_cast<unsigned char>(logs);
    if (variants > 16) {
        cwritef(loglevel::note, "Number of variants %u reduced to the max %u.\n", unsigned(variants), 16u);
        variants = 16;
    }
    nbrvariants = static_cast<unsigned char>(variants);
    clusteringtype = static_cast<unsigned char>(type);
    allowNAs = 1;
    return 0;
}

// ---- The population and the panes -------------------------------------------------------

namespace {

// Hands each line of the project at `path` to `take` until it returns false
// or the file ends; false when the file cannot be opened.
template <class F>
bool eachksgline(const std::string& path, F take)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return false;
    std::string line;
    for (int c; (c = fgetc(f)) != EOF;) {
        if (c != '\n' && c != '\r') {
            line += char(c);
            continue;
        }
        if (!take(line))
            break;
        line.clear();
    }
    fclose(f);
    return true;
}

} // namespace

uint32_t ksgsolutionclusters(const std::string& path)
{
    // The run parameters come before the solutions: the first solution's
    // section ends the look.
    long long clusters = 0;
    bool inparams = false, solution = false;
    eachksgline(path, [&](const std::string& line) {
        if (line == "<BHGGAParam>" || line == "</BHGGAParam>")
            inparams = line[1] != '/';
        else if (inparams && line.rfind("nbrofkmeans=", 0) == 0 &&
                 !(wholeinteger(std::string_view(line).substr(12), clusters) && clusters >= MINCLUSTERS &&
                   clusters <= MAXCLUSTERS))
            clusters = 0;
        else
            solution = line.rfind("<IndiCluster", 0) == 0;
        return !solution;
    });
    return solution ? uint32_t(clusters) : 0;
}

uint32_t ksgpopulationsize(const std::string& path)
{
    long long size = 0;
    bool inparams = false;
    eachksgline(path, [&](const std::string& line) {
        if (line == "<FileParam>" || line == "</FileParam>")
            inparams = line[1] != '/';
        else if (inparams && line.rfind("POPSIZE=", 0) == 0 &&
                 !(wholeinteger(std::string_view(line).substr(8), size) && size >= 1 && size <= MAXPOPSIZE))
            size = 0;
        return line != "</FileParam>";
    });
    return uint32_t(size);
}

// Every member's stored solution, checked against the population; the
// clusters beyond the number asked become outliers when the user says so.
// False when a member's section is missing or damaged.
static bool readsolutions(const projectsections& file, population& p, uint32_t genes, uint32_t projectclusters,
                          std::vector<storedsolution>& solutions)
{
    bool asked = false, convert = false;
    for (uint32_t i = 0; i < p.popsize && !faststopped(); ++i) {
        const chipindi* s = dynamic_cast<const chipindi*>(p.indis[i]);
        const std::string name = kv_format("IndiCluster%u", i);
        const std::string* table = file.section(name.c_str());
        if (!table) {
            message(-1, "Can't find start of section %s", name.c_str());
            return false;
        }
        if (!s || s->nbrobj != genes)
            return false;
        solutionreader reader(genes, s->groupslots, projectclusters);
        if (!reader.read(*table, i))
            return false;
        if (reader.groupcount() > nbrofkmeans) {
            if (!asked) {
                asked = true;
                convert = yesno(0, "Convert group(s) beyond the %u into outliers?", nbrofkmeans) != 0;
            }
            if (convert)
                reader.unassignbeyond(nbrofkmeans);
        }
        solutions.push_back(reader.result());
    }
    return true;
}

// The members made anew from their stored solutions; the first one also
// takes the clusters' names and visibility.
static void fillmembers(population& p, const std::vector<storedsolution>& solutions,
                           const std::map<long long, std::string>& names,
                           const std::map<long long, std::string>& visibility)
{
    for (uint32_t i = 0; i < solutions.size() && !faststopped(); ++i) {
        chipindi& s = *static_cast<chipindi*>(p.indis[i]);
        s.acquirethreaddata();
        s.resetindi();
        for (uint32_t g = 0; g < s.groupslots; ++g)
            s.infoat(g).dropname();
        const storedsolution& stored = solutions[i];
        const uint32_t* obj = stored.objs.data();
        for (const auto& [number, size] : stored.groups) {
            group* g = s.nextfreegroup();
            if (!g)
                break;
            for (uint32_t k = 0; k < size; ++k)
                g->rawput(*obj++);
            g->contents->grphash = 0;
            chipinfo& info = *static_cast<chipinfo*>(g->contents->info);
            info.linevalid = info.varvalid = info.pcavalid = 0;
            if (i != 0)
                continue;
            if (const auto v = visibility.find(number); v != visibility.end()) {
                long long on = 0;
                wholeinteger(v->second, on);
                info.visible = static_cast<uint8_t>(on);
            }
            if (const auto n = names.find(number); n != names.end())
                info.name = kv_strdup(n->second.c_str());
        }
        if (s.nbrgroups == 0) {
            s.valid = false;
        } else {
            if (!s.getsolutionfromo2grp())
                cwritef(loglevel::error, "Can't create solution in ID %d.\n", int(s.ID));
            s.valid = true;
        }
    }
}

// The panes' own sections: read by their owners, else kept as they are.
static void keepsections(const projectsections& file, const char* path)
{
    WindowHooks& windows = windowhooks();
    ksgkeptsections kept = file.kept;
    const bool comparator = comparatorsections().takes();
    const bool schemes = schemesections().takes();
    if (comparator || schemes) {
        std::unique_ptr<FILE, int (*)(FILE*)> f(fopen(path, "rb"), fclose);
        BHString section;
        if (f && comparator) {
            comparatorsections().open(f.get(), section);
            kept.classcompare.clear();
        }
        if (f && schemes) {
            schemesections().open(f.get(), section);
            kept.colorscheme.clear();
        }
    }
    if (windows.haspane(ProjectPane::notes))
        kept.notes.clear();
    // The tree pane read its sections when the panes were made, and writes them itself.
    if (windows.haspane(ProjectPane::tree) && treesections().takes())
        kept.tree.clear();
    kept.source = path;
    ksgkept = std::move(kept);
}

int chipinstance::loadKSG(const char* path, population* p)
{
    const auto start = std::chrono::steady_clock::now();
    setcursorstyle(-11);
    const auto failure = [&](const char* reason) {
        setcursorstyle(0);
        if (reason)
            message(0, "%s", reason);
        message(0, "%s", DAMAGED);
        return 1;
    };
    projectsections file;
    if (!file.read(path)) {
        setcursorstyle(0);
        message(0, "Can't open %s for reading.", path);
        return 1;
    }
    if (!p)
        return failure(nullptr);

    // --- everything is read and checked first ---
    const std::string* body = file.section("FileParam");
    if (!body) {
        message(-1, "Can't find start of section %s", "FileParam");
        return failure(nullptr);
    }
    fileparams settings;
    std::string failedkey;
    if (!readfileparams(*body, NBROBJ, settings, failedkey)) {
        cwritef(loglevel::error, "*** Error : The project's view settings lack %s.\n", failedkey.c_str());
        return failure(nullptr);
    }
    if (uint32_t(settings.popsize) != p->popsize) {
        const unsigned filesize = unsigned(settings.popsize);
        return failure(kv_format("The file's population size %u\ndiffers from the current %u.\n\nPlease call "
                                 "Kestrivale with the\nparameter -p%u to load this file.",
                                 filesize, p->popsize, filesize)
                           .c_str());
    }
    // The clusters the project was saved with; the number asked before this
    // run may be smaller, and then the user is asked below what becomes of the rest.
    long long projectclusters = 0;
    const std::string* params = file.section("BHGGAParam");
    if (!params || !keyreader(*params).integer("nbrofkmeans", MINCLUSTERS, MAXCLUSTERS, projectclusters, true)) {
        cwritef(loglevel::error, "*** Error : The project's run parameters lack a usable nbrofkmeans.\n");
        return failure(nullptr);
    }
    std::map<long long, std::string> names, visibility;
    if (const std::string* n = file.section("ClustersName"))
        names = barpairs(*n, "ClustersNameArray");
    else
        cwritef(loglevel::warning, "*** Warning : Cluster name section not found.\n");
    if (const std::string* v = file.section("ClustersVisible"))
        visibility = barpairs(*v, "ClustersVisibleArray");
    else
        cwritef(loglevel::warning, "*** Warning : Cluster visibility section not found.\n");
    cwritef(loglevel::note, "KSG Headers     [%.1f secs].\n", seconds(start));

    if (nbrvariants > 0)
        return failure("Attempted to read Kestrivale5 output.");
    std::vector<storedsolution> solutions;
    if (!readsolutions(file, *p, NBROBJ, uint32_t(projectclusters), solutions))
        return failure(nullptr);

    // --- then applied ---
    WindowHooks& windows = windowhooks();
    if (windows.haspane(ProjectPane::notes) && file.notesfirst) {
        std::string notes = decodeprojectnotes(*file.section("ProjectNotes"));
        if (!notes.empty() && notes.back() == '\n')
            notes.pop_back();
        windows.setprojectnotes(notes);
    } else if (!file.notesfirst) {
        cwritef(LOGGREY, "Project Notes not found...\n");
    }
    applyfileparams(settings, *this, *p);
    fillmembers(*p, solutions, names, visibility);
    cwritef(loglevel::note, "Population fill [%.1f secs].\n", seconds(start));

    keepsections(file, path);
    cwritef(loglevel::note, "Class Compare   [%.1f secs].\n", seconds(start));
    cwritef(loglevel::note, "Color Schemes   [%.1f secs].\n", seconds(start));

    if (windows.haspane(ProjectPane::header))
        windows.projectread();
    windows.selectionreset();
    setcursorstyle(0);
    if (p->bestcopy && p->popsize)
        *p->bestcopy = *p->indis[0];
    showgrwinsnow();
    return 0;
}

signed char chipinstance::fillpopulation(population* p, const char*)
{
    if (classmarker || ksgpath.empty())
        return -1;
    if (loadKSG(ksgpath.c_str(), p) == 0)
        return 1;
    message(0, "Error while decoding project");
    return 0;
}
