// The class-marking project file (".ksp"): the notes, the pages' shared
// state, one section per page and the data set. A project is read whole and
// checked before any page changes, so a refused file leaves the pages as
// their data alone build them.
#include "classmarker/cmpages.h"

#include "classmarker/cmmethod.h"
#include "classmarker/cmparams.h"
#include "classmarker/keptrows.h"
#include "classmarker/kspsection.h"
#include "classmarker/ksptab.h"
#include "classmarker/ks3instance.h"
#include "engine/callbacks.h"
#include "engine/cinterface.h"
#include "engine/kvalloc.h"
#include "engine/report.h"
#include "engine/safefile.h"
#include "engine/tagtext.h"
#include "model/data/csvcells.h"
#include "model/data/dataset.h"
#include "model/hooks/windowhooks.h"
#include "model/project/ksgproject.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Written with two decimals into FileParam; readfileparam() logs the number it finds but refuses
// no file because of it.
constexpr float KSPFILEVERSION = 1.27f;

// A name put on one line: CR and LF would start a new key.
std::string oneline(const char* text)
{
    // Null becomes an empty text. Each CR or LF is replaced by one blank, so the length stays the
    // same: "a", CR, LF, "b" becomes "a", two blanks, "b".
    std::string s = text ? text : "";
    for (char& c : s)
        if (c == '\n' || c == '\r')
            c = ' ';
    return s;
}

// A whole number that a float holds as a finite value.
bool finitefloat(const char* text, float& out)
{
    char* end = nullptr;
    const double x = strtod(text, &end);
    // The test is made after narrowing to float: 1e39 is finite as a double but infinite as a
    // float, so it is refused. `out` is written only on success.
    if (end == text || !blankrest(end) || !std::isfinite(float(x)))
        return false;
    out = float(x);
    return true;
}

// A marker's score as the file writes it: six decimals where they read back
// as the run's value, else every digit, so that a reopened page shows what
// the run's markers file says.
std::string scoretext(double v)
{
    // For 0.5 the text "0.500000" reads back equal and stays; a third gives "0.333333", which does
    // not, and is written again with 17 digits, enough for any double. A value too long for the
    // buffer, such as 1e300, is cut by the first snprintf, fails the same comparison and gets the
    // short form too.
    char text[64];
    snprintf(text, sizeof text, "%f", v);
    if (strtod(text, nullptr) != v)
        snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// One value of a marker's row as the file writes it.
std::string markercell(float v)
{
    if (v == MISSINGVALUE)
        return "N ";
    // Nine significant digits bring any float back exactly. The blank at the end parts this value
    // from the next, as savemarkers() joins the cells with nothing between them.
    char cell[64];
    snprintf(cell, sizeof cell, "%.9g ", double(v));
    return cell;
}

// The run filter's thresholds, each read back as the same value.
void putthresholds(FILE* f, float ceiling, float floor, float mindiff, float minratio)
{
    // The arguments come as ceiling, floor, difference, ratio. All four are floats, so a swapped
    // pair would compile and be stored under the wrong keys.
    PutOneValue(f, "uppervalthres", "%s", cmthresholdtext(ceiling).c_str());
    PutOneValue(f, "lowervalthres", "%s", cmthresholdtext(floor).c_str());
    PutOneValue(f, "minabsolutevar", "%s", cmthresholdtext(mindiff).c_str());
    PutOneValue(f, "minrelativevar", "%s", cmthresholdtext(minratio).c_str());
}

void putarrayint(FILE* f, const char* name, int n, const auto& value)
{
    // `value` is called once for each index from 0 to n - 1, in order, and its result is narrowed
    // to int. With n at 0 the array is still opened and closed, so its name stands in the file.
    BHOpenArray(f, name, n);
    for (int i = 0; i < n; ++i)
        PutOneArrayValue(f, i, "%d", int(value(i)));
    CloseArray(f, name);
}

void putarraytext(FILE* f, const char* name, int n, const auto& value)
{
    // Each text passes through oneline(), since a line break inside a name would split its entry;
    // a null name is written as an empty one.
    BHOpenArray(f, name, n);
    for (int i = 0; i < n; ++i)
        PutOneArrayValueString(f, i, oneline(value(i)).c_str());
    CloseArray(f, name);
}

void setname(char*& slot, const char* text)
{
    // The slot must hold null or a string from malloc, and owns the copy it is given. `text` must
    // not point into the slot's old string, which is freed before the copy is made.
    free(slot);
    slot = strdup(text ? text : "");
}

} // namespace

char LoadOneMarker(markertype* marker, const char* text, long* gene)
{
    // Reads the fields in the order savemarkers() writes them: gene, four classes, score,
    // separator, negative. "12 0 -1 -1 -1 3.5 0 1" gives gene 12, classes 0 and three times -1,
    // score 3.5, separator 0 and negative 1. The answer is 0 when all eight are there and 1 at the
    // first one missing; the fields read before it stay written, so a marker must not be used
    // after a 1.
    const char* p = text;
    char* end = nullptr;
    long n[5];
    for (int i = 0; i < 5; ++i) {
        n[i] = strtol(p, &end, 10);
        // strtol leaves `end` where it started when it finds no number, which is how a missing
        // field shows.
        if (end == p)
            return 1;
        p = end;
        if (i == 0) {
            // A negative gene number cannot be held in the unsigned thegene, which becomes 0, a
            // valid index. Only the -1 passed through `gene` tells the two apart, so a caller that
            // must notice it has to pass that pointer.
            if (gene)
                *gene = n[0] < 0 ? -1 : n[0];
            marker->thegene = n[0] < 0 ? 0 : uint32_t(n[0]);
        } else {
            // -1 is no class; any other value is kept for the reader to judge.
            marker->classes[i - 1] = int32_t(std::clamp(n[i], long(INT32_MIN), long(INT32_MAX)));
        }
    }
    // The score starts where the fifth whole number ended; strtod skips the blank between them, as
    // strtol does for the two fields after it.
    const double score = strtod(p, &end);
    if (end == p)
        return 1;
    marker->signoise = score;
    p = end;
    // Cleared before the read, so that a text ending after the score leaves 0 here and not what
    // the caller's marker held; negative is treated alike below.
    marker->separator = 0;
    long f = strtol(p, &end, 10);
    if (end == p)
        return 1;
    marker->separator = int16_t(f);
    p = end;
    marker->negative = 0;
    f = strtol(p, &end, 10);
    if (end == p)
        return 1;
    marker->negative = uint8_t(f);
    return 0;
}

void CMPage::SaveTab(FILE* f)
{
    // The controls are read once, so that the settings and the view are written from the same
    // state. The section's name also starts the name of each array inside it, as in "Tab2marks".
    // Markers and class groups get arrays only when the page has them, and savesettings() writes
    // their counts as 0 in just those cases; the two tests must stay in step.
    const cmpagecontrols shown = controls();
    const std::string sec = "Tab" + std::to_string(ID);
    OpenTag(f, sec.c_str());
    savesettings(f, shown);
    saverunfilter(f);
    saveview(f, shown);
    savesamplearrays(f, sec);
    if (marks)
        savemarkers(f, sec);
    if (clagrp)
        saveclassgroups(f, sec);
    CloseTag(f, sec.c_str());
}

// The page's single values: its run's outcome, layout and marker settings.
void CMPage::savesettings(FILE* f, const cmpagecontrols& shown) const
{
    PutOneValue(f, "algversion", "%s", oneline(releasecopy).c_str());
    PutOneValue(f, "maxvalidation", "%f", double(maxvalidation));
    PutOneValue(f, "validgenes", "%d", validgenes);
    PutOneValue(f, "minvalidation", "%.3f", double(minvalidation));
    PutOneValue(f, "avgvalidation", "%.3f", double(avgvalidation));
    PutOneValue(f, "maxnbrsubgroups", "%d", maxnbrsubgroups);
    PutOneValue(f, "hasvalidationtag", "%d", int(hasvalidationtag));
    PutOneValue(f, "groupmagnifier", "%.2f", double(groupmagnifier));
    PutOneValue(f, "curvemode", "%d", int(curvemode));
    PutOneValue(f, "tablemode", "%d", int(tablemode));
    PutOneValue(f, "cantrain", "%d", int(cantrain));
    PutOneValue(f, "cancompute", "%d", int(cancompute));
    PutOneValue(f, "iscomputed", "%d", int(iscomputed));
    PutOneValue(f, "dispmode", "%d", int(dispmode));
    PutOneValue(f, "curshownclagrp", "%d", curshownclagrp);
    PutOneValue(f, "curshownsubgroup", "%d", curshownsubgroup);
    PutOneValue(f, "maxminstate", "%d", int(maxminstate));
    PutOneValue(f, "oldvertpos", "%d", oldvertpos);
    PutOneValue(f, "heatsizey", "%d", heatsizey);
    PutOneValue(f, "ID", "%d", int(ID));
    PutOneValue(f, "noflinklines", "%d", noflinklines);
    PutOneValue(f, "draglink", "%d", draglink);
    PutOneValue(f, "selax", "%d", selax);
    PutOneValue(f, "droptarget", "%d", droptarget);
    PutOneValue(f, "popupparam0", "%d", popupparam0);
    PutOneValue(f, "headh", "%d", headh);
    PutOneValue(f, "vframepos0", "%d", vframepos0);
    PutOneValue(f, "vframepos1", "%d", vframepos1);
    // Without a marker list the count is written as 0 whatever nbrmarks holds, because SaveTab()
    // then writes no marker arrays for a reader to find.
    const int K = marks ? nbrmarks : 0;
    PutOneValue(f, "nbrmarks", "%d", K);
    PutOneValue(f, "nbrclass", "%d", nbrclass);
    PutOneValue(f, "selclass", "%d", selclass);
    PutOneValue(f, "nofc2class", "%d", nofc2class);
    // The cell width and height come from the controls, not from the page's fields. On loading,
    // TakeTab() sets heatsizey from slidey, so the heatsizey key written above does not decide it.
    PutOneValue(f, "slidex", "%f", double(shown.cellwidth));
    PutOneValue(f, "slidey", "%f", double(shown.cellheight));
    // The same rule as for the markers: no group list, no groups counted.
    const int G = clagrp ? nbrclassifs : 0;
    PutOneValue(f, "nbrclassifs", "%d", G);
    PutOneValue(f, "newmarkersok", "%d", int(newmarkersok));
    PutOneValue(f, "tcTask", "%d", tcTask);
    // Enough digits that a reopened run shows what it showed.
    PutOneValue(f, "quality", "%.17g", quality);
    PutOneValue(f, "allownegs", "%d", int(allownegs));
    PutOneValue(f, "allowmultis", "%d", int(allowmultis));
    PutOneValue(f, "usekNN", "%d", int(usekNN));
    PutOneValue(f, "stoprefineonok", "%d", int(stoprefineonok));
    PutOneValue(f, "didrefine", "%d", int(didrefine));
}

// The filter of the run; the Master carries the window's current settings.
void CMPage::saverunfilter(FILE* f) const
{
    // The Master's values are the globals that takemethodsettings() fills on loading. rejectNAData
    // is the opposite of cmallownas: 1 is written as 0 and 0 as 1, and it is turned round again
    // when read.
    if (ID == 0) {
        PutOneValue(f, "minmarks", "%u", uint32_t(minmarkersperclass));
        PutOneValue(f, "maxmarks", "%u", uint32_t(markersperclass));
        PutOneValue(f, "loghasbeenused", "%d", int(cmlogfirst));
        PutOneValue(f, "rejectNAData", "%d", cmallownas ? 0 : 1);
        putthresholds(f, valceiling, valfloor, valmindiff, valminratio);
    } else {
        PutOneValue(f, "minmarks", "%u", minmarks);
        PutOneValue(f, "maxmarks", "%u", maxmarks);
        PutOneValue(f, "loghasbeenused", "%d", int(loghasbeenused));
        PutOneValue(f, "rejectNAData", "%d", int(rejectNAData));
        putthresholds(f, uppervalthres, lowervalthres, minabsolutevar, minrelativevar);
    }
}

// The 3-D view's place and the boxes the page shows ticked.
void CMPage::saveview(FILE* f, const cmpagecontrols& shown) const
{
    PutOneValue(f, "dscreen", "%.3f", double(dscreen));
    PutOneValue(f, "teta1", "%.3f", double(teta1));
    PutOneValue(f, "teta2", "%.3f", double(teta2));
    PutOneValue(f, "teta3", "%.3f", double(teta3));
    PutOneValue(f, "normaxintensity", "%.3f", double(normaxintensity));
    PutOneValue(f, "norminintensity", "%.3f", double(norminintensity));
    PutOneValue(f, "norhomot", "%.3f", double(norhomot));
    PutOneValue(f, "norabsmaxintensity", "%.3f", double(norabsmaxintensity));
    PutOneValue(f, "selectx", "%d", selectx);
    PutOneValue(f, "selecty", "%d", selecty);
    PutOneValue(f, "selectz", "%d", selectz);
    // The six ticks are the controls' states taken in SaveTab(), not the states the page last
    // loaded.
    PutOneValue(f, "showpcaaxiscb", "%d", shown.pca);
    PutOneValue(f, "showpointscb", "%d", shown.points);
    PutOneValue(f, "showhullscb", "%d", shown.hulls);
    PutOneValue(f, "showlegendcb", "%d", shown.legend);
    PutOneValue(f, "showassigned", "%d", shown.assigned);
    PutOneValue(f, "showunusedcb", "%d", shown.unused);
}

// Per-sample and per-class arrays.
void CMPage::savesamplearrays(FILE* f, const std::string& sec) const
{
    // Three lengths are in use here: M for what is kept per sample, nbrclass for what is kept per
    // class, and G for the groups' maxima. G is 0 when there is no group list, as in
    // savesettings().
    const int M = int(nbrmeasures);
    const int G = clagrp ? nbrclassifs : 0;
    const auto name = [&](const char* suffix) { return sec + suffix; };
    putarrayint(f, name("validationtag").c_str(), M, [&](int i) { return validationtag[i]; });
    BHOpenArray(f, name("validationval").c_str(), M);
    // Written with 17 digits, which carry a double through the file unchanged; the group maxima
    // below need only nine, being floats.
    for (int i = 0; i < M; ++i)
        PutOneArrayValue(f, i, "%.17g", validationval[i]);
    CloseArray(f, name("validationval").c_str());
    putarrayint(f, name("assignedclass").c_str(), M, [&](int i) { return assignedclass[i]; });
    putarrayint(f, name("classes2c").c_str(), nbrclass, [&](int i) { return classes2c[i]; });
    BHOpenArray(f, name("clagrpmax").c_str(), G);
    for (int g = 0; g < G; ++g)
        PutOneArrayValue(f, g, "%.9g", double(clagrpmax[g]));
    CloseArray(f, name("clagrpmax").c_str());
    putarraytext(f, name("classname").c_str(), nbrclass, [&](int i) { return classname[i]; });
    putarrayint(f, name("islinked").c_str(), nbrclass, [&](int i) { return islinked[i]; });
    putarrayint(f, name("curstate").c_str(), nbrclass, [&](int i) { return curstate[i]; });
    putarrayint(f, name("isused").c_str(), nbrclass, [&](int i) { return isused[i]; });
    // One entry more than there are classes: class c holds the samples from begclass[c] up to, but
    // not including, begclass[c + 1]. Classes of 3 and 4 samples give 0, 3, 7, and without the 7
    // the last class would have no end.
    putarrayint(f, name("begclass").c_str(), nbrclass + 1, [&](int i) { return begclass[i]; });
    putarrayint(f, name("ispersonvisible").c_str(), M, [&](int i) { return ispersonvisible[i]; });
    // Only when some are: a file without it still opens in earlier versions unchanged.
    if (std::any_of(novarianceaside, novarianceaside + M, [](int8_t v) { return v != 0; }))
        putarrayint(f, name("novarianceaside").c_str(), M, [&](int i) { return novarianceaside[i]; });
}

// Markers, their rows and the page's experiment names.
void CMPage::savemarkers(FILE* f, const std::string& sec) const
{
    const int M = int(nbrmeasures);
    const int K = nbrmarks;
    const auto name = [&](const char* suffix) { return sec + suffix; };
    BHOpenArray(f, name("marks").c_str(), K);
    for (int m = 0; m < K; ++m) {
        const markertype& x = marks[m];
        // LoadOneMarker() reads these eight fields by position alone, so a change of their order
        // or number must be made in both places.
        PutOneArrayValue(f, m, "%d %d %d %d %d %s %d %d", int(x.thegene), x.classes[0], x.classes[1],
                         x.classes[2], x.classes[3], scoretext(x.signoise).c_str(), int(x.separator),
                         int(x.negative));
    }
    CloseArray(f, name("marks").c_str());
    BHOpenArray(f, name("marksdata").c_str(), K);
    std::string row;
    for (int m = 0; m < K; ++m) {
        row.clear();
        // A row is taken from the page's own copy first, then from the gene's current row, and is
        // missing throughout when neither exists. The page's copy can be null for a single marker,
        // since TakeTab() goes on when an allocation fails.
        const float* own = marksdata ? marksdata[m] : nullptr;
        // Both the table and the index are checked before the gene is looked up: a marker whose
        // number is beyond the loaded genes gets missing values, not a read past the table.
        const genexptype* g = objdata && marks[m].thegene < genecount ? objdata[marks[m].thegene] : nullptr;
        for (int s = 0; s < M; ++s)
            row += markercell(own ? own[s] : g && g->cmrowdata ? g->cmrowdata[s] : MISSINGVALUE);
        PutOneArrayValueString(f, m, row.c_str());
    }
    CloseArray(f, name("marksdata").c_str());
    putarraytext(f, name("tabattribname").c_str(), M, [&](int i) { return tabattribname[i]; });
}

// Class groups: each group's line, then its sub-groups' lines.
void CMPage::saveclassgroups(FILE* f, const std::string& sec) const
{
    const int G = nbrclassifs;
    const auto name = [&](const char* suffix) { return sec + suffix; };
    BHOpenArray(f, name("clagrp").c_str(), G);
    // Numbers the lines of groups and sub-groups together, while the array is opened with the
    // count of groups alone. Two groups with 2 and 1 sub-groups make five lines: group 0, its
    // sub-groups 1 and 2, group 3, its sub-group 4. The third number of a group's line tells how
    // many sub-group lines follow it.
    int at = 0;
    for (int g = 0; g < G; ++g) {
        const cmclassgroup& gr = clagrp[g];
        PutOneArrayValue(f, at++, "%d %d %d", gr.first, gr.last, gr.nbrsubgroups);
        for (int s = 0; s < gr.nbrsubgroups; ++s)
            PutOneArrayValue(f, at++, "%d %d", gr.subgroups[s].first, gr.subgroups[s].last);
    }
    CloseArray(f, name("clagrp").c_str());
}

char CMPages::SaveProject(const char* path)
{
    // A null path asks the user for one, starting from a default name; cancelling answers 0, as
    // does a file that cannot be opened or committed. The answer is 1 only once the whole project
    // is in place.
    std::string target = path ? path : "Project.ksp";
    if (!path) {
        if (!asksavetodatabase(target, "ksp", "Save as project", "Project Name"))
            return 0;
    } else {
        cwritef(0x1007F00, "Saving project %s\n", target.c_str());
    }
    SafeFile file;
    FILE* f = file.open(target.c_str());
    if (!f)
        return 0;
    if (std::string notes; windowhooks().projectnotes(notes) && !notes.empty()) {
        // Notes are written with a line feed at their end, so that the closing tag has a line of
        // its own; readnotes() takes one off again.
        if (notes.back() != '\n')
            notes += '\n';
        OpenTag(f, "ProjectNotes");
        const std::string encoded = encodeprojectnotes(notes);
        fwrite(encoded.data(), 1, encoded.size(), f);
        CloseTag(f, "ProjectNotes");
    }
    // Used both for NBROBJ and for the data written at the end. readfileparam() compares the two
    // on loading, so they must come from the same count.
    const uint32_t genes = cminstance ? cminstance->objcount() : 0;
    OpenTag(f, "FileParam");
    PutOneValue(f, "fileversion", "%.2f", double(KSPFILEVERSION));
    PutOneValue(f, "hasclasspredictordata", "%d", 1);
    PutOneValue(f, "computecounter", "%d", computecounter);
    PutOneValue(f, "curnbroftab", "%d", curnbroftab);
    PutOneValue(f, "seltab", "%d", shownpage());
    PutOneValue(f, "hascoloringtab", "%d", 0);
    PutOneValue(f, "grminval", "%f", double(grminval));
    PutOneValue(f, "grmaxval", "%f", double(grmaxval));
    PutOneValue(f, "selectedcol", "%d", selectedcol);
    PutOneValue(f, "selectedgene", "%u", cminstance ? uint32_t(cminstance->selectedgene) : 0u);
    PutOneValue(f, "NBROBJ", "%d", int(genes));
    PutOneValue(f, "nbrmeasures", "%d", int(nbrmeasures));
    // The stored number is a tenth above the one in memory, which saving does not change: from
    // 1.00 the file gets 1.10. Loading takes over the file's number, so it grows from one saved
    // and reopened project to the next, not with repeated saves in one session.
    PutOneValue(f, "personalversion", "%.2f", double(personalversion) + 0.1);
    PutOneValue(f, "OSused", "%u", OSused);
    // The names are kept here while the array is written, because the function passed to
    // putarraytext() hands out bare pointers into them.
    std::vector<std::string> names;
    for (int i = 0; i < curnbroftab; ++i)
        names.push_back(tabname(i));
    putarraytext(f, "TabName", curnbroftab, [&](int i) { return names[size_t(i)].c_str(); });
    CloseTag(f, "FileParam");
    fputc('\n', f);
    for (int t = 0; t < curnbroftab && t < CMPAGES; ++t) {
        pages[t]->SaveTab(f);
        fputc('\n', f);
    }
    // A tree window that can save writes its own section. Otherwise the text kept from the loaded
    // file goes back as it was, so that saving without that window does not lose the tree; with
    // neither, the section is left out.
    if (windowhooks().haspane(ProjectPane::tree) && treesections().takes())
        treesections().save(f);
    else if (!keptprojecttree.empty())
        fwrite(keptprojecttree.data(), 1, keptprojecttree.size(), f);
    // This section must stay the last and is not closed here: on loading, kspfiletext takes all
    // that follows the tag's line as data, its first line as the header and the others as genes.
    // Anything added after it would be counted as more genes.
    OpenTag(f, "RawData");
    writerawdata(f, genes);
    // Nothing is marked as saved before this succeeds: the path, the recent menu and the saved
    // state below must not name a project that was not written.
    if (!file.commit()) {
        message(0, "Can't write %s.\nThe previous file, if any, is unchanged.", target.c_str());
        return 0;
    }
    marksaved();
    cwritef(0x17F0000, "Project saved to '%s'.\n", target.c_str());
    // From here on ks3indi::savesolutiondirect() saves to this path without opening the dialog.
    if (cminstance)
        cminstance->ksppath = target;
    addonerecentmenu(target.c_str());
    return 1;
}

namespace {

// The experiment tree's section as the file held it, written back unchanged
// until the tree window saves its own.
std::string readtreesection(FILE* f)
{
    BHString s;
    // A file without the section gives an empty text, which SaveProject() takes as nothing to
    // write back; it is no reason to refuse the file.
    if (OpenSectionTag(f, "ExperimentTree", s, 0, 0) != 0)
        return {};
    // The tags are put back round the text because SaveProject() writes the result with a plain
    // fwrite, adding none of its own.
    std::string out = "<ExperimentTree>\n";
    out.append(s.getText() ? s.getText() : "", size_t(s.length()));
    out += "</ExperimentTree>\n";
    return out;
}

// The file read once: what stands before the "<RawData>" line is kept, for
// the tagged-text reader to scan; the data set after it is only measured,
// through one small buffer, not held beside the one already loaded.
struct kspfiletext {
    std::string text;  // up to the first character after the "<RawData>" line; all without one
    bool hasraw = false;
    // To be used only when `complete` is set: the genes are counted as the data go by, but the
    // measures are worked out at the very end, after the check for a cut-off file.
    long genes = 0, measures = 0;
    bool complete = false;  // data after the line, and its last line ends with a line feed
    bool read(const char* path)
    {
        // False means only that the file could not be opened. One without data, or with data cut
        // short, still answers true with `complete` unset, and readfileparam() refuses it with a
        // reason.
        std::unique_ptr<FILE, int (*)(FILE*)> f(fopen(path, "rb"), fclose);
        if (!f)
            return false;
        char buf[1 << 16];
        // `at` is the start of the first line not yet tested. A line split between two buffers is
        // left for the next turn, when the rest of it has been appended.
        size_t n = 0, at = 0;
        while (!hasraw && (n = fread(buf, 1, sizeof buf, f.get())) > 0) {
            text.append(buf, n);
            // The step to end + 1 is taken before the condition is tested again, so when the line
            // is found the loop ends with `at` just past it, on the first character of the data.
            for (size_t end; !hasraw && (end = text.find('\n', at)) != std::string::npos; at = end + 1)
                hasraw = israwline(at, end);
        }
        if (!hasraw) {
            // A last line without its line feed may be the one: no data follow it.
            hasraw = at < text.size() && israwline(at, text.size());
            // `complete` stays false here, so the project is refused later even when its last line
            // was the data's tag.
            return true;
        }
        // `at` is past the line: what was read beyond it is the data's beginning.
        std::string header;
        // The first line after the tag is the header: its text is gathered whole, as its cells are
        // counted at the end. Of the later lines only the length and the first character are kept,
        // which is enough to tell a gene's line from an empty one.
        bool inheader = true;
        size_t line = 0;  // characters of the current line
        char first = 0, last = 0;
        // A gene's line is one with more than a carriage return.
        const auto measure = [&](const char* p, const char* end) {
            // Needs at least one character, since it reads the one before `end`. Both callers see
            // to that: the first runs only when something stands after the tag's line, the second
            // only after a read of more than 0 bytes.
            last = end[-1];
            while (p < end) {
                const char* lf = static_cast<const char*>(memchr(p, '\n', size_t(end - p)));
                const char* stop = lf ? lf : end;
                if (inheader) {
                    header.append(p, stop);
                } else {
                    // Taken only at the start of a line: when a line goes on in the next buffer,
                    // `line` is already above 0 and its true first character is kept.
                    if (line == 0 && stop > p)
                        first = *p;
                    line += size_t(stop - p);
                }
                if (!lf)
                    break;
                // An empty line has length 0, and one holding only a carriage return has length 1
                // with that character first: neither counts. A line left without its line feed
                // never gets here, so it is not counted either.
                if (!inheader && line && !(line == 1 && first == '\r'))
                    ++genes;
                inheader = false, line = 0;
                p = lf + 1;
            }
        };
        const bool any = at < text.size();
        if (any)
            measure(text.data() + at, text.data() + text.size());
        // Cut only after the measuring above, which reads these characters in place. What remains
        // ends with the tag's line, so the tagged-text reader never sees the data.
        text.resize(at);
        bool more = false;
        while ((n = fread(buf, 1, sizeof buf, f.get())) > 0)
            more = true, measure(buf, buf + n);
        // A last character other than a line feed is taken as a sign that the file was cut off,
        // even if every line before it is whole.
        if (!(any || more) || last != '\n')
            return true;
        // Cells are counted by stepping from each to the next until there is none, and the first
        // two are not samples: a header of 12 cells stands for 10 measures.
        long cells = 0;
        for (const char* p = header.data(); p; ++cells)
            p = csvcellat(p, header.data() + header.size()).next;
        measures = cells - 2;
        complete = true;
        return true;
    }

private:
    bool israwline(size_t at, size_t end) const
    {
        // `end` is the place of the line feed, or the end of the text. One carriage return before
        // it is ignored, so files with either kind of line end are recognised; any other
        // character, a leading blank included, makes the line a different one.
        size_t len = end - at;
        if (len && text[at + len - 1] == '\r')
            --len;
        return text.compare(at, len, "<RawData>") == 0;
    }
};

// The project notes, when the file has them.
bool readnotes(FILE* f, BHString& section, std::string& notes)
{
    // Missing notes are no fault of the file: the caller keeps the answer in hasnotes, and
    // takeproject() then leaves the window's notes alone.
    if (OpenSectionTagDirect(f, "ProjectNotes", section, 0, 0) != 0) {
        cwritef(0xB0B0B0, "Project Notes not found...\n");
        return false;
    }
    std::string text(section.getText() ? section.getText() : "", size_t(section.length()));
    // The section holds its closing line: it goes, with the notes' last line feed.
    notes = decodeprojectnotes(text);
    // The closing line is looked for after decoding and removed only where it ends the text, so
    // the same words in the middle of the notes stay.
    static const std::string close = "</ProjectNotes>\n";
    if (notes.size() >= close.size() && notes.compare(notes.size() - close.size(), close.size(), close) == 0)
        notes.resize(notes.size() - close.size());
    // One line feed goes, no more: "abc" saved as "abc" with a line feed comes back as "abc", and
    // blank lines before it are kept.
    if (!notes.empty() && notes.back() == '\n')
        notes.pop_back();
    return true;
}

// A whole number of the section within [lo, hi]; false when absent or not.
bool wholekey(BHString& section, const char* key, long lo, long hi, long& out)
{
    const char* v = GetSectionValue(key, section);
    if (!v)
        return false;
    char* end = nullptr;
    // `out` is written before the range is tested, so it means nothing after a false answer. Text
    // behind the number is let through: "12 x" reads as 12.
    out = strtol(v, &end, 10);
    return end != v && out >= lo && out <= hi;
}

std::vector<std::string> readtabnames(BHString& section, long tabs)
{
    std::vector<std::string> names;
    tagindextype index;
    arraymenberentrystr cache;
    GetArrayIndex(index, section);
    for (long t = 0; t < tabs; ++t) {
        const char* v = GetArrayMember("TabName", int(t), section, &index, &cache, 0);
        // The first name missing ends the list, which is then shorter than `tabs`; readfileparam()
        // refuses the file on that. Leaving the loop, not the function, lets the index and the
        // cache be freed in this case too.
        if (!v)
            break;
        names.emplace_back(v);
    }
    freetagindex(index);
    freearraycache(cache);
    return names;
}

} // namespace

// A project read whole and checked, before any page takes it.
struct kspproject {
    bool hasnotes = false;
    std::string notes;
    // Held as long because wholekey() writes them; readfileparam() has checked their ranges before
    // takeproject() narrows them to 32 bits.
    long counter = 0, tabs = 0, seltab = 0, selcol = 0;
    float minval = 0, maxval = 0, version = 0;
    std::vector<std::string> tabnames;
    // Indexed by tab number, with the Master at 0. markersfitdata() rewrites the threshold values
    // in here before the pages take them.
    std::vector<ksptab> sections;  // one a page
    std::string tree;
};

namespace {

// The file's shared section, checked against the loaded data (M samples,
// `genes` genes) and the data the file holds; false refuses the file, for
// the reason `why` unless it has been logged.
bool readfileparam(FILE* f, BHString& section, const kspfiletext& whole, int M, uint32_t genes, kspproject& p,
                   std::string& why)
{
    // `why` stays empty on this way out, and LoadKSP() then adds no reason of its own to the log.
    if (OpenSectionTag(f, "FileParam", section, 1, 0) != 0)
        return false;
    if (why = arrayproblem(section); !why.empty())
        return false;
    cwritef(loglevel::note, "\n");
    if (const char* v = GetSectionValue("fileversion", section))
        cwritef(0x1FF0000, "File version %.2f\n", strtod(v, nullptr));
    else {
        cwritef(loglevel::warning, "*** Warning : File version not accessible\n");
        cwritef(loglevel::warning, "*** Warning : KSFileVersion not accessible\n");
    }
    const auto refuse = [&why](const char* reason) {
        why = reason;
        return false;
    };
    // The order counts: the number of tabs must be known before seltab can be judged. With 3 tabs,
    // seltab may be 0 to 2; with no tab at all the file is refused, so the Master's section always
    // exists afterwards.
    if (!wholekey(section, "computecounter", 0, INT32_MAX, p.counter))
        return refuse("computecounter missing or out of range");
    if (!wholekey(section, "curnbroftab", 1, CMPAGES, p.tabs))
        return refuse("curnbroftab missing or out of range");
    if (!wholekey(section, "seltab", 0, p.tabs - 1, p.seltab))
        return refuse("seltab missing or out of range");
    // -1 is accepted beside the sample indices 0 to M - 1, so a file may come without a selected
    // column.
    if (!wholekey(section, "selectedcol", -1, M - 1, p.selcol))
        return refuse("selectedcol missing or out of range");
    const char* gmin = GetSectionValue("grminval", section);
    const char* gmax = GetSectionValue("grmaxval", section);
    if (!gmin || !gmax)
        return refuse("grminval or grmaxval missing");
    if (!finitefloat(gmin, p.minval) || !finitefloat(gmax, p.maxval))
        return refuse("grminval or grmaxval is not a finite number");
    // The counts the file claims must be those of the data read from it.
    long nbrobj = 0, nmeas = 0;
    // Only a count that can be read and differs refuses the file. One that is missing or out of
    // range is passed over, as the data themselves are counted below.
    if (wholekey(section, "NBROBJ", 0, INT32_MAX, nbrobj) && nbrobj != long(genes))
        return refuse("NBROBJ unlike the data");
    if (wholekey(section, "nbrmeasures", 0, INT32_MAX, nmeas) && nmeas != M)
        return refuse("nbrmeasures unlike the data");
    // Without the key, p.version keeps the number LoadKSP() put there, which is the one in memory.
    if (const char* v = GetSectionValue("personalversion", section))
        p.version = strtof(v, nullptr);
    else
        cwritef(loglevel::warning, "*** Warning : personalversion not accessible\n");
    p.tabnames = readtabnames(section, p.tabs);
    if (long(p.tabnames.size()) < p.tabs)
        return refuse("TabName lacks a tab");
    // Tested before the counts are compared, because those are not all set for data that end
    // early.
    if (!whole.hasraw || !whole.complete)
        return refuse("the data of the project end early");
    // These are the lines and header cells counted in the file itself, compared with what was
    // loaded; the keys above are only what the file says of itself.
    if (whole.genes != long(genes) || whole.measures != M)
        return refuse("the counts of the project are unlike its data");
    return true;
}

// The run of a page as its section keeps it.
cmkeptrun keptrunof(const ksptab& k)
{
    // A negative log or missing-value setting, which stands for one the file does not hold, would
    // turn into false here; markersfitdata() therefore skips such pages before calling. Genes,
    // rows and names are filled together or not at all, so an empty gene list means a run to be
    // judged without markers.
    cmkeptrun run;
    run.floor = k.floor, run.ceiling = k.ceiling, run.mindiff = k.mindiff, run.minratio = k.minratio;
    run.log = k.loghasbeenused > 0, run.allownas = k.rejectNAData == 0;
    if (!k.marks.empty() && !k.marksdata.empty()) {
        for (const markertype& x : k.marks)
            run.genes.push_back(x.thegene);
        // Points into the section's own vector: the run must not outlive `k`, and marksdata must
        // not change while it is in use.
        run.rows = k.marksdata.data();
        run.names = k.tabattribname;
    }
    run.validgenes = k.validgenes;
    return run;
}

// Two pages whose filters the file wrote alike (a text stands for the
// values from lo to hi) and under which as many genes passed.
bool samefilter(const ksptab& a, const ksptab& b)
{
    // The ends lo and hi are compared, not `value`: markersfitdata() changes `value` page by page,
    // and two pages with the same texts would stop matching once one of them was settled.
    const auto same = [](const cmkeptthreshold& x, const cmkeptthreshold& y) { return x.lo == y.lo && x.hi == y.hi; };
    return a.loghasbeenused == b.loghasbeenused && a.rejectNAData == b.rejectNAData && same(a.floor, b.floor) &&
           same(a.ceiling, b.ceiling) && same(a.mindiff, b.mindiff) && same(a.minratio, b.minratio) &&
           a.validgenes == b.validgenes;
}

// Whether every marker keeps the row its gene makes in the project's data as
// the page's run saw them (in the page's sample order, filtered with the
// run's filter, viewed standardised per gene or not: the file does not say
// which); false with the first marker that does not fit logged. A filter
// whose texts stand for several values becomes the one the page's markers
// (without them, its count of genes) were found with; the Master's, that of
// a result of the same texts and count, whose markers tell it best. A page
// whose run's filter the file does not hold is taken as it is.
bool markersfitdata(const ks3instance& inst, kspproject& p)
{
    // Marks the pages already settled with the help of markers; only these may lend their filter
    // to another page.
    std::vector<int> bymarkers(p.sections.size(), 0);
    for (size_t i = 1; i <= p.sections.size(); ++i) {
        // Runs through the result pages first and the Master last: three sections are taken as 1,
        // 2, 0. The Master can then find a result page that was already settled.
        const size_t t = i % p.sections.size();
        ksptab& k = p.sections[t];
        if (k.loghasbeenused < 0 || k.rejectNAData < 0)
            continue;
        const cmkeptrun run = keptrunof(k);
        cmkeptfit fit;
        // The search starts at section 1, so the Master is never its own match. With a single
        // section there is nothing to search and the Master is fitted like any other page.
        const auto alike = std::find_if(p.sections.begin() + 1, p.sections.end(), [&](const ksptab& r) {
            return bymarkers[size_t(&r - p.sections.data())] && samefilter(r, k);
        });
        // The filter is read from the matching page's thresholds, whose values an earlier turn of
        // this loop has settled. A Master that has markers of its own is fitted to those instead.
        if (t == 0 && run.genes.empty() && alike != p.sections.end())
            fit.filter = cmreadfilter(keptrunof(*alike));
        else
            fit = cmfitkeptrun(inst, run);
        // A misfit of 0 or more is the position of a marker in the run's list, not a gene number;
        // the gene is looked up through it for the message.
        if (fit.misfit >= 0) {
            const uint32_t gene = run.genes[size_t(fit.misfit)];
            const char* name = objdata[gene]->name;
            cwritef(loglevel::error,
                    "*** Error : Tab %zu: marker %ld keeps values unlike those of its gene %u (%s) in the "
                    "project's data: the data are not those its markers were found in.\n",
                    t, fit.misfit, gene, name ? name : "");
            return false;
        }
        bymarkers[t] = !run.genes.empty();
        // Only `value` is replaced. The range each text stands for stays as read, so samefilter()
        // can still match this page with later ones.
        k.floor.value = fit.filter.floor, k.ceiling.value = fit.filter.ceiling;
        k.mindiff.value = fit.filter.mindiff, k.minratio.value = fit.filter.minratio;
    }
    return true;
}

// Every page's section, read and checked; false once one is refused.
bool readpages(FILE* f, BHString& section, int M, uint32_t genes, kspproject& p)
{
    // Sized once before the loop, so each section is read into its final place. The first page
    // refused ends the reading, and since the caller has changed no page yet, dropping the project
    // is enough.
    p.sections.resize(static_cast<size_t>(p.tabs));
    for (long t = 0; t < p.tabs; ++t) {
        const std::string name = "Tab" + std::to_string(t);
        if (OpenSectionTag(f, name.c_str(), section, 1, 0) != 0)
            return false;
        if (!readksptab(section, int(t), M, genes, p.sections[size_t(t)]))
            return false;
    }
    return true;
}

// The method's settings from the Master's page, as the log shows them.
void takemethodsettings(const CMPage& master)
{
    // The master must already have taken its section, and the filter pass in LoadKSP() must come
    // after this, because these globals are the settings it filters with.
    valceiling = master.uppervalthres;
    valfloor = master.lowervalthres;
    valmindiff = master.minabsolutevar;
    valminratio = master.minrelativevar;
    cmlogfirst = uint8_t(master.loghasbeenused > 0);
    // Allowed only when rejectNAData is exactly 0: 0 gives 1, while 1 and a negative, unknown
    // setting both give 0. The log setting above likewise counts as on only when above 0.
    cmallownas = master.rejectNAData == 0 ? 1 : 0;
    ::allowmultis = uint8_t(master.allowmultis);
    markersperclass = master.maxmarks;
    minmarkersperclass = master.minmarks;
    cmlogfilter(0x1FF0000);
    cwritef(0x1FF0000, "MultiClass...........%d\n", int(::allowmultis));
    cwritef(0x1FF0000, "Max marks............%d\n", int(markersperclass));
    cwritef(0x1FF0000, "Min marks............%d\n", int(minmarkersperclass));
}

double secondssince(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

} // namespace

bool kspmasterfilter(const char* path, cmfilter& filter)
{
    // Reads the Master's section alone, with no check of the data or the markers and no change to
    // the window. `filter` is left as it was when the answer is false.
    std::unique_ptr<FILE, int (*)(FILE*)> f(fopen(path, "rb"), fclose);
    BHString section;
    ksptab k;
    if (!f || OpenSectionTag(f.get(), "Tab0", section, 0, 0) != 0 || !peekrunfilter(section, 0, k))
        return false;
    filter = cmreadfilter(keptrunof(k));
    return true;
}

int CMPages::LoadKSP(const char* path)
{
    const auto started = std::chrono::steady_clock::now();
    // The one way out for a refused project. `why` is null when the reason has already been
    // logged. The path is cleared so that a later save cannot write over the refused file, and
    // passheld is released because no later step of this load will do so. The answer 1 means
    // refused, 0 loaded.
    const auto refuse = [&](const char* why) {
        if (why)
            cwritef(loglevel::error, "*** Error : %s\n", why);
        message(0, "Unable to open Project");
        if (cminstance)
            cminstance->ksppath.clear(), cminstance->passheld = false;
        return 1;
    };
    // Declared before the stream that reads from its text, and so destroyed after it: fmemopen
    // works on this buffer and makes no copy.
    kspfiletext whole;
    if (!whole.read(path)) {
        message(0, "Can't open %s for reading.", path);
        return refuse(nullptr);
    }
    // The size is at least 1, because some C libraries refuse an empty buffer; for an empty text
    // that one byte is the string's closing null, which may be read.
    std::unique_ptr<FILE, int (*)(FILE*)> file(fmemopen(whole.text.data(), std::max<size_t>(whole.text.size(), 1), "r"),
                                               fclose);
    if (!file)
        return refuse("out of memory");
    FILE* f = file.get();
    // Counts of the data set already in memory. Each check below holds the project against these.
    const int M = int(nbrmeasures);
    const uint32_t genes = cminstance ? cminstance->objcount() : 0;

    BHString section;
    kspproject project;
    project.hasnotes = readnotes(f, section, project.notes);
    // The number to keep if the file has none; it must be set before readfileparam() runs.
    project.version = personalversion;
    if (std::string why; !readfileparam(f, section, whole, M, genes, project, why))
        return refuse(why.empty() ? nullptr : why.c_str());
    if (!readpages(f, section, M, genes, project))
        return refuse(nullptr);
    // Comes after all pages are read, since the Master's filter may be settled by that of another
    // page. It also corrects the thresholds in `project`, so it must precede takeproject().
    if (cminstance && !markersfitdata(*cminstance, project))
        return refuse(nullptr);
    project.tree = readtreesection(f);

    // Everything was read and checked: the window takes it.
    takeproject(project);
    CMPage& master = *pages[0];
    takemethodsettings(master);
    cwritef(0x7F7F00, "KSP information extracted [%.1f secs].\n", secondssince(started));
    // The filter pass is timed apart from the reading. passheld is dropped before refilter() so
    // that this pass, the first with the project's own filter, is reported.
    const auto filtering = std::chrono::steady_clock::now();
    // Opened over its data, a project most often holds the filter they were
    // just filtered with.
    if (cminstance)
        cminstance->passheld = false, cminstance->refilter();
    // These three follow the filter pass, so that the Master's samples, gene count and buttons are
    // judged on the rows as the project's filter leaves them.
    master.CorrectMayBeUsedSample();
    master.CountValidGenes();
    master.UpdateCanTrainCanCompute(0);
    cwritef(0x7F7F00, "Data normalized [%.1f secs].\n", secondssince(filtering));
    projecttaken(int(project.seltab));
    return 0;
}

void CMPages::takeproject(const kspproject& p)
{
    // A project without notes leaves those of the window in place; one whose notes are empty
    // clears them.
    if (p.hasnotes)
        windowhooks().setprojectnotes(p.notes);
    keptprojecttree = p.tree;
    // From here on nothing can refuse the project: the numbers were checked by readfileparam(), so
    // the casts lose nothing and each tab has its section.
    computecounter = int32_t(p.counter);
    curnbroftab = int32_t(p.tabs);
    grminval = p.minval, grmaxval = p.maxval;
    selectedcol = int32_t(p.selcol);
    personalversion = p.version;
    takestrip(int(p.tabs), p.tabnames);
    for (long t = 0; t < p.tabs; ++t)
        pages[t]->TakeTab(p.sections[size_t(t)]);
}

void CMPage::TakeTab(const ksptab& k)
{
    // Bounds each loop over samples below, so that a data set with more samples than a page can
    // hold does not write past its arrays.
    const int M = std::min(int(nbrmeasures), MAXPAGESAMPLES);
    const int C = k.nbrclass;
    // A section without the key leaves the page's present text, where an empty key would clear it.
    if (k.hasalgversion)
        setname(releasecopy, k.algversion.c_str());
    maxvalidation = k.maxvalidation;
    minvalidation = k.minvalidation;
    avgvalidation = k.avgvalidation;
    validgenes = k.validgenes;
    maxnbrsubgroups = k.maxnbrsubgroups;
    hasvalidationtag = int8_t(k.hasvalidationtag != 0);
    curvemode = int8_t(k.curvemode), tablemode = PageTable(k.tablemode);
    cantrain = int8_t(k.cantrain), cancompute = int8_t(k.cancompute), iscomputed = int8_t(k.iscomputed);
    curshownclagrp = k.curshownclagrp, curshownsubgroup = k.curshownsubgroup;
    maxminstate = int8_t(k.maxminstate), oldvertpos = k.oldvertpos;
    noflinklines = k.noflinklines;
    vframepos0 = k.vframepos0, vframepos1 = k.vframepos1;
    nbrclass = C;
    selclass = k.selclass;
    slidexvalue = k.slidex;
    // Whole pixels only: the fraction of slidey is dropped here, while the control gets the full
    // value at the end.
    heatsizey = int32_t(k.slidey);
    tcTask = k.tcTask, quality = k.quality;
    allownegs = int8_t(k.allownegs), allowmultis = int8_t(k.allowmultis);
    // Negative stands for a file that does not say; the page then keeps the choice it has.
    if (k.usekNN >= 0)
        usekNN = int8_t(k.usekNN);
    stoprefineonok = int8_t(k.stoprefineonok), didrefine = int8_t(k.didrefine);
    minmarks = k.minmarks, maxmarks = k.maxmarks;
    loghasbeenused = int8_t(k.loghasbeenused), rejectNAData = int8_t(k.rejectNAData);
    // The values markersfitdata() settled on, which may differ from the plain reading of a text
    // that stands for several floats.
    uppervalthres = k.ceiling.value, lowervalthres = k.floor.value;
    minabsolutevar = k.mindiff.value, minrelativevar = k.minratio.value;
    dscreen = k.dscreen;
    teta1 = k.teta[0], teta2 = k.teta[1], teta3 = k.teta[2];
    normaxintensity = k.nor[0], norminintensity = k.nor[1], norhomot = k.nor[2], norabsmaxintensity = k.nor[3];
    selectx = k.selectx, selecty = k.selecty, selectz = k.selectz;
    pcastate = int8_t(k.pcastate), pointsstate = int8_t(k.pointsstate);
    hullsstate = int8_t(k.hullsstate), legendstate = int8_t(k.legendstate);

    // Without validation tags the page's array is left as it is; hasvalidationtag, set to 0 above,
    // tells that it does not count.
    if (k.hasvalidationtag)
        for (int s = 0; s < M; ++s)
            validationtag[s] = int8_t(k.validationtag[size_t(s)]);
    // Runs to C inclusive, for the bound that closes the last class.
    for (int c = 0; c <= C; ++c)
        begclass[c] = k.begclass[size_t(c)];
    for (int c = 0; c < C; ++c) {
        islinked[c] = k.islinked[size_t(c)];
        curstate[c] = int8_t(k.curstate[size_t(c)]);
        isused[c] = int8_t(k.isused[size_t(c)]);
        classes2c[c] = k.classes2c[size_t(c)];
    }
    for (int s = 0; s < M; ++s) {
        ispersonvisible[s] = int8_t(k.ispersonvisible[size_t(s)]);
        // Needs ispersonvisible[s] from the line before: a sample counts as set aside for lack of
        // variance only while it is hidden. One marked both visible and set aside is taken as
        // visible, and a file without the array sets none aside.
        novarianceaside[s] = int8_t(!k.novarianceaside.empty() && k.novarianceaside[size_t(s)] && !ispersonvisible[s]);
        validationval[s] = k.validationval[size_t(s)];
        assignedclass[s] = k.assignedclass[size_t(s)];
    }
    // Goes through every slot the page has, not only the C in use, so that names of the project
    // shown before do not remain behind the new ones.
    for (int c = 0; c < MAXPAGECLASSES; ++c)
        setname(classname[c], c < C ? k.classname[size_t(c)].c_str() : "");

    // Called while the count and the list still describe the old groups; both are replaced only
    // afterwards.
    freeclassgroups();
    nbrclassifs = int32_t(k.groups.size());
    maxnbrsubgroups = k.maxnbrsubgroups;
    if (nbrclassifs) {
        clagrp = new cmclassgroup[size_t(nbrclassifs)];
        for (int g = 0; g < nbrclassifs; ++g) {
            const ksptab::group& src = k.groups[size_t(g)];
            cmclassgroup& to = clagrp[g];
            to.first = src.first, to.last = src.last;
            // Each group gets room for maxnbrsubgroups + 1 entries whatever it uses, so the
            // section must not bring more sub-groups than that for any group.
            to.subgroups = new cmsubgroup[size_t(maxnbrsubgroups) + 1];
            to.nbrsubgroups = int32_t(src.subs.size());
            for (size_t s = 0; s < src.subs.size(); ++s)
                to.subgroups[s].first = src.subs[s].first, to.subgroups[s].last = src.subs[s].second;
        }
    }
    // Stops at the array's size as well, should there be more groups than the page has places for.
    for (int g = 0; g < nbrclassifs && g < MAXPAGESAMPLES; ++g)
        clagrpmax[g] = k.clagrpmax[size_t(g)];

    // As with the groups, the old list goes before nbrmarks changes.
    freemarkers();
    nbrmarks = int32_t(k.marks.size());
    if (nbrmarks) {
        marks = new markertype[size_t(nbrmarks)];
        for (int m = 0; m < nbrmarks; ++m)
            marks[m] = k.marks[size_t(m)];
        // At least one value a row, so that a null row always means a failed allocation and never
        // an empty one.
        const int ns = std::max(M, 1);
        // If memory runs out, the table or a row stays null and is passed over below; the markers
        // themselves are kept, and savemarkers() then falls back on the genes' rows.
        marksdata = static_cast<float**>(kv_calloc(k.marks.size(), sizeof(float*)));
        for (int m = 0; marksdata && m < nbrmarks; ++m) {
            marksdata[m] = static_cast<float*>(kv_malloc(sizeof(float) * size_t(ns)));
            const genexptype* g = objdata ? objdata[marks[m].thegene] : nullptr;
            // The rows lie one after another in the section: with M at 10, sample 3 of marker 2 is
            // value 23. A file without rows takes the gene's present row, and failing that,
            // missing values.
            for (int s = 0; marksdata[m] && s < M; ++s)
                marksdata[m][s] = !k.marksdata.empty() ? k.marksdata[size_t(m) * size_t(M) + size_t(s)]
                                  : g && g->cmrowdata ? g->cmrowdata[s]
                                                      : MISSINGVALUE;
        }
        for (int s = 0; s < M; ++s)
            setname(tabattribname[s], !k.tabattribname.empty() ? k.tabattribname[size_t(s)].c_str()
                                      : attribname[s]                ? attribname[s]
                                                                     : "");
        // Colours each marker's gene by the first of its classes. When two markers share a gene,
        // the later one in the list decides.
        for (int m = 0; m < nbrmarks; ++m)
            if (geneclass && marks[m].thegene < genecount)
                geneclass[marks[m].thegene] = marks[m].classes[0];
    }
    // A sample first takes the state of its class, then hidden ones are switched off by the next
    // loop. The order matters: the other way round, a class in use would bring its hidden samples
    // back. With samples 0 to 2 in a used class and sample 1 hidden, the result is 1, 0, 1.
    for (int c = 0; c < C; ++c)
        for (int s = begclass[c]; s < begclass[c + 1] && s < M; ++s)
            sampleused[s] = isused[c];
    for (int s = 0; s < M; ++s)
        if (!ispersonvisible[s])
            sampleused[s] = 0;
    dispmode = PageView(k.dispmode);
    // Handed over last, when the page's fields and lists are complete. The assigned and unused
    // ticks are not kept in a field here, so this is the only way they reach the page's controls.
    cmpagecontrols shown;
    shown.cellwidth = k.slidex, shown.cellheight = k.slidey;
    shown.pca = pcastate, shown.points = pointsstate, shown.hulls = hullsstate, shown.legend = legendstate;
    shown.assigned = k.showassigned, shown.unused = k.showunused;
    tabtaken(shown);
}
