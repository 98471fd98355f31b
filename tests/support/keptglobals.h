// The program's globals a test changes, put back when it ends, so that the
// tests after it, in any order, find them as they were:
//
//   kvtest::KeptGlobals kept{winsizew, winsizeh};
//   kvtest::KeptSeams seams;
#pragma once

#include "engine/seam.h"

#include <atomic>
#include <functional>
#include <vector>

namespace kvtest {

class KeptGlobals {
public:
    template <class... T>
    explicit KeptGlobals(T&... globals)
    {
        (keep(globals), ...);
    }
    ~KeptGlobals()
    {
        for (auto it = undo.rbegin(); it != undo.rend(); ++it)
            (*it)();
    }
    KeptGlobals(const KeptGlobals&) = delete;
    KeptGlobals& operator=(const KeptGlobals&) = delete;

    template <class T>
    void keep(T& global)
    {
        undo.push_back([&global, value = global] { global = value; });
    }
    template <class T>
    void keep(std::atomic<T>& global)
    {
        undo.push_back([&global, value = global.load()] { global = value; });
    }

private:
    std::vector<std::function<void()>> undo;
};

// The seams at their defaults when it came, back at their defaults when it
// goes: what a test installs (or the program installs for it) ends with it.
class KeptSeams {
public:
    KeptSeams()
    {
        for (SeamEntry* seam : seams())
            if (seam->atdefault())
                atdefault.push_back(seam);
    }
    ~KeptSeams()
    {
        for (SeamEntry* seam : atdefault)
            seam->reset();
    }
    KeptSeams(const KeptSeams&) = delete;
    KeptSeams& operator=(const KeptSeams&) = delete;

private:
    std::vector<SeamEntry*> atdefault;
};

} // namespace kvtest
