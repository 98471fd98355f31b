// What a model benchmark runs in: the "C" locale, a silent headless host
// and a scratch folder (also the configuration folder), removed at the end.
#pragma once

#include "engine/clocale.h"
#include "engine/configfolder.h"
#include "engine/headless.h"

#include <filesystem>
#include <string>
#include <unistd.h>

struct benchhost {
    explicit benchhost(const char* name)
        : dir(std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(getpid())))
    {
        kv_init_c_locale();
        host.SetLogStream(nullptr, false);
        host.SetReportStream(nullptr);
        macApp = &host;
        std::filesystem::create_directories(dir);
        setconfigfolder(dir.string());
    }
    ~benchhost()
    {
        setconfigfolder("");
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    HeadlessHost host;
    std::filesystem::path dir;
};
