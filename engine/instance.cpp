/*
 * Supplies the neutral behaviour a problem inherits for whatever it does not override. Yes/no
 * hooks answer so that the run can go on, while loading, random generation and saving report
 * failure, some of them with a message to the user. Hooks that return text or blocks answer null,
 * and a few return -1 for "no opinion". Per-thread records are the one resource handled here:
 * newthreaddata makes one, allocthreaddata adds buffers to it, and freethreaddata and
 * deletethreaddata are their counterparts.
 */
#include "engine/instance.h"

#include "engine/individual.h"
#include "engine/report.h"
#include "engine/runflags.h"

#include <new>

// A separate literal, because a hex escape would take in any hex digits written straight after it.
#define EMPH "\xE6"

instance* currentinstance = nullptr;

namespace {
const char notdefined[] = "Procedure " EMPH "not defined." EMPH " ";
}

instance::instance() : name("UNDEFINED") {}

instance::~instance()
{
    GUIenabled = 0;
    // Cleared only when it points here, so destroying another instance leaves the current one in
    // place.
    if (currentinstance == this)
        currentinstance = nullptr;
}

instance* instance::newone()
{
    return new instance;
}

void instance::cleanit()
{
    // The object must come from new, as newone makes it, and must not be touched after this call.
    delete this;
}

bool instance::MMIreset(char, population*)
{
    return true;
}

bool instance::docreatetrace()
{
    return true;
}

bool instance::randinstance(unsigned char, population*)
{
    message(0, notdefined);
    return false;
}

bool instance::readinstance(const char*, unsigned char, population*, char)
{
    message(0, notdefined);
    return false;
}

const char* instance::getdatafromclipboard()
{
    message(0, "Sorry, not available.");
    return nullptr;
}

bool instance::putresultinclipboard(population*)
{
    message(0, "Sorry, not available.");
    return false;
}

signed char instance::fillpopulation(population*, const char*)
{
    // Negative leaves the filling to initialisation jobs; 0 would mean failure.
    return -1;
}

void instance::beforenewinstance(char) {}

int instance::ParamEntryType(int, char**, char**)
{
    return 0;
}

const char* instance::ParamEntryInput(int, const char*, char)
{
    return nullptr;
}

const char* instance::ParamFullCheck(char)
{
    return nullptr;
}

int instance::runtool(int)
{
    return 0;
}

void instance::runhelp(int) {}

bool instance::onattachinstance(population*)
{
    return true;
}

void instance::prepareinstance(population*, char) {}
void instance::restoreinstance(population*) {}

bool instance::servermustreoptimize(unsigned, population*)
{
    return false;
}

bool instance::updateinstance(population*)
{
    return false;
}

int instance::presortfunc(population*)
{
    return -1;
}

void instance::paramsetup()
{
    message(0, notdefined);
}

bool instance::canoptimize(population*)
{
    return true;
}

void instance::onpopinitfailure(population*)
{
    message(0, "Cannot load the instance. ");
}

signed char instance::canquit(population*)
{
    return -1;
}

void instance::freeinstance() {}
void instance::free2update() {}

bool instance::saveinstance(const char*, population*)
{
    message(0, notdefined);
    return false;
}

void instance::popstats(population*) {}

void* instance::randinstance4ext()
{
    return nullptr;
}

void* instance::readinstance4ext(const char*)
{
    return nullptr;
}

void* instance::setinstancememio(void* in, void*)
{
    // The caller gets its own input block back, not a copy, so there is no second block to free.
    return in;
}

void instance::freedata4ext(void*) {}

bool instance::extdata2instance(void*)
{
    return true;
}

bool instance::savetodisk(int)
{
    return false;
}

bool instance::loadfmdisk(int, population*)
{
    return false;
}

void instance::logwrite(FILE*) {}

bool instance::newthreaddata(threaddatatype** out)
{
    threaddatatype* td = new (std::nothrow) threaddatatype;
    // On failure *out is left unwritten, so the result must be checked before the pointer is used.
    if (!td)
        return false;
    td->ownerID = 0xFFFFFFFFu;
    *out = td;
    return true;
}

// The base record is the base's own: freeing it here keeps a problem that
// does not extend it from leaking one record per load.
void instance::deletethreaddata(threaddatatype* td)
{
    // The record's destructor is virtual, so a derived record is destroyed whole through this base
    // pointer.
    delete td;
}

bool instance::allocthreaddata(threaddatatype*)
{
    // The base record has no buffers, so there is nothing to allocate and success is the right
    // answer.
    return true;
}

void instance::freethreaddata(threaddatatype*) {}

const char* instance::runtitle()
{
    return nullptr;
}
