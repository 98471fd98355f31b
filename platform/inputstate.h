// The state of the keyboard modifiers and the mouse, read when asked (not from
// an event). Tests replace it to script what the user holds down.
#pragma once

namespace kvp {

// Modifier bits as the platform reports them.
enum : unsigned {
    KeyShift = 1,
    KeyAlt = 2,      // option
    KeyControl = 4,  // the key that carries menu shortcuts (command on a Mac)
    KeyMeta = 8,     // control on a Mac
};

class InputState {
public:
    virtual ~InputState() = default;
    virtual unsigned modifiers() = 0;
    virtual bool mouseButtonDown() = 0;
    // Mouse position in global (screen) coordinates.
    virtual void mousePosition(int* x, int* y) = 0;
    // The longest time between the presses of a double click, in ticks.
    virtual unsigned doubleClickTicks() { return 30; }
};

// Reads the real keyboard and mouse (Qt); nothing is held without a GUI.
InputState& systemInput();
void setInputState(InputState* input);
InputState& inputState();

} // namespace kvp
