// Feeds arbitrary files to the feature-file reader.
#include "engine/headless.h"
#include "model/chipcore.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {
struct fuzzchip : chipcore {
    uint32_t genes = 0;
    void setobjcount(uint32_t n) override { genes = n; }
    uint32_t objcount() const override { return genes; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static HeadlessHost* host = [] {
        auto* h = new HeadlessHost;
        h->SetLogStream(nullptr, false);
        h->SetReportStream(nullptr);
        macApp = h;
        return h;
    }();
    static const std::string path = [] {
        const auto dir = std::filesystem::temp_directory_path() / ("kv-fuzz-feature-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        return (dir / "frames.dat").string();
    }();
    static fuzzchip* chip = new fuzzchip;
    host->asked.clear();
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    fwrite(data, 1, size, f);
    fclose(f);
    // Small limits now and then, so that the subset menu and its three answers are reached.
    maxitems2read = size % 4 == 0 ? 2 : MAXOBJDATA;
    host->menudefault = int(size % 3);
    chip->readbabeldata(path.c_str(), nullptr);
    // Only what a read can fill: the whole clean-up walks 200,000 slots.
    for (uint32_t i = 0; i <= chip->genes && i < MAXOBJDATA; ++i) {
        freegenexp(objdata[i]);
        objdata[i] = nullptr;
    }
    freeattributetables();
    return 0;
}
