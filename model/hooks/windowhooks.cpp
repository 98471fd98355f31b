/*
 * Gives the model access to the installed cluster window and save dialog, and supplies the
 * defaults that need more than an empty body. The default parameter question proposes a cluster
 * count, settles the noise switch and leaves the prompting to askclustercount.
 */
#include "model/hooks/windowhooks.h"

#include "engine/callbacks.h"
#include "engine/report.h"
#include "engine/seam.h"
#include "engine/typednumber.h"
#include "model/data/dataset.h"
#include "model/instance/chipinstance.h"
#include "model/instance/criterion.h"

#include <cstdio>
#include <cstdlib>

namespace {
constinit Seam<WindowHooks> windowseam("cluster window");
const SeamEnrolment windowseamenrolment(windowseam);
constinit Seam<DatabaseSaveDialog> databasesaveseam("database save dialog");
const SeamEnrolment databasesaveseamenrolment(databasesaveseam);
} // namespace

bool DatabaseSaveDialog::ask(std::string& name, const char*, const char* title, const char*)
{
    return fname2write(name, title) != 0;
}
DatabaseSaveDialog& databasesavedialog() { return databasesaveseam.get(); }
void setdatabasesavedialog(DatabaseSaveDialog* dialog) { databasesaveseam.set(dialog); }

bool asksavetodatabase(std::string& name, const char* extension, const char* title, const char* caption)
{
    return databasesavedialog().ask(name, extension, title, caption);
}

WindowHooks& windowhooks() { return windowseam.get(); }

void setwindowhooks(WindowHooks* hooks) { windowseam.set(hooks); }

bool askclustercount(std::string& text)
{
    for (;;) {
        char answer[64];
        // Refilled from text on each turn, so a rejected answer gives way to the last value held;
        // 63 characters and the terminator fill the buffer.
        snprintf(answer, sizeof answer, "%.63s", text.c_str());
        if (!gettextcb("Number of clusters (2 to 128):", answer, sizeof answer))
            return false;
        long long n = 0;
        if (readtypedwhole(answer, &n) && n >= 2 && n <= 128) {
            // Text changes only on an accepted answer. The preference is updated too, so
            // chooseparameters proposes this number next time.
            text = std::to_string(n);
            if (clusterprefs* p = clusterpreferences())
                p->prclnbrofkmeans = int32_t(n);
            return true;
        }
        message(0, "The number of clusters must be between 2 and 128.");
    }
}

bool WindowHooks::chooseparameters(chipinstance&, uint8_t nonoise, std::string& text, int& noise)
{
    const clusterprefs* p = clusterpreferences();
    text = std::to_string(p ? p->prclnbrofkmeans : int32_t(proposednbrofkmeans()));
    // The switch is offered only when nonoise is nonzero and the criterion offers noise; -1 means
    // not offered.
    noise = nonoise && clusteringcriterion::current().offersnoise() ? (usenoise ? 1 : 0) : -1;
    return askclustercount(text);
}
