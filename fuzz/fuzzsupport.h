// What the fuzz targets share: a silent headless host that answers every
// question with its default, and a scratch folder of the process's own.
#pragma once

#include "engine/configfolder.h"
#include "engine/headless.h"

#include <filesystem>
#include <string>
#include <unistd.h>

inline HeadlessHost* fuzzhost()
{
    static HeadlessHost* host = [] {
        auto* h = new HeadlessHost;
        h->SetLogStream(nullptr, false);
        h->SetReportStream(nullptr);
        macApp.set(h);
        return h;
    }();
    return host;
}

// A new folder "kv-fuzz-<tag>-<pid>" in memory (/dev/shm) where there is
// one, else in the temporary folder: every input is written to a file, and
// truncating a file on disk would set the pace. It is also the
// configuration folder (parameter file, column orders).
inline std::filesystem::path fuzzfolder(const char* tag)
{
    std::error_code ec;
    const std::filesystem::path shm("/dev/shm");
    const auto base = std::filesystem::is_directory(shm, ec) && access("/dev/shm", W_OK) == 0
                          ? shm
                          : std::filesystem::temp_directory_path();
    const auto dir = base / ("kv-fuzz-" + std::string(tag) + "-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    setconfigfolder(dir.string());
    return dir;
}
