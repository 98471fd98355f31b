// The graph windows on Qt: text, anti-aliased lines and vertical text drawn
// into the windows' 16-bit images, the top-level window that shows each one,
// and image files written from them; and the dialog windows' platform.
// Qt-free header for the shell.
#pragma once

class DialogPlatform;

// Installs the Qt text and input services and the window factory into the
// graph windows; call once on the main task after the QApplication exists and
// before the graph windows are created.
void kv_install_qt_graphics();

// Writes the rectangle (x1, y1, x2, y2) of graph window `window`'s image to an
// image file (format from the extension: png, jpg, bmp...; quality 0-100 or -1
// for the default), through a temporary file renamed into place. Returns 1 on
// success, 0 after logging why not.
int kv_save_graph_image(int window, int x1, int y1, int x2, int y2, const char* path, int quality);

// The dialog host's windows and modal loop on Qt (one for the process).
DialogPlatform& kv_qt_dialog_platform();
