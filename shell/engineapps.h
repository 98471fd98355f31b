// The engine application objects: what the engine asks of the application
// (names, versions, help pages of graph windows, run and stop texts, data
// import, background jobs of an analysis). One class per stage of the
// product; start-up makes a ks3application.
#pragma once

#include "engine/application.h"
#include "engine/version.h"

#include <string>

class KSPreferences;
struct datstr;
class ExtAddOns;
class ProjectNotesWin;

// What other parts of the program lend the engine application object. Each
// entry stays null until its part exists, and the object then does without.
struct AppServices {
    // Preferences and add-on registry, made by the object's constructor.
    KSPreferences* (*newpreferences)(const std::string& exefolder) = nullptr;
    void (*deletepreferences)(KSPreferences*) = nullptr;
    // The project database root saved in the preferences (empty for none).
    std::string (*projectroot)(KSPreferences*) = nullptr;
    ExtAddOns* (*newaddons)() = nullptr;
    void (*deleteaddons)(ExtAddOns*) = nullptr;
    // Runs the add-on launcher; true when an add-on was run.
    bool (*showaddons)(ExtAddOns*) = nullptr;
    // The last add-on's output: false unless an add-on ran, produces output and gave some text.
    bool (*addonoutput)(ExtAddOns*, int* type, std::string* text) = nullptr;
    // Replaces the project notes' text and repaints them.
    void (*setnotestext)(ProjectNotesWin*, const std::string& text) = nullptr;
    // The data-import wizard and the project explorer: the chosen file, or empty.
    std::string (*importwizard)() = nullptr;
    std::string (*projectexplorer)(const std::string& root) = nullptr;
    // The class-marker analysis' background jobs, run for the current instance.
    int (*threadcall)(instance* current, int code, void* data) = nullptr;
    int (*threadcallend)(instance* current, int code, void* data) = nullptr;
    // What the windows show, for their help pages.
    bool (*classmarkerresulttab)() = nullptr;  // the class-marker window shows a result tab
    bool (*classmarkerreorder)() = nullptr;    // its master page is in reorder mode
    int (*classmarkerfilter)() = nullptr;      // its master page's filter mode (1 filtering)
    int (*infotab)() = nullptr;                // information panel's tab
    int (*searchtab)() = nullptr;              // search panel's tab
    int (*displaymode)(individual* solution) = nullptr;  // main graph's view: 0, 1 or 2
};
AppServices& appservices();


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

// The engine makes a ks3application from now on.
void installengineapplications();
// The class-marker analysis' jobs and window state (installed by installengineapplications).
void installclassmarkerservices();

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
