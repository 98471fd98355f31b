/*
 * Makes folders through std::filesystem with error codes; the full-path call works from the left,
 * so a parent exists before its child is tried.
 */
#include "engine/makefolder.h"

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

int bhmkdir(const std::string& path)
{
    std::error_code error;
    if (fs::is_directory(path, error) && access(path.c_str(), R_OK) == 0)
        return 0;
    return fs::create_directory(path, error) && !error ? 0 : 1;
}

int bhmkdirfull(const std::string& path)
{
    int level = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '/')
            continue;
        // In "/a/b" the empty part is skipped but counted: failing at "/a" returns -1, at "/a/b"
        // -2.
        const std::string part = path.substr(0, i);
        std::error_code error;
        if (!part.empty() && !(fs::is_directory(part, error) && access(part.c_str(), R_OK) == 0) && bhmkdir(part) != 0)
            return -level;
        ++level;
    }
    std::error_code error;
    if (!(fs::is_directory(path, error) && access(path.c_str(), R_OK | W_OK) == 0) && bhmkdir(path) != 0)
        return -level;
    return 0;
}
