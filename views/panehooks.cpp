/*
 * Holds the installed scheme and comparator hooks, each in its own seam, and passes the accessors
 * straight through to them.
 */
#include "views/panehooks.h"

#include "engine/seam.h"

namespace {
// Constant initialisation makes the seam ready before the enrolment below runs.
constinit Seam<SchemeHooks> schemeseam("colouring schemes");
const SeamEnrolment schemeseamenrolment(schemeseam);
constinit Seam<ComparatorHooks> comparatorseam("comparator");
const SeamEnrolment comparatorseamenrolment(comparatorseam);
}  // namespace

SchemeHooks& schemehooks() { return schemeseam.get(); }

void setschemehooks(SchemeHooks* hooks) { schemeseam.set(hooks); }

ComparatorHooks& comparatorhooks() { return comparatorseam.get(); }

void setcomparatorhooks(ComparatorHooks* hooks) { comparatorseam.set(hooks); }
