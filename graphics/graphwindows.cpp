/*
 * Keeps the table of registered graph windows, their Windows-menu entries and the state of the
 * last context menu. The table is read and written through atomics, while the menu list takes its
 * own mutex for each operation. A context menu works in two steps: GraphContextMenu records the
 * window and point and builds the items, then GraphContextMenuChosen turns the picked item into a
 * command or a help page. The help page depends on the window recorded in the first step.
 */
#include "graphics/graphwindows.h"

#include "engine/shellhost.h"
#include "graphics/grservices.h"

#include <algorithm>
#include <array>
#include <atomic>

// ---------------------------------------------------------------- windows

namespace {
std::array<std::atomic<SecWin*>, kGraphWindows> registry{};
} // namespace

std::unique_ptr<SecWin> CreateGraphWindow(int index)
{
    if (index < 0 || index >= kGraphWindows)
        return nullptr;
    auto w = std::make_unique<SecWin>(index);
    if (GrFrame* frame = grframemaker().make(*w))
        w->SetFrame(frame);
    return w;
}

SecWin* graphwindow(int n) { return n >= 0 && n < kGraphWindows ? registry[size_t(n)].load() : nullptr; }

void registergraphwindow(int n, SecWin* w)
{
    if (n >= 0 && n < kGraphWindows)
        registry[size_t(n)] = w;
}

void unregistergraphwindow(int n, SecWin* w)
{
    // Clears the entry only while it still holds w, so a late call for an old window cannot drop a
    // newer one registered under the same number. On a mismatch the exchange overwrites w, which
    // is just this function's copy.
    if (n >= 0 && n < kGraphWindows)
        registry[size_t(n)].compare_exchange_strong(w, nullptr);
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

void WindowsMenu::Clear()
{
    std::lock_guard<std::mutex> lock(mutex);
    entries.clear();
}

WindowsMenu& grwindowsmenu()
{
    static WindowsMenu menu;
    return menu;
}

// ---------------------------------------------------------------- context menu

namespace {
// The window of the menu being shown, -1 when the click lay in no graph window.
int menuwindow = -1;
} // namespace

GrPopupState& grpopupstate()
{
    static GrPopupState state;
    return state;
}

std::vector<GrMenuItem> GraphContextMenu(int n, int x, int y)
{
    std::vector<GrMenuItem> items;
    GrPopupState& st = grpopupstate();
    if (graphwindow(n)) {
        menuwindow = n;
        st.poplastpane = static_cast<signed char>(n);
        // The point is stored in 16 bits, so it is clamped first: 40000 becomes 32767 instead of
        // wrapping to a negative number.
        st.lastpopx = int16_t(std::clamp(x, -32768, 32767));
        st.lastpopy = int16_t(std::clamp(y, -32768, 32767));
        if (macApp->GraphsLive()) {
            // Room beyond the 32 items the engine may write, for one that overshoots.
            char* list[64] = {};
            grenginecalls().popup(st.lastpopx, st.lastpopy, n, list);
            // Stops at the first null or after 32 texts. The command carries the position in the
            // engine's list: "Copy", "-", "Print" give the commands 1500, 0 and 1502.
            for (int i = 0; i < 32 && list[i]; ++i) {
                std::string text(list[i], grtextlength(list[i]));
                // "-" is a separator line; it still counts in the positions of the others.
                if (text == "-")
                    items.push_back(GrMenuItem{0, std::string()});
                else
                    items.push_back(GrMenuItem{kPopupCommand + i, std::move(text)});
            }
        }
    } else {
        menuwindow = -1;
        macApp->AppendTextF(loglevel::error, "%s", "Error\r");
    }
    if (!items.empty())
        items.push_back(GrMenuItem{0, std::string()});
    items.push_back(GrMenuItem{0, "Help on this window", true});
    return items;
}

void GraphContextMenuChosen(const GrMenuItem& item)
{
    // The help item also has command 0, so its flag is tested first; a divider matches neither
    // branch.
    if (item.help)
        GraphContextHelp();
    else if (item.command != 0)
        grapplink().ObeyCommand(item.command);
}

void GraphContextHelp()
{
    SecWin* w = graphwindow(menuwindow);
    if (!w)
        return;
    // The window's own name decides whether help is shown at all; a page from the engine then
    // takes its place.
    const std::string own = w->HelpName();
    if (own.empty())
        return;
    const char* page = grenginecalls().winhelp(menuwindow, 0, 0);
    macApp->ShowHelpPage(page ? page : own.c_str());
}
