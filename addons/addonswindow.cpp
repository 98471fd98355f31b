#include "addons/addonswindow.h"

#include "addons/addons.h"
#include "engine/report.h"

#include <string>
#include <vector>

AddOnsWindow::AddOnsWindow(const char* t, int w, int h, ExtAddOns* r)
    : title(t ? t : ""), width(w), height(h), registry(r)
{
    SetSelection(registry && registry->count > 0 ? 0 : -1);
    SetOKButton();
}

void AddOnsWindow::SetSelection(int row)
{
    selected = registry && row >= 0 && row < registry->count ? row : -1;
}

void AddOnsWindow::SetOKButton()
{
    const OneAddOn* a = registry && selected >= 0 && selected < registry->count ? registry->addons[selected] : nullptr;
    launchenabled = a && a->valid && a->usable;
}

bool AddOnsWindow::ApplyChanges(char launch)
{
    if (launch != 1 || !launchenabled)
        return false;
    OneAddOn* a = registry->addons[selected];
    registry->LaunchAddOn(a);
    return a->hasoutput && registry->output.length() > 0;
}

int AddOnsWindow::ShowModal()
{
    if (!registry)
        return 0;
    int row = -1;
    if (scriptedchoice) {
        row = scriptedchoice(*this);
    } else {
        if (registry->count == 0) {
            message(-1, "No external program is registered.\rEach is described by a \".ksext\" file in\r%s",
                    registry->folder.c_str());
            return 0;
        }
        // One entry per add-on, as the launcher's table lists them.
        std::vector<std::string> entries;
        for (int32_t i = 0; i < registry->count; ++i) {
            const OneAddOn& a = *registry->addons[i];
            std::string e = a.Description && *a.Description ? a.Description : (a.filename ? a.filename : "");
            if (a.filename && a.Description && *a.Description)
                e += std::string(" (") + a.filename + ")";
            if (!a.valid)
                e += " - not valid";
            else if (!a.usable)
                e += " - not for this data";
            entries.push_back(e);
        }
        std::vector<char*> list;
        std::string subtitle = "Context=" + std::string(registry->context.getText() ? registry->context.getText() : "");
        list.push_back(title.data());
        list.push_back(subtitle.data());
        for (std::string& e : entries)
            list.push_back(e.data());
        list.push_back(nullptr);
        row = menu(list.data());
    }
    if (row < 0)
        return 0;
    SetSelection(row);
    SetOKButton();
    if (!launchenabled) {
        const OneAddOn* a = selected >= 0 ? registry->addons[selected] : nullptr;
        if (a)
            message(-1, a->valid ? "%s can't be launched with the data now loaded." : "%s is not a valid external program.",
                    a->filename ? a->filename : "This program");
        return 0;
    }
    return ApplyChanges(1) ? 1 : 0;
}
