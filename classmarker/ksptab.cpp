// A page's section of a class-marking project read into a ksptab: each key
// and array checked for what a page of the loaded data can take, the
// warnings of a file of an earlier version logged as the file is read.
#include "classmarker/ksptab.h"

#include "classmarker/cmpages.h"
#include "classmarker/kspsection.h"
#include "engine/report.h"
#include "engine/tagtext.h"
#include "model/data/dataset.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The whole-number keys a page cannot do without, with their ranges.
struct requiredkey {
    const char* key;
    // A pointer to member, so that one loop in settings() can fill a different field of the ksptab
    // for each row of the table.
    int32_t ksptab::*field;
    long lo, hi;
};
// nbrmarks and nbrclass have to be among these keys: settings() uses them right after the loop as
// limits for other keys, and the array readers size their arrays by them.
constexpr requiredkey requiredkeys[] = {
    {"nbrmarks", &ksptab::nbrmarks, 0, INT32_MAX},
    {"hasvalidationtag", &ksptab::hasvalidationtag, INT32_MIN, INT32_MAX},
    {"curvemode", &ksptab::curvemode, 0, 127},
    {"tablemode", &ksptab::tablemode, 0, 127},
    {"cantrain", &ksptab::cantrain, 0, 127},
    {"cancompute", &ksptab::cancompute, 0, 127},
    {"iscomputed", &ksptab::iscomputed, 0, 127},
    {"dispmode", &ksptab::dispmode, 0, 127},
    {"curshownclagrp", &ksptab::curshownclagrp, INT32_MIN, INT32_MAX},
    {"curshownsubgroup", &ksptab::curshownsubgroup, INT32_MIN, INT32_MAX},
    {"maxminstate", &ksptab::maxminstate, 0, 127},
    {"oldvertpos", &ksptab::oldvertpos, INT32_MIN, INT32_MAX},
    {"noflinklines", &ksptab::noflinklines, 0, MAXRUNCLASSES},
    {"vframepos0", &ksptab::vframepos0, INT32_MIN, INT32_MAX},
    {"vframepos1", &ksptab::vframepos1, INT32_MIN, INT32_MAX},
    {"nbrclass", &ksptab::nbrclass, 1, MAXPAGECLASSES},
    {"nbrclassifs", &ksptab::nbrclassifs, 0, MAXPAGECLASSES},
    {"tcTask", &ksptab::tcTask, INT32_MIN, INT32_MAX},
    {"allownegs", &ksptab::allownegs, 0, 127},
    {"allowmultis", &ksptab::allowmultis, 0, 127},
    {"stoprefineonok", &ksptab::stoprefineonok, 0, 127},
    {"didrefine", &ksptab::didrefine, 0, 127},
    {"selectx", &ksptab::selectx, INT32_MIN, INT32_MAX},
    {"selecty", &ksptab::selecty, INT32_MIN, INT32_MAX},
    {"selectz", &ksptab::selectz, INT32_MIN, INT32_MAX},
    {"showpcaaxiscb", &ksptab::pcastate, 0, 1},
    {"showpointscb", &ksptab::pointsstate, 0, 1},
    {"showhullscb", &ksptab::hullsstate, 0, 1},
    {"showlegendcb", &ksptab::legendstate, 0, 1},
};

// The parts of one page's section, each read in turn.
class tabreader {
public:
    // M is the number of samples and genes the number of genes in the loaded data; they bound the
    // per-sample arrays and the markers' gene numbers. The section reader is held by reference and
    // must outlive this object.
    tabreader(kspsection& s, int M, uint32_t genes) : s(s), M(M), genes(genes) {}
    bool settings(ksptab& k);
    bool runfilter(ksptab& k);
    bool view(ksptab& k);
    bool samplearrays(ksptab& k);
    bool classgroups(ksptab& k);
    bool markers(ksptab& k);

private:
    // A threshold of the run's filter: earlier files kept six decimals of it.
    bool threshold(const char* key, cmkeptthreshold& span)
    {
        double d = 0;
        // number() is used rather than real() because an infinite threshold is acceptable here;
        // only nan is refused, just below.
        if (!s.number(key, d))
            return false;
        if (std::isnan(d))
            return s.bad("%s is not a number", key);
        // Past single precision (an earlier version's "inf" from a ceiling of
        // 1e39 among them) is no limit, as the parameter file takes it.
        span = cmthresholdspan(s.value(key), cmthresholdvalue(d));
        return true;
    }
    bool markerrows(ksptab& k);
    void attributenames(ksptab& k);

    kspsection& s;
    const int M;
    const uint32_t genes;
};

// The page's single values: its run's outcome, layout and marker settings.
bool tabreader::settings(ksptab& k)
{
    // Optional: hasalgversion tells an absent key from an empty one. The value is read in place
    // with the following lines after it, so it is cut at the first line end.
    if (const char* v = s.value("algversion")) {
        k.hasalgversion = true;
        k.algversion.assign(v, strcspn(v, "\r\n"));
    }
    if (!s.real("maxvalidation", k.maxvalidation))
        return false;
    // An absent or out-of-range validgenes is no reason to refuse the file: it becomes -1 and a
    // warning is logged.
    if (!s.withdefault("validgenes", k.validgenes, -1, INT32_MAX)) {
        k.validgenes = -1;
        s.warn("*** Warning : validgenes not accessible Tab %d\n", s.tab);
    }
    // Stops at the first key that is missing or out of range, so the log names one reason and the
    // later fields keep their earlier values.
    for (const requiredkey& r : requiredkeys)
        if (!s.integer(r.key, k.*r.field, r.lo, r.hi))
            return false;
    // Must follow the loop above, which has read nbrmarks: a page with 20 markers may declare at
    // most 20 sub-groups.
    if (!s.integer("maxnbrsubgroups", k.maxnbrsubgroups, 0, std::max(k.nbrmarks, 0)))
        return false;
    // Also depends on the loop: with nbrclass 3, the values 0 to 2 name a class, and -1 is
    // accepted besides.
    if (!s.integer("selclass", k.selclass, -1, k.nbrclass - 1))
        return false;
    if (!s.real("slidex", k.slidex) || !s.real("slidey", k.slidey) || !s.real("quality", k.quality))
        return false;
    // Cell sizes within their sliders' range: a heat map is drawn with them.
    k.slidex = std::clamp(k.slidex, 1.0f, 50.0f), k.slidey = std::clamp(k.slidey, 1.0f, 50.0f);
    // Older projects lack these; their pages keep a fresh page's values.
    if (s.value("minvalidation") && !s.real("minvalidation", k.minvalidation))
        return false;
    // The key is looked up first because real() would log and refuse an absent one; a key that is
    // present must still hold a finite number.
    if (s.value("avgvalidation") && !s.real("avgvalidation", k.avgvalidation))
        return false;
    // Read as signed numbers from 0 up, so the conversion to the unsigned fields below cannot
    // change them.
    int32_t lo = 0, hi = 0;
    if (!s.integer("minmarks", lo, 0, INT32_MAX) || !s.integer("maxmarks", hi, 0, INT32_MAX))
        return false;
    k.minmarks = uint32_t(lo), k.maxmarks = uint32_t(hi);
    // The comma puts both the warning and the reset to -1 under the if.
    if (!s.withdefault("usekNN", k.usekNN, 0, 127))
        s.warn("*** Warning : Missing use KNN value for tab %d\n", s.tab), k.usekNN = -1;
    return true;
}

// The filter of the run (the Master's is the window's).
bool tabreader::runfilter(ksptab& k)
{
    // The presence of this key decides whether the section is taken to hold a filter at all.
    // Without it the result is still true, as a missing filter does not refuse the file.
    if (!s.value("loghasbeenused")) {
        // Only tab 0 gets fixed defaults here. Another tab's thresholds stay as the caller's
        // ksptab had them, which in a fresh one is 1e30, the mark for "not in the file".
        if (s.tab == 0) {
            k.ceiling = {16000, 16000, 16000}, k.floor = {-16000, -16000, -16000};
            k.mindiff = k.minratio = {0, 0, 0};
            k.rejectNAData = k.loghasbeenused = 0;
            s.warn("*** Warning : Master Filter Parameters not accessible\n");
        } else {
            s.warn("*** Warning : Additional Run Parameters not accessible for tab %d\n", s.tab);
        }
        return true;
    }
    if (!s.integer("loghasbeenused", k.loghasbeenused, -1, 1))
        return false;
    // From here on a filter is present, so a missing rejectNAData alone falls back to 0 with a
    // warning, while a missing threshold below refuses the file.
    if (!s.withdefault("rejectNAData", k.rejectNAData, -1, 1)) {
        k.rejectNAData = 0;
        if (s.tab == 0)
            s.warn("*** Warning : Misssing rejectNA for master\n");
        else
            s.warn("*** Warning : Misssing rejectNA for slave %d\n", s.tab);
    }
    return threshold("uppervalthres", k.ceiling) && threshold("lowervalthres", k.floor) &&
           threshold("minabsolutevar", k.mindiff) && threshold("minrelativevar", k.minratio);
}

// The 3-D view's place and the boxes the page shows ticked.
bool tabreader::view(ksptab& k)
{
    if (!s.real("dscreen", k.dscreen) || !s.real("teta1", k.teta[0]) || !s.real("teta2", k.teta[1]) ||
        !s.real("teta3", k.teta[2]) || !s.real("normaxintensity", k.nor[0]) || !s.real("norminintensity", k.nor[1]) ||
        !s.real("norhomot", k.nor[2]) || !s.real("norabsmaxintensity", k.nor[3]))
        return false;
    // Both tick boxes may be absent; -1 then records that the file gave no usable state, which
    // neither 0 nor 1 could tell.
    if (!s.withdefault("showassigned", k.showassigned, 0, 1))
        s.warn("*** Warning : missing assigned check value\n"), k.showassigned = -1;
    if (!s.withdefault("showunusedcb", k.showunused, 0, 1))
        s.warn("*** Warning : missing show unused check value Tab %d\n", s.tab), k.showunused = -1;
    return true;
}

// Per-sample and per-class arrays.
bool tabreader::samplearrays(ksptab& k)
{
    // settings() has already held nbrclass to at least 1, so the class arrays below are not empty
    // and selclass and assignedclass share the same upper limit, C - 1.
    const int C = k.nbrclass;
    if (k.hasvalidationtag && !s.ints("validationtag", M, k.validationtag, -128, 127))
        return false;
    // begclass has one entry more than there are classes; the last one closes the final class and
    // must equal M.
    if (!s.ints("begclass", C + 1, k.begclass, 0, M) || !s.ints("islinked", C, k.islinked, INT32_MIN, INT32_MAX) ||
        !s.ints("curstate", C, k.curstate, -128, 127) || !s.ints("isused", C, k.isused, -128, 127) ||
        !s.ints("ispersonvisible", M, k.ispersonvisible, -128, 127) || !s.reals("validationval", M, k.validationval) ||
        !s.ints("assignedclass", M, k.assignedclass, -1, C - 1) || !s.ints("classes2c", C, k.classes2c, -1, C - 1))
        return false;
    // Which set-aside samples the filter alone set aside: files before it tell nothing.
    if (s.arraysize("novarianceaside") > 0 &&
        !s.ints("novarianceaside", M, k.novarianceaside, 0, 1))
        return false;
    if (k.begclass[0] != 0 || k.begclass[size_t(C)] != M)
        return s.bad("begclass does not run from 0 to %d", M);
    // Together with the end checks above, this makes begclass a rising division of the samples.
    // With M 10 and three classes, 0, 4, 4, 10 passes, equal neighbours being allowed, while 0, 6,
    // 4, 10 is refused at class 1.
    for (int c = 0; c < C; ++c)
        if (k.begclass[size_t(c)] > k.begclass[size_t(c) + 1])
            return s.bad("begclass falls at class %d", c);
    const std::string names = s.arrayname("classname");
    for (int c = 0; c < C; ++c) {
        const char* v = s.member(names, c);
        if (!v)
            return s.bad("%s lacks member %d", names.c_str(), c);
        // Names are appended, so k must come in with an empty classname for the positions to match
        // the classes.
        k.classname.emplace_back(v);
    }
    return true;
}

// Class groups: members run on through the array.
bool tabreader::classgroups(ksptab& k)
{
    const int K = k.nbrmarks;
    const std::string grp = s.arrayname("clagrp");
    // Taken in one pass by allmembers(), since this array's declared size counts groups while its
    // lines also include the sub-groups.
    const std::vector<std::string> lines = s.allmembers(grp);
    size_t at = 0;
    // Groups and sub-groups share the position `at`: each group line is followed directly by its
    // own sub-group lines. Past the last line the result is null, which both readers below refuse.
    const auto next = [&]() { return at < lines.size() ? lines[at++].c_str() : nullptr; };
    for (int g = 0; g < k.nbrclassifs; ++g) {
        int32_t v[3];
        const char* line = next();
        // The three numbers are the group's first row, its last row and how many sub-group lines
        // follow.
        if (!line || LoadXInt(line, v, 3) < 0)
            return s.bad("%s lacks group %d", grp.c_str(), g);
        if (v[2] < 0 || v[2] > k.maxnbrsubgroups + 1)
            return s.bad("group %d holds %d sub-groups", g, v[2]);
        ksptab::group gr{v[0], v[1], {}};
        // A group may start no earlier than the row after the previous group's last one; gaps are
        // allowed. After a group with rows 0 to 4 the next must start at 5 or later.
        const int32_t floor = g == 0 ? 0 : k.groups.back().last + 1;
        // A last row one below the first is an empty group: 5 and 4 pass. The floor is tested
        // first, so v[0] is not negative by the time 1 is taken from it.
        if (v[0] < floor || v[1] < v[0] - 1 || v[1] >= K)
            return s.bad("group %d rows out of order", g);
        for (int sub = 0; sub < v[2]; ++sub) {
            int32_t r[2];
            const char* sl = next();
            if (!sl || LoadXInt(sl, r, 2) < 0)
                return s.bad("%s lacks a sub-group of group %d", grp.c_str(), g);
            // A sub-group lies within its group's rows and may be empty in the same way.
            if (r[0] < v[0] || r[1] > v[1] || r[1] < r[0] - 1)
                return s.bad("sub-group of group %d out of its rows", g);
            gr.subs.emplace_back(r[0], r[1]);
        }
        k.groups.push_back(std::move(gr));
    }
    // One value for each group, read only after all the groups have passed.
    return s.reals("clagrpmax", k.nbrclassifs, k.clagrpmax);
}

// Markers, their rows and the page's experiment names.
bool tabreader::markers(ksptab& k)
{
    const int K = k.nbrmarks;
    const std::string mk = s.arrayname("marks");
    // Compared with the array's declared size before marks is resized, so a marker count the array
    // does not claim to hold is refused without that allocation.
    if (K > s.arraysize("marks"))
        return s.bad("more markers than %s holds", mk.c_str());
    k.marks.resize(size_t(K));
    for (int m = 0; m < K; ++m) {
        const char* line = s.member(mk, m);
        if (!line)
            return s.bad("%s lacks member %d", mk.c_str(), m);
        markertype& x = k.marks[size_t(m)];
        // Starts at -1, which the range check below refuses, so a gene number that was not filled
        // in cannot pass for gene 0.
        long gene = -1;
        if (LoadOneMarker(&x, line, &gene) != 0)
            return s.bad("marker %d has fewer than eight fields", m);
        if (!std::isfinite(x.signoise))
            return s.bad("marker %d has no finite signal-to-noise", m);
        if (gene < 0 || gene >= long(genes))
            return s.bad("marker %d names gene %ld", m, gene);
        // -1 is accepted beside the page's own classes, 0 to nbrclass - 1.
        for (int32_t c : x.classes)
            if (c < -1 || c >= k.nbrclass)
                return s.bad("marker %d names class %d", m, c);
    }
    // A bad value in the rows refuses the file, whereas missing rows or experiment names only log
    // a warning; attributenames() therefore returns nothing.
    if (!markerrows(k))
        return false;
    attributenames(k);
    return true;
}

// The markers' rows of values; a file of an older version lacks them and
// the page takes the data's.
bool tabreader::markerrows(ksptab& k)
{
    const int K = k.nbrmarks;
    const std::string rows = s.arrayname("marksdata");
    // Filled beforehand, so a column that LoadXFloat leaves unwritten holds MISSINGVALUE.
    k.marksdata.assign(size_t(K) * size_t(M), MISSINGVALUE);
    int read = 0;
    for (; read < K; ++read) {
        const char* line = s.member(rows, read);
        if (!line)
            break;
        // The rows lie end to end, M values each: with M 10, marker 2 starts at position 20.
        float* row = &k.marksdata[size_t(read) * size_t(M)];
        LoadXFloat(line, row, M);
        for (int j = 0; j < M; ++j)
            if (!std::isfinite(row[j]))
                return s.bad("%s member %d holds a value that is not a finite number", rows.c_str(), read);
    }
    // All or nothing: one missing row drops the rows already read, so marksdata is either complete
    // or empty and its size alone tells which.
    if (read < K) {
        s.warn("*** Warning : Old File Version for Tab %d will be fixed on next save\n", s.tab);
        k.marksdata.clear();
    }
    return true;
}

void tabreader::attributenames(ksptab& k)
{
    const std::string attr = s.arrayname("tabattribname");
    for (int j = 0; j < M; ++j) {
        const char* v = s.member(attr, j);
        if (!v)
            break;
        k.tabattribname.emplace_back(v);
    }
    // The same rule as for the rows: fewer than M names leaves the list empty rather than partly
    // filled.
    if (int(k.tabattribname.size()) < M) {
        s.warn("*** Warning : Old File Version for Tab %d [2] will be fixed on next save\n", s.tab);
        k.tabattribname.clear();
    }
}


} // namespace

bool readksptab(BHString& section, int t, int M, uint32_t genes, ksptab& k)
{
    kspsection s(section, t);
    // Looked for before any array is read by name. The reason contains an array name from the
    // file, so it is passed through "%s" and not as the format itself.
    if (const std::string why = arrayproblem(section); !why.empty())
        return s.bad("%s", why.c_str());
    tabreader r(s, M, genes);
    // The order matters: settings() supplies nbrclass, nbrmarks and maxnbrsubgroups to the later
    // readers. A refusal leaves k partly filled, and since several lists are appended to, k should
    // be a fresh ksptab for each call.
    return r.settings(k) && r.runfilter(k) && r.view(k) && r.samplearrays(k) && r.classgroups(k) &&
           (k.nbrmarks <= 0 || r.markers(k));
}

bool peekrunfilter(BHString& section, int t, ksptab& k)
{
    kspsection s(section, t, false);
    // runfilter() reads keys only and uses neither the sample nor the gene count, so zeros serve
    // for both.
    return tabreader(s, 0, 0).runfilter(k);
}
