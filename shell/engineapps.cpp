/*
 * Supplies the application objects the engine runs on and connects the engine's hooks to the
 * shell. The three application classes build on one another: ks3application answers what it can
 * and passes other help requests to ks2application, which in turn extends chipapplication. Work
 * that needs windows, preferences or add-ons goes through the AppServices table, so that table
 * must be installed before an application is constructed. The menu functions at the end find the
 * running application through currentchip and report null or false when there is none.
 */
#include "shell/engineapps.h"

#include "datasets/filterwindow.h"
#include "datasets/projectdb.h"
#include "datasets/savebrowser.h"
#include "engine/callbacks.h"
#include "engine/ks3main.h"
#include "engine/seam.h"
#include "model/data/dataset.h"
#include "model/hooks/windowhooks.h"
#include "shell/addonlauncher.h"
#include "platform/weburl.h"
#include "shell/colorprefs.h"
#include "shell/kspreferences.h"
#include "shell/vorsttextwin.h"
#include "datasets/annotdb.h"

#include <new>

namespace {

// Null when no application is running or when it is of another type, so callers test the result.
chipapplication* currentchip() { return dynamic_cast<chipapplication*>(thisapplication); }

// Texts handed back to callers live per thread until that thread's next call.
const char* keep(std::string& buffer, std::string text)
{
    buffer = std::move(text);
    return buffer.c_str();
}

} // namespace

namespace {
// constinit makes the compiler insist on constant initialisation, so the seam already exists when
// initialisers in other source files run.
constinit Seam<AppServices> servicesseam("application services");
const SeamEnrolment servicesseamenrolment(servicesseam);
} // namespace

AppServices& appservices() { return servicesseam.get(); }
void setappservices(AppServices* services) { servicesseam.set(services); }

// --- chipapplication ---

chipapplication::chipapplication()
{
    AppServices& s = appservices();
    preferences = s.newpreferences(exefilename);
    // The service may return no preferences; the application then runs with a null pointer, which
    // savedroot checks for.
    if (preferences)
        preferences->LoadKSPreferences(0);
    addons = s.newaddons();
}

// Objects go back to the table that made them, so the services installed now must be able to
// delete what the earlier calls created.
chipapplication::~chipapplication()
{
    AppServices& s = appservices();
    if (preferences)
        s.deletepreferences(preferences);
    if (addons)
        s.deleteaddons(addons);
}

// Overridden in each derived class, so the new object has the same type as the one asked. Returns
// null when memory for it runs out.
BHapplication* chipapplication::newone() { return new (std::nothrow) chipapplication; }
// No background jobs at this level; ks3application overrides both calls.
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

// Gives "2.13/1.9". The base is named explicitly because a plain virtual call would come back to
// this function, or to the one in ks3application that calls it, without end.
const char* ks2application::releasename()
{
    thread_local std::string buffer;
    return keep(buffer, std::string("2.13") + "/" + chipapplication::releasename());
}

// Chooses a help page by window number and by what that window shows. Null means there is no page
// for it.
const char* ks2application::grwinhelp(int window, int, int, individual* solution)
{
    AppServices& s = appservices();
    switch (window) {
    case 8: return s.infotab() == 1 ? "Interface/InterInfoWinAdvanced.htm" : "Interface/InterInfoWinGeneral.htm";
    // The search page covers the Find and Internet tabs; Similarity has its own.
    case 9: return s.searchtab() == 2 ? "Interface/SearchWinSimilarity.htm" : "Interface/SearchWin.htm";
    case 0:
        // The main window's pages below describe clustering displays, so class marking gets none
        // here; ks3application answers that case before calling this.
        if (classmarker)
            return nullptr;
        switch (s.displaymode(solution)) {
        case DisplayMode::heat: return "Interface/InterMainWinxD.htm";
        case DisplayMode::twod: return "Interface/InterMainWin2D.htm";
        case DisplayMode::threed: return "Interface/InterMainWin3D.htm";
        default: return nullptr;
        }
    default: return nullptr;
    }
}

// --- ks3application ---

BHapplication* ks3application::newone() { return new (std::nothrow) ks3application; }
const char* ks3application::softwarename() { return "Kestrivale"; }

// Gives "4.1/2.13/1.9". Each level has its own buffer, so the inner text is still intact while
// this one is put together.
const char* ks3application::releasename()
{
    thread_local std::string buffer;
    return keep(buffer, std::string("4.1") + "/" + ks2application::releasename());
}

// Hands the job to the class-marker service together with the current instance. Without an
// instance the answer is 0 and the service is not called.
int ks3application::threadcall(int job, void* data)
{
    return inst ? appservices().threadcall(inst, job, data) : 0;
}

int ks3application::threadcallend(int job, void* data)
{
    return inst ? appservices().threadcallend(inst, job, data) : 0;
}

// In class marking the main window's state decides, in this order: a result tab, reordering, the
// filter, then the master page. Other windows keep their usual pages, so window 8 still gets an
// information page.
const char* ks3application::grwinhelp(int window, int x, int y, individual* solution)
{
    AppServices& s = appservices();
    if (classmarker && window == 0) {
        if (s.classmarkerresulttab())
            return "Interface/CMInterMainWinResult.htm";
        if (s.classmarkerreorder())
            return "Interface/CMReorder.htm";
        if (s.classmarkerfilter() == 1)
            return "Interface/CMFilter.htm";
        return "Interface/CMInterMainWinMaster.htm";
    }
    return ks2application::grwinhelp(window, x, y, solution);
}

// Installs the service table first, then the parts that follow. The hook objects are local statics
// because the setters receive their addresses; they outlive this call, and a second call passes
// the same objects again.
void installengineapplications()
{
    installappservices();
    installpreferences();
    installcolorpreferences();
    installaddons();
    // Internet queries open only web addresses, their gene values encoded.
    struct Browser : QueryBrowser {
        bool open(const std::vector<urlpiece>& pieces, std::string& refusal) override
        {
            // Each piece keeps its flag telling a value from fixed text, which composewebaddress
            // needs to treat the two differently.
            std::vector<std::pair<std::string, bool>> parts;
            for (const urlpiece& p : pieces)
                parts.emplace_back(p.text, p.value);
            std::string url;
            if (!kvp::composewebaddress(parts, url, refusal))
                return false;
            // With no shell the page is not opened, yet the result is still true: false is kept
            // for an address that could not be composed.
            if (CVorstTextWin* shell = shellApp())
                shell->OpenWebPage(url);
            return true;
        }
    };
    static Browser browser;
    setquerybrowser(&browser);
    // The engine obtains its application here, so the object in use is a ks3application and
    // currentchip can find it.
    struct Maker : ApplicationMaker {
        BHapplication* make() override { return new (std::nothrow) ks3application; }
    };
    static Maker maker;
    setapplicationmaker(&maker);
    // The project database is the datasets' own.
    struct Database : DatabaseHooks {
        std::string savedroot() override
        {
            // An empty root stands for no application or no preferences.
            chipapplication* app = currentchip();
            return app && app->preferences ? appservices().projectroot(app->preferences) : std::string();
        }
        std::string samplefolder() override
        {
            CVorstTextWin* shell = shellApp();
            // The folder name is appended directly, so apppath must already end in a slash: "/x/"
            // gives "/x/Data/".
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
}

// --- menu services ---

const char* ImportData()
{
    thread_local std::string path;
    path = appservices().importwizard();
    // An empty path from the wizard becomes null, so callers need to test just the pointer. The
    // text is overwritten by this thread's next import.
    return path.empty() ? nullptr : path.c_str();
}

// False when there is no registry, in which case the service is not asked, or when the service
// itself reports failure.
bool LaunchAddOns()
{
    ExtAddOns* registry = GetAddOns();
    return registry && appservices().showaddons(registry);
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

// The text is examined only after the service has succeeded, and an empty one counts as no output.
// The caller must pass a valid text pointer.
bool LastAddOnOutput(int* type, std::string* text)
{
    ExtAddOns* registry = GetAddOns();
    return registry && appservices().addonoutput(registry, type, text) && !text->empty();
}

// False without a notes window; otherwise the service's own answer.
bool SetNotesText(const std::string& text)
{
    ProjectNotesWin* notes = GetNotesWindow();
    return notes && appservices().setnotestext(notes, text);
}

std::string ProjectExplorerRoot() { return DatabaseRoot(); }

// Opens the explorer at the database root. An empty choice becomes null, and a returned path lasts
// until this thread calls again.
const char* LaunchProjectExplorer()
{
    thread_local std::string path;
    path = appservices().projectexplorer(ProjectExplorerRoot());
    return path.empty() ? nullptr : path.c_str();
}

void OpenWebPage(const char* url)
{
    std::string address;
    // Spaces alone are encoded: "a b" becomes "a%20b". Other characters pass unchanged, so escapes
    // already in the address are not encoded twice. A null address is treated as an empty one.
    for (const char* p = url ? url : ""; *p; ++p) {
        if (*p == ' ')
            address += "%20";
        else
            address += *p;
    }
    if (CVorstTextWin* shell = shellApp())
        shell->OpenWebPage(address);
}
