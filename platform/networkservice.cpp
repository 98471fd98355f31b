// Which network the update check uses. Without one installed there is none:
// nothing is ever looked up or sent.
#include "platform/network.h"

#include <atomic>

namespace kvp {

namespace {

class NoNetwork : public Network {
public:
    bool systemProxy(SystemProxy&) override { return false; }
    std::string localHostName() override { return std::string(); }
    bool lookup(const std::string&, std::string&, int) override { return false; }
    std::unique_ptr<NetSocket> newSocket(bool, const std::string&, const std::string&, int) override { return nullptr; }
};

NoNetwork nonetwork;
std::atomic<Network*> installed{&nonetwork};
std::atomic<Network*> replacement{nullptr};

} // namespace

void setSystemNetwork(Network* n) { installed = n ? n : &nonetwork; }
Network& systemNetwork() { return *installed.load(); }
void setNetwork(Network* n) { replacement = n; }
Network& network()
{
    Network* n = replacement.load();
    return n ? *n : systemNetwork();
}

} // namespace kvp
