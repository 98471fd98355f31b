// The class-marking window's publish menu and its 3-D web page: which
// buttons each page offers, what they copy or open, and the page's model.
#include "dialogtesthost.h"
#include "pagefixture.h"

#include "engine/bhstring.h"
#include "publish/choosesave.h"
#include "publish/cmpublish.h"
#include "publish/websitepublisher.h"
#include "views/clusterpanes.h"
#include "engine/keys.h"
#include "support/textfile.h"
#include "sitefixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {


using sitefixture::count;

// SetUp calls installpublish() before each test body. The class adds no teardown of its own, so a
// test that swaps hooks or creates files has to restore or delete them itself.
class CMPublish : public Page {
protected:
    void SetUp() override { installpublish(); }
    Display3& make() { return result3d(); }
    // The process id in the name keeps two runs of the binary at the same time out of each other's
    // folder.
    fs::path dir = fs::temp_directory_path() / ("kvcmpublish-" + std::to_string(::getpid()));
};

} // namespace

// Each row sets the page's mode, builds a new dialog and reads its buttons without sending any
// input, so the labels and styles must already be settled by the constructor. The gene button
// depends on the page alone, while the picture button's label follows the mode and its style
// depends on both.
TEST_F(CMPublish, ButtonsFollowTheTabAndTheMode)
{
    Display3& r = make();
    struct Case {
        Display3* page;
        int mode;
        const char* picture;
        ButtonStyle picturestyle;
        const char* genes;
    } cases[] = {{&r, 0, "Save heat map picture", ButtonStyle::normal, "Copy markers table"},
                 {&r, 1, "Save profiles picture", ButtonStyle::normal, "Copy markers table"},
                 {&r, 3, "Save 3D picture", ButtonStyle::normal, "Copy markers table"},
                 {&r, 4, "Save graphic", ButtonStyle::disabled, "Copy markers table"},
                 {&master(), 0, "Save heat map picture", ButtonStyle::disabled, "Copy gene list table"},
                 {&master(), 1, "Save profiles picture", ButtonStyle::disabled, "Copy gene list table"}};
    for (const Case& c : cases) {
        // The mode has to be set before the dialog is built, because nothing later in the loop
        // refreshes the buttons.
        c.page->dispmode = PageView(c.mode);
        ChooseCMPublish d("Choose an option", 220, 120, c.page);
        EXPECT_EQ(d.picturebutton.label, c.picture) << c.mode;
        EXPECT_EQ(d.picturebutton.style, c.picturestyle) << c.picture;
        EXPECT_EQ(d.genebutton.label, c.genes);
        EXPECT_EQ(d.expbutton.label, "Copy experiment table");
        EXPECT_EQ(d.expbutton.style, ButtonStyle::normal);
        // In a dialog of 220 by 120 this puts Close 60 from the right edge (220 - 60 = 160) and 24
        // from the bottom (120 - 24 = 96).
        EXPECT_EQ(d.closebutton.x, 160);
        EXPECT_EQ(d.closebutton.y, 96);
        // The offset of 5 moves the point from the button's corner to its inside. The picture hint
        // is the same in every mode, while the gene hint repeats the button's label.
        EXPECT_STREQ(d.MouseHint(d.picturebutton.x + 5, d.picturebutton.y + 5), "Save as picture");
        EXPECT_STREQ(d.MouseHint(d.genebutton.x + 5, d.genebutton.y + 5), c.genes);
        EXPECT_STREQ(d.MouseHint(d.closebutton.x + 5, d.closebutton.y + 5), "Close the dialog (ESC)");
    }
}

// The whole input script is queued before ShowDialog() runs, and the checks placed between the
// clicks look at the result of the click before them. Three buttons answering within one
// ShowDialog() call show that none of them closes the dialog.
TEST_F(CMPublish, ButtonsCopyAndOpenAndTheDialogStaysOpen)
{
    Display3& r = make();
    r.dispmode = PageView::Space3D;
    // Static because a member function of a local struct cannot use an automatic variable of the
    // enclosing function. The separate reset matters when the test runs more than once in a
    // process.
    static int opened = 0;
    opened = 0;
    // Keeps the hooks that were installed, so that the last line can put them back before the
    // local replacement goes out of scope.
    PublishHooks& installed = publishhooks();
    struct Dialog : PublishHooks {
        int cmpage3d(Display3&) override { return ++opened, 0; }
    } dialog;
    setpublishhooks(&dialog);
    ScriptedDialogsBeside dialogs(g);
    {
        ChooseCMPublish d("Choose an option", 220, 120, &r);
        dialogs.click(d.expbutton.x, d.expbutton.y);
        dialogs.then([&] {
            // rfind with start position 0 can match only at the beginning, so this tests for a
            // prefix: the table must open with this header.
            EXPECT_EQ(g.clipboard.rfind("Nr.\tExperiment name\t", 0), 0u) << g.clipboard;
            // Emptied so that the next check sees only what the gene button puts there.
            g.clipboard.clear();
        });
        dialogs.click(d.genebutton.x, d.genebutton.y);
        dialogs.then([&] { EXPECT_EQ(g.clipboard.rfind("Nr.\tMarker gene\t", 0), 0u) << g.clipboard; });
        dialogs.click(d.picturebutton.x, d.picturebutton.y);
        dialogs.then([&] { EXPECT_EQ(opened, 1); });
        dialogs.key(KEYRETURN);
        EXPECT_EQ(d.ShowDialog(), 1);
    }
    // The Master tab copies its gene list; its grey picture button opens nothing.
    master().dispmode = PageView::Space3D;
    {
        ChooseCMPublish d("Choose an option", 220, 120, &master());
        dialogs.click(d.picturebutton.x, d.picturebutton.y);
        dialogs.click(d.genebutton.x, d.genebutton.y);
        dialogs.then([&] { EXPECT_EQ(g.clipboard.rfind("Num\tName\tDescription\tReject Reason\n", 0), 0u); });
        dialogs.click(d.closebutton.x, d.closebutton.y);
        EXPECT_EQ(d.ShowDialog(), 1);
    }
    // Still 1 from the first dialog: the click on the Master tab's disabled button added nothing.
    EXPECT_EQ(opened, 1);
    setpublishhooks(&installed);
}

// Hulls, points and legend are switched off first, yet the model must contain them all. The export
// therefore cannot simply follow the view, and the three states must read 0 again afterwards.
TEST_F(CMPublish, ModelHoldsEverythingAndTheViewIsPutBack)
{
    Display3& r = make();
    r.dispmode = PageView::Space3D;
    r.hullsstate = 0;
    r.pointsstate = 0;
    r.legendstate = 0;
    r.dscreen = 900.0f;
    r.teta1 = 0.5f;
    publish::Page3DFields f;
    f.geneids = true;
    f.annotations = true;  // no annotations in the class-marking model
    const std::string model = publish::cmpage3dscene(r, f);
    // The next line builds a std::string from this pointer, which must not be null, so the test
    // stops here if it is.
    ASSERT_NE(attribname[0], nullptr);
    // The leading space, the quotes and the newline match a name only as the last item of a model
    // line, not as part of a longer text.
    const std::string name = std::string(" \"") + attribname[0] + "\"\n";
    EXPECT_EQ(model.rfind("INCLUDEIDS\nMIN ", 0), 0u) << model.substr(0, 40);
    EXPECT_EQ(model.find("INCLUDEANNOT"), std::string::npos);
    EXPECT_GT(count(model, "\nP "), 0u);
    EXPECT_GT(count(model, "\nF "), 0u) << "hulls are always in the model";
    EXPECT_NE(model.find(name), std::string::npos) << "experiment names";
    EXPECT_NE(model.find("\nSL 0 "), std::string::npos) << "the legend is always in the model";
    EXPECT_EQ(r.hullsstate, 0);
    EXPECT_EQ(r.pointsstate, 0);
    EXPECT_EQ(r.legendstate, 0);
    EXPECT_FALSE(maincontrol->exporting);
    f.geneids = false;
    // The same page without the ids: the INCLUDEIDS line and the experiment names must both be
    // gone.
    const std::string plain = publish::cmpage3dscene(r, f);
    EXPECT_EQ(plain.rfind("MIN ", 0), 0u);
    EXPECT_EQ(plain.find(name), std::string::npos);

    // Unlike the model, the view record follows the page's current settings, so hulls is false
    // here although the model has facets. Both 900 and 0.5 are exact in binary, which makes plain
    // equality right for the floats.
    const publish::Page3DView v = publish::cmpage3dview(r);
    EXPECT_FALSE(v.hulls);
    EXPECT_EQ(v.dscreen, 900.0f);
    EXPECT_EQ(v.teta1, 0.5f);
}

// Runs the save from SaveResult3D() down to the files, with a scripted file chooser and a dialog
// replacement that saves without waiting for input.
TEST_F(CMPublish, SaveWritesThePageAndItsModel)
{
    Display3& r = make();
    r.dispmode = PageView::Space3D;
    r.hullsstate = 0;
    // Clears what a run that stopped before the final remove_all may have left under the same
    // name.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Static so that the lambda below can use it without a capture.
    static std::string target;
    target = (dir / "cm.htm").string();
    const auto savedfname = fname2write;
    fname2write = [](std::string& path, const char*) -> char { return path = target, 1; };
    g.yes = 0;  // not shown in a browser
    static int opened = 0;
    opened = 0;
    // The class-marking dialog with experiment names ticked, saved at once.
    struct Dialogs : publish::PublishDialogs {
        int page3d(bool classmarking, bool website, publish::Page3DFields& fields,
                   const publish::PublishHTML3D::SaveFn& save, const publish::PublishHTML3D::PreviewFn&) override
        {
            EXPECT_TRUE(classmarking);
            EXPECT_FALSE(website);
            publish::PublishHTML3DCM d("Generate 3D", 400, 250, save, nullptr);
            // The box is ticked before Fields() is called, since the fields are read from the
            // state of the controls at that moment.
            d.geneids.state = 1;
            fields = d.Fields();
            return save(fields) ? 2 : 0;
        }
        bool browses() override { return true; }
        void openpage(const std::string&) override { ++opened; }
    } dialogs;
    publish::PublishDialogs& installed = publish::publishdialogs();
    publish::setpublishdialogs(&dialogs);
    EXPECT_EQ(r.SaveResult3D(), 0) << "a page written saves no picture";
    publish::setpublishdialogs(&installed);
    fname2write = savedfname;
    // The browser question is asked, as the last check shows, but g.yes = 0 declines it, so no
    // page is opened.
    EXPECT_EQ(opened, 0);
    const std::string page = kvtest::readtext(dir / "cm.htm");
    EXPECT_NE(page.find("data-model=\"mydata\" data-hulls=\"NO\""), std::string::npos) << page;
    const std::string model = kvtest::readtext(dir / "Java Classes" / "mydata");
    EXPECT_EQ(model.rfind("INCLUDEIDS\n", 0), 0u);
    // The first 10 characters are exactly "INCLUDEIDS", without the newline, so the check does not
    // depend on how line ends are written in the page.
    EXPECT_NE(page.find(model.substr(0, 10)), std::string::npos) << "the page carries its model";
    EXPECT_EQ(g.questions, std::vector<std::string>{"Display html in the default browser ?"});
    fs::remove_all(dir);
}
