#include "engine/seam.h"

namespace {
// Made on first use: seams are enrolled during the static start-up of many files.
std::vector<SeamEntry*>& registry()
{
    static std::vector<SeamEntry*> all;
    return all;
}
} // namespace

SeamEnrolment::SeamEnrolment(SeamEntry& seam) { registry().push_back(&seam); }

const std::vector<SeamEntry*>& seams() { return registry(); }
