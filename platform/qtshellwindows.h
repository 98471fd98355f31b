// The Qt windows behind kvp::Dialogs (platform/ only). Each runs modally on
// the GUI thread: window-modal over the active window, application-modal
// when there is none. Controls carry the object names tests look for: a
// signature and number ("METE128"), a pane number ("3002") or, for a button
// without one, its command code ("MEOK") or message number ("5004").
#pragma once

#include "platform/shellforms.h"

#include <functional>
#include <string>
#include <vector>

class QDialog;
class QWidget;

namespace kvp {

using HelpCall = std::function<void(const std::string&)>;

void runMessageWindow(const std::string& text, const std::string& help, const HelpCall& onhelp);
bool runYesNoWindow(const std::string& text, const std::string& help, const HelpCall& onhelp);
bool runGetTextWindow(const std::string& prompt, std::string& text);
int runChoiceList(const std::string& title, const std::vector<std::string>& items);
int runAnalysisChoice(bool cancancel, const HelpCall& onhelp);
void runWelcomeWindow(WelcomeHandler& handler);
int runParamEditor(ParamEditorHandler& editor);
int runValueList(const std::vector<std::string>& values, const std::string* current,
                 const std::vector<std::string>& helps);
bool runPreferencesDialog(RunPreferencesForm& form, const std::function<bool(const RunPreferencesForm&)>& accept);
void runInternetPreferences(InternetPrefsHandler& handler);
void runInstallerWindow(InstallerHandler& handler);
bool runAskSizeWindow(AskSizeForm& form, const std::function<bool(const AskSizeForm&)>& accept, const HelpCall& onhelp);

// Makes the dialog modal over the active window (a sheet), or over the whole
// program when no window is active, then runs it.
int execModal(QDialog& dialog);

} // namespace kvp
