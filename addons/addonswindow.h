// The "External Program Launcher": the list of the registered add-ons from
// which one is launched. Until its dialog is built this least form offers
// the add-ons in a choice list; tests choose through `scriptedchoice`.
#pragma once

#include <functional>
#include <string>

class ExtAddOns;

class AddOnsWindow {
public:
    AddOnsWindow(const char* title, int width, int height, ExtAddOns* registry);

    // The selected row (-1 none); out of range selects none.
    void SetSelection(int row);
    // Launch is enabled for a selected add-on that is valid and usable now.
    void SetOKButton();
    // With 1, launches the selected add-on: true when it has output and
    // gave some (the dialog then closes and the shell hands the output on).
    bool ApplyChanges(char launch);
    // Shows the launcher; 1 when it closed after a launch that gave output.
    int ShowModal();

    std::string title;
    int width, height;
    ExtAddOns* registry;
    int selected = -1;
    bool launchenabled = false;

    // Replaces the user's choice: the row to launch, or -1 to close.
    static inline std::function<int(AddOnsWindow&)> scriptedchoice;
};
