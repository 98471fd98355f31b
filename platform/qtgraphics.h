// The graph windows on Qt: text, anti-aliased lines and vertical text drawn
// into the windows' 16-bit images, the top-level window that shows each
// one, and the dialog windows' platform. Qt-free header for the shell.
#pragma once

class DialogPlatform;

// Installs the Qt text and input services and the window factory into the
// graph windows; call once on the main task after the QApplication exists and
// before the graph windows are created.
void kv_install_qt_graphics();

// The dialog host's windows and modal loop on Qt (one for the process).
DialogPlatform& kv_qt_dialog_platform();
