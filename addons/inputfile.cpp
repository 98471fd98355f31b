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
#include "model/data/csvtext.h"
#include "model/data/dataset.h"
#include "model/distance/chipindi.h"
#include "model/hooks/windowhooks.h"
#include "model/instance/chipinstance.h"
#include "model/instance/params.h"
#include "views/classmarking/maincontrol.h"
#include "views/clusterwindow.h"
#include "views/rawpane.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Powers of ten exact in double precision.
constexpr double kTens[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                              1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// printf's "%.6g" of a float through to_chars (slow but exact for every value).
size_t generalslow(double x, char* out)
{
    const auto r = std::to_chars(out, out + 16, x, std::chars_format::general, 6);
    return size_t(r.ptr - out);
}

// printf's "%.6g" of a float: its six significant digits found with one
// exact power of ten and one rounding of the product, whose error (at most
// 2^-53 relative) cannot move a digit unless the product lies next to a
// half; those values, and those beyond the exact powers, go through to_chars.
size_t general6(float v, char* out)
{
    const double x = double(v);
    if (x == 0.0 || !std::isfinite(x))
        return generalslow(x, out);
    const double a = std::fabs(x);
    // The decimal exponent from the float's binary one (floor(e2 log10 2),
    // off by one at most: the loop mends it); subnormals go the slow way.
    uint32_t bits;
    memcpy(&bits, &v, sizeof bits);
    const int e2 = int((bits >> 23) & 0xFF) - 127;
    if (e2 == -127)
        return generalslow(x, out);
    int e = (e2 * 78913) >> 18;
    double y = 0;
    for (int tries = 0; tries < 3; ++tries) {
        const int k = 5 - e;
        if (k > 22 || k < -22)
            return generalslow(x, out);
        y = k >= 0 ? a * kTens[k] : a / kTens[-k];
        if (y < 99999.5)
            --e;
        else if (y >= 1000000.0)
            ++e;
        else
            break;
    }
    if (y < 99999.5 || y >= 1000000.0)
        return generalslow(x, out);
    const double below = std::floor(y);
    const double frac = y - below;
    if (std::fabs(frac - 0.5) < 1e-9)
        return generalslow(x, out);
    uint32_t r = uint32_t(below) + (frac > 0.5 ? 1 : 0);
    if (r == 1000000) {  // rounded up to the next power of ten
        r = 100000;
        ++e;
    }
    char digits[6];
    for (int i = 5; i >= 0; --i, r /= 10)
        digits[i] = char('0' + r % 10);
    int last = 5;  // trailing zeros go
    while (last > 0 && digits[last] == '0')
        --last;
    char* p = out;
    if (x < 0)
        *p++ = '-';
    if (e >= -4 && e < 6) {
        if (e >= 0) {
            for (int i = 0; i <= e; ++i)
                *p++ = digits[i];
            if (last > e) {
                *p++ = '.';
                for (int i = e + 1; i <= last; ++i)
                    *p++ = digits[i];
            }
        } else {
            *p++ = '0';
            *p++ = '.';
            for (int i = 0; i < -e - 1; ++i)
                *p++ = '0';
            for (int i = 0; i <= last; ++i)
                *p++ = digits[i];
        }
    } else {
        *p++ = digits[0];
        if (last > 0) {
            *p++ = '.';
            for (int i = 1; i <= last; ++i)
                *p++ = digits[i];
        }
        *p++ = 'e';
        *p++ = e < 0 ? '-' : '+';
        const int m = e < 0 ? -e : e;
        if (m >= 100)
            *p++ = char('0' + m / 100);
        *p++ = char('0' + m / 10 % 10);
        *p++ = char('0' + m % 10);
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

class Writer {
public:
    explicit Writer(BHString& text) : text(text) {}

    void open(const char* tag) { text.appendf("<%s>\n", tag); }
    void close(const char* tag) { text.appendf("</%s>\n", tag); }
    void line(const char* s)
    {
        text.append(s);
        text.append("\n");
    }

    // One profile's values with the separator between them, then a line feed;
    // a missing array reads as missing values.
    static void values(std::string& out, const float* v, char separator)
    {
        // Written in place: room for the widest cells, cut back after.
        const size_t at = out.size();
        out.resize(at + size_t(nbrmeasures) * 17 + 1);
        char* p = out.data() + at;
        for (uint32_t j = 0; j < nbrmeasures; ++j) {
            if (j)
                *p++ = separator;
            p += inputvaluetext(v ? v[j] : MISSINGVALUE, p);
        }
        *p++ = '\n';
        out.resize(size_t(p - out.data()));
    }
    void values(const float* v, char separator)
    {
        row.clear();
        values(row, v, separator);
        text.append(row.data(), row.size());
    }

    // n lines, line i written by line(i, out): formatted in parts on the
    // work threads, each part into a text of its own, then appended in
    // order, so that the text is the same on any number of threads.
    template <class Line>
    void lines(uint32_t n, Line line)
    {
        constexpr size_t grain = 256;
        std::vector<std::string> parts(partcount(n, grain));
        parallelparts(n, grain, [&](size_t b, size_t e, size_t p) {
            std::string& out = parts[p];
            out.reserve((e - b) * (size_t(nbrmeasures) * 10 + 32));
            for (size_t i = b; i < e; ++i)
                line(uint32_t(i), out);
        });
        size_t total = 0;
        for (const std::string& part : parts)
            total += part.size();
        text.reserve(total);
        for (const std::string& part : parts)
            text.append(part.data(), part.size());
    }

    // A value section: one row per gene of the array `field` picks.
    template <class Field>
    void valuesection(const char* tag, const Source& s, Field field)
    {
        open(tag);
        if (s.guarded())
            lines(s.genes, [&](uint32_t i, std::string& out) {
                const genexptype* g = s.gene(i);
                values(out, g ? field(*g) : nullptr, '\t');
            });
        close(tag);
    }

    BHString& text;
    std::string row;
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
        w.lines(s.genes, [&](uint32_t i, std::string& row) {
            const genexptype* g = s.gene(i);
            appendcsvtext(row, orf(g));
            row.push_back(',');
            appendcsvtext(row, description(g));
            row.push_back(',');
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
        // The figures come from the solution one gene after another (it keeps
        // per-thread state); only their text is made on the work threads.
        x->preparegetgenesolutiondata();
        std::vector<genesoldatatype> figures(s.genes, genesoldatatype{});
        for (uint32_t i = 0; i < s.genes; ++i)
            if (x->objgroup[i] < x->groupslots)
                x->getgenesolutiondata(&figures[i], i);
        w.lines(s.genes, [&](uint32_t i, std::string& out) {
            const genesoldatatype& r = figures[i];
            char line[160];
            const int n = snprintf(line, sizeof line, "%.4f\t%.4f\t%.4f\n", r.indist, r.outdist, 100.0 * r.fit);
            out.append(line, size_t(n > 0 ? std::min(n, int(sizeof line) - 1) : 0));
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
    if (instgmixcost && instgmixfast)
        t.append("FastGauss ");
    t.appendf("%s\n", distname && distname[disttype] ? distname[disttype] : "");
    if (instgmixcorr)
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

int FillInputStream(const char* keywords, BHString* text)
{
    individual* best = currentbestindi;
    if (!best) {
        message(-1, "NO INDI");
        return 1;
    }
    if (!text)
        return 0;
    const char* k = keywords ? keywords : "";
    Source s;
    s.best = best;
    s.clustering = dynamic_cast<chipindi*>(best);
    s.genes = s.clustering ? s.clustering->nbrobj : 0;
    Writer w(*text);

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
