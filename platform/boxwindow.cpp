/*
 * Builds each kind of small window from Qt widgets and lets callers reach its parts by pane number
 * alone. The constructor lays the kind out once, hidden, and enters its captions, bars and buttons
 * in three maps. The setters and getters look panes up there: a number the kind doesn't have is
 * ignored when set and reads as empty, zero or false. Clicks travel the other way, as message
 * numbers to the handler; a click hides nothing by itself.
 */
#include "platform/boxwindow.h"

#include "platform/dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <map>

namespace kvp {

// The maps only point at widgets that are children of the window and go with it. The window itself
// is a plain member that may have the owner's widget as Qt parent, so the box must be destroyed
// before that widget, which deletes its children.
struct BoxWindow::Impl {
    QWidget window;
    MainWindowHandler* handler = nullptr;
    std::map<int, QLabel*> captions;
    std::map<int, QProgressBar*> bars;
    std::map<int, QPushButton*> buttons;

    QLabel* addcaption(QVBoxLayout* column, int pane, const QString& text)
    {
        auto* label = new QLabel(text, &window);
        label->setObjectName(QString::number(pane));
        // Markup characters in a caption show as typed instead of being taken for rich text.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        column->addWidget(label);
        captions[pane] = label;
        return label;
    }
    // The pane finds the button again and the message is what a click sends; the two may differ,
    // as with the thread box's button 52, which sends 3500.
    QPushButton* addbutton(QHBoxLayout* row, int pane, long message, const QString& text)
    {
        auto* b = new QPushButton(text, &window);
        b->setObjectName(QString::number(pane));
        b->setAutoDefault(false);
        QObject::connect(b, &QPushButton::clicked, [this, message] {
            if (handler)
                handler->listenToMessage(message, 0);
        });
        row->addWidget(b);
        buttons[pane] = b;
        return b;
    }
};

BoxWindow::BoxWindow(BoxKind kind, MainWindowView* owner, MainWindowHandler* handler) : d(new Impl)
{
    d->handler = handler;
    QWidget& w = d->window;
    // A tool window: it stays over the main window without taking its place.
    // The about box is a dialog instead: a tool window answers to the main
    // window's shortcuts too, and its own Ctrl+W would clash with theirs.
    Qt::WindowFlags flags = Qt::Tool;
    if (kind == BoxKind::About)
        flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    // The flags go in together with the parent: setParent without them would turn the box into an
    // embedded child of the main window.
    if (owner && owner->qtWidget())
        w.setParent(owner->qtWidget(), flags);
    else
        w.setWindowFlags(flags);
    auto* column = new QVBoxLayout(&w);
    // Made without a parent and added to the column after the switch, so the buttons end up below
    // whatever the kind put there.
    auto* row = new QHBoxLayout();
    // Headings aren't entered in the captions, so setCaption can't change them.
    auto title = [&](const QString& text) {
        auto* label = new QLabel(text, &w);
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
        column->addWidget(label);
    };
    switch (kind) {
    case BoxKind::About: {
        w.setObjectName(QStringLiteral("129"));
        w.setWindowTitle(QStringLiteral("About Kestrivale"));
        auto* name = new QLabel(QStringLiteral("Kestrivale"), &w);
        QFont big = name->font();
        big.setPointSize(big.pointSize() + 8);
        big.setBold(true);
        name->setFont(big);
        column->addWidget(name);
        column->addWidget(new QLabel(QStringLiteral("Gene-expression analysis: clustering with a grouping genetic "
                                                    "algorithm\nand selection of class-marker genes."),
                                     &w));
        d->addcaption(column, 3010, QString());
        row->addStretch(1);
        d->addbutton(row, 2000, 2000, QStringLiteral("OK"))->setDefault(true);
        // Escape and Ctrl+W close it as OK does.
        for (const QKeySequence& k : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
            auto* s = new QShortcut(k, &w);
            s->setContext(Qt::WindowShortcut);
            // Going through the button sends the handler the same message 2000 as a click, and
            // nothing while the button is disabled.
            QObject::connect(s, &QShortcut::activated, [this] { d->buttons[2000]->click(); });
        }
        break;
    }
    case BoxKind::AlgoEnd:
        w.setObjectName(QStringLiteral("138"));
        w.setWindowTitle(QStringLiteral("Optimization stopped"));
        title(QStringLiteral("The optimization has stopped by itself."));
        column->addWidget(new QLabel(QStringLiteral("The population reached its maximum age. The best solution "
                                                    "is shown in the graph windows.\nStart the optimization again "
                                                    "to look for a better one: the maximum age has been raised."),
                                     &w));
        d->addbutton(row, 2204, 2204, QStringLiteral("Help"));
        row->addStretch(1);
        d->addbutton(row, 2203, 2203, QStringLiteral("OK"))->setDefault(true);
        break;
    case BoxKind::Init:
        w.setObjectName(QStringLiteral("142"));
        w.setWindowTitle(QStringLiteral("Kestrivale"));
        title(QStringLiteral("Preparing the data and the initial population..."));
        d->addcaption(column, 3002, QString());
        break;
    case BoxKind::Stop:
        w.setObjectName(QStringLiteral("143"));
        w.setWindowTitle(QStringLiteral("Kestrivale"));
        title(QStringLiteral("Stopping the optimization at the end of the current step..."));
        d->addcaption(column, 3002, QString());
        break;
    case BoxKind::Thread: {
        w.setObjectName(QStringLiteral("144"));
        w.setWindowTitle(QStringLiteral("Kestrivale"));
        d->addcaption(column, 3000, QString());
        auto* bar = new QProgressBar(&w);
        bar->setObjectName(QStringLiteral("5000"));
        bar->setMinimumWidth(260);
        column->addWidget(bar);
        d->bars[5000] = bar;
        d->addcaption(column, 3002, QString());
        row->addStretch(1);
        d->addbutton(row, 52, 3500, QStringLiteral("Stop"));
        break;
    }
    }
    column->addLayout(row);
    w.setMinimumWidth(300);
    w.adjustSize();
    w.hide();
}

BoxWindow::~BoxWindow() { delete d; }

void BoxWindow::show()
{
    // Captions may have changed since the last layout, and the centring below needs the current
    // size.
    d->window.adjustSize();
    // Placed only when coming up from hidden, so that showing a visible box again leaves it where
    // the user moved it.
    if (QWidget* owner = d->window.parentWidget(); owner && !d->window.isVisible()) {
        // Centred over the upper part of the main window.
        const QRect o = owner->frameGeometry();
        // An owner at x 100 and 1000 wide gives a box 300 wide x = 100 + 350 = 450.
        int x = o.x() + (o.width() - d->window.width()) / 2, y = o.y() + 60;
        // Kept on the screen even when the main window reaches beyond it.
        if (const QScreen* screen = owner->screen()) {
            const QRect a = screen->availableGeometry();
            // QRect's right() is the last pixel inside, hence the + 1: on a screen of 0 to 1919 a
            // box 300 wide goes no further right than 1620. The left and top limits are applied
            // last, so a box too large for the screen keeps its upper left corner visible.
            x = std::max(a.left(), std::min(x, a.right() + 1 - d->window.frameGeometry().width()));
            y = std::max(a.top(), std::min(y, a.bottom() + 1 - d->window.frameGeometry().height()));
        }
        d->window.move(x, y);
    }
    d->window.show();
    d->window.raise();
    d->window.activateWindow();
}

void BoxWindow::hide() { d->window.hide(); }

bool BoxWindow::isVisible() const { return d->window.isVisible(); }

void BoxWindow::setCaption(int pane, const std::string& text)
{
    auto it = d->captions.find(pane);
    if (it != d->captions.end())
        it->second->setText(QString::fromUtf8(displaytext(text).c_str()));
}

// Gives what the label shows, that is the text after displaytext, not necessarily the string
// handed to setCaption.
std::string BoxWindow::caption(int pane) const
{
    auto it = d->captions.find(pane);
    return it == d->captions.end() ? std::string() : it->second->text().toUtf8().toStdString();
}

void BoxWindow::setProgress(int pane, int value, int maximum)
{
    auto it = d->bars.find(pane);
    if (it == d->bars.end())
        return;
    // Qt draws a bar with the range 0 to 0 as busy; any negative value selects this, not just -1.
    if (value < 0) {
        it->second->setRange(0, 0);
        return;
    }
    // The value is held within the range because QProgressBar ignores one outside it: 12 of 10
    // shows a full bar instead of leaving the old value. A maximum of 0 or less gives the busy bar
    // too.
    it->second->setRange(0, std::max(maximum, 0));
    it->second->setValue(std::clamp(value, 0, std::max(maximum, 0)));
}

void BoxWindow::progress(int pane, int* value, int* maximum) const
{
    auto it = d->bars.find(pane);
    // A maximum of 0 marks the busy bar, whose own value means nothing and is reported as 0.
    const bool found = it != d->bars.end() && it->second->maximum() > 0;
    *value = found ? it->second->value() : 0;
    *maximum = found ? it->second->maximum() : 0;
}

void BoxWindow::setButtonEnabled(int pane, bool enabled)
{
    auto it = d->buttons.find(pane);
    if (it != d->buttons.end())
        it->second->setEnabled(enabled);
}

bool BoxWindow::buttonEnabled(int pane) const
{
    auto it = d->buttons.find(pane);
    return it != d->buttons.end() && it->second->isEnabled();
}

// The handler runs before this returns; a disabled button sends nothing.
void BoxWindow::clickButton(int pane)
{
    auto it = d->buttons.find(pane);
    if (it != d->buttons.end())
        it->second->click();
}

bool BoxWindow::grab(const std::string& path)
{
    return d->window.grab().save(QString::fromUtf8(path.c_str()), "PNG");
}

} // namespace kvp
