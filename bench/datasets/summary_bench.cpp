// The project explorer's file summary of a large data file, against `wc -l`
// reading the same file in the same minute:
//   summary_bench [GENES [EXPERIMENTS]]
//   summary_bench FILE.csv
// Writes three generated tables of GENES x EXPERIMENTS values (default
// 200,000 x 100): a full header, R's write.table (a header one cell short)
// and a separator ending every line. For each prints
//   NAME: MB, summary A ms, wc -l B ms, ratio A/B (second click C ms)
// each figure the median of seven runs taken in turn with `wc -l`; then the
// load average. The summary's goal: a ratio of 3 at most. With a FILE, the
// same figures for that file alone.
#include "benchfolder.h"
#include "datasets/chipdb.h"
#include "engine/callbacks.h"
#include "engine/headless.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

double ms(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// `wc -l path`, its output to /dev/null: the milliseconds, or -1.
double wcl(const std::string& path)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char wc[] = "wc", l[] = "-l";
    std::string p = path;
    char* argv[] = {wc, l, p.data(), nullptr};
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int status = 0;
    const bool ran = posix_spawnp(&pid, "wc", &actions, nullptr, argv, environ) == 0 &&
                     waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    const double t = ms(t0);
    posix_spawn_file_actions_destroy(&actions);
    return ran ? t : -1;
}

bool writetable(const std::string& path, int genes, int experiments, bool shortheader, bool trailing)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    if (!shortheader)
        fputs("\"Class|Sample\",\"Description\"", f);
    for (int e = 0; e < experiments; ++e)
        fprintf(f, "%s\"%s|S%03d\"", e == 0 && shortheader ? "" : ",", e % 2 ? "AML" : "ALL", e + 1);
    fputs(trailing ? ",\n" : "\n", f);
    unsigned state = 12345;
    char line[64];
    for (int g = 0; g < genes; ++g) {
        fprintf(f, "\"g%d_at\"%s", g, shortheader ? "" : ",\"a gene\"");
        for (int e = 0; e < experiments; ++e) {
            state = state * 1103515245u + 12345u;
            const int v = int(state >> 8) % 2000000 - 1000000;
            const int n = snprintf(line, sizeof line, ",%.5f", v / 100000.0);
            fwrite(line, 1, size_t(n), f);
        }
        fputs(trailing ? ",\n" : "\n", f);
    }
    return fclose(f) == 0;
}

// Times the summary of the file at path against `wc -l` and prints the
// figures; false when the summary does not give `experiments` (unless -1).
bool bench(const char* name, const std::string& path, int experiments)
{
    const double mb = double(std::filesystem::file_size(path)) / 1e6;
    std::vector<double> summary, again, wc;
    std::string text;
    for (int run = 0; run < 7; ++run) {
        {
            // A new explorer: nothing kept from a run before.
            ChipDB db;
            BHString out;
            auto t0 = std::chrono::steady_clock::now();
            db.ExtractInfoFromCSV(path.c_str(), &out);
            summary.push_back(ms(t0));
            text = out.getText() ? out.getText() : "";
            BHString second;
            t0 = std::chrono::steady_clock::now();
            db.ExtractInfoFromCSV(path.c_str(), &second);
            again.push_back(ms(t0));
        }
        wc.push_back(wcl(path));
    }
    const double a = median(summary), b = median(wc);
    printf("%s: %.0f MB, summary %.1f ms, wc -l %.1f ms, ratio %.2f (second click %.2f ms)\n", name, mb, a, b,
           b > 0 ? a / b : 0.0, median(again));
    if (experiments >= 0 && text.find("Experiments #!##127#" + std::to_string(experiments) + "\n") == std::string::npos) {
        fprintf(stderr, "summary_bench: %s: a wrong summary:\n%s", name, text.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    HeadlessHost host;
    macApp.set(&host);
    if (argc == 2 && !isdigit(static_cast<unsigned char>(argv[1][0])))
        return bench(argv[1], argv[1], -1) ? 0 : 1;
    const int genes = argc > 1 ? atoi(argv[1]) : 200000;
    const int experiments = argc > 2 ? atoi(argv[2]) : 100;
    const std::string folder = benchtempfolder("kv-summary-bench");
    if (folder.empty() || genes < 1 || experiments < 1) {
        fprintf(stderr, "summary_bench: cannot make the tables\n");
        return 1;
    }
    const struct {
        const char* name;
        bool shortheader, trailing;
    } tables[] = {{"full header", false, false}, {"R's write.table", true, false}, {"separators ending lines", false, true}};
    int result = 0;
    for (const auto& t : tables) {
        const std::string path = folder + "table.csv";
        if (!writetable(path, genes, experiments, t.shortheader, t.trailing)) {
            fprintf(stderr, "summary_bench: cannot write %s\n", path.c_str());
            result = 1;
            break;
        }
        if (!bench(t.name, path, experiments))
            result = 1;
    }
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) == 3)
        printf("load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return result;
}
