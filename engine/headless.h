// The headless user interface: the log goes to standard output (and a file),
// messages and questions to standard error, and answers come from a script.
// The command-line program and the tests both use it.
#pragma once

#include "engine/shellhost.h"

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

class HeadlessHost : public ShellHost {
public:
    struct Asked {
        std::string kind;  // "message", "yesno", "menu", "text", "params", "choice", "open", "save", "folder"
        std::string text;
        std::string help;
    };

    HeadlessHost();
    ~HeadlessHost() override;

    // Where the log goes; null silences that side.
    void SetLogStream(FILE* stream, bool ansi) { logstream = stream, logansi = ansi; }
    bool OpenLogFile(const char* path);
    void SetReportStream(FILE* stream) { reportstream = stream; }
    // Keep the log text in memory (tests).
    void CaptureLog(bool on) { capturelog = on; }

    void AppendText(uint32_t attribute, const char* text) override;
    int ShowYesNo(const char* text, const char* help) override;
    int ShowMessage(const char* text, const char* help) override;
    int ShowMenus(menulist list) override;
    std::string ShowGetText(const char* prompt, const char* initial) override;
    int ShowClusteringBox(char flag) override;
    // No worker task: the job and its end run on the calling thread.
    void RunThreadCall(char code, int job, void* data) override;
    char ShowEditParams(const char* title, char flag, char** labels, char** values, char** helps, char flag2,
                        const char* text, char** texts, const char* text2, char* text3) override;
    int ShowAskXY(int minx, int maxx, int miny, int maxy, int* x, int* y) override;
    int ShowOpenDialog(std::string& path, const char* title, const char* msg, char packages) override;
    int ShowOpenDialogMul(std::vector<std::string>& paths, const char* title, const char* msg, char flag) override;
    int ShowSaveDialog(std::string& path, const char* title, const char* msg) override;
    int ShowFolderDialog(std::string& path, const char* title, const char* msg) override;

    // Scripted answers, used in order; when a queue is empty the default applies.
    std::deque<int> yesnoanswers;
    int yesnodefault = 0;
    std::deque<int> menuanswers;
    int menudefault = 0;
    // A menu shown again while it is still open (the loop of a user menu)
    // is closed (-1), with the menus it opened: a scripted run answers each
    // menu once instead of for ever.
    bool menusclose = false;
    std::deque<std::string> textanswers;  // an empty queue cancels the prompt
    std::deque<int> choiceanswers;
    int choicedefault = 0;
    std::deque<std::string> fileanswers;  // paths for open, save and folder choosers
    char editparamsresult = 1;
    int askx = 0, asky = 0;

    std::vector<Asked> asked;
    std::string log;  // captured log text
    std::string lastmessage;

private:
    void report(const char* kind, const std::string& text, const std::string& answer);
    int nextint(std::deque<int>& q, int def);
    bool nextfile(std::string& path);

    FILE* logstream;
    bool logansi;
    FILE* logfile = nullptr;
    FILE* reportstream;
    bool capturelog = false;
    bool atlinestart = true;
    std::vector<menulist> openmenus;
};
