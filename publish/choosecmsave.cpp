/*
 * Runs the save dialog of the class-marking window and builds the CSV text of the Master's data
 * set. A click on a save button goes from MouseDown to ApplyChanges, which carries out the action,
 * stores the boxes and tells whether the dialog closes. For the data set, savedataset first gets
 * the experiment positions, then counts the genes, and only then asks for a path and builds the
 * text. Counting and writing walk the genes through the same helper and filter, so the count
 * tested beforehand is the number of rows written.
 */
#include "publish/choosecmsave.h"

#include "engine/callbacks.h"
#include "engine/report.h"
#include "graphics/painting.h"
#include "model/data/csvtext.h"
#include "model/data/dataset.h"
#include "model/hooks/windowhooks.h"
#include "publish/choosesave.h"
#include "publish/clusterexports.h"
#include "engine/numbertext.h"
#include "publish/publishprefs.h"
#include "views/classmarking/maincontrol.h"

#include <algorithm>

namespace {

// Whether the data set holds the gene.
bool written(const genexptype* g, const masterdatasetoptions& o)
{
    // A gene with filterreason 0 is held under every setting. One with another reason needs
    // rejected set and normalized clear, so with both options set it is still left out.
    return g && (g->filterreason == 0 || (!o.normalized && o.rejected));
}

// Each gene of the Master's instance that the data set holds, in gene order.
template <class F>
uint32_t eachwritten(const Display3& master, const masterdatasetoptions& o, F f)
{
    // Taking the smaller of the two counts keeps the index below objdataslots even when the page
    // reports more genes.
    const uint32_t genes = std::min(master.GetNBROBJ(), objdataslots);
    uint32_t n = 0;
    for (uint32_t i = 0; objdata && i < genes; ++i)
        if (written(objdata[i], o)) {
            f(*objdata[i]);
            ++n;
        }
    return n;
}

// Page 0 is the Master. The result is null while there is no main control, and callers have to
// test it.
Display3* masterpage() { return maincontrol ? maincontrol->displays[0] : nullptr; }

}  // namespace

std::vector<int32_t> masterexperiments(const Display3& master, bool enabledonly)
{
    const int32_t n = std::min(int32_t(nbrmeasures), MAXPAGESAMPLES);
    std::vector<int32_t> positions;
    // Class k owns the positions from begclass[k] up to but not including begclass[k + 1]: starts
    // of 0, 3, 5 give positions 0 to 2 to the first class and 3 and 4 to the second. A negative
    // start is raised to 0, and positions at or above n are dropped.
    for (int32_t k = 0; k < master.nbrclass && k < MAXPAGECLASSES; ++k)
        if (!enabledonly || master.isused[k])
            for (int32_t p = std::max(master.begclass[k], 0); p < master.begclass[k + 1] && p < n; ++p)
                positions.push_back(p);
    return positions;
}

uint32_t masterdatasetrows(const Display3& master, const masterdatasetoptions& o)
{
    // The empty callback makes this a pure count by the same rule masterdatasettext uses for its
    // rows.
    return eachwritten(master, o, [](const genexptype&) {});
}

// The positions index classof and the name tables unchecked, so they must lie from 0 to below
// MAXPAGESAMPLES, as those from masterexperiments do. Text is appended to out, and what it already
// holds stays in front.
uint32_t masterdatasettext(const Display3& master, const std::vector<int32_t>& positions,
                           const masterdatasetoptions& o, std::string& out)
{
    // The class of each position: the first class whose positions hold it.
    std::vector<int32_t> classof(size_t(MAXPAGESAMPLES), -1);
    // Going from the last class down lets a lower class overwrite a higher one: if classes 0 and 2
    // both hold position 4, it ends as class 0. Positions in no class keep -1 and get an empty
    // class name.
    for (int32_t k = master.nbrclass - 1; k >= 0; --k)
        for (int32_t p = std::max(master.begclass[k], 0); p < master.begclass[k + 1] && p < MAXPAGESAMPLES; ++p)
            classof[size_t(p)] = k;
    std::string cells, cell;
    size_t parts = 0;
    for (int32_t p : positions) {
        const int32_t k = classof[size_t(p)];
        const char* cname = k >= 0 && master.classname[k] ? master.classname[k] : "";
        // The page's own experiment name comes first, then the data set's, then an empty text, so
        // a missing name never reaches the string as null.
        const char* ename = master.tabattribname[p] ? master.tabattribname[p] : attribname[p] ? attribname[p] : "";
        cell.assign(cname) += '|';
        cell += ename;
        // Only the first cell is measured: a class A with experiment s1|r2 gives A|s1|r2, two bars
        // and so three parts.
        if (!parts)
            parts = size_t(std::count(cell.begin(), cell.end(), '|')) + 1;
        cells += ',';
        appendcsvtext(cells, cell.c_str());
    }
    // The data set's attribute names when they name the parts of each
    // experiment's name, so that the file reopens with them; else the reader
    // names the parts itself.
    size_t names = 0;
    // Counts the names up to the first null entry; the bound keeps the test inside the table when
    // every entry is filled.
    while (names < MAXATTRIBROWS && attribtype[names])
        ++names;
    if (names == parts)
        appendheadernames(out);
    else
        out += "Name,Description";
    out += cells;
    out += '\n';
    // One block for the whole text: about a dozen characters a value.
    out.reserve(out.size() + size_t(masterdatasetrows(master, o)) * (96 + 12 * positions.size()));
    // The position list that ordered the header cells also picks the values, which keeps each
    // value under its own experiment. The normalized option chooses between the filtered and the
    // original array of the gene.
    return eachwritten(master, o, [&](const genexptype& g) {
        appendcsvtext(out, g.name);
        out += ',';
        appendcsvtext(out, g.description);
        appenddatarow(out, o.normalized ? g.cmcolumndata : g.origdata, positions.data(), positions.size(), 6, ',',
                      true, "NA");
        out += '\n';
    });
}

ChooseCMSave::ChooseCMSave(const char* title, int w, int h, chipindi* solution_)
    : GADialogWindow(title, w, h),
      kspbutton(w - 80, 38, 70, 16, ButtonStyle::normal, "Save as Kestrivale Project", "Save KSP"),
      csvbutton(w - 80, 163, 70, 16, ButtonStyle::normal, "Save as Kestrivale Input File", "Save CSV"),
      kscbutton(w - 80, 248, 70, 16, ButtonStyle::normal, "Save as Kestrivale coloring scheme", "Save KSC"),
      helpbutton(10, h - 24, 40, 16, ButtonStyle::normal, "Show Help", "Help"),
      cancelbutton(w / 2 - 25, h - 24, 50, 16, ButtonStyle::normal, "Close the dialog (ESC)", "Cancel"),
      usedbox(15, 123, 16, 16, publishoptions().scmdcsvincludeused, "Include only enabled classes",
              "Include only enabled classes"),
      normalizedbox(15, 143, 16, 16, publishoptions().scmdcsvusenormalized, "Save normalized data",
                    "Save normalized data"),
      rejectedbox(15, 163, 16, 16, publishoptions().scmdcsvincluderejected, "Include rejected genes",
                  "Include rejected genes"),
      additionalbox(15, 243, 16, 16, publishoptions().scmdincludeaddmarkers, "Include additional markers",
                    "Include additional markers"),
      solution(solution_)
{
    // The search gives the index of the current page. Index 0 is the Master and CMPAGES means that
    // the page was not found; both leave resulttab false, while index 2, for instance, sets it.
    if (maincontrol && maincontrol->curdisplay) {
        int tab = 0;
        while (tab < CMPAGES && maincontrol->displays[tab] != maincontrol->curdisplay)
            ++tab;
        resulttab = tab > 0 && tab < CMPAGES;
        if (size_t(tab) < maincontrol->names.size())
            tabtitle = maincontrol->names[size_t(tab)];
    }
    // A classification can be saved only from a result tab, so its button and its marker box are
    // disabled together elsewhere.
    kscbutton.style = enabledstyle(resulttab);
    additionalbox.enabled = resulttab ? 1 : 0;
    rejectedbox.enabled = normalizedbox.state ? 0 : 1;
}

void ChooseCMSave::FormCreate()
{
    BeginDraw();
    MyDrawPlacard(0, 0, width, height, 0);
    const char* project[] = {"This option will generate an Kestrivale project",
                             "file containing all the data and class marking.", "results."};
    drawoptionsection(10, "Save as Kestrivale Project", project, 3);
    kspbutton.Paint();
    const char* dataset[] = {"This option will generate an Kestrivale input file", "with the master data."};
    drawoptionsection(75, "Save as input CSV", dataset, 2);
    for (BHCheckBox* c : {&usedbox, &normalizedbox, &rejectedbox})
        c->Paint();
    csvbutton.Paint();
    // This string needs a name of its own: the array below holds a pointer into it, which must
    // stay valid until the section is drawn.
    const std::string current = "file with the current results. [ " + tabtitle + " ]";
    const char* classification[] = {"This option will generate an Kestrivale Classification", current.c_str()};
    drawoptionsection(195, "Save as KSC classification", classification, 2);
    kscbutton.Paint();
    additionalbox.Paint();
    cancelbutton.Paint();
    helpbutton.Paint();
    EndDraw();
    Repaint();
}

const char* ChooseCMSave::MouseHint(int x, int y)
{
    if (const char* h = ButtonHint({&kspbutton, &csvbutton, &kscbutton, &helpbutton, &cancelbutton}, x, y))
        return h;
    for (BHCheckBox* c : {&usedbox, &normalizedbox, &rejectedbox, &additionalbox})
        if (const char* h = c->ProcessHint(x, y))
            return h;
    return nullptr;
}

void ChooseCMSave::MouseDown(int x, int y, int, int)
{
    BeginDraw();
    // The code beside each button serves twice, as the action to carry out and as the dialog's
    // result when it closes.
    const std::pair<BHButton*, int> actions[] = {
        {&kspbutton, kProject}, {&csvbutton, kDataset}, {&kscbutton, kClassification}, {&cancelbutton, kCancel}};
    for (const auto& [button, action] : actions)
        if (ButtonPressed(*button, x, y)) {
            // A false result keeps the dialog open, for example after the file question is
            // cancelled, so the user can choose again.
            if (ApplyChanges(action))
                CloseDialog(char(action));
            return;
        }
    if (HelpPressed(helpbutton, x, y, "HowTo/HowToSaveSolution.htm"))
        return;
    for (BHCheckBox* c : {&usedbox, &normalizedbox, &rejectedbox, &additionalbox})
        if (c->ProcessClick(x, y)) {
            c->Paint();
            if (c == &normalizedbox) {
                // Normalised data hold no rejected gene; the box keeps its state for later.
                rejectedbox.enabled = normalizedbox.state ? 0 : 1;
                rejectedbox.Paint();
            }
            break;
        }
    EndDraw();
    Repaint();
}

// Treated as Cancel: nothing is exported, but the states of the boxes are still stored.
void ChooseCMSave::CloseBoxHit() { ApplyChanges(kCancel); }

void ChooseCMSave::SavePrefs()
{
    publishprefs& p = publishoptions();
    p.scmdcsvincludeused = usedbox.state;
    p.scmdcsvincluderejected = rejectedbox.state;
    p.scmdcsvusenormalized = normalizedbox.state;
    p.scmdincludeaddmarkers = additionalbox.state;
}

bool ChooseCMSave::ApplyChanges(int action)
{
    bool close = true;
    switch (action) {
    case kProject:
        // SaveProject answers non-zero on success, and only then does the dialog close. Without a
        // main control there is nothing to save and it closes at once.
        close = !maincontrol || maincontrol->SaveProject(nullptr) != 0;
        break;
    case kClassification:
        if (resulttab && maincontrol && maincontrol->curdisplay)
            maincontrol->curdisplay->SaveAsKSC(char(additionalbox.state));
        break;
    case kDataset:
        close = savedataset();
        break;
    default:
        break;
    }
    // Reached after every action, including a failed or cancelled one, so the next dialog opens
    // with the boxes as they were left.
    SavePrefs();
    return close;
}

bool ChooseCMSave::savedataset()
{
    cwritef(loglevel::note, "Create experiment index\n");
    const Display3* master = masterpage();
    // A missing Master gives an empty list, so the test below also guards the later uses of the
    // master pointer.
    const std::vector<int32_t> positions =
        master ? masterexperiments(*master, usedbox.state != 0) : std::vector<int32_t>();
    if (positions.empty()) {
        message(-1, "Unable to process : No enabled experiments.");
        return false;
    }
    masterdatasetoptions o;
    o.enabledonly = usedbox.state != 0;
    o.normalized = normalizedbox.state != 0;
    // The box may still be ticked while it is disabled; the gene filter ignores this option when
    // normalized is set.
    o.rejected = rejectedbox.state != 0;
    // Counted before anything is asked or written: a file of no gene is never made.
    if (!solution || !exportable(*solution) || masterdatasetrows(*master, o) == 0) {
        message(-1, "Warning: No genes present in the file.");
        return false;
    }
    std::string path = "Myfile.csv";
    if (!asksavetodatabase(path, "csv", "Save as csv dataset", nullptr))
        return false;
    std::string text;
    masterdatasettext(*master, positions, o, text);
    writedataset(path, text);
    return true;
}
