// The analysis choice, the welcome window and its sample projects, and the
// requests that reach the program from outside: documents, the maximum age
// and the engine command line.
#include "shell/vorsttextwin.h"

#include "platform/dialogs.h"

#include <cstdlib>
#include <filesystem>

namespace {

// The sample projects shipped in the application's folder, under the organism
// their data come from: the leukaemia samples are human bone marrow.
constexpr char kSampleClassMarking[] = "Data/Human/golub-leukemia.ksp";
constexpr char kSampleClustering[] = "Data/Human/golub-leukemia.ksg";

class WelcomeCommands : public kvp::WelcomeHandler {
public:
    explicit WelcomeCommands(CVorstTextWin& a) : app(a) {}
    bool hostMode() override { return app.isGSautoload != 0; }
    bool command(const std::string& code, bool dontshow) override { return app.WelcomeCommand(code, dontshow); }

private:
    CVorstTextWin& app;
};

} // namespace

int CVorstTextWin::ShowClusteringBoxSynch(char flag)
{
    // The program is ending: the open the worker is asked about is cancelled.
    if (quitting)
        return 255;
    slot.clusteringchoicecancancel = flag;
    ++modaldepth;
    const int choice = kvp::dialogs().analysisChoice(flag != 0);
    --modaldepth;
    return choice;
}

void CVorstTextWin::ShowWelcome()
{
    WelcomeCommands handler(*this);
    ++modaldepth;
    kvp::dialogs().welcome(handler);
    --modaldepth;
}

bool CVorstTextWin::WelcomeCommand(const std::string& code, bool dontshow)
{
    if (code == "WEOK") {
        showwelcome = dontshow ? 0 : 1;
        return true;
    }
    if (code == "WECM" || code == "WELO") {
        if (isGSautoload) {
            // Under the host program data come from it, not from the samples.
            ShowHelpPage("TroubleShooting/SampleUnderGeneSpring.htm");
            return false;
        }
        const std::string path = apppath + (code == "WECM" ? kSampleClassMarking : kSampleClustering);
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error)) {
            ShowMessage("Unable to open File", nullptr);
            return false;
        }
        // Opened once start-up has finished.
        demofullpath = path;
        showwelcome = dontshow ? 0 : 1;
        return true;
    }
    if (code == "WEGS") {
        InstallGeneSpringWrappers();
        return false;
    }
    if (code == "WEHE") {
        ShowHelpPage("index.htm");
        return false;
    }
    if (code == "WEEX") {
        ExitToShell();
        return true;
    }
    return false;
}

void CVorstTextWin::ExitToShell()
{
    EndTasks(kQuitWait);
    engine->removetemporaryfiles();
    std::_Exit(0);
}

// --- requests from outside ---

void CVorstTextWin::OpenDocuments(const std::vector<std::string>& paths)
{
    if (paths.empty()) {
        ShowMessage("Error : unable to open", nullptr);
        return;
    }
    OpenDocument(paths.front());
}

void CVorstTextWin::SetMaxAgeProperty(int age)
{
    AppendTextF(0x00800000, "New value %d\r", age);
    if (runstate == RunState::Waiting) {
        ShowMessage("No data loaded", nullptr);
        return;
    }
    engine->setmaxage(unsigned(age));
}

void CVorstTextWin::SetRunParamsProperty(const std::string& text)
{
    SetParameters(text);
    std::string stored;
    {
        std::lock_guard<std::mutex> lock(paramlock);
        stored = runparams;
    }
    AppendTextF(0x00800000, "run params %s\r", stored.c_str());
}

void CVorstTextWin::HandleRequest(const InstanceRequest& request)
{
    if (!startupexectuted) {
        // One that arrives while start-up runs (its welcome window) waits for its end.
        if (startingup) {
            pendingrequests.push_back(request);
            return;
        }
        StartUp();
    }
    if (request.hasmaxage)
        SetMaxAgeProperty(request.maxage);
    if (request.hasrunparams)
        SetRunParamsProperty(request.runparams);
    if (!request.documents.empty())
        OpenDocuments(request.documents);
    if (request.reopen && mainwindow) {
        mainwindow->show();
        mainwindow->select();
    }
}

void CVorstTextWin::ReceiveRequest(const std::string& bytes, bool overflow, bool refused)
{
    if (refused) {
        AppendTextF(loglevel::warning, "*** Warning : a request from another user was refused.\n");
        return;
    }
    if (overflow) {
        AppendTextF(loglevel::warning, "*** Warning : a request of more than 64 KB was ignored.\n");
        return;
    }
    InstanceRequest request;
    std::string error;
    if (!decoderequest(bytes, request, &error)) {
        AppendTextF(loglevel::warning, "*** Warning : a request was ignored (%s).\n", error.c_str());
        return;
    }
    HandleRequest(request);
}
