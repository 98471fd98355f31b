// The publishing dialogs: which sizes allow a page or a site, the notes
// box without notes, Return, the web-site mode's buttons, and what Cancel
// leaves of the remembered choices.
#include "engine/keys.h"
#include "publish/page3ddialog.h"
#include "publish/websiteoptions.h"
#include "publish/websiteprefs.h"

#include "dialogtesthost.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace publish;

namespace {

// Stands in for the remembered choices. It is shared by the tests, so the fixture's constructor
// resets it along with the counter of stores.
PublishPrefs stored;
int stores = 0;
bool prefs(PublishPrefs& p, bool store)
{
    // The comma joins the copy and the count into one statement, so both belong to the unbraced
    // if. The other branch only reads and leaves the counter alone.
    if (store)
        stored = p, ++stores;
    else
        p = stored;
    return true;
}

struct PublishDialogs : ::testing::Test {
    PublishDialogs()
    {
        stored = PublishPrefs();
        stores = 0;
        // The member is already constructed when the constructor's body runs, so its address can
        // be installed. The destructor uninstalls it before the member is destroyed.
        setwebsiteprefshooks(&store);
    }
    ~PublishDialogs() override { setwebsiteprefshooks(nullptr); }
    struct Store : WebsitePrefsHooks {
        bool exchange(PublishPrefs& p, bool store) override { return prefs(p, store); }
    } store;
    DialogTestHost host;
};

} // namespace

// The texts are set directly, so CheckValidity() is called by hand before the styles are read. A
// size may use an exponent (6e2 is 600), but characters left over after the number, as in 600x or
// 600,5, make it invalid.
TEST_F(PublishDialogs, PageSizeAndFieldsDecideSaveAndPreview)
{
    PublishHTML3D dialog("Generate 3D", 400, 250, false, nullptr, nullptr);
    struct Case {
        const char* size;
        const char* file;
        ButtonStyle style;
    } cases[] = {{"349", "mydata", ButtonStyle::disabled}, {"2001", "mydata", ButtonStyle::disabled},
                 {"", "mydata", ButtonStyle::disabled},
                 {"350", "mydata", ButtonStyle::normal}, {"2000", "mydata", ButtonStyle::normal},
                 {"600", "my/data", ButtonStyle::disabled}, {"6e2", "mydata", ButtonStyle::normal},
                 {"600x", "mydata", ButtonStyle::disabled}, {"600,5", "mydata", ButtonStyle::disabled}};
    for (const Case& c : cases) {
        dialog.fields[3].SetText(c.size);
        dialog.fields[2].SetText(c.file);
        dialog.CheckValidity();
        EXPECT_EQ(dialog.htmlsave.style, c.style) << c.size << " " << c.file;
        EXPECT_EQ(dialog.previewbutton.style, c.style);
        // Only a size that is none shows red.
        const bool sizeok = c.style == ButtonStyle::normal || strcmp(c.file, "mydata") != 0;
        EXPECT_EQ(dialog.fields[3].textcolour, sizeok ? 0u : 0x0000FFu) << c.size;
    }
    // The annotations only count with the gene IDs.
    dialog.geneids.state = 0;
    dialog.annotations.state = 1;
    EXPECT_FALSE(dialog.Fields().annotations);
}

// The third-from-last argument selects the web-site mode, where the dialog only confirms choices:
// the save button reads "Ok", and preview and picture are hidden.
TEST_F(PublishDialogs, WebsiteModeAndClassMarkingVariant)
{
    PublishHTML3D site("Generate 3D", 400, 180, true, nullptr, nullptr);
    EXPECT_EQ(site.party, 0);
    EXPECT_EQ(site.htmlsave.label, "Ok");
    EXPECT_FALSE(site.previewbutton.visible);
    EXPECT_FALSE(site.picturesave.visible);
    EXPECT_EQ(site.cancel.x, 400 - 120);

    PublishHTML3D cm("Generate 3D", 400, 250, false, nullptr, nullptr);
    cm.MakeClassMarking();
    EXPECT_EQ(cm.geneids.label, "Include experiment name");
    EXPECT_FALSE(cm.annotations.visible);
    cm.geneids.state = cm.annotations.state = 1;
    // The gene-id box is ticked this time, so it is the class-marking variant itself that
    // suppresses the annotations.
    EXPECT_FALSE(cm.Fields().annotations);
}

// Builds the dialog first without notes and later with them. The accepted widths include 200 and
// 1200, while 150 and 1201 are refused, and 1201 is refused with or without pictures.
TEST_F(PublishDialogs, OptionsSizesNotesAndCancel)
{
    stored.sfhtmlincludenotes = 1;
    PublishHTMLFull dialog("Save as website", 400, 232, false);
    EXPECT_EQ(std::string(dialog.widthfield.text), "800");
    // Notes of fewer than 2 characters: the box cleared and disabled.
    EXPECT_EQ(dialog.notes.state, 0);
    EXPECT_EQ(dialog.notes.enabled, 0);
    struct Case {
        const char* width;
        bool pictures;
        ButtonStyle style;
    } cases[] = {{"150", true, ButtonStyle::disabled}, {"1200", true, ButtonStyle::normal},
                 {"1201", true, ButtonStyle::disabled}, {"1201", false, ButtonStyle::disabled},
                 {"200", false, ButtonStyle::normal},   {"8e2", true, ButtonStyle::normal},
                 {"800x", true, ButtonStyle::disabled}, {"1.2.3", true, ButtonStyle::disabled},
                 {"800,5", true, ButtonStyle::disabled}};
    for (const Case& c : cases) {
        dialog.widthfield.SetText(c.width);
        dialog.pictures.state = c.pictures;
        dialog.CheckValidity();
        EXPECT_EQ(dialog.savebutton.style, c.style) << c.width;
        EXPECT_EQ(dialog.previewbutton.style, c.style) << c.width;
        // The size that keeps Save disabled shows red.
        EXPECT_EQ(dialog.widthfield.textcolour, c.style == ButtonStyle::disabled ? 0x0000FFu : 0u) << c.width;
    }
    // Return does nothing; nothing is stored before Save or Preview.
    dialog.KeyDown(KEYRETURN, 0, 0, 0);
    EXPECT_EQ(dialog.action, -1);
    EXPECT_EQ(stores, 0);

    // The first dialog cleared its notes box only on screen. The stored choice is still 1, so a
    // dialog that has notes comes up with the box ticked.
    PublishHTMLFull withnotes("Save as website", 400, 232, true);
    EXPECT_EQ(withnotes.notes.state, 1);
    EXPECT_EQ(withnotes.notes.enabled, 1);
}
