// "Choose Save Option" of the class-marking window: the window as a
// class-marking project (".ksp"), the Master tab's data as a data set in the
// program's own format, or the current result tab's classification (".ksc").
// Its four check boxes are remembered in the preferences after every button
// but Help and at the close box.
#pragma once

#include "graphics/buttons.h"
#include "graphics/gadialog.h"

#include <cstdint>
#include <string>
#include <vector>

class chipindi;
class Display3;

class ChooseCMSave : public GADialogWindow {
public:
    // The action codes of ApplyChanges.
    enum { kCancel = 0, kProject = 1, kClassification = 2, kDataset = 6 };

    ChooseCMSave(const char* title, int width, int height, chipindi* solution);

    void FormCreate() override;
    const char* MouseHint(int x, int y) override;
    void MouseDown(int x, int y, int secondary, int modifiers) override;
    void CloseBoxHit() override;

    // Carries out one action, then keeps the four boxes in the preferences;
    // whether the dialog closes.
    bool ApplyChanges(int action);
    void SavePrefs();

    BHButton kspbutton, csvbutton, kscbutton, helpbutton, cancelbutton;
    BHCheckBox usedbox, normalizedbox, rejectedbox, additionalbox;
    chipindi* solution;

private:
    bool savedataset();
    // The current tab is a result tab (not the Master); fixed at construction.
    bool resulttab = false;
    std::string tabtitle;
};

// What the Master tab's data set holds: the dialog's three data-set boxes.
struct masterdatasetoptions {
    bool enabledonly = false;  // only the experiments of the enabled classes
    bool normalized = true;    // the genes the filter kept, with their filtered values
    bool rejected = false;     // without normalized: the rejected genes too
};

// The experiment positions of the data set: the Master's classes in its
// order (only the enabled ones with enabledonly), each class's positions in
// increasing order.
std::vector<int32_t> masterexperiments(const Display3& master, bool enabledonly);
// The genes the data set holds, counted without writing them.
uint32_t masterdatasetrows(const Display3& master, const masterdatasetoptions& o);
// The data set: "Name,Description" and a quoted "class|experiment" cell per
// position, then a row per gene in gene order, values "%f" or NA (filtered
// values when normalized, else as read); the number of rows.
uint32_t masterdatasettext(const Display3& master, const std::vector<int32_t>& positions,
                           const masterdatasetoptions& o, std::string& out);
