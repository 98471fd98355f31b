#include "views/panehooks.h"

namespace {
SchemeHooks noschemes;
SchemeHooks* schemes = &noschemes;
ComparatorHooks nocomparator;
ComparatorHooks* comparator = &nocomparator;
}  // namespace

SchemeHooks& schemehooks() { return *schemes; }

void setschemehooks(SchemeHooks* hooks) { schemes = hooks ? hooks : &noschemes; }

ComparatorHooks& comparatorhooks() { return *comparator; }

void setcomparatorhooks(ComparatorHooks* hooks) { comparator = hooks ? hooks : &nocomparator; }
