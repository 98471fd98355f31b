// Feeds arbitrary files to the comma-separated data reader.
#include "fuzzchip.h"
#include "fuzzsupport.h"
#include "engine/ks3main.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static HeadlessHost* host = fuzzhost();
    // The initialiser runs on the first input only; later inputs overwrite the same file.
    static const std::string path = [] {
        const auto dir = fuzzfolder("csv");
        statoutfilename = "fuzz";  // no parameter editor, no parameter file
        return (dir / "data.csv").string();
    }();
    static fuzzchip* chip = new fuzzchip;
    host->asked.clear();
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    fwrite(data, 1, size, f);
    fclose(f);
    brenchipdatatype* ext = nullptr;
    // The input size picks the options, so a given input repeats the same call: size 7 passes ext
    // and mode 1, size 6 passes null and mode 0.
    chip->readcsvdata(path.c_str(), size % 2 ? &ext : nullptr, char(size % 3));
    freebrenchipdata(ext);
    freedataset();
    return 0;
}
