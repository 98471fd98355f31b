/*
 * Puts a SecWin on the screen as a Qt window. Requests to show, place, size, retitle or repaint it
 * are moved to the thread that owns the widget; mouse, key and wheel events go the other way, to
 * the SecWin, macApp or grapplink(). Size changes from either direction meet in reportSize, which
 * passes on only a real change. Painting copies the shown image under its lock and then draws the
 * hints at the mouse position the mouse handlers stored. kv_install_qt_graphics registers the
 * maker of these frames, so it has to run before a frame is asked for.
 */
#include "platform/grwindow.h"

#include "engine/keys.h"
#include "engine/shellhost.h"
#include "graphics/hintbox.h"
#include "graphics/windowplace.h"
#include "platform/dialogwin.h"
#include "platform/qimagebridge.h"
#include "platform/qtgraphics.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>


GraphWindowFrame::GraphWindowFrame(SecWin& window) : QWidget(nullptr, Qt::Window), win(window)
{
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint;
    // Graph window 0 has no close box.
    if (win.Number() != 0)
        flags |= Qt::WindowCloseButtonHint;
    setWindowFlags(flags);
    // Qt then leaves the background unpainted, so paintEvent must cover every pixel of the area it
    // is given.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, moves arrive only while a button is held, and hover hints and the cursor
    // would not follow the mouse.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    resize(50, 50);
    // Matches the size set just above, so the device hears nothing until the window gets another
    // size.
    reported = QSize(50, 50);
}

template <class F>
void GraphWindowFrame::onMainTask(F f)
{
    // A queued f runs after the caller has returned, so it must capture its arguments by value.
    // With this as the context object, Qt drops the queued call if the window is destroyed first.
    if (QThread::currentThread() == thread())
        f();
    else
        QMetaObject::invokeMethod(this, f, Qt::QueuedConnection);
}

// ---------------------------------------------------------------- GrFrame

void GraphWindowFrame::Invalidate(const GrRect& r)
{
    onMainTask([this, r] { update(qrect(r)); });
}

void GraphWindowFrame::ShowFrame()
{
    onMainTask([this] {
        // A hidden window shown this way appears where the layout put it, so it no longer counts
        // as part of the cascade.
        if (!isVisible())
            opened = 0;
        show();
        raise();
        activateWindow();
    });
}

void GraphWindowFrame::OpenFrame()
{
    onMainTask([this] {
        // The cluster window is where the others are placed around, not one of them.
        if (!isVisible() && win.Number() != 0)
            placeFree();
        show();
        raise();
        activateWindow();
    });
}

namespace {

// The frame around a shown window's content (title bar and borders).
QMargins framearound(const QWidget* w)
{
    // QRect's right() and bottom() are both inclusive here, so the differences are exact: content
    // at y 128 in a frame at y 100 gives a top margin of 28.
    const QRect g = w->geometry(), f = w->frameGeometry();
    return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
}

} // namespace

// Collects the other visible windows with their kind, lets placewindow choose a spot among them,
// and takes only the position from its answer. Runs on the main task before show(), so the window
// does not jump.
void GraphWindowFrame::placeFree()
{
    // Shared by all graph windows and counted only on the main task, hence no lock.
    static int openings = 0;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // A window never shown has no frame yet: it gets the one the others have.
    QMargins frame = framearound(this);
    // The number is the other window's opened count, or 0 for one not placed here; it serves only
    // to sort.
    std::vector<std::pair<int, ShownWindow>> others;
    for (QWidget* other : QApplication::topLevelWidgets()) {
        if (other == this || !other->isVisible() || !other->isWindow() || other->windowType() == Qt::Popup ||
            other->windowType() == Qt::ToolTip)
            continue;
        // Dialogs come and go over the others: they are not where a window opens.
        if (qobject_cast<QDialog*>(other) || dynamic_cast<DialogWindowFrame*>(other))
            continue;
        if (frame.isNull())
            frame = framearound(other);
        ShownWindow shown{grrect(other->frameGeometry()), ShownWindow::Layout};
        int order = 0;
        if (qobject_cast<QMainWindow*>(other)) {
            shown.kind = ShownWindow::Keep;
        } else if (auto* graph = dynamic_cast<GraphWindowFrame*>(other)) {
            if (graph->Number() == 0)
                shown.kind = ShownWindow::Keep;
            else if (graph->opened)
                shown.kind = ShownWindow::Opened, order = graph->opened;
        }
        others.push_back({order, shown});
    }
    // The latest opened last: a cascade follows it.
    std::stable_sort(others.begin(), others.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ShownWindow> shown;
    for (const auto& o : others)
        shown.push_back(o.second);
    // Places are compared with the frames included, as the others are given by frameGeometry; the
    // margins come off again before setGeometry, which takes the content.
    const QRect want = geometry().marginsAdded(frame);
    const QRect r = qrect(placewindow(grrect(screen->availableGeometry()), grrect(want), shown));
    setGeometry(QRect(r.topLeft(), want.size()).marginsRemoved(frame));
    keepOnScreen();
    // Counted up before use, so the first window placed gets 1 and 0 keeps meaning not placed
    // here.
    opened = ++openings;
}

void GraphWindowFrame::HideFrame()
{
    onMainTask([this] { hide(); });
}

void GraphWindowFrame::SetFrameTitle(const std::string& title)
{
    onMainTask([this, title] { setWindowTitle(qtext(title.c_str())); });
}

void GraphWindowFrame::SetSizeLimits(int minw, int minh, int maxw, int maxh, bool resizable)
{
    onMainTask([=, this] {
        fixedsize = !resizable;
        if (fixedsize)
            return;  // the size that follows fixes it
        setMinimumSize(minw, minh);
        // A maximum below the minimum is raised to it: limits of 200 and 100 become 200 and 200.
        setMaximumSize(std::max(maxw, minw), std::max(maxh, minh));
    });
}

void GraphWindowFrame::ResizeContent(int w, int h)
{
    onMainTask([=, this] {
        // The limits move first, since resize() is held within them and a fixed window would
        // otherwise keep its old size.
        if (fixedsize) {
            setMinimumSize(w, h);
            setMaximumSize(w, h);
        }
        resize(w, h);
        keepOnScreen();
        // A hidden window gets its resize event only when shown: tell the device now.
        reportSize(false);
    });
}

bool GraphWindowFrame::LocalMouse(int* x, int* y)
{
    const QPoint p = mapFromGlobal(QCursor::pos());
    *x = p.x(), *y = p.y();
    return true;
}

bool GraphWindowFrame::GetGlobalBounds(int* left, int* top, int* right, int* bottom)
{
    // Right and bottom are one past the last pixel, not QRect's inclusive edges: x 100 and width
    // 300 give 400. SetGlobalBounds takes the same form.
    const QRect g = geometry();
    *left = g.x(), *top = g.y(), *right = g.x() + g.width(), *bottom = g.y() + g.height();
    return true;
}

void GraphWindowFrame::SetGlobalBounds(int left, int top, int right, int bottom)
{
    onMainTask([=, this] {
        int l = left, t = top;
        // Keep the window reachable on the first screen.
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect s = screen->geometry();
            // Puts the left edge 100 pixels inside the right one: with s.right() 1919, a left of
            // 2500 loses 581 + 100 and becomes 1819. The top is treated alike.
            if (l > s.right())
                l -= (l - s.right()) + 100;
            if (t > s.bottom())
                t -= (t - s.bottom()) + 100;
        }
        setGeometry(l, t, std::max(right - left, 1), std::max(bottom - top, 1));
        keepOnScreen();
        reportSize(false);
    });
}

void GraphWindowFrame::keepOnScreen()
{
    // The bottom bar stays on the screen: a window that reaches below it moves
    // up, and one taller than the screen becomes as tall as it.
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || !isWindow())
        return;
    const QRect s = screen->availableGeometry();
    QRect g = geometry();
    if (g.bottom() <= s.bottom())
        return;
    // A window never shown has no frame to measure, so a title bar of 28 is assumed.
    const int title = frameGeometry().height() > g.height() ? g.y() - frameGeometry().y() : 28;
    // With a screen from 0 to 1039 and a title of 28, content 600 high at y 700 moves to 439.
    // Content 1100 high stops at 28, keeping the title bar visible, and its bottom is then cut
    // from 1127 to 1039.
    g.moveTop(std::max(s.top() + title, s.bottom() - g.height()));
    if (g.bottom() > s.bottom())
        g.setBottom(s.bottom());
    setGeometry(g);
}

void GraphWindowFrame::reportSize(bool buttondown)
{
    if (size() == reported)
        return;
    // Stored before the call, so that if DoSetBounds leads back here with the same size, the
    // repeat ends at once.
    reported = size();
    win.DoSetBounds(width(), height(), buttondown);
}

// ---------------------------------------------------------------- events

void GraphWindowFrame::resizeEvent(QResizeEvent*)
{
    // A held button is taken to mean that the user is still dragging the border.
    reportSize(QGuiApplication::mouseButtons() != Qt::NoButton);
}

void GraphWindowFrame::closeEvent(QCloseEvent* event)
{
    // Closing hides; graph window 0 stays.
    event->ignore();
    // Qt's own close is refused above, so hiding goes through the SecWin rather than past it.
    if (win.Number() != 0)
        win.WSetVisible(0);
}

void GraphWindowFrame::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMaximized())
        // The zoom box grows the window towards the screen's corner instead.
        QTimer::singleShot(0, this, [this] {
            // Done from the event loop, after Qt has finished the state change. Clearing the flag
            // raises another change event, but isMaximized() is false by then, so it does not
            // repeat.
            setWindowState(windowState() & ~Qt::WindowMaximized);
            Zoom();
        });
}

void GraphWindowFrame::Zoom()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect s = screen ? screen->availableGeometry() : QRect(0, 0, 1600, 1200);
    const QRect g = geometry();
    win.ClickInZoom(g.x(), g.y(), s.x() + s.width(), s.y() + s.height());
}

void GraphWindowFrame::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    mousex = p.x(), mousey = p.y();
    if (event->modifiers() & Qt::ControlModifier) {
        // A control-click is a contextual click.
        QMenu* menu = BuildContextMenu(p.x(), p.y());
        menu->exec(event->globalPosition().toPoint());
        delete menu;
        return;
    }
    win.ReceiveClick(p.x(), p.y());
}

void GraphWindowFrame::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = BuildContextMenu(event->pos().x(), event->pos().y());
    menu->exec(event->globalPos());
    delete menu;
}

QMenu* GraphWindowFrame::BuildContextMenu(int x, int y)
{
    auto* menu = new QMenu(this);
    for (const GrMenuItem& item : GraphContextMenu(win.Number(), x, y)) {
        // Command 0 alone marks a separator; a help item with command 0 is still a choosable
        // entry.
        if (item.command == 0 && !item.help) {
            menu->addSeparator();
            continue;
        }
        QAction* a = menu->addAction(qtext(item.text.c_str()));
        // The item is copied into the handler, because the list it comes from is gone before the
        // menu runs.
        QObject::connect(a, &QAction::triggered, menu, [item] { GraphContextMenuChosen(item); });
    }
    return menu;
}

void GraphWindowFrame::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    mousex = p.x(), mousey = p.y();
    macApp->MouseMovedOver(win.Number(), p.x(), p.y(), isActiveWindow());
    // Asked after the move is reported, so the cursor kind can reflect the new position.
    adjustCursor();
}

void GraphWindowFrame::leaveEvent(QEvent*)
{
    macApp->MouseMovedOver(-1, 0, 0, false);
}

void GraphWindowFrame::adjustCursor()
{
    const int kind = grapplink().CursorKind();
    if (kind == lastcursor)
        return;
    lastcursor = kind;
    setCursor(kind == 8 ? Qt::ClosedHandCursor : kind == 9 ? Qt::OpenHandCursor : Qt::ArrowCursor);
}

// The table goes first, then the typed text, then the key's name. Control with shift and C yields
// a control character as text, fails the printable test and ends as 'C'; a function key matches
// nothing and gives 0.
char kvkeycode(const QKeyEvent* event)
{
    // 1 home, 4 end, 8 backspace, 9 tab (shift-tab too: the shift comes with
    // the modifiers), 11 page up, 12 page down, 13 return, 27 escape, 28-31
    // arrows, 127 delete; printable characters as they are.
    static const struct {
        int qt;
        char code;
    } keys[] = {{Qt::Key_Home, KEYHOME},         {Qt::Key_End, KEYEND},           {Qt::Key_Backspace, KEYBACKSPACE},
                {Qt::Key_Tab, KEYTAB},           {Qt::Key_Backtab, KEYTAB},       {Qt::Key_PageUp, KEYPAGEUP},
                {Qt::Key_PageDown, KEYPAGEDOWN}, {Qt::Key_Return, KEYRETURN},     {Qt::Key_Enter, KEYRETURN},
                {Qt::Key_Escape, KEYESCAPE},     {Qt::Key_Left, KEYLEFT},         {Qt::Key_Right, KEYRIGHT},
                {Qt::Key_Up, KEYUP},             {Qt::Key_Down, KEYDOWN},         {Qt::Key_Delete, KEYDELETE}};
    for (const auto& k : keys)
        if (event->key() == k.qt)
            return k.code;
    const QString t = event->text();
    if (t.size() == 1 && t[0].unicode() >= 32 && t[0].unicode() < 127)
        return char(t[0].unicode());
    // With control held the text is a control character: the key names the letter.
    if (event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z)
        return char(((event->modifiers() & Qt::ShiftModifier) ? 'A' : 'a') + (event->key() - Qt::Key_A));
    if (event->key() >= Qt::Key_0 && event->key() <= Qt::Key_9)
        return char('0' + (event->key() - Qt::Key_0));
    return 0;
}

int kvmodifiers(Qt::KeyboardModifiers m)
{
    return int(((m & Qt::ShiftModifier) ? MODSHIFT : 0) | ((m & Qt::AltModifier) ? MODALT : 0) |
               ((m & Qt::ControlModifier) ? MODCONTROL : 0) | ((m & Qt::MetaModifier) ? MODMETA : 0));
}

void GraphWindowFrame::keyPressEvent(QKeyEvent* event)
{
    // The main window's key handler sees keys first; this serves a window shown without it.
    const char code = kvkeycode(event);
    if (!code) {
        QWidget::keyPressEvent(event);
        return;
    }
    grapplink().KeyDown(win.Number(), code, char(kvmodifiers(event->modifiers())), mousex, mousey);
}

void GraphWindowFrame::wheelEvent(QWheelEvent* event)
{
    // A horizontal wheel moves like a vertical one.
    const QPoint d = event->angleDelta();
    // Qt counts 120 per wheel notch: 240 gives 2 and -120 gives -1, while anything between -119
    // and 119 truncates to 0 and is dropped.
    const int delta = (d.y() != 0 ? d.y() : d.x()) / 120;
    if (delta == 0)
        return;
    const QPoint p = event->position().toPoint();
    grapplink().MouseWheel(win.Number(), p.x(), p.y(), delta);
}

// ---------------------------------------------------------------- painting

void GraphWindowFrame::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const QRect area = event->rect();
    QRect drawn;
    {
        // Held while the view is in use and released before the hints are drawn.
        auto lock = win.LockShownImage();
        const QImage view = qimageview(lock.image());
        drawn = view.rect();
        GrAppLink& link = grapplink();
        bool invert = link.InvertView();
        // Alternation overrides the plain setting: each repaint advances the window's counter, and
        // odd counts are inverted.
        if (link.AlternateInvert())
            invert = (win.alternation++ & 1) != 0;
        if (invert) {
            // Inverting a copy leaves the shown image untouched; whatever the copy holds beyond
            // the image is painted white below.
            QImage copy = view.copy(area);
            copy.invertPixels();
            p.drawImage(area.topLeft(), copy);
        } else {
            p.drawImage(area, view, area);
        }
    }
    // Beyond the image (a window larger than its image): white.
    const QRegion outside = QRegion(area) - QRegion(drawn);
    for (const QRect& r : outside)
        p.fillRect(r, Qt::white);
    drawHints(p);
}

void GraphWindowFrame::drawHints(QPainter& p)
{
    const int n = win.Number();
    const std::vector<std::string> click = macApp->ClickHintLines(n);
    // The click box takes precedence, so hover lines are not even asked for while it has text.
    const std::vector<std::string> hover = click.empty() ? macApp->HoverHintLines(n) : std::vector<std::string>();
    if (click.empty() && hover.empty())
        return;
    QFont f = grsystemfont(0);
    p.setFont(f);
    const QFontMetrics fm(f);
    std::vector<int> widths;
    for (const std::string& s : click.empty() ? hover : click)
        widths.push_back(fm.horizontalAdvance(qtext(s.c_str())));
    p.setRenderHint(QPainter::Antialiasing, false);
    if (!click.empty()) {
        const HintBoxLayout l = LayoutClickBox(mousex, mousey, widths, width(), height());
        const QRect box = qrect(l.box);
        p.fillRect(box, QColor(0, 0, 0, 178));
        p.setPen(QPen(QColor::fromRgbF(0.6f, 0.0f, 1.0f), 3));
        p.drawRect(box);
        p.setPen(Qt::white);
        for (size_t i = 0; i < click.size(); ++i) {
            const QString t = qtext(click[i].c_str());
            // Drawn twice, one pixel apart, to stand out on the dark box.
            p.drawText(QPoint(l.text[i].x, l.text[i].y), t);
            p.drawText(QPoint(l.text[i].x + 1, l.text[i].y), t);
        }
        return;
    }
    // Safe to dereference: hover has at least one line here, as the empty case returned above.
    const int widest = *std::max_element(widths.begin(), widths.end());
    const HintBoxLayout l = LayoutHoverHint(mousex, mousey, int(hover.size()), widest, width(), height());
    p.fillRect(qrect(l.shadow), QColor(128, 128, 128, 77));
    p.fillRect(qrect(l.box), QColor::fromRgbF(1.0f, 1.0f, 0.8f, 0.85f));
    p.setPen(QPen(QColor(0, 0, 0, 230), 1));
    // A one-pixel outline is drawn one pixel past the rectangle's right and bottom, so it is
    // shrunk to stay on the box.
    p.drawRect(qrect(l.box).adjusted(0, 0, -1, -1));
    p.setPen(Qt::black);
    for (size_t i = 0; i < hover.size(); ++i)
        p.drawText(QPoint(l.text[i].x, l.text[i].y), qtext(hover[i].c_str()));
}

// ---------------------------------------------------------------- installation

void kv_install_qt_graphics()
{
    // Static, since the pointers registered here must stay valid after this function returns.
    static QtGrServices services;
    setgrservices(&services);
    struct Frames : GrFrameMaker {
        // The frame has no Qt parent, so no parent widget will delete it.
        GrFrame* make(SecWin& window) override { return new GraphWindowFrame(window); }
    };
    static Frames frames;
    setgrframemaker(&frames);
}
