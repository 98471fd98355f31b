// The publishing library's hooks: the program's preferences, the project
// notes and the browser.
#include "shell/publishwiring.h"

#include "datasets/projectnotes.h"
#include "engine/application.h"
#include "platform/desktop.h"
#include "publish/sitedialogs.h"
#include "publish/websiteprefs.h"
#include "publish/websitepublisher.h"
#include "shell/engineapps.h"
#include "shell/kspreferences.h"
#include "shell/vorsttextwin.h"

namespace {

// Connects the publishing library to the running program through two hook objects, one for
// preferences and one for dialogs. The library calls them when it needs stored settings, an
// options dialog, the project notes or a page opened, and they look up the application, shell or
// notes window at that moment. Nothing is cached, so each hook copes with its object being absent.
chipapplication* chip() { return dynamic_cast<chipapplication*>(thisapplication); }

// store true copies p into the program's preferences, false copies them into p. Without a
// chipapplication or its preferences it returns false and leaves p untouched. The two lists mirror
// each other: a new setting must be added to both, or it is saved but not read back, or the
// reverse.
bool prefs(publish::PublishPrefs& p, bool store)
{
    chipapplication* app = chip();
    KSPreferences* k = app ? app->preferences : nullptr;
    if (!k)
        return false;
    if (store) {
        k->sfhtmlsizex = p.sfhtmlsizex, k->sfhtmlsizey = p.sfhtmlsizey, k->sfhtmlquality = p.sfhtmlquality;
        k->sfhtmlincludepict = p.sfhtmlincludepict, k->sfhtmlincludepictindex = p.sfhtmlincludepictindex;
        k->sfhtmlinclude3dview = p.sfhtmlinclude3dview, k->sfhtmlincludenotes = p.sfhtmlincludenotes;
        k->sh3dpagetitle = p.sh3dpagetitle, k->sh3dapplettitle = p.sh3dapplettitle;
        k->sh3ddatafilename = p.sh3ddatafilename, k->sh3dappletsize = p.sh3dappletsize;
        k->sh3dincludegeneID = p.sh3dincludegeneID, k->sh3dincludeannot = p.sh3dincludeannot;
        k->sh3dautorotate = p.sh3dautorotate;
    } else {
        p.sfhtmlsizex = k->sfhtmlsizex, p.sfhtmlsizey = k->sfhtmlsizey, p.sfhtmlquality = k->sfhtmlquality;
        p.sfhtmlincludepict = k->sfhtmlincludepict, p.sfhtmlincludepictindex = k->sfhtmlincludepictindex;
        p.sfhtmlinclude3dview = k->sfhtmlinclude3dview, p.sfhtmlincludenotes = k->sfhtmlincludenotes;
        p.sh3dpagetitle = k->sh3dpagetitle, p.sh3dapplettitle = k->sh3dapplettitle;
        p.sh3ddatafilename = k->sh3ddatafilename, p.sh3dappletsize = k->sh3dappletsize;
        p.sh3dincludegeneID = k->sh3dincludegeneID, p.sh3dincludeannot = k->sh3dincludeannot;
        p.sh3dautorotate = k->sh3dautorotate;
    }
    return true;
}

} // namespace

void installpublishhooks()
{
    struct Prefs : publish::WebsitePrefsHooks {
        bool exchange(publish::PublishPrefs& p, bool store) override { return prefs(p, store); }
    };
    // Static because the library is handed its address and calls it after this function has
    // returned; the same holds for dialogs below. A second call would register the same objects
    // again.
    static Prefs websiteprefs;
    publish::setwebsiteprefshooks(&websiteprefs);
    struct Dialogs : publish::PublishDialogs {
        int websiteoptions(publish::SiteOptions& options, bool hasnotes) override
        {
            return publish::websiteoptionsdialog(options, hasnotes);
        }
        int page3d(bool classmarking, bool website, publish::Page3DFields& fields,
                   const std::function<bool(const publish::Page3DFields&)>& save,
                   const std::function<void(const publish::Page3DFields&)>& preview) override
        {
            return publish::page3ddialog(classmarking, website, fields, save, preview);
        }
        bool browses() override { return true; }
        // The platform's file address: a folder holding '#', '%' or '?' still opens.
        void openpage(const std::string& path) override
        {
            // With no shell running the request is dropped.
            if (CVorstTextWin* shell = shellApp())
                shell->OpenWebPage(kvp::fileurl(path, ""));
        }
        std::string notes() override
        {
            ProjectNotesWin* notes = GetNotesWindow();
            // A missing notes window gives an empty text, the same as a window without notes.
            return notes ? notes->text() : std::string();
        }
    };
    static Dialogs dialogs;
    publish::setpublishdialogs(&dialogs);
}
