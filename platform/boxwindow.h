// The small windows that stand beside the main window: the about box, the
// algorithm-end box and the timed boxes of long operations (init, stop and
// thread box). Qt-free: panes are numbers, and the buttons send their
// message numbers to the main window's handler.
#pragma once

#include "platform/mainwin.h"

#include <string>

namespace kvp {

enum class BoxKind {
    About,    // caption 3010 (the version); button 2000 closes
    AlgoEnd,  // buttons 2203 (close) and 2204 (help)
    Init,     // caption 3002 (elapsed time)
    Stop,     // caption 3002
    Thread,   // captions 3002 and 3000 (the job), progress bar 5000, button 52 (sends 3500)
};

class BoxWindow {
public:
    // Floats over the owner's window when there is one.
    BoxWindow(BoxKind kind, MainWindowView* owner, MainWindowHandler* handler);
    ~BoxWindow();
    BoxWindow(const BoxWindow&) = delete;
    BoxWindow& operator=(const BoxWindow&) = delete;

    // Shows the window and brings it to the front.
    void show();
    void hide();
    bool isVisible() const;
    void setCaption(int pane, const std::string& text);
    std::string caption(int pane) const;
    // A value of -1 makes the bar indeterminate.
    void setProgress(int pane, int value, int maximum);
    // An indeterminate bar reads 0 of 0.
    void progress(int pane, int* value, int* maximum) const;
    void setButtonEnabled(int pane, bool enabled);
    bool buttonEnabled(int pane) const;
    // Presses a button as the user would.
    void clickButton(int pane);
    // Saves a picture of the window as PNG.
    bool grab(const std::string& path);

private:
    struct Impl;
    Impl* d;
};

} // namespace kvp
