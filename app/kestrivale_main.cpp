// kestrivale: the desktop application.
#include "platform/eventloop.h"
#include "platform/qtgraphics.h"
#include "shell/enginecalls.h"
#include "shell/engineapps.h"
#include "shell/startargs.h"
#include "shell/vorsttextwin.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

const char usage[] =
    "usage: kestrivale [--safe-mode] [FILE]\n"
    "  FILE          a data set (.csv) or project (.ksg, .ksp) to open at start\n"
    "  --safe-mode   offer to start without the saved settings and log\n";

// The program's path as started; through the system when started by name alone.
std::string programpath(const char* argv0)
{
    if (argv0 && strchr(argv0, '/'))
        return argv0;
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string(argv0 ? argv0 : "") : self.string();
}

} // namespace

int main(int argc, char** argv)
{
    orgparamget = programpath(argv[0]);
    otherparams = joinotherparams(argc, argv);
    genespringautoload = 0;

    kvp::GuiApp app(argc, argv);
    kv_install_qt_graphics();
    installengineapplications();

    bool safemode = false;
    std::string document, screenshot;
    int delay = 700;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            fputs(usage, stdout);
            return 0;
        } else if (a == "--safe-mode") {
            safemode = true;
        } else if (a == "--screenshot" && i + 1 < argc) {
            // Saves a picture of the main window once started, then quits (checks by eye).
            screenshot = argv[++i];
        } else if (a == "--screenshot-delay" && i + 1 < argc) {
            delay = atoi(argv[++i]);
        } else if (a.find("GSPRING") != std::string::npos) {
            processargs.push_back(a);
        } else if (!a.empty() && a[0] != '-' && document.empty()) {
            // Only the first document is opened, as when several are dropped at once.
            document = a;
        }
    }

    std::unique_ptr<EngineDriver> engine = makeEngineDriver();
    CVorstTextWin shell(&app, engine.get());
    shell.askSafeMode = safemode;
    shell.StartUp();
    if (!document.empty())
        shell.OpenDocument(document);
    if (!screenshot.empty())
        app.after(delay, [&] {
            if (shell.MainWindow() && !shell.MainWindow()->grab(screenshot))
                fprintf(stderr, "kestrivale: could not write %s\n", screenshot.c_str());
            shell.obeyCommand(10);
        });
    app.run();
    return 0;
}
