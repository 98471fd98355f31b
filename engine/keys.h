// The key codes and modifier bits the graph windows and dialogs are handed;
// the platform turns its key events into them. Printable keys come as their
// characters.
#pragma once

constexpr char KEYHOME = 1, KEYENTER = 3, KEYEND = 4, KEYBACKSPACE = 8, KEYTAB = 9, KEYLINEFEED = 10,
               KEYPAGEUP = 11, KEYPAGEDOWN = 12, KEYRETURN = 13, KEYESCAPE = 27, KEYLEFT = 28, KEYRIGHT = 29,
               KEYUP = 30, KEYDOWN = 31, KEYDELETE = 127;

// Modifier bits: one set for a key press, the keys held (as the application
// object reads them, ShellHost::GetModificator) and a mouse press in a
// dialog; the platform's entry points convert to it. The desktop never
// reports caps lock, and a press in a dialog never command (meta).
constexpr unsigned MODCAPSLOCK = 1, MODSHIFT = 2, MODALT = 4, MODCONTROL = 8, MODMETA = 16;
