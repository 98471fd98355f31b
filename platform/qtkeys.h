// The program's key codes from Qt's key events: 1 home, 4 end, 8 backspace,
// 9 tab, 11 page up, 12 page down, 13 return, 27 escape, 28-31 left, right,
// up, down, 127 forward delete, printable characters 32-126.
#pragma once

#include <QKeyEvent>

// 0 for a key the program does not take. With shortcuts, a letter typed with
// control or command held is the letter itself (Qt gives a control character),
// so that copy and paste reach the dialogs.
char kvkeycode(const QKeyEvent* event, bool shortcuts = false);
// The modifier code of key handlers: 2 shift, 4 option (Alt), 8 control, 16 command (Meta).
int kvkeymodifiers(Qt::KeyboardModifiers m);
