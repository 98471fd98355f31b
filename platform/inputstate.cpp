/*
 * Answers questions about modifier keys and the mouse from Qt, at the moment of asking. Callers go
 * through inputState(), while setInputState puts another source in place. Without a GUI
 * application object it reports nothing held, the position (0, 0) and the base class's
 * double-click time.
 */
#include "platform/inputstate.h"

#include "platform/service.h"

#include <QCursor>
#include <QGuiApplication>
#include <QStyleHints>


namespace kvp {

namespace {

class QtInput : public InputState {
public:
    unsigned modifiers() override
    {
        if (!QGuiApplication::instance())
            return 0;
        const Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
        unsigned bits = 0;
        if (m & Qt::ShiftModifier)
            bits |= KeyShift;
        if (m & Qt::AltModifier)
            bits |= KeyAlt;
        if (m & Qt::ControlModifier)
            bits |= KeyControl;
        if (m & Qt::MetaModifier)
            bits |= KeyMeta;
        return bits;
    }

    bool mouseButtonDown() override
    {
        return QGuiApplication::instance() && QGuiApplication::mouseButtons() != Qt::NoButton;
    }

    void mousePosition(int* x, int* y) override
    {
        const QPoint p = QGuiApplication::instance() ? QCursor::pos() : QPoint();
        *x = p.x(), *y = p.y();
    }

    unsigned doubleClickTicks() override
    {
        if (!QGuiApplication::instance())
            return InputState::doubleClickTicks();
        // Milliseconds become ticks of a sixtieth of a second: 400 ms gives 24. Multiplying first
        // matters, as 400 / 1000 would already be 0.
        return unsigned(QGuiApplication::styleHints()->mouseDoubleClickInterval()) * 60 / 1000;
    }
};

using InputService = Service<InputState, QtInput>;

} // namespace

InputState& systemInput() { return InputService::system(); }
void setInputState(InputState* input) { InputService::set(input); }
InputState& inputState() { return InputService::get(); }

} // namespace kvp
