#pragma once

#include "publish/publishprefs.h"

// The publishing options the dialogs read: a fixed object.
struct FixedPublishPrefs : PublishPrefsHooks {
    publishprefs* object = nullptr;
    publishprefs* preferences() override { return object; }
};
