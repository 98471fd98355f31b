// Making the graph windows, and what the ten share: their entries of the
// Windows menu and the context menu of the last contextual click.
#pragma once

#include "graphics/grlink.h"
#include "graphics/secwin.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

constexpr int kGraphWindows = 10;
// First command of the graph windows' Windows-menu entries (window n: 1111 + n).
constexpr int kWindowMenuCommand = 1111;
// First command of a context menu's engine items (item i: 1500 + i).
constexpr int kPopupCommand = 1500;

// Graph window `index` (0..9) with its frame when a frame factory is
// installed; the application object owns it and answers SecWindow() with it.
std::unique_ptr<SecWin> CreateGraphWindow(int index);
// The graph window with that number while it exists, else null.
SecWin* graphwindow(int n);

// The graph windows' entries of the Windows menu, in menu order.
class WindowsMenu {
public:
    struct Entry {
        int command;
        std::string title;
        bool operator==(const Entry&) const = default;
    };
    // Index of the entry, -1 when it is not listed.
    int Position(int command) const;
    void Remove(int command);
    // At index pos, or at the end when pos is -1.
    void Insert(int pos, int command, const std::string& title);
    std::vector<Entry> Entries() const;
    void Clear();

private:
    mutable std::mutex mutex;
    std::vector<Entry> entries;
};
WindowsMenu& grwindowsmenu();

// One item of a graph window's context menu.
struct GrMenuItem {
    int command;       // 0 for a divider
    std::string text;  // empty for a divider
    bool help = false; // the help item
};

// The last contextual click (main task): window (-1 none) and image point,
// read by the command that follows.
struct GrPopupState {
    signed char poplastpane = -1;
    int16_t lastpopx = 0, lastpopy = 0;
};
GrPopupState& grpopupstate();

// Context menu of window n at image point (x, y): records the click, then the
// engine's items (1500 + i), a divider and "Help on this window". A window
// number outside 0..9 logs "Error\r" and offers the help item only.
std::vector<GrMenuItem> GraphContextMenu(int n, int x, int y);
void GraphContextMenuChosen(const GrMenuItem& item);
// The help page of the last context menu's window.
void GraphContextHelp();
