// The host program's hand-over file: an optional classification of the genes,
// the experiment's name, one header line per sample attribute and one line
// per gene with a value and a control value per column, all tab-separated.
// The file's columns reach the data set through the column translation
// gspcolxlat, remembered per experiment in the column-order file.
#include "model/data/hostexport.h"

#include "engine/callbacks.h"
#include "engine/clocale.h"
#include "engine/configfolder.h"
#include "engine/ks3main.h"
#include "engine/kvalloc.h"
#include "engine/lineio.h"
#include "engine/report.h"
#include "engine/safefile.h"
#include "engine/shellhost.h"
#include "model/data/linereader.h"
#include "model/distance/distance.h"
#include "model/distance/sortkeys.h"
#include "model/instance/chipcore.h"

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

std::string gspinoutfname;
uint32_t gspfilenbrmeasures = 0;

namespace {

constexpr uint32_t LOGEXPERIMENT = 0x007F007F;
constexpr uint32_t MAXREPORTED = 20;
constexpr char UNCLASSIFIED[] = "\xFF";
constexpr std::string_view NORMALIZEDSUFFIX = " normalized";

bool hasendmark(std::string_view line)
{
    return line.find('\xFF') != std::string_view::npos;
}

// A header line holds a cell "control": a tab, "control", then a tab or the line's end.
bool isheaderline(std::string_view line)
{
    constexpr std::string_view word = "\tcontrol";
    for (size_t p = line.find(word); p != std::string_view::npos; p = line.find(word, p + 1)) {
        const size_t after = p + word.size();
        if (after == line.size() || line[after] == '\t')
            return true;
    }
    return false;
}

// Cuts at the next tab: the text before it, and the rest after it (empty view
// with a null data pointer when there is no tab).
std::string_view nexttabcell(std::string_view& rest)
{
    const size_t tab = rest.find('\t');
    std::string_view cell = rest.substr(0, tab);
    rest = tab == std::string_view::npos ? std::string_view() : rest.substr(tab + 1);
    return cell;
}

// atof of a cell: leading blanks, then the longest prefix that reads as a
// number; 0 when there is none.
double cellnumber(std::string_view cell)
{
    while (!cell.empty() && (cell[0] == ' ' || cell[0] == '\r' || cell[0] == '\n' || cell[0] == '\v' || cell[0] == '\f'))
        cell.remove_prefix(1);
    double d = 0.0;
    const char* b = cell.data();
    const char* e = b + cell.size();
    if (b < e && *b == '+' && b + 1 < e && b[1] != '+' && b[1] != '-')
        ++b;
    const auto r = std::from_chars(b, e, d);
    if (r.ec == std::errc() && r.ptr == e)
        return d;
    // Trailing text, hexadecimal, out of range: the C library's reading.
    const std::string text(cell);
    return c_strtod(text.c_str(), nullptr);
}

char* copytext(std::string_view text, size_t maxlen)
{
    return kv_strndup(std::string(text.substr(0, maxlen)).c_str(), maxlen);
}

void freeandclear(char*& p)
{
    free(p);
    p = nullptr;
}

bool isunclassified(const char* classname)
{
    return strcmp(classname, UNCLASSIFIED) == 0;
}

const char* reasontext(int reason)
{
    switch (reason) {
    case 1: return "Missing value(s).\n";
    case 2: return "Can't get log of value(s)<=0.\n";
    case 3: return "Flat profile.\n";
    case 4: return "Too many NAs.\n";
    default: return "Unknown reason.\n";
    }
}

// Numbers the sorted classification records, names the classes and logs them.
void numberclasses(uint32_t n, uint32_t unclassified)
{
    int32_t highest = -1;
    if (n && isunclassified(gspclassif[0].classname)) {
        cwritef(loglevel::error, "All items are unclassified.\n");
        for (uint32_t i = 0; i < n; ++i)
            gspclassif[i].classnr = -1;
    } else if (n) {
        gspclassif[0].classnr = 0;
        for (uint32_t i = 1; i < n; ++i) {
            gspclasstype& rec = gspclassif[i];
            if (strcmp(rec.classname, gspclassif[i - 1].classname) == 0)
                rec.classnr = gspclassif[i - 1].classnr;
            else if (isunclassified(rec.classname))
                rec.classnr = -1;
            else
                rec.classnr = gspclassif[i - 1].classnr + 1;
        }
    }
    for (uint32_t i = 0; i < n; ++i)
        highest = std::max(highest, gspclassif[i].classnr);
    const uint32_t classes = uint32_t(highest + 1);
    nbrgsp = n;
    gspnofclasses = classes;
    if (n == 0)
        return;
    if (unclassified)
        cwritef(LOGPURPLE, "%u ORFs classified into %u cluster(s) and %u unclassified read in.\n", n, classes,
                unclassified);
    else
        cwritef(LOGPURPLE, "%u ORFs classified into %u cluster(s) read in.\n", n, classes);
    gspgnames = static_cast<char**>(kv_calloc(classes + 2, sizeof(char*)));
    if (!gspgnames)
        return;
    uint32_t c = 0;
    for (uint32_t i = 0; i < n && c < classes; ++i)
        if (gspclassif[i].classnr == int32_t(c))
            gspgnames[c++] = kv_strdup(gspclassif[i].classname);
    if (unclassified)
        gspgnames[c] = kv_strdup("unclassified");
}

// The label of file column j in a host table: for each attribute row shown,
// its name, a blank and the column's value, then a blank and the units when
// there are some; parts are joined by ", " after units and " , " otherwise
// (or always by " , " when plain).
std::string columnlabel(uint32_t j, bool plain)
{
    std::string label;
    bool first = true, afterunits = false;
    for (uint32_t r = 0; r < MAXATTRIBROWS && attribtype[r]; ++r) {
        if (!gspheadershown[r])
            continue;
        if (!first)
            label += plain || !afterunits ? " , " : ", ";
        first = false;
        label += attribtype[r];
        label += ' ';
        if (orggspattrib[r][j])
            label += orggspattrib[r][j];
        afterunits = attribunits[r] && attribunits[r][0];
        if (afterunits) {
            label += ' ';
            label += attribunits[r];
        }
    }
    return label;
}

// The translation maps the file's columns onto 0 .. M-1, each target taken at
// least once; M, or 0 when it does not.
uint32_t translationwidth(const long* xlat, uint32_t n)
{
    std::vector<bool> used(n, false);
    long highest = -1;
    for (uint32_t j = 0; j < n; ++j) {
        const long t = xlat[j];
        if (t == -1)
            continue;
        if (t < 0 || t >= long(n))
            return 0;
        used[size_t(t)] = true;
        highest = std::max(highest, t);
    }
    for (long t = 0; t <= highest; ++t)
        if (!used[size_t(t)])
            return 0;
    return uint32_t(highest + 1);
}

// Experiment names from the shown attribute rows of the first file column
// that goes to each data-set column.
void buildexperimentnames(uint32_t n)
{
    for (auto& name : attribname)
        freeandclear(name);
    for (uint32_t j = 0; j < n; ++j) {
        const long t = gspcolxlat[j];
        if (t < 0 || attribname[t])
            continue;
        std::string name;
        bool first = true;
        for (uint32_t r = 0; r < MAXATTRIBROWS; ++r) {
            if (!gspheadershown[r] || !orggspattrib[r][j])
                continue;
            if (!first)
                name += '|';
            first = false;
            name += orggspattrib[r][j];
        }
        attribname[t] = kv_strdup(name.c_str());
    }
}

struct fileinput {
    FILE* f;
    bool owned;
    ~fileinput()
    {
        if (f && owned)
            fclose(f);
    }
};

// Per line scratch of the data lines.
struct linevalues {
    std::vector<float> value;       // per file column, 1e30 missing
    std::vector<float> control;     // per file column
    std::vector<char> hascontrol;
    std::vector<double> sum, csum;  // per data-set column
    std::vector<uint32_t> cnt, ccnt;
    std::vector<float> orig, ctrl;
    std::vector<double> x;
    explicit linevalues(uint32_t n, uint32_t m)
        : value(n), control(n), hascontrol(n), sum(m), csum(m), cnt(m), ccnt(m), orig(m), ctrl(m), x(m)
    {
    }
};

// Reads one gene's cells and derives its values as read and working values;
// 0 when accepted, else the reason of the rejection.
int readgene(std::string_view rest, uint32_t n, uint32_t m, bool logvalues, linevalues& lv, double& mean,
             double& norm)
{
    uint32_t missing = 0, present = 0;
    double s = 0.0;
    for (uint32_t j = 0; j < n; ++j) {
        lv.hascontrol[size_t(j)] = 0;
        // A line that ends early lacks the rest of its cells: they read as empty.
        const bool hascell = rest.data() != nullptr;
        const std::string_view cell = hascell ? nexttabcell(rest) : std::string_view();
        float v = MISSINGVALUE;
        if (cell.empty()) {
            if (!allowNAs)
                return 1;
        } else {
            const double d = cellnumber(cell);
            v = float(d);
            // A number beyond single precision or not a number is missing like the marker itself.
            if (!std::isfinite(v))
                v = MISSINGVALUE;
            else if (v != MISSINGVALUE && logvalues && v <= 0.0f)
                return 2;
        }
        lv.value[j] = v;
        if (v == MISSINGVALUE) {
            ++missing;
        } else if (mean0norm) {
            s += logvalues ? std::log(double(v)) : double(v);
            ++present;
        }
        if (rest.data() != nullptr) {
            const float c = float(cellnumber(nexttabcell(rest)));
            if (std::isfinite(c)) {
                lv.control[j] = c;
                lv.hascontrol[j] = 1;
            }
        }
    }
    if (missing > n / 2)
        return 4;

    std::fill(lv.sum.begin(), lv.sum.end(), 0.0);
    std::fill(lv.csum.begin(), lv.csum.end(), 0.0);
    std::fill(lv.cnt.begin(), lv.cnt.end(), 0u);
    std::fill(lv.ccnt.begin(), lv.ccnt.end(), 0u);
    for (uint32_t j = 0; j < n; ++j) {
        const long t = gspcolxlat[j];
        if (t < 0)
            continue;
        if (lv.value[j] != MISSINGVALUE) {
            lv.sum[size_t(t)] += lv.value[j];
            ++lv.cnt[size_t(t)];
        }
        if (lv.hascontrol[j]) {
            lv.csum[size_t(t)] += lv.control[j];
            ++lv.ccnt[size_t(t)];
        }
    }
    mean = mean0norm && present ? s / double(present) : 0.0;
    double norm2 = 0.0;
    for (uint32_t t = 0; t < m; ++t) {
        lv.orig[t] = lv.cnt[t] ? float(lv.sum[t] / lv.cnt[t]) : MISSINGVALUE;
        lv.ctrl[t] = lv.ccnt[t] ? float(lv.csum[t] / lv.ccnt[t]) : MISSINGVALUE;
        if (lv.orig[t] == MISSINGVALUE)
            continue;
        lv.x[t] = (logvalues ? std::log(double(lv.orig[t])) : double(lv.orig[t])) - mean;
        norm2 += lv.x[t] * lv.x[t];
    }
    norm = std::sqrt(norm2);
    return norm < 1e-10 ? 3 : 0;
}

// A gene record with every array of m entries; on failure the log says which.
genexptype* newgenerecord(std::string_view name, uint32_t k, uint32_t m)
{
    genexptype* g = newgenexp();
    const char* failure = nullptr;
    auto floats = [m](float*& p, bool zero) {
        p = static_cast<float*>(zero ? kv_calloc(m, sizeof(float)) : kv_malloc(m * sizeof(float)));
        return p != nullptr;
    };
    if (!g || !(g->name = copytext(name, MAXNAMELEN)) || !(g->description = copytext(name, MAXNAMELEN)))
        failure = "Can't allocate objdata[%u].\n";
    else if (!floats(g->pcadata, true))
        failure = "Can't allocate pcadata for obj[%u].\n";
    else if (!floats(g->origdata, false))
        failure = "Can't allocate origdata for obj[%u].\n";
    else if (!floats(g->control, false))
        failure = "Can't allocate control for obj[%u].\n";
    else if (!floats(g->data, false) || !(g->count = static_cast<uint32_t*>(kv_malloc(m * sizeof(uint32_t)))))
        failure = "Can't allocate data for obj[%u].\n";
    else if (!floats(g->squares, false))
        failure = "Can't allocate squares for obj[%u].\n";
    if (failure) {
        cwritef(loglevel::error, failure, k);
        freegenexp(g);
        return nullptr;
    }
    g->weight = 1.0f;
    return g;
}

bool readlines(FILE* f, std::vector<std::string>& lines)
{
    macfgets_reset();
    std::string line;
    while (macfgets(line, f))
        lines.push_back(line);
    macfgets_reset();
    return !ferror(f);
}

// n numbers, each followed by a blank; false when one is missing.
bool parsetranslation(const std::string& line, uint32_t n, std::vector<long>& xlat)
{
    const char* p = line.c_str();
    for (uint32_t j = 0; j < n; ++j) {
        xlat[j] = strtol(p, nullptr, 10);
        p = strchr(p, ' ');
        if (!p)
            return false;
        ++p;
    }
    return true;
}

bool isflagsline(const std::string& line)
{
    if (line.size() < MAXATTRIBROWS)
        return false;
    return std::all_of(line.begin(), line.begin() + MAXATTRIBROWS, [](char c) { return c == '0' || c == '1'; });
}

} // namespace

std::string gspcolorderfile()
{
    return configfile("gscolxlt.txt");
}

std::string gspkeyline()
{
    std::string key;
    if (gspexperimentname) {
        key += gspexperimentname;
        key += '\t';
    }
    for (uint32_t r = 0; r < MAXMEASURES && attribtype[r]; ++r) {
        if (r)
            key += '|';
        key += attribtype[r];
    }
    for (uint32_t j = 0; j < gspfilenbrmeasures && j < MAXMEASURES; ++j) {
        key += '\t';
        for (uint32_t r = 0; r < MAXATTRIBROWS && orggspattrib[r][j]; ++r) {
            if (r)
                key += '|';
            key += orggspattrib[r][j];
        }
    }
    return key;
}

char getgspcolorderfromfile(const char* file, const std::string& key, long* xlat)
{
    std::fill(std::begin(gspheadershown), std::end(gspheadershown), 1);
    std::unique_ptr<FILE, int (*)(FILE*)> f(fopen(file, "rb"), fclose);
    if (!f)
        return 0;
    std::vector<std::string> lines;
    readlines(f.get(), lines);
    f.reset();

    const uint32_t n = std::min(gspfilenbrmeasures, MAXMEASURES);
    std::vector<long> found(xlat, xlat + MAXMEASURES), next(found);
    unsigned char flags[MAXATTRIBROWS];
    std::fill(std::begin(flags), std::end(flags), 1);
    bool any = false;
    // The last complete record wins; a damaged one (no line of numbers, a
    // number without its blank) is passed over and the search goes on.
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] != key || i + 1 >= lines.size())
            continue;
        if (!parsetranslation(lines[i + 1], n, next))
            continue;
        found = next;
        any = true;
        ++i;
        std::fill(std::begin(flags), std::end(flags), 1);
        if (i + 1 < lines.size() && isflagsline(lines[i + 1])) {
            ++i;
            for (uint32_t r = 0; r < MAXATTRIBROWS; ++r)
                flags[r] = lines[i][r] == '1';
        }
    }
    if (!any)
        return 0;
    std::copy(found.begin(), found.begin() + n, xlat);
    std::copy(std::begin(flags), std::end(flags), gspheadershown);
    return 1;
}

char setgspcolorderinfile(const char* file, const std::string& key, const long* xlat)
{
    // What the file holds already is kept as it is, and the new record goes
    // behind it; a file that cannot be read is not replaced.
    std::string text;
    if (FILE* f = fopen(file, "rb")) {
        char buf[1 << 14];
        size_t got;
        while ((got = fread(buf, 1, sizeof buf, f)) > 0)
            text.append(buf, got);
        const bool bad = ferror(f);
        fclose(f);
        if (bad)
            return 0;
    } else if (errno != ENOENT) {
        return 0;
    }
    if (!text.empty() && text.back() != '\n' && text.back() != '\r')
        text += '\n';
    text += key;
    text += '\n';
    for (uint32_t j = 0; j < gspfilenbrmeasures && j < MAXMEASURES; ++j)
        text += kv_format("%ld ", xlat[j]);
    text += '\n';
    for (unsigned char flag : gspheadershown)
        text += flag ? '1' : '0';
    text += '\n';
    std::error_code ec;
    const std::filesystem::path target(file);
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path(), ec);
    return writefileatomically(file, text.data(), text.size()) ? 1 : 0;
}

signed char getgspcolorderfromclip()
{
    cwritef(loglevel::note, "Getting GeneSpring columns from Clipboard.\n");
    const uint32_t n = std::min(gspfilenbrmeasures, MAXMEASURES);
    std::vector<long> saved(gspcolxlat, gspcolxlat + MAXMEASURES);
    unsigned char savedflags[MAXATTRIBROWS];
    std::copy(std::begin(gspheadershown), std::end(gspheadershown), savedflags);
    auto fail = [&]() -> signed char {
        std::copy(saved.begin(), saved.end(), gspcolxlat);
        std::copy(std::begin(savedflags), std::end(savedflags), gspheadershown);
        return -1;
    };
    std::fill(gspcolxlat, gspcolxlat + n, -1L);

    // A table copied from the host program holds all its rows: the buffer
    // grows until the text fits, and only the first line is used.
    std::vector<char> text;
    bool fitted = false;
    for (long size = 10240; !fitted && size <= (16L << 20); size *= 4) {
        text.assign(size_t(size), 0);
        fitted = clipboard2txt(text.data(), size) < size - 1;
    }
    std::string first;
    const char* cursor = fitted ? text.data() : "";
    if (!rvgets(first, &cursor) || first.find('\t') == std::string::npos) {
        cwritef(loglevel::error, "Bad clipboard: \"%s\"\n", first.c_str());
        return fail();
    }

    std::vector<std::string> columns;
    std::string_view rest = std::string_view(first).substr(first.find('\t') + 1);
    while (rest.data() != nullptr && columns.size() < MAXMEASURES) {
        std::string_view cell = nexttabcell(rest);
        if (!cell.empty() && cell[0] == '"') {
            cell.remove_prefix(1);
            if (!cell.empty())
                cell.remove_suffix(1);
        }
        if (cell.size() < NORMALIZEDSUFFIX.size() || !cell.ends_with(NORMALIZEDSUFFIX))
            return fail();
        cell.remove_suffix(NORMALIZEDSUFFIX.size());
        if (!cell.empty() && cell.back() == ' ')
            cell.remove_suffix(1);
        columns.emplace_back(cell);
    }

    std::fill(std::begin(gspheadershown), std::end(gspheadershown), 0);
    bool anyattribute = false;
    for (uint32_t r = 0; r < MAXATTRIBROWS && attribtype[r]; ++r)
        if (columns[0].find(attribtype[r]) != std::string::npos)
            gspheadershown[r] = 1, anyattribute = true;
    if (!anyattribute)
        return fail();

    std::vector<std::string> labels(n);
    for (uint32_t j = 0; j < n; ++j)
        labels[j] = columnlabel(j, false);
    for (size_t s = 0; s < columns.size(); ++s)
        for (uint32_t j = 0; j < n; ++j)
            if (columns[s] == labels[j])
                gspcolxlat[j] = long(s);
    uint32_t assigned = 0;
    for (uint32_t j = 0; j < n; ++j) {
        if (gspcolxlat[j] == -1)
            cwritef(loglevel::warning, "No match found for column '%s'. Discarded.\n", columnlabel(j, true).c_str());
        else
            ++assigned;
    }
    if (assigned < 2) {
        cwritef(loglevel::error, "Fewer than two columns after interpretation.\n");
        return fail();
    }
    std::string assignment;
    for (uint32_t j = 0; j < n; ++j)
        assignment += kv_format(" %ld", gspcolxlat[j]);
    cwritef(LOGDARKGREEN, "Data assignment:%s", assignment.c_str());
    cwritef(loglevel::note, "\n");
    return std::equal(saved.begin(), saved.begin() + n, gspcolxlat) ? 1 : 0;
}

namespace {

// The hand-over file's lines; the 0xFF line ends the data.
struct gsplines {
    linereader lines;
    std::string_view line;
    bool endmark = false;  // the end line was met
    explicit gsplines(FILE* f) : lines(f) {}
    bool next()
    {
        if (endmark || !lines.next(line))
            return false;
        endmark = hasendmark(line);
        return true;
    }
    void skip(int count)
    {
        for (int i = 0; i < count && next(); ++i)
            endmark = false;
    }
};

using recordmap = std::unordered_map<std::string_view, uint32_t>;

// The classification of the genes ("gene<TAB>class" lines), sorted by gene
// name; false, said, when out of memory.
bool readclassification(gsplines& in, bool& capacityshown)
{
    in.skip(3);
    uint32_t n = 0, unclassified = 0;
    std::string_view& line = in.line;
    while (in.lines.next(line) && !hasendmark(line) && line.find('\t') != std::string_view::npos) {
        if (n >= MAXOBJDATA) {
            if (!capacityshown)
                message(0, "The maximum allowed number of ORFs is %u.\nExcess items ignored.", MAXOBJDATA);
            capacityshown = true;
            continue;
        }
        const size_t tab = line.find('\t');
        const std::string_view classname = line.substr(tab + 1);
        gspclasstype& rec = gspclassif[n];
        rec.genename = copytext(line.substr(0, tab), MAXNAMELEN);
        const bool none = classname == "unclassified" || classname == "Unclassified";
        rec.classname = none ? kv_strdup(UNCLASSIFIED) : copytext(classname, MAXNAMELEN);
        rec.matched = 0;
        rec.geneindex = -1;
        if (!rec.genename || !rec.classname) {
            freeandclear(rec.genename);
            freeandclear(rec.classname);
            message(0, "Out of memory.");
            nbrgsp = n;  // the records made so far go with the rest
            freeclassification();
            return false;
        }
        unclassified += none;
        ++n;
    }
    if (n > 1)
        qsort(gspclassif, n, sizeof(gspclasstype), gspclassup);
    numberclasses(n, unclassified);
    return true;
}

// One header line: an attribute's name and units from its first cell, and
// its value for every column but the "control" ones. The number of columns,
// or -1, said, when there are too many.
int readheaderline(std::string_view line, int& attribute)
{
    std::string_view rest = line;
    const std::string_view first = nexttabcell(rest);
    const size_t open = first.find('(', 1);
    if (open != std::string_view::npos) {
        ++attribute;
        const size_t close = first.find(')', open + 1);
        const std::string_view units =
            close == std::string_view::npos ? std::string_view() : first.substr(open + 1, close - open - 1);
        attribtype[attribute] = copytext(first.substr(0, open - 1), first.size());
        attribunits[attribute] = copytext(units, units.size());
        if (units.empty())
            cwritef(loglevel::note, "Attribute %u: '%s', no units\n", unsigned(attribute), attribtype[attribute]);
        else
            cwritef(loglevel::note, "Attribute %u: '%s', units '%s'\n", unsigned(attribute), attribtype[attribute],
                    attribunits[attribute]);
    }
    uint32_t c = 0;
    while (rest.data() != nullptr) {
        const std::string_view cell = nexttabcell(rest);
        if (cell == "control")
            continue;
        if (c >= MAXMEASURES) {
            message(0, "The GeneSpring data hold more than %u columns.\nThey cannot be read.", MAXMEASURES);
            return -1;
        }
        if (attribute >= 0) {
            freeandclear(orggspattrib[attribute][c]);
            orggspattrib[attribute][c] = copytext(cell, cell.size());
        }
        ++c;
    }
    return int(c);
}

// The experiment's name and its header lines; *n the number of columns,
// *dataline whether the line that ended the header is the first data line.
// False, said, when the header cannot be read.
bool readheader(gsplines& in, uint32_t* n, bool* dataline)
{
    freeattributetables();
    if (in.next() && !in.endmark) {
        gspexperimentname = copytext(in.line, in.line.size());
        cwritef(LOGEXPERIMENT, "Experiment name: '%s'\n", gspexperimentname ? gspexperimentname : "");
    }
    uint32_t headerlines = 0;
    int attribute = -1;
    *n = 0;
    *dataline = false;
    while (!*dataline && in.next() && !in.endmark) {
        if (in.line.find('\t') == std::string_view::npos)
            continue;
        if (!isheaderline(in.line)) {
            // Tab-separated lines before the first header line are passed over.
            *dataline = headerlines > 0;
            continue;
        }
        if (++headerlines > MAXATTRIBROWS) {
            message(0, "The GeneSpring data hold more than %u attribute lines.\nThey cannot be read.", MAXATTRIBROWS);
            return false;
        }
        const int c = readheaderline(in.line, attribute);
        if (c < 0)
            return false;
        gspfilenbrmeasures = nbrmeasures = *n = uint32_t(c);
    }
    if (headerlines == 0 || *n == 0) {
        message(0, "No experiment columns found in the GeneSpring data:\nthe header lines with \"control\" cells are "
                   "missing.");
        return false;
    }
    return true;
}

// The translation of the n file columns into the data set's, kept per key
// line; the data set's number of columns.
uint32_t translatecolumns(uint32_t n)
{
    const std::string key = gspkeyline();
    const std::string orderfile = gspcolorderfile();
    if (getgspcolorderfromfile(orderfile.c_str(), key, gspcolxlat))
        gspcolxlatok = 1;
    else if (!setgspcolorderinfile(orderfile.c_str(), key, gspcolxlat))
        cwritef(loglevel::warning, "*** Warning : Can't store the column order in %s.\n", orderfile.c_str());
    uint32_t m = translationwidth(gspcolxlat, n);
    if (m == 0) {
        cwritef(loglevel::warning, "Faulty column translation ignored.\n");
        for (uint32_t j = 0; j < MAXMEASURES; ++j)
            gspcolxlat[j] = long(j);
        m = n;
    }
    cwritef(LOGDARKGREEN, "GS-adjustment: number of columns %u -> %u.\n", n, m);
    buildexperimentnames(n);
    return m;
}

// A gene's values as read and its working values (over the norm when the
// data are normalised).
void storevalues(genexptype* g, const linevalues& lv, uint32_t m, double norm)
{
    for (uint32_t t = 0; t < m; ++t) {
        g->origdata[t] = lv.orig[t];
        g->control[t] = lv.ctrl[t];
        if (lv.orig[t] == MISSINGVALUE) {
            g->data[t] = MISSINGVALUE;
            g->squares[t] = 0.0f;
            g->count[t] = 0;
            continue;
        }
        g->data[t] = float(mean1norm ? lv.x[t] / norm : lv.x[t]);
        g->squares[t] = g->data[t] * g->data[t];
        g->count[t] = 1;
    }
}

struct datalines {
    uint32_t kept = 0, rejected = 0;
    bool stopped = false;  // by the capacity or a failed allocation
};

// The data lines from the line that ended the header (when dataline), a
// gene each; with a classification, a gene it does not name is passed over
// unless the mixture criterion is in force.
datalines readdatalines(gsplines& in, bool dataline, uint32_t n, uint32_t m, const recordmap* recordofgene,
                        bool capacityshown)
{
    const bool logvalues = logfirst && !classmarker;
    linevalues lv(n, m);
    datalines d;
    uint32_t& k = d.kept;
    uint32_t& r = d.rejected;
    for (bool more = dataline; more && !in.endmark; more = in.next()) {
        const std::string_view line = in.line;
        const size_t tab = line.find('\t');
        if (tab == std::string_view::npos)
            continue;
        if (k >= MAXOBJDATA) {
            if (!capacityshown)
                message(0, "The maximum number of ORFs is %u.\nExcess items ignored.", MAXOBJDATA);
            d.stopped = true;
            break;
        }
        const std::string_view name = line.substr(0, tab);
        int32_t record = -1;
        if (recordofgene) {
            const auto it = recordofgene->find(name.substr(0, MAXNAMELEN));
            if (it != recordofgene->end()) {
                record = int32_t(it->second);
            } else if (!instgmixcost) {
                cwritef(loglevel::warning, "Unclassified: %.*s\n", int(name.size()), name.data());
                continue;
            }
        }
        double mean = 0.0, norm = 0.0;
        const int reason = readgene(line.substr(tab + 1), n, m, logvalues, lv, mean, norm);
        if (reason) {
            if (r < MAXREPORTED) {
                cwritef(loglevel::warning, "Rejected: %.*s. ", int(name.size()), name.data());
                cwritef(loglevel::warning, "%s", reasontext(reason));
            } else if (r == MAXREPORTED) {
                cwritef(loglevel::warning, "*** Warning : more than 20 genes were rejected.\n");
            }
            ++r;
            continue;
        }
        genexptype* g = newgenerecord(name, k, m);
        if (!g) {
            d.stopped = true;
            break;
        }
        storevalues(g, lv, m, norm);
        freegenexp(objdata[k]);
        putgenexp(k, g);
        if (record >= 0)
            gspclassif[record].matched = 1;
        ++k;
    }
    return d;
}

// Each classification record names the gene it matched (else -1); the
// records in gene order.
void matchclassification(uint32_t k, const recordmap& recordofgene)
{
    for (uint32_t i = 0; i < nbrgsp; ++i)
        if (!gspclassif[i].matched)
            gspclassif[i].geneindex = -1;
    for (uint32_t i = 0; i < k; ++i) {
        const auto it = recordofgene.find(objdata[i]->name);
        if (it != recordofgene.end() && gspclassif[it->second].matched)
            gspclassif[it->second].geneindex = int32_t(i);
    }
    if (nbrgsp > 1)
        qsort(gspclassif, nbrgsp, sizeof(gspclasstype), gspclassobjup);
}

} // namespace

char chipcore::readgspdata(const char* path)
{
    usenoise = 1;
    rejecttotal = 0;
    gspinoutfname = path ? path : "";
    fileinput file{path ? fopen(path, "rb") : stdin, path != nullptr};
    if (!file.f) {
        message(0, "Can't open data in\n%s.", path);
        return 0;
    }
    if (!allocdataset()) {
        message(0, "Can't allocate objdata.");
        return 0;
    }
    gsplines in(file.f);

    freeclassification();
    freegspgnames();
    gspnofclasses = 0;
    const bool classified = gspcalling == 1 || gspcalling == 3;
    bool capacityshown = false;
    if (classified && !readclassification(in, capacityshown))
        return 0;
    recordmap recordofgene;
    for (uint32_t i = nbrgsp; i-- > 0;)
        recordofgene[gspclassif[i].genename] = i;

    loadsaveparams(0);
    NORMALIZEDATA = mean1norm;
    if (gspcalling == 2)
        in.skip(3);
    uint32_t n = 0;
    bool dataline = false;
    if (!readheader(in, &n, &dataline))
        return 0;
    const uint32_t m = translatecolumns(n);
    const datalines d = readdatalines(in, dataline, n, m, classified ? &recordofgene : nullptr, capacityshown);
    const uint32_t k = d.kept, r = d.rejected;
    if (!in.endmark && !d.stopped)
        cwritef(loglevel::note, "End of Data.\n");
    cwritef(LOGPURPLE, "%u profiles received from GeneSpring.\n", k);

    nbrmeasures = m;
    setobjcount(k);
    if (nbrofkmeans > k) {
        message(0, "Requested number of clusters (%u)\nexceeds the number of available\nexpression profiles (%u).",
                nbrofkmeans, k);
        return 0;
    }
    rejecttotal = r;
    if (r > 0) {
        cwritef(loglevel::warning,
                r == 1 ? "*** Warning : %u gene was rejected.\n" : "*** Warning : %u genes were rejected.\n", r);
        message(0,
                "Warning: of the %u ORFs received,\n%u %s rejected because of\nincompatible data.\nSee Log window "
                "for details",
                k + r, r, r == 1 ? "was" : "were");
    }
    // No gene is no data set, whatever number of clusters is asked.
    if (k == 0) {
        message(0, "No valid data found in the file.");
        return 0;
    }
    if (classified)
        matchclassification(k, recordofgene);
    return 1;
}
