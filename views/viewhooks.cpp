#include "views/viewhooks.h"

namespace {
ClusterViewHooks neutral;
ClusterViewHooks* installed = &neutral;
}  // namespace

ClusterViewHooks& viewhooks() { return *installed; }

void setviewhooks(ClusterViewHooks* hooks) { installed = hooks ? hooks : &neutral; }
