/*
 * Works out the user's configuration and data folders afresh on each call, from an override read
 * under one mutex, else an XDG variable, else HOME.
 */
#include "engine/configfolder.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace {
std::mutex folderlock;
std::string override;
std::string dataoverride;

std::string withslash(std::string p)
{
    // An empty path stays empty, which is how an override is cleared.
    if (!p.empty() && p.back() != '/')
        p += '/';
    return p;
}

// The override when one is set, else $variable/kestrivale/, else $HOME/inhome.
std::string userfolder(const std::string& set, const char* variable, const char* inhome)
{
    {
        std::lock_guard<std::mutex> l(folderlock);
        if (!set.empty())
            return set;
    }
    const char* xdg = getenv(variable);
    // A relative value is ignored; /x/cfg gives /x/cfg/kestrivale/.
    if (xdg && xdg[0] == '/')
        return withslash(xdg) + "kestrivale/";
    const char* home = getenv("HOME");
    if (home && home[0])
        return withslash(home) + inhome;
    return {};
}
} // namespace

std::string configfolder() { return userfolder(override, "XDG_CONFIG_HOME", ".config/kestrivale/"); }

void setconfigfolder(const std::string& path)
{
    std::lock_guard<std::mutex> l(folderlock);
    override = withslash(path);
}

std::string configfile(const char* name)
{
    // With no folder found this is the bare name, relative to the working directory.
    return configfolder() + name;
}

bool makeconfigfolder()
{
    const std::string folder = configfolder();
    if (folder.empty())
        return false;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // create_directories returns false for a folder that already exists, so the answer comes from
    // this test instead.
    return std::filesystem::is_directory(folder, ec);
}

std::string datafolder() { return userfolder(dataoverride, "XDG_DATA_HOME", ".local/share/kestrivale/"); }

void setdatafolder(const std::string& path)
{
    std::lock_guard<std::mutex> l(folderlock);
    dataoverride = withslash(path);
}
