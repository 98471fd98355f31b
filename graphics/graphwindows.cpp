#include "graphics/graphwindows.h"

#include "engine/shellhost.h"
#include "graphics/grservices.h"

#include <algorithm>
#include <cstring>

GraphWindows* grwindows = nullptr;

std::vector<std::string> SplitHintLines(const char* text)
{
    std::vector<std::string> lines;
    if (!text)
        return lines;
    const char* p = text;
    while (*p && lines.size() < size_t(kHintLines)) {
        const char* end = strchr(p, '\n');
        const size_t n = end ? size_t(end - p) : strlen(p);
        const std::string line(p, n);
        lines.emplace_back(line, 0, grtextlength(line.c_str(), 254));
        if (!end)
            break;
        p = end + 1;
    }
    return lines;
}

// ---------------------------------------------------------------- Windows menu

int WindowsMenu::Position(int command) const
{
    std::lock_guard<std::mutex> lock(mutex);
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].command == command)
            return int(i);
    return -1;
}

void WindowsMenu::Remove(int command)
{
    std::lock_guard<std::mutex> lock(mutex);
    std::erase_if(entries, [command](const Entry& e) { return e.command == command; });
}

void WindowsMenu::Insert(int pos, int command, const std::string& title)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (pos < 0 || size_t(pos) > entries.size())
        pos = int(entries.size());
    entries.insert(entries.begin() + pos, Entry{command, title});
}

std::vector<WindowsMenu::Entry> WindowsMenu::Entries() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return entries;
}

// ---------------------------------------------------------------- the ten windows

namespace {
GrAppLink neutrallink;
}

GraphWindows::GraphWindows(GrAppLink* l) : link(l ? l : &neutrallink)
{
    grwindows = this;
    for (int n = 0; n < kGraphWindows; ++n) {
        windows[size_t(n)] = std::make_unique<SecWin>(n, this);
        if (GrFrameFactory factory = grframefactory())
            windows[size_t(n)]->SetFrame(factory(*windows[size_t(n)]));
    }
}

GraphWindows::~GraphWindows()
{
    if (grwindows == this)
        grwindows = nullptr;
}

std::vector<GrMenuItem> GraphWindows::ContextMenu(int n, int x, int y)
{
    std::vector<GrMenuItem> items;
    if (n >= 0 && n < kGraphWindows) {
        popupwindow = n;
        state.poplastpane = static_cast<signed char>(n);
        state.lastpopx = int16_t(std::clamp(x, -32768, 32767));
        state.lastpopy = int16_t(std::clamp(y, -32768, 32767));
        if (link->GraphsLive() && grentries.popup) {
            // Room beyond the 32 items the engine may write, for one that overshoots.
            char* list[64] = {};
            grentries.popup(state.lastpopx, state.lastpopy, n, list);
            for (int i = 0; i < 32 && list[i]; ++i)
                items.push_back(GrMenuItem{kPopupCommand + i, std::string(list[i], grtextlength(list[i]))});
        }
    } else {
        popupwindow = -1;
        macApp->AppendTextF(0, "%s", "Error\r");
    }
    if (!items.empty())
        items.push_back(GrMenuItem{0, std::string()});
    items.push_back(GrMenuItem{0, "Help on this window", true});
    return items;
}

void GraphWindows::ContextMenuChosen(const GrMenuItem& item)
{
    if (item.help)
        ShowHelp();
    else if (item.command != 0)
        link->ObeyCommand(item.command);
}

void GraphWindows::ShowHelp()
{
    SecWin* w = Window(popupwindow);
    if (!w)
        return;
    const std::string own = w->HelpName();
    if (own.empty())
        return;
    const char* page = grentries.winhelp ? grentries.winhelp(popupwindow, 0, 0) : nullptr;
    macApp->ShowHelpPage(page ? page : own.c_str());
}
