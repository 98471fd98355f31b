// Modal dialogs of the platform: messages, questions, text prompts, choice
// lists, file and folder choosers, and opening addresses in the browser;
// the shell's own windows (analysis choice, welcome, run-parameter editor,
// value list, interface preferences). All run on the GUI thread, window-modal
// over the active window, else application-modal. Tests replace them with
// scripted answers.
#pragma once

#include "platform/shellforms.h"

#include <functional>
#include <string>
#include <vector>

namespace kvp {

// What a file or folder chooser shows and where it starts.
struct FileChoice {
    std::string title;
    std::string message;  // shown above the file list; empty for none
    std::string folder;   // where the chooser opens; empty for the current folder
    std::string filter;   // name filters ("Data (*.csv);;All files (*)"); empty for every file
    std::string name;     // save: the proposed file name
    std::string suffix;   // save: added to a name typed without one
    bool multiple = false;  // open: several files may be chosen
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A non-empty help page adds a Help button that calls onhelp with it.
    virtual void message(const std::string& text, const std::string& help) = 0;
    virtual bool yesNo(const std::string& text, const std::string& help) = 0;
    // text holds the initial value and receives the answer (at most 254 bytes);
    // false when cancelled.
    virtual bool getText(const std::string& prompt, std::string& text) = 0;
    // The index of the chosen item, or -1 when cancelled (no items: -1 at once).
    // A title of two lines (CR) shows the second under the first.
    virtual int chooseItem(const std::string& title, const std::vector<std::string>& items) = 0;
    // Choosers: true when something was chosen, its absolute path(s) written
    // (in the order of the selection). None changes the working directory,
    // and the save chooser creates no file.
    virtual bool openFiles(const FileChoice& choice, std::vector<std::string>& paths) = 0;
    virtual bool saveFile(const FileChoice& choice, std::string& path) = 0;
    virtual bool chooseFolder(const FileChoice& choice, std::string& path) = 0;
    // One file, starting in the folder of path (or path itself when it is a folder).
    bool openFile(const std::string& title, const std::string& filter, std::string& path);
    virtual bool openUrl(const std::string& url) = 0;

    // The analysis choice: the tab showing when Go was pressed (0, 1, 2), 255
    // Cancel, 254 Quit. Cancel is enabled by cancancel.
    virtual int analysisChoice(bool cancancel)
    {
        (void)cancancel;
        return 255;
    }
    // The welcome window; returns once a command closed it.
    virtual void welcome(WelcomeHandler& handler) { (void)handler; }
    // The run-parameter editor: the first result its handler gives.
    virtual int editParameters(ParamEditorHandler& editor)
    {
        (void)editor;
        return 1;
    }
    // A value from a list with a help text per value (helps may be empty), the
    // current value marked (null: none): its index, -1 cancelled, -2 none selected.
    virtual int chooseValue(const std::vector<std::string>& values, const std::string* current,
                            const std::vector<std::string>& helps)
    {
        (void)values, (void)current, (void)helps;
        return -1;
    }
    // The interface preferences: accept is called with the fields on OK and
    // keeps the dialog open while it answers false. False when cancelled.
    virtual bool runPreferences(RunPreferencesForm& form, const std::function<bool(const RunPreferencesForm&)>& accept)
    {
        (void)form, (void)accept;
        return false;
    }

    // The image-size prompt: accept is called with the typed texts on OK and
    // keeps the prompt open while it answers false. False when cancelled.
    virtual bool askSize(AskSizeForm& form, const std::function<bool(const AskSizeForm&)>& accept)
    {
        (void)form, (void)accept;
        return false;
    }

    // The internet preferences; returns once closed.
    virtual void internetPreferences(InternetPrefsHandler& handler) { (void)handler; }
    // The host-program installer; returns once closed.
    virtual void installer(InstallerHandler& handler) { (void)handler; }

    std::function<void(const std::string&)> onhelp;
};

// The Qt dialogs.
Dialogs& systemDialogs();
void setDialogs(Dialogs* dialogs);
Dialogs& dialogs();

// Texts of the program break lines with CR; the platform shows LF.
std::string displaytext(const std::string& text);

} // namespace kvp
