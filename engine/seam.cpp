#include "engine/seam.h"

namespace {
// Made on first use: seams are enrolled during the static start-up of many files.
std::vector<const SeamEntry*>& registry()
{
    static std::vector<const SeamEntry*> all;
    return all;
}
} // namespace

SeamEnrolment::SeamEnrolment(const SeamEntry& seam) { registry().push_back(&seam); }

const std::vector<const SeamEntry*>& seams() { return registry(); }
