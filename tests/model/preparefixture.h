// Instance preparation with graph windows of chosen sizes and preferences of the test's own.
#pragma once

#include "model/stubprefs.h"
#include <optional>

#include "clusterfixture.h"
#include "engine/callbacks.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

// Graph windows of given sizes (the others report none).
inline std::map<int, std::pair<int, int>> windowsizes;
inline void sizedwindows(char window, int* w, int* h)
{
    const auto it = windowsizes.find(window);
    *w = it == windowsizes.end() ? 0 : it->second.first;
    *h = it == windowsizes.end() ? 0 : it->second.second;
}

inline clusterprefs testprefs;
inline clusterprefs* theprefs() { return &testprefs; }

// Genes with the given names and three measures each.
inline std::string named(const std::vector<std::string>& names)
{
    std::string text = "ID,Description,e1,e2,e3\n";
    int k = 0;
    for (const std::string& n : names) {
        ++k;
        text += n + ",d," + std::to_string(k) + "," + std::to_string(k * k % 7) + "," + std::to_string(9 - k) + "\n";
    }
    return text;
}

class Preparation : public ClusterTest {
protected:
    ~Preparation() override
    {
        setgetwinhwfunc(savedwinhw);
        windowsizes.clear();
    }
    // Unset until a test installs its preferences.
    std::optional<PreferencesScope> prefs;
    decltype(getwinhw) savedwinhw = getwinhw;
    std::vector<std::string> names() const
    {
        std::vector<std::string> n;
        for (uint32_t o = 0; o < inst().NBROBJ; ++o)
            n.push_back(objdata[o]->name);
        return n;
    }
};
