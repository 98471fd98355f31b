#include "platform/dialogs.h"

#include "platform/qtshellwindows.h"
#include "platform/service.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>


namespace kvp {

std::string displaytext(const std::string& text)
{
    std::string s;
    s.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            s += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            s += text[i];
        }
    }
    return s;
}

namespace {

QString qs(const std::string& s) { return QString::fromUtf8(displaytext(s).c_str()); }

QWidget* parentwindow() { return QApplication::activeWindow(); }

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

    bool openFile(const std::string& title, const std::string& filter, std::string& path) override
    {
        const QString file = QFileDialog::getOpenFileName(parentwindow(), qs(title), QString::fromUtf8(path.c_str()),
                                                          QString::fromUtf8(filter.c_str()));
        if (file.isEmpty())
            return false;
        path = file.toUtf8().toStdString();
        return true;
    }

    bool saveFile(const std::string& title, const std::string& suggested, std::string& path) override
    {
        const QString file =
            QFileDialog::getSaveFileName(parentwindow(), qs(title), QString::fromUtf8(suggested.c_str()));
        if (file.isEmpty())
            return false;
        path = file.toUtf8().toStdString();
        return true;
    }

    bool chooseFolder(const std::string& title, std::string& path) override
    {
        const QString folder =
            QFileDialog::getExistingDirectory(parentwindow(), qs(title), QString::fromUtf8(path.c_str()));
        if (folder.isEmpty())
            return false;
        path = folder.toUtf8().toStdString();
        return true;
    }

    bool openUrl(const std::string& url) override
    {
        return QDesktopServices::openUrl(QUrl(QString::fromUtf8(url.c_str())));
    }

};

using DialogService = Service<Dialogs, QtDialogs>;

} // namespace

Dialogs& systemDialogs() { return DialogService::system(); }
void setDialogs(Dialogs* d) { DialogService::set(d); }
Dialogs& dialogs() { return DialogService::get(); }

} // namespace kvp
