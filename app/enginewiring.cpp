#include "app/enginewiring.h"

#include "classmarker/cmplainpages.h"
#include "classmarker/ks3instance.h"
#include "datasets/projectpanes.h"
#include "engine/report.h"
#include "engine/shellhost.h"
#include "model/project/panesections.h"

void wireengine(FatalExitHooks& ending, ShellHost& host)
{
    setfatalexithooks(&ending);
    macApp.set(&host);
    installclassmarkerprototypes();
    installprojectpanes();
    // The class-marker commands draw nothing: their pages need no window.
    installwindowlessmarking();
    installsectionkeepers();
}
