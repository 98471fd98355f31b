#include "datasets/savebrowser.h"

#include "engine/callbacks.h"

#include <cstdio>

int OrganismSave(char* name, const char* extension, const char* title, const char* caption)
{
    std::string path = name ? name : "";
    if (!OrganismSave(path, extension, title, caption))
        return 0;
    snprintf(name, 1024, "%s", path.c_str());
    return 1;
}

bool OrganismSave(std::string& name, const char* extension, const char* title, const char*)
{
    std::string path = name;
    if (!fname2write || !fname2write(path, title) || path.empty())
        return false;
    const std::string dot = extension ? std::string(".") + extension : std::string();
    if (!dot.empty() && (path.size() < dot.size() || path.compare(path.size() - dot.size(), dot.size(), dot) != 0))
        path += dot;
    name = path;
    return true;
}
