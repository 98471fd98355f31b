// What the class-marker analysis lends the engine application object: its
// background jobs (cross-validation, train-and-test) and, for the help
// pages, what the class-marking window shows.
#include "classmarker/ks3instance.h"
#include "shell/engineapps.h"
#include "views/classmarking/maincontrol.h"

namespace {

ks3instance* classmarking(instance* current) { return dynamic_cast<ks3instance*>(current); }

const Display3* masterpage() { return maincontrol ? maincontrol->displays[0] : nullptr; }

} // namespace

void installclassmarkerservices()
{
    AppServices& s = appservices();
    s.threadcall = [](instance* current, int code, void* page) {
        ks3instance* k = classmarking(current);
        return k ? k->threadcall(code, page) : 0;
    };
    s.threadcallend = [](instance* current, int code, void* page) {
        ks3instance* k = classmarking(current);
        return k ? k->threadcallend(code, page) : 0;
    };
    s.classmarkerresulttab = [] { return maincontrol && maincontrol->curdisplay && maincontrol->curdisplay->ID > 0; };
    s.classmarkerreorder = [] {
        const Display3* m = masterpage();
        return m && m->reordermode != 0;
    };
    s.classmarkerfilter = [] {
        const Display3* m = masterpage();
        return m && m->dispmode == 1 ? 1 : 0;
    };
}
