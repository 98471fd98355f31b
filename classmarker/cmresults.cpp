// The class-marking page's data and its text writers.
#include "classmarker/cmresults.h"

#include "engine/bhstring.h"
#include "engine/typednumber.h"
#include "engine/report.h"
#include "engine/safefile.h"
#include "engine/shellhost.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Turns one page's classes, samples, markers and settings into tab-separated text, for table
// copies and for a classification file. Gene and class names pass through a cleaner before they
// enter a cell, so a stray tab or line end can't shift columns or split a row. Group names are
// built by GetCName, which has FillC2Class rewrite the shared c2class and nofc2class. Writing text
// therefore changes the object, and an earlier group's list is gone after the next name. Gene
// records come from the global objdata, while everything else is read from the page itself.
std::string cmcleancell(const char* text)
{
    std::string s = text ? text : "";
    // Each character is replaced one for one, so the length stays the same: a CR LF pair becomes
    // two spaces.
    for (char& c : s)
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
    return s;
}

const char* cmrejectreason(int code)
{
    switch (code) {
    case 0:
        return "";
    case 1:
        return "Failed to pass threshold";
    case 2:
        return "Failed to pass Fold Change";
    case 3:
        return "Failed : Missing value(s)";
    case 4:
        return "Failed to pass Absolute Change";
    case 5:
        return "Failed: can't log nonpositive values";
    default: {
        static char other[48];
        snprintf(other, sizeof other, "Failed (reason %d)", code);
        return other;
    }
    }
}

// A slot within range can itself be null, so callers must expect null for a valid index too; the
// two helpers below accept it.
const genexptype* cmgene(uint32_t g) { return objdata && g < objdataslots ? objdata[g] : nullptr; }
const char* cmgenename(const genexptype* g) { return g && g->name ? g->name : ""; }
const char* cmgenedescription(const genexptype* g) { return g && g->description ? g->description : ""; }

namespace {

// --- copy texts: one growing buffer, names cleaned on the way ---

void appendclean(BHString& out, const char* t)
{
    if (!t)
        return;
    for (;;) {
        // The scan stops at a separator or at the terminator, and t[n] tells which. "ab\tc" is
        // appended as "ab", a space, then "c", without a temporary copy.
        const size_t n = strcspn(t, "\t\r\n");
        out.append(t, n);
        if (!t[n])
            return;
        out.append(" ", 1);
        t += n + 1;
    }
}

void appendnumber(BHString& out, long v)
{
    char digits[24];
    char* p = digits + sizeof digits;
    const bool negative = v < 0;
    // The sign is removed in unsigned arithmetic, because negating the lowest long as a signed
    // value would overflow.
    unsigned long u = negative ? 0ul - (unsigned long)v : (unsigned long)v;
    // Digits are produced last first, so they fill the buffer from its end backwards. The body
    // runs at least once, which makes 0 come out as "0".
    do {
        *--p = char('0' + u % 10);
        u /= 10;
    } while (u);
    if (negative)
        *--p = '-';
    out.append(p, size_t(digits + sizeof digits - p));
}

} // namespace

int CMResults::FillC2Class(int group)
{
    nofc2class = 0;
    for (int32_t k = 0; k < nbrclass; ++k)
        if (classes2c[k] == group)
            c2class[nofc2class++] = k;
    // The swap happens only when the first class is linked and does not train. With classes {2, 5,
    // 7} of which only 5 trains, the list becomes {5, 2, 7}. When none trains, display order
    // stands.
    if (tcTask == 3 && nofc2class > 0 && islinked[c2class[0]] && curstate[c2class[0]] == 0)
        for (int32_t i = 1; i < nofc2class; ++i)
            if (curstate[c2class[i]] == 1) {
                std::swap(c2class[0], c2class[i]);
                break;
            }
    return nofc2class;
}

std::string CMResults::GetCName(int group)
{
    // This must come before c2class is read, since the list may still hold the group asked for
    // last.
    FillC2Class(group);
    if (nofc2class == 0)
        return "";
    const char* name = classname[c2class[0]] ? classname[c2class[0]] : "";
    if (nofc2class == 1)
        return name;
    // Three joined classes led by EWS give "[*3] EWS".
    return "[*" + std::to_string(nofc2class) + "] " + name;
}

int CMResults::ClassAt(int e) const
{
    // Ranges are half open: with begclass 0, 4, 9, position 4 belongs to class 1. A class with
    // equal bounds matches nothing. Reading k + 1 is why begclass has one entry more than there
    // are classes.
    for (int32_t k = 0; k < nbrclass && k < MAXPAGECLASSES; ++k)
        if (begclass[k] <= e && e < begclass[k + 1])
            return k;
    return -1;
}

bool CMResults::MarkersText(BHString& out, int rows)
{
    out.append("Nr.\tMarker gene\tDescription\tClass\tAdditional class\tSignal/Noise\tNegative\t"
               "Multi-class Separator\n");
    char score[40];
    // Null marks or no markers leave just the header, which still counts as success.
    for (int i = 0; i < rows && i < nbrmarks && marks; ++i) {
        const markertype& m = marks[i];
        const genexptype* g = cmgene(m.thegene);
        appendnumber(out, i);
        out.append("\t");
        appendclean(out, cmgenename(g));
        out.append("\t");
        appendclean(out, cmgenedescription(g));
        out.append("\t");
        appendclean(out, GetCName(m.classes[0]).c_str());
        out.append("\t");
        // A slot of -1 means no second class. The cell stays empty, but the tabs around it are
        // still written so that later columns keep their place.
        if (m.classes[1] != -1)
            appendclean(out, GetCName(m.classes[1]).c_str());
        // The format carries the tabs on both sides: the first ends the additional class cell, the
        // second opens the Negative cell.
        snprintf(score, sizeof score, "\t%.3f\t", m.signoise);
        out.append(score);
        if (m.negative)
            out.append("Yes");
        out.append(m.separator ? "\tYes\n" : "\tNo\n");
    }
    return true;
}

bool CMResults::GenesText(BHString& out, uint32_t genes)
{
    out.append("Num\tName\tDescription\tReject Reason\n");
    for (uint32_t i = 0; i < genes; ++i) {
        // A gene without a record still gets a line, with empty cells, so that the line's number
        // stays the gene index plus one.
        const genexptype* g = cmgene(i);
        appendnumber(out, long(i) + 1);
        out.append("\t", 1);
        appendclean(out, cmgenename(g));
        out.append("\t", 1);
        appendclean(out, cmgenedescription(g));
        out.append("\t", 1);
        if (g && g->filterreason)
            out.append(cmrejectreason(g->filterreason));
        out.append("\n", 1);
    }
    return true;
}

bool CMResults::SamplesText(BHString& out)
{
    out.append("Nr.\tExperiment name\tLink\tTrain\tClass\tAssigned Class\tConfidence\n");
    // On the Master, or before a run is computed, the assigned class and confidence cells stay
    // empty while their columns remain.
    const bool result = ID != 0 && iscomputed;
    const int n = std::min(int(nbrmeasures), MAXPAGESAMPLES);
    char value[48];
    for (int e = 0; e < n; ++e) {
        // The class is looked up before the visibility test, so even a hidden sample outside every
        // range ends the copy. Lines appended until then stay in out.
        const int k = ClassAt(e);
        if (k < 0) {
            cwritef(loglevel::error, "ClipBoard internal error (0)\n");
            return false;
        }
        if (!isused[k] || !ispersonvisible[e])
            continue;
        // The number is the display position, not a count of lines: skipped samples leave gaps in
        // the numbering.
        appendnumber(out, e + 1);
        out.append("\t");
        appendclean(out, tabattribname[e]);
        out.append("\t");
        if (islinked[k] > 0)
            appendnumber(out, islinked[k]);
        out.append(curstate[k] == 1 ? "\tYes\t" : "\tNo\t");
        appendclean(out, classname[k]);
        out.append("\t");
        if (result && assignedclass[e] != -1)
            appendclean(out, GetCName(assignedclass[e]).c_str());
        out.append("\t");
        if (result) {
            // The stored value is shown times 100, so 0.875 reads 87.500. It is written even when
            // the sample has no assigned class.
            snprintf(value, sizeof value, "%.3f", 100 * validationval[e]);
            out.append(value);
        }
        out.append("\n");
    }
    return true;
}

const char* CMResults::InfoLabel(int line)
{
    // The order must match the case numbers in InfoValue, as a row's label and value are paired by
    // index alone. A new row needs an entry here, a case there and a larger kInfoRows.
    static const char* const labels[kInfoRows] = {"Analysis",
                                                  "Fitness",
                                                  "Markers",
                                                  "Multiclass",
                                                  "Multiclass Additional Markers",
                                                  "Use KNN",
                                                  "Apply Logarithm",
                                                  "Reject Data with N/A Values",
                                                  "Upper Value Threshold",
                                                  "Lower Value Threshold",
                                                  "Minimum Absolut Variation",
                                                  "Minimum Relative Variation",
                                                  "Genes Used / Genes Total",
                                                  "Version Used for computation"};
    return line >= 0 && line < kInfoRows ? labels[line] : "";
}

std::string CMResults::InfoValue(int line, uint32_t genes) const
{
    char t[96];
    auto yesno = [](int v) { return std::string(v ? "Yes" : "No"); };
    // The test for -1 has to come first: it is nonzero, so yesno would show an unset flag as
    // "Yes".
    auto maybe = [&](int v) { return v == -1 ? std::string("N/A") : yesno(v); };
    auto threshold = [&](float v) {
        // The exact comparison works because the fields start out as this same float constant; a
        // threshold still holding it counts as not set.
        return v == 1e30f ? std::string("N/A") : shownfloat(v, 3);
    };
    switch (line) {
    case 0:
        if (tcTask == 2)
            return "Analysis Cross-val";
        if (tcTask == 3)
            return "Analysis Train / Test";
        snprintf(t, sizeof t, "Unknown %d", int(tcTask));
        return t;
    case 1:
        snprintf(t, sizeof t, "%.3f", quality);
        return t;
    case 2:
        return std::to_string(int(maxmarks));
    case 3:
        return yesno(allowmultis);
    case 4:
        return std::to_string(int(minmarks));
    case 5:
        return yesno(usekNN);
    case 6:
        return maybe(loghasbeenused);
    case 7:
        return maybe(rejectNAData);
    case 8:
        return threshold(uppervalthres);
    case 9:
        return threshold(lowervalthres);
    case 10:
        return threshold(minabsolutevar);
    case 11:
        return threshold(minrelativevar);
    case 12:
        // A count of -1 means the number of used genes is not known and gives "N/A / 12000";
        // otherwise the text reads like "8000 / 12000".
        if (validgenes == -1)
            snprintf(t, sizeof t, "N/A / %u", unsigned(genes));
        else
            snprintf(t, sizeof t, "%d / %u", int(validgenes), unsigned(genes));
        return t;
    case 13:
        return releasecopy ? releasecopy : "";
    default:
        return "";
    }
}

int CMResults::WriteKSC(const char* path, char withadditional)
{
    // Everything is formed first: a file that cannot be written is left as it was.
    std::string out;
    cwritef(0x017F0000, "Save ksc");
    for (int32_t g = 0; clagrp && marks && g < nbrclassifs; ++g) {
        const cmclassgroup& grp = clagrp[g];
        // The markers of a group share their first class slot, so the first marker names the whole
        // group. The name is cleaned once and reused for every row.
        const std::string cname = cmcleancell(GetCName(marks[grp.first].classes[0]).c_str());
        cwritef(loglevel::note, "ID %d Size %d Classif %s\n", int(g), int(grp.last - grp.first + 1), cname.c_str());
        for (int32_t s = 0; s < grp.nbrsubgroups; ++s) {
            const cmsubgroup& sub = grp.subgroups[s];
            cwritef(loglevel::note, "Sub %d\n", int(s));
            int32_t end = sub.last;
            // Without the additional markers the subgroup ends just before its first separator:
            // first 10, last 19 and firstseparator 15 write markers 10 to 14. Everything from the
            // separator on is dropped, and a subgroup that starts with one writes nothing.
            if (!withadditional && sub.hasseparator && sub.firstseparator >= 0)
                end = sub.firstseparator - 1;
            for (int32_t m = sub.first; m <= end && m < nbrmarks; ++m) {
                const genexptype* gene = objdata ? objdata[marks[m].thegene] : nullptr;
                cwritef(loglevel::note, "%d -> %s\n", int(m), gene && gene->description ? gene->description : "");
                out += cmcleancell(gene ? gene->name : "");
                // The second column is the group's index on this page, not a class number; the two
                // columns after it are the same in every row.
                out += kv_format("\t%d\t1.0\t0\t", int(g));
                out += cname;
                out += '\n';
            }
        }
    }
    SafeFile file;
    FILE* f = file.open(path);
    if (!f) {
        message(0, "Can't open %s for writing.", path);
        return 0;
    }
    // The order matters: commit is reached only once every byte has been accepted, so a short
    // write never gets that far.
    if (fwrite(out.data(), 1, out.size(), f) != out.size() || !file.commit()) {
        message(0, "Can't write %s.\nThe previous file, if any, is unchanged.", path);
        return 0;
    }
    return 1;
}
