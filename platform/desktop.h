// Services of the desktop around the program: the beep, the file manager, a
// second copy of the program, what the system knows of this process, file
// addresses, and the help window. Use them on the GUI thread; tests replace
// them to see what was asked.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace kvp {

class Desktop {
public:
    virtual ~Desktop() = default;
    virtual void beep() = 0;
    // Shows a file selected in its folder, or opens a folder, in the file
    // manager, without waiting for it. failed runs, on any thread and at any
    // time, once nothing could show it (an opener may take seconds to give up).
    virtual void showItem(const std::string& path, std::function<void()> failed) = 0;
    virtual void showFolder(const std::string& path, std::function<void()> failed) = 0;
    // Starts another copy of this program; false when it could not be started.
    virtual bool startCopy() = 0;
};

Desktop& systemDesktop();
void setDesktop(Desktop* desktop);
Desktop& desktop();

// What the system tells of this process.
struct ProcessInfo {
    std::string name;        // the executable's file name
    std::string path;        // the executable's absolute path
    long pid = 0;
    uint32_t launchedticks = 0;  // ticks of 1/60 s since the process started
    uint32_t systemticks = 0;    // ticks since the system started
};
// False when the system could not tell.
bool processinfo(ProcessInfo& info);

// The file: address of a local path with an optional fragment, properly encoded.
std::string fileurl(const std::string& path, const std::string& fragment);

// The one help window: a browser of the HTML pages of a help folder, made on
// first use, reused and raised by each call. Links outside the folder open
// in the web browser.
class HelpViewer {
public:
    virtual ~HelpViewer() = default;
    // Shows the page (an absolute path inside folder) at the anchor (empty: its top).
    virtual void showPage(const std::string& folder, const std::string& page, const std::string& anchor) = 0;
    // Shows a notice in place of a page, with a link to the folder's index.htm.
    virtual void showNotice(const std::string& folder, const std::string& text) = 0;
};

HelpViewer& systemHelpViewer();
void setHelpViewer(HelpViewer* viewer);
HelpViewer& helpViewer();

} // namespace kvp
