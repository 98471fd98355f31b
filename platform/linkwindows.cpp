// The image-size prompt, the internet preferences and the host-program
// installer, built in code with the control names of their windows.
#include "platform/qtshellwindows.h"

#include "platform/dialogs.h"
#include "platform/fieldlimit.h"

#include <QButtonGroup>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QTimer>
#include <QUrl>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kvp {

namespace {

// Auto-default is switched off because QDialog would otherwise let Enter in a text field press one
// of these buttons.
QPushButton* namedbutton(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// Returns the widget with its own type, so that creating and naming fit in one expression.
template <class T>
T* named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The internet preferences: its own close box does nothing, 'IPCA' closes.
class PrefsDialog : public QDialog {
protected:
    // QDialog sends both the Escape key and the close box through reject(). With this empty,
    // accept() from the Close button is the way out.
    void reject() override {}
};

// The installer takes a dropped file or folder.
class InstallerDialog : public QDialog {
public:
    // Receives the dropped path as UTF-8, local and without a trailing slash. May be empty, in
    // which case a drop is accepted and then ignored.
    std::function<void(const std::string&)> ondrop;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        // Unless the drag is accepted here, Qt delivers no drop. The first URL decides for the
        // whole drag, as it does in dropEvent().
        if (event->mimeData()->hasUrls() && event->mimeData()->urls().first().isLocalFile())
            event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* event) override
    {
        const QList<QUrl> urls = event->mimeData()->urls();
        if (urls.isEmpty() || !urls.first().isLocalFile())
            return;
        QString path = urls.first().toLocalFile();
        // A folder may arrive with a slash at its end: "/opt/app/" becomes "/opt/app", while "/"
        // alone is kept.
        while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
            path.chop(1);
        event->acceptProposedAction();
        if (ondrop)
            ondrop(path.toUtf8().toStdString());
    }
};

// For texts shown but not read back; the editable fields are filled without displaytext(), because
// their contents return to the handler.
QString qs(const std::string& s) { return QString::fromUtf8(displaytext(s).c_str()); }

} // namespace

// Fills the window from handler.form and runs it until Close. The check button only hands over a
// copy of the form; a timer then asks the handler for progress and outcome. The callbacks hold
// locals by reference, which works because execModal() does not return while the window is open.
void runInternetPreferences(InternetPrefsHandler& handler)
{
    PrefsDialog dialog;
    dialog.setObjectName(QStringLiteral("Preferences"));
    dialog.setWindowTitle(QStringLiteral("Internet Preferences"));
    dialog.setFixedSize(314, 241);
    auto* column = new QVBoxLayout(&dialog);
    auto* group = named(new QGroupBox(QStringLiteral("Connection"), &dialog), "IPRA140");
    auto* grouplayout = new QVBoxLayout(group);
    auto* direct = named(new QRadioButton(QStringLiteral("Direct connection"), group), "IPRA140_1");
    auto* viaproxy = named(new QRadioButton(QStringLiteral("Through a proxy"), group), "IPRA140_2");
    auto* radios = new QButtonGroup(&dialog);
    radios->addButton(direct, 1);
    radios->addButton(viaproxy, 2);
    grouplayout->addWidget(direct);
    grouplayout->addWidget(viaproxy);
    auto* fields = new QGridLayout();
    grouplayout->addLayout(fields);
    auto* addresslabel = named(new QLabel(QStringLiteral("Proxy address:"), group), "IPP0150");
    auto* address = named(new QLineEdit(QString::fromUtf8(handler.form.proxyip.c_str()), group), "IPPR130");
    auto* portlabel = named(new QLabel(QStringLiteral("Port:"), group), "IPP1151");
    auto* port = named(new QLineEdit(QString::fromUtf8(handler.form.proxyport.c_str()), group), "IPPO131");
    fields->addWidget(addresslabel, 0, 0);
    fields->addWidget(address, 0, 1);
    // limitfield() gives back a widget that sits in row 1 beneath the address, which is why the
    // port fields are in row 2.
    fields->addWidget(limitfield(address, 127, QStringLiteral("The address holds at most 127 characters.")), 1, 1);
    fields->addWidget(portlabel, 2, 0);
    fields->addWidget(port, 2, 1);
    column->addWidget(group);
    auto* version = named(new QLabel(QString::fromUtf8(handler.form.version.c_str()), &dialog), "IPRO175");
    column->addWidget(version);
    auto* progress = named(new QProgressBar(&dialog), "IPRO170");
    // Must cover what handler.stage() can return, as QProgressBar ignores a value outside its
    // range.
    progress->setRange(0, 11);
    progress->setValue(0);
    progress->setVisible(false);
    auto* result = named(new QLabel(&dialog), "IPRO171");
    column->addWidget(progress);
    column->addWidget(result);
    column->addStretch(1);
    auto* row = new QHBoxLayout();
    column->addLayout(row);
    QPushButton* close = namedbutton(&dialog, "IPCA", QStringLiteral("Close"));
    QPushButton* ok = namedbutton(&dialog, "IPOK129", QStringLiteral("Check now"));
    row->addWidget(close);
    row->addStretch(1);
    row->addWidget(ok);

    auto follow = [=] {
        const bool on = !direct->isChecked();
        for (QWidget* w : {static_cast<QWidget*>(address), static_cast<QWidget*>(port),
                           static_cast<QWidget*>(addresslabel), static_cast<QWidget*>(portlabel)})
            w->setEnabled(on);
    };
    (handler.form.direct ? direct : viaproxy)->setChecked(true);
    // Needed once by hand: idClicked comes from clicks, not from setChecked(), so the fields would
    // otherwise start enabled with a direct connection.
    follow();
    QObject::connect(radios, &QButtonGroup::idClicked, &dialog, [=](int) { follow(); });
    // Starts from a copy of handler.form so that members without a field here, such as the
    // version, keep their values. handler.form itself stays as it was.
    auto typedform = [&] {
        InternetPrefsForm typed = handler.form;
        typed.direct = direct->isChecked();
        typed.proxyip = address->text().toUtf8().toStdString();
        typed.proxyport = port->text().toUtf8().toStdString();
        return typed;
    };
    // What was typed is kept whether or not it was checked.
    QObject::connect(close, &QPushButton::clicked, &dialog, [&] {
        handler.store(typedform());
        dialog.accept();
    });
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&, ok, progress, result] {
        // Blocks a second check until the timer sees this one finished. The window grows from 241
        // to 269 pixels to make room for the bar and shrinks back afterwards.
        ok->setEnabled(false);
        const InternetPrefsForm typed = typedform();
        progress->setValue(0);
        progress->setVisible(true);
        result->setVisible(false);
        dialog.setFixedSize(314, 269);
        handler.check(typed);
    });
    // Runs from the opening on, so handler.finished() is also asked before a check was started; a
    // true answer at that point would show a result nobody asked for.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, &dialog, [&, ok, progress, result] {
        const int stage = handler.stage();
        if (progress->value() != stage)
            progress->setValue(stage);
        std::string text;
        if (!handler.finished(text))
            return;
        ok->setEnabled(true);
        progress->setVisible(false);
        result->setText(qs(text));
        result->setVisible(true);
        dialog.setFixedSize(314, 241);
    });
    // Started before execModal(), which blocks; its event loop is what makes the timer tick.
    poll.start();
    execModal(dialog);
}

// The handler owns the page's contents and the widgets merely mirror them: each button and each
// drop first tells the handler, then show() copies path, text and install state back. Nothing is
// read from the widgets.
void runInstallerWindow(InstallerHandler& handler)
{
    InstallerDialog dialog;
    dialog.setObjectName(QStringLiteral("Installgs"));
    dialog.setWindowTitle(QStringLiteral("Install the GeneSpring wrappers"));
    dialog.setAcceptDrops(true);
    auto* column = new QVBoxLayout(&dialog);
    column->addWidget(new QLabel(QStringLiteral("GeneSpring application (choose it, or drop it here):"), &dialog));
    // Read-only, because a typed path would never reach the handler; show() alone fills it.
    auto* path = named(new QLineEdit(&dialog), "GSPA140");
    path->setReadOnly(true);
    path->setMinimumWidth(420);
    column->addWidget(path);
    auto* text = named(new QPlainTextEdit(&dialog), "GSTE160");
    text->setReadOnly(true);
    text->setMinimumHeight(160);
    column->addWidget(text);
    auto* row = new QHBoxLayout();
    column->addLayout(row);
    QPushButton* help = namedbutton(&dialog, "GSHE", QStringLiteral("Help"));
    QPushButton* browse = namedbutton(&dialog, "GSBR", QStringLiteral("Browse..."));
    QPushButton* close = namedbutton(&dialog, "GSCA", QStringLiteral("Close"));
    QPushButton* install = namedbutton(&dialog, "GSOK130", QStringLiteral("Install"));
    row->addWidget(help);
    row->addWidget(browse);
    row->addStretch(1);
    row->addWidget(close);
    row->addWidget(install);
    auto show = [&] {
        path->setText(QString::fromUtf8(handler.page.path.c_str()));
        text->setPlainText(qs(handler.page.text));
        install->setEnabled(handler.page.installenabled);
    };
    show();
    auto send = [&](const char* code) {
        handler.command(code);
        show();
    };
    QObject::connect(help, &QPushButton::clicked, &dialog, [&] { send("GSHE"); });
    QObject::connect(browse, &QPushButton::clicked, &dialog, [&] { send("GSBR"); });
    QObject::connect(install, &QPushButton::clicked, &dialog, [&] { send("GSOK"); });
    // The handler hears of the closing before the window goes.
    QObject::connect(close, &QPushButton::clicked, &dialog, [&] {
        send("GSCA");
        dialog.accept();
    });
    dialog.ondrop = [&](const std::string& dropped) {
        handler.dropped(dropped);
        show();
    };
    execModal(dialog);
}

// Returns true once OK was pressed and accept() agreed to the values. form receives the typed
// texts in either case, so a caller must look at the result before using them as confirmed.
bool runAskSizeWindow(AskSizeForm& form, const std::function<bool(const AskSizeForm&)>& accept, const HelpCall& onhelp)
{
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("Ask4Size"));
    dialog.setWindowTitle(QStringLiteral("Image size"));
    auto* column = new QVBoxLayout(&dialog);
    auto* grid = new QGridLayout();
    column->addLayout(grid);
    auto* widthlabel = new QLabel(QStringLiteral("Width:"), &dialog);
    auto* width = named(new QLineEdit(QString::fromUtf8(form.width.c_str()), &dialog), "XYSX128");
    auto* widthunit = named(new QLabel(QStringLiteral("pixels"), &dialog), "XYSX228");
    auto* widthnote = named(new QLabel(QStringLiteral("The width is set by the picture."), &dialog), "XYIX236");
    auto* heightlabel = new QLabel(QStringLiteral("Height:"), &dialog);
    auto* height = named(new QLineEdit(QString::fromUtf8(form.height.c_str()), &dialog), "XYSY129");
    auto* heightunit = named(new QLabel(QStringLiteral("pixels"), &dialog), "XYSY130");
    auto* heightnote = named(new QLabel(QStringLiteral("The height follows the width."), &dialog), "XYIM136");
    grid->addWidget(widthlabel, 0, 0);
    grid->addWidget(width, 0, 1);
    grid->addWidget(widthunit, 0, 2);
    grid->addWidget(widthnote, 1, 1, 1, 2);
    grid->addWidget(heightlabel, 2, 0);
    grid->addWidget(height, 2, 1);
    grid->addWidget(heightunit, 2, 2);
    grid->addWidget(heightnote, 3, 1, 1, 2);
    // A size that is not asked for keeps its field, greyed, and shows a note in the row beneath it
    // that says why.
    width->setEnabled(form.askwidth);
    widthunit->setEnabled(form.askwidth);
    widthnote->setVisible(!form.askwidth);
    height->setEnabled(form.askheight);
    heightunit->setEnabled(form.askheight);
    heightnote->setVisible(!form.askheight);
    auto* row = new QHBoxLayout();
    column->addLayout(row);
    QPushButton* help = namedbutton(&dialog, "XYHE", QStringLiteral("Help"));
    QPushButton* cancel = namedbutton(&dialog, "XYCA", QStringLiteral("Cancel"));
    QPushButton* ok = namedbutton(&dialog, "XYOK", QStringLiteral("OK"));
    // Enter confirms here; namedbutton() has taken the auto-default role from the others.
    ok->setDefault(true);
    row->addWidget(help);
    row->addStretch(1);
    row->addWidget(cancel);
    row->addWidget(ok);
    bool confirmed = false;
    auto typed = [&] {
        AskSizeForm f = form;
        // The limit counts QString characters, not bytes: 254 letters that need two bytes each
        // become 508 bytes of UTF-8.
        f.width = width->text().left(254).toUtf8().toStdString();
        f.height = height->text().left(254).toUtf8().toStdString();
        return f;
    };
    QObject::connect(help, &QPushButton::clicked, [&] {
        if (onhelp)
            onhelp("HowTo/HowToSaveImagesMac.htm");
    });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, [&] {
        // A refusal leaves the window open with the texts in place, for correcting.
        if (!accept(typed()))
            return;
        confirmed = true;
        dialog.accept();
    });
    // Closing in another way than by an agreed OK, such as Cancel or Escape, leaves confirmed
    // false. The fields outlive this call because dialog is a local, so typed() can still read
    // them.
    execModal(dialog);
    // The texts stay for the next time, confirmed or not.
    form = typed();
    return confirmed;
}

} // namespace kvp
