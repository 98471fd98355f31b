// The Python anchors the benchmarks compare with. Every benchmark finds its
// interpreter the same way: the system's python3 (where the distribution's
// numpy, scipy and pandas live), else the python3 on the path, the first that
// imports every module the anchor needs. An anchor that cannot run says so.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// The interpreter that imports `modules` ("numpy, scipy"; empty for none), or "".
inline std::string anchorpython(const std::string& modules)
{
    for (const char* python : {"/usr/bin/python3", "python3"}) {
        if (python[0] == '/' && !std::filesystem::exists(python))
            continue;
        const std::string check = std::string(python) + " -c 'import sys" + (modules.empty() ? "" : ", " + modules) +
                                  "' >/dev/null 2>&1";
        if (std::system(check.c_str()) == 0)
            return python;
    }
    return {};
}

inline void anchornotrun(const char* what, const std::string& why)
{
    printf("anchor %s: DID NOT RUN (%s)\n", what, why.c_str());
}

// The command running the anchor script with its arguments, or "" (after
// saying so) when no interpreter has the modules.
inline std::string anchorcommand(const char* what, const std::string& modules, const std::string& scriptandargs)
{
    const std::string python = anchorpython(modules);
    if (python.empty()) {
        anchornotrun(what, "no python3 with " + (modules.empty() ? std::string("its modules") : modules));
        return {};
    }
    return python + " " + scriptandargs;
}

// Runs the anchor; false (after saying so) when it did not run or failed.
inline bool runanchor(const char* what, const std::string& modules, const std::string& scriptandargs)
{
    const std::string command = anchorcommand(what, modules, scriptandargs);
    if (command.empty())
        return false;
    fflush(stdout);
    if (std::system(command.c_str()) != 0) {
        anchornotrun(what, "the script failed: " + command);
        return false;
    }
    return true;
}
