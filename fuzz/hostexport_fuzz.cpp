// Feeds arbitrary hand-over files to the host-program export reader, and the
// same text as a clipboard table to the column order taken from the clipboard.
#include "engine/ks3main.h"
#include "fuzzchip.h"
#include "fuzzsupport.h"
#include "model/data/hostexport.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static HeadlessHost* host = fuzzhost();
    static const std::string path = [] {
        const auto dir = fuzzfolder("host");
        statoutfilename = "fuzz";  // no parameter editor, no parameter file
        return (dir / "export.txt").string();
    }();
    static fuzzchip* chip = new fuzzchip;
    host->asked.clear();
    // The column-order file only grows; start again before it slows every run.
    std::error_code ec;
    if (std::filesystem::file_size(gspcolorderfile(), ec) > (1u << 12))
        std::filesystem::remove(gspcolorderfile(), ec);
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    fwrite(data, 1, size, f);
    fclose(f);
    gspcalling = static_cast<unsigned char>(1 + size % 3);
    instgmixcost = size % 5 == 0;
    nbrofkmeans = 0;
    if (chip->readgspdata(path.c_str())) {
        host->clipboard.assign(reinterpret_cast<const char*>(data), size);
        getgspcolorderfromclip();
    }
    freedataset();
    return 0;
}
