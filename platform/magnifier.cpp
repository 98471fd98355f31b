/*
 * Enlarges a square of the screen in a small floating window and reports the mouse position on a
 * timer. The caller picks a square for showArea(), which captures it into a pixmap, and the next
 * paint stretches that over the view. Window and timer are created together on first need, so the
 * queries must also answer without them.
 */
#include "platform/magnifier.h"

#include "platform/service.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace kvp {

namespace {

// The screen can be read on X11 only; elsewhere (Wayland, offscreen) the
// program's own windows are drawn where they lie.
QPixmap readscreen(const QRect& area, const QWidget* self)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen && QGuiApplication::platformName() == QLatin1String("xcb"))
        return screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    // White remains where none of this program's windows lies. The magnifier itself is skipped, or
    // it would enlarge its own picture.
    QPixmap pixmap(area.size());
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == self || !w->isVisible())
            continue;
        const QRect g = w->geometry();
        if (!g.intersects(area))
            continue;
        // Screen to pixmap coordinates: a window at (300, 200) with the area at (280, 190) is
        // drawn at (20, 10).
        p.drawPixmap(g.topLeft() - area.topLeft(), w->grab());
    }
    return pixmap;
}

class MagnifierView : public QWidget {
public:
    MagnifierView() : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint)
    {
        setObjectName(QStringLiteral("Magnifier140"));
        setWindowTitle(QStringLiteral("Magnifier"));
        setAttribute(Qt::WA_ShowWithoutActivating);
        resize(200, 200);
    }
    QPixmap area;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        // Stretched to the view: a 50-pixel side in a 200-pixel view is enlarged four times.
        if (!area.isNull())
            p.drawPixmap(rect(), area);
        // The cross-hair shows on any picture.
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        // White combined by xor inverts the pixels beneath.
        p.setPen(Qt::white);
        p.drawLine(0, height() / 2, width(), height() / 2);
        p.drawLine(width() / 2, 0, width() / 2, height());
    }
};

class QtMagnifier : public Magnifier {
public:
    void setShown(bool on) override
    {
        ensure();
        if (on) {
            view->show();
            timer->start();
        } else {
            timer->stop();
            view->hide();
        }
    }
    bool shown() const override { return view && view->isVisible(); }
    // 200 matches the size the window is created with.
    int contentWidth() const override { return view ? view->width() : 200; }
    void screenRect(int* l, int* t, int* r, int* b) const override
    {
        QScreen* screen = QGuiApplication::primaryScreen();
        // x plus width gives the excluded edge; QRect::right() would be one less.
        const QRect s = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
        *l = s.x(), *t = s.y(), *r = s.x() + s.width(), *b = s.y() + s.height();
    }
    void showArea(int x, int y, int side) override
    {
        ensure();
        view->area = readscreen(QRect(x, y, side, side), view);
        view->update();
    }
    void moveTo(int left, int top) override
    {
        ensure();
        view->move(left, top);
    }

private:
    // The timer is a child of the view and ticks every 40 ms while running, about 25 calls of
    // onmouse a second.
    void ensure()
    {
        if (view)
            return;
        view = new MagnifierView();
        timer = new QTimer(view);
        timer->setInterval(40);
        QObject::connect(timer, &QTimer::timeout, view, [this] {
            const QPoint p = QCursor::pos();
            if (onmouse)
                onmouse(p.x(), p.y());
        });
    }
    MagnifierView* view = nullptr;
    QTimer* timer = nullptr;
};

using MagnifierService = Service<Magnifier, QtMagnifier>;

} // namespace

Magnifier& systemMagnifier() { return MagnifierService::system(); }
void setMagnifier(Magnifier* m) { MagnifierService::set(m); }
Magnifier& magnifier() { return MagnifierService::get(); }

} // namespace kvp
