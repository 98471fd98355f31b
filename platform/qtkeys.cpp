/*
 * Reduces a Qt key event to a one-byte code by trying the table of special keys, then the event's
 * printable text and, for shortcuts, the key number itself; modifiers become a bit mask.
 */
#include "platform/qtkeys.h"

char kvkeycode(const QKeyEvent* event, bool shortcuts)
{
    static const struct {
        int qt;
        char code;
    } keys[] = {{Qt::Key_Home, 1},     {Qt::Key_End, 4},       {Qt::Key_Backspace, 8}, {Qt::Key_Tab, 9},
                {Qt::Key_Backtab, 9},  {Qt::Key_PageUp, 11},   {Qt::Key_PageDown, 12}, {Qt::Key_Return, 13},
                {Qt::Key_Enter, 13},   {Qt::Key_Escape, 27},   {Qt::Key_Left, 28},     {Qt::Key_Right, 29},
                {Qt::Key_Up, 30},      {Qt::Key_Down, 31},     {Qt::Key_Delete, 127}};
    for (const auto& k : keys)
        if (event->key() == k.qt)
            return k.code;
    const QString t = event->text();
    if (t.size() == 1 && t[0].unicode() >= 32 && t[0].unicode() < 127)
        return char(t[0].unicode());
    if (shortcuts && (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) && event->key() >= Qt::Key_Space &&
        event->key() <= Qt::Key_AsciiTilde) {
        const int k = event->key();
        const bool shift = event->modifiers() & Qt::ShiftModifier;
        // Qt numbers letter keys by their capitals: control with C arrives as 67 and becomes 'c',
        // 99, while with shift held it stays 'C'.
        return char(k >= 'A' && k <= 'Z' && !shift ? k - 'A' + 'a' : k);
    }
    return 0;
}

int kvkeymodifiers(Qt::KeyboardModifiers m)
{
    // The values are separate bits and add up: shift with control gives 10.
    return ((m & Qt::ShiftModifier) ? 2 : 0) | ((m & Qt::AltModifier) ? 4 : 0) | ((m & Qt::ControlModifier) ? 8 : 0) |
           ((m & Qt::MetaModifier) ? 16 : 0);
}
