// Modal dialogs of the platform: messages, questions, text prompts, choice
// lists, file and folder choosers, and opening addresses in the browser.
// All run on the GUI thread. Tests replace them with scripted answers.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kvp {

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A non-empty help page adds a Help button that calls onhelp with it.
    virtual void message(const std::string& text, const std::string& help) = 0;
    virtual bool yesNo(const std::string& text, const std::string& help) = 0;
    // text holds the initial value and receives the answer; false when cancelled.
    virtual bool getText(const std::string& prompt, std::string& text) = 0;
    // The index of the chosen item, or -1 when cancelled.
    virtual int chooseItem(const std::string& title, const std::vector<std::string>& items) = 0;
    // True when a file or folder was chosen (its path written).
    virtual bool openFile(const std::string& title, const std::string& filter, std::string& path) = 0;
    virtual bool saveFile(const std::string& title, const std::string& suggested, std::string& path) = 0;
    virtual bool chooseFolder(const std::string& title, std::string& path) = 0;
    virtual bool openUrl(const std::string& url) = 0;

    std::function<void(const std::string&)> onhelp;
};

// The Qt dialogs.
Dialogs& systemDialogs();
void setDialogs(Dialogs* dialogs);
Dialogs& dialogs();

// Texts of the program break lines with CR; the platform shows LF.
std::string displaytext(const std::string& text);

} // namespace kvp
