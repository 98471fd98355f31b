// The top-level window of one graph window: shows the device's image with the
// hover hint and the click box on top, hands presses, keys, the wheel and the
// mouse's movements on, opens the context menu, and resizes, zooms and hides
// as the device asks.
#pragma once

#include "graphics/graphwindows.h"

#include <QSize>
#include <QWidget>

class QKeyEvent;
class QMenu;

// The program's key code of a key press (0 for a key it has none for) and
// the modifier code of the keys held: 2 shift, 4 option, 8 control, 16 command.
char kvkeycode(const QKeyEvent* event);
int kvmodifiers(Qt::KeyboardModifiers modifiers);

class GraphWindowFrame : public QWidget, public GrFrame {
public:
    explicit GraphWindowFrame(SecWin& window);
    int Number() const { return win.Number(); }

    // GrFrame: callable from any task; window work happens on the main task.
    void Invalidate(const GrRect& r) override;
    void ShowFrame() override;
    void OpenFrame() override;
    void HideFrame() override;
    void SetFrameTitle(const std::string& title) override;
    void SetSizeLimits(int minw, int minh, int maxw, int maxh, bool resizable) override;
    void ResizeContent(int w, int h) override;
    bool LocalMouse(int* x, int* y) override;
    bool GetGlobalBounds(int* left, int* top, int* right, int* bottom) override;
    void SetGlobalBounds(int left, int top, int right, int bottom) override;

    // The context menu for a contextual click at (x, y) of the view; the
    // caller runs and deletes it.
    QMenu* BuildContextMenu(int x, int y);
    // Acts as a click in the zoom box.
    void Zoom();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // Runs f on the main task: at once there, queued from any other task.
    template <class F>
    void onMainTask(F f);
    void reportSize(bool buttondown);
    void keepOnScreen();
    // Moves the hidden window to a free place of the screen.
    void placeFree();
    void adjustCursor();
    void drawHints(QPainter& p);

    SecWin& win;
    QSize reported{-1, -1};  // the content size last given to the device
    bool fixedsize = false;
    int lastcursor = -1;
    int opened = 0;  // when placed at a free place, the how-manieth; 0 where the layout put it
    int mousex = 0, mousey = 0;  // last mouse position over the view
};
