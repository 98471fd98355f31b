// kestrivale: the desktop application.
#include "classmarker/cmparams.h"
#include "engine/application.h"
#include "platform/eventloop.h"
#include "platform/instance.h"
#include "platform/network.h"
#include "shell/enginecalls.h"
#include "shell/engineapps.h"
#include "shell/instancerequest.h"
#include "shell/startargs.h"
#include "shell/vorsttextwin.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

const char usage[] =
    "usage: kestrivale [--safe-mode] [--max-age N] [--run-params TEXT] [FILE...]\n"
    "       kestrivale --help | --version\n"
    "  FILE              a data set (.csv) or project (.ksg, .ksp) to open at start; of several\n"
    "                    only the first is opened\n"
    "  --safe-mode       offer to start without the saved settings and log\n"
    "  --max-age N       the maximum age of the run (1 to 32767; needs data loaded)\n"
    "  --run-params TEXT the engine command line of the next open (\"-p16 -t01 -a100\")\n"
    "Qt's own switches (-style NAME, -platform NAME, -reverse, -display X11DISPLAY, ...) go to Qt.\n"
    "Any other switch is refused (exit status 2): the run switches belong to kestrivale-engine.\n"
    "When Kestrivale is already running on this display with the same settings folder, it\n"
    "gets the files and settings and comes to the front; this start then says so and ends.\n";

// The program's path as started; through the system when started by name alone.
std::string programpath(const char* argv0)
{
    if (argv0 && strchr(argv0, '/'))
        return argv0;
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string(argv0 ? argv0 : "") : self.string();
}

// The running program reads paths from its own folder: they travel absolute.
std::string absolutepath(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path p = std::filesystem::absolute(path, error);
    return error ? path : p.lexically_normal().string();
}

} // namespace

int main(int argc, char** argv)
{
    orgparamget = programpath(argv[0]);
    // A data set opened here is clustered or class-marked as the user chooses.
    cmaskanalysis = 1;
    otherparams = joinotherparams(argc, argv);
    genespringautoload = 0;

    bool safemode = false, hostmode = false;
    std::string screenshot;
    int delay = 700;
    InstanceRequest request;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (const int qt = qtswitch(argc, argv, i)) {
            // Left in the arguments for Qt, which takes them out.
            if (qt < 0) {
                fprintf(stderr, "kestrivale: %s needs a value\n", a.c_str());
                return 2;
            }
            i += qt - 1;
        } else if (a == "--help" || a == "-h") {
            fputs(usage, stdout);
            return 0;
        } else if (a == "--version") {
            printf("kestrivale %s\n", BHapplication().globalreleasename());
            return 0;
        } else if (a == "--safe-mode") {
            safemode = true;
        } else if ((a == "--screenshot" || a == "--screenshot-delay") && i + 1 >= argc) {
            fprintf(stderr, "kestrivale: %s needs a value\n", a.c_str());
            return 2;
        } else if (a == "--screenshot") {
            // Saves a picture of the main window once started, then quits (checks by eye).
            screenshot = argv[++i];
        } else if (a == "--screenshot-delay") {
            delay = atoi(argv[++i]);
        } else if (a == "--max-age") {
            if (i + 1 >= argc || !parsemaxage(argv[i + 1], &request.maxage)) {
                fputs("kestrivale: --max-age needs a number from 1 to 32767\n", stderr);
                return 2;
            }
            request.hasmaxage = true;
            ++i;
        } else if (a == "--run-params") {
            if (i + 1 >= argc) {
                fputs("kestrivale: --run-params needs the engine's command line\n", stderr);
                return 2;
            }
            request.hasrunparams = true;
            request.runparams = argv[++i];
        } else if (a.find("GSPRING") != std::string::npos) {
            processargs.push_back(a);
            hostmode = true;
        } else if (!a.empty() && a[0] != '-') {
            request.documents.push_back(absolutepath(a));
        } else if (!a.empty()) {
            // Never a silent start that ignores what was asked.
            fprintf(stderr,
                    "kestrivale: %s is not a switch of the desktop program\n"
                    "kestrivale takes a file to open (a data set or a project) and the switches that\n"
                    "\"kestrivale --help\" lists; the run switches belong to kestrivale-engine, or to the\n"
                    "next opening with --run-params\n",
                    a.c_str());
            return 2;
        }
    }
    request.reopen = request.documents.empty() && !request.hasmaxage && !request.hasrunparams;

    // A program already running takes the request; this start ends there.
    if (screenshot.empty() && !hostmode && kvp::InstanceLink::send(encoderequest(request), 1000)) {
        const std::string display = kvp::InstanceLink::displayName();
        const std::string where = "the Kestrivale already running" + (display.empty() ? "" : " on display " + display);
        if (request.documents.empty())
            printf("kestrivale: handed to %s\n", where.c_str());
        else
            printf("kestrivale: %s handed to %s\n", request.documents.front().c_str(), where.c_str());
        return 0;
    }

    kvp::GuiApp app(argc, argv);
    kvp::setSystemNetwork(&kvp::qtNetwork());
    wiredesktop();

    std::unique_ptr<EngineDriver> engine = makeEngineDriver();
    CVorstTextWin shell(&app, engine.get());
    shell.askSafeMode = safemode;
    shell.skipwelcome = !screenshot.empty();

    // Later starts are heard from before start-up's first window.
    kvp::InstanceLink link;
    std::string error;
    if (screenshot.empty() &&
        !link.listen([&shell](const std::string& bytes, bool overflow, bool refused) {
            shell.ReceiveRequest(bytes, overflow, refused);
        }, &error))
        fprintf(stderr, "kestrivale: later starts cannot hand over their files (%s)\n", error.c_str());
    // Asked to end, at any moment: the settings and the log are kept, then every loop ends.
    kvp::onTerminate([&] { shell.Terminate(); });
    kvp::armTestSignal();

    shell.StartUp();
    // Ended while start-up or the document's opening showed a window (its
    // loop ended, the main one not yet entered): the loop is not entered.
    if (shell.Terminated())
        return 0;
    if (!request.reopen)
        shell.HandleRequest(request);
    if (shell.Terminated())
        return 0;
    if (!screenshot.empty())
        app.after(delay, [&] {
            if (shell.MainWindow() && !shell.MainWindow()->grab(screenshot))
                fprintf(stderr, "kestrivale: could not write %s\n", screenshot.c_str());
            shell.obeyCommand(10);
        });
    app.run();
    return 0;
}
