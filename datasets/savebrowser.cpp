#include "datasets/savebrowser.h"

#include "datasets/direxplorer.h"
#include "engine/callbacks.h"
#include "engine/report.h"

#include <cstring>

bool OrganismSave(std::string& name, const char* extension, const char*, const char*)
{
    std::string path = name;
    if (!fname2write || !fname2write(path, extension ? extension : "*.*") || path.empty())
        return false;
    if (path.size() > kMaxDbPath) {
        message(-1, "Path too long: %s", path.c_str());
        return false;
    }
    name = path;
    return true;
}

int OrganismSave(char* name, const char* extension, const char* title, const char* caption)
{
    std::string path = name;
    if (!OrganismSave(path, extension, title, caption))
        return 0;
    memcpy(name, path.c_str(), path.size() + 1);
    return 1;
}
