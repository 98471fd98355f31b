// The faces of a drawn button (BHButton, drawonebutton): the current choice
// or an option that is on, an ordinary button or an option that is off, a
// control that does not apply and ignores presses, and the face while the
// mouse holds it down.
#pragma once

enum class ButtonStyle : char { chosen = 0, normal = 1, disabled = 2, pressed = 3 };

// The face of an option: chosen while it is on.
constexpr ButtonStyle optionstyle(bool on) { return on ? ButtonStyle::chosen : ButtonStyle::normal; }
// The face of a control that may not apply.
constexpr ButtonStyle enabledstyle(bool enabled) { return enabled ? ButtonStyle::normal : ButtonStyle::disabled; }
