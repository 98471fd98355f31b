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
        macApp = h;
        return h;
    }();
    return host;
}

// A new folder "kv-fuzz-<tag>-<pid>" in the temporary folder; it is also the
// configuration folder (parameter file, column orders).
inline std::filesystem::path fuzzfolder(const char* tag)
{
    const auto dir = std::filesystem::temp_directory_path() / ("kv-fuzz-" + std::string(tag) + "-" +
                                                               std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    setconfigfolder(dir.string());
    return dir;
}
