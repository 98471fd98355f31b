// The two small dialogs of the cluster window's publishing: the publish
// menu of the bottom bar (the heat-map publisher, the profiles' picture, the
// copy of the shown cluster) and the column chooser of that copy, whose
// boxes are remembered in the preferences.
#pragma once

#include "graphics/buttons.h"
#include "graphics/gadialog.h"

class chipindi;

class ChoosePublish : public GADialogWindow {
public:
    // Made by the bottom bar's Publish with "Choose an option", 220 x 120.
    ChoosePublish(const char* title, int width, int height, chipindi* solution);

    void FormCreate() override;
    void KeyDown(char key, int modifiers, int x, int y) override;
    const char* MouseHint(int x, int y) override;
    void MouseDown(int x, int y, int secondary, int modifiers) override;
    void ApplyChanges() {}

    enum : int { HEATMAP, PROFILES, COPY };
    BHButton closebutton;
    BHButton actions[3];
    chipindi* solution;
};

class Copy2Clipboard : public GADialogWindow {
public:
    enum : int {
        HEADER, CLUSTERID, GENENAME, DESCRIPTION, CLOSEST, INVALUE, OUTVALUE, FITVALUE, COLORSCHEME, USEDDATA,
        RAWDATA, NBROPTIONS
    };
    // Made by the cluster copy with "Specify format", 300 x 175.
    Copy2Clipboard(const char* title, int width, int height);

    void FormCreate() override;
    void KeyDown(char key, int modifiers, int x, int y) override;
    const char* MouseHint(int x, int y) override;
    void MouseDown(int x, int y, int secondary, int modifiers) override;
    void ApplyChanges() {}

    // Copy is enabled while a column box (not the header row) is ticked.
    void SetButtonCopy();
    // The boxes into the preferences; after every close.
    void FillPreferences();
    bool checked(int option) const { return boxes[option].state != 0; }

    BHButton copybutton, cancelbutton, helpbutton;
    BHCheckBox boxes[NBROPTIONS];
};
