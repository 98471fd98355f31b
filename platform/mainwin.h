// The main window: menu bar, tool bar of numbered buttons, status captions,
// guidance lines with their disclosure triangle, busy indicator and the log
// view. Qt-free interface: the shell drives it by pane and command numbers
// and hears back through a handler, which also sees every key and mouse
// release of the program's own windows.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace kvp {

// How a menu item shows: enabled, and whether it carries a check mark.
struct CommandStatus {
    bool enabled = true;
    bool usesmark = false;
    bool marked = false;
};

class MainWindowHandler {
public:
    virtual ~MainWindowHandler() = default;
    virtual void obeyCommand(long command) = 0;
    // A button's message; value: the new value of a control that has one (the triangle), else 0.
    virtual void listenToMessage(long message, long value) = 0;
    virtual CommandStatus findCommandStatus(long command) = 0;
    // The close box: the handler decides whether the program quits.
    virtual void closeRequested() = 0;
    // A key pressed in the main window or a graph window (menu shortcuts never
    // come here). key: the program's key code; modifiers: 2 shift, 4 option,
    // 8 control, 16 command; window: the graph window it was pressed in, else
    // -1, with the mouse at (x, y) of its image. True when the key was used.
    virtual bool keyDown(char key, int modifiers, int window, int x, int y)
    {
        (void)key, (void)modifiers, (void)window, (void)x, (void)y;
        return false;
    }
    // A key with control or command held in graph window `window`, offered
    // before the menu shortcuts: the window's own commands (Ctrl+L the log,
    // Ctrl+F the search) win over the menus. True when it was used.
    virtual bool commandKey(char key, int modifiers, int window)
    {
        (void)key, (void)modifiers, (void)window;
        return false;
    }
    virtual void keyUp() {}
    virtual void mouseUp() {}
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
    // ("Ctrl+O" style otherwise; it works from every window of the program).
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
    // An item's state as last shown (for checks); false for an unknown command.
    bool itemEnabled(long command) const;
    bool itemMarked(long command) const;
    // Runs the command's item as the user would, when it is enabled.
    bool triggerItem(long command);

    // Panes: tool buttons send their message number when pressed and show
    // picture `picture` (its next number when disabled; 0 for text only);
    // text buttons go on the second row; captions are status texts or
    // guidance lines.
    void addToolButton(int pane, const std::string& text, long message, const std::string& tip, int picture = 0);
    void addTextButton(int pane, const std::string& text, long message, const std::string& tip);
    void setButtonEnabled(int pane, bool enabled);
    void setButtonVisible(int pane, bool visible);
    bool buttonEnabled(int pane) const;
    bool buttonVisible(int pane) const;
    // The pane's frame in window coordinates; false for an unknown pane.
    bool paneFrame(int pane, int* left, int* top, int* right, int* bottom) const;
    // Presses a button as the user would.
    void clickButton(int pane);
    void addCaption(int pane);
    void setCaption(int pane, const std::string& text);
    std::string caption(int pane) const;
    // A progress bar and its caption in the status row, both hidden until shown.
    void addProgress(int barpane, int captionpane);
    void setProgress(int pane, int value, int maximum);
    void progress(int pane, int* value, int* maximum) const;
    // Shows or hides a caption or progress bar.
    void setPaneVisible(int pane, bool visible);
    bool paneVisible(int pane) const;
    void setBusy(bool busy);
    bool isBusy() const;
    // The disclosure triangle: sends its message with its new value when
    // clicked; setTriangle sets the value quietly and shows or hides the guidance lines.
    void addTriangle(int pane, long message);
    void setTriangle(bool open);
    bool triangleOpen() const;
    void clickTriangle();

    void setTitle(const std::string& title);
    std::string title() const;
    // Global bounds of the area below the menu bar, right and bottom excluded.
    void setBounds(int left, int top, int right, int bottom);
    void bounds(int* left, int* top, int* right, int* bottom) const;
    // Resizes the area below the menu bar; the log keeps what room is left.
    void setContentSize(int width, int height);
    void show();
    void hide();
    void select();
    // Redraws the window.
    void refresh();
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
    // The window itself, for the platform's own windows that float over it.
    QWidget* qtWidget() const;

private:
    struct Impl;
    Impl* d;
};

} // namespace kvp
