#include "engine/configfolder.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace {
std::mutex folderlock;
std::string override;

std::string withslash(std::string p)
{
    if (!p.empty() && p.back() != '/')
        p += '/';
    return p;
}
} // namespace

std::string configfolder()
{
    {
        std::lock_guard<std::mutex> l(folderlock);
        if (!override.empty())
            return override;
    }
    const char* xdg = getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/')
        return withslash(xdg) + "kestrivale/";
    const char* home = getenv("HOME");
    if (home && home[0])
        return withslash(home) + ".config/kestrivale/";
    return {};
}

void setconfigfolder(const std::string& path)
{
    std::lock_guard<std::mutex> l(folderlock);
    override = withslash(path);
}

std::string configfile(const char* name)
{
    return configfolder() + name;
}

bool makeconfigfolder()
{
    const std::string folder = configfolder();
    if (folder.empty())
        return false;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return std::filesystem::is_directory(folder, ec);
}
