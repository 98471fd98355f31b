// What the shell's own dialogs show and how they answer, without Qt: the
// welcome window, the run-parameter editor and the interface preferences.
// The windows read these forms and hand the user's actions back; what an
// action does is decided on the other side, so it can be tested headless.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kvp {

// The welcome window's buttons, by their command codes: "WEOK" (close),
// "WECM" and "WELO" (sample projects), "WEGS" (host-program wrappers),
// "WEHE" (help), "WEEX" (quit).
class WelcomeHandler {
public:
    virtual ~WelcomeHandler() = default;
    // The host-program wrapper button is disabled in host-program mode.
    virtual bool hostMode() = 0;
    // dontshow: the check box "not at the next start" is ticked. True closes the window.
    virtual bool command(const std::string& code, bool dontshow) = 0;
};

// The parameter editor as it is to be shown now.
struct ParamEditorPage {
    std::string title;
    std::string help;           // caption 3001 (CR breaks lines)
    bool cancelShown = false;   // button 3006
    bool contextShown = false;  // popup 4000
    std::string banner;         // caption 4001
    std::vector<std::string> contexts;
    int context = 0;            // the popup's item, from 0
    bool revertEnabled = false; // button 3002
    struct Row {
        bool blank = true;  // no parameter in this row: drawn empty, clicks ignored
        std::string name, current, next;
        bool changed = false;  // the new value is not the current one
    };
    std::vector<Row> rows;
    int hilited = -1;  // the selected row, -1 none
};

class ParamEditorHandler {
public:
    virtual ~ParamEditorHandler() = default;
    ParamEditorPage page;
    // A press on table row `row` (from 0) at tick `now`; the page may change.
    virtual void press(int row, uint32_t now) = 0;
    // A button (its message number) or the context popup (4000, value = item + 1):
    // the dialog's result, or -1 while it stays.
    virtual int message(int message, int value) = 0;
};

// The interface preferences dialog's fields.
struct RunPreferencesForm {
    std::string maxage;           // pane 3002
    bool maxageEnabled = false;   // a problem is loaded
    bool runonload = false;       // 4004
    std::string period;           // 4006, milliseconds
    bool keeplog = true;          // 4008
    bool showwelcome = true;      // 4010
    bool onlinehelp = false;      // 4012
};

// The image-size prompt: a dimension not asked shows its field disabled and
// its note instead. The texts are what was typed the last time.
struct AskSizeForm {
    bool askwidth = true, askheight = true;
    std::string width, height;
};

// The internet preferences: a direct connection or a proxy, and a check on demand.
struct InternetPrefsForm {
    bool direct = true;
    std::string proxyip, proxyport;
    std::string version;  // the program's version and build
};

class InternetPrefsHandler {
public:
    virtual ~InternetPrefsHandler() = default;
    InternetPrefsForm form;
    // 'IPOK' with the fields as typed: stores them and starts a check.
    virtual void check(const InternetPrefsForm& typed) = 0;
    // 'IPCA' with the fields as typed: stores them when they were changed.
    virtual void store(const InternetPrefsForm& typed) { (void)typed; }
    // Polled while the window is open: the check's stage, 0 to 11.
    virtual int stage() = 0;
    // True once when a check has ended, with the text to show as its result.
    virtual bool finished(std::string& result) = 0;
};

// The host-program installer: the chosen application's path, the guidance or
// the installation's log, and whether Install may be pressed.
struct InstallerPage {
    std::string path;
    std::string text;
    bool installenabled = false;
};

class InstallerHandler {
public:
    virtual ~InstallerHandler() = default;
    InstallerPage page;
    // 'GSBR' browse, 'GSOK' install, 'GSHE' help, 'GSCA' close (the window then closes).
    virtual void command(const std::string& code) = 0;
    // A file or folder dropped on the window.
    virtual void dropped(const std::string& path) = 0;
};

// A press memory for double clicks: the second press on the same row within
// the double-click time. Every press is remembered.
struct ClickMemory {
    uint32_t lasttime = 0;
    int lastrow = -1;
    bool press(int row, uint32_t now, uint32_t doubletime)
    {
        const bool twice = row >= 0 && row == lastrow && now - lasttime <= doubletime;
        lasttime = now;
        lastrow = row;
        return twice;
    }
    void forget() { lastrow = -1; }
};

} // namespace kvp
