/*
 * Reaches the shell's preferences through a seam of hooks; publishoptions asks them again on each
 * call, so an object installed later takes effect at once.
 */
#include "publish/publishprefs.h"

#include "engine/seam.h"

namespace {
constinit Seam<PublishPrefsHooks> publishprefsseam("publishing preferences");
const SeamEnrolment publishprefsseamenrolment(publishprefsseam);
} // namespace

PublishPrefsHooks& publishprefshooks() { return publishprefsseam.get(); }
void setpublishprefshooks(PublishPrefsHooks* hooks) { publishprefsseam.set(hooks); }

publishprefs& publishoptions()
{
    static publishprefs fallback;
    publishprefs* p = publishprefshooks().preferences();
    return p ? *p : fallback;
}
