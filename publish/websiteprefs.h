#pragma once
// The remembered choices of the publishing dialogs ("SaveFullHTML" and
// "SaveHtml3D" of the preferences), reached through the program's
// preferences; without them the dialogs start from their defaults.
#include <cstdint>
#include <string>

namespace publish {

struct PublishPrefs {
    int32_t sfhtmlsizex = 800, sfhtmlsizey = 400, sfhtmlquality = 2;
    int32_t sfhtmlincludepict = 1, sfhtmlincludepictindex = 1, sfhtmlinclude3dview = 1, sfhtmlincludenotes = 1;
    std::string sh3dpagetitle = "My Page", sh3dapplettitle = "My Applet Title", sh3ddatafilename = "mydata";
    int32_t sh3dappletsize = 600;
    int8_t sh3dincludegeneID = 0, sh3dincludeannot = 0, sh3dautorotate = 0;
};

class WebsitePrefsHooks {
public:
    virtual ~WebsitePrefsHooks() = default;
    // Reads (store false) or writes (store true) the program's preferences;
    // false when there are none.
    virtual bool exchange(PublishPrefs& prefs, bool store) { (void)prefs, (void)store; return false; }
};
WebsitePrefsHooks& websiteprefshooks();
void setwebsiteprefshooks(WebsitePrefsHooks* hooks);
bool loadpublishprefs(PublishPrefs& prefs);
void storepublishprefs(const PublishPrefs& prefs);

} // namespace publish
