/*
 * Formats printf-style text into strings and gives the application object its default answers,
 * which need no windows, dialogs or user. Each task draws on a current device number: below 10 a
 * call goes to a graph window found through SecWindow, from 10 up to the dialog host.
 * SetSecondaryPort therefore has to choose the device before the drawing calls that rely on it.
 * Questions answer as if cancelled, log text is formatted and then passed on under one lock, and a
 * missing window or dialog host turns drawing into nothing.
 */
#include "engine/shellhost.h"

#include "engine/cinterface.h"
#include "engine/safefile.h"

#include <cstdio>
#include <cstring>

// Formats twice: the first pass only measures, the second writes. An error and an empty result
// both give an empty string. The caller still owns ap and must call va_end on it, without reading
// further arguments from it.
std::string kv_vformat(const char* format, va_list ap)
{
    va_list ap2;
    // Measuring uses up an argument list, so it works on a copy and leaves ap fresh for the second
    // pass.
    va_copy(ap2, ap);
    const int n = vsnprintf(nullptr, 0, format, ap2);
    va_end(ap2);
    if (n <= 0)
        return std::string();
    std::string s(size_t(n), '\0');
    // The size n + 1 lets the terminator land on the string's own closing null; with n alone the
    // last character would be lost.
    vsnprintf(s.data(), size_t(n) + 1, format, ap);
    return s;
}

std::string kv_format(const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    std::string s = kv_vformat(format, ap);
    va_end(ap);
    return s;
}

ShellHost::ShellHost() : mainthread(std::this_thread::get_id()) {}

// The main task has a device of its own, while all other tasks share a single one, so two workers
// drawing at once would change each other's device. A negative number leaves the current device as
// it was.
void ShellHost::SetSecondaryPort(int number)
{
    if (number < 0)
        return;
    (IsMainTask() ? curportvorsta : curportgga) = number;
}

int ShellHost::GetGrDevice() const
{
    return IsMainTask() ? curportvorsta.load() : curportgga.load();
}

SecWinBase* ShellHost::CurrentSecWindow()
{
    const int dev = GetGrDevice();
    return dev < 10 ? SecWindow(dev) : nullptr;
}

// Formatting happens before the lock is taken, so that only the output itself is serialised. The
// mutex is not recursive: an AppendText override must not log through AppendTextF or AppendTextV
// again, or it would wait for itself.
void ShellHost::AppendTextV(uint32_t attribute, const char* format, va_list ap)
{
    const std::string s = kv_vformat(format, ap);
    std::lock_guard<std::mutex> lock(logmutex);
    AppendText(attribute, s.c_str());
}

void ShellHost::AppendTextF(uint32_t attribute, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    AppendTextV(attribute, format, ap);
    va_end(ap);
}

void ShellHost::AppendTextF(loglevel level, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    AppendTextV(levelattribute(level), format, ap);
    va_end(ap);
}

// Answers as a cancelled prompt but still hands back the initial text, so a caller has to look at
// gettextcancelled to tell the two apart.
std::string ShellHost::ShowGetText(const char* prompt, const char* initial)
{
    (void)prompt;
    gettextcancelled = true;
    return initial ? initial : "";
}

char ShellHost::ShowEditParams(const char*, char, char**, char**, char**, char, const char*, char**, const char*,
                               char*)
{
    return 1;
}

int ShellHost::ShowAskXY(int, int, int, int, int* x, int* y)
{
    *x = 0, *y = 0;
    return 0;
}

int ShellHost::ShowOpenDialog(std::string&, const char*, const char*, char)
{
    return 1;
}

int ShellHost::ShowOpenDialogMul(std::vector<std::string>&, const char*, const char*, char)
{
    return 1;
}

int ShellHost::ShowSaveDialog(std::string&, const char*, const char*)
{
    return 1;
}

int ShellHost::ShowFolderDialog(std::string&, const char*, const char*)
{
    return 1;
}

// The buffer must hold size bytes. A shorter file is padded with zeros: 100 bytes read with size
// 256 leave 156 zeros behind them. A file that fills the buffer gets no terminator, and one that
// cannot be opened leaves the buffer untouched.
int ShellHost::ReadLocalFile(const char* name, char* buffer, long size)
{
    FILE* f = fopen(name, "rb");
    if (!f) {
        ShowMessage("Could not read prm. ini File\rThe drive is probably locked\r", nullptr);
        return 0;
    }
    const size_t n = fread(buffer, 1, size_t(size), f);
    if (n < size_t(size))
        memset(buffer + n, 0, size_t(size) - n);
    fclose(f);
    return 1;
}

int ShellHost::WriteLocalFile(const char* name, const char* buffer, long size)
{
    // Never a half-written file in place of a good one.
    if (size < 0 || !writefileatomically(name, buffer, size_t(size))) {
        ShowMessage("Could not save prm. ini File\rThe drive is probably locked\r", nullptr);
        return 0;
    }
    return 1;
}

long ShellHost::Clipboard2Txt(char* buffer, long size)
{
    const std::string text = ClipboardText();
    const long n = long(text.size());
    // Strictly less than size, to keep a byte for the terminator. With size 10, four characters
    // return 4, while an empty clipboard or ten characters return 9 and leave the buffer alone.
    if (n > 0 && n < size) {
        memcpy(buffer, text.data(), size_t(n));
        buffer[n] = 0;
        return n;
    }
    return size - 1;
}

int ShellHost::GraphDisplayRequest(individual* indi, int a, char b)
{
    return graphdisplayglobal(indi, a, b);
}

int ShellHost::GrSynchronizeCall(individual* indi, int a, void* data)
{
    return grsynchronizecall(indi, a, data);
}

void ShellHost::RequestAllocateWH(int window, int width, int height)
{
    // A call from a worker yields null here and is dropped, since window images may be
    // re-allocated on the main task only.
    if (SecWinBase* w = IsMainTask() ? SecWindow(window) : nullptr)
        w->AllocateWH(width, height);
}

void ShellHost::RequestWinTitle(int window, const char* title)
{
    if (SecWinBase* w = IsMainTask() ? SecWindow(window) : nullptr)
        w->SetWinTitle(title);
}

void ShellHost::HandleCallback(char code, int32_t p1, int32_t p2)
{
    // Code 0 just stores its two parameters for later reading; other codes are logged, in blue, as
    // 0xFF0000 has its colour bytes in the order BBGGRR.
    if (code == 0) {
        callbackp1 = p1, callbackp2 = p2;
        return;
    }
    AppendTextF(0xFF0000, "****** Receive Call Back %d p1 %d p2 %d\r", int(code), int(p1), int(p2));
}

int SecWinBase::WGetStringWidth(const char* text)
{
    // 10-point system font: about 6 pixels a character.
    return text ? int(strnlen(text, 255)) * 6 : 0;
}

// On a dialog device CurrentSecWindow is null, so nothing is cleared.
void ShellHost::SecClear()
{
    if (SecWinBase* w = CurrentSecWindow())
        w->WClearWindow();
}

void ShellHost::SecRepaint()
{
    if (GetGrDevice() >= 10)
        RepaintDialogWindow();
    else if (SecWinBase* w = CurrentSecWindow())
        w->WRepaint();
}

int ShellHost::SecGetStringWidth(int device, const char* text)
{
    if (device >= 0 && device < 10) {
        if (SecWinBase* w = SecWindow(device))
            return w->WGetStringWidth(text);
    } else if (device >= 10 && dialoghost) {
        return dialoghost->DialogStringWidth(text);
    }
    // The estimate for a device without a window or dialog host: "abc" gives 18, and the
    // 255-character limit caps it at 1530.
    return text ? int(strnlen(text, 255)) * 6 : 0;
}

void ShellHost::SecDrawString(const char* text, int x, int y)
{
    if (GetGrDevice() >= 10)
        DialogDrawString(text, x, y);
    else if (SecWinBase* w = CurrentSecWindow())
        w->WDrawString(text, x, y);
}

void ShellHost::SecDrawStringVert(const char* text, int x, int y)
{
    if (GetGrDevice() >= 10)
        DialogDrawStringVert(text, x, y);
    else if (SecWinBase* w = CurrentSecWindow())
        w->WDrawStringVert(text, x, y);
}

int ShellHost::CreateDialogRequest(GADialogWindow* dialog)
{
    // A worker's request is refused with -1, as is one without a dialog host.
    return dialoghost && IsMainTask() ? dialoghost->CreateDialogWindow(dialog) : -1;
}

int ShellHost::ShowDialogRequest(GADialogWindow* dialog)
{
    return dialoghost && IsMainTask() ? dialoghost->ShowDialogWindow(dialog) : 0;
}

void ShellHost::FreeDialogRequest(GADialogWindow* dialog)
{
    if (dialoghost && IsMainTask())
        dialoghost->FreeDialogWindow(dialog);
}

// Without a dialog host every dialog operation does nothing.
void ShellHost::CloseDialogWindow(char ok)
{
    if (dialoghost)
        dialoghost->CloseDialogWindow(ok);
}

void ShellHost::BeginDrawDialogWindow()
{
    if (dialoghost)
        dialoghost->BeginDrawDialogWindow();
}

void ShellHost::EndDrawDialogWindow()
{
    if (dialoghost)
        dialoghost->EndDrawDialogWindow();
}

void ShellHost::DialogSetResizable(char on)
{
    if (dialoghost)
        dialoghost->DialogSetResizable(on);
}

void ShellHost::RepaintDialogWindow()
{
    if (dialoghost)
        dialoghost->RepaintDialogWindow();
}

void ShellHost::DialogSetColor(uint32_t colour)
{
    if (dialoghost)
        dialoghost->DialogSetColor(colour);
}

void ShellHost::DialogSetFillStyle(uint32_t colour, uint32_t style)
{
    if (dialoghost)
        dialoghost->DialogSetFillStyle(colour, style);
}

void ShellHost::DialogDrawLine(int x1, int y1, int x2, int y2)
{
    if (dialoghost)
        dialoghost->DialogDrawLine(x1, y1, x2, y2);
}

void ShellHost::DialogDrawAntiLine(int x1, int y1, int x2, int y2, char width)
{
    if (dialoghost)
        dialoghost->DialogDrawAntiLine(x1, y1, x2, y2, width);
}

void ShellHost::DialogPaintRect(int x1, int y1, int x2, int y2)
{
    if (dialoghost)
        dialoghost->DialogPaintRect(x1, y1, x2, y2);
}

void ShellHost::DialogPaintOval(int x1, int y1, int x2, int y2)
{
    if (dialoghost)
        dialoghost->DialogPaintOval(x1, y1, x2, y2);
}

void ShellHost::DialogPaintPolygon(const short* xs, const short* ys, int n)
{
    if (dialoghost)
        dialoghost->DialogPaintPolygon(xs, ys, n);
}

void ShellHost::DialogPaintPolygonTrans(const short* xs, const short* ys, int n, char level)
{
    if (dialoghost)
        dialoghost->DialogPaintPolygonTrans(xs, ys, n, level);
}

void ShellHost::DialogDrawString(const char* text, int x, int y)
{
    if (dialoghost)
        dialoghost->DialogDrawString(text, x, y);
}

void ShellHost::DialogDrawStringVert(const char* text, int x, int y)
{
    if (dialoghost)
        dialoghost->DialogDrawStringVert(text, x, y);
}

void ShellHost::DialogDrawPicture(int picture, int x1, int y1, int x2, int y2)
{
    if (dialoghost)
        dialoghost->DialogDrawPicture(picture, x1, y1, x2, y2);
}

void ShellHost::DialogSetClipping(int x1, int y1, int x2, int y2)
{
    if (dialoghost) {
        dialoghost->DialogSetClipping(x1, y1, x2, y2);
        return;
    }
    // Kept for the engine's read-back even without dialogs.
    if (x1 == 0 && x2 == 0)
        x1 = y1 = x2 = y2 = 0;
    // A rectangle with both x values zero counts as no clip: (0, 5, 0, 40) is stored as four
    // zeros.
    dialogclip[0] = x1, dialogclip[1] = y1, dialogclip[2] = x2, dialogclip[3] = y2;
}

void ShellHost::DialogSetMouseCanRepeat()
{
    if (dialoghost)
        dialoghost->DialogSetMouseCanRepeat();
}


void ShellHost::DialogGetClipping(int* x1, int* y1, int* x2, int* y2)
{
    if (dialoghost)
        dialoghost->DialogGetClipping(x1, y1, x2, y2);
    else
        *x1 = dialogclip[0], *y1 = dialogclip[1], *x2 = dialogclip[2], *y2 = dialogclip[3];
}

void ShellHost::GetMousePos(int* x, int* y)
{
    *x = *y = 0;
    // The interface task's device, whichever task asks.
    const int device = InterfaceGrDevice();
    if (device >= 10) {
        if (dialoghost)
            dialoghost->DialogGetMousePos(x, y);
    } else if (SecWinBase* w = SecWindow(device)) {
        // Zeroed again, because the window may have written to x or y before reporting the
        // position unknown.
        if (!w->GetLocalMouse(x, y))
            *x = *y = 0;
    }
}

// Not constinit: the silent host records the task that makes it as the main
// one, here the program's start-up.
Seam<ShellHost> macApp("application host");
namespace {
// Stands after macApp so that the seam is constructed before it is enrolled.
const SeamEnrolment hostenrolment(macApp);
} // namespace
