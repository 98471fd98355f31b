// The ten graph windows and what they share: the state of the mouse (click
// box, press being followed, hover hint, context menu) that the windows and
// the application's idle pass read and write, and the graph windows' entries
// of the Windows menu. The application object creates one at start-up.
#pragma once

#include "graphics/grlink.h"
#include "graphics/secwin.h"

#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

constexpr int kGraphWindows = 10;
constexpr int kHintLines = 48;
// First command of the graph windows' Windows-menu entries (window n: 1111 + n).
constexpr int kWindowMenuCommand = 1111;
// First command of a context menu's engine items (item i: 1500 + i).
constexpr int kPopupCommand = 1500;

// Touched on the main task only; names as the application object's fields.
struct GrPointerState {
    // Click box: lines a press answered with, drawn by window lastdev (-1 none).
    int16_t lastx = -1, lasty = -1;
    int16_t lastdev = -1;
    std::vector<std::string> lastpoptxt;
    int16_t lastpopnum = 0;
    // Press being followed.
    char idletype = 0;  // 1 while a press in a graph window is followed
    signed char lastdragID = -1;
    int locmousex = 0, locmousey = 0;
    uint32_t dragLastClickTime = 0, dragLastMove = 0;
    char iamdraging = 0;
    int curglobmousex = 0, curglobmousey = 0;
    // Mouse-move record (image pixels of the window under the mouse).
    signed char mousemovelastwin = -1;
    int mousemovelastx = 0, mousemovelasty = 0;
    uint32_t mousemovedlastclick = 0;
    // Hover hint.
    std::vector<std::string> lastmousemovetxt;
    int16_t lastmousemouvenum = 0;
    char mousehintisshown = 0, mousehintmustbecleared = 0;
    // Context menu: window (-1 none) and image point of the last contextual click.
    signed char poplastpane = -1;
    int16_t lastpopx = 0, lastpopy = 0;
    // View: invert flag and alternating-invert flag.
    char invertaff = 0, debuggraph = 0;
    // Cursor kind: 0 arrow, 8 moving, 9 holding.
    unsigned char curcursor = 0;
};

// A line of text cut into at most 48 lines at line feeds (a final line feed
// adds no empty line), each kept to 254 bytes.
std::vector<std::string> SplitHintLines(const char* text);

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

private:
    mutable std::mutex mutex;
    std::vector<Entry> entries;
};

// One item of a graph window's context menu.
struct GrMenuItem {
    int command;       // 0 for a divider
    std::string text;  // empty for a divider
    bool help = false; // the help item
};

class GraphWindows {
public:
    // Creates the ten windows (with frames when a frame factory is installed);
    // the link may be null (a neutral one is used).
    explicit GraphWindows(GrAppLink* link = nullptr);
    ~GraphWindows();
    GraphWindows(const GraphWindows&) = delete;
    GraphWindows& operator=(const GraphWindows&) = delete;

    SecWin* Window(int n) { return n >= 0 && n < kGraphWindows ? windows[size_t(n)].get() : nullptr; }
    GrAppLink& Link() { return *link; }

    // Context menu of window n at image point (x, y): records the menu's
    // window and point, then the engine's items (1500 + i), a divider and
    // "Help on this window". A window number outside 0..9 logs "Error\r".
    std::vector<GrMenuItem> ContextMenu(int n, int x, int y);
    // The chosen item of the last context menu.
    void ContextMenuChosen(const GrMenuItem& item);
    // Shows the help page of the last context menu's window.
    void ShowHelp();

    GrPointerState state;
    WindowsMenu menu;
    // A press is being handled by some window (ReceiveClick's re-entry counter).
    int pressdepth = 0;

private:
    GrAppLink* link;
    std::array<std::unique_ptr<SecWin>, kGraphWindows> windows;
    int popupwindow = -1;
};

// The application's graph windows, or null before start-up built them.
extern GraphWindows* grwindows;
