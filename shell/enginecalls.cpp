#include "shell/enginecalls.h"

#include "engine/cinterface.h"
#include "engine/report.h"

namespace {

// Until the engine's entry points exist, every open and run is refused
// with a message; nothing is pretended to succeed.
class PendingEngine : public EngineDriver {
public:
    void createapplication() override {}
    void deleteapplication() override {}
    std::string releasename() override { return "4.1/2.13/1.9"; }
    int start(int, char**) override { return 0; }
    int readinstance(const std::string&) override
    {
        message(-1, "This build of Kestrivale has no clustering engine yet:\rdata cannot be opened.");
        return 0;
    }
    std::string datafromclipboard() override { return readinstance(""), std::string(); }
    int optimize() override { return 0; }
    bool genandage(unsigned*, unsigned*) override { return false; }
    unsigned maxage() override { return 100; }
    void setmaxage(unsigned) override {}
    void userfunction() override {}
    void abort() override { abortrequested = 1, faststoprequested = 1; }
    void fastabort() override { abortrequested = 1, Fastabortrequested = 1; }
    bool canclose(int, const char*) override { return true; }
    void cleanup() override {}
    int mmireset(int) override { return 1; }
    void threadcall(int, void*) override {}
    void threadcallend(int, void*) override {}
    int graphdisplay(individual* object, int n, char flag) override { return graphdisplayglobal(object, n, flag); }
    int grsynchronize(individual* object, int n, void* data) override { return grsynchronizecall(object, n, data); }
    void spendtime() override {}
    std::string runtitle() override { return std::string(); }
    std::string mousedn(int, int, int) override { return std::string(); }
    bool mousehint(int, int, int, std::string&) override { return false; }
    bool mouseok4drag(int, int, int) override { return false; }
    void mousedrag(int, int, int, int, int) override {}
    void mousedrop(int, int, int, int, int) override {}
};

} // namespace

std::unique_ptr<EngineDriver> makeEngineDriver() { return std::make_unique<PendingEngine>(); }
