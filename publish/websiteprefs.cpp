/*
 * Passes the publishing dialogs' remembered choices to and from the installed preferences hooks.
 */
#include "publish/websiteprefs.h"

#include "engine/seam.h"

namespace publish {

namespace {
constinit Seam<WebsitePrefsHooks> websiteprefsseam("web-site preferences");
const SeamEnrolment websiteprefsseamenrolment(websiteprefsseam);
} // namespace

WebsitePrefsHooks& websiteprefshooks() { return websiteprefsseam.get(); }
void setwebsiteprefshooks(WebsitePrefsHooks* hooks) { websiteprefsseam.set(hooks); }

bool loadpublishprefs(PublishPrefs& prefs) { return websiteprefshooks().exchange(prefs, false); }

void storepublishprefs(const PublishPrefs& prefs)
{
    // The exchange works in both directions and takes a modifiable reference, so the caller's
    // constant structure is copied first.
    PublishPrefs copy = prefs;
    websiteprefshooks().exchange(copy, true);
}

} // namespace publish
