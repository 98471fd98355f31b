// Help pages from the Help folder shipped beside the program, and showing
// files in the file manager.
#include "platform/desktop.h"
#include "platform/dialogs.h"
#include "shell/startargs.h"
#include "shell/vorsttextwin.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr int kNotFound = -43;
// Where the help pages live, in the application's folder (and, as file
// addresses, the base of the online help too: there is no help web site).
constexpr char kHelpFolder[] = "Help/";

// The page's file when it lies inside the folder and exists; empty otherwise.
std::string pagefile(const std::string& folder, const std::string& page)
{
    std::error_code error;
    const fs::path root = fs::canonical(folder, error);
    if (error || page.empty())
        return std::string();
    const fs::path file = fs::weakly_canonical(root / fs::path(page).relative_path(), error);
    if (error || !fs::is_regular_file(file, error))
        return std::string();
    // Whatever the page says (".." or links), it must stay inside the folder.
    const auto mismatch = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    if (mismatch.first != root.end())
        return std::string();
    return file.string();
}

// The page's file, or -43 with a log line (and, for a missing page, a notice in the help window).
int findpage(CVorstTextWin& app, const std::string& page, std::string& file)
{
    const std::string folder = app.HelpFolder();
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        app.AppendTextF(loglevel::warning, "*** Warning : The help pages are not installed in %s\n", folder.c_str());
        return kNotFound;
    }
    file = pagefile(folder, page);
    if (file.empty()) {
        app.AppendTextF(loglevel::warning, "*** Warning : Help page not installed: %s\n", page.c_str());
        kvp::helpViewer().showNotice(folder, "This help page is not installed: " + page);
        return kNotFound;
    }
    return 0;
}

} // namespace

std::string CVorstTextWin::HelpFolder() const { return apppath + kHelpFolder; }

int CVorstTextWin::RegisterMyHelpBook()
{
    std::error_code error;
    if (fs::is_directory(HelpFolder(), error))
        return 0;
    AppendTextF(loglevel::warning, "*** Warning : The help pages are not installed in %s\n", HelpFolder().c_str());
    return kNotFound;
}

int CVorstTextWin::GoToMyHelpPage(const std::string& page, const std::string& anchor)
{
    std::string file;
    const int status = findpage(*this, page, file);
    if (status == 0)
        kvp::helpViewer().showPage(HelpFolder(), file, anchor);
    return status;
}

void CVorstTextWin::ShowHelpPage(const char* text)
{
    if (!IsMainTask()) {
        const std::string copy = text ? text : "";
        OnMainTask([&] { ShowHelpPage(copy.c_str()); });
        return;
    }
    std::string page = text && *text ? text : "index.htm";
    std::string anchor;
    const size_t hash = page.find('#');
    if (hash != std::string::npos) {
        anchor = page.substr(hash + 1);
        page.erase(hash);
    }
    if (!useonlinehelp) {
        GoToMyHelpPage(page, anchor);
        return;
    }
    // There is no help web site: online help shows the same pages in the web browser.
    std::string file;
    if (findpage(*this, page, file) == 0)
        OpenWebPage(kvp::fileurl(file, anchor));
}

void CVorstTextWin::RevealFile(const char* path)
{
    if (!path || !*path)
        return;
    const std::string p = path;
    if (!IsMainTask()) {
        OnMainTask([&] { RevealFile(p.c_str()); });
        return;
    }
    const bool folder = p.back() == '/';
    // Without a file manager the user still learns where to look, however
    // late the opener gives up.
    const std::string where = folder || folderof(p).empty() ? p : folderof(p);
    // It may come from the opener's thread after the object is gone; the loop outlives it.
    auto failed = [this, l = loop, where] {
        l->post([this, where] {
            if (shellApp() == this)
                ShowMessage(kv_format("No file manager could be opened to show the folder\r%s", where.c_str()).c_str(),
                            nullptr);
        });
    };
    if (folder)
        kvp::desktop().showFolder(p, failed);
    else
        kvp::desktop().showItem(p, failed);
}
