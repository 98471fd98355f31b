/*
 * Runs the save dialog for a clustering solution, holds the file-writing helpers shared with the
 * class-marking dialog, and registers the publishing dialogs as hooks. A button click passes
 * through ApplyChanges, which picks the export, stores the boxes in the preferences and returns
 * whether the dialog closes. Exports build their text in memory and hand it to writewhole, so
 * nothing is written before the user has given a path. Saving the project or a classification also
 * marks the population as saved, while tables, data sets and web pages leave that mark alone.
 */
#include "publish/choosesave.h"

#include "classmarker/cmwindow.h"
#include "classmarker/ks3indi.h"
#include "engine/callbacks.h"
#include "engine/population.h"
#include "engine/report.h"
#include "engine/safefile.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"
#include "model/distance/chipindi.h"
#include "model/hooks/windowhooks.h"
#include "publish/choosecmsave.h"
#include "publish/clusterexports.h"
#include "publish/cmpublish.h"
#include "publish/websitepublisher.h"
#include "publish/heatmappublish.h"
#include "views/imageexport.h"
#include "publish/publishhtml.h"
#include "publish/publishprefs.h"
#include "views/classmarking/maincontrol.h"
#include "views/clusterpanes.h"

namespace {

// First argument of cwritef for the lines that report a finished save.
constexpr uint32_t kSavedLog = 0x017F0000;

// One captioned block of the dialog, with y as its vertical position. FormCreate passes a line
// count of 2 for each block, so both entries of lines have to be filled.
struct section {
    int y;
    const char* title;
    const char* lines[2];
};

// These heights go with the button and box positions fixed in the constructor: the block at 180
// belongs to the button at 208, and the one at 245 to the box at 290 and the button at 293. Moving
// a block means moving its controls as well.
const section kSections[] = {
    {10, "Save as Kestrivale Project",
     {"This option will generate an Kestrivale project", "file containing all the data and clustering results."}},
    {67, "Save as HTML", {"This option will generate HTML files", "with the current classification."}},
    {123, "Save as GSC", {"This option will generate a GeneSpring", "Classification file."}},
    {180, "Save as KSC", {"This option will generate an Kestrivale", "coloring scheme file."}},
    {245, "Save as input CSV", {"This option will generate an Kestrivale input file", "with the selected clusters."}},
    {330, "Save as text file",
     {"This option will generate result data with the following ", "options to the clipboard or a file."}},
};

}  // namespace

// A failure is reported here together with the path, so a caller only has to decide how to go on.
bool writewhole(const std::string& path, const std::string& text)
{
    if (writefileatomically(path.c_str(), text.data(), text.size()))
        return true;
    message(-1, "Can't open %s for writing.", path.c_str());
    return false;
}

// The recent-files entry and the log lines follow only a successful write, so neither names a file
// that could not be written. The menu hook is optional and is tested before use.
bool writedataset(const std::string& path, const std::string& text)
{
    if (!writewhole(path, text))
        return false;
    if (addonerecentmenu)
        addonerecentmenu(path.c_str());
    cwritef(kSavedLog, "Data saved as Kestrivale input file.\n");
    cwritef(kSavedLog, "File '%s'.\n", path.c_str());
    return true;
}

ChooseSave::ChooseSave(const char* title, int w, int h, chipindi* solution_)
    : GADialogWindow(title, w, h),
      ksgbutton(w - 80, 38, 70, 16, ButtonStyle::normal, "Save as Kestrivale Project", "Save KSG"),
      htmlbutton(w - 80, 105, 70, 16, ButtonStyle::normal, "Save as html files", "Save HTML"),
      gscbutton(w - 80, 151, 70, 16, ButtonStyle::normal, "Save as GeneSpring Classification", "Save GSC"),
      kscbutton(w - 80, 208, 70, 16, ButtonStyle::normal, "Save as Kestrivale Coloring scheme", "Save KSC"),
      csvbutton(w - 80, 293, 70, 16, ButtonStyle::normal, "Save as Kestrivale Input File", "Save CSV"),
      clipboardbutton(w - 80, 415, 70, 16, ButtonStyle::normal, "Copy result to clipboard", "Clipboard"),
      filebutton(w - 80, 435, 70, 16, ButtonStyle::normal, "Save results to file", "File"),
      helpbutton(10, h - 24, 40, 16, ButtonStyle::normal, "Show Help", "Help"),
      cancelbutton(w / 2 - 25, h - 24, 50, 16, ButtonStyle::normal, "Close the dialog (ESC)", "Cancel"),
      unclassifiedbox(15, 290, 16, 16, publishoptions().scdunasscb, "Include Unclassified", "Include Unclassified"),
      tabbox(15, 375, 16, 16, publishoptions().scdusetab, "Use tab as delimiter", "Tab delimiter"),
      commabox(w / 2, 375, 16, 16, publishoptions().scdusecomma, "Use comma as delimiter", "Comma delimiter"),
      clustersbox(15, 395, 16, 16, publishoptions().scdcbresults, "Save clusters columns", "Save clusters columns"),
      usedbox(w / 2, 395, 16, 16, publishoptions().scdcbused, "Save used by the algorithm data\n(After normalization)",
              "Save used data"),
      rawbox(15, 415, 16, 16, publishoptions().scdcbraw, "Save raw data\n(Before normalization)", "Save raw data"),
      solution(solution_)
{
    // Both delimiter boxes get the choice look because MouseDown treats them as an either-or pair.
    tabbox.choicelook = commabox.choicelook = 1;
}

void ChooseSave::setcsvstate()
{
    // With no cluster the data set could hold only unclassified genes, so the button then depends
    // on that box alone. Only the style changes here; the caller has to paint the button.
    csvbutton.style = enabledstyle(unclassifiedbox.state || (solution && solution->nbrgroups > 0));
}

void ChooseSave::FormCreate()
{
    BeginDraw();
    MyDrawPlacard(0, 0, width, height, 0);
    // Has to come before the buttons are painted, or the CSV button would first appear in its old
    // state.
    setcsvstate();
    for (const section& s : kSections)
        drawoptionsection(s.y, s.title, s.lines, 2);
    for (BHButton* b : {&ksgbutton, &htmlbutton, &gscbutton, &kscbutton, &csvbutton, &filebutton, &clipboardbutton,
                        &cancelbutton, &helpbutton})
        b->Paint();
    for (BHCheckBox* c : {&unclassifiedbox, &tabbox, &commabox, &clustersbox, &usedbox, &rawbox})
        c->Paint();
    EndDraw();
    Repaint();
}

// Goes through the cancel action, so closing the window also keeps the boxes.
void ChooseSave::CloseBoxHit() { ApplyChanges(kCancel); }

const char* ChooseSave::MouseHint(int x, int y)
{
    if (const char* h = ButtonHint({&ksgbutton, &htmlbutton, &gscbutton, &kscbutton, &csvbutton, &clipboardbutton, &filebutton,
                        &helpbutton, &cancelbutton}, x, y))
        return h;
    for (BHCheckBox* c : {&unclassifiedbox, &tabbox, &commabox, &clustersbox, &usedbox, &rawbox})
        if (const char* h = c->ProcessHint(x, y))
            return h;
    return nullptr;
}

void ChooseSave::MouseDown(int x, int y, int, int)
{
    BeginDraw();
    // Each code both selects the export in ApplyChanges and becomes the result the dialog closes
    // with.
    const std::pair<BHButton*, int> actions[] = {
        {&ksgbutton, kProject},    {&htmlbutton, kWebSite},     {&gscbutton, kHostList},
        {&kscbutton, kClassification}, {&csvbutton, kDataset}, {&clipboardbutton, kClipboard},
        {&filebutton, kTableFile}, {&cancelbutton, kCancel}};
    for (const auto& [button, action] : actions)
        if (ButtonPressed(*button, x, y)) {
            if (ApplyChanges(action))
                CloseDialog(char(action));
            return;
        }
    if (HelpPressed(helpbutton, x, y, "HowTo/HowToSaveSolution.htm"))
        return;
    if (unclassifiedbox.ProcessClick(x, y)) {
        unclassifiedbox.Paint();
        // Ticking this box can enable the CSV button and clearing it can disable it, so the button
        // is updated and painted along with the box.
        setcsvstate();
        csvbutton.Paint();
    } else if (tabbox.ProcessClick(x, y) || commabox.ProcessClick(x, y)) {
        // The delimiters exclude each other: the box not clicked takes the opposite state.
        const bool tabclicked = x < commabox.x;
        (tabclicked ? commabox : tabbox).state = (tabclicked ? tabbox : commabox).state ? 0 : 1;
        // One click changes both states: setting the tab box from 0 to 1 turns the comma box to 0,
        // and clearing it turns the comma box to 1. Both therefore need painting.
        tabbox.Paint();
        commabox.Paint();
    } else {
        for (BHCheckBox* c : {&clustersbox, &usedbox, &rawbox})
            if (c->ProcessClick(x, y)) {
                c->Paint();
                break;
            }
    }
    EndDraw();
    Repaint();
}

void ChooseSave::SavePrefs()
{
    publishprefs& p = publishoptions();
    p.scdusecomma = commabox.state;
    p.scdusetab = tabbox.state;
    p.scdunasscb = unclassifiedbox.state;
    p.scdcbresults = clustersbox.state;
    p.scdcbraw = rawbox.state;
    p.scdcbused = usedbox.state;
}

bool ChooseSave::ApplyChanges(int action)
{
    bool close = true;
    // Without a solution each action only stores the boxes and lets the dialog close. The export
    // methods called below rely on this test and use the pointer unchecked.
    if (solution) {
        switch (action) {
        case kProject:
            // Here 0 means success, the reverse of the other exports, which return true when the
            // dialog may close.
            close = solution->saveksgsolution(nullptr, nullptr) == 0;
            if (close)
                marksaved();
            break;
        case kHostList:
        case kClassification:
            close = savefile(action);
            break;
        case kClipboard:
        case kTableFile:
            close = savetable(action);
            break;
        case kDataset:
            close = savedataset();
            break;
        case kWebSite:
            // The publisher comes again for as long as its last pass was a preview.
            for (;;) {
                // Each round needs a new publisher, as the publishing pass runs inside the
                // constructor; afterwards only the preview flag is read, before the object is
                // deleted.
                PublishHTMLclusters* publisher = new PublishHTMLclusters(solution, nullptr, 0);
                const bool again = publisher->LastWasPreview();
                delete publisher;
                if (!again)
                    break;
            }
            // The save dialog stays open after publishing, so another format can be chosen.
            close = false;
            break;
        default:
            break;
        }
    }
    SavePrefs();
    return close;
}

void ChooseSave::marksaved()
{
    // The current generation is recorded as the saved one and the unsaved flag is cleared. A
    // solution may have no population, and then there is nothing to mark.
    if (solution && solution->pop) {
        solution->pop->savedatgeneration = solution->pop->generation;
        solution->pop->unsaved = false;
    }
}

bool ChooseSave::savefile(int action)
{
    // Nothing to write: no file is made at all.
    if (!exportable(*solution))
        return true;
    // Two formats share this method; the flag picks the extension, the text builder and the log
    // line, which have to stay in step.
    const bool list = action == kHostList;
    std::string path = list ? "*.gsc" : "*.ksc";
    // Without the file-name hook, or when it returns false, nothing is written and the dialog
    // stays open.
    if (!fname2write || !fname2write(path, list ? "gsc" : "ksc"))
        return false;
    if (!writewhole(path, list ? gsctext(*solution) : ksctext(*solution)))
        return true;
    cwritef(kSavedLog, list ? "Data saved as GeneSpring Classification.\n" : "Data saved as Kestrivale Coloring Scheme.\n");
    cwritef(kSavedLog, "File '%s'.\n", path.c_str());
    // Placed after the write, so a file that could not be written leaves the population's unsaved
    // mark as it was.
    marksaved();
    return true;
}

bool ChooseSave::savetable(int action)
{
    if (!exportable(*solution))
        return true;
    tableoptions o;
    // Only the comma box is read, and tab is what remains when it is clear. This depends on
    // MouseDown keeping the two boxes opposite.
    o.comma = commabox.state != 0;
    o.clusters = clustersbox.state != 0;
    o.used = usedbox.state != 0;
    o.raw = rawbox.state != 0;
    if (action == kClipboard) {
        // Clipboard and file take their text from the same builder and options, so both receive
        // the same table.
        const std::string text = resulttable(*solution, o);
        if (txt2clipboard)
            txt2clipboard(text.c_str());
        message(-1, "Clipboard filled.");
        return true;
    }
    // The extension follows the delimiter: csv with commas, txt with tabs.
    std::string path = o.comma ? "*.csv" : "*.txt";
    if (!fname2write || !fname2write(path, o.comma ? "csv" : "txt"))
        return false;
    writewhole(path, resulttable(*solution, o));
    return true;
}

bool ChooseSave::savedataset()
{
    // The count stays 0 when the solution is not exportable, so the single test below covers that
    // case as well as a data set without genes.
    uint32_t rows = 0;
    const std::string text = exportable(*solution) ? datasettext(*solution, unclassifiedbox.state != 0, &rows) : "";
    if (rows == 0) {
        message(-1, "Warning: No genes present in the file.");
        return false;
    }
    std::string path = "Mydataset.csv";
    // The path is asked for only once there are rows to write, so an empty data set never brings
    // up the question.
    if (!asksavetodatabase(path, "csv", "Save as csv dataset", nullptr))
        return false;
    writedataset(path, text);
    return true;
}

namespace {
// The publishing dialogs the windows below open.
class Publishing : public PublishHooks {
public:
    void savedialog(chipindi& solution) override
    {
        // The dialog keeps a pointer to the caller's solution, which must outlive it; it is
        // deleted as soon as ShowDialog returns.
        ChooseSave* dialog = new ChooseSave("Choose Save Option", 360, 485, &solution);
        dialog->ShowDialog();
        delete dialog;
    }
    void heatmap(chipindi& solution) override { publishheatmap(&solution); }
    void cmpublish(Display3& page) override
    {
        ChooseCMPublish* menu = new ChooseCMPublish("Choose an option", 220, 120, &page);
        menu->ShowDialog();
        delete menu;
    }
    int cmpage3d(Display3& page) override { return publish::publishcm3dpage(page); }
    int page3d(chipindi& solution) override { return publish::publish3dpage(solution); }
};

class CMSaving : public CMSaveDialog {
public:
    void show(ks3indi& solution) override
    {
        // The dialog saves what the class-marking window holds.
        if (!maincontrol) {
            message(0, "Solution not ready.");
            return;
        }
        ChooseCMSave* dialog = new ChooseCMSave("Choose Save Option", 360, 300, &solution);
        dialog->ShowDialog();
        delete dialog;
    }
};
} // namespace

// Has to run before the program uses these dialogs through their hooks. The two objects are static
// because they are registered by address and must stay alive after this function returns; a second
// call registers the same objects again.
void installpublish()
{
    static Publishing publishing;
    static CMSaving cmsaving;
    setpublishhooks(&publishing);
    setcmsavedialog(&cmsaving);
}
