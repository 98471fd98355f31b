// The data sets that do not come from a file the user names: random test
// data (noise and 25 round clusters in the plane) and the table the user
// copied to the clipboard.
#include "engine/callbacks.h"
#include "engine/ks3main.h"
#include "engine/kvalloc.h"
#include "engine/report.h"
#include "engine/rvrandom.h"
#include "engine/shellhost.h"
#include "model/data/clipboardtext.h"
#include "model/data/dataset.h"
#include "model/data/normaliser.h"
#include "model/data/randpoints.h"
#include "model/distance/chipindi.h"
#include "model/distance/distance.h"
#include "model/hooks/windowhooks.h"
#include "model/instance/chipinstance.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// A random object at (x, y): values as read and working values, both present.
bool addrandomobject(uint32_t o, float x, float y)
{
    genexptype* g = newgenexp();
    if (!g)
        return false;
    putgenexp(o, g);
    const std::string name = kv_format("Obj %u", o);
    g->name = kv_strdup(name.c_str());
    g->description = kv_strdup(name.c_str());
    g->origdata = static_cast<float*>(kv_calloc(2, sizeof(float)));
    g->data = static_cast<float*>(kv_calloc(2, sizeof(float)));
    g->count = static_cast<uint32_t*>(kv_calloc(2, sizeof(uint32_t)));
    g->squares = static_cast<float*>(kv_calloc(2, sizeof(float)));
    g->pcadata = static_cast<float*>(kv_calloc(2, sizeof(float)));
    if (!g->name || !g->description || !g->origdata || !g->data || !g->count || !g->squares || !g->pcadata)
        return false;
    g->origdata[0] = g->data[0] = x;
    g->origdata[1] = g->data[1] = y;
    g->count[0] = g->count[1] = 1;
    g->weight = 1.0f;
    return true;
}

// The folder for temporary files: $TMPDIR, else /tmp; ends with '/'.
std::string temporaryfolder()
{
    const char* t = getenv("TMPDIR");
    std::string folder = t && *t ? t : "/tmp";
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

// The file the last clipboard table was written to; removed when the next
// one is made.
std::string lastclipfile;

} // namespace

bool chipinstance::randinstance(unsigned char, population*)
{
    if (gspcalling)
        return readgspdata(nullptr) != 0;
    preferencehooks().load(0);
    const clusterprefs* prefs = clusterpreferences();
    nbrofkmeans = uint32_t(prefs ? prefs->prclnbrofkmeans : clusterprefs().prclnbrofkmeans);
    randomdata = 1;
    loadsaveparams(0);
    instanceseed = randseed2();
    cwritef(0x7F7F00, "Instance seed is %ld.\n", long(instanceseed));

    freedataset();
    NORMALIZEDATA = 0;
    setobjcount(RANDOMOBJECTS);
    nbrmeasures = 2;
    attribname[0] = kv_strdup("AttrX");
    attribname[1] = kv_strdup("AttrY");
    optavailable = 0;

    uint32_t o = 0;
    const bool ok = randomtestpoints([&o](uint32_t k, float x, float y) {
        o = k;
        return addrandomobject(k, x, y);
    });
    if (!ok) {
        cwritef(loglevel::error, "Can't allocate objdata[%u].\n", o);
        freedataset();
        setobjcount(0);
        return false;
    }
    return true;
}

const char* chipinstance::getdatafromclipboard() { return clipboarddatafile(); }

const char* clipboarddatafile()
{
    thread_local std::string path;
    if (windowhooks().beforeloadclip() == 0)
        return nullptr;
    long length = 0;
    char* text = readclipboardtext(&length);
    if (!text)
        return nullptr;
    cwritef(loglevel::note, "Reading %u bytes from clipboard...\n", unsigned(length));

    // A file of our own in the temporary folder; the previous one goes.
    if (!lastclipfile.empty()) {
        unlink(lastclipfile.c_str());
        lastclipfile.clear();
    }
    std::string name = temporaryfolder() + "TmpClipb-XXXXXX.csv";
    const int fd = mkstemps(name.data(), 4);
    if (fd < 0) {
        free(text);
        message(0, "Can't create a temporary file in\n%s.", temporaryfolder().c_str());
        return nullptr;
    }
    close(fd);
    BHOpenFile converted(text, name.c_str());
    free(text);
    // Lines of words convert into a table without one experiment: the reader
    // would refuse it once the open project is gone, so it is refused here.
    if (converted.failed || converted.ExperimentColumns() == 0) {
        unlink(name.c_str());
        // A cancelled question about the decimal mark reads nothing, without a word.
        if (!converted.refusal.empty())
            message(0, "%s", converted.refusal.c_str());
        else if (!converted.cancelled)
            message(0, "Unable to decode data in clipboard. You may try the data importer.");
        return nullptr;
    }
    lastclipfile = name;
    path = name;
    return path.c_str();
}

void removeclipboarddatafile()
{
    if (lastclipfile.empty())
        return;
    unlink(lastclipfile.c_str());
    lastclipfile.clear();
}
