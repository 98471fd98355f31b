/*
 * Runs the steps of the dataset filter on an in-memory view of a dataset, and holds the table of
 * step kinds and the dialogue that sets their parameters. MakeFilterKinds builds a prototype of
 * each kind, EditFilter changes a kind's parameter or text, and ExecuteFilter picks the pass for
 * the step's four-letter id. The passes share the view: they rewrite workvalues in place and clear
 * stillvalid on the genes they reject, so each step sees what the steps before it left and their
 * order matters. A rejected gene is skipped by later steps and no pass here brings it back.
 * Missing values are stored as the mark kMissing, which each pass has to keep out of its
 * comparisons and sums.
 */
#include "datasets/filtersteps.h"

#include "datasets/datasetfile.h"
#include "engine/seam.h"
#include "engine/callbacks.h"
#include "engine/report.h"
#include "engine/typednumber.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {
// constinit makes this ready before any dynamic initialisation, so a static object elsewhere may
// call setgenelisteditor without depending on the order of initialisation.
constinit Seam<GeneListEditor> editorseam("gene list editor");
const SeamEnrolment editorseamenrolment(editorseam);
} // namespace

// The base class version reports the absence of an editor and returns false, which EditFilter
// takes as a cancelled edit, leaving the gene list as it was.
bool GeneListEditor::edit(BHString&)
{
    message(-1, "The gene list editor is not available");
    return false;
}
GeneListEditor& genelisteditor() { return editorseam.get(); }
void setgenelisteditor(GeneListEditor* editor) { editorseam.set(editor); }

namespace {

// Gives the caller an own copy made with new[], to be released with delete[]. Null stays null,
// which the kind without a description in the table relies on.
char* copytext(const char* s)
{
    if (!s)
        return nullptr;
    const size_t n = strlen(s) + 1;
    char* c = new char[n];
    memcpy(c, s, n);
    return c;
}

// Replaces the content with n bytes of s, creating the string on first use. The old content is
// reset before the append, so s must not point into the same text.
void settext(std::unique_ptr<BHString>& text, const char* s, size_t n)
{
    if (!text)
        text = std::make_unique<BHString>();
    text->reset();
    text->append(s, n);
}

// One row of the kind table: the id is four letters plus the terminating zero, and parameter is
// the default that becomes param0.
struct kinddef {
    const char id[5];
    const char* name;
    const char* description;
    char hasparameter;
    float parameter;
    uint32_t colour;
};

// A row's position is its index in the array MakeFilterKinds fills, while ExecuteFilter and
// EditFilter go by the id. A new kind therefore needs a row here, a case in ExecuteFilter and, if
// it takes a number, a prompt in EditFilter.
const kinddef kinddefs[kFilterKinds] = {
    {"FLOG", "Logarithm", "Apply logarithm to the dataset", 0, 0, 0x004080},
    {"FRNA", "Replace NAs", "Replace NA's by a specified value", 1, 0, 0x00007F},
    {"FRVA", "Value to NAs", "Replace a value by NA", 1, 0, 0x1020B0},
    {"FLOW", "Low-Pass", "Replace threshold by a specified value", 1, 0, 0x2020A0},
    {"FHIG", "High-Pass", "Replace threshold by a specified value", 1, 60000, 0x4000A0},
    {"RLOW", "Low-Pass Reject", "Reject genes with values lesser or equal to threshold", 1, 0, 0x4040C0},
    {"RHIG", "High-Pass Reject", "Reject genes with values greater or equal to threshold", 1, 60000, 0x2000C0},
    {"ADDI", "Add value", "Add specified value to each gene experiment", 1, 1, 0x2020FF},
    {"MULT", "Multiply value", "Multiply by a specified value each gene experiment", 1, 2, 0x4000FF},
    {"REJE", "Reject NAs", "Reject Genes with too many NAs", 1, 2, 0x800020},
    {"FOLA", "Absolute Fold", "Reject genes without the necessary fold change", 1, 100, 0xFF4040},
    {"FOLR", "Relative Fold", "Reject genes without the necessary fold change", 1, 3, 0x7F7F00},
    {"AVG0", "Average to 0", "Average genes toward 0", 0, 0, 0xFFA000},
    {"NOR1", "Norm 1", "Normalize gene toward 1", 0, 0, 0xFFA040},
    {"SIGN", "Sign checker", "Reject genes without enough sign changes", 1, 2, 0xFF8080},
    {"REST", "Restore data", "Replace filtered data by original data", 0, 0, 0x408080},
    {"MATC", "Gene List Matcher", "Reject genes not included in clipboard", 1, 0, 0x00FF00},
    {"MARE", "Gene List Rejecter", "Reject genes included in clipboard", 1, 0, 0x40C000},
    {"STRI", "Text Matcher", "Reject genes whitout a particular string pattern in the description field", 1, 0,
     0x40C0C0},
    {"STRO", "Text Rejecter", nullptr, 1, 0, 0x40E0E0},
};

// Runs f(values, n) on every still-valid gene; f returns whether the gene stays.
template <class F>
int eachgene(ExtDatasetInterpreter& view, F f)
{
    // Passes that reject or change genes run through here, so a gene rejected earlier is neither
    // computed again nor counted twice. The result is the number newly rejected by this pass. When
    // f returns false, any changes it has already made to workvalues remain.
    const int n = view.Experiments();
    int rejected = 0;
    for (DatasetGene& g : view.genes) {
        if (!g.stillvalid)
            continue;
        if (!f(g.workvalues, n, g)) {
            g.stillvalid = 0;
            ++rejected;
        }
    }
    return rejected;
}

// A value-changing kind: the gene stays while a value is left. A result no
// data file can hold is a missing value, as a reader would take it, and is
// counted in `outofrange`; a kind's own missing results (`f` giving the mark)
// are not.
template <class F>
int changevalues(ExtDatasetInterpreter& view, int& outofrange, F f)
{
    return eachgene(view, [&](float* v, int n, DatasetGene&) {
        bool present = false;
        for (int i = 0; i < n; ++i) {
            const float r = f(v[i]);
            // The mark is tested first because a kind returns it on purpose: the logarithm of -3
            // gives the mark uncounted, while replacing missing values by 1e31 gives a result that
            // is lost and counted.
            const bool lost = r != kMissing && !holdable(r);
            outofrange += lost;
            v[i] = lost ? kMissing : r;
            // Tested on the stored value, after a lost result has become the mark, so a gene whose
            // results were all lost is rejected too.
            present |= v[i] != kMissing;
        }
        return present;
    });
}

// Every present value of a gene through `f`, in a branch-free pass that
// vectorises; a result of 1e30 or more in size (the mark itself among them)
// is missing, as any result out of range, and counted. Whether a value is left.
template <class F>
bool arithmeticrow(float* v, int n, int& outofrange, F f)
{
    // For example, 3e29, the mark and 2 multiplied by 10 become the mark, the mark and 20: one
    // value is counted as lost, and the gene stays because 20 is left.
    int lost = 0, left = 0;
    for (int i = 0; i < n; ++i) {
        const float x = v[i];
        const float r = f(x);
        // f also runs on the mark, since a branch would stop the vectorising. This flag discards
        // that result; otherwise a missing value multiplied by 0 would turn into a present 0.
        const int here = x != kMissing;
        const int out = here & !holdable(r);
        lost += out;
        left |= here & !out;
        v[i] = here & !out ? r : kMissing;
    }
    outofrange += lost;
    return left != 0;
}

// Add value, Multiply value.
template <class F>
int arithmetic(ExtDatasetInterpreter& view, int& outofrange, F f)
{
    return eachgene(view, [&](float* v, int n, DatasetGene&) { return arithmeticrow(v, n, outofrange, f); });
}

} // namespace

// --- FilterClass ---

FilterClass::FilterClass() : id(FilterId("UNKN")) {}

// The strings are copied, so the caller's may be temporary. A null kindtext leaves text null,
// which the list and pattern steps treat as nothing to do.
FilterClass::FilterClass(uint32_t kindid, const char* kindname, const char* kinddescription, char parameter,
                         uint32_t kindcolour, float p0, float p1, const char* kindtext)
    : id(kindid), name(copytext(kindname)), description(copytext(kinddescription)), hasparameter(parameter),
      param0(p0), param1(p1), colour(kindcolour)
{
    if (kindtext)
        settext(text, kindtext, strlen(kindtext));
}

FilterClass::~FilterClass()
{
    delete[] name;
    delete[] description;
}

FilterClass& FilterClass::operator=(const FilterClass& other)
{
    // The strings are deleted before the other's are copied, so assigning an object to itself
    // would read freed memory without this test.
    if (this == &other)
        return *this;
    id = other.id;
    delete[] name;
    delete[] description;
    name = copytext(other.name);
    description = copytext(other.description);
    hasparameter = other.hasparameter;
    colour = other.colour;
    param0 = other.param0;
    param1 = other.param1;
    // The text is copied in depth, so editing the list or pattern of one step leaves the kind it
    // was copied from unchanged.
    if (other.text)
        settext(text, other.text->getText() ? other.text->getText() : "", size_t(other.text->length()));
    else
        text.reset();
    genecount = other.genecount;
    return *this;
}

const char* FilterClass::IdText() const
{
    // Unpacks the id from its highest byte down, with shifts of 24, 16, 8 and 0. The text lies in
    // a buffer of the object, so the pointer lives no longer than the object and a later call
    // rewrites the same bytes.
    for (int i = 0; i < 4; ++i)
        idtext[i] = char(id >> (24 - 8 * i));
    idtext[4] = 0;
    return idtext;
}

bool FilterClass::IsGeneList() const { return id == FilterId("MATC") || id == FilterId("MARE"); }
bool FilterClass::IsText() const { return id == FilterId("STRI") || id == FilterId("STRO"); }

namespace {
// A billion is exact in single precision and below the largest 32-bit int, 2147483647, so a count
// clamped to it can be converted without overflow.
constexpr float kMostCount = 1e9f;

// A count parameter as an int: what the range check lets through converts exactly.
int countparameter(float p)
{
    // Converting an infinity, a NaN or a float beyond the int range is undefined behaviour, hence
    // the test and the clamp. A fraction is cut toward zero.
    return std::isfinite(p) ? int(std::clamp(p, -kMostCount, kMostCount)) : 0;
}
} // namespace

bool FilterParameterInRange(uint32_t id, float value)
{
    // Has to come first: kinds other than the two counts accept every finite number, and there is
    // no later test for them.
    if (!std::isfinite(value))
        return false;
    // Zero is a valid limit here and rejects each gene with a missing value. The sign checker
    // starts at 1, because a minimum of 0 changes would reject nothing.
    if (id == FilterId("REJE"))
        return value >= 0 && value <= kMostCount;
    if (id == FilterId("SIGN"))
        return value >= 1 && value <= kMostCount;
    return true;
}

bool ReadFilterAnswer(const char* text, double& value)
{
    // As every number field reads: past single precision the largest float of its sign.
    if (!readtypednumber(text, &value))
        return false;
    value = floatlimit(value);
    return true;
}

// Asks for the one setting the kind has: a gene list, a text pattern or a number. The return is 0
// in all cases, so a caller cannot tell a change from a cancelled or refused answer, both of which
// leave the kind as it was.
int FilterClass::EditFilter()
{
    char buffer[256];
    if (IsGeneList()) {
        // The editor works on a copy, so cancelling after changes leaves the stored list intact.
        // An emptied list is dropped as well.
        BHString copy;
        if (text && text->getText())
            copy.append(text->getText(), size_t(text->length()));
        if (genelisteditor().edit(copy) && copy.length() > 0)
            settext(text, copy.getText(), size_t(copy.length()));
        return 0;
    }
    if (IsText()) {
        const char* initial = text && text->length() > 0 ? text->getText() : "Pattern";
        snprintf(buffer, sizeof buffer, "%s", initial);
        // Without a callback, or when it reports a cancel, the old pattern stays. An empty answer
        // is stored, and TextPattern then lets the step pass every gene.
        if (gettextcb && gettextcb("Text pattern to match:", buffer, sizeof buffer))
            settext(text, buffer, strlen(buffer));
        return 0;
    }
    const char* prompt = nullptr;
    switch (id) {
    case FilterId("FLOW"):
    case FilterId("FHIG"):
    case FilterId("RLOW"):
    case FilterId("RHIG"): prompt = "Threshold value:"; break;
    case FilterId("FRNA"): prompt = "Replace NA's by:"; break;
    case FilterId("FRVA"): prompt = "Value to replace by NA:"; break;
    case FilterId("ADDI"): prompt = "Value to add:"; break;
    case FilterId("MULT"): prompt = "Value to multiply by:"; break;
    case FilterId("FOLA"): prompt = "Absolute fold value:"; break;
    case FilterId("FOLR"): prompt = "Fold change value:"; break;
    case FilterId("SIGN"): prompt = "Minimum changes of signs:"; break;
    case FilterId("REJE"): prompt = "Maximum number of NAs:"; break;
    // Kinds without a number to set, such as the logarithm or the restore, end here without a
    // prompt.
    default: return 0;
    }
    if (id == FilterId("REJE"))
        snprintf(buffer, sizeof buffer, "%d", countparameter(param0));
    else
        snprintf(buffer, sizeof buffer, "%s", shownfloat(param0, 2).c_str());
    // An empty answer counts as a cancel, so it does not reach the number check and raise its
    // message.
    if (!gettextcb || !gettextcb(prompt, buffer, sizeof buffer) || !buffer[0])
        return 0;
    double v;
    if (!ReadFilterAnswer(buffer, v)) {
        message(-1, "Value must be a number");
        return 0;
    }
    if (id == FilterId("SIGN") || id == FilterId("REJE")) {
        // Counts must be whole: 2.5 is refused, not rounded. These checks keep the same limits as
        // FilterParameterInRange, so an accepted answer also passes there.
        const double whole = std::trunc(v);
        if (whole != v) {
            message(-1, "Value must be a whole number");
            return 0;
        }
        if (id == FilterId("SIGN") && whole < 1) {
            message(-1, "Value must be greater than 0");
            return 0;
        }
        if (id == FilterId("REJE") && whole < 0) {
            message(-1, "Value can not be negative");
            return 0;
        }
        // A larger count is lowered to the limit without a message, so 5000000000 is stored as
        // 1000000000.
        v = std::min(whole, double(kMostCount));
    }
    // The limit applied by ReadFilterAnswer keeps this conversion finite. Single precision holds
    // whole numbers exactly only up to 16777216; a larger count may be rounded to a neighbour.
    param0 = float(v);
    return 0;
}

// Fills the first kFilterKinds slots, so the caller's array must have at least that many. Whatever
// a slot held before is released, and pointers to the old kinds become invalid.
int MakeFilterKinds(std::unique_ptr<FilterClass>* kinds)
{
    for (int i = 0; i < kFilterKinds; ++i) {
        const kinddef& d = kinddefs[i];
        kinds[i] = std::make_unique<FilterClass>(FilterId(d.id), d.name, d.description, d.hasparameter, d.colour,
                                                 d.parameter, 0.0f, nullptr);
    }
    return kFilterKinds;
}

// --- FilterStep ---

FilterStep::FilterStep(FilterPipeline* o) : owner(o) {}
FilterStep::~FilterStep() = default;

// Copies the settings into this step's own kind object, so two steps do not share one. The counts
// of the last run are not taken over, as ExecuteFilter sets them afresh.
FilterStep& FilterStep::operator=(const FilterStep& other)
{
    owner = other.owner;
    if (kind && other.kind)
        *kind = *other.kind;
    return *this;
}

int FilterStep::ExecuteFilter(ExtDatasetInterpreter& view)
{
    // Both counts belong to one run and must start at zero, since the passes add to outofrange.
    // Without this a second preview would report the losses of the first as well.
    rejected = 0;
    outofrange = 0;
    if (!kind)
        return 0;
    switch (kind->id) {
    case FilterId("FLOG"): rejected = ExecuteFilterLog(view); break;
    case FilterId("FRNA"): rejected = ExecuteFilterReplaceNA(view); break;
    case FilterId("FRVA"): rejected = ExecuteFilterReplaceValueByNa(view); break;
    case FilterId("FLOW"): rejected = ExecuteFilterLowPass(view); break;
    case FilterId("FHIG"): rejected = ExecuteFilterHighPass(view); break;
    case FilterId("RLOW"): rejected = ExecuteFilterLowPassReject(view); break;
    case FilterId("RHIG"): rejected = ExecuteFilterHighPassReject(view); break;
    case FilterId("ADDI"): rejected = ExecuteFilterAddValue(view); break;
    case FilterId("MULT"): rejected = ExecuteFilterMultByValue(view); break;
    case FilterId("REJE"): rejected = ExecuteFilterRejectNAs(view); break;
    case FilterId("FOLA"): rejected = ExecuteFilterAbsolutFold(view); break;
    case FilterId("FOLR"): rejected = ExecuteFilterRelativeFold(view); break;
    case FilterId("AVG0"): rejected = ExecuteFilterAverage0(view); break;
    case FilterId("NOR1"): rejected = ExecuteFilterNorm1(view); break;
    case FilterId("SIGN"): rejected = ExecuteFilterSignChecker(view); break;
    case FilterId("REST"): rejected = ExecuteFilterRestore(view); break;
    case FilterId("MATC"): rejected = ExecuteFilterMatchGeneList(view); break;
    case FilterId("MARE"): rejected = ExecuteFilterRejectGeneList(view); break;
    case FilterId("STRI"): rejected = ExecuteFilterTextAccept(view); break;
    case FilterId("STRO"): rejected = ExecuteFilterTextReject(view); break;
    // An unknown id leaves the view untouched and rejects nothing.
    default: break;
    }
    // One warning sums up the step, however many values were lost. Only passes that compute or
    // substitute values raise this count, so the purely rejecting kinds stay silent.
    if (outofrange)
        cwritef(loglevel::warning,
                "*** Warning : %s: %d %s 1e30 or more in size, which no data file holds (1e30 marks a missing "
                "value): %s%s.\n",
                kind->name ? kind->name : kind->IdText(), outofrange, outofrange == 1 ? "value reached" : "values reached",
                outofrange == 1 ? "it is a missing value" : "they are missing values",
                rejected ? ", and the genes left without a value are rejected" : "");
    return 0;
}

int FilterStep::ExecuteFilterLog(ExtDatasetInterpreter& view)
{
    // The natural logarithm, so 1 becomes 0. Zero and negative values have none and become missing
    // without being counted as out of range; a gene with no positive value is rejected.
    return changevalues(view, outofrange, [](float v) { return v > 0 && v != kMissing ? float(std::log(double(v))) : kMissing; });
}

int FilterStep::ExecuteFilterReplaceNA(ExtDatasetInterpreter& view)
{
    const float p = kind->param0;
    // A gene with no value at all is filled and stays, provided an earlier step has not rejected
    // it already.
    return changevalues(view, outofrange, [p](float v) { return v == kMissing ? p : v; });
}

int FilterStep::ExecuteFilterReplaceValueByNa(ExtDatasetInterpreter& view)
{
    const float p = kind->param0;
    // The comparison is exact in single precision, so a value that is merely displayed like the
    // parameter does not match.
    return changevalues(view, outofrange, [p](float v) { return v == p ? kMissing : v; });
}

int FilterStep::ExecuteFilterLowPass(ExtDatasetInterpreter& view)
{
    const float p = kind->param0;
    // Raises values below the threshold to it: with 10, the values 4, 10 and 25 become 10, 10 and
    // 25. A missing value must be excluded by hand only in principle here, but the high-pass twin
    // depends on it.
    return changevalues(view, outofrange, [p](float v) { return v != kMissing && v < p ? p : v; });
}

int FilterStep::ExecuteFilterHighPass(ExtDatasetInterpreter& view)
{
    const float p = kind->param0;
    // The mark is a huge number and would exceed an ordinary threshold, so without the test each
    // missing value would turn into a present one equal to p.
    return changevalues(view, outofrange, [p](float v) { return v != kMissing && v > p ? p : v; });
}

int FilterStep::ExecuteFilterLowPassReject(ExtDatasetInterpreter& view)
{
    const float p = kind->param0;
    return eachgene(view, [p](const float* v, int n, DatasetGene&) {
        // One present value at or below the threshold is enough to reject the gene. Missing values
        // never hit, so a gene consisting only of them is kept. The single & avoids a branch in
        // the loop.
        int hit = 0;
        for (int i = 0; i < n; ++i)
            hit |= (v[i] != kMissing) & (v[i] <= p);
        return hit == 0;
    });
}

int FilterStep::ExecuteFilterHighPassReject(ExtDatasetInterpreter& view)
{
    const float p = kind->param0;
    return eachgene(view, [p](const float* v, int n, DatasetGene&) {
        int hit = 0;
        // Without the test for the mark, a gene with one missing value would be rejected at the
        // default threshold of 60000, since the mark is larger.
        for (int i = 0; i < n; ++i)
            hit |= (v[i] != kMissing) & (v[i] >= p);
        return hit == 0;
    });
}

int FilterStep::ExecuteFilterAddValue(ExtDatasetInterpreter& view)
{
    const float p = kind->param0;
    return arithmetic(view, outofrange, [p](float v) { return v + p; });
}

int FilterStep::ExecuteFilterMultByValue(ExtDatasetInterpreter& view)
{
    const float p = kind->param0;
    return arithmetic(view, outofrange, [p](float v) { return v * p; });
}

int FilterStep::ExecuteFilterRejectNAs(ExtDatasetInterpreter& view)
{
    // The limit itself is allowed: with 2, a gene with two missing values stays and one with three
    // goes.
    const int most = countparameter(kind->param0);
    return eachgene(view, [most](const float* v, int n, DatasetGene&) {
        int missing = 0;
        for (int i = 0; i < n; ++i)
            missing += v[i] == kMissing;
        return missing <= most;
    });
}

namespace {
// The largest and smallest present values; false when there is none.
bool span(const float* v, int n, float& hi, float& lo)
{
    // Branch-free, so that the loop vectorises; a missing value takes no part.
    constexpr float inf = std::numeric_limits<float>::infinity();
    // Each infinity is the neutral start for its comparison, and a missing value is replaced by
    // the same one, so it cannot win. With no present value both stay infinite, and callers must
    // not use them.
    float h = -inf, l = inf;
    for (int i = 0; i < n; ++i) {
        const bool present = v[i] != kMissing;
        h = std::max(h, present ? v[i] : -inf);
        l = std::min(l, present ? v[i] : inf);
    }
    hi = h;
    lo = l;
    return l != inf;
}
} // namespace

int FilterStep::ExecuteFilterAbsolutFold(ExtDatasetInterpreter& view)
{
    const float p = kind->param0;
    return eachgene(view, [p](const float* v, int n, DatasetGene&) {
        float hi = 0, lo = 0;
        if (!span(v, n, hi, lo))
            return false;
        // A spread equal to the parameter is enough: with 100, the values 50 and 150 stay, while
        // 50 and 149 are rejected.
        return !(std::fabs(hi - lo) < p);
    });
}

int FilterStep::ExecuteFilterRelativeFold(ExtDatasetInterpreter& view)
{
    const float p = kind->param0;
    return eachgene(view, [p](const float* v, int n, DatasetGene&) {
        float hi = 0, lo = 0;
        if (!span(v, n, hi, lo))
            return false;
        // Here the ratio must exceed the parameter: with 3, the values 2 and 6 are rejected and 2
        // and 7 stay.
        if (hi > 0 && lo > 0)
            return hi / lo > p;
        // For negative values the lowest has the largest magnitude, so the ratio is turned round:
        // -10 and -2 give 5.
        if (hi < 0 && lo < 0)
            return lo / hi > p;
        // With a zero or with both signs present a ratio has no useful meaning, and it could
        // divide by zero; such a gene is kept whatever the parameter.
        return true;
    });
}

int FilterStep::ExecuteFilterAverage0(ExtDatasetInterpreter& view)
{
    return eachgene(view, [this](float* v, int n, DatasetGene&) {
        // The mean covers present values only: 2, the mark and 6 have the mean 4 and become -2,
        // the mark and 2. A gene without values is rejected before the division by its count.
        float sum = 0;
        int count = 0;
        for (int i = 0; i < n; ++i)
            if (v[i] != kMissing) {
                sum += v[i];
                ++count;
            }
        if (count == 0)
            return false;
        // Values near 1e30 of both signs can land past it.
        const float mean = sum / float(count);
        return arithmeticrow(v, n, outofrange, [mean](float x) { return x - mean; });
    });
}

int FilterStep::ExecuteFilterNorm1(ExtDatasetInterpreter& view)
{
    return eachgene(view, [](float* v, int n, DatasetGene&) {
        float sum = 0;
        int count = 0;
        for (int i = 0; i < n; ++i)
            if (v[i] != kMissing) {
                sum += v[i] * v[i];
                ++count;
            }
        if (count == 0)
            return false;
        // Scales the gene to unit length: 3 and 4 give the sum 25 and become 0.6 and 0.8. The test
        // sends sums outside the normal float range to the slower path, for example from a value
        // of 1e20, whose square is past the float limit.
        if (sum >= std::numeric_limits<float>::min() && sum <= std::numeric_limits<float>::max()) {
            // A missing value divided by 1 stays the mark: no branch, so the loop vectorises.
            const float divisor[2] = {1.0f, std::sqrt(sum)};
            for (int i = 0; i < n; ++i)
                v[i] /= divisor[v[i] != kMissing];
            return true;
        }
        // The squares overflowed the float range, or fell among its denormals
        // (a sum below the least normal float): in double they all hold.
        double wide = 0;
        for (int i = 0; i < n; ++i)
            if (v[i] != kMissing)
                wide += double(v[i]) * double(v[i]);
        const double root = std::sqrt(wide);
        // The root is zero only when every present value is zero. Such a gene has no direction to
        // scale and is rejected instead of being divided by zero.
        if (root == 0)
            return false;
        for (int i = 0; i < n; ++i)
            if (v[i] != kMissing)
                v[i] = float(double(v[i]) / root);
        return true;
    });
}

int FilterStep::ExecuteFilterSignChecker(ExtDatasetInterpreter& view)
{
    const int least = countparameter(kind->param0);
    return eachgene(view, [least](const float* v, int n, DatasetGene&) {
        // Without a missing value successive pairs are compared in one vectorised pass.
        int missing = 0, pairs = 0;
        for (int i = 0; i < n; ++i)
            missing += v[i] == kMissing;
        if (missing == 0) {
            // Zero counts as positive, in this pass and in the one below, so 1, 0, -1 has one
            // change.
            for (int i = 1; i < n; ++i)
                pairs += (v[i] >= 0) != (v[i - 1] >= 0);
            return pairs >= least;
        }
        // Compares each present value with the last present one, across gaps: 1, -2, the mark, 3
        // has two changes. The start value -1 means that no value has been seen, so the first one
        // is not counted as a change.
        int changes = 0, last = -1;
        for (int i = 0; i < n; ++i) {
            if (v[i] == kMissing)
                continue;
            const int positive = v[i] >= 0;
            changes += last >= 0 && positive != last;
            last = positive;
        }
        return changes >= least;
    });
}

int FilterStep::ExecuteFilterRestore(ExtDatasetInterpreter& view)
{
    const int n = view.Experiments();
    // Brings back the values as read, undoing earlier changes but not earlier rejections. A
    // restored gene is not checked for having a value left.
    for (DatasetGene& g : view.genes)
        if (g.stillvalid)
            std::copy(g.readvalues, g.readvalues + n, g.workvalues);
    return 0;
}

// Looks up each gene's first cell in the list; rejectfound turns the matcher into the rejecter.
// Without a text the step does nothing, but with a text of blank lines the matcher rejects every
// gene and the rejecter none.
int FilterStep::GeneList(ExtDatasetInterpreter& view, bool rejectfound)
{
    if (!kind->text)
        return 0;
    // Lines end at an LF or a lone CR; a line's text runs to its first CR or LF.
    std::string list(kind->text->getText() ? kind->text->getText() : "", size_t(kind->text->length()));
    std::vector<const char*> ids;
    char* p = list.data();
    char* const end = p + list.size();
    while (p < end) {
        char* e = p;
        while (e < end && *e != '\n' && *e != '\r')
            ++e;
        char* next = e;
        // CR followed by LF is one line end and is skipped as a pair.
        if (next < end)
            next += *next == '\r' && next + 1 < end && next[1] == '\n' ? 2 : 1;
        *e = 0;
        if (e > p)
            ids.push_back(p);
        p = next;
    }
    // Counts non-blank lines, repeated ids included: A, B, a blank line and B give 3.
    kind->genecount = int(ids.size());
    // bsearch needs the array in the order its own comparison assumes, so geneclipascending and
    // findnameascending must agree. A change to one alone would make listed genes go unfound.
    std::sort(ids.begin(), ids.end(), [](const char* a, const char* b) { return geneclipascending(&a, &b) < 0; });
    return eachgene(view, [&](const float*, int, DatasetGene& g) {
        const char* key = g.line && g.line->firstcell ? g.line->firstcell : "";
        const bool found = !ids.empty() && bsearch(&key, ids.data(), ids.size(), sizeof(const char*),
                                                   findnameascending) != nullptr;
        return found != rejectfound;
    });
}

int FilterStep::ExecuteFilterMatchGeneList(ExtDatasetInterpreter& view) { return GeneList(view, false); }
int FilterStep::ExecuteFilterRejectGeneList(ExtDatasetInterpreter& view) { return GeneList(view, true); }

// Searches the pattern anywhere in the cell, with upper and lower case distinct. Without a pattern
// the step does nothing, because an empty one would be found in every filled cell and the rejecter
// would drop those genes.
int FilterStep::TextPattern(ExtDatasetInterpreter& view, bool rejectfound)
{
    if (!kind->text || kind->text->length() == 0)
        return 0;
    const std::string pattern(kind->text->getText(), size_t(kind->text->length()));
    BHString cell;
    return eachgene(view, [&](const float*, int, DatasetGene& g) {
        cell.reset();
        if (g.line)
            ExtractColumns(g.line->start, 1, 2, &cell, nullptr);
        // An empty cell counts as not containing the pattern: the matcher rejects the gene and the
        // rejecter keeps it.
        if (cell.length() == 0)
            return rejectfound;
        const bool found = strstr(cell.getText(), pattern.c_str()) != nullptr;
        return found != rejectfound;
    });
}

int FilterStep::ExecuteFilterTextAccept(ExtDatasetInterpreter& view) { return TextPattern(view, false); }
int FilterStep::ExecuteFilterTextReject(ExtDatasetInterpreter& view) { return TextPattern(view, true); }
