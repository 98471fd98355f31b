// The engine application objects: what the engine asks of the application
// (names, versions, help pages of graph windows, run and stop texts, data
// import, background jobs of an analysis). One class per stage of the
// product; start-up makes a ks3application.
#pragma once

#include "engine/application.h"
#include "engine/version.h"
#include "model/instance/displaymode.h"

#include <string>

class KSPreferences;
struct datstr;
class ExtAddOns;
class ProjectNotesWin;

// What other parts of the program lend the engine application object. The
// defaults are a program without those parts, which the object does without.
class AppServices {
public:
    virtual ~AppServices() = default;
    // Preferences and add-on registry, made by the object's constructor.
    virtual KSPreferences* newpreferences(const std::string& exefolder) { (void)exefolder; return nullptr; }
    virtual void deletepreferences(KSPreferences* preferences) { (void)preferences; }
    // The project database root saved in the preferences (empty for none).
    virtual std::string projectroot(KSPreferences* preferences) { (void)preferences; return {}; }
    virtual ExtAddOns* newaddons() { return nullptr; }
    virtual void deleteaddons(ExtAddOns* registry) { (void)registry; }
    // Runs the add-on launcher; true when an add-on was run.
    virtual bool showaddons(ExtAddOns* registry) { (void)registry; return false; }
    // The last add-on's output: false unless an add-on ran, produces output and gave some text.
    virtual bool addonoutput(ExtAddOns* registry, int* type, std::string* text)
    {
        (void)registry, (void)type, (void)text;
        return false;
    }
    // Replaces the project notes' text and repaints them; false when it cannot.
    virtual bool setnotestext(ProjectNotesWin* notes, const std::string& text)
    {
        (void)notes, (void)text;
        return false;
    }
    // The data-import wizard and the project explorer: the chosen file, or empty.
    virtual std::string importwizard() { return {}; }
    virtual std::string projectexplorer(const std::string& root) { (void)root; return {}; }
    // The class-marker analysis' background jobs, run for the current instance.
    virtual int threadcall(instance* current, int code, void* data)
    {
        (void)current, (void)code, (void)data;
        return 0;
    }
    virtual int threadcallend(instance* current, int code, void* data)
    {
        (void)current, (void)code, (void)data;
        return 0;
    }
    // What the windows show, for their help pages.
    virtual bool classmarkerresulttab() { return false; }  // the class-marker window shows a result tab
    virtual bool classmarkerreorder() { return false; }    // its master page is in reorder mode
    virtual int classmarkerfilter() { return 0; }          // its master page's filter mode (1 filtering)
    virtual int infotab() { return 0; }                    // information panel's tab: 0 General, 1 Advanced
    virtual int searchtab() { return 0; }                  // search panel's tab: 0 Find, 1 Internet, 2 Similarity
    virtual DisplayMode displaymode(individual* solution) { (void)solution; return DISPLAYHEAT; }  // main graph's view
};
// Never null; null puts the defaults back.
AppServices& appservices();
void setappservices(AppServices* services);
// The program's (shell/appservices.h).
void installappservices();


class chipapplication : public BHapplication {
public:
    chipapplication();
    ~chipapplication() override;

    BHapplication* newone() override;
    int threadcall(int job, void* data) override;
    int threadcallend(int job, void* data) override;
    const char* softwarename() override;
    const char* releasename() override;
    const char* globalreleasename() override;
    const char* buildnumber() override;
    int netversionavailable() override;
    const char* netversion(char** texts, char* a, char* b, char* c, char* d, char flag) override;
    const char* grwinhelp(int window, int x, int y, individual* solution) override;
    const char* runoptionname() override;
    const char* stopoptionname() override;
    const char* importdata() override;
    // The new-version notice, when due (at the end of each clustering preparation).
    void checknewnetversion() override;
    void checknewnetversionon(const datstr& today);
    virtual void handleaddons() {}
    virtual void handleaddonoutput() {}
    void setnoteswin(ProjectNotesWin* pane) override { noteswin = pane; }

    KSPreferences* preferences = nullptr;
    ExtAddOns* addons = nullptr;
    ProjectNotesWin* noteswin = nullptr;  // set when a clustering instance is prepared
};

class ks2application : public chipapplication {
public:
    BHapplication* newone() override;
    const char* softwarename() override;
    const char* releasename() override;
    const char* grwinhelp(int window, int x, int y, individual* solution) override;
};

class ks3application : public ks2application {
public:
    BHapplication* newone() override;
    int threadcall(int job, void* data) override;
    int threadcallend(int job, void* data) override;
    const char* softwarename() override;
    const char* releasename() override;
    const char* grwinhelp(int window, int x, int y, individual* solution) override;
};

// The engine makes a ks3application from now on, lent the program's services.
void installengineapplications();

// Menu services around the engine application object (main task).
// The data file the import wizard wrote, or null.
const char* ImportData();
bool LaunchAddOns();
ExtAddOns* GetAddOns();
ProjectNotesWin* GetNotesWindow();
// The last add-on's output type (0 data file, 1 clustering project, 2 class-marking
// project, 3 log text, 4 project notes) and text; false when there is none.
bool LastAddOnOutput(int* type, std::string* text);
// The project notes' new text; false without a notes pane.
bool SetNotesText(const std::string& text);
// The file chosen in the project explorer, or null.
const char* LaunchProjectExplorer();
// The root the project explorer starts in: the saved one, else "Data/" in the
// user's data folder, made with the sample organisms on first use.
std::string ProjectExplorerRoot();
// Opens the address in the browser, each space as "%20".
void OpenWebPage(const char* url);
