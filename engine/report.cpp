/*
 * Turns printf-style calls into output on four routes: dialogs through ask, log text through
 * macApp, monitor lines through wrkwrites, and escape-coded lines straight to stdout. Menus are
 * null-terminated arrays of heap strings with two heading slots in front; a new function allocates
 * one, the push functions copy texts into it, and the free function of the same kind releases it.
 * A fatal exit passes through a replaceable hook before the process ends.
 */
#include "engine/report.h"
#include "engine/seam.h"

#include "engine/callbacks.h"
#include "engine/cinterface.h"
#include "engine/population.h"
#include "engine/shellhost.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Holds 1 while ask or menu is inside a dialog call. It is a flag and not a count, and atomic so
// that other threads can read it.
std::atomic<char> adialogisrunning{0};

namespace {

// Texts are formatted per call: reports from two tasks never share a buffer,
// and a long text is kept whole.
std::string without_marks(const char* format, va_list ap)
{
    // Dialog text loses its emphasis marks here; muwritef is the route that turns them into a
    // change of attribute.
    std::string s = kv_vformat(format, ap);
    s.erase(std::remove(s.begin(), s.end(), EMPHASISMARK), s.end());
    return s;
}

int ask(int (*entry)(const char*, const char*), const char* help, const char* format, va_list ap)
{
    adialogisrunning = 1;
    const std::string text = without_marks(format, ap);
    const int r = entry(text.c_str(), help);
    adialogisrunning = 0;
    return r;
}

// Null becomes an empty string, so a missing title or subtitle still fills its slot. freemenu
// stops at the first null and would otherwise miss the entries behind it.
char* dupstr(const char* s)
{
    return strdup(s ? s : "");
}

// Bit 0x02000000 adds blinking. Alone it also gives reverse video, while other positive values
// give bold, negative ones underline and 0 plain text: 0x02000001 blinks in bold. The closing
// reset keeps the style from running into the next line.
void terminal_line(int attribute, const std::string& text)
{
    if (attribute & 0x02000000)
        printf("%c[5m", 27);
    if (attribute == 0x02000000)
        printf("%c[7m", 27);
    else if (attribute > 0)
        printf("%c[1m", 27);
    else if (attribute < 0)
        printf("%c[4m", 27);
    printf("%s%c[0m\n", text.c_str(), 27);
}

void toolbarset(const int* enabled, int count, const char* t1, const char* t2, const char* t3, const char* t4,
                const char* t5, const char* t6)
{
    // Buttons not listed stay 0, so each call sets the complete state. The listed numbers index
    // this array and must stay below 16.
    char enables[16] = {};
    for (int i = 0; i < count; ++i)
        enables[enabled[i]] = 1;
    const char* texts[6] = {t1, t2, t3, t4, t5, t6};
    settoolbarstate(enables, texts);
}

} // namespace

void setbusystate(const char* t1, const char* t2, const char* t3, const char* t4, const char* t5, const char* t6)
{
    static const int busy[] = {4, 5, 6};
    toolbarset(busy, 3, t1, t2, t3, t4, t5, t6);
}

void setreadystate(const char* t1, const char* t2, const char* t3, const char* t4, const char* t5, const char* t6)
{
    static const int ready[] = {0, 3, 4, 5, 6};
    toolbarset(ready, 5, t1, t2, t3, t4, t5, t6);
}

int message(int, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    const int r = ask(winmsg, nullptr, format, ap);
    va_end(ap);
    return r;
}

int message(const char* helppage, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    const int r = ask(winmsg, helppage, format, ap);
    va_end(ap);
    return r;
}

int yesno(int, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    const int r = ask(winyn, nullptr, format, ap);
    va_end(ap);
    return r;
}

int yesno(const char* helppage, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    const int r = ask(winyn, helppage, format, ap);
    va_end(ap);
    return r;
}

namespace {
std::atomic<bool> defaultno{false};
}

int yesnodefaultno(const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    // Raised before ask because questiondefaultsno is meant to be read while winyn runs, and
    // lowered afterwards so that a later plain yesno does not inherit it.
    defaultno = true;
    const int r = ask(winyn, nullptr, format, ap);
    defaultno = false;
    va_end(ap);
    return r;
}

bool questiondefaultsno()
{
    return defaultno;
}

int menu(menulist list)
{
    adialogisrunning = 1;
    const int r = winmenu(list);
    adialogisrunning = 0;
    return r;
}

namespace {
void vcwritef(uint32_t attribute, const char* format, va_list ap)
{
    if (Fastabortrequested)
        return;
    const std::string s = kv_vformat(format, ap);
    // The finished text goes in as an argument, so a percent sign in it is not taken for a format
    // a second time.
    macApp->AppendTextF(attribute, "%s", s.c_str());
}
} // namespace

void cwritef(uint32_t attribute, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    vcwritef(attribute, format, ap);
    va_end(ap);
}

void cwritef(loglevel level, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    vcwritef(levelattribute(level), format, ap);
    va_end(ap);
}

void wrkwritef(const char* format, ...)
{
    // The monitor follows the engine's own task: jobs run side by side
    // would interleave their lines.
    if (!monitoravailable || insidesidejob())
        return;
    va_list ap;
    va_start(ap, format);
    const std::string s = kv_vformat(format, ap);
    va_end(ap);
    wrkwrites(s.c_str());
}

menulist newmenu(const char* title, const char* subtitle)
{
    // Two headings, up to 32 entries and the closing null make 35 slots; calloc supplies the null.
    menulist list = static_cast<menulist>(calloc(35, sizeof(char*)));
    if (!list)
        return nullptr;
    list[0] = dupstr(title);
    list[1] = dupstr(subtitle);
    return list;
}

menulist newmenudyn(const char* title, const char* subtitle, uint16_t n)
{
    // Small menus keep the room of newmenu: n = 5 gives 35 slots, n = 100 gives 103.
    const size_t entries = size_t(std::max<int>(n, 32)) + 3;
    menulist list = static_cast<menulist>(calloc(entries, sizeof(char*)));
    if (!list)
        return nullptr;
    list[0] = dupstr(title);
    list[1] = dupstr(subtitle);
    return list;
}

int pushonemenu(menulist list, uint16_t i, const char* text)
{
    // The slot's old text is freed first, so an entry can be replaced. A null text ends the menu
    // at this entry for freemenu. The index must leave the last slot of the list free for the
    // closing null.
    free(list[2 + i]);
    list[2 + i] = text ? strdup(text) : nullptr;
    return 1;
}

int pushmenus(menulist list, ...)
{
    va_list ap;
    va_start(ap, list);
    // The texts end with a null pointer unless exactly 32 are passed; then the loop stops by
    // itself and slot 34 keeps its null from calloc.
    for (int n = 0; n < 32; ++n) {
        const char* text = va_arg(ap, const char*);
        if (!text) {
            list[2 + n] = nullptr;
            break;
        }
        list[2 + n] = strdup(text);
    }
    va_end(ap);
    return 1;
}

void freemenu(menulist list)
{
    if (!list)
        return;
    for (int i = 0; list[i]; ++i)
        free(list[i]);
    free(list);
}

menulist newhmenu()
{
    // Both heading slots stay null here, unlike in newmenu, which is why this kind of list needs
    // freehmenu: freemenu would stop at slot 0 and free no entry.
    return static_cast<menulist>(calloc(35, sizeof(char*)));
}

int pushhmenus(menulist list, ...)
{
    va_list ap;
    va_start(ap, list);
    for (int n = 0; n < 28; ++n) {
        const int key = va_arg(ap, int);
        // The text is fetched before the key is tested, so the end of the arguments must be a full
        // pair, a zero key followed by a pointer.
        const char* text = va_arg(ap, const char*);
        if (key == 0 || !text) {
            list[2 + n] = nullptr;
            break;
        }
        list[2 + n] = strdup(text);
    }
    va_end(ap);
    return 1;
}

void freehmenu(menulist list)
{
    if (!list)
        return;
    free(list[0]);
    free(list[1]);
    // Entries start at slot 2, and the search for the closing null begins there because the
    // headings may be null.
    for (int i = 2; i < 32 && list[i]; ++i)
        free(list[i]);
    free(list);
}

int writef(int, int, int attribute, int, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    const std::string s = kv_vformat(format, ap);
    va_end(ap);
    // Goes directly to stdout, so a requested fast abort does not silence it as it does cwritef.
    terminal_line(attribute, s);
    return 0;
}

int gwritef(int, int, int attribute, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    const std::string s = kv_vformat(format, ap);
    va_end(ap);
    terminal_line(attribute, s);
    return 0;
}

void writes(int, int, int attribute, int, const char* text)
{
    cwritef(uint32_t(attribute), "%s", text);
}

int muwritef(int, int, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    const std::string s = kv_vformat(format, ap);
    va_end(ap);
    uint32_t attribute = LOGBLACK;
    size_t start = 0;
    // Each mark ends a piece and flips the emphasis bit for the next one. With marks around b in
    // "a b c", a is written normally, b emphasised and c normally again. Text without a mark is
    // one piece, and a leading mark yields an empty first piece.
    for (;;) {
        const size_t mark = s.find(EMPHASISMARK, start);
        const std::string piece = s.substr(start, mark == std::string::npos ? std::string::npos : mark - start);
        cwritef(attribute, "%s", piece.c_str());
        if (mark == std::string::npos)
            break;
        attribute ^= LOGEMPHASIS;
        start = mark + 1;
    }
    fflush(stdout);
    return 0;
}

int browsefolder(char* result, size_t size, const char* title, const char* msg)
{
    std::string path;
    // A size of 0 has to be refused before size - 1 is formed, which would wrap to a huge length.
    // The result is left untouched when 1 is returned.
    if (macApp->ShowFolderDialog(path, title, msg) != 0 || size == 0)
        return 1;
    // A path longer than the buffer is cut to leave room for the closing zero: size 10 keeps 9
    // bytes.
    const size_t n = std::min(path.size(), size - 1);
    memcpy(result, path.data(), n);
    result[n] = 0;
    return 0;
}

signed char GetKeyModificator()
{
    return static_cast<signed char>(macApp->GetModificator(0));
}

void initmainthread() {}

namespace {
// constinit has the seam ready before any dynamic initialiser runs, so the enrolment below finds
// it built.
constinit Seam<FatalExitHooks> fatalexitseam("fatal exit");
const SeamEnrolment fatalexitseamenrolment(fatalexitseam);
} // namespace

FatalExitHooks& fatalexithooks() { return fatalexitseam.get(); }
void setfatalexithooks(FatalExitHooks* hooks) { fatalexitseam.set(hooks); }

void fatalexit(int status)
{
    // The hook runs first and may end the process in its own way; if it returns, exit still does,
    // so callers can rely on not getting control back.
    fatalexithooks().fatalexit(status);
    exit(status);
}
