// Which network the update check uses. Without one installed there is none:
// nothing is ever looked up or sent.
#include "platform/network.h"

#include "engine/seam.h"

namespace kvp {

bool Network::systemProxy(SystemProxy&) { return false; }
std::string Network::localHostName() { return std::string(); }
bool Network::lookup(const std::string&, std::string&, int) { return false; }
std::unique_ptr<NetSocket> Network::newSocket(bool, const std::string&, const std::string&, int) { return nullptr; }

namespace {

constinit Seam<Network> networkseam("network");
const SeamEnrolment networkenrolment(networkseam);

} // namespace

void setSystemNetwork(Network* n) { networkseam.set(n); }
Network& network() { return networkseam.get(); }

} // namespace kvp
