// The clustering instance: the seam between the engine's grouping instance
// and the clustering's own part, its small operations, the choice of the
// data reader and the per-thread buffers.
#include "model/instance/chipinstance.h"

#include "engine/application.h"
#include "engine/callbacks.h"
#include "engine/ks3main.h"
#include "engine/kvalloc.h"
#include "engine/population.h"
#include "engine/prototypes.h"
#include "engine/report.h"
#include "engine/runflags.h"
#include "engine/rvrandom.h"
#include "engine/shellhost.h"
#include "model/data/hostexport.h"
#include "model/data/workdata.h"
#include "model/distance/chipindi.h"
#include "model/distance/distance.h"
#include "model/distance/g2obuff.h"
#include "model/hooks/windowhooks.h"
#include "model/instance/pca.h"
#include "model/mixture/ks2indi.h"
#include "model/mixture/ks2info.h"
#include "model/mixture/ks2instance.h"

#include <cctype>
#include <cstring>
#include <new>


namespace {

const char columnorderhelp[] = "HowTo/HowToReorderColumnsByGS.htm";

// The letters of ext must be lower case and without the dot, because only the name's side is
// lowered. "A.KSG" has n = 5, so name[1] must be the dot and K, S, G are compared; ".ksg" alone
// has four characters and is refused.
unsigned char hasextension(const char* name, const char* ext)
{
    if (!name)
        return 0;
    const size_t n = strlen(name);
    if (n < 5 || name[n - 4] != '.')
        return 0;
    // The cast matters for names with bytes above 127: tolower is undefined for a negative char.
    for (int i = 0; i < 3; ++i)
        if (tolower(static_cast<unsigned char>(name[n - 3 + i])) != ext[i])
            return 0;
    return 1;
}

// Takes the pointer by reference, so the field itself becomes null and no later pass can free the
// same block again.
template <typename T>
void release(T*& p)
{
    kv_free(p);
    p = nullptr;
}

// A mean record of the thread buffers: only its mean, sums, squares and counts.
meantype* newmeanbuffer(uint32_t d)
{
    meantype* m = new (std::nothrow) meantype;
    if (!m)
        return nullptr;
    // With no measures one element is still requested, so a null result below means a failed
    // allocation and not an empty one.
    const size_t n = d ? d : 1;
    m->mean = static_cast<float*>(kv_calloc(n, sizeof(float)));
    m->sums = static_cast<float*>(kv_calloc(n, sizeof(float)));
    m->squares = static_cast<float*>(kv_calloc(n, sizeof(float)));
    m->counts = static_cast<uint32_t*>(kv_calloc(n, sizeof(uint32_t)));
    if (!m->mean || !m->sums || !m->squares || !m->counts) {
        delete m;
        return nullptr;
    }
    return m;
}

} // namespace

unsigned char isksgname(const char* name)
{
    return hasextension(name, "ksg");
}

unsigned char iskspname(const char* name)
{
    return hasextension(name, "ksp");
}

unsigned char iskssname(const char* name)
{
    return hasextension(name, "kss");
}

// ---- Construction and destruction ------------------------------------------

chipinstance::chipinstance()
{
    // The bases did the rest: chipcore named and sized the windows, set the
    // colours, defaults and value texts.
    pendingnbrgroups = -1;
    nbrvariants = 0;
    // The principal axes and the cluster-window objects exist only between
    // a preparation and the next release.
    eigres = nullptr;
    // Comes last, so the hook receives an instance whose bases and fields are already set. The
    // destructor makes the matching instancegone call.
    windowhooks().instancemade(*this);
}

chipinstance::~chipinstance()
{
    // Preferences are saved before the release below, while the instance still has its data.
    if (NBROBJ && thisapplication)
        preferencehooks().save();
    // Named with its class because a destructor cannot reach a derived override: that part of the
    // object is already gone.
    chipinstance::freeinstance();
    windowhooks().instancegone();
    // chipcore's destructor releases the data set's tables and the
    // comparison file names; groupinstance's the statistics prototype.
}

instance* chipinstance::newone()
{
    // Nothing is copied from the current object. The size recorded is that of this class, so a
    // derived class needs its own creator.
    chipinstance* c = new chipinstance;
    c->size = sizeof(chipinstance);
    return c;
}

void chipinstance::cleanit()
{
    // Needs an object made with new, as the two creators do; the caller must not touch it
    // afterwards.
    delete this;
}

instance* newchipinstance()
{
    chipinstance* c = new chipinstance;
    c->size = sizeof(chipinstance);
    return c;
}

// ---- Small operations --------------------------------------------------------

int chipinstance::ParamEntryType(int row, char** choices, char** helps)
{
    // The qualified name hands the engine's virtual call to the other base; without it the method
    // would call itself. The row counts listed parameters only.
    return chipcore::ParamEntryType(row, choices, helps);
}

const char* chipinstance::ParamEntryInput(int row, const char* text, char force)
{
    return chipcore::ParamEntryInput(row, text, force);
}

const char* chipinstance::ParamFullCheck(char context)
{
    // Null lets the run go ahead; otherwise the text is the reason for refusal.
    return chipcore::ParamFullCheck(context);
}

void chipinstance::runhelp(int) {}

bool chipinstance::onattachinstance(population*)
{
    return true;
}

bool chipinstance::servermustreoptimize(unsigned, population*)
{
    return false;
}

int chipinstance::runtool(int tool)
{
    // The result is 0 on every path, so it does not tell a caller whether the import took place.
    if (tool != 0)
        return 0;
    if (!yesno(columnorderhelp, "Paste GeneSpring columns from Clipboard?\n\nNote: you may lose your current "
                                "results\n(see Help)."))
        return 0;
    // Negative means unusable clipboard data, positive an order that already matches; only 0 goes
    // on to write the file and reopen the data.
    const signed char r = getgspcolorderfromclip();
    if (r < 0) {
        message(columnorderhelp, "Couldn't import the column order,\nthe Clipboard probably contains wrong data.");
        return 0;
    }
    if (r > 0) {
        message(0, "The columns already match those in GeneSpring.");
        return 0;
    }
    setgspcolorderinfile(gspcolorderfile().c_str(), gspkeyline(), gspcolxlat);
    doinitthepop = classmarker || gspcalling == 1 ? 1 : 0;
    GUIenabled = 0;
    macApp->reopenflag = 1;
    macApp->StartAndOpenGGA(name.c_str(), 0);
    return 0;
}

// ---- Reading ----------------------------------------------------------------

bool chipinstance::readinstance(const char* path, unsigned char, population* pop, char)
{
    // A project path from an earlier reading must not outlive the opening of another kind of file;
    // only the .ksg branch sets it again.
    ksgpath.clear();
    if (iskssname(path))
        return readcsvdata(path, nullptr, 2) != 0;
    if (isksgname(path)) {
        if (pop)
            pop->projectload = 2;
        ksgpath = path;
        if (readcsvdata(path, nullptr, 2))
            return true;
        if (!readfailureshown)
            message(0, "Invalid data format.");
        return false;
    }
    // Tested after the extensions, so .kss and .ksg files take the branches above whatever
    // gspcalling holds.
    if (gspcalling)
        return readgspdata(path) != 0;
    // Only plain data files get here; the earlier branches return with optavailable and the
    // classification untouched by this method.
    optavailable = 0;
    freeclassification();
    if (readcsvdata(path, nullptr, 0))
        return true;
    // A reason already shown is not followed by a vaguer one.
    if (!readfailureshown)
        message(0, "Invalid data format.");
    return false;
}

// ---- Per-thread buffers ------------------------------------------------------

bool chipinstance::newthreaddata(threaddatatype** out)
{
    chipthreaddata* td = new (std::nothrow) chipthreaddata;
    // Stored before the test, so on failure the caller holds null and not a stale pointer.
    if (out)
        *out = td;
    if (!td)
        return false;
    td->ownerID = 0xFFFFFFFFu;
    return true;
}

void chipinstance::deletethreaddata(threaddatatype* td)
{
    // Frees only the record: chipthreaddata has no destructor of its own for its raw pointers, so
    // freethreaddata has to run first.
    delete td;
}

bool chipinstance::allocthreaddata(threaddatatype* base)
{
    // A null record or one of another type fails here. On later failures nothing is undone: what
    // was obtained stays in the record, where freethreaddata finds it.
    chipthreaddata* td = dynamic_cast<chipthreaddata*>(base);
    if (!td || !groupinstance::allocthreaddata(td))
        return false;
    const uint32_t n = NBROBJ;
    td->genes = n;
    struct step {
        void** slot;
        size_t count, size;
        const char* failure;
    };
    // Each row gives the address of a pointer field and its size in elements. For 3 genes objbuff1
    // gets 4 words and charbuff1 3 bytes. The count is widened before 1 is added, so that the sum
    // is not formed in 32 bits.
    const step steps[] = {
        {reinterpret_cast<void**>(&td->objbuff1), size_t(n) + 1, sizeof(uint32_t), "Cannot allocate objbuff1."},
        {reinterpret_cast<void**>(&td->objbuff2), n, sizeof(uint32_t), "Cannot allocate objbuff2."},
        {reinterpret_cast<void**>(&td->sizid), n, sizeof(gidobjtype), "Cannot allocate sizid."},
        {reinterpret_cast<void**>(&td->charbuff1), n, 1, "Cannot allocate charbuff1."},
        {reinterpret_cast<void**>(&td->charbuff2), n, 1, "Cannot allocate charbuff2."},
        {reinterpret_cast<void**>(&td->charbuff3), n, 1, "Cannot allocate charbuff3."},
    };
    // An instance without genes still asks for one element per buffer, which keeps null as the
    // sign of failure.
    for (const step& s : steps)
        if (!(*s.slot = kv_calloc(s.count ? s.count : 1, s.size))) {
            message(0, "%s", s.failure);
            return false;
        }
    // The mean buffers are sized by the number of measures, not genes, and are records with arrays
    // of their own, so they stay outside the tables.
    if (!(td->meanbuff1 = newmeanbuffer(nbrmeasures))) {
        message(0, "Cannot allocate meanbuff1.");
        return false;
    }
    if (!(td->meanbuff2 = newmeanbuffer(nbrmeasures))) {
        message(0, "Cannot allocate meanbuff2.");
        return false;
    }
    const step more[] = {
        {reinterpret_cast<void**>(&td->odstbuff1), n, sizeof(objdisttype2), "Cannot allocate odstbuff1."},
        {reinterpret_cast<void**>(&td->objscore), n, sizeof(objobjdisttype), "Cannot allocate objscore."},
    };
    for (const step& s : more)
        if (!(*s.slot = kv_calloc(s.count ? s.count : 1, s.size))) {
            message(0, "%s", s.failure);
            return false;
        }
    if (!windowhooks().allocviewbuffers(*td, n))
        return false;
    td->g2o = new (std::nothrow) G2Obuff;
    if (!td->g2o)
        return false;
    // Preset to failure: the record counts as ready only if CG2Oalloc sets the flag.
    char ok = 0;
    td->g2o->CG2Oalloc(&ok, n, this);
    return ok != 0;
}

void chipinstance::freethreaddata(threaddatatype* base)
{
    chipthreaddata* td = dynamic_cast<chipthreaddata*>(base);
    // A record that is not the clustering's has just the grouping part to release.
    if (!td) {
        groupinstance::freethreaddata(base);
        return;
    }
    // From here the release runs in the reverse order of allocthreaddata. The buffer's contents go
    // before the object that holds them.
    if (td->g2o) {
        td->g2o->CG2Ofreenull();
        delete td->g2o;
        td->g2o = nullptr;
    }
    windowhooks().freeviewbuffers(*td);
    release(td->objscore);
    release(td->odstbuff1);
    // Made with new, so it needs delete, which accepts null after a partial allocation; the plain
    // arrays go through release.
    delete td->meanbuff2;
    td->meanbuff2 = nullptr;
    delete td->meanbuff1;
    td->meanbuff1 = nullptr;
    release(td->charbuff3);
    release(td->charbuff2);
    release(td->charbuff1);
    release(td->sizid);
    release(td->objbuff2);
    release(td->objbuff1);
    td->genes = 0;
    // The grouping arrays were allocated first and go last.
    groupinstance::freethreaddata(td);
}

// ---- Prototypes ----------------------------------------------------------------

void installclusteringprototypes()
{
    // The mixture's classes, which keep the distance criterion's behaviour
    // outside the Gaussian criterion.
    setengineprototypes({newks2fitness, newks2indi, newks2instance, newks2info, freeks2info});
}
