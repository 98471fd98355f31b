#include "platform/dialogs.h"

#include "platform/service.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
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
        QMessageBox box(QMessageBox::Information, QStringLiteral("Kestrivale"), qs(text), QMessageBox::Ok,
                        parentwindow());
        QPushButton* helpbutton = addhelp(box, help);
        box.exec();
        if (helpbutton && box.clickedButton() == helpbutton && onhelp)
            onhelp(help);
    }

    bool yesNo(const std::string& text, const std::string& help) override
    {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Kestrivale"), qs(text),
                        QMessageBox::Yes | QMessageBox::No, parentwindow());
        box.setDefaultButton(QMessageBox::Yes);
        QPushButton* helpbutton = addhelp(box, help);
        box.exec();
        if (helpbutton && box.clickedButton() == helpbutton) {
            if (onhelp)
                onhelp(help);
            return false;
        }
        return box.clickedButton() == box.button(QMessageBox::Yes);
    }

    bool getText(const std::string& prompt, std::string& text) override
    {
        bool ok = false;
        const QString answer = QInputDialog::getText(parentwindow(), QStringLiteral("Kestrivale"), qs(prompt),
                                                     QLineEdit::Normal, QString::fromUtf8(text.c_str()), &ok);
        if (ok)
            text = answer.toUtf8().toStdString();
        return ok;
    }

    int chooseItem(const std::string& title, const std::vector<std::string>& items) override
    {
        if (items.empty())
            return -1;
        QStringList list;
        for (const std::string& item : items)
            list << QString::fromUtf8(item.c_str());
        bool ok = false;
        const QString chosen =
            QInputDialog::getItem(parentwindow(), QStringLiteral("Kestrivale"), qs(title), list, 0, false, &ok);
        return ok ? int(list.indexOf(chosen)) : -1;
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

private:
    // A Help button only when there is a page and something to show it with.
    QPushButton* addhelp(QMessageBox& box, const std::string& help) const
    {
        return help.empty() || !onhelp ? nullptr : box.addButton(QStringLiteral("Help"), QMessageBox::HelpRole);
    }
};

using DialogService = Service<Dialogs, QtDialogs>;

} // namespace

Dialogs& systemDialogs() { return DialogService::system(); }
void setDialogs(Dialogs* d) { DialogService::set(d); }
Dialogs& dialogs() { return DialogService::get(); }

} // namespace kvp
