// Feeds arbitrary files to the feature-file reader.
#include "fuzzchip.h"
#include "fuzzsupport.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static HeadlessHost* host = fuzzhost();
    static const std::string path = [] {
        const auto dir = fuzzfolder("feature");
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
    freedataset();
    return 0;
}
