/*
 * Answers the engine application's requests by passing them on to the preferences, the add-on
 * registry, the dialogs and the open windows. The object holds no state of its own: each answer is
 * read from the registry passed in or from the window globals at the moment of the call. A missing
 * window or an analysis of another kind gives a neutral answer, such as 0, false or the heat
 * display, so the callers need not check first.
 */
#include "shell/appservices.h"

#include "addons/addons.h"
#include "classmarker/ks3instance.h"
#include "datasets/dataimport.h"
#include "datasets/explorerwindow.h"
#include "datasets/projectnotes.h"
#include "shell/kspreferences.h"
#include "views/classmarking/maincontrol.h"
#include "views/clusterwindow.h"
#include "views/genesearch.h"
#include "views/graphheader.h"
#include "views/infopanel.h"

namespace {

// Null for a null instance as well as for one of another kind, which is how threadcall and
// threadcallend come to answer 0.
ks3instance* classmarking(instance* current) { return dynamic_cast<ks3instance*>(current); }

const Display3* masterpage() { return maincontrol ? maincontrol->displays[0] : nullptr; }

} // namespace

// What Create gives must go back through deletepreferences, which calls Release rather than
// delete.
KSPreferences* ProgramServices::newpreferences(const std::string&) { return KSPreferences::Create(); }
void ProgramServices::deletepreferences(KSPreferences* preferences) { KSPreferences::Release(preferences); }
std::string ProgramServices::projectroot(KSPreferences* preferences) { return preferences->proexppathname; }

ExtAddOns* ProgramServices::newaddons() { return new ExtAddOns(); }
void ProgramServices::deleteaddons(ExtAddOns* registry) { delete registry; }

bool ProgramServices::showaddons(ExtAddOns* registry)
{
    registry->ShowAddOnsWindow();
    // The answer tells whether the registry has a launched add-on once the window returns;
    // addonoutput then reads from that same add-on.
    return registry->lastlaunched != nullptr;
}

bool ProgramServices::addonoutput(ExtAddOns* registry, int* type, std::string* text)
{
    const OneAddOn* a = registry->lastlaunched;
    // On false, type and text keep the caller's values.
    if (!a || !a->hasoutput || registry->output.length() == 0)
        return false;
    *type = a->outputtype;
    // The length is passed along, so a zero byte inside the output does not cut the text short.
    text->assign(registry->output.getText(), size_t(registry->output.length()));
    return true;
}

bool ProgramServices::setnotestext(ProjectNotesWin* notes, const std::string& text)
{
    notes->SetNotes(text.c_str());
    return true;
}

std::string ProgramServices::importwizard() { return RunImportWizard(); }
std::string ProgramServices::projectexplorer(const std::string& root) { return RunProjectExplorer(root); }

int ProgramServices::threadcall(instance* current, int code, void* page)
{
    ks3instance* k = classmarking(current);
    return k ? k->threadcall(code, page) : 0;
}

int ProgramServices::threadcallend(instance* current, int code, void* page)
{
    ks3instance* k = classmarking(current);
    return k ? k->threadcallend(code, page) : 0;
}

bool ProgramServices::classmarkerresulttab()
{
    return maincontrol && maincontrol->curdisplay && maincontrol->curdisplay->ID > 0;
}

bool ProgramServices::classmarkerreorder()
{
    const Display3* m = masterpage();
    return m && m->reordermode != 0;
}

int ProgramServices::classmarkerfilter()
{
    const Display3* m = masterpage();
    return m && m->dispmode == PageView::Filter ? 1 : 0;
}

int ProgramServices::infotab() { return infowin ? infowin->current : 0; }
int ProgramServices::searchtab() { return searchwin ? searchwin->current : 0; }

// The tool bar holds the mode the cluster window shows.
DisplayMode ProgramServices::displaymode(individual*) { return gheader ? gheader->mode : DISPLAYHEAT; }

void installappservices()
{
    // Static, so the pointer handed over stays valid after this function returns, and a repeated
    // call installs the same object again.
    static ProgramServices services;
    setappservices(&services);
}
