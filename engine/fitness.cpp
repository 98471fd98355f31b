/*
 * Ranks solutions by one double through virtual comparisons. The base class ends the program on
 * assignment, comparison or averaging; Dfitness does the real work, and DMINfitness reverses the
 * two order operators. Equality, averaging and disk transfer stay shared, and clearlybetter
 * follows the reversed order because it calls the virtual operator.
 */
#include "engine/fitness.h"

#include "engine/report.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unistd.h>

FITTYPE* fitproto = nullptr;

namespace {
[[noreturn]] void fatal(const char* what)
{
    cwritef(loglevel::note, "\n");
    cwritef(0x2000000, "%s", what);
    fatalexit(-1);
}

// The cast is unchecked: f must be a Dfitness or derived from it, never a plain FITTYPE.
double valueof(const FITTYPE& f)
{
    return static_cast<const Dfitness&>(f).value;
}
} // namespace

FITTYPE* FITTYPE::newone()
{
    return new FITTYPE;
}

void FITTYPE::cleanit()
{
    delete this;
}

FITTYPE& FITTYPE::operator=(const FITTYPE&)
{
    fatal("*** FITTYPE assign. ***.\n");
}

bool FITTYPE::operator<(const FITTYPE&) const
{
    fatal("*** FITTYPE compare. ***.\n");
}

bool FITTYPE::operator>(const FITTYPE&) const
{
    fatal("*** FITTYPE compare. ***.\n");
}

bool FITTYPE::operator==(const FITTYPE&) const
{
    fatal("*** FITTYPE compare. ***.\n");
}

void FITTYPE::fitdisplay() {}

void FITTYPE::fitlogwrite(FILE*) {}

void FITTYPE::setaverage(FITTYPE*, unsigned)
{
    fatal("*** FITTYPE setaverage. ***.\n");
}

bool FITTYPE::clearlybetter(const FITTYPE& other) const
{
    return *this > other;
}

bool FITTYPE::savetodisk(int)
{
    return false;
}

bool FITTYPE::loadfmdisk(int)
{
    return false;
}

FITTYPE* Dfitness::newone()
{
    return new Dfitness;
}

FITTYPE& Dfitness::operator=(const FITTYPE& other)
{
    value = valueof(other);
    return *this;
}

bool Dfitness::operator<(const FITTYPE& other) const
{
    return value < valueof(other);
}

bool Dfitness::operator>(const FITTYPE& other) const
{
    return value > valueof(other);
}

bool Dfitness::operator==(const FITTYPE& other) const
{
    return value == valueof(other);
}

bool Dfitness::clearlybetter(const FITTYPE& other) const
{
    const double v = valueof(other);
    // The gap is measured against the larger magnitude: near 1000 it must exceed about 0.001, so
    // 1000 against 1000.0005 is no clear gain in either order.
    return *this > other && std::fabs(value - v) > FITTOLERANCE * std::max(std::fabs(value), std::fabs(v));
}

void Dfitness::fitdisplay()
{
    cwritef(loglevel::note, "%lf", value);
}

void Dfitness::fitlogwrite(FILE* stream)
{
    fprintf(stream, "%lf", value);
}

void Dfitness::setaverage(FITTYPE* other, unsigned n)
{
    // Running mean: value already averages n numbers, so 4 with n = 3 and a new 8 gives (12 + 8) /
    // 4 = 5.
    value = (value * n + valueof(*other)) / (n + 1);
}

bool Dfitness::savetodisk(int fd)
{
    return write(fd, &value, sizeof value) == ssize_t(sizeof value);
}

bool Dfitness::loadfmdisk(int fd)
{
    // Read into a local first, so a short read leaves value unchanged.
    double v;
    if (read(fd, &v, sizeof v) != ssize_t(sizeof v))
        return false;
    value = v;
    return true;
}

FITTYPE* DMINfitness::newone()
{
    return new DMINfitness;
}

bool DMINfitness::operator<(const FITTYPE& other) const
{
    // A cost of 5 ranks below a cost of 3.
    return value > valueof(other);
}

bool DMINfitness::operator>(const FITTYPE& other) const
{
    return value < valueof(other);
}
