// The publish menu and the copy's column chooser on the scripted dialog
// host: what enables their buttons, Return, and the boxes remembered.
#include "model/stubprefs.h"
#include "dialogscope.h"
#include "grtesthost.h"

#include "model/instance/chipinstance.h"
#include "views/clusterwindow.h"
#include "views/panehooks.h"
#include "views/publishmenu.h"
#include "engine/keys.h"

#include <gtest/gtest.h>

namespace {

// Runs the publish menu and the copy's column chooser against a scripted dialog host. Clicks, keys
// and checks are queued first, then ShowDialog plays them in order, so a queued check sees the
// dialog as the preceding inputs left it. The tests share one preferences object, which the
// fixture resets before each test so that stored boxes cannot leak between them.
clusterprefs menuprefs;

struct SchemesNoneSelected : SchemeHooks {
    int Count() override { return 2; }
    int Selected() override { return -1; }
};

class PublishMenu : public ::testing::Test {
protected:
    PublishMenu()
    {
        menuprefs = clusterprefs();
        g.SetMainTask();
    }
    ~PublishMenu() override
    {
        grgroupshown = nullptr;
    }
    // The middle of box i of the chooser (300 wide).
    static std::pair<int, int> box(int i) { return {(i < 6 ? 15 : 150) + 5, 25 + 20 * (i < 6 ? i : i - 6) + 8}; }

    GraphTestHost g;
    DialogScope dialogs{g};
    PreferencesScope prefs{&menuprefs};
};

TEST_F(PublishMenu, CopyNeedsAShownClusterAndReturnCloses)
{
    ChoosePublish none("Choose an option", 220, 120, nullptr);
    EXPECT_EQ(none.actions[ChoosePublish::COPY].style, ButtonStyle::disabled);
    dialogs.click(10 + 100, 60 + 8).key(KEYRETURN);
    EXPECT_EQ(none.ShowDialog(), 1);
    EXPECT_TRUE(g.asked.empty()) << "the disabled copy did nothing";
}

TEST_F(PublishMenu, ColumnBoxesEnableCopyAndAreStoredOnCancel)
{
    Copy2Clipboard d("Specify format", 300, 175);
    EXPECT_EQ(d.copybutton.style, ButtonStyle::normal);
    EXPECT_FALSE(d.boxes[Copy2Clipboard::COLORSCHEME].enabled) << "no scheme";
    // Untick the seven ticked column boxes: Copy greys; the header row alone does not count.
    for (int i = Copy2Clipboard::CLUSTERID; i <= Copy2Clipboard::FITVALUE; ++i) {
        const auto [x, y] = box(i);
        dialogs.click(x, y);
    }
    dialogs.then([&] {
        EXPECT_TRUE(d.checked(Copy2Clipboard::HEADER));
        EXPECT_EQ(d.copybutton.style, ButtonStyle::disabled);
    });
    // With only the header ticked, Return must leave the dialog open, or the inputs queued after
    // it would never be played.
    dialogs.key(KEYRETURN);
    dialogs.click(300 - 60 + 20, 175 - 24 + 8);  // neither Return nor Copy accepts
    const auto [rx, ry] = box(Copy2Clipboard::RAWDATA);
    dialogs.click(rx, ry).then([&] { EXPECT_EQ(d.copybutton.style, ButtonStyle::normal); });
    dialogs.click(300 - 120 + 20, 175 - 24 + 8);  // Cancel
    EXPECT_EQ(d.ShowDialog(), 0);
    // The dialog was cancelled, yet its boxes are still written: only the header (first) and the
    // raw data (last) stay 1.
    d.FillPreferences();
    const std::array<int8_t, 11> stored{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(menuprefs.CC2CCB, stored);
    Copy2Clipboard again("Specify format", 300, 175);
    EXPECT_TRUE(again.checked(Copy2Clipboard::RAWDATA));
    EXPECT_FALSE(again.checked(Copy2Clipboard::GENENAME));
}

TEST_F(PublishMenu, SchemeColumnNeedsASelectedScheme)
{
    SchemesNoneSelected schemes;
    SchemeHooks& kept = schemehooks();
    setschemehooks(&schemes);
    Copy2Clipboard d("Specify format", 300, 175);
    EXPECT_FALSE(d.boxes[Copy2Clipboard::COLORSCHEME].enabled);
    // The hooks are a local object, so the former ones go back before it is destroyed.
    setschemehooks(&kept);
}

}  // namespace
