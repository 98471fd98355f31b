// The file and folder choosers of the application object. None of them
// changes the working directory (other tasks resolve paths against it); the
// next chooser opens where the last one left off. Windows belong to the main
// task: a worker's call is handed to it and waits for the answer.
#include "platform/dialogs.h"
#include "shell/vorsttextwin.h"

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t kTextMax = 255;
constexpr size_t kPathMax = 1023;

// At most n bytes, never cutting a UTF-8 character.
std::string cut(const char* text, size_t n)
{
    std::string s = text ? text : "";
    if (s.size() <= n)
        return s;
    size_t end = n;
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80)
        --end;
    return s.substr(0, end);
}

// A folder the program can enter (list and open files in).
bool enterable(const std::string& folder)
{
    struct stat st;
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(folder.c_str(), X_OK) == 0;
}

std::string parentfolder(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : slash == 0 ? std::string("/") : path.substr(0, slash);
}

kvp::FileChoice choicefor(const CVorstTextWin& app, const char* title, const char* fallback, const char* msg)
{
    kvp::FileChoice choice;
    choice.title = cut(title ? title : fallback, kTextMax);
    choice.message = cut(msg, kTextMax);
    choice.folder = app.lastchooserfolder;
    return choice;
}

// Takes a chosen path: 0, or 1 with a log line when its folder cannot be entered.
int take(CVorstTextWin& app, const std::string& chosen, const std::string& folder, std::string& path)
{
    if (!enterable(folder)) {
        app.AppendTextF(loglevel::note, "Directory N/A %s\r", folder.c_str());
        return 1;
    }
    app.lastchooserfolder = folder;
    path = chosen.substr(0, kPathMax);
    return 0;
}

} // namespace

int CVorstTextWin::ShowOpenDialog(std::string& path, const char* title, const char* msg, char packages)
{
    if (!IsMainTask())
        return OnMainTask([&] { return ShowOpenDialog(path, title, msg, packages); });
    kvp::FileChoice choice = choicefor(*this, title, "Choose a file to open", msg);
    std::vector<std::string> chosen;
    if (!kvp::dialogs().openFiles(choice, chosen) || chosen.empty())
        return 1;
    return take(*this, chosen.front(), parentfolder(chosen.front()), path);
}

int CVorstTextWin::ShowOpenDialogMul(std::vector<std::string>& paths, const char* title, const char* msg, char flag)
{
    if (!IsMainTask())
        return OnMainTask([&] { return ShowOpenDialogMul(paths, title, msg, flag); });
    const size_t maximum = std::max<size_t>(1, static_cast<unsigned char>(flag));
    kvp::FileChoice choice = choicefor(*this, title, "Choose a file to open", msg);
    choice.multiple = true;
    std::vector<std::string> chosen;
    if (!kvp::dialogs().openFiles(choice, chosen) || chosen.empty())
        return 1;
    paths.clear();
    int unreachable = 0;
    for (const std::string& file : chosen) {
        if (paths.size() == maximum && enterable(parentfolder(file))) {
            ShowMessage("Too many files\rSome will be ignored", nullptr);
            break;
        }
        std::string path;
        if (take(*this, file, parentfolder(file), path) != 0)
            ++unreachable;
        else
            paths.push_back(path);
    }
    return unreachable;
}

int CVorstTextWin::ShowSaveDialog(std::string& path, const char* title, const char* msg)
{
    if (!IsMainTask())
        return OnMainTask([&] { return ShowSaveDialog(path, title, msg); });
    kvp::FileChoice choice = choicefor(*this, title, "Name file to save", msg);
    // "*.ext" offers that kind of file; any other text is the proposed name.
    if (path.size() > 2 && path.compare(0, 2, "*.") == 0 && path.find('/') == std::string::npos) {
        choice.filter = path;
        choice.suffix = path.substr(2);
    } else if (path.find('/') != std::string::npos) {
        choice.folder = parentfolder(path);
        choice.name = path.substr(path.rfind('/') + 1);
    } else {
        choice.name = path;
    }
    std::string chosen;
    if (!kvp::dialogs().saveFile(choice, chosen) || chosen.empty())
        return 1;
    return take(*this, chosen, parentfolder(chosen), path);
}

int CVorstTextWin::ShowFolderDialog(std::string& path, const char* title, const char* msg)
{
    if (!IsMainTask())
        return OnMainTask([&] { return ShowFolderDialog(path, title, msg); });
    kvp::FileChoice choice = choicefor(*this, title, "Choose a folder", msg);
    std::string chosen;
    if (!kvp::dialogs().chooseFolder(choice, chosen) || chosen.empty())
        return 1;
    return take(*this, chosen, chosen, path);
}

int CVorstTextWin::OpenFileDialog(std::string& path)
{
    return ShowOpenDialog(path, "Kestrivale", "Choose a file to open", 0) != 0 ? 1 : 0;
}
