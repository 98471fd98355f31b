// The help pages and the README as the tests read them from the source tree,
// and a program of the build run as a user would start it.
#pragma once

#include "support/eventwait.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kvdocs {

namespace fs = std::filesystem;

inline fs::path sourcedir() { return fs::path(KV_SOURCE_DIR); }
inline fs::path helpdir() { return sourcedir() / "app" / "Help"; }

inline std::string readtext(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every page of the help, as paths relative to the help folder ("Dialogs/PCAWindow.htm"), sorted.
inline std::vector<std::string> helppages()
{
    std::vector<std::string> pages;
    std::error_code error;
    for (fs::recursive_directory_iterator it(helpdir(), error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file() && it->path().extension() == ".htm")
            pages.push_back(it->path().lexically_relative(helpdir()).generic_string());
    std::sort(pages.begin(), pages.end());
    return pages;
}

// Runs `program` with the arguments (no shell) in `folder`, its output and
// errors written to the files named and the environment settings added; the
// exit status, -1 when it did not end by itself (it is stopped after `seconds`).
inline int runprogram(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                      const std::string& out, const std::string& err, unsigned seconds,
                      const std::vector<std::pair<std::string, std::string>>& env = {})
{
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (const auto& [name, value] : env)
            setenv(name.c_str(), value.c_str(), 1);
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (o < 0 || e < 0 || chdir(folder.c_str()) != 0)
            _exit(127);
        dup2(o, 1);
        dup2(e, 2);
        alarm(seconds);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace kvdocs
