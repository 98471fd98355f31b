// Feeds arbitrary text to the pasted-table normaliser.
#include "engine/headless.h"
#include "model/normaliser.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static HeadlessHost* host = [] {
        auto* h = new HeadlessHost;
        h->SetLogStream(nullptr, false);
        h->SetReportStream(nullptr);
        macApp = h;
        return h;
    }();
    host->asked.clear();
    const std::string text(reinterpret_cast<const char*>(data), size);
    BHOpenFile table(text.c_str(), nullptr);
    return 0;
}
