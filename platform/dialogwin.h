// The dialog windows on Qt: one application-modal top-level window per entry
// of the dialog stack, painting the dialog's 16-bit image 1:1 and turning
// Qt's mouse, wheel, key, close, resize and tool-tip events into the dialog
// host's event records; and the platform behind the host's modal loop.
#pragma once

#include "graphics/dialoghost.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <vector>

class QEventLoop;

class QtDialogPlatform : public DialogPlatform {
public:
    // Null without a Qt application.
    DialogFrame* CreateFrame(DialogHost& host, int index) override;
    // A nested event loop that a 100-ms timer or the next dialog event ends.
    bool WaitEvent(int ms) override;
    uint32_t Ticks() override;
    bool ButtonDown() override;
    // A dialog window received an event: the innermost wait ends with it.
    void EventArrived();

private:
    struct Wait {
        QEventLoop* loop;
        bool got;
    };
    std::vector<Wait*> waits;
};

// Where a w x h dialog opens in the area: centred, unless that covers one of
// the other dialogs (others: x, y, width, height) other than one it lies
// inside of without sharing its corner (a question over its dialog); then
// where the graph windows' rule (placewindow) puts it beside them.
QRect placedialog(const QRect& area, int w, int h, const std::vector<QRect>& others);

class DialogWindowFrame : public QWidget, public DialogFrame {
public:
    DialogWindowFrame(DialogHost& host, int index, QtDialogPlatform& platform);

    void SetTitle(const std::string& title) override;
    void ShowCentred(int w, int h) override;
    void HideFrame() override;
    void Invalidate() override;
    void SetResizable(bool on, int minw, int minh) override;
    void SetCursorShape(int shape) override;
    bool LocalMouse(int* x, int* y) override;

    int Index() const { return index; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Tab is a key of the dialog, not a move between widgets.
    bool focusNextPrevChild(bool) override { return false; }

private:
    // Hands the record to the host and ends the modal loop's wait: true when consumed.
    bool send(DialogEvent& e);
    void noteOrigin();

    DialogHost& host;
    const int index;
    QtDialogPlatform& platform;
    bool resizable = false;
    QSize reported;         // the content size the dialog was last told
    QTimer resizedone;      // the end of a resize: no new size for a while
    int wheelrest = 0;      // wheel angle short of a notch
    std::atomic<int> originx{0}, originy{0};  // the content's global top-left
};
