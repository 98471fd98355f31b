/*
 * Answers the shell's dialogs from queues and writes its log as plain or coloured text. Each
 * dialog call is first recorded in asked; questions then take the front of their queue or a
 * default, so answers must be queued in the order the calls come. Open, save and folder choosers
 * share one queue. Yes/no questions, messages, menus and text prompts are also echoed through
 * report. AppendText is a separate path that sends one text to memory, file and stream, with
 * atlinestart telling the next call whether a line is still open.
 */
#include "engine/headless.h"

#include "engine/cinterface.h"
#include "engine/safefile.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace {
// Message texts use CR as a line break; a terminal wants LF.
std::string crtolf(const char* text)
{
    std::string s = text ? text : "";
    for (char& c : s)
        if (c == '\r')
            c = '\n';
    // Trailing breaks go because report ends the line itself: "Save?\r\r" becomes "Save?".
    while (!s.empty() && s.back() == '\n')
        s.pop_back();
    return s;
}
} // namespace

HeadlessHost::HeadlessHost() : logstream(stdout), logansi(isatty(1)), reportstream(stderr) {}

HeadlessHost::~HeadlessHost()
{
    // Only the file from OpenLogFile is owned; the log and report streams belong to others and
    // stay open.
    if (logfile)
        fclose(logfile);
}

bool HeadlessHost::OpenLogFile(const char* path)
{
    // One log file at a time. If the new one cannot be opened, logfile is null and AppendText
    // skips that side.
    if (logfile)
        fclose(logfile);
    // A stream the program was given (/dev/stdout) is joined, not started over.
    logfile = writtenthrough(path) ? openthrough(path, "w") : fopen(path, "w");
    return logfile != nullptr;
}

void HeadlessHost::AppendText(uint32_t attribute, const char* text)
{
    if (!text || !*text)
        return;
    // A text that begins with CR replaces the last line: a progress line.
    const bool replace = text[0] == '\r';
    if (replace)
        ++text;
    // The captured text lacks the leading CR, so successive progress lines are all kept.
    if (capturelog)
        log += text;
    if (logfile) {
        // A file cannot take back a line, so a progress line starts a new one unless the last line
        // was already ended.
        if (replace && !atlinestart)
            fputc('\n', logfile);
        fputs(text, logfile);
        fflush(logfile);
    }
    if (logstream) {
        // The low 24 bits are the colour with red in the lowest byte, and bit 24 is bold:
        // 0x100007F gives bold with red 127, green 0, blue 0. Zero in all these bits leaves the
        // terminal's own style.
        const bool ansi = logansi && (attribute & 0x01FFFFFF) != 0;
        // A terminal returns to the line start and erases the line; other streams get a line break
        // instead.
        if (replace)
            fputs(logansi ? "\r\033[K" : (atlinestart ? "" : "\n"), logstream);
        if (ansi) {
            if (attribute & 0x01000000)
                fputs("\033[1m", logstream);
            if (attribute & 0x00FFFFFF)
                fprintf(logstream, "\033[38;2;%u;%u;%um", attribute & 0xFF, (attribute >> 8) & 0xFF,
                        (attribute >> 16) & 0xFF);
        }
        fputs(text, logstream);
        if (ansi)
            fputs("\033[0m", logstream);
        fflush(logstream);
    }
    atlinestart = text[strlen(text) - 1] == '\n';
}

void HeadlessHost::report(const char* kind, const std::string& text, const std::string& answer)
{
    if (!reportstream)
        return;
    if (answer.empty())
        fprintf(reportstream, "%s\n", text.c_str());
    else
        fprintf(reportstream, "%s [%s: %s]\n", text.c_str(), kind, answer.c_str());
    fflush(reportstream);
}

int HeadlessHost::nextint(std::deque<int>& q, int def)
{
    if (q.empty())
        return def;
    const int v = q.front();
    q.pop_front();
    return v;
}

bool HeadlessHost::nextfile(std::string& path)
{
    if (fileanswers.empty())
        return false;
    path = fileanswers.front();
    fileanswers.pop_front();
    return true;
}

int HeadlessHost::ShowYesNo(const char* text, const char* help)
{
    const std::string t = crtolf(text);
    asked.push_back({"yesno", t, help ? help : ""});
    const int a = nextint(yesnoanswers, yesnodefault);
    report("answered", t, a ? "yes" : "no");
    return a;
}

int HeadlessHost::ShowMessage(const char* text, const char* help)
{
    const std::string t = crtolf(text);
    asked.push_back({"message", t, help ? help : ""});
    lastmessage = t;
    report("message", t, "");
    return 0;
}

int HeadlessHost::ShowMenus(menulist list)
{
    std::string t;
    int items = 0;
    if (list) {
        t = kv_format("%s%s%s", list[0] ? list[0] : "", list[1] && *list[1] ? " - " : "", list[1] ? list[1] : "");
        // Entries 0 and 1 are the heading; the items start at entry 2 and end at a null pointer.
        while (list[2 + items])
            ++items;
    }
    asked.push_back({"menu", t, ""});
    if (menusclose && list) {
        const auto open = std::find(openmenus.begin(), openmenus.end(), list);
        if (open != openmenus.end()) {
            // Closing a menu also closes those opened after it: with A and B open, showing A again
            // empties the list. No queued answer is used up.
            openmenus.erase(open, openmenus.end());
            report("menu", t, "closed");
            return -1;
        }
        openmenus.push_back(list);
    }
    int a = nextint(menuanswers, menudefault);
    // An answer past the end selects the last item, so 9 in a menu of 4 gives 3. A negative answer
    // passes through as no choice.
    if (a >= items)
        a = items > 0 ? items - 1 : -1;
    report("chose", t, a >= 0 && list ? list[2 + a] : "nothing");
    return a;
}

std::string HeadlessHost::ShowGetText(const char* prompt, const char* initial)
{
    asked.push_back({"text", crtolf(prompt), ""});
    if (textanswers.empty()) {
        // The returned text alone cannot show a cancelled prompt, so the flag must be read as
        // well.
        gettextcancelled = true;
        report("answered", crtolf(prompt), "cancelled");
        return initial ? initial : "";
    }
    gettextcancelled = false;
    std::string a = textanswers.front();
    textanswers.pop_front();
    report("answered", crtolf(prompt), a);
    return a;
}

void HeadlessHost::RunThreadCall(char, int job, void* data)
{
    // The end call relies on the job being finished, so the order matters; both are done when this
    // returns.
    threadcall(job, data);
    threadcallend(job, data);
}

int HeadlessHost::ShowClusteringBox(char)
{
    asked.push_back({"choice", "analysis", ""});
    return nextint(choiceanswers, choicedefault);
}

char HeadlessHost::ShowEditParams(const char* title, char, char**, char**, char**, char, const char*, char**,
                                  const char*, char*)
{
    asked.push_back({"params", title ? title : "", ""});
    // The values are left as they came; only the scripted result is given back.
    return editparamsresult;
}

int HeadlessHost::ShowAskXY(int, int, int, int, int* x, int* y)
{
    asked.push_back({"askxy", "", ""});
    *x = askx, *y = asky;
    // The coordinates are stored even when the answer is 0, and the limits passed in are not
    // applied.
    return askx > 0 ? 1 : 0;
}

int HeadlessHost::ShowOpenDialog(std::string& path, const char* title, const char*, char)
{
    asked.push_back({"open", title ? title : "", ""});
    // The choosers answer 0 for a chosen path and 1 for a cancelled one, which leaves path
    // unchanged.
    return nextfile(path) ? 0 : 1;
}

int HeadlessHost::ShowOpenDialogMul(std::vector<std::string>& paths, const char* title, const char*, char)
{
    asked.push_back({"open", title ? title : "", ""});
    paths.clear();
    std::string p;
    // Takes the whole queue, so a chooser shown later finds no path unless more are added.
    while (nextfile(p))
        paths.push_back(p);
    return paths.empty() ? 1 : 0;
}

int HeadlessHost::ShowSaveDialog(std::string& path, const char* title, const char*)
{
    asked.push_back({"save", title ? title : "", ""});
    return nextfile(path) ? 0 : 1;
}

int HeadlessHost::ShowFolderDialog(std::string& path, const char* title, const char*)
{
    asked.push_back({"folder", title ? title : "", ""});
    return nextfile(path) ? 0 : 1;
}
