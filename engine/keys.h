// The key codes and modifier bits the graph windows and dialogs are handed;
// the platform turns its key events into them. Printable keys come as their
// characters.
#pragma once

constexpr char KEYHOME = 1, KEYENTER = 3, KEYEND = 4, KEYBACKSPACE = 8, KEYTAB = 9, KEYLINEFEED = 10,
               KEYPAGEUP = 11, KEYPAGEDOWN = 12, KEYRETURN = 13, KEYESCAPE = 27, KEYLEFT = 28, KEYRIGHT = 29,
               KEYUP = 30, KEYDOWN = 31, KEYDELETE = 127;

// Modifier bits of a key press.
constexpr unsigned MODSHIFT = 2, MODALT = 4, MODCONTROL = 8, MODMETA = 16;

// Modifier bits of the keys held, as the application object reads them
// (ShellHost::GetModificator). The desktop never reports caps lock.
constexpr unsigned HELDSHIFT = 1, HELDCAPSLOCK = 2, HELDALT = 4, HELDCONTROL = 8;

// Modifier bits of a mouse press in a dialog (GADialogWindow::MouseDown).
constexpr unsigned PRESSSHIFT = 1, PRESSCONTROL = 2, PRESSALT = 4;
