/*
 * Holds the sample filter and marker method parameters of a run as globals, and moves them between
 * the parameter file, the editor's texts and a project. Two tables give each parameter a number, a
 * file key and a default; the functions loop over them and switch on the number. Typed or loaded
 * text is checked by cmparamentry and stored by cmsetparamvalue, while defaults go straight to the
 * latter. A project may put its own filter in force; the file's filter is then set aside in
 * filefilter, and cmsaveparams writes that one until cmloadparams drops it.
 */
#include "classmarker/cmparams.h"

#include "classmarker/cmmethod.h"
#include "engine/bhstring.h"
#include "engine/clocale.h"
#include "engine/lineio.h"
#include "engine/report.h"
#include "engine/shellhost.h"
#include "engine/typednumber.h"
#include "model/data/dataset.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

// The starting values down to imposeokcompete equal the defaults in the tables below, so a default
// changed in one place has to change in the other.
uint8_t cmlogfirst = 1;
uint8_t cmallownas = 1;
float valceiling = 16000.0f;
float valfloor = 20.0f;
float valmindiff = 100.0f;
float valminratio = 2.0f;
uint8_t pearsonview = 1;
uint8_t stoprefineonok = 1;
float normcut = 0.0f;
uint8_t nokeepmarks = 1;
uint8_t imposeokcompete = 0;
uint8_t editingcmparams = 0;
uint8_t cmaskanalysis = 0;
// Texts of the method parameters, slot = number - 30, so 30 to 40 use slots 0 to 10 and a number
// above 61 would not fit. Each text is a heap copy owned by its slot, null until cmloadparams
// fills it.
char* cmparavals[32];

namespace {

const char helplog[] =
    "When set (Yes), all activity measurements are replaced by their logarithm after min/max correction and before "
    "any further processing. This is highly recommended when the measurements represent expression ratios.";
const char helpceiling[] = "When a reading exceeds this threshold, it is replaced by it.\nNote: genes with more than "
                           "half of readings replaced by a threshold are rejected.";
const char helpfloor[] =
    "When a reading is smaller than this threshold, it is replaced by it.\nNote 1: if the log-transformation is "
    "requested, a value smaller than or equal to zero is replaced by 1.0e-5.\nNote 2: genes with more than half of "
    "readings replaced by a threshold are rejected.";
const char helpmindiff[] = "Minimum difference between the smallest and the largest reading for a gene. If below, the "
                           "gene is rejected.\nNote: constant-expression genes are rejected regardless of this setting.";
const char helpminratio[] =
    "Minimum ratio between the smallest and the largest reading for a gene. If below, the gene is rejected.";
const char helpnorm[] = "Normalize readings in each gene to 0-mean and 1-norm across all samples for viewing.";

// The editor's refusal text (per task).
thread_local std::string refusal;

// The pointer returned stays good until the next refusal on the same thread, which overwrites the
// string behind it.
const char* refuse(std::string text)
{
    refusal = std::move(text);
    return refusal.c_str();
}

// Anything that does not begin with y or Y counts as No, the empty text included.
bool isyes(const char* t)
{
    return t[0] == 'y' || t[0] == 'Y';
}

const char* yesno(uint8_t flag)
{
    return flag ? "Yes" : "No";
}

// The old text is freed before the new one is copied, so `text` must not point into the slot's own
// string.
void settext(char*& slot, const char* text)
{
    free(slot);
    slot = kv_strdup(text);
}

// The values a project replaces as a set. The viewing normalization (pearsonview) is not among
// them and stays common to file and project.
struct filtervalues {
    uint8_t logfirst, allownas;
    float ceiling, floor, mindiff, minratio;
};

filtervalues filterinforce() { return {cmlogfirst, cmallownas, valceiling, valfloor, valmindiff, valminratio}; }

// The parameter file's filter while a project's own is in force.
std::optional<filtervalues> filefilter;

} // namespace

#define ROW(n, key, def, label, help, listed) {n, key, def, label, help, n, listed, 0, {0, 0}}
// The row numbered -1 ends every loop over the table. A row whose listed field is 0 is still read
// from the file and given its default, but cmsaveparams writes no line for it.
paramdefstr cmfilterparamdef[] = {
    ROW(21, "PARcmlogfirst", "Yes", "Log-transform data values", helplog, 1),
    ROW(24, "PARcmnoNAs", "No", "Reject data with N/A values", nullptr, 0),
    ROW(25, "PARvalceiling", "16000", "Upper value threshold", helpceiling, 1),
    ROW(26, "PARvalfloor", "20", "Lower value threshold", helpfloor, 1),
    ROW(27, "PARvalmindiff", "100", "Minimum absolute variation", helpmindiff, 1),
    ROW(28, "PARvalminratio", "2", "Minimum relative variation", helpminratio, 1),
    ROW(29, "PARnorm4view", "Yes", "Normalize data for viewing", helpnorm, 1),
    {-1, nullptr, nullptr, nullptr, nullptr, -1, 0, 0, {0, 0}},
};

// Rows are found by number or key, so their order (40 before 39) decides just the order of the
// lines saved. Numbers here must be 30 or more, because they index cmparavals after subtracting
// 30.
paramdefstr cmmethodparamdef[] = {
    ROW(30, "PARcmmarksperclass", "20", "Maximum number of markers per class",
        "How many genes at most should be used as markers of any single (set of) class(es).", 1),
    ROW(31, "PARcmminmarksperclass", "1", "Number of markers per couple",
        "How many genes should be used as markers to distinguish between pairs of co-marked classes.", 1),
    ROW(32, "PARcmmin2ord0", "0", "Min number of 2nd order per class couple",
        "The minimum number of 2nd order markers (2 classes against all others) to be retained per class couple.", 0),
    ROW(33, "PARcmstoprefineonok", "Yes", "Stop refine when ok",
        "Whether the refining of markers should stop when a perfect recognition of the samples is attained.", 0),
    ROW(34, "PARcmallownegs", "No", "Allow negative markers",
        "Whether genes DOWNregulated in a (set of) class(es) may be used as markers of that(those) class(es).", 0),
    ROW(35, "PARcmmulticlass", "Yes", "Allow multi-class markers",
        "Whether markers may discriminate more than one class against other class(es).", 1),
    ROW(36, "PARcmnormvote", "No", "Vote on normalized data",
        "Whether sample data should be normalized across the set of markers during voting.", 0),
    ROW(37, "PARcmnormcut", "0.0", "Cut-off percentage in normalization",
        "What percentage of least-performing genes should be cut off in one iteration of normalization.", 0),
    ROW(38, "PARcmnokeepmarks", "Yes", "Recreate markers in crossval",
        "Whether markers should be re-created from scratch at each round of cross-validation.", 0),
    ROW(40, "PARcmdokNNclassif", "No", "Use k-NN classification", "Perform k-NN classifications instead of voting.", 1),
    ROW(39, "PARcmimposeok", "No", "Impose right competition", "", 0),
    {-1, nullptr, nullptr, nullptr, nullptr, -1, 0, 0, {0, 0}},
};
#undef ROW

float cmthresholdvalue(double v) { return floatlimit(v); }

// Zero and negative settings become a tiny positive difference, so a gene whose readings are all
// equal (difference 0) still falls below the minimum.
float cmmindiffvalue(float v) { return v < 1e-10f ? 1e-10f : v; }

// Gives a text that reads back as the same float. 20 becomes "20.000000"; 1e-8 would print as
// "0.000000" and read back as 0, so it takes the second form, whose nine significant digits are
// enough to identify any float.
std::string cmthresholdtext(float value)
{
    char text[64];
    snprintf(text, sizeof text, "%f", double(value));
    // The reader takes a double and rounds it to single precision. From 1e9
    // on six decimals show digits nobody typed (3e38 as 39 of them).
    if (float(c_strtod(text, nullptr)) != value || std::fabs(value) >= 1e9f)
        snprintf(text, sizeof text, "%.9g", double(value));
    return text;
}

// Uses the caller's short format when nothing is lost by it. With "%.2f", 2 gives "2.00", but
// 100.125 gives "100.12", which reads back differently, so the longer "100.125000" is returned.
// The format must take exactly one double.
std::string cmparamtext(float value, const char* format)
{
    char text[64];
    snprintf(text, sizeof text, format, double(value));
    // The reader takes a double and rounds it to single precision.
    return float(c_strtod(text, nullptr)) == value ? text : cmthresholdtext(value);
}

// Stores without checking ranges; checks belong to cmparamentry. Null counts as empty, which sets
// numbers to 0 and flags to No. False means that the number has no parameter.
bool cmsetparamvalue(unsigned number, const char* text)
{
    if (!text)
        text = "";
    const double d = c_strtod(text, nullptr);
    const float f = float(d), t = cmthresholdvalue(d);
    // Counts are read as whole decimal numbers, stopping at the first character that is not a
    // digit: "2.7" gives 2.
    const uint32_t u = uint32_t(strtoul(text, nullptr, 10));
    switch (number) {
    case 21: cmlogfirst = isyes(text); break;
    // The key asks whether N/As are rejected, the variable whether they are allowed, so the answer
    // is turned round here and turned back in cmsaveparams.
    case 24: cmallownas = !isyes(text); break;
    case 25: valceiling = t; break;
    case 26: valfloor = t; break;
    case 27: valmindiff = cmmindiffvalue(t); break;
    case 28: valminratio = t; break;
    case 29: pearsonview = isyes(text); break;
    case 30: markersperclass = u; break;
    case 31: minmarkersperclass = u; break;
    case 32: minnbr2ndorder0 = u; break;
    case 33: stoprefineonok = isyes(text); break;
    case 34: allownegs = isyes(text); break;
    case 35: allowmultis = isyes(text); break;
    case 36: normvote = isyes(text); break;
    case 37: normcut = f; break;
    case 38: nokeepmarks = isyes(text); break;
    case 39: imposeokcompete = isyes(text); break;
    case 40: dokNN = isyes(text); break;
    default: return false;
    }
    return true;
}

// 2 marks a yes/no parameter, 0 one typed as text. The list has to match the isyes cases of
// cmsetparamvalue, since cmparamentry picks its check by this result.
int cmparamentrytype(int number)
{
    switch (number) {
    case 21: case 24: case 29: case 33: case 34: case 35: case 36: case 38: case 39: case 40: return 2;
    default: return 0;
    }
}

// Returns null once the value is stored, or the reason for refusing it, in which case the
// parameter keeps its former value. `force` lifts just the minimum of 1 for parameter 30; the
// maximum still holds.
const char* cmparamentry(int number, const char* text, char force)
{
    if (!text)
        text = "";
    if (cmparamentrytype(number) == 2) {
        // strchr also finds the terminating zero of its string, so an empty text would pass the
        // first test; the second one refuses it.
        if (!strchr("YyNn", text[0]) || !text[0])
            return refuse("Must start with Y,y,N or n.");
    } else if (number >= 30 && number <= 32) {
        const double v = c_strtod(text, nullptr);
        if (number == 30 && !force && v < 1)
            return refuse("Minimum is 1.");
        if (v > 200000)
            return refuse(kv_format("Maximum is %u.", 200000u));
    } else if (number == 37) {
        const double v = c_strtod(text, nullptr);
        // Written as a negated range so that NaN, which fails both comparisons, is refused too.
        if (!(v >= 0 && v <= 100))
            return refuse("Must be between 0 and 100.");
    } else if (number >= 25 && number <= 28) {
        const double v = c_strtod(text, nullptr);
        if (std::isnan(v))
            return refuse("Must be a number.");
        // A threshold past what a float holds means no limit: the largest
        // float filters alike, since no reading reaches it, and every file
        // that keeps it reads back.
        if (std::fabs(v) > FLT_MAX)
            for (const paramdefstr* d = cmfilterparamdef; d->number >= 0; ++d)
                if (d->number == number)
                    cwritef(LOGPURPLE, "%s %s is past single precision: taken as %.9g, as far as a threshold goes "
                            "(no limit).\n", d->key, text, double(cmthresholdvalue(v)));
    }
    cmsetparamvalue(unsigned(number), text);
    return nullptr;
}

// Logs the filter in force, which is the project's own while one is open, not the file's set aside
// in filefilter.
void cmlogfilter(uint32_t colour)
{
    cwritef(colour, "Valceiling...........%s\n", shownfloat(valceiling, 3).c_str());
    cwritef(colour, "Valfloor.............%s\n", shownfloat(valfloor, 3).c_str());
    cwritef(colour, "Min abs var..........%s\n", shownfloat(valmindiff, 3).c_str());
    cwritef(colour, "Min rel var..........%s\n", shownfloat(valminratio, 3).c_str());
    cwritef(colour, "Log..................%d\n", int(cmlogfirst));
    cwritef(colour, "Allow NAs............%d\n", int(cmallownas));
}

// Changes the values alone: the texts in cmparavals stay as they were until cmupdateparamtexts
// rebuilds those of the listed rows, and a filter set aside for a project stays set aside.
void cmresetparams()
{
    for (paramdefstr* table : {cmfilterparamdef, cmmethodparamdef})
        for (paramdefstr* d = table; d->number >= 0; ++d)
            cmsetparamvalue(unsigned(d->number), d->defvalue);
}

// Opens the filter wide, with no logarithm and no minimum variation, as the starting point for a
// project's own settings. Method parameters are not touched.
void cmopenfilterforproject()
{
    // Saved on the first call alone. A second project opened while the first one's filter is in
    // force would otherwise have that filter stored as the file's.
    if (!filefilter)
        filefilter = filterinforce();
    valceiling = 1000000.0f;
    valfloor = -1000000.0f;
    valmindiff = 0.0f;
    valminratio = 0.0f;
    cmlogfirst = 0;
    cmallownas = 1;
}

// True from cmopenfilterforproject until the next cmloadparams.
bool cmprojectfilter() { return filefilter.has_value(); }

// Reads "key value" lines, then gives the default to each parameter that got no acceptable line;
// an unreadable file therefore yields all defaults. If a key appears twice, the later accepted
// value wins.
void cmloadparams(const std::string& path)
{
    // The values about to be loaded are the file's own, so nothing may remain set aside:
    // cmsaveparams would write the old filter instead of them.
    filefilter.reset();
    for (char*& t : cmparavals) {
        free(t);
        t = nullptr;
    }
    // Marks left from an earlier load would keep that load's values for keys the new file lacks.
    for (paramdefstr* table : {cmfilterparamdef, cmmethodparamdef})
        for (paramdefstr* d = table; d->number >= 0; ++d)
            d->found = 0;
    // The first 2,048 bytes only, as the file has always been read.
    constexpr size_t LIMIT = 2048;
    char text[LIMIT + 1];
    size_t got = 0;
    bool cut = false;
    if (FILE* f = fopen(path.c_str(), "rb")) {
        got = fread(text, 1, LIMIT, f);
        // A file of exactly 2,048 bytes is not cut; one more byte has to follow. The stream's
        // error state is asked for after this extra read and before fclose, while the stream still
        // exists.
        cut = got == LIMIT && fgetc(f) != EOF;
        const bool failed = ferror(f) != 0;
        fclose(f);
        // A read that failed part way counts as an empty file, so no mix of half the file and
        // defaults arises.
        if (failed)
            got = 0;
        text[got] = 0;
        if (cut)
            cwritef(LOGPURPLE, "Parameters file '%s' is longer than %u bytes: the rest is not read.\n", path.c_str(),
                    unsigned(LIMIT));
        const char* cursor = text;
        std::string line;
        while (rvgets(line, &cursor)) {
            if (line.size() > 256)
                line.resize(256);
            // The first blank splits key from value, and further blanks stay in the value. The
            // comment lines cmsaveparams writes need no special case: ";Reading floor" gives the
            // key ";Reading", which no row has.
            const size_t blank = line.find(' ');
            if (blank == std::string::npos)
                continue;
            const std::string key = line.substr(0, blank);
            const std::string value = line.substr(blank + 1);
            for (paramdefstr* table : {cmfilterparamdef, cmmethodparamdef})
                if (paramdefstr* d = [&]() -> paramdefstr* {
                        for (paramdefstr* r = table; r->number >= 0; ++r)
                            if (key == r->key)
                                return r;
                        return nullptr;
                    }()) {
                    // A value the editor would refuse keeps the default.
                    if (const char* why = cmparamentry(d->number, value.c_str(), 0)) {
                        cwritef(LOGPURPLE, "%s %s: %s The default %s is used.\n", d->key, value.c_str(), why,
                                d->defvalue);
                        // Leaves the search with found not set by this line, so a parameter
                        // without another accepted line gets its default in the last loop.
                        break;
                    }
                    d->found = 1;
                    // The text is kept as written in the file, "y" for instance, and not rewritten
                    // as "Yes".
                    if (d->number >= 30)
                        settext(cmparavals[d->number - 30], value.c_str());
                    break;
                }
        }
    } else {
        cwritef(LOGPURPLE, "Can't read parameters file '%s', using defaults.\n", path.c_str());
    }
    // Defaults bypass cmparamentry, so a default added to a table has to be valid by itself.
    for (paramdefstr* table : {cmfilterparamdef, cmmethodparamdef})
        for (paramdefstr* d = table; d->number >= 0; ++d)
            if (!d->found) {
                cmsetparamvalue(unsigned(d->number), d->defvalue);
                if (d->number >= 30)
                    settext(cmparavals[d->number - 30], d->defvalue);
            }
}

// Rebuilds the editor's texts from the values in force, for instance after cmresetparams. Rows
// that are not listed keep the text of the last load.
void cmupdateparamtexts()
{
    for (const paramdefstr* d = cmmethodparamdef; d->number >= 0; ++d) {
        if (!d->listed)
            continue;
        std::string t;
        switch (d->number) {
        case 30: t = kv_format("%u", markersperclass); break;
        case 31: t = kv_format("%u", minmarkersperclass); break;
        case 32: t = kv_format("%u", minnbr2ndorder0); break;
        case 37: t = kv_format("%.1f", double(normcut)); break;
        case 33: t = yesno(stoprefineonok); break;
        case 34: t = yesno(allownegs); break;
        case 35: t = yesno(allowmultis); break;
        case 36: t = yesno(normvote); break;
        case 38: t = yesno(nokeepmarks); break;
        case 39: t = yesno(imposeokcompete); break;
        case 40: t = yesno(dokNN); break;
        default: break;
        }
        settext(cmparavals[d->number - 30], t.c_str());
    }
}

// Appends each listed parameter as a comment line and a "key value" line that cmloadparams can
// read back. After a failed append nothing more is added and the result is false, with `out`
// holding what came before.
bool cmsaveparams(BHString& out)
{
    // A logarithm needs a positive reading, so a floor of 0 or less is raised first, in the global
    // itself. Without a project's filter, the copy taken next carries the raised floor into the
    // file; with one, the project's floor is raised and the file's is written as set aside.
    if (cmlogfirst && valfloor <= 0.0f)
        valfloor = 1e-5f;
    const filtervalues f = filefilter.value_or(filterinforce());
    bool ok = true;
    for (const paramdefstr* d = cmfilterparamdef; d->number >= 0; ++d) {
        if (!d->listed)
            continue;
        const char* k = d->key;
        auto line = [&](const char* comment, float v, const char* format) {
            ok = ok && out.appendf("%s\n%s %s\n", comment, k, cmparamtext(v, format).c_str());
        };
        switch (d->number) {
        case 21: ok = ok && out.appendf(";Log CM values\n%s %s\n", k, yesno(f.logfirst)); break;
        case 24: ok = ok && out.appendf(";Forbid N/As\n%s %s\n", k, yesno(!f.allownas)); break;
        case 25: line(";Reading ceiling", f.ceiling, "%.2f"); break;
        // Two decimals would show a floor of 1e-5 as "0.00"; "%.2g" gives "1e-05", which reads
        // back exactly. A floor of 20 is written "20.00".
        case 26: line(";Reading floor", f.floor, fabsf(f.floor) < 0.01f ? "%.2g" : "%.2f"); break;
        case 27: line(";Reading min diff", f.mindiff, "%.2f"); break;
        case 28: line(";Reading min ratio", f.minratio, "%.2f"); break;
        case 29: ok = ok && out.appendf(";Normalize for view\n%s %s\n", k, yesno(pearsonview)); break;
        default: break;
        }
    }
    // Method parameters are written straight from the globals, since opening a project's filter
    // does not replace them.
    for (const paramdefstr* d = cmmethodparamdef; d->number >= 0; ++d) {
        if (!d->listed)
            continue;
        const char* k = d->key;
        auto flag = [&](const char* comment, uint8_t v) { ok = ok && out.appendf("%s\n%s %s\n", comment, k, yesno(v)); };
        switch (d->number) {
        case 30: ok = ok && out.appendf(";Max markers per class\n%s %u\n", k, markersperclass); break;
        case 31: ok = ok && out.appendf(";Min markers per class\n%s %u\n", k, minmarkersperclass); break;
        case 32: ok = ok && out.appendf(";Total markers\n%s %u\n", k, minnbr2ndorder0); break;
        case 33: flag(";Stop refine on ok", stoprefineonok); break;
        case 34: flag(";Allow negatives", allownegs); break;
        case 35: flag(";Allow multi-class markers", allowmultis); break;
        case 36: flag(";Normalized vote", normvote); break;
        case 38: flag(";Recreate markers", nokeepmarks); break;
        case 39: flag(";Competition choice", imposeokcompete); break;
        case 40: flag(";k-NN classification", dokNN); break;
        case 37: ok = ok && out.appendf(";Norm cutoff\n%s %s\n", k, cmparamtext(normcut, "%.2f").c_str()); break;
        default: break;
        }
    }
    return ok;
}
