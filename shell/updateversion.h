// The new-version notice: the "New version available" dialog and the check,
// at the end of each clustering preparation, whether it is due.
#pragma once

#include "graphics/buttons.h"
#include "graphics/gadialog.h"
#include "shell/updatecheck.h"

#include <string>

class chipapplication;

class UpdateVersion : public GADialogWindow {
public:
    UpdateVersion(const char* title, int width, int height, chipapplication* owner, const char* yourversion,
                  const char* latestversion, char weekly);
    void FormCreate() override;
    void MouseDown(int x, int y, int secondary, int modifiers) override;
    void KeyDown(char key, int modifiers, int mousex, int mousey) override;
    const char* MouseHint(int x, int y) override;
    void PaintAll();

    BHButton gotoupdate, cancel;
    chipapplication* owner;
    BHCheckBox weekly, monthly;
    std::string yourversion, latestversion;

private:
    void PaintBoxes();
};

// The notice is due when a version was answered with a build above ours and
// the last notice is at least a week (period 1) or 31 days old.
bool newversionnoticedue(const datstr& today, int lastyear, int lastmonth, int lastday, int period, int status,
                         int build, int ownbuild);
