// "Choose Save Option", the save dialog of the cluster window: the shown
// solution as a project (".ksg"), a web site, a host-program
// classification list (".gsc"), a classification file (".ksc"), a data set
// of the selected clusters, or a result table on the clipboard or in a file.
// Its six check boxes are remembered in the preferences after every button.
#pragma once

#include "graphics/buttons.h"
#include "graphics/gadialog.h"

#include <string>

class chipindi;

class ChooseSave : public GADialogWindow {
public:
    // The action codes of ApplyChanges.
    enum { kCancel = 0, kProject = 1, kHostList = 2, kClassification = 3, kClipboard = 4, kTableFile = 5,
           kDataset = 6, kWebSite = 8 };

    ChooseSave(const char* title, int width, int height, chipindi* solution);

    void FormCreate() override;
    void CloseBoxHit() override;
    const char* MouseHint(int x, int y) override;
    void MouseDown(int x, int y, int secondary, int modifiers) override;

    // Carries out one action, then keeps the six boxes in the preferences;
    // whether the dialog closes.
    bool ApplyChanges(int action);
    void SavePrefs();

    BHButton ksgbutton, htmlbutton, gscbutton, kscbutton, csvbutton, clipboardbutton, filebutton, helpbutton,
        cancelbutton;
    BHCheckBox unclassifiedbox, tabbox, commabox, clustersbox, usedbox, rawbox;
    chipindi* solution;

private:
    // Save CSV: enabled with "Include Unclassified" ticked or a cluster to write.
    void setcsvstate();
    bool savefile(int action);
    bool savetable(int action);
    bool savedataset();
    void marksaved();
};

// A file of the save dialogs written whole (an older one stays until the new
// one is complete): false after "Can't open %s for writing.".
bool writewhole(const std::string& path, const std::string& text);
// A data set written whole, then added to the recent files and logged as saved.
bool writedataset(const std::string& path, const std::string& text);

// Makes ChooseSave the save dialog of the cluster window and ChooseCMSave
// that of the class-marking window; the program calls it once at start-up.
void installpublish();
