/*
 * Base behaviour of a modal dialog: requests about the window go to the application object, and
 * the event handlers here do nothing or give a neutral answer until a subclass overrides them. The
 * constructor obtains the device number that drawing later selects for the calling task. A
 * negative device means there is no window, so ShowDialog then answers 0 without asking for the
 * dialog to be shown.
 */
#include "graphics/gadialog.h"

#include "engine/callbacks.h"
#include "engine/shellhost.h"
#include "graphics/buttons.h"
#include "graphics/grservices.h"

GADialogWindow::GADialogWindow(const char* text, int w, int h, const char* help)
    : minwidth(w), minheight(h), width(w), height(h)
{
    if (text)
        title.assign(text, grtextlength(text, 255));
    if (help)
        helpname = help;
    // Sizes, title and help name are set before the request receives this object. The subclass
    // part does not exist yet, so a virtual call made during the request would reach the base
    // version.
    device = macApp->CreateDialogRequest(this);
    SetCanResize(0);
}

GADialogWindow::~GADialogWindow() { macApp->FreeDialogRequest(this); }

void GADialogWindow::Resize(int, int, char) {}
char GADialogWindow::CanAutoClose() { return 1; }

int GADialogWindow::ShowDialog()
{
    saveddevice = (signed char)getgrdevice();
    // A dialog whose window could not be made is never shown.
    const int result = device >= 0 ? macApp->ShowDialogRequest(this) : 0;
    selectgrdevice(saveddevice);
    return result;
}

void GADialogWindow::FormCreate() {}
void GADialogWindow::CloseDialog(char ok) { macApp->CloseDialogWindow(ok); }
void GADialogWindow::SpendTime() {}
void GADialogWindow::CloseBoxHit() {}
void GADialogWindow::KeyDown(char, int, int, int) {}
const char* GADialogWindow::MouseHint(int, int) { return nullptr; }
void GADialogWindow::MouseDown(int, int, int, int) {}
void GADialogWindow::MouseUp(int, int, int, int) {}
char GADialogWindow::MouseOk4Drag(int, int, int) { return 0; }
void GADialogWindow::MouseDrag(int, int, int, int) {}
void GADialogWindow::MouseDrop(int, int, int, int) {}
void GADialogWindow::MouseWheel(int, int, int) {}

void GADialogWindow::Repaint() { macApp->RepaintDialogWindow(); }

void GADialogWindow::BeginDraw()
{
    ++drawnesting;
    SelectGrDevice();
    macApp->BeginDrawDialogWindow();
}

void GADialogWindow::EndDraw()
{
    macApp->EndDrawDialogWindow();
    --drawnesting;
}

void GADialogWindow::SelectGrDevice() { selectgrdevice((signed char)device); }

void GADialogWindow::SetCanResize(int on)
{
    resizable = char(on);
    if (device >= 0)
        macApp->DialogSetResizable(resizable);
}

void GADialogWindow::SetMinSize(int w, int h) { minwidth = w, minheight = h; }

void GADialogWindow::InternalResize(int w, int h, char live)
{
    width = w, height = h;
    Resize(w, h, live);
}

// On true the drawing block is already closed, so the caller must not call EndDraw for it again:
// with one block open, that would take drawnesting from 0 to -1.
bool GADialogWindow::ButtonPressed(BHButton& button, int x, int y)
{
    if (!button.ProcessClick(x, y))
        return false;
    button.Paint();
    EndDraw();
    Repaint();
    return true;
}

bool GADialogWindow::HelpPressed(BHButton& button, int x, int y, const char* page)
{
    if (!ButtonPressed(button, x, y))
        return false;
    if (showhelp)
        showhelp(page);
    return true;
}
