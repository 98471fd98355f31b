#include "platform/mainwin.h"

#include "platform/dialogs.h"

#include <QAction>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <map>

namespace kvp {

namespace {

QString qs(const std::string& s) { return QString::fromUtf8(s.c_str()); }

class Window : public QMainWindow {
public:
    explicit Window(MainWindowHandler* h) : handler(h) {}
    MainWindowHandler* handler;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // The quit command closes the program itself when it agrees.
        event->ignore();
        handler->closeRequested();
    }
};

QTextCharFormat formatof(uint32_t attribute)
{
    QTextCharFormat f;
    const int r = attribute & 0xFF, g = (attribute >> 8) & 0xFF, b = (attribute >> 16) & 0xFF;
    f.setForeground(QColor(r, g, b));
    f.setFontWeight((attribute & 0x0F000000) ? QFont::Bold : QFont::Normal);
    return f;
}

} // namespace

struct MainWindowView::Impl {
    explicit Impl(MainWindowHandler* h) : window(h), handler(h) {}

    void command(long c) { handler->obeyCommand(c); }

    void writeline(const LogLine& line, bool close) { writelines(close ? &line : nullptr, close ? 1 : 0, close ? nullptr : &line); }

    // Closes n lines, then rewrites the open one: one edit and one scroll for the lot.
    void writelines(const LogLine* closed, size_t n, const LogLine* open)
    {
        QScrollBar* bar = log->verticalScrollBar();
        const bool atend = bar->value() >= bar->maximum() - 2;
        QTextCursor c(log->document());
        c.beginEditBlock();
        c.movePosition(QTextCursor::End);
        c.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
        c.removeSelectedText();
        for (size_t i = 0; i < n; ++i) {
            for (const auto& [attribute, text] : closed[i])
                c.insertText(qs(text), formatof(attribute));
            c.insertBlock(QTextBlockFormat(), QTextCharFormat());
        }
        if (open)
            for (const auto& [attribute, text] : *open)
                c.insertText(qs(text), formatof(attribute));
        c.endEditBlock();
        if (atend)
            bar->setValue(bar->maximum());
    }

    Window window;
    MainWindowHandler* handler;
    QMenu* menu = nullptr;
    QToolBar* toolbar = nullptr;
    QVBoxLayout* guidance = nullptr;
    QHBoxLayout* statusrow = nullptr;
    QPlainTextEdit* log = nullptr;
    QProgressBar* busy = nullptr;
    std::map<long, QAction*> actions;
    // A list: a sub-menu of its own, or (no title) a run of items of the menu
    // it was added to, after an anchor.
    struct List {
        QMenu* menu = nullptr;
        QAction* anchor = nullptr;  // null for a sub-menu
        std::vector<QAction*> items;
    };
    std::map<int, List> lists;
    std::map<int, QToolButton*> buttons;
    std::map<int, QLabel*> captions;
};

MainWindowView::MainWindowView(MainWindowHandler* handler) : d(new Impl(handler))
{
    Window& w = d->window;
    w.setWindowTitle(QStringLiteral("Kestrivale"));
    d->toolbar = w.addToolBar(QStringLiteral("Tools"));
    d->toolbar->setMovable(false);
    d->toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);

    auto* central = new QWidget(&w);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(8, 6, 8, 8);
    column->setSpacing(4);
    d->statusrow = new QHBoxLayout();
    d->busy = new QProgressBar(central);
    d->busy->setRange(0, 0);
    d->busy->setMaximumWidth(80);
    d->busy->setMaximumHeight(12);
    d->busy->setTextVisible(false);
    d->busy->hide();
    column->addLayout(d->statusrow);
    auto* frame = new QFrame(central);
    frame->setFrameShape(QFrame::StyledPanel);
    d->guidance = new QVBoxLayout(frame);
    d->guidance->setContentsMargins(6, 4, 6, 4);
    d->guidance->setSpacing(1);
    column->addWidget(frame);
    d->log = new QPlainTextEdit(central);
    d->log->setReadOnly(true);
    d->log->setLineWrapMode(QPlainTextEdit::NoWrap);
    d->log->setMaximumBlockCount(100000);
    QFont mono(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    d->log->setFont(mono);
    column->addWidget(d->log, 1);
    w.setCentralWidget(central);
    w.resize(640, 420);

    QObject::connect(w.menuBar(), &QMenuBar::hovered, [this](QAction*) { updateCommandStatus(); });
}

MainWindowView::~MainWindowView() { delete d; }

void MainWindowView::addMenu(const std::string& title)
{
    d->menu = d->window.menuBar()->addMenu(qs(title));
    QObject::connect(d->menu, &QMenu::aboutToShow, [this] { updateCommandStatus(); });
}

void MainWindowView::addMenuItem(const std::string& text, long command, const std::string& shortcut)
{
    if (!d->menu)
        addMenu("File");
    QAction* a = d->menu->addAction(qs(text));
    if (!shortcut.empty())
        a->setShortcut(QKeySequence(qs(shortcut)));
    if (command == 10)
        a->setMenuRole(QAction::QuitRole);
    QObject::connect(a, &QAction::triggered, [this, command] { d->command(command); });
    d->actions[command] = a;
}

void MainWindowView::addMenuSeparator()
{
    if (d->menu)
        d->menu->addSeparator();
}

void MainWindowView::addListMenu(const std::string& title, int list)
{
    if (!d->menu)
        addMenu("File");
    Impl::List& l = d->lists[list];
    if (title.empty()) {
        l.menu = d->menu;
        l.anchor = d->menu->addSeparator();
        l.anchor->setVisible(false);
    } else {
        l.menu = d->menu->addMenu(qs(title));
        l.menu->setEnabled(false);
    }
}

void MainWindowView::setListMenu(int list, const std::vector<std::pair<long, std::string>>& items,
                                 const std::string& firstshortcut)
{
    auto it = d->lists.find(list);
    if (it == d->lists.end())
        return;
    Impl::List& l = it->second;
    for (QAction* a : l.items) {
        for (auto i = d->actions.begin(); i != d->actions.end(); ++i)
            if (i->second == a) {
                d->actions.erase(i);
                break;
            }
        l.menu->removeAction(a);
        delete a;
    }
    l.items.clear();
    // Items go after the anchor, in order (at the end of a sub-menu).
    const QList<QAction*> present = l.menu->actions();
    const qsizetype at = l.anchor ? present.indexOf(l.anchor) + 1 : present.size();
    QAction* before = at < present.size() ? present[at] : nullptr;
    for (const auto& [command, text] : items) {
        auto* a = new QAction(qs(text), l.menu);
        if (l.items.empty() && !firstshortcut.empty())
            a->setShortcut(QKeySequence(qs(firstshortcut)));
        const long c = command;
        QObject::connect(a, &QAction::triggered, [this, c] { d->command(c); });
        l.menu->insertAction(before, a);
        l.items.push_back(a);
        d->actions[command] = a;
    }
    if (!l.anchor)
        l.menu->setEnabled(!items.empty());
}

std::string MainWindowView::menuShortcut(long command) const
{
    auto it = d->actions.find(command);
    return it == d->actions.end() ? std::string() : it->second->shortcut().toString().toUtf8().toStdString();
}

void MainWindowView::updateCommandStatus()
{
    for (auto& [command, action] : d->actions)
        action->setEnabled(d->handler->commandEnabled(command));
}

void MainWindowView::addToolButton(int pane, const std::string& text, long message, const std::string& tip)
{
    auto* b = new QToolButton(d->toolbar);
    b->setText(qs(text));
    b->setToolTip(qs(displaytext(tip)));
    QObject::connect(b, &QToolButton::clicked, [this, message] { d->handler->listenToMessage(message); });
    d->toolbar->addWidget(b);
    d->buttons[pane] = b;
}

void MainWindowView::setButtonEnabled(int pane, bool enabled)
{
    auto it = d->buttons.find(pane);
    if (it != d->buttons.end())
        it->second->setEnabled(enabled);
}

void MainWindowView::addCaption(int pane)
{
    auto* label = new QLabel(d->log->parentWidget());
    label->setTextFormat(Qt::PlainText);
    d->captions[pane] = label;
    if (pane < 100) {
        // Status captions share one row; the right one names the data.
        if (pane % 2 == 0) {
            label->setStyleSheet(QStringLiteral("font-weight: bold"));
            d->statusrow->addWidget(label);
            d->statusrow->addWidget(d->busy);
            d->statusrow->addStretch(1);
        } else {
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            label->setTextInteractionFlags(Qt::TextSelectableByMouse);
            d->statusrow->addWidget(label, 2);
        }
    } else {
        label->setWordWrap(true);
        d->guidance->addWidget(label);
    }
}

void MainWindowView::setCaption(int pane, const std::string& text)
{
    auto it = d->captions.find(pane);
    if (it != d->captions.end())
        it->second->setText(qs(text));
}

void MainWindowView::setBusy(bool busy) { d->busy->setVisible(busy); }

void MainWindowView::setTitle(const std::string& title) { d->window.setWindowTitle(qs(title)); }

void MainWindowView::setBounds(int left, int top, int right, int bottom)
{
    d->window.resize(std::max(right - left, 200), std::max(bottom - top, 120));
    d->window.move(left, top);
}

void MainWindowView::bounds(int* left, int* top, int* right, int* bottom) const
{
    const QRect frame = d->window.frameGeometry();
    *left = frame.x(), *top = frame.y();
    *right = frame.x() + d->window.width(), *bottom = frame.y() + d->window.height();
}

void MainWindowView::show() { d->window.show(); }

void MainWindowView::select()
{
    d->window.raise();
    d->window.activateWindow();
}

bool MainWindowView::isVisible() const { return d->window.isVisible(); }

void MainWindowView::logSetOpenLine(const LogLine& line) { d->writeline(line, false); }

void MainWindowView::logCloseLine(const LogLine& line) { d->writeline(line, true); }

void MainWindowView::logClear() { d->log->clear(); }

void MainWindowView::logAppend(const std::vector<LogLine>& closed, const LogLine& open)
{
    d->writelines(closed.data(), closed.size(), &open);
}

std::string MainWindowView::logText() const { return d->log->toPlainText().toUtf8().toStdString(); }

bool MainWindowView::grab(const std::string& path) { return d->window.grab().save(qs(path), "PNG"); }

} // namespace kvp
