// What the engine needs of the application object and its graph windows.
//
// The engine never talks to a windowing system. Its callback defaults forward
// to `macApp`, an object of this interface: the desktop shell implements it
// with real windows, the headless interface with standard output and
// scripted answers, and tests with recorders.
#pragma once

#include "engine/report.h"
#include "engine/seam.h"

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class individual;
class GADialogWindow;

typedef char** menulist;

// Operations of one graph window that the engine reaches.
class SecWinBase {
public:
    virtual ~SecWinBase() = default;
    virtual void WSetClipping(int x1, int y1, int x2, int y2) = 0;
    virtual void WGetClipping(int* x1, int* y1, int* x2, int* y2) = 0;
    virtual void SetMouseCanRepeat() {}
    virtual void AllocateWHwinsize(int, int) {}
    virtual void SetMinMaxWH(int minw, int minh, int maxw, int maxh, char flag, int menumode, const char* help) = 0;
    virtual void WSetFontStyle(char style) = 0;
    virtual void SetWinState(char show, char flag) = 0;
    virtual void GetWinWidHei(int* w, int* h) = 0;
    virtual void SetWinTitle(const char* title) = 0;
    // Re-allocates the offscreen image (main task only; a worker goes through RequestAllocateWH).
    virtual void AllocateWH(int w, int h) { (void)w, (void)h; }
    // The mouse position in the window's image coordinates; false when unknown.
    virtual bool GetLocalMouse(int* x, int* y) { (void)x, (void)y; return false; }
    // Redraws the window from its image (main task).
    virtual void Refresh() {}
    // The engine asked that the press being handled repeats while the button stays down.
    virtual bool MouseCanRepeat() const { return false; }
    virtual void ClearMouseCanRepeat() {}
    virtual bool IsWinVisible() const { return false; }
    // Shows or hides the window (any window, 0 included); a window shown
    // again opens at a free place.
    virtual void WSetVisible(char show) { SetWinState(show, 0); }
    // Shows the window where it was: the layout coming back after a load.
    virtual void WShowInPlace() { WSetVisible(1); }
    // Global bounds of the window frame (right and bottom excluded); false when unknown.
    virtual bool GetGlobalBounds(int* left, int* top, int* right, int* bottom)
    {
        (void)left, (void)top, (void)right, (void)bottom;
        return false;
    }
    virtual void SetGlobalBounds(int left, int top, int right, int bottom) { (void)left, (void)top, (void)right, (void)bottom; }
    // Clears the image to white and shows it (main task).
    virtual void WClearWindow() {}
    virtual void WRepaint() {}
    virtual void WTempAllocateOffScreen(unsigned w, unsigned h) = 0;
    virtual void ResetAllocateOffScreen() = 0;
    // Text on the window's image in the 10-point system font (width: first 255 characters).
    virtual void WDrawString(const char*, int, int) {}
    virtual void WDrawStringVert(const char*, int, int) {}
    virtual int WGetStringWidth(const char* text);
    // Queues stock interface picture 0..32 into the rectangle.
    virtual void WDrawPicture(int picture, int x1, int y1, int x2, int y2)
    {
        (void)picture, (void)x1, (void)y1, (void)x2, (void)y2;
    }
};

// The host of the dialog windows (graphics/dialoghost.h): the stack of modal
// dialogs, their modal loop and the drawing into the topmost dialog's image.
// The application object forwards its dialog operations to it. Window work
// runs on the main task; drawing and the mouse position from any task.
class DialogHostBase {
public:
    virtual ~DialogHostBase() = default;
    // Pushes a hidden window for the dialog: its device number (10 + depth), or -1.
    virtual int CreateDialogWindow(GADialogWindow* dialog) = 0;
    // Runs the dialog modally when it is the topmost one, then pops it: its result (0 otherwise).
    virtual int ShowDialogWindow(GADialogWindow* dialog) = 0;
    // Disposes of the dialog's own window; nothing when it has none.
    virtual void FreeDialogWindow(GADialogWindow* dialog) = 0;
    // Ends the topmost dialog's modal loop with the result ok.
    virtual void CloseDialogWindow(char ok) = 0;
    virtual void RepaintDialogWindow() = 0;
    virtual void BeginDrawDialogWindow() = 0;
    virtual void EndDrawDialogWindow() = 0;
    virtual void DialogSetResizable(char on) = 0;
    virtual void DialogSetMouseCanRepeat() = 0;
    virtual void DialogSetColor(uint32_t colour) = 0;
    virtual void DialogSetFillStyle(uint32_t colour, uint32_t style) = 0;
    virtual void DialogDrawLine(int x1, int y1, int x2, int y2) = 0;
    virtual void DialogDrawAntiLine(int x1, int y1, int x2, int y2, char width) = 0;
    virtual void DialogPaintRect(int x1, int y1, int x2, int y2) = 0;
    virtual void DialogPaintOval(int x1, int y1, int x2, int y2) = 0;
    virtual void DialogPaintPolygon(const short* xs, const short* ys, int n) = 0;
    virtual void DialogPaintPolygonTrans(const short* xs, const short* ys, int n, char level) = 0;
    virtual void DialogDrawString(const char* text, int x, int y) = 0;
    virtual void DialogDrawStringVert(const char* text, int x, int y) = 0;
    virtual void DialogDrawPicture(int picture, int x1, int y1, int x2, int y2) = 0;
    virtual void DialogSetClipping(int x1, int y1, int x2, int y2) = 0;
    virtual void DialogGetClipping(int* x1, int* y1, int* x2, int* y2) = 0;
    virtual int DialogStringWidth(const char* text) = 0;
    // The mouse in the topmost dialog's pixels.
    virtual void DialogGetMousePos(int* x, int* y) = 0;
};

// What the main window shows of the program's work: each state sets the tool
// buttons, the status text, the guidance lines and the application icon.
enum class RunState : int8_t {
    Toolbar = -1,      // the buttons as the class-marker analysis set them
    Waiting = 0,       // for data
    Initialising = 1,  // data being opened
    Stopped = 2,       // a solution is shown
    Running = 3,
    Stopping = 4,
    Viewing = 5,       // the population, one member at a time
    LoadedResult = 6,  // a result read from a file is shown
    DataLoaded = 7,
};

// No work going on and something (or nothing yet) to show: data may be opened.
constexpr bool atrest(RunState s)
{
    return s == RunState::Waiting || s == RunState::Stopped || s == RunState::LoadedResult ||
           s == RunState::DataLoaded;
}

class ShellHost {
public:
    ShellHost();
    virtual ~ShellHost() = default;

    // --- task identity and current graphic devices (shared by every host) ---
    void SetMainTask() { mainthread = std::this_thread::get_id(); }
    bool IsMainTask() const { return std::this_thread::get_id() == mainthread; }
    // The calling task's current device: 0..9 graph windows, 10+ the topmost dialog.
    void SetSecondaryPort(int number);
    int GetGrDevice() const;
    // The interface task's device, whichever task asks.
    int InterfaceGrDevice() const { return curportvorsta.load(); }
    // The graph window 0..9, or null (none, or no windows in this host).
    virtual SecWinBase* SecWindow(int) { return nullptr; }
    // The calling task's current graph window, or null for a dialog device.
    SecWinBase* CurrentSecWindow();

    // --- log ---
    // Appends printf-style text to the main log; the low three bytes of the
    // attribute are the colour 0x00BBGGRR, the top byte style flags.
    void AppendTextF(uint32_t attribute, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void AppendTextF(loglevel level, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void AppendTextV(uint32_t attribute, const char* format, va_list ap);
    virtual void AppendText(uint32_t attribute, const char* text) { (void)attribute, (void)text; }

    // --- messages, questions, choices ---
    virtual int ShowYesNo(const char* text, const char* help) { (void)text, (void)help; return 0; }
    virtual int ShowMessage(const char* text, const char* help) { (void)text, (void)help; return 0; }
    virtual int ShowMenus(menulist list) { (void)list; return -1; }
    // Returns the entered text; sets gettextcancelled when the prompt was cancelled.
    virtual std::string ShowGetText(const char* prompt, const char* initial);
    virtual int ShowClusteringBox(char flag) { (void)flag; return 255; }
    virtual char ShowEditParams(const char* title, char flag, char** labels, char** values, char** helps,
                                char flag2, const char* text, char** texts, const char* text2, char* text3);
    virtual int ShowAskXY(int minx, int maxx, int miny, int maxy, int* x, int* y);
    virtual void ShowHelpPage(const char* path) { (void)path; }
    // 0 when a file was chosen (its path written), else 1.
    virtual int ShowOpenDialog(std::string& path, const char* title, const char* msg, char packages);
    // 1 when cancelled, else the number of files that could not be reached.
    virtual int ShowOpenDialogMul(std::vector<std::string>& paths, const char* title, const char* msg, char flag);
    virtual int ShowSaveDialog(std::string& path, const char* title, const char* msg);
    virtual int ShowFolderDialog(std::string& path, const char* title, const char* msg);
    virtual int Ask4Color(uint32_t colour, uint32_t* result) { (void)colour, (void)result; return 0; }

    // --- files, clipboard ---
    virtual int ReadLocalFile(const char* name, char* buffer, long size);
    virtual int WriteLocalFile(const char* name, const char* buffer, long size);
    virtual void Txt2Clipboard(const char* text) { clipboard = text ? text : ""; }
    // Copies the clipboard text when 0 < length < size and returns the length; else size - 1.
    long Clipboard2Txt(char* buffer, long size);
    // The clipboard's text (the system clipboard in the desktop program).
    virtual std::string ClipboardText() { return clipboard; }
    // Bytes of text on the clipboard, 0 when it holds none.
    long ClipboardTextLength() { return long(ClipboardText().size()); }

    // --- run state and engine hand-offs ---
    virtual void SetState(RunState state) { runstate = state; }
    virtual int GetGGAState()
    {
        const RunState s = runstate;
        return s == RunState::Initialising || s == RunState::Running || s == RunState::Stopping;
    }
    // True while a run waits for the user's answer to one of its questions.
    virtual bool RunAsks() { return false; }
    virtual int PerformEvent(char force) { (void)force; return 0; }
    virtual int GraphDisplayRequest(individual* indi, int a, char b);
    virtual int GrSynchronizeCall(individual* indi, int a, void* data);
    virtual void EndOfPrepareInstance() {}
    virtual void StartAndOpenGGA(const char* path, char flag) { (void)path, (void)flag; }
    virtual int PopDisplayAsked(int count) { (void)count; return 0; }
    virtual void HandlePopInit(unsigned done, unsigned total) { (void)done, (void)total; }
    virtual void HandleCallback(char code, int32_t p1, int32_t p2);
    virtual int SetToolBarState(const char* enables, const char* const* helps) { (void)enables, (void)helps; return 0; }
    virtual void AddOneRecentMenu(const char* path) { (void)path; }
    virtual void RunThreadCall(char code, int job, void* data) { (void)code, (void)job, (void)data; }
    virtual int RunThreadProgress(int done, int total, char flag, const char* text) { (void)done, (void)total, (void)flag, (void)text; return 0; }
    virtual void TileAnimationQuickdraw(unsigned char, int, int, int, int, const float*) {}
    virtual void SetCursorStyle(int) {}
    virtual unsigned char GetModificator(char read) { (void)read; return modificator; }
    virtual void AttachVorstaTxt(void* view) { (void)view; }
    virtual void DettachVorstaTxt() {}
    virtual void AttachInfo(char present, char window) { infopresent = present, infowindow = window; }
    // Graph-window work that only the main task may do; from a worker the
    // application object hands it over and waits (the window's own operation
    // then runs on the main task). Without a shell nothing is handed over.
    virtual void RequestAllocateWH(int window, int width, int height);
    virtual void RequestWinTitle(int window, const char* title);
    // Presses in graph windows (main task): the graphics region around the
    // engine's mouse, key and resize calls; a press the shell then follows
    // (drags, drop, repeats, release); the hints a window's view draws.
    // The main task waits for the engine lock that a worker task holds: the
    // worker may itself be waiting for the main task (a graph display or a
    // question through the request slot), so the shell serves that meanwhile.
    virtual void WaitingForEngine() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
    virtual void EnterGrCrit() {}
    virtual void ExitGrCrit() {}
    virtual char GraphsLive() { return 0; }
    virtual void BeginPress(int window, int x, int y) { (void)window, (void)x, (void)y; }
    virtual void ShowClickHint(int window, const char* text) { (void)window, (void)text; }
    virtual std::vector<std::string> ClickHintLines(int window) { (void)window; return {}; }
    virtual std::vector<std::string> HoverHintLines(int window) { (void)window; return {}; }
    // The mouse moved over graph window `window` (-1 none) at (x, y) in its image coordinates.
    // front: the window is the active one.
    virtual void MouseMovedOver(int window, int x, int y, bool front) { (void)window, (void)x, (void)y, (void)front; }

    // --- dialog windows (graphics/gadialog.h) ---
    // The dialog host, when this host has one; without one no dialog opens.
    DialogHostBase* dialoghost = nullptr;
    // Create, show and free from any task: the desktop shell hands a worker's
    // call to the main task (requests 15, 16, 17) and waits.
    virtual int CreateDialogRequest(GADialogWindow* dialog);
    virtual int ShowDialogRequest(GADialogWindow* dialog);
    virtual void FreeDialogRequest(GADialogWindow* dialog);
    virtual void CloseDialogWindow(char ok);
    virtual void BeginDrawDialogWindow();
    virtual void EndDrawDialogWindow();
    virtual void DialogSetResizable(char on);

    // --- drawing on the current device ---
    // Graph windows 0..9 through SecWindow(); devices 10 and above through the
    // dialog operations below, which reach the dialog host (nothing without one).
    virtual void SecClear();
    virtual void SecRepaint();
    virtual int SecGetStringWidth(int device, const char* text);
    virtual void SecDrawString(const char* text, int x, int y);
    virtual void SecDrawStringVert(const char* text, int x, int y);
    virtual void RepaintDialogWindow();
    virtual void DialogSetColor(uint32_t colour);
    virtual void DialogSetFillStyle(uint32_t colour, uint32_t style);
    virtual void DialogDrawLine(int x1, int y1, int x2, int y2);
    virtual void DialogDrawAntiLine(int x1, int y1, int x2, int y2, char width);
    virtual void DialogPaintRect(int x1, int y1, int x2, int y2);
    virtual void DialogPaintOval(int x1, int y1, int x2, int y2);
    virtual void DialogPaintPolygon(const short* xs, const short* ys, int n);
    virtual void DialogPaintPolygonTrans(const short* xs, const short* ys, int n, char level);
    virtual void DialogDrawString(const char* text, int x, int y);
    virtual void DialogDrawStringVert(const char* text, int x, int y);
    // Stock picture 0..32 into the topmost dialog's image (the dialog host
    // composes it from stockpictures(), graphics/picsheet.h, within the dialog's clip).
    virtual void DialogDrawPicture(int picture, int x1, int y1, int x2, int y2);
    // Without a clip rectangle: four zeros.
    virtual void DialogSetClipping(int x1, int y1, int x2, int y2);
    virtual void DialogGetClipping(int* x1, int* y1, int* x2, int* y2);
    virtual void DialogSetMouseCanRepeat();
    // The mouse in local pixels of the interface task's current device (0, 0 when unknown).
    virtual void GetMousePos(int* x, int* y);
    virtual int ExportImage(char window, int x1, int y1, int x2, int y2) { (void)window, (void)x1, (void)y1, (void)x2, (void)y2; return 0; }
    virtual int ExportImageToDisk(char window, int x1, int y1, int x2, int y2, const char* path, int quality)
    {
        (void)window, (void)x1, (void)y1, (void)x2, (void)y2, (void)path, (void)quality;
        return 0;
    }
    // Draws stock interface picture 0..32 (check boxes, button faces, tabs, scroll-bar and slider
    // parts) into the rectangle of the device: queued for a graph window, drawn into a dialog.
    // Nothing until the application object has its picture sheet.
    virtual void InterDrawPicture(int device, int picture, int x1, int y1, int x2, int y2)
    {
        (void)device, (void)picture, (void)x1, (void)y1, (void)x2, (void)y2;
    }

    // Fields the engine reads.
    std::atomic<RunState> runstate{RunState::Waiting};
    char dialogtextstyle = 0;  // requested font style of dialog text: bit 0 bold, bit 1 italic
    bool gettextcancelled = false;
    std::string appfolder;          // folder that holds the application, ending with '/'
    std::atomic<char> reopenflag{0};
    char hoststartflag = 0;
    std::atomic<char> toolrunflag{0};
    unsigned char modificator = 0;
    char infopresent = 0, infowindow = 0;
    int32_t callbackp1 = 0, callbackp2 = 0;
    std::string clipboard;

protected:
    std::thread::id mainthread;
    std::atomic<int> curportvorsta{0};
    std::atomic<int> curportgga{0};
    int dialogclip[4] = {0, 0, 0, 0};  // without a dialog host
    std::mutex logmutex;  // the log's critical region
};

// The application object: a silent host until a program installs its own
// (the command line in its wiring, the desktop's application object when it
// is made); null puts the silent host back.
extern Seam<ShellHost> macApp;

// Formats printf-style into a string of any length.
std::string kv_vformat(const char* format, va_list ap);
std::string kv_format(const char* format, ...) __attribute__((format(printf, 1, 2)));
