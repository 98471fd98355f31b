/*
 * Shows the program's modal dialogs with Qt. Messages, questions, lists and the shell's own
 * windows go straight to the matching run functions, while the file and folder choosers are set up
 * here on QFileDialog: prepare applies the filters and the message, the method sets the mode, and
 * exec blocks until the user answers. Callers pass UTF-8 strings, which become QString on the way
 * in, and chosen paths are turned back on the way out. A cancelled chooser leaves the caller's
 * variables as they were.
 */
#include "platform/dialogs.h"

#include "platform/qtshellwindows.h"
#include "platform/service.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QUrl>


namespace kvp {

// Turns a CR, or a CR LF pair, into one LF and copies a lone LF as it is: "a\r\nb\rc" becomes
// "a\nb\nc". The result is never longer than the input, so the reserve is enough.
std::string displaytext(const std::string& text)
{
    std::string s;
    s.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            s += '\n';
            // The LF of a pair is skipped, or it would show as an empty line.
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            s += text[i];
        }
    }
    return s;
}

namespace {

// For text that is shown, not for paths: those go through fromUtf8 directly, so a CR in a file
// name is kept.
QString qs(const std::string& s) { return QString::fromUtf8(displaytext(s).c_str()); }

// Null when no window of the program is active; the chooser then opens without a parent.
QWidget* parentwindow() { return QApplication::activeWindow(); }

// onhelp belongs to the base class and is read at each call, so a handler set later serves the
// next dialog.
class QtDialogs : public Dialogs {
public:
    void message(const std::string& text, const std::string& help) override
    {
        runMessageWindow(text, help, onhelp);
    }

    bool yesNo(const std::string& text, const std::string& help) override
    {
        return runYesNoWindow(text, help, onhelp);
    }

    bool getText(const std::string& prompt, std::string& text) override { return runGetTextWindow(prompt, text); }

    int chooseItem(const std::string& title, const std::vector<std::string>& items) override
    {
        return runChoiceList(title, items);
    }

    int analysisChoice(bool cancancel) override { return runAnalysisChoice(cancancel, onhelp); }

    void welcome(WelcomeHandler& handler) override { runWelcomeWindow(handler); }

    int editParameters(ParamEditorHandler& editor) override { return runParamEditor(editor); }

    int chooseValue(const std::vector<std::string>& values, const std::string* current,
                    const std::vector<std::string>& helps) override
    {
        return runValueList(values, current, helps);
    }

    bool runPreferences(RunPreferencesForm& form, const std::function<bool(const RunPreferencesForm&)>& accept) override
    {
        return runPreferencesDialog(form, accept);
    }

    bool askSize(AskSizeForm& form, const std::function<bool(const AskSizeForm&)>& accept) override
    {
        return runAskSizeWindow(form, accept, onhelp);
    }

    void internetPreferences(InternetPrefsHandler& handler) override { runInternetPreferences(handler); }
    void installer(InstallerHandler& handler) override { runInstallerWindow(handler); }

    bool openFiles(const FileChoice& choice, std::vector<std::string>& paths) override
    {
        QFileDialog dialog(parentwindow(), qs(choice.title), QString::fromUtf8(choice.folder.c_str()));
        // Runs before the modes are set, because Qt wants DontUseNativeDialog chosen ahead of the
        // dialog's other properties.
        prepare(dialog, choice);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(choice.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        // Cleared only after acceptance, so cancelling keeps the caller's list.
        paths.clear();
        for (const QString& file : dialog.selectedFiles())
            paths.push_back(file.toUtf8().toStdString());
        return !paths.empty();
    }

    bool saveFile(const FileChoice& choice, std::string& path) override
    {
        QFileDialog dialog(parentwindow(), qs(choice.title), QString::fromUtf8(choice.folder.c_str()));
        prepare(dialog, choice);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        if (!choice.suffix.empty())
            dialog.setDefaultSuffix(QString::fromUtf8(choice.suffix.c_str()));
        if (!choice.name.empty())
            dialog.selectFile(QString::fromUtf8(choice.name.c_str()));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        path = dialog.selectedFiles().first().toUtf8().toStdString();
        return true;
    }

    bool chooseFolder(const FileChoice& choice, std::string& path) override
    {
        QFileDialog dialog(parentwindow(), qs(choice.title), QString::fromUtf8(choice.folder.c_str()));
        prepare(dialog, choice);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        path = dialog.selectedFiles().first().toUtf8().toStdString();
        return true;
    }

    bool openUrl(const std::string& url) override
    {
        return QDesktopServices::openUrl(QUrl(QString::fromUtf8(url.c_str())));
    }

private:
    // Filters and the message. A message needs Qt's own dialog: a native one has no room for it.
    static void prepare(QFileDialog& dialog, const FileChoice& choice)
    {
        // "Data (*.csv);;All files (*)" is split into two filters; an empty filter leaves the
        // dialog's default.
        if (!choice.filter.empty())
            dialog.setNameFilters(QString::fromUtf8(choice.filter.c_str()).split(QStringLiteral(";;")));
        if (choice.message.empty())
            return;
        // Must come before layout() is asked for below: the grid exists only once Qt builds its
        // own widgets.
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        auto* label = new QLabel(qs(choice.message), &dialog);
        label->setWordWrap(true);
        // The label gets a new last row across the full width: in a grid of 4 rows and 3 columns
        // it goes to row 4, column 0, spanning 3 columns.
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
            grid->addWidget(label, grid->rowCount(), 0, 1, grid->columnCount());
    }
};

using DialogService = Service<Dialogs, QtDialogs>;

} // namespace

// path is both the starting place and the answer, and changes only on success. The call goes
// through the virtual openFiles, so a replacement set by setDialogs answers it too; the empty
// check protects front() from one that returns true without a path.
bool Dialogs::openFile(const std::string& title, const std::string& filter, std::string& path)
{
    FileChoice choice;
    choice.title = title;
    choice.filter = filter;
    choice.folder = path;
    std::vector<std::string> chosen;
    if (!openFiles(choice, chosen) || chosen.empty())
        return false;
    path = chosen.front();
    return true;
}

Dialogs& systemDialogs() { return DialogService::system(); }
void setDialogs(Dialogs* d) { DialogService::set(d); }
Dialogs& dialogs() { return DialogService::get(); }

} // namespace kvp
