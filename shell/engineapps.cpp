#include "shell/engineapps.h"

#include "datasets/dataimport.h"
#include "datasets/datasettools.h"
#include "datasets/editattributes.h"
#include "datasets/excludeexp.h"
#include "datasets/expmerger.h"
#include "datasets/explorerwindow.h"
#include "datasets/filterwindow.h"
#include "datasets/projectdb.h"
#include "datasets/projectnotes.h"
#include "datasets/savebrowser.h"
#include "engine/callbacks.h"
#include "engine/ks3main.h"
#include "model/data/dataset.h"
#include "model/hooks/windowhooks.h"
#include "shell/addonlauncher.h"
#include "platform/weburl.h"
#include "shell/colorprefs.h"
#include "shell/kspreferences.h"
#include "shell/vorsttextwin.h"
#include "views/annotdb.h"

#include <new>

namespace {

chipapplication* currentchip() { return dynamic_cast<chipapplication*>(thisapplication); }

// Texts handed back to callers live per thread until that thread's next call.
const char* keep(std::string& buffer, std::string text)
{
    buffer = std::move(text);
    return buffer.c_str();
}

} // namespace

AppServices& appservices()
{
    static AppServices services;
    return services;
}

// --- chipapplication ---

chipapplication::chipapplication()
{
    const AppServices& s = appservices();
    if (s.newpreferences)
        preferences = s.newpreferences(exefilename);
    if (preferences)
        preferences->LoadKSPreferences(0);
    if (s.newaddons)
        addons = s.newaddons();
}

chipapplication::~chipapplication()
{
    const AppServices& s = appservices();
    if (preferences && s.deletepreferences)
        s.deletepreferences(preferences);
    if (addons && s.deleteaddons)
        s.deleteaddons(addons);
}

BHapplication* chipapplication::newone() { return new (std::nothrow) chipapplication; }
int chipapplication::threadcall(int, void*) { return 0; }
int chipapplication::threadcallend(int, void*) { return 0; }
const char* chipapplication::softwarename() { return "Kestrivale"; }
const char* chipapplication::releasename() { return "1.9"; }
const char* chipapplication::globalreleasename() { return kGlobalReleaseName; }
const char* chipapplication::buildnumber() { return kBuildNumber; }
int chipapplication::netversionavailable() { return 0; }
const char* chipapplication::netversion(char**, char*, char*, char*, char*, char) { return "NA"; }
const char* chipapplication::grwinhelp(int, int, int, individual*) { return nullptr; }
const char* chipapplication::runoptionname() { return "Run clust&ering|Start or resume the clustering process"; }
const char* chipapplication::stopoptionname() { return "Stop clus&tering|Stop the clustering process"; }
const char* chipapplication::importdata() { return ImportData(); }

// --- ks2application ---

BHapplication* ks2application::newone() { return new (std::nothrow) ks2application; }
const char* ks2application::softwarename() { return "Kestrivale2"; }

const char* ks2application::releasename()
{
    thread_local std::string buffer;
    return keep(buffer, std::string("2.13") + "/" + chipapplication::releasename());
}

const char* ks2application::grwinhelp(int window, int, int, individual* solution)
{
    const AppServices& s = appservices();
    switch (window) {
    case 8: return (s.infotab ? s.infotab() : 0) == 1 ? "Interface/InterInfoWinAdvanced.htm" : "Interface/InterInfoWinGeneral.htm";
    case 9: return (s.searchtab ? s.searchtab() : 0) == 1 ? "Interface/SearchWinSimilarity.htm" : "Interface/SearchWin.htm";
    case 0:
        if (classmarker)
            return nullptr;
        switch (s.displaymode ? s.displaymode(solution) : 0) {
        case 0: return "Interface/InterMainWinxD.htm";
        case 1: return "Interface/InterMainWin2D.htm";
        case 2: return "Interface/InterMainWin3D.htm";
        default: return nullptr;
        }
    default: return nullptr;
    }
}

// --- ks3application ---

BHapplication* ks3application::newone() { return new (std::nothrow) ks3application; }
const char* ks3application::softwarename() { return "Kestrivale"; }

const char* ks3application::releasename()
{
    thread_local std::string buffer;
    return keep(buffer, std::string("4.1") + "/" + ks2application::releasename());
}

int ks3application::threadcall(int job, void* data)
{
    const AppServices& s = appservices();
    return inst && s.threadcall ? s.threadcall(inst, job, data) : 0;
}

int ks3application::threadcallend(int job, void* data)
{
    const AppServices& s = appservices();
    return inst && s.threadcallend ? s.threadcallend(inst, job, data) : 0;
}

const char* ks3application::grwinhelp(int window, int x, int y, individual* solution)
{
    const AppServices& s = appservices();
    if (classmarker && window == 0) {
        if (s.classmarkerresulttab && s.classmarkerresulttab())
            return "Interface/CMInterMainWinResult.htm";
        if (s.classmarkerreorder && s.classmarkerreorder())
            return "Interface/CMReorder.htm";
        if (s.classmarkerfilter && s.classmarkerfilter() == 1)
            return "Interface/CMFilter.htm";
        return "Interface/CMInterMainWinMaster.htm";
    }
    return ks2application::grwinhelp(window, x, y, solution);
}

void installengineapplications()
{
    installpreferences();
    installclassmarkerservices();
    installcolorpreferences();
    installaddons();
    appservices().importwizard = RunImportWizard;
    // Internet queries open only web addresses, their gene values encoded.
    struct Browser : QueryBrowser {
        bool open(const std::vector<urlpiece>& pieces, std::string& refusal) override
        {
            std::vector<std::pair<std::string, bool>> parts;
            for (const urlpiece& p : pieces)
                parts.emplace_back(p.text, p.value);
            std::string url;
            if (!kvp::composewebaddress(parts, url, refusal))
                return false;
            if (CVorstTextWin* shell = shellApp())
                shell->OpenWebPage(url);
            return true;
        }
    };
    static Browser browser;
    setquerybrowser(&browser);
    setapplicationfactory([]() -> BHapplication* { return new (std::nothrow) ks3application; });
    // The notes pane and the project database are the datasets' own.
    appservices().setnotestext = [](ProjectNotesWin* notes, const std::string& text) { notes->SetNotes(text.c_str()); };
    struct Database : DatabaseHooks {
        std::string savedroot() override
        {
            const AppServices& s = appservices();
            chipapplication* app = currentchip();
            return app && app->preferences && s.projectroot ? s.projectroot(app->preferences) : std::string();
        }
        std::string samplefolder() override
        {
            CVorstTextWin* shell = shellApp();
            return shell && !shell->apppath.empty() ? shell->apppath + "Data/" : std::string();
        }
        DirExpPrefs* preferences() override { return currentpreferences(); }
        void reveal(const char* path) override
        {
            if (CVorstTextWin* shell = shellApp())
                shell->RevealFile(path);
        }
    };
    static Database database;
    setdatabasehooks(&database);
    appservices().projectexplorer = RunProjectExplorer;
    // Every file saved into the database is named in the database's save dialog.
    struct SaveDialog : DatabaseSaveDialog {
        bool ask(std::string& name, const char* extension, const char* title, const char* caption) override
        {
            return OrganismSave(name, extension, title, caption);
        }
    };
    static SaveDialog savedialog;
    setdatabasesavedialog(&savedialog);
    installgenelisteditor();
    datasettools().filter = [](ChipDB& explorer, const char* path, const char* name) {
        return RunFilterDataset(explorer, path, name);
    };
    datasettools().importdata = [](ChipDB&, const char* file, const char* folder) {
        return RunImportWizardInOrganism(file, folder);
    };
    // The explorer's dataset tools.
    DatasetTools& tools = datasettools();
    tools.merge = RunDatasetMerger;
    tools.editattributes = RunAttributeEditor;
    tools.exclude = RunExperimentRemover;
}

// --- menu services ---

const char* ImportData()
{
    thread_local std::string path;
    const AppServices& s = appservices();
    path = s.importwizard ? s.importwizard() : std::string();
    return path.empty() ? nullptr : path.c_str();
}

bool LaunchAddOns()
{
    const AppServices& s = appservices();
    ExtAddOns* registry = GetAddOns();
    return registry && s.showaddons && s.showaddons(registry);
}

ExtAddOns* GetAddOns()
{
    chipapplication* app = currentchip();
    return app ? app->addons : nullptr;
}

ProjectNotesWin* GetNotesWindow()
{
    chipapplication* app = currentchip();
    return app ? app->noteswin : nullptr;
}

bool LastAddOnOutput(int* type, std::string* text)
{
    const AppServices& s = appservices();
    ExtAddOns* registry = GetAddOns();
    return registry && s.addonoutput && s.addonoutput(registry, type, text) && !text->empty();
}

bool SetNotesText(const std::string& text)
{
    const AppServices& s = appservices();
    ProjectNotesWin* notes = GetNotesWindow();
    if (!notes || !s.setnotestext)
        return false;
    s.setnotestext(notes, text);
    return true;
}

std::string ProjectExplorerRoot() { return DatabaseRoot(); }

const char* LaunchProjectExplorer()
{
    thread_local std::string path;
    const AppServices& s = appservices();
    path = s.projectexplorer ? s.projectexplorer(ProjectExplorerRoot()) : std::string();
    return path.empty() ? nullptr : path.c_str();
}

void OpenWebPage(const char* url)
{
    std::string address;
    for (const char* p = url ? url : ""; *p; ++p) {
        if (*p == ' ')
            address += "%20";
        else
            address += *p;
    }
    if (CVorstTextWin* shell = shellApp())
        shell->OpenWebPage(address);
}
