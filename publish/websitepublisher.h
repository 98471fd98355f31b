#pragma once
// Publishing a clustering as a web site: the options, the folder, the 3-D
// page, then the pictures and pages. The dialogs are reached through hooks
// the windows install; without them a publication is cancelled.
#include "publish/page3d.h"
#include "publish/website.h"

#include <functional>
#include <string>

class chipindi;

namespace publish {

// The dialogs, the browser and the notes the publisher asks for; the
// defaults are a program without them.
class PublishDialogs {
public:
    virtual ~PublishDialogs() = default;
    // The web-site options: 0 cancelled, 1 save, 2 preview; options in and out.
    virtual int websiteoptions(SiteOptions& options, bool hasnotes)
    {
        (void)options, (void)hasnotes;
        return 0;
    }
    // The 3-D page dialog. website: the site's page (buttons Ok, Cancel,
    // Help); classmarking: its class-marking variant; save is called on Ok
    // and keeps the dialog open while it answers false; preview writes a
    // preview page. 0 cancelled, 1 picture, 2 page; -1 without the dialog.
    virtual int page3d(bool classmarking, bool website, Page3DFields& fields,
                       const std::function<bool(const Page3DFields&)>& save,
                       const std::function<void(const Page3DFields&)>& preview)
    {
        (void)classmarking, (void)website, (void)fields, (void)save, (void)preview;
        return -1;
    }
    // Whether a page written on disk can be shown in the browser, and showing it.
    virtual bool browses() { return false; }
    virtual void openpage(const std::string& path) { (void)path; }
    // The project notes' text.
    virtual std::string notes() { return {}; }
};
// Never null; null puts the defaults back.
PublishDialogs& publishdialogs();
void setpublishdialogs(PublishDialogs* dialogs);

// The pictures of the cluster window for the site.
SiteServices windowservices(chipindi& self, const SiteOptions& options);

// Writes the site of a solution into site (ending with '/'): in save mode
// the Images/ folder first ("Can't create %s" ends it), the 3-D page when
// page3d is given (its model from the window's 3-D view), then pictures and
// pages. False when nothing or not all could be written.
bool publishwebsite(chipindi& self, const SiteOptions& options, const std::string& site, const Page3DFields* page3d,
                    const SiteServices& services, int sortcolumn, bool inverted);

// The whole publication as the save dialog's "Save HTML" runs it: options,
// folder, 3-D page, site. True when the user asked for a preview (the
// caller then asks again).
bool publishwebsite(chipindi* solution, const char* folder, char saveMode);

// The cluster window's 3-D publish command: 1 when the caller saves the
// picture, 2 page written, 0 cancelled.
int publish3dpage(chipindi& self);

// The same for any 3-D view: its model (the INCLUDE lines and the scene)
// and its settings come from the view.
int publish3dview(bool classmarking, const std::function<std::string(const Page3DFields&)>& model,
                  const std::function<Page3DView()>& view);

} // namespace publish
