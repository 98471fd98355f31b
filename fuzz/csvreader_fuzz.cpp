// Feeds arbitrary files to the comma-separated data reader.
#include "engine/headless.h"
#include "engine/ks3main.h"
#include "model/chipcore.h"
#include "engine/configfolder.h"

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
    static const std::string path = [] {
        auto* h = new HeadlessHost;
        h->SetLogStream(nullptr, false);
        h->SetReportStream(nullptr);
        macApp = h;
        const auto dir = std::filesystem::temp_directory_path() / ("kv-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        setconfigfolder(dir.string());
        statoutfilename = "fuzz";  // no parameter editor, no parameter file
        return (dir / "data.csv").string();
    }();
    static fuzzchip* chip = new fuzzchip;
    static_cast<HeadlessHost*>(macApp)->asked.clear();
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    fwrite(data, 1, size, f);
    fclose(f);
    brenchipdatatype* ext = nullptr;
    chip->readcsvdata(path.c_str(), size % 2 ? &ext : nullptr, char(size % 3));
    freebrenchipdata(ext);
    freedataset();
    return 0;
}
