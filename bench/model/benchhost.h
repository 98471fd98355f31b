// What a model benchmark runs in: the "C" locale, a silent headless host
// and a scratch folder (also the configuration folder), removed at the end.
#pragma once

#include "engine/clocale.h"
#include "engine/configfolder.h"
#include "engine/headless.h"

#include "engine/cinterface.h"
#include "engine/ks3main.h"
#include "model/instance/chipinstance.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

using benchclock = std::chrono::steady_clock;

inline double seconds(benchclock::time_point a, benchclock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// The median time in ms of `rounds` runs of `draw`.
template <class F>
double medianms(F draw, int rounds = 25)
{
    std::vector<double> t;
    for (int r = 0; r < rounds; ++r) {
        const auto t0 = benchclock::now();
        draw();
        t.push_back(seconds(t0, benchclock::now()) * 1000.0);
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// A clustering run from the engine switches (the program's folder first)
// with the data file read and prepared; false after a line on standard
// error when it cannot be read.
inline bool readclustering(std::vector<std::string> words, const std::string& path)
{
    std::vector<char*> args;
    for (std::string& w : words)
        args.push_back(w.data());
    args.push_back(nullptr);
    installclusteringprototypes();
    macrvga_main(int(words.size()), args.data());
    if (readinstance(path.c_str()))
        return true;
    fprintf(stderr, "cannot read %s\n", path.c_str());
    return false;
}

// A comma-separated data set of expression profiles drawn around
// `centres` normal centres (each coordinate scaled by `centrescale`), the
// spread of centre c being 0.3 + 0.1 (c mod `spreads`); fixed seed.
inline void generateprofiles(const std::filesystem::path& path, unsigned genes, unsigned measures, unsigned centres,
                             double centrescale, unsigned spreads)
{
    std::mt19937 rng(2024);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::vector<std::vector<double>> centre(centres, std::vector<double>(measures));
    std::vector<double> spread(centres);
    for (unsigned c = 0; c < centres; ++c) {
        for (double& v : centre[c])
            v = centrescale * normal(rng);
        spread[c] = 0.3 + 0.1 * (c % spreads);
    }
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return;
    fprintf(f, "\"Class|Sample\",\"Description\"");
    for (unsigned j = 0; j < measures; ++j)
        fprintf(f, ",\"S%u\"", j + 1);
    fputc('\n', f);
    for (unsigned i = 0; i < genes; ++i) {
        const unsigned c = unsigned(rng() % centres);
        fprintf(f, "G%u,\"gene %u\"", i, i);
        for (unsigned j = 0; j < measures; ++j)
            fprintf(f, ",%.5f", centre[c][j] + spread[c] * normal(rng));
        fputc('\n', f);
    }
    fclose(f);
}

struct benchhost {
    explicit benchhost(const char* name)
        : dir(std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(getpid())))
    {
        kv_init_c_locale();
        host.SetLogStream(nullptr, false);
        host.SetReportStream(nullptr);
        macApp.set(&host);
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
