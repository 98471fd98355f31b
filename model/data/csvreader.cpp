// The comma-separated data reader: a data file, or the "<RawData>" section of
// a project, into the loaded data set or a hand-over structure.
#include "model/instance/chipcore.h"

#include "engine/callbacks.h"
#include "engine/clocale.h"
#include "engine/kvalloc.h"
#include "engine/ks3main.h"
#include "engine/parallel.h"
#include "engine/report.h"
#include "engine/runflags.h"
#include "engine/rvrandom.h"
#include "engine/shellhost.h"
#include "model/data/csvcells.h"
#include "model/data/datafilecheck.h"
#include "model/data/linereader.h"
#include "model/distance/distance.h"
#include "model/distance/sortkeys.h"
#include "model/hooks/windowhooks.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <forward_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>
#include <sys/stat.h>

namespace {

constexpr uint32_t MAXREPORTED = 20;

// Cuts a line into cells from left to right by the shared cell rule; a
// cell with doubled quotes is handed out unescaped. The cells stay valid as
// long as the cutter.
class cellcutter {
public:
    explicit cellcutter(std::string_view line) : p(line.data()), end(line.data() + line.size()) {}

    bool next(std::string_view& cell)
    {
        if (done)
            return false;
        const csvcell c = csvcellat(p, end);
        if (c.doubled) {
            // Only cells with doubled quotes are copied.
            std::string& text = unescaped.emplace_front();
            appendcelltext(text, c);
            cell = text;
        } else {
            cell = std::string_view(c.begin, size_t(c.end - c.begin));
        }
        p = c.next;
        done = !p;
        return true;
    }

private:
    const char* p;
    const char* end;
    bool done = false;
    std::forward_list<std::string> unescaped;
};

std::vector<std::string> allcells(std::string_view line)
{
    std::vector<std::string> cells;
    cellcutter cut(line);
    std::string_view c;
    while (cut.next(c))
        cells.emplace_back(c);
    return cells;
}

// Whether the line ends inside a quoted cell: a quoted text that runs on to
// the next line (a line break within a name, as spreadsheets write them).
bool endsinquotes(std::string_view line)
{
    return csvendsinquotes(line.data(), line.data() + line.size());
}

// A text with its tabs and NULs as blanks, so that the tab-separated outputs
// keep their columns; `own` holds the copy when one is needed.
std::string_view blanked(std::string_view text, std::string& own)
{
    if (text.find_first_of(std::string_view("\t\0", 2)) == std::string_view::npos)
        return text;
    own.assign(text);
    for (char& c : own)
        if (c == '\t' || c == '\0')
            c = ' ';
    return own;
}

char* copytext(std::string_view text, size_t maxlen)
{
    const size_t n = text.size() < maxlen ? text.size() : maxlen;
    char* s = static_cast<char*>(kv_malloc(n + 1));
    if (s) {
        memcpy(s, text.data(), n);
        s[n] = 0;
    }
    return s;
}

template <typename T>
T* newarray(uint32_t n)
{
    return static_cast<T*>(kv_malloc(size_t(n ? n : 1) * sizeof(T)));
}

// A character that may begin an empty line or an empty name.
bool isblankstart(char c) { return c == ' ' || c == '\t' || c == '\0' || c == '\x1a'; }

// Whether a line's first cell, the gene's name, is empty or blank ("" or
// "  "); a quote that runs on over the line's end is no empty name yet.
bool nameless(std::string_view line)
{
    const csvcell c = csvcellat(line.data(), line.data() + line.size());
    return c.closed && csvblankline(c.begin, c.end);
}

// With missing values not allowed: an empty value cell, i.e. a ',' from the
// second one on followed by another ',' or by the end of the line.
bool hasemptyvaluecell(std::string_view line)
{
    int commas = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] != ',' || ++commas < 2)
            continue;
        if (i + 1 == line.size() || line[i + 1] == ',')
            return true;
    }
    return false;
}

const char* reasontext(int reason)
{
    switch (reason) {
    case 1: return "Missing value(s).\n";
    case 2: return "Can't get log of value(s)<=0.\n";
    case 3: return "Flat profile.\n";
    case 4: return "Unclassified item.\n";
    case 5: return "Bad data format.\n";
    case 6: return "Incomplete data.\n";
    case 7: return "Too many NAs.\n";
    case 8: return "Can't divide by a sum of values<=0.\n";
    default: return "Unknown reason.\n";
    }
}

// Working values of one gene from its values as read: logarithms, then
// centring or sum normalisation, then unit length. 0 when they are made; the
// rejection reason when the total to divide by is not positive (8) or the
// result is not finite (3: a profile of length zero). x is scratch.
int workingvalues(const float* values, uint32_t n, double* x, float* data, uint32_t* count, double& total)
{
    double s = 0.0;
    uint32_t c = 0;
    for (uint32_t j = 0; j < n; ++j)
        if (values[j] != MISSINGVALUE) {
            x[j] = logfirst ? std::log(double(values[j])) : double(values[j]);
            s += x[j];
            ++c;
        }
    if (mean0norm) {
        const double m = s / double(c);
        for (uint32_t j = 0; j < n; ++j)
            x[j] -= m;
    } else if (sum1norm) {
        // A negative or zero total turns a profile upside down or blows it up.
        if (!(s > 0.0))
            return 8;
        total = s;
        for (uint32_t j = 0; j < n; ++j)
            x[j] /= s;
    }
    double scale = 1.0;
    if (mean1norm) {
        double norm2 = 0.0;
        for (uint32_t j = 0; j < n; ++j)
            if (values[j] != MISSINGVALUE)
                norm2 += x[j] * x[j];
        scale = std::sqrt(norm2);
    }
    bool finite = true;
    for (uint32_t j = 0; j < n; ++j) {
        if (values[j] == MISSINGVALUE) {
            data[j] = MISSINGVALUE;
            count[j] = 0;
            continue;
        }
        data[j] = float(mean1norm ? x[j] / scale : x[j]);
        count[j] = 1;
        finite = finite && std::isfinite(data[j]) && data[j] != MISSINGVALUE;
    }
    return finite ? 0 : 3;
}

// Splits a header at '|' into at most maxparts parts; the last part keeps the
// rest of the text.
std::vector<std::string_view> headerparts(std::string_view text, size_t maxparts)
{
    std::vector<std::string_view> parts;
    while (parts.size() + 1 < maxparts) {
        const size_t bar = text.find('|');
        if (bar == std::string_view::npos)
            break;
        parts.push_back(text.substr(0, bar));
        text.remove_prefix(bar + 1);
    }
    parts.push_back(text);
    return parts;
}

size_t bars(std::string_view text)
{
    return size_t(std::count(text.begin(), text.end(), '|'));
}

// Experiment headers may carry attribute values after the name, separated by
// '|'; the header of the gene-name column may name the attributes. Every
// experiment gets as many parts as the richest header (generated values fill
// the others), and the parts fill the attribute table row by row. For the
// class markers the first part is the class: a name without one is put into
// NoClass before it is filled, never made a class of its own.
void setexperimentattributes(std::string_view atypestr)
{
    size_t b = 0;
    for (uint32_t j = 0; j < nbrmeasures; ++j)
        b = std::max(b, bars(attribname[j]));
    noclassnames = 0;
    for (uint32_t j = 0; j < nbrmeasures; ++j) {
        size_t have = bars(attribname[j]);
        if (have == b)
            continue;
        std::string name = attribname[j];
        if (classmarker && have == 0) {
            name = std::string(NOCLASSNAME) + "|" + name;
            ++have;
            ++noclassnames;
        }
        for (; have < b; ++have)
            name += "|" + fillerpart(have + 2, j);
        free(attribname[j]);
        attribname[j] = kv_strdup(name.c_str());
    }
    size_t rows = b + 1;
    if (rows > MAXATTRIBROWS) {
        cwritef(loglevel::warning, "*** Warning : the experiment headers hold %zu attributes; only %u are kept, the last one "
                        "holding the rest of each header.\n",
                rows, MAXATTRIBROWS);
        rows = MAXATTRIBROWS;
    }
    for (auto& t : attribtype) {
        free(t);
        t = nullptr;
    }
    if (bars(atypestr) == b) {
        const auto parts = headerparts(atypestr, rows);
        for (size_t i = 0; i < parts.size(); ++i)
            attribtype[i] = copytext(parts[i], parts[i].size());
    } else {
        for (size_t i = 0; i < rows; ++i)
            attribtype[i] = kv_strdup(kv_format("Attrib%u", unsigned(i + 1)).c_str());
    }
    for (size_t p = 0; p < MAXATTRIBROWS; ++p)
        gspheadershown[p] = p < rows;
    for (uint32_t j = 0; j < nbrmeasures; ++j) {
        const char* name = attribname[j] ? attribname[j] : "";
        const auto parts = headerparts(name, rows);
        for (size_t p = 0; p < MAXATTRIBROWS; ++p) {
            free(orggspattrib[p][j]);
            orggspattrib[p][j] = p < parts.size() ? copytext(parts[p], parts[p].size()) : nullptr;
        }
    }
}

using fileptr = std::unique_ptr<FILE, int (*)(FILE*)>;

// Doubles the room of the hand-over arrays (up to the most genes kept); the
// new group numbers are 0. False when out of memory, the arrays still whole.
bool growhandover(brenchipdatatype& b, uint32_t& capacity)
{
    const uint32_t wanted = uint32_t(std::min<uint64_t>(uint64_t(capacity) * 2, maxitems2read));
    const auto grow = [&](auto*& array) {
        using T = std::remove_reference_t<decltype(*array)>;
        T* bigger = static_cast<T*>(kv_realloc(array, size_t(wanted) * sizeof(T)));
        if (!bigger)
            return false;
        memset(static_cast<void*>(bigger + capacity), 0, size_t(wanted - capacity) * sizeof(T));
        array = bigger;
        return true;
    };
    if (!grow(b.genedata) || !grow(b.groupnumbers) || !grow(b.orfs) || !grow(b.names))
        return false;
    capacity = wanted;
    return true;
}

// Makes room in the gene store for the genes of the lines after byte
// `from` of the file and of the `ahead` lines read before it (at most one a
// line end, at most MAXOBJDATA), after releasing every record of the
// previous data set.
bool opengenestore(const std::string& path, size_t from, size_t ahead, uint32_t measures, bool asread)
{
    freegenerecords();
    fileptr f(fopen(path.c_str(), "rb"), fclose);
    size_t lf = 0, cr = 0, pairs = 0, bytes = 0;
    char last = 0;
    if (f && fseek(f.get(), long(from), SEEK_SET) == 0) {
        // Only counted, so never cleared first; no larger than the file.
        struct stat st;
        const size_t size = fstat(fileno(f.get()), &st) == 0 && S_ISREG(st.st_mode)
                                ? std::clamp(size_t(st.st_size) - std::min(size_t(st.st_size), from), size_t(1),
                                             size_t(1) << 20)
                                : size_t(1) << 20;
        const auto buf = std::make_unique_for_overwrite<char[]>(size);
        size_t got;
        while ((got = fread(buf.get(), 1, size, f.get())) > 0) {
            bytes += got;
            for (const char* p = buf.get(), *end = p + got; (p = static_cast<const char*>(memchr(p, '\n', size_t(end - p))));
                 ++p)
                ++lf;
            for (const char* p = buf.get(), *end = p + got; (p = static_cast<const char*>(memchr(p, '\r', size_t(end - p))));
                 ++p)
                ++cr;
            // A file that mixes both: the CR LF and LF CR pairs end one line
            // each, as the line reader takes them.
            if (lf && cr)
                for (const char* p = buf.get(), *end = p + got; p < end; ++p) {
                    const char c = *p;
                    if ((c == '\r' || c == '\n') && (last == '\r' || last == '\n') && c != last) {
                        ++pairs;
                        last = 0;
                    } else {
                        last = c;
                    }
                }
            else
                last = buf[got - 1];
            if (stoppending())
                return false;
        }
    }
    const size_t lines = lf + cr - pairs + 1 + ahead;
    return genestoreopen(uint32_t(std::min<size_t>(lines, MAXOBJDATA)), measures, bytes, !classmarker, asread);
}

// What the reader decides about one data line that does not depend on the
// lines before it, so that lines can be cut and read on every core and then
// kept in file order.
struct parsedline {
    std::string_view name, description;
    std::string ownname, owndescription;  // unescaped texts the views point at
    int reason = 0;
    int32_t classrec = -1;
    uint32_t unreadable = 0;       // cells that could not be read
    uint32_t firstunreadable = 0;  // the experiment of the first of them
    uint32_t pastmark = 0;         // cells of numbers at the missing-value mark or past it
    uint32_t firstpastmark = 0;
    csvcellclass descriptionclass = csvcellclass::blank;  // what its description holds, when weighed
    bool longrow = false;          // more cells than the header has experiments
    bool shortrow = false;         // fewer
    bool openquote = false;        // a quote on it is never closed: no gene
    double total = 0.0;
};

struct lineparser {
    uint32_t measures;
    bool logvalues, handover;
    const std::unordered_map<std::string_view, uint32_t>& classified;
    uint32_t tailcells = 0;  // the cells after the last experiment that are no column (csvtailcolumns)
    bool weighdescriptions = false;  // class every description (csvheaderfit::numericdescriptions)

    // A line without its cells after the experiments, when they are no more than tailcells.
    std::string_view withouttailcells(std::string_view line) const
    {
        const char* const end = line.data() + line.size();
        const char* at = line.data();
        for (uint32_t k = 0; at && k < measures + 2; ++k)
            at = csvcellat(at, end).next;
        const char* cut = at;
        for (uint32_t k = 0; at && k < tailcells; ++k)
            at = csvcellat(at, end).next;
        return cut && !at ? line.substr(0, size_t(cut - 1 - line.data())) : line;
    }

    // values, data and counts: measures entries each; x: scratch.
    void parse(std::string_view line, parsedline& out, float* values, float* data, uint32_t* counts, double* x) const
    {
        if (tailcells > 0)
            line = withouttailcells(line);
        int reason = 0;
        if (!allowNAs && hasemptyvaluecell(line))
            reason = 1;
        cellcutter cut(line);
        std::string_view name, description, cell;
        cut.next(name);
        int32_t classrec = -1;
        if (!reason && nbrgsp > 0) {
            const auto it = classified.find(name);
            if (it == classified.end())
                reason = 4;
            else
                classrec = int32_t(it->second);
        }
        const bool described = cut.next(description);
        if (weighdescriptions)
            out.descriptionclass =
                described ? csvclasscell(description.data(), description.data() + description.size()) : csvcellclass::blank;
        if (!reason && !described)
            reason = 5;
        double total = 0.0;
        if (!reason) {
            uint32_t read = 0, missing = 0;
            bool shortline = false, flat = true, havefirst = false;
            float first = 0.0f;
            const bool sameasfirst = mean0norm && mean1norm;
            for (uint32_t j = 0; j < measures; ++j) {
                if (!cut.next(cell)) {
                    shortline = true;
                    break;
                }
                ++read;
                float v;
                const csvkind kind = csvvalue(cell.data(), cell.data() + cell.size(), v);
                if (kind != csvkind::value) {
                    if (kind == csvkind::unreadable && out.unreadable++ == 0)
                        out.firstunreadable = j;
                    else if (kind == csvkind::pastmark && out.pastmark++ == 0)
                        out.firstpastmark = j;
                    values[j] = MISSINGVALUE;
                    ++missing;
                    continue;
                }
                if (logvalues && v <= 0.0f) {
                    reason = 2;
                    break;
                }
                values[j] = v;
                if (sameasfirst) {
                    if (!havefirst) {
                        first = v;
                        havefirst = true;
                    } else if (std::fabs(double(v) - double(first)) > 1e-10) {
                        flat = false;
                    }
                } else if (std::fabs(double(v)) > 1e-10) {
                    flat = false;
                }
            }
            if (!reason && !shortline && cut.next(cell))
                out.longrow = true;
            out.shortrow = shortline;
            if (!reason) {
                if (missing > measures / 2)
                    reason = 7;
                else if (mean1norm && logfirst && read - missing < 2)
                    reason = 6;
                else if (shortline)
                    reason = 6;
                else if (flat)
                    reason = 3;
                else if (!handover && !classmarker)
                    reason = workingvalues(values, measures, x, data, counts, total);
            }
        }
        // The cutter's unescaped copies end with it.
        const auto keep = [&](std::string_view text, std::string& own) {
            if (text.data() >= line.data() && text.data() + text.size() <= line.data() + line.size())
                return text;
            own.assign(text);
            return std::string_view(own);
        };
        std::string blankname, blankdescription;
        out.name = keep(blanked(name, blankname), out.ownname);
        out.description = keep(blanked(description, blankdescription), out.owndescription);
        out.reason = reason;
        out.classrec = classrec;
        out.total = total;
    }
};

// Lines read together: their text, then what each holds.
constexpr uint32_t LINEBATCH = 256;

// The run parameters of a read: those of the clustering project being
// reopened, else the editor's. False when the read stops there.
bool takerunparameters(chipcore& core)
{
    if (!core.ksgpath.empty()) {
        const int params = core.loadKSGParam(core.ksgpath.c_str());
        if (params == 2) {
            core.readfailureshown = true;
            return false;
        }
        if (params == 0) {
            classmarker = 0;
            windowhooks().clusteringrestored();
            core.setdisttypeparams(disttype);
        } else {
            core.loadsaveparams(0);
        }
    } else if (const char asked = core.loadsaveparams(1); asked == 0 || asked == 2) {
        // The user cancelled the opening: nothing more to say.
        core.readfailureshown = true;
        return false;
    }
    return true;
}

// The reader passes over the file twice (its lines are counted first), so
// a pipe would lose what the first pass read: only a plain file will do.
// False after a message.
bool plainfile(chipcore& core, const std::string& spath)
{
    if (const std::string why = datafileopenrefusal(spath, false); !why.empty()) {
        message(0, "%s", why.c_str());
        core.readfailureshown = true;
        return false;
    }
    if (const std::string told = datafilewarning(spath); !told.empty())
        cwritef(loglevel::warning, "%s", told.c_str());
    return true;
}

// The question asked when more genes were read than may be kept: 0 the
// highest variance, 1 the largest range, 2 the first ones, else a random sample.
int askreduction()
{
    menulist list = newmenu("Kestrivale", "Too many data reduction");
    pushmenus(list, "Highest variance around mean", "Largest max-min", "First data in file", "Random sample",
              static_cast<const char*>(nullptr));
    const int answer = menu(list);
    freemenu(list);
    return answer;
}

// Puts the genes to keep first among the k read, as the answer chose.
void reducegenes(int answer, uint32_t k, uint32_t measures)
{
    if (answer == 0 || answer == 1) {
        for (uint32_t i = 0; i < k; ++i) {
            const float* v = objdata[i]->origdata;
            double sum = 0.0, lo = 0.0, hi = 0.0;
            uint32_t c = 0;
            for (uint32_t j = 0; j < measures; ++j)
                if (v[j] != MISSINGVALUE) {
                    lo = c ? std::fmin(lo, double(v[j])) : double(v[j]);
                    hi = c ? std::fmax(hi, double(v[j])) : double(v[j]);
                    sum += v[j];
                    ++c;
                }
            double key = hi - lo;
            if (answer == 0) {
                const double m = c ? sum / c : 0.0;
                key = 0.0;
                for (uint32_t j = 0; j < measures; ++j)
                    if (v[j] != MISSINGVALUE)
                        key += (v[j] - m) * (v[j] - m);
            }
            objdata[i]->sortval = float(key);
        }
        cwritef(loglevel::warning,
                answer == 0 ? "%u highest spread around mean data selected among %u items.\n"
                            : "%u largest max-min data selected among %u items.\n",
                maxitems2read, k);
        qsort(objdata, k, sizeof(genexptype*), genexptypepsortvaldn);
    } else if (answer == 2) {
        cwritef(loglevel::warning, "First %u data in the file selected among %u items.\n", maxitems2read, k);
    } else {
        cwritef(loglevel::warning, "Random sample of %u selected among %u items.\n", maxitems2read, k);
        for (uint32_t i = 0; k > 1 && i < k; ++i) {
            const uint32_t j = rvdraw(Seed2) % (k - i);
            if (j)
                std::swap(objdata[i], objdata[i + j]);
        }
    }
}

// One read of a comma-separated file once its run parameters are set: into
// the hand-over structure or the gene store, the header, then the data
// lines a batch at a time, then what was kept and what was not.
class csvdatareader {
public:
    csvdatareader(chipcore& core_, const std::string& path, brenchipdatatype** ext_, fileptr file_)
        : core(core_), spath(path), ext(ext_), file(std::move(file_)), lines(file.get())
    {
    }

    // mode 0 a data file, 1 or 2 the "<RawData>" section of a project; 1
    // when a data set was read.
    char read(char mode)
    {
        readmode = mode;
        std::string_view line;
        if (lines.next(line) && core.isfeaturefile(std::string(line))) {
            file.reset();
            if (!core.readbabeldata(spath.c_str(), ext))
                return 0;
            NORMALIZEDATA = mean1norm;
            return 1;
        }
        lines.rewind();

        if (maxitems2read == 0 || classmarker)
            maxitems2read = MAXOBJDATA;
        if (!makestore())
            return 0;
        cwritef(LOGDARKGREEN, "Reading up to %u items from %s...\n", maxitems2read, spath.c_str());
        if ((mode == 1 || mode == 2) && !findrawdata())
            return 0;
        if (!readheader() || !readlines())
            return 0;
        return finish(keptgenes());
    }

private:
    // What the read does after a line: goes on, stops with the genes kept
    // so far (full), or ends without a data set (failed).
    enum class outcome { goon, full, failed };

    // A structure that could not be completed is not handed over.
    void dropext()
    {
        freebrenchipdata(handover);
        handover = nullptr;
        *ext = nullptr;
    }

    char fail()
    {
        if (ext)
            dropext();
        return 0;
    }

    // The first interrupt stops a read: nothing is kept.
    bool interrupted()
    {
        if (!stoppending())
            return false;
        cwritef(loglevel::error, "Reading interrupted.\n");
        core.readfailureshown = true;
        fail();
        return true;
    }

    // The hand-over structure, whose arrays grow with the genes read rather
    // than to the most that may be kept; else the data set's tables. False
    // after a message.
    bool makestore()
    {
        handovercapacity = std::min<uint32_t>(maxitems2read, 256);
        if (!ext) {
            if (allocdataset())
                return true;
            message(0, "Can't allocate objdata.");
            core.readfailureshown = true;
            return false;
        }
        handover = static_cast<brenchipdatatype*>(kv_calloc(1, sizeof(brenchipdatatype)));
        *ext = handover;
        if (!handover) {
            message(0, "Can't allocate extdata.");
            core.readfailureshown = true;
            return false;
        }
        const struct {
            void** array;
            size_t size;
            const char* failure;
        } arrays[] = {{reinterpret_cast<void**>(&handover->genedata), sizeof(float*), "Can't allocate genedata."},
                      {reinterpret_cast<void**>(&handover->groupnumbers), sizeof(uint32_t), "Can't allocate groupnumbers."},
                      {reinterpret_cast<void**>(&handover->orfs), sizeof(char*), "Can't allocate orfs."},
                      {reinterpret_cast<void**>(&handover->names), sizeof(char*), "Can't allocate names."}};
        for (const auto& a : arrays) {
            *a.array = kv_calloc(handovercapacity, a.size);
            if (!*a.array) {
                message(0, "%s", a.failure);
                core.readfailureshown = true;
                dropext();
                return false;
            }
        }
        return true;
    }

    // A project's data begin after its "<RawData>" line.
    bool findrawdata()
    {
        bool found = false;
        std::string_view line;
        while (!found && lines.next(line))
            found = line == "<RawData>";
        if (!found) {
            message(0, "Can't find data in the project.");
            core.readfailureshown = true;
            fail();
        }
        return found;
    }

    // Lines read ahead while a quoted cell's end was sought come first.
    bool nextline(std::string_view& l)
    {
        if (ahead.empty())
            return lines.next(l);
        held = std::move(ahead.front());
        ahead.pop_front();
        l = held;
        return true;
    }

    // A line that ends inside a quoted cell, with the lines that close it: a
    // line break inside a quoted cell is read as a blank, for a few lines at
    // most. A quote not closed by then ends its cell at the line's end, and
    // the lines after it are read as lines of their own. False then.
    bool wholeline(std::string_view first, std::string& out)
    {
        out.assign(first);
        if (!endsinquotes(first))
            return true;
        std::vector<std::string> taken;
        bool closed = false;
        std::string_view l;
        while (!closed && taken.size() < CSVQUOTEDLINES && nextline(l)) {
            taken.emplace_back(l);
            out.append(1, ' ').append(l);
            closed = !endsinquotes(out);
        }
        if (!closed) {
            out.resize(first.size());
            ahead.insert(ahead.begin(), std::make_move_iterator(taken.begin()), std::make_move_iterator(taken.end()));
            tailwindow = CSVQUOTETAILLINES;
            return false;
        }
        // Lines taken into a cell may have been genes: the first join names them.
        if (joins.joined++ == 0) {
            joins.firstjoined = "gene " + celltext(csvcellat(out.data(), out.data() + out.size()));
            for (const std::string& t : taken) {
                if (!joins.firsttaken.empty())
                    joins.firsttaken += ", ";
                joins.firsttaken += celltext(csvcellat(t.data(), t.data() + t.size()));
            }
        }
        return true;
    }

    // Which columns the header names, weighed over the lines after it, which
    // are read from there once more, no further than the rule needs (the
    // descriptions are weighed as the lines are read).
    csvheaderfit weigh(bool wholecolumn = false) const
    {
        fileptr again(fopen(spath.c_str(), "rb"), fclose);
        if (!again || fseek(again.get(), long(lines.consumed()), SEEK_SET) != 0)
            return csvheaderfit(header);
        linereader after(again.get());
        return weighheader(after, header, wholecolumn);
    }

    // The refusal of a file whose cells another separator than the comma
    // sets apart, weighed over its lines (those after the header read again).
    std::string separatorrefusal(const std::string& headerline) const
    {
        csvseparatorweight w;
        if (!w.add(headerline.data(), headerline.data() + headerline.size()))
            return w.refusal(spath);
        fileptr again(fopen(spath.c_str(), "rb"), fclose);
        if (!again || fseek(again.get(), long(lines.consumed()), SEEK_SET) != 0)
            return w.refusal(spath);
        linereader after(again.get());
        return csvseparatorrefusal(spath, after, w);
    }

    // The header's cells made the columns of the lines: an empty name over the
    // IDs of a short header, and one over the descriptions the lines lack.
    void fitheader()
    {
        fit = weigh();
        header = fit.columns();
        nodescription = fit.nodescriptions();
        // A separator ending the lines opens no column, nor does the header's.
        tailcells = fit.separatorends();
        if (const std::string note = fit.note(); !note.empty())
            cwritef(loglevel::note, "%s", note.c_str());
        if (const std::string warnings = fit.warnings(false); !warnings.empty())
            cwritef(loglevel::warning, "%s", warnings.c_str());
        // Under a full header the descriptions are weighed over every line as it is read.
        weighdescriptions = !fit.shortheader() && header.size() >= 2;
        fit.second = csvcolumnweight();
    }

    // The header names the gene and description columns, then the
    // experiments. False after a message.
    bool readheader()
    {
        std::string_view line;
        if (!lines.next(line)) {
            if (lines.toolong()) {
                message(0, "%s has no line end in its first %u MB: it is no data file.", spath.c_str(),
                        unsigned(linereader::longestline >> 20));
                core.readfailureshown = true;
            } else {
                cwritef(loglevel::error, "*** Error : %s holds no data.\n", spath.c_str());
            }
            fail();
            return false;
        }
        std::string headerline;
        if (!wholeline(line, headerline) && joins.unclosed++ == 0)
            joins.firstunclosed = "the header line";
        if (joins.joined > 0)
            joins.firstjoined = "the header line";
        header = allcells(headerline);
        if (const std::string why = separatorrefusal(headerline); !why.empty()) {
            message(0, "%s", why.c_str());
            core.readfailureshown = true;
            fail();
            return false;
        }
        // A header one cell short of its lines (R's write.table) names their last columns.
        if (readmode == 0)
            fitheader();
        // Nor do a comma ending every line, the blank cells of a spreadsheet's used range, a notes column.
        if (readmode == 0 && header.size() >= 3) {
            const csvtailcolumns tail = weightail(spath, header, nodescription);
            header.resize(header.size() - tail.leftout());
            tailcells += uint32_t(tail.leftout());
            if (const std::string told = tail.warning(); !told.empty())
                cwritef(loglevel::warning, "%s", told.c_str());
        }
        if (header.size() < 3) {
            // A matrix of one sample: the rule that took its sample for the descriptions is told.
            if (readmode == 0 && header.size() == 2)
                if (const std::string told = weigh(true).descriptionswarning(); !told.empty())
                    cwritef(loglevel::warning, "%s", told.c_str());
            cwritef(loglevel::error, "*** Error : the first line must name the gene column, the description column and "
                            "the experiments.\n");
            fail();
            return false;
        }
        atypestr = header[0].substr(0, 255);
        // The file's columns: those of its lines, which hold no description column in a matrix.
        const uint32_t columns = uint32_t(header.size()) - nodescription;
        measures = uint32_t(header.size()) - 2;
        cwritef(LOGTEAL, "%u columns in file, assuming %u expression data per item.\n", columns, measures);
        if (measures > MAXMEASURES) {
            cwritef(loglevel::error, "There are more measures than the maximum of %u.\n", MAXMEASURES);
            fail();
            return false;
        }
        for (uint32_t j = 0; j < measures; ++j) {
            free(attribname[j]);
            attribname[j] = copytext(header[j + 2], header[j + 2].size());
            if (!attribname[j]) {
                message(0, "Can't allocate attribname[].");
                fail();
                return false;
            }
        }
        nbrmeasures = measures;
        NORMALIZEDATA = measures < 3 ? 0 : mean1norm;
        if (handover)
            handover->nbrmeasures = measures;
        return true;
    }

    // The data lines, a batch at a time: cut and read on every core, then
    // kept in file order. False when the read ends without a data set.
    bool readlines()
    {
        // Without any transformation the working values are the values as
        // read to the bit (see workingvalues), and one row holds both.
        const bool asread = !logfirst && !mean0norm && !sum1norm && !mean1norm;
        if (!handover && !opengenestore(spath, lines.consumed(), ahead.size(), measures, asread)) {
            // The store has said why (memory), or the read was interrupted: no vaguer reason follows.
            interrupted();
            core.readfailureshown = true;
            return false;
        }
        for (uint32_t i = 0; i < nbrgsp && gspclassif; ++i)
            if (gspclassif[i].genename)
                classified.emplace(gspclassif[i].genename, i);
        const lineparser parser{measures, logfirst && !classmarker, handover != nullptr, classified, tailcells,
                                weighdescriptions};
        logvalues = parser.logvalues;
        commentsbefore = lines.comments();
        bool more = true, stop = false;
        while (more && !stop) {
            if (interrupted())
                return false;
            const uint32_t batch = takebatch(more);
            parsebatch(parser, batch);
            stored.assign(batch, nullptr);
            for (const uint32_t i : opened) {
                parsed[i].openquote = true;
                if (joins.unclosed++ == 0)
                    joins.firstunclosed.assign("gene ").append(parsed[i].name);
            }
            for (uint32_t i = 0; i < batch && !stop; ++i) {
                const outcome t = keepline(i);
                if (t == outcome::failed)
                    return false;
                stop = t == outcome::full;
            }
            if (!handover)
                fillrows(batch);
        }
        return true;
    }

    // The next batch of data lines, their quoted line breaks joined, into
    // text: line i from starts[i] to starts[i + 1]. more: false at the end.
    uint32_t takebatch(bool& more)
    {
        text.clear();
        starts.assign(1, 0);
        opened.clear();
        uint32_t batch = 0;
        std::string_view line;
        while (batch < LINEBATCH && (more = nextline(line))) {
            const bool maybetail = tailwindow > 0;
            tailwindow -= maybetail;
            if (line.empty() || (isblankstart(line[0]) && csvblankline(line.data(), line.data() + line.size())))
                continue;
            if (line[0] == ',' || ((line[0] == '"' || isblankstart(line[0])) && nameless(line))) {
                ++cellcounts.nonames;
                continue;
            }
            if (maybetail && csvquotetail(line.data(), line.data() + line.size())) {
                // The rest of a cell whose start was read as a line of its own: no gene.
                if (joins.tails++ == 0)
                    joins.firsttail = celltext(csvcellat(line.data(), line.data() + line.size()));
                tailwindow = 0;
                continue;
            }
            if (endsinquotes(line)) {
                if (!wholeline(line, joined))
                    opened.push_back(batch);
                appendline(joined);
            } else {
                appendline(line);
            }
            starts.push_back(text.size());
            ++batch;
        }
        return batch;
    }

    // A data line into the batch's text; without descriptions in the file,
    // an empty one after the gene's name.
    void appendline(std::string_view line)
    {
        if (!nodescription) {
            text.append(line);
            return;
        }
        const char* const end = line.data() + line.size();
        const char* next = csvcellat(line.data(), end).next;
        const size_t name = next ? size_t(next - 1 - line.data()) : line.size();
        text.append(line.substr(0, name)).append(",,", next ? 2 : 1).append(line.substr(std::min(name + 1, line.size())));
    }

    void parsebatch(const lineparser& parser, uint32_t batch)
    {
        // Grown to the largest batch only, so that a short file costs little.
        const size_t batchvalues = size_t(batch) * measures;
        if (values.size() < batchvalues) {
            values.resize(batchvalues);
            data.resize(batchvalues);
            counts.resize(batchvalues);
        }
        if (parsed.size() < batch)
            parsed.resize(batch);
        parallelparts(batch, 64, [&](size_t b, size_t e, size_t) {
            double x[MAXMEASURES];
            for (size_t i = b; i < e; ++i) {
                parsed[i] = parsedline();
                const size_t at = i * measures;
                parser.parse(std::string_view(text).substr(starts[i], starts[i + 1] - starts[i]), parsed[i],
                             &values[at], &data[at], &counts[at], x);
            }
        });
    }

    // Line i of the batch: counted, then rejected or kept as gene k.
    outcome keepline(uint32_t i)
    {
        const parsedline& p = parsed[i];
        // What a quote never closed swallowed cannot be told apart: the line is left out (joins tells it).
        if (p.openquote)
            return outcome::goon;
        fit.second.add(p.descriptionclass);
        cellcounts.addunreadable(p.unreadable, p.name, header[p.firstunreadable + 2]);
        cellcounts.addpastmark(p.pastmark, p.name, header[p.firstpastmark + 2]);
        if (p.shortrow)
            cellcounts.addshort(p.name);
        if (p.longrow)
            cellcounts.addlong(p.name);
        if (p.reason) {
            if (r < MAXREPORTED) {
                cwritef(loglevel::warning, "Rejected: %.*s ", int(p.name.size()), p.name.data());
                cwritef(loglevel::warning, "%s", reasontext(p.reason));
            } else if (r == MAXREPORTED) {
                cwritef(loglevel::warning, "*** Warning : more than 20 genes were rejected.\n");
            }
            ++r;
            nonpositive += p.reason == 8;
            return outcome::goon;
        }
        const outcome t = handover ? handoverline(i) : storeline(i);
        if (t != outcome::goon)
            return t;
        if (p.classrec >= 0)
            gspclassif[p.classrec].geneindex = int32_t(k);
        ++k;
        return outcome::goon;
    }

    outcome handoverline(uint32_t i)
    {
        if (k >= maxitems2read) {
            cwritef(loglevel::warning, "Data beyond %u-th item ignored.\n", maxitems2read);
            return outcome::full;
        }
        if (k == handovercapacity && !growhandover(*handover, handovercapacity)) {
            message(0, "Can't allocate genedata[].");
            dropext();
            return outcome::failed;
        }
        const parsedline& p = parsed[i];
        const float* const linevalues = &values[size_t(i) * measures];
        float* g = newarray<float>(measures);
        char* orf = copytext(p.name, MAXNAMELEN);
        char* desc = copytext(p.description, MAXNAMELEN);
        if (!g || !orf || !desc) {
            free(g), free(orf), free(desc);
            message(0, "Can't allocate genedata[].");
            dropext();
            return outcome::failed;
        }
        for (uint32_t j = 0; j < measures; ++j)
            g[j] = linevalues[j] == MISSINGVALUE || !logvalues ? linevalues[j]
                                                              : float(std::log(double(linevalues[j])));
        handover->genedata[k] = g;
        handover->orfs[k] = orf;
        handover->names[k] = desc;
        handover->nbrgenes = k + 1;
        return outcome::goon;
    }

    outcome storeline(uint32_t i)
    {
        if (k >= MAXOBJDATA) {
            cwritef(loglevel::warning, "Data beyond %u-th item ignored.\n", MAXOBJDATA);
            return outcome::full;
        }
        const parsedline& p = parsed[i];
        const uint32_t* const linecounts = &counts[size_t(i) * measures];
        // The gene's record, texts and rows lie in the gene store.
        bool complete = true;
        for (uint32_t j = 0; j < measures && !classmarker; ++j)
            complete = complete && linecounts[j] != 0;
        genexptype* g = genestorerecord(p.name.data(), std::min<size_t>(p.name.size(), MAXNAMELEN),
                                        p.description.data(), std::min<size_t>(p.description.size(), MAXNAMELEN),
                                        complete);
        if (!g) {
            // The genes kept so far form the data set.
            cwritef(loglevel::error, "Can't allocate objdata[%u].\n", k);
            return outcome::full;
        }
        // The rows are filled by fillrows, on every core.
        stored[i] = g;
        g->weight = 1.0f;
        if (!classmarker && sum1norm && !mean0norm)
            g->total = p.total;
        putgenexp(k, g);
        return outcome::goon;
    }

    // Writing the rows is also their first touch: the pages are made on
    // every core rather than one at a time on this one.
    void fillrows(uint32_t batch)
    {
        parallelparts(batch, 32, [&](size_t b, size_t e, size_t) {
            for (size_t i = b; i < e; ++i) {
                genexptype* g = stored[i];
                if (!g)
                    continue;
                const size_t at = i * measures;
                memcpy(g->origdata, &values[at], measures * sizeof(float));
                if (classmarker)
                    continue;
                if (g->data != g->origdata)
                    memcpy(g->data, &data[at], measures * sizeof(float));
                if (g->count != genestoreallones())
                    memcpy(g->count, &counts[at], measures * sizeof(uint32_t));
            }
        });
    }

    // The genes of the data set: all those read, or as many as may be kept
    // when the user chose which.
    uint32_t keptgenes()
    {
        uint32_t genes = k;
        if (!handover && k > maxitems2read) {
            reducegenes(askreduction(), k, measures);
            genes = maxitems2read;
        }
        if (handover) {
            handover->nbrgenes = k;
            core.setobjcount(0);
        } else {
            core.setobjcount(genes);
        }
        return genes;
    }

    // What was read and what was not; 1 when a data set was read.
    char finish(uint32_t genes)
    {
        if (lines.toolong()) {
            message(0, "%s has a line without an end in %u MB: it is no data file.", spath.c_str(),
                    unsigned(linereader::longestline >> 20));
            core.readfailureshown = true;
            return fail();
        }
        file.reset();
        cellcounts.nonames += uint32_t(lines.comments() - commentsbefore);
        cwritef(LOGTEAL, "%u gene expression data read in.\n", genes);
        const std::string warnings = fit.descriptionswarning() +
                                     csvcountwarnings(cellcounts, measures, "they were rejected as incomplete",
                                                      "it was rejected as incomplete") +
                                     csvjoinwarnings(joins);
        if (!warnings.empty())
            cwritef(loglevel::warning, "%s", warnings.c_str());
        core.rejecttotal = r;
        if (nonpositive == 1)
            cwritef(loglevel::warning, "*** Warning : 1 gene whose values sum to 0 or less was rejected: it cannot be "
                                       "divided by its sum.\n");
        else if (nonpositive > 0)
            cwritef(loglevel::warning,
                    "*** Warning : %u genes whose values sum to 0 or less were rejected: they cannot be divided by "
                    "their sum.\n",
                    nonpositive);
        if (r > 0) {
            cwritef(loglevel::warning,
                    r == 1 ? "*** Warning : %u gene was rejected.\n" : "*** Warning : %u genes were rejected.\n", r);
            message(0,
                    "Warning: of the %u ORFs received,\n%u %s rejected because of\nincompatible data.\nSee Log "
                    "Window for details.",
                    genes + r, r, r == 1 ? "was" : "were");
        }
        // No gene is no data set, whatever number of clusters is asked.
        if (genes == 0) {
            message(0, "No valid data found in the file.");
            core.readfailureshown = true;
            return fail();
        }
        if (nbrofkmeans > genes)
            nbrofkmeans = genes;
        if (useeuclidean)
            NORMALIZEDATA = 0;
        setexperimentattributes(atypestr);
        return 1;
    }

    chipcore& core;
    const std::string& spath;
    brenchipdatatype** ext;
    fileptr file;
    char readmode = 0;
    uint32_t tailcells = 0;  // the cells ending the lines that are no experiment
    bool nodescription = false;  // the lines hold no description: an empty one is read before their values
    csvheaderfit fit{{}};        // which columns the header names; its second column weighed as the lines are read
    bool weighdescriptions = false;
    linereader lines;

    brenchipdatatype* handover = nullptr;
    uint32_t handovercapacity = 0;

    // Lines read ahead while a quoted cell's end was sought, handed out next.
    std::deque<std::string> ahead;
    std::string held, joined;
    // What joining lines did, told as the dataset tools tell it.
    csvjoins joins;
    // Lines left in which a quote left open on an earlier line may close.
    size_t tailwindow = 0;

    std::vector<std::string> header;
    std::string atypestr;
    uint32_t measures = 0;
    bool logvalues = false;
    std::unordered_map<std::string_view, uint32_t> classified;

    // The batch: its text, the lines with a quote never closed, what each
    // line holds, its values and the record each line gave.
    std::string text;
    std::vector<size_t> starts;
    std::vector<uint32_t> opened;
    std::vector<parsedline> parsed;
    std::vector<float> values, data;
    std::vector<uint32_t> counts;
    std::vector<genexptype*> stored;

    uint32_t k = 0;            // genes kept
    uint32_t r = 0;            // genes rejected
    uint32_t nonpositive = 0;  //   of which for a sum of values <= 0
    // Cells that could not be read (the first one's gene and experiment), rows
    // with fewer or more cells than the header has experiments, and lines
    // without a gene name: comments (';'), an empty or blank first cell.
    csvreadcounts cellcounts;
    size_t commentsbefore = 0;
};

} // namespace

char chipcore::readcsvdata(const char* path, brenchipdatatype** ext, char mode)
{
    usenoise = 1;
    rejecttotal = 0;
    const std::string spath = path ? path : "";
    const size_t slash = spath.rfind('/');
    datafilename = slash == std::string::npos ? spath : spath.substr(slash + 1);
    datafolder = slash == std::string::npos ? std::string() : spath.substr(0, slash);

    if (!takerunparameters(*this))
        return 0;
    allowNAs = instgmixcorr ? 0 : 1;

    readfailureshown = false;
    if (!plainfile(*this, spath))
        return 0;
    fileptr file(fopen(spath.c_str(), "rb"), fclose);
    if (!file) {
        message(0, "Can't open %s on reading.", spath.c_str());
        readfailureshown = true;
        return 0;
    }
    csvdatareader reader(*this, spath, ext, std::move(file));
    return reader.read(mode);
}
