// Reporting helpers: message boxes, yes/no questions, menus and log lines,
// callable from any task.
#pragma once

#include <atomic>
#include <cstdint>

typedef char** menulist;

// The byte that marks an emphasised stretch inside a text.
constexpr char EMPHASISMARK = char(0xE6);

// Log attribute words: colour 0x00BBGGRR in the low three bytes, style flags above.
constexpr uint32_t LOGBLACK = 0x00000000;
constexpr uint32_t LOGEMPHASIS = 0x01000000;
constexpr uint32_t LOGRED = 0x000000FF;
constexpr uint32_t LOGDARKRED = 0x0000007F;
constexpr uint32_t LOGDARKGREEN = 0x00007F00;
constexpr uint32_t LOGTEAL = 0x007F7F00;
constexpr uint32_t LOGGREY = 0x00B0B0B0;
constexpr uint32_t LOGPURPLE = 0x017F007F;
constexpr uint32_t LOGBLUE = 0x01FF0000;

// What a log line reports. Writers say the level; levelattribute alone decides how each looks,
// so that every failure reads alike whoever wrote it.
enum class loglevel : uint8_t { error, warning, note };
constexpr uint32_t levelattribute(loglevel level)
{
    switch (level) {
    case loglevel::error: return LOGRED | LOGEMPHASIS;
    case loglevel::warning: return LOGRED;
    case loglevel::note: break;
    }
    return LOGBLACK;
}

// 1 while message, yesno or menu waits for the user.
extern std::atomic<char> adialogisrunning;

int message(int unused, const char* format, ...) __attribute__((format(printf, 2, 3)));
int message(const char* helppage, const char* format, ...) __attribute__((format(printf, 2, 3)));
int yesno(int unused, const char* format, ...) __attribute__((format(printf, 2, 3)));
int yesno(const char* helppage, const char* format, ...) __attribute__((format(printf, 2, 3)));
// A question whose safe answer is No: Return answers No in a window.
int yesnodefaultno(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Whether the question now asked has No as its default answer.
bool questiondefaultsno();
int menu(menulist list);
void cwritef(uint32_t attribute, const char* format, ...) __attribute__((format(printf, 2, 3)));
void cwritef(loglevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void wrkwritef(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Menu lists: entry 0 the title, 1 the subtitle, items from 2 on, ended by null.
menulist newmenu(const char* title, const char* subtitle);
menulist newmenudyn(const char* title, const char* subtitle, uint16_t n);
int pushonemenu(menulist list, uint16_t i, const char* text);
// Copies the texts up to a null argument into items 0, 1, ...; at most 32.
int pushmenus(menulist list, ...);
void freemenu(menulist list);
menulist newhmenu();
// Takes (key, text) pairs up to a pair whose key is 0 or text null; at most 28.
int pushhmenus(menulist list, ...);
void freehmenu(menulist list);

// The class-marker analysis' two toolbar sets (running, ready), with its six texts.
void setbusystate(const char* t1, const char* t2, const char* t3, const char* t4, const char* t5, const char* t6);
void setreadystate(const char* t1, const char* t2, const char* t3, const char* t4, const char* t5, const char* t6);

// Terminal writers with ANSI attribute codes.
int writef(int x, int y, int attribute, int unused, const char* format, ...) __attribute__((format(printf, 5, 6)));
int gwritef(int x, int y, int attribute, const char* format, ...) __attribute__((format(printf, 4, 5)));
void writes(int x, int y, int attribute, int unused, const char* text);
// Log text in which each emphasis mark toggles emphasis.
int muwritef(int x, int y, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Folder chooser: 0 when a folder was chosen (its path written, at most size - 1 bytes), else 1.
int browsefolder(char* result, size_t size, const char* title, const char* msg);
signed char GetKeyModificator();
void initmainthread();

// Ends the program after a fatal condition (memory running out while a run
// is built, a broken prototype) with the status given. A front end may
// install its own ending, which must not return.
[[noreturn]] void fatalexit(int status);
class FatalExitHooks {
public:
    virtual ~FatalExitHooks() = default;
    // Returning lets fatalexit end the program with the status.
    virtual void fatalexit(int status) { (void)status; }
};
FatalExitHooks& fatalexithooks();
void setfatalexithooks(FatalExitHooks* hooks);
