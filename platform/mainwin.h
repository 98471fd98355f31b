// The main window: menu bar, tool bar of numbered buttons, status captions,
// guidance lines, busy indicator and the log view. Qt-free interface: the
// shell drives it by pane and command numbers and hears back through a handler.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kvp {

class MainWindowHandler {
public:
    virtual ~MainWindowHandler() = default;
    virtual void obeyCommand(long command) = 0;
    virtual void listenToMessage(long message) = 0;
    virtual bool commandEnabled(long command) = 0;
    // The close box: the handler decides whether the program quits.
    virtual void closeRequested() = 0;
};

// One log line: stretches of text, each with its attribute word (colour
// 0x00BBGGRR, bold when any bit of 0x0F000000 is set).
using LogLine = std::vector<std::pair<uint32_t, std::string>>;

class MainWindowView {
public:
    explicit MainWindowView(MainWindowHandler* handler);
    ~MainWindowView();
    MainWindowView(const MainWindowView&) = delete;
    MainWindowView& operator=(const MainWindowView&) = delete;

    // Menus: items go into the menu added last; an empty shortcut has none
    // ("Ctrl+O" style otherwise).
    void addMenu(const std::string& title);
    void addMenuItem(const std::string& text, long command, const std::string& shortcut);
    void addMenuSeparator();
    // A list of items replaced as a whole: a sub-menu of the current menu, or
    // without a title a run of items in the current menu itself.
    void addListMenu(const std::string& title, int list);
    // The first item may get a shortcut of its own.
    void setListMenu(int list, const std::vector<std::pair<long, std::string>>& items,
                     const std::string& firstshortcut = std::string());
    // The shortcut of a command's item ("Ctrl+*" style), empty for none.
    std::string menuShortcut(long command) const;
    // Asks the handler again which commands are enabled.
    void updateCommandStatus();

    // Panes: tool buttons send their message number when pressed; captions
    // are status texts or guidance lines.
    void addToolButton(int pane, const std::string& text, long message, const std::string& tip);
    void setButtonEnabled(int pane, bool enabled);
    void addCaption(int pane);
    void setCaption(int pane, const std::string& text);
    void setBusy(bool busy);

    void setTitle(const std::string& title);
    // Global bounds, right and bottom excluded.
    void setBounds(int left, int top, int right, int bottom);
    void bounds(int* left, int* top, int* right, int* bottom) const;
    void show();
    void select();
    bool isVisible() const;

    // Log view: the last line is open until closed.
    void logSetOpenLine(const LogLine& line);
    void logCloseLine(const LogLine& line);
    void logClear();
    // Closes the lines in order, then shows the open line (one update for many lines).
    void logAppend(const std::vector<LogLine>& closed, const LogLine& open);
    std::string logText() const;

    // Saves a picture of the window as PNG.
    bool grab(const std::string& path);

private:
    struct Impl;
    Impl* d;
};

} // namespace kvp
