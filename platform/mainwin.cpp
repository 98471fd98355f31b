/*
 * Builds the main window and translates between Qt and a handler that deals in command numbers,
 * pane numbers and key codes. Menu items, buttons and captions are kept in maps by number: a click
 * sends its number or message to the handler, and the setters find the widget by number and do
 * nothing for an unknown one. An application-wide event filter offers keys to the handler before
 * the widgets get them. Enabled states and check marks are pulled from the handler when a menu is
 * hovered or about to open. The log keeps one open last line that is rewritten until it is closed.
 */
#include "platform/mainwin.h"

#include "platform/dialogs.h"
#include "platform/grwindow.h"
#include "platform/qtpictures.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <memory>

namespace kvp {

namespace {

QString qs(const std::string& s) { return QString::fromUtf8(s.c_str()); }

// Closing the window, from its frame or by the system, becomes a request to the handler; the
// window itself never closes on this event.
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

// A path in `width` pixels: whole when it fits, else its folders lose their
// middle and the file's name stays whole; a name too long alone keeps its end.
QString elidedpath(const QFontMetrics& metrics, const QString& whole, int width)
{
    // With "/home/lab/data/run.txt" the last slash is at 14, so the name is "/run.txt" with its
    // slash. If the width is 120 pixels and the name takes 50, the folders "/home/lab/data" are
    // shortened in their middle to 70. With less room than three ellipses, or no folder, the whole
    // is cut from the left instead.
    if (metrics.horizontalAdvance(whole) <= width)
        return whole;
    const qsizetype slash = whole.lastIndexOf(QLatin1Char('/'));
    const QString name = whole.mid(slash < 0 ? 0 : slash);
    const int room = width - metrics.horizontalAdvance(name);
    if (slash > 0 && room >= metrics.horizontalAdvance(QStringLiteral("\u2026")) * 3)
        return metrics.elidedText(whole.left(slash), Qt::ElideMiddle, room) + name;
    return metrics.elidedText(whole, Qt::ElideLeft, width);
}

// The caption that names the data: shortened to its room, whole in its tip.
class PathLabel : public QLabel {
public:
    using QLabel::QLabel;
    // The full text is stored apart because QLabel::text() holds the shortened one. Set a path
    // through this method: a plain setText() would be overwritten at the next resize.
    void setWhole(const QString& text)
    {
        whole = text;
        setToolTip(text);
        elide();
    }
    const QString& wholeText() const { return whole; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        elide();
    }

private:
    void elide() { setText(elidedpath(fontMetrics(), whole, std::max(contentsRect().width(), 0))); }
    QString whole;
};

// The graph window a top-level widget shows, else -1.
int graphwindowof(QWidget* top)
{
    // dynamic_cast of a null pointer gives null, so a missing active window also yields -1.
    auto* frame = dynamic_cast<GraphWindowFrame*>(top);
    return frame ? frame->Number() : -1;
}

// Keys pressed in the main window or a graph window, and every key and mouse
// release, go to the handler before the widgets see them.
class EventFilter : public QObject {
public:
    // Keeps a pointer to the list rather than a copy, because the view goes on adding shortcuts
    // after the filter exists. The list must outlive the filter.
    EventFilter(QWidget* main, MainWindowHandler* h, const std::vector<QAction*>* shortcuts)
        : mainwindow(main), handler(h), shortcuts(shortcuts)
    {
        qApp->installEventFilter(this);
    }
    ~EventFilter() override
    {
        // The application object may already be gone when the view is destroyed late.
        if (qApp)
            qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        switch (event->type()) {
        // The list is read at this moment, so it includes each shortcut added so far. A widget
        // holds an action once, so showing a window again does not double them.
        case QEvent::Show:
            // The menus' shortcuts live on in the graph windows while the
            // main window is hidden.
            if (object->isWidgetType() && graphwindowof(static_cast<QWidget*>(object)) >= 0)
                static_cast<QWidget*>(object)->addActions(QList<QAction*>(shortcuts->begin(), shortcuts->end()));
            return false;
        // Qt sends this before it looks for a matching shortcut; accepting it turns the key into
        // an ordinary key press. commandKey() has then already done the work, so swallow marks
        // that press to be eaten in the KeyPress case.
        case QEvent::ShortcutOverride: {
            // A graph window's own command keys come before the menus'.
            QWidget* w = target(object);
            auto* key = static_cast<QKeyEvent*>(event);
            if (!w || !(key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
                return false;
            const int window = graphwindowof(w->window());
            const char code = kvkeycode(key);
            if (window < 0 || !code || !handler->commandKey(code, kvmodifiers(key->modifiers()), window))
                return false;
            // Used: the key press that follows goes no further.
            swallow = key->key();
            event->accept();
            return true;
        }
        case QEvent::KeyPress: {
            QWidget* w = target(object);
            if (!w)
                return false;
            if (swallow && static_cast<QKeyEvent*>(event)->key() == swallow) {
                swallow = 0;
                return true;
            }
            auto* key = static_cast<QKeyEvent*>(event);
            QWidget* top = w->window();
            const int window = graphwindowof(top);
            if (window < 0 && top != mainwindow)
                return false;  // a dialog's own keys
            const char code = kvkeycode(key);
            if (!code)
                return false;
            // The mouse position goes along in the coordinates of the window that got the key. The
            // handler's answer decides: true stops the key here, false lets the widget have it.
            const QPoint p = top->mapFromGlobal(QCursor::pos());
            return handler->keyDown(code, kvmodifiers(key->modifiers()), window, p.x(), p.y());
        }
        case QEvent::KeyRelease:
            // A held key sends repeated releases; the one that is not an auto-repeat counts.
            if (target(object) && !static_cast<QKeyEvent*>(event)->isAutoRepeat())
                handler->keyUp();
            return false;
        case QEvent::MouseButtonRelease:
            // Once per release, however far it travels up the parents.
            if (object->isWidgetType() && event != lastrelease) {
                lastrelease = event;
                handler->mouseUp();
            }
            return false;
        default:
            return false;
        }
    }

private:
    // The widget that receives a key first (its parents see it again after).
    static QWidget* target(QObject* object)
    {
        // Qt offers an unused key to each parent in turn, and this filter sees it each time.
        // Accepting the focus widget alone means the handler gets it once: a key in the log counts
        // for the log, not for the central widget around it. Without a focus widget the window
        // itself stands in.
        if (!object->isWidgetType())
            return nullptr;
        auto* w = static_cast<QWidget*>(object);
        QWidget* focus = QApplication::focusWidget();
        return w == focus || (!focus && w->isWindow()) ? w : nullptr;
    }

    QPointer<QWidget> mainwindow;
    MainWindowHandler* handler;
    const std::vector<QAction*>* shortcuts;
    const QEvent* lastrelease = nullptr;
    int swallow = 0;
};

QTextCharFormat formatof(uint32_t attribute)
{
    // Red is the lowest byte, then green, then blue; a nonzero value in bits 24 to 27 means bold.
    // 0x010000FF gives bold pure red.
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

    // A closed line goes in as an array of one with no open line, which leaves the last line
    // empty; otherwise the open line is just replaced.
    void writeline(const LogLine& line, bool close) { writelines(close ? &line : nullptr, close ? 1 : 0, close ? nullptr : &line); }

    // Closes n lines, then rewrites the open one: one edit and one scroll for the lot.
    void writelines(const LogLine* closed, size_t n, const LogLine* open)
    {
        QScrollBar* bar = log->verticalScrollBar();
        // Measured before the edit, because inserting text moves the maximum. A reader who has
        // scrolled up keeps the place; within 2 steps of the end the view follows.
        const bool atend = bar->value() >= bar->maximum() - 2;
        QTextCursor c(log->document());
        c.beginEditBlock();
        // The document's last block is the open line. Its text is selected and removed first: with
        // "50%" open, closing "done" and opening "next" leaves "done" and then "next".
        c.movePosition(QTextCursor::End);
        c.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
        c.removeSelectedText();
        for (size_t i = 0; i < n; ++i) {
            for (const auto& [attribute, text] : closed[i])
                c.insertText(qs(text), formatof(attribute));
            // Default formats, so that the next line does not inherit colour or weight from this
            // one.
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
    // The menu added last, which receives new items, separators and lists.
    QMenu* menu = nullptr;
    QHBoxLayout* toolrow = nullptr;
    int toolcount = 0, textcount = 0;  // tool buttons, then text buttons, lead the row
    QFrame* guidanceframe = nullptr;
    QVBoxLayout* guidance = nullptr;
    QHBoxLayout* statusrow = nullptr;
    QToolButton* triangle = nullptr;
    std::unique_ptr<EventFilter> filter;
    QPlainTextEdit* log = nullptr;
    QProgressBar* busy = nullptr;
    // One action per command number, list items included; adding a number again replaces the
    // entry.
    std::map<long, QAction*> actions;
    // The items with a shortcut, and the hiding of the front graph window.
    std::vector<QAction*> shortcuts;
    // A list: a sub-menu of its own, or (no title) a run of items of the menu
    // it was added to, after an anchor.
    struct List {
        QMenu* menu = nullptr;
        QAction* anchor = nullptr;  // null for a sub-menu
        std::vector<QAction*> items;
    };
    std::map<int, List> lists;
    // Keyed by pane number. addProgress() enters its text among the captions, addTriangle() its
    // button among the buttons.
    std::map<int, QToolButton*> buttons;
    std::map<int, QLabel*> captions;
    std::map<int, QProgressBar*> bars;
};

MainWindowView::MainWindowView(MainWindowHandler* handler) : d(new Impl(handler))
{
    Window& w = d->window;
    w.setWindowTitle(QStringLiteral("Kestrivale"));

    auto* central = new QWidget(&w);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(6, 3, 6, 3);
    column->setSpacing(2);
    d->toolrow = new QHBoxLayout();
    d->toolrow->setSpacing(2);
    d->busy = new QProgressBar(central);
    // A range of 0 to 0 makes Qt show an endless busy animation.
    d->busy->setRange(0, 0);
    d->busy->setMaximumWidth(60);
    d->busy->setMaximumHeight(10);
    d->busy->setTextVisible(false);
    d->busy->hide();
    // The stretch and the busy bar stay at the end of the row, as buttons are inserted by index in
    // front of them.
    d->toolrow->addStretch(1);
    d->toolrow->addWidget(d->busy);
    column->addLayout(d->toolrow);
    d->statusrow = new QHBoxLayout();
    d->statusrow->setSpacing(4);
    column->addLayout(d->statusrow);
    d->guidanceframe = new QFrame(central);
    d->guidanceframe->setFrameShape(QFrame::StyledPanel);
    d->guidance = new QVBoxLayout(d->guidanceframe);
    d->guidance->setContentsMargins(6, 2, 6, 2);
    d->guidance->setSpacing(0);
    column->addWidget(d->guidanceframe);
    d->log = new QPlainTextEdit(central);
    d->log->setReadOnly(true);
    d->log->setLineWrapMode(QPlainTextEdit::NoWrap);
    d->log->setMaximumBlockCount(100000);
    // The log takes what room the panes leave, none at all when they fill the window.
    d->log->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    QFont mono(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    d->log->setFont(mono);
    column->addWidget(d->log, 1);
    w.setCentralWidget(central);
    // The panes' sizes are the program's own: the window may be made smaller than the layout would like.
    w.layout()->setSizeConstraint(QLayout::SetNoConstraint);
    w.resize(640, 420);

    QObject::connect(w.menuBar(), &QMenuBar::hovered, [this](QAction*) { updateCommandStatus(); });
    d->filter = std::make_unique<EventFilter>(&w, handler, &d->shortcuts);
    // Hiding the front graph window: the main window and the graph windows
    // (they get the shortcuts when shown) hold it, so that the windows with
    // a Ctrl+W of their own (help, about) keep theirs.
    auto* hide = new QAction(&w);
    hide->setShortcut(QKeySequence(QStringLiteral("Ctrl+W")));
    hide->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(hide, &QAction::triggered, [this] {
        QWidget* top = QApplication::activeWindow();
        // With the main window active this is -1. The 8 below fills the place where the event
        // filter passes kvmodifiers().
        const int window = graphwindowof(top);
        const QPoint p = top ? top->mapFromGlobal(QCursor::pos()) : QPoint();
        d->handler->keyDown('w', 8, window, p.x(), p.y());
    });
    w.addAction(hide);
    d->shortcuts.push_back(hide);
}

MainWindowView::~MainWindowView()
{
    // The filter is removed before the rest. Members are destroyed in reverse order, so the
    // shortcut list it points to would otherwise go before it, while closing widgets may still
    // send events.
    d->filter.reset();
    delete d;
}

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
    a->setData(QVariant::fromValue(qlonglong(command)));
    if (!shortcut.empty()) {
        a->setShortcut(QKeySequence(qs(shortcut)));
        // From graph windows too, and never handed to them as a key.
        a->setShortcutContext(Qt::ApplicationShortcut);
        d->shortcuts.push_back(a);
        // Graph windows already open get the action now; later ones get it from the event filter
        // when they are shown.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (graphwindowof(top) >= 0)
                top->addAction(a);
    }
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

// An empty title puts the list into the current menu, its place marked by an invisible separator;
// a title gives it a sub-menu, greyed until setListMenu() brings items.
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
    // The old actions leave the command map before they are deleted, or updateCommandStatus()
    // would touch freed ones. They are searched by pointer, because their number may meanwhile
    // belong to another action.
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
    // In a menu of Open, anchor, Quit the anchor is at 1, so at is 2 and new items go before Quit.
    // A null before makes insertAction() append.
    const qsizetype at = l.anchor ? present.indexOf(l.anchor) + 1 : present.size();
    QAction* before = at < present.size() ? present[at] : nullptr;
    for (const auto& [command, text] : items) {
        auto* a = new QAction(qs(text), l.menu);
        if (l.items.empty() && !firstshortcut.empty())
            a->setShortcut(QKeySequence(qs(firstshortcut)));
        // Copied because a C++17 lambda cannot capture a structured binding.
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
    // The handler is asked afresh for each known command. Checkable is set before checked, as Qt
    // ignores a mark on an item that cannot be checked.
    for (auto& [command, action] : d->actions) {
        const CommandStatus status = d->handler->findCommandStatus(command);
        action->setEnabled(status.enabled);
        action->setCheckable(status.usesmark);
        if (status.usesmark)
            action->setChecked(status.marked);
    }
}

bool MainWindowView::itemEnabled(long command) const
{
    auto it = d->actions.find(command);
    return it != d->actions.end() && it->second->isEnabled();
}

bool MainWindowView::itemMarked(long command) const
{
    auto it = d->actions.find(command);
    return it != d->actions.end() && it->second->isCheckable() && it->second->isChecked();
}

bool MainWindowView::triggerItem(long command)
{
    // Refreshed first, since the state shown by the last menu may be out of date. An unknown or
    // disabled command returns false without reaching the handler's obeyCommand().
    updateCommandStatus();
    auto it = d->actions.find(command);
    if (it == d->actions.end() || !it->second->isEnabled())
        return false;
    it->second->trigger();
    return true;
}

void MainWindowView::addToolButton(int pane, const std::string& text, long message, const std::string& tip,
                                   int picture)
{
    auto* b = new QToolButton(d->log->parentWidget());
    b->setText(qs(text));
    b->setToolTip(qs(displaytext(tip)));
    b->setAutoRaise(true);
    // 0 means no picture: the button then shows its text at its natural size.
    if (picture) {
        b->setIcon(buttonIcon(picture, 48));
        b->setIconSize(QSize(24, 24));
        b->setFixedSize(30, 28);
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    QObject::connect(b, &QToolButton::clicked, [this, message] { d->handler->listenToMessage(message, 0); });
    d->toolrow->insertWidget(d->toolcount++, b);
    d->buttons[pane] = b;
}

void MainWindowView::addTextButton(int pane, const std::string& text, long message, const std::string& tip)
{
    auto* b = new QToolButton(d->log->parentWidget());
    b->setText(qs(text));
    b->setToolTip(qs(displaytext(tip)));
    QObject::connect(b, &QToolButton::clicked, [this, message] { d->handler->listenToMessage(message, 0); });
    // The gap counts as an item of the row. With 3 tool buttons it goes to index 3, the first text
    // button to 4 and the next to 5.
    if (d->textcount == 0)
        d->toolrow->insertSpacing(d->toolcount + d->textcount++, 12);
    d->toolrow->insertWidget(d->toolcount + d->textcount++, b);
    d->buttons[pane] = b;
}

void MainWindowView::setButtonEnabled(int pane, bool enabled)
{
    auto it = d->buttons.find(pane);
    if (it != d->buttons.end())
        it->second->setEnabled(enabled);
}

void MainWindowView::setButtonVisible(int pane, bool visible)
{
    auto it = d->buttons.find(pane);
    if (it != d->buttons.end())
        it->second->setVisible(visible);
}

bool MainWindowView::buttonEnabled(int pane) const
{
    auto it = d->buttons.find(pane);
    return it != d->buttons.end() && it->second->isEnabled();
}

bool MainWindowView::buttonVisible(int pane) const
{
    auto it = d->buttons.find(pane);
    // isHidden() tells whether the button itself was hidden; isVisible() would be false as long as
    // the main window is not shown.
    return it != d->buttons.end() && !it->second->isHidden();
}

bool MainWindowView::paneFrame(int pane, int* left, int* top, int* right, int* bottom) const
{
    QWidget* w = nullptr;
    if (auto b = d->buttons.find(pane); b != d->buttons.end())
        w = b->second;
    else if (auto c = d->captions.find(pane); c != d->captions.end())
        w = c->second;
    if (!w)
        return false;
    // Pending layout changes are applied first, or the position could be that of an earlier
    // arrangement. The result is in the main window's coordinates, menu bar included.
    d->window.layout()->activate();
    const QPoint at = w->mapTo(&d->window, QPoint(0, 0));
    *left = at.x(), *top = at.y(), *right = at.x() + w->width(), *bottom = at.y() + w->height();
    return true;
}

void MainWindowView::clickButton(int pane)
{
    auto it = d->buttons.find(pane);
    if (it != d->buttons.end())
        it->second->click();
}

// The number chooses the place: below 100, even is the bold text on the left of the status row and
// odd the path on the right; from 100 on it is a line of the guidance pane.
void MainWindowView::addCaption(int pane)
{
    // The right status caption names the data.
    const bool path = pane < 100 && pane % 2 != 0;
    auto* label = path ? new PathLabel(d->log->parentWidget()) : new QLabel(d->log->parentWidget());
    label->setTextFormat(Qt::PlainText);
    d->captions[pane] = label;
    if (pane < 100) {
        // Status captions share one row; the right one names the data.
        if (pane % 2 == 0) {
            label->setStyleSheet(QStringLiteral("font-weight: bold"));
            d->statusrow->addWidget(label);
            // The room left over goes to the path on the right.
            d->statusrow->addStretch(0);
        } else {
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            label->setTextInteractionFlags(Qt::TextSelectableByMouse);
            label->setMinimumWidth(0);
            // A long path must not widen the window, so its width is left out of the layout.
            label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            d->statusrow->addWidget(label, 2);
        }
    } else {
        // A guidance line wraps at the window's edge rather than losing its end.
        label->setWordWrap(true);
        label->setMinimumWidth(0);
        d->guidance->addWidget(label);
    }
}

void MainWindowView::setCaption(int pane, const std::string& text)
{
    auto it = d->captions.find(pane);
    if (it == d->captions.end())
        return;
    if (auto* path = dynamic_cast<PathLabel*>(it->second))
        path->setWhole(qs(text));
    else
        it->second->setText(qs(text));
}

std::string MainWindowView::caption(int pane) const
{
    auto it = d->captions.find(pane);
    if (it == d->captions.end())
        return std::string();
    // Gives back what setCaption() received, not the shortened text on the screen.
    const auto* path = dynamic_cast<const PathLabel*>(it->second);
    return (path ? path->wholeText() : it->second->text()).toUtf8().toStdString();
}

void MainWindowView::addProgress(int barpane, int captionpane)
{
    auto* label = new QLabel(d->log->parentWidget());
    label->setTextFormat(Qt::PlainText);
    label->hide();
    auto* bar = new QProgressBar(d->log->parentWidget());
    bar->setObjectName(QString::number(barpane));
    bar->setTextVisible(false);
    bar->setMaximumWidth(120);
    bar->setMaximumHeight(12);
    bar->hide();
    // After the left status text, before the right one.
    const int at = d->statusrow->count() > 0 ? d->statusrow->count() - 1 : 0;
    // With the row left text, stretch, path the count is 3 and at is 2. The bar goes in at 2 and
    // the label then at 2 as well, which gives left text, stretch, label, bar, path. Both status
    // captions have to be there already.
    d->statusrow->insertWidget(at, bar);
    d->statusrow->insertWidget(at, label);
    d->captions[captionpane] = label;
    d->bars[barpane] = bar;
}

void MainWindowView::setProgress(int pane, int value, int maximum)
{
    auto it = d->bars.find(pane);
    if (it == d->bars.end())
        return;
    // Values are forced into range: 12 of 10 becomes 10, and a negative maximum becomes 0, which
    // Qt draws as a busy bar.
    it->second->setRange(0, std::max(maximum, 0));
    it->second->setValue(std::clamp(value, 0, std::max(maximum, 0)));
}

void MainWindowView::progress(int pane, int* value, int* maximum) const
{
    auto it = d->bars.find(pane);
    *value = it == d->bars.end() ? 0 : it->second->value();
    *maximum = it == d->bars.end() ? 0 : it->second->maximum();
}

void MainWindowView::setPaneVisible(int pane, bool visible)
{
    if (auto b = d->bars.find(pane); b != d->bars.end())
        b->second->setVisible(visible);
    else if (auto c = d->captions.find(pane); c != d->captions.end())
        c->second->setVisible(visible);
}

bool MainWindowView::paneVisible(int pane) const
{
    if (auto b = d->bars.find(pane); b != d->bars.end())
        return !b->second->isHidden();
    if (auto c = d->captions.find(pane); c != d->captions.end())
        return !c->second->isHidden();
    return false;
}

void MainWindowView::setBusy(bool busy) { d->busy->setVisible(busy); }

bool MainWindowView::isBusy() const { return !d->busy->isHidden(); }

void MainWindowView::addTriangle(int pane, long message)
{
    auto* t = new QToolButton(d->log->parentWidget());
    t->setAutoRaise(true);
    t->setCheckable(true);
    // Set before the connection below, so that creating the triangle sends no message.
    t->setChecked(true);
    t->setArrowType(Qt::DownArrow);
    t->setToolTip(QStringLiteral("Show or hide the help texts"));
    t->setFixedSize(16, 16);
    // A click turns the arrow and tells the handler, but leaves the guidance pane alone; that
    // follows when setTriangle() is called.
    QObject::connect(t, &QToolButton::toggled, [this, t, message](bool open) {
        t->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        d->handler->listenToMessage(message, open ? 1 : 0);
    });
    d->statusrow->insertWidget(0, t);
    d->triangle = t;
    d->buttons[pane] = t;
}

void MainWindowView::setTriangle(bool open)
{
    if (d->triangle) {
        // The signals are held back so that a change coming from the program is not reported to it
        // again; the arrow must then be turned here by hand.
        const QSignalBlocker quiet(d->triangle);
        d->triangle->setChecked(open);
        d->triangle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    }
    d->guidanceframe->setVisible(open);
}

bool MainWindowView::triangleOpen() const { return d->triangle ? d->triangle->isChecked() : true; }

void MainWindowView::clickTriangle()
{
    if (d->triangle)
        d->triangle->click();
}

void MainWindowView::setTitle(const std::string& title) { d->window.setWindowTitle(qs(title)); }

std::string MainWindowView::title() const { return d->window.windowTitle().toUtf8().toStdString(); }

namespace {
// The menu bar lies inside the window here: the panes begin below it.
int menuheight(QMainWindow& w) { return w.menuBar()->isHidden() ? 0 : w.menuBar()->sizeHint().height(); }
} // namespace

void MainWindowView::setBounds(int left, int top, int right, int bottom)
{
    // Bounds are those of the panes, without the menu bar. With a bar of 24 pixels, 100, 100, 740,
    // 520 becomes a window at y 76 of height 444, and bounds() adds the 24 back to return top 100
    // and bottom 520.
    const int mh = menuheight(d->window);
    d->window.setGeometry(left, top - mh, std::max(right - left, 1), std::max(bottom - top, 1) + mh);
}

void MainWindowView::bounds(int* left, int* top, int* right, int* bottom) const
{
    const QRect g = d->window.geometry();
    *left = g.x(), *top = g.y() + menuheight(d->window);
    *right = g.x() + g.width(), *bottom = g.y() + g.height();
}

void MainWindowView::setContentSize(int width, int height)
{
    d->window.resize(std::max(width, 1), std::max(height, 1) + menuheight(d->window));
}

void MainWindowView::show() { d->window.show(); }
void MainWindowView::hide() { d->window.hide(); }

void MainWindowView::refresh() { d->window.update(); }

void MainWindowView::select()
{
    d->window.raise();
    d->window.activateWindow();
}

bool MainWindowView::isVisible() const { return d->window.isVisible(); }

void MainWindowView::logSetOpenLine(const LogLine& line) { d->writeline(line, false); }

void MainWindowView::logCloseLine(const LogLine& line) { d->writeline(line, true); }

// Leaves a single empty line, which is the new open line.
void MainWindowView::logClear() { d->log->clear(); }

void MainWindowView::logAppend(const std::vector<LogLine>& closed, const LogLine& open)
{
    d->writelines(closed.data(), closed.size(), &open);
}

std::string MainWindowView::logText() const { return d->log->toPlainText().toUtf8().toStdString(); }

bool MainWindowView::grab(const std::string& path) { return d->window.grab().save(qs(path), "PNG"); }

// Still owned by this view, as a member of its Impl; callers must not delete it.
QWidget* MainWindowView::qtWidget() const { return &d->window; }

} // namespace kvp
