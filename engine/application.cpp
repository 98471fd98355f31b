/*
 * Supplies the plain application object and the replaceable maker that creates it. newapplication
 * asks whichever maker is installed, while the virtual methods give neutral answers for a subclass
 * to override. Background jobs are passed on to an instance.
 */
#include "engine/application.h"
#include "engine/instance.h"
#include "engine/seam.h"

#include <new>

BHapplication* thisapplication = nullptr;

// The nothrow form gives null when memory runs out, so callers have to test the result.
BHapplication* ApplicationMaker::make() { return new (std::nothrow) BHapplication; }

namespace {
// constinit has the seam ready before any dynamic initialiser runs, so a maker can be installed
// that early.
constinit Seam<ApplicationMaker> makerseam("application object");
const SeamEnrolment makerenrolment(makerseam);
} // namespace

void setapplicationmaker(ApplicationMaker* maker) { makerseam.set(maker); }

BHapplication* newapplication() { return makerseam.get().make(); }

BHapplication* BHapplication::newone()
{
    return new (std::nothrow) BHapplication;
}

void BHapplication::cleanit()
{
    // Only for objects made with new; the pointer is dead afterwards.
    delete this;
}

int BHapplication::threadcall(int job, void* data)
{
    // The object's own instance goes before the global one; with neither, the job is not run and
    // the answer is 0.
    instance* i = inst ? inst : currentinstance;
    return i ? i->threadcall(job, data) : 0;
}

int BHapplication::threadcallend(int job, void* data)
{
    instance* i = inst ? inst : currentinstance;
    return i ? i->threadcallend(job, data) : 0;
}

const char* BHapplication::softwarename()
{
    return "Kestrivale";
}

const char* BHapplication::releasename()
{
    return "4.1/2.13/1.9";
}

const char* BHapplication::globalreleasename()
{
    return "5.3.2";
}

const char* BHapplication::buildnumber()
{
    return "150";
}

int BHapplication::netversionavailable()
{
    return 0;
}

const char* BHapplication::netversion(char**, char*, char*, char*, char*, char)
{
    return "NA";
}

const char* BHapplication::grwinhelp(int, int, int, individual*)
{
    return nullptr;
}

void BHapplication::showgrwinscallback(int) {}

const char* BHapplication::runoptionname()
{
    return "Run clust&ering|Start or resume the clustering process";
}

const char* BHapplication::stopoptionname()
{
    return "Stop clus&tering|Stop the clustering process";
}

const char* BHapplication::importdata()
{
    return nullptr;
}

int BHapplication::exitretcode(int code)
{
    return code;
}

const char* BHapplication::memdebugproc()
{
    return nullptr;
}
