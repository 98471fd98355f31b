// Every test of this binary runs with the save dialog installed as the program installs it.
#include "publish/choosesave.h"

namespace {
const bool installed = (installpublish(), true);
} // namespace
