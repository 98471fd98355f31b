// The preferences object the code under test reads, and its saves counted.
#pragma once

#include "model/instance/chipinstance.h"

struct StubPreferences : PreferenceHooks {
    clusterprefs* object = nullptr;
    int saves = 0;
    clusterprefs* preferences() override { return object; }
    void save() override { ++saves; }
};

// Installs the stub for the scope of a fixture.
struct PreferencesScope {
    explicit PreferencesScope(clusterprefs* object)
    {
        stub.object = object;
        setpreferencehooks(&stub);
    }
    ~PreferencesScope() { setpreferencehooks(nullptr); }
    PreferencesScope(const PreferencesScope&) = delete;
    PreferencesScope& operator=(const PreferencesScope&) = delete;
    StubPreferences stub;
};
