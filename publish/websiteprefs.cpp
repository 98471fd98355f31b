#include "publish/websiteprefs.h"

namespace publish {

namespace {
publishprefshook installed = nullptr;
} // namespace

void setpublishprefshook(publishprefshook hook) { installed = hook; }

bool loadpublishprefs(PublishPrefs& prefs) { return installed && installed(prefs, false); }

void storepublishprefs(const PublishPrefs& prefs)
{
    PublishPrefs copy = prefs;
    if (installed)
        installed(copy, true);
}

} // namespace publish
