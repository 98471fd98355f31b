// The engine application objects as the engine sees them, and the menu
// services beside them.
#include "datasets/projectnotes.h"
#include "engine/callbacks.h"
#include "engine/configfolder.h"
#include "engine/cinterface.h"
#include "engine/report.h"
#include "model/data/dataset.h"
#include "model/hooks/windowhooks.h"
#include "shell/engineapps.h"
#include "shell/kspreferences.h"
#include "shellfixture.h"
#include "views/clusterwindow.h"
#include "views/genesearch.h"
#include "views/graphheader.h"
#include "views/infopanel.h"

#include <filesystem>

namespace {

// Each test starts with the engine's applications installed but no application object made; a test
// that needs one calls createapplication itself. The services in force before the test are kept
// and put back afterwards, since they are shared by the whole process.
struct AppObjectTest : ShellTest {
    void SetUp() override
    {
        ShellTest::SetUp();
        // Taken before the install, so TearDown restores what the process had, whatever the
        // install or the test body puts in its place.
        saved = &appservices();
        installengineapplications();
    }
    // The object goes first, while its services and the test folder are still there, because
    // deleting it can write the preferences file. The call also runs after tests that made no
    // object or have already deleted it.
    void TearDown() override
    {
        ::deleteapplication();
        setapplicationmaker(nullptr);
        setappservices(saved);
        // The database's save dialog goes with the application's services.
        setdatabasesavedialog(nullptr);
        // A global that the help tests set to 1; left so, it would change the pages a later test
        // gets.
        classmarker = 0;
        ShellTest::TearDown();
    }
    AppServices* saved = nullptr;
};

TEST_F(AppObjectTest, TheEngineSeesTheClassMarkerApplication)
{
    ASSERT_EQ(::createapplication(dir.c_str()), 1);
    // The free functions below are asked only once the object made is known to be the class-marker
    // one.
    ASSERT_NE(dynamic_cast<ks3application*>(thisapplication), nullptr);
    EXPECT_STREQ(softwarename(), "Kestrivale");
    EXPECT_STREQ(releasename(), "4.1/2.13/1.9");
    EXPECT_STREQ(globalreleasename(), "5.3.2");
    EXPECT_STREQ(buildnumber(), "150");
    EXPECT_STREQ(runoptionname(), "Run clust&ering|Start or resume the clustering process");
    EXPECT_STREQ(stopoptionname(), "Stop clus&tering|Stop the clustering process");
    // Asked directly on a local object, not through the free functions used above. Its release
    // text is the tail of the other's, without the leading 4.1.
    ks2application ks2;
    EXPECT_STREQ(ks2.softwarename(), "Kestrivale2");
    EXPECT_STREQ(ks2.releasename(), "2.13/1.9");
}

// What the fake services below report. They stand outside the test because a local class cannot
// use the automatic variables of the function around it.
int infotab = 0, searchtab = 0, mode = 0, filter = 0;
bool resulttab = false, reorder = false;

TEST_F(AppObjectTest, HelpPagesFollowWhatTheWindowsShow)
{
    struct Shown : AppServices {
        // The :: is needed here and in searchtab: inside the class the bare name would find the
        // method itself, not the variable.
        int infotab() override { return ::infotab; }
        int searchtab() override { return ::searchtab; }
        DisplayMode displaymode(individual*) override { return DisplayMode(mode); }
        bool classmarkerresulttab() override { return resulttab; }
        bool classmarkerreorder() override { return reorder; }
        int classmarkerfilter() override { return filter; }
    };
    // Static because the services pointer still leads here when TearDown deletes the application,
    // after the test body's own locals are gone.
    static Shown shown;
    setappservices(&shown);
    // The class-marker rows for window 0 also fix the order of precedence: the result tab wins
    // over reordering, reordering over the filter, and the master page is left when none is set.
    // The last row shows that window 8 has the same page in both stages. A null page means that
    // the window has no help.
    const struct {
        unsigned char cm;
        int window, info, search, view, filt;
        bool result, reord;
        const char* page;
    } table[] = {
        {0, 8, 1, 0, 0, 0, false, false, "Interface/InterInfoWinAdvanced.htm"},
        {0, 8, 0, 0, 0, 0, false, false, "Interface/InterInfoWinGeneral.htm"},
        {0, 9, 0, 2, 0, 0, false, false, "Interface/SearchWinSimilarity.htm"},
        {0, 9, 0, 1, 0, 0, false, false, "Interface/SearchWin.htm"},
        {0, 9, 0, 0, 0, 0, false, false, "Interface/SearchWin.htm"},
        {0, 0, 0, 0, 0, 0, false, false, "Interface/InterMainWinxD.htm"},
        {0, 0, 0, 0, 1, 0, false, false, "Interface/InterMainWin2D.htm"},
        {0, 0, 0, 0, 2, 0, false, false, "Interface/InterMainWin3D.htm"},
        {0, 3, 0, 0, 0, 0, false, false, nullptr},
        {1, 0, 0, 0, 0, 0, true, true, "Interface/CMInterMainWinResult.htm"},
        {1, 0, 0, 0, 0, 1, false, true, "Interface/CMReorder.htm"},
        {1, 0, 0, 0, 0, 1, false, false, "Interface/CMFilter.htm"},
        {1, 0, 0, 0, 0, 0, false, false, "Interface/CMInterMainWinMaster.htm"},
        {1, 8, 1, 0, 0, 0, false, false, "Interface/InterInfoWinAdvanced.htm"},
    };
    ks3application app;
    ks2application ks2;
    for (const auto& row : table) {
        classmarker = row.cm;
        // Every value is set again for each row, so no row inherits a tab or a filter from the one
        // before.
        infotab = row.info, searchtab = row.search, mode = row.view, filter = row.filt;
        resulttab = row.result, reorder = row.reord;
        const char* page = app.grwinhelp(row.window, 0, 0, nullptr);
        SCOPED_TRACE(std::to_string(row.cm) + " window " + std::to_string(row.window));
        if (row.page)
            EXPECT_STREQ(page, row.page);
        else
            EXPECT_EQ(page, nullptr);
    }
    // The clustering stage has no page of its own for the class-marker window.
    classmarker = 1;
    EXPECT_EQ(ks2.grwinhelp(0, 0, 0, nullptr), nullptr);
}

// The program's own services read the cluster window's panes: each mode and
// tab shown gives its page, as "Help on this window" asks for it.
TEST_F(AppObjectTest, HelpPagesFollowTheModeAndTabTheWindowsShow)
{
    // Here the services are those that come with the application object, not a fake, so the panes
    // themselves decide the page.
    ASSERT_EQ(::createapplication(dir.c_str()), 1);
    classmarker = 0;
    GraphHeader header(800);
    BHKSTabControl info(8, 2, 0, 0, 400, 280);
    BHKSTabControlSearch search(9, 3, 0, 0, 600, 600);
    // The globals point at locals of this test and must be cleared before it returns. Only
    // non-fatal checks stand in between, so the clearing below is always reached.
    gheader = &header, infowin = &info, searchwin = &search;
    // Rows for windows 8 and 9 vary the mode as well, to show that it counts for window 0 alone.
    // In the search window tabs 0 and 1 share a page and only tab 2 has its own.
    const struct {
        int window;
        DisplayMode mode;
        int infotab, searchtab;
        const char* page;
    } table[] = {
        {0, DisplayMode::heat, 0, 0, "Interface/InterMainWinxD.htm"},
        {0, DisplayMode::twod, 0, 0, "Interface/InterMainWin2D.htm"},
        {0, DisplayMode::threed, 0, 0, "Interface/InterMainWin3D.htm"},
        {8, DisplayMode::twod, 0, 0, "Interface/InterInfoWinGeneral.htm"},
        {8, DisplayMode::heat, 1, 0, "Interface/InterInfoWinAdvanced.htm"},
        {9, DisplayMode::threed, 0, 0, "Interface/SearchWin.htm"},
        {9, DisplayMode::heat, 0, 1, "Interface/SearchWin.htm"},  // Internet
        {9, DisplayMode::heat, 0, 2, "Interface/SearchWinSimilarity.htm"},
    };
    for (const auto& row : table) {
        header.mode = row.mode;
        info.current = row.infotab;
        search.current = row.searchtab;
        SCOPED_TRACE("window " + std::to_string(row.window) + " mode " + std::to_string(int(row.mode)) + " tabs " +
                     std::to_string(row.infotab) + "/" + std::to_string(row.searchtab));
        EXPECT_STREQ(grwinhelp(row.window, 0, 0), row.page);
    }
    gheader = nullptr, infowin = nullptr, searchwin = nullptr;
    // Without the panes: the heat map's and the first tabs' pages.
    EXPECT_STREQ(grwinhelp(0, 0, 0), "Interface/InterMainWinxD.htm");
    EXPECT_STREQ(grwinhelp(8, 0, 0), "Interface/InterInfoWinGeneral.htm");
    EXPECT_STREQ(grwinhelp(9, 0, 0), "Interface/SearchWin.htm");
}

int jobs = 0;

TEST_F(AppObjectTest, JobsGoToTheCurrentInstanceOnly)
{
    // Zeroed here because the counter outlives a test and would carry over if the test were
    // repeated in one process.
    jobs = 0;
    struct Jobs : AppServices {
        // A job adds its code and the end of a job adds a hundred times its code, so one number
        // shows which calls arrived: 2 + 100 * 3 = 302.
        int threadcall(instance*, int code, void*) override { return jobs += code; }
        int threadcallend(instance*, int code, void*) override { return jobs += 100 * code; }
    };
    static Jobs counted;
    setappservices(&counted);
    ks3application app;
    // With no instance set the object answers 0 by itself; had the call reached the services, it
    // would have returned 2.
    EXPECT_EQ(app.threadcall(2, nullptr), 0);
    EXPECT_EQ(app.threadcallend(2, nullptr), 0);
    EXPECT_EQ(jobs, 0);
    // Only an address that is not null: the fake services ignore the instance they get, and
    // nothing may read through this pointer.
    app.inst = reinterpret_cast<instance*>(&app);  // any current instance
    app.threadcall(2, nullptr);
    app.threadcallend(3, nullptr);
    EXPECT_EQ(jobs, 302);
}

TEST_F(AppObjectTest, WebPagesAndTheProjectExplorerRoot)
{
    start();
    OpenWebPage("http://example.org/a b c");
    ASSERT_FALSE(dialogs.asked.empty());
    EXPECT_EQ(dialogs.asked.back().kind, "url");
    // Blanks are escaped before the address reaches the dialogs, which only record it here.
    EXPECT_EQ(dialogs.asked.back().text, "http://example.org/a%20b%20c");
    // The database starts in the user's data folder, never beside the
    // program; made on first use with a copy of the sample organisms.
    setdatafolder(dir + "data/");
    // "Data" holds the samples beside the program and "data" is the user's folder; the names
    // differ only in case.
    std::filesystem::create_directories(dir + "Data/Yeast");
    writefile("Data/Yeast/YeastProject.ksg", "sample");
    // This first call makes the folder and copies the samples; the second call below finds it
    // there and copies nothing.
    EXPECT_EQ(ProjectExplorerRoot(), dir + "data/Data/");
    EXPECT_EQ(readfile("data/Data/Yeast/YeastProject.ksg"), "sample");
    // Only when it is made: a sample removed by the user stays removed.
    std::filesystem::remove(dir + "data/Data/Yeast/YeastProject.ksg");
    EXPECT_EQ(ProjectExplorerRoot(), dir + "data/Data/");
    EXPECT_FALSE(std::filesystem::exists(dir + "data/Data/Yeast/YeastProject.ksg"));
    // Undone by hand, since this fixture's TearDown does not reset the data folder.
    setdatafolder("");
    // Without the explorer and the wizard, nothing is chosen.
    EXPECT_EQ(LaunchProjectExplorer(), nullptr);
    EXPECT_EQ(ImportData(), nullptr);
    EXPECT_FALSE(LaunchAddOns());
}

// The notes pane an instance makes is the application object's: an add-on's
// notes replace its text.
TEST_F(AppObjectTest, TheNotesPaneTakesAnAddOnsNotes)
{
    ASSERT_EQ(::createapplication(dir.c_str()), 1);
    // With no pane set the text is refused and not kept for later: the pane's text below holds
    // nothing of it.
    EXPECT_FALSE(SetNotesText("lost"));
    ProjectNotesWin pane(7);
    thisapplication->setnoteswin(&pane);
    EXPECT_EQ(GetNotesWindow(), &pane);
    EXPECT_TRUE(SetNotesText("from the add-on\nsecond line"));
    // The last line is closed as well: the text handed over has no final line end, the text read
    // back has one.
    EXPECT_EQ(pane.text(), "from the add-on\nsecond line\n");
    // The pane is a local, so the object must let go of it before the test returns; the object
    // itself lives on until TearDown.
    thisapplication->setnoteswin(nullptr);
    EXPECT_EQ(GetNotesWindow(), nullptr);
}

// Filled by the toolbar function below, which captures nothing and so needs a place outside the
// test.
std::vector<std::string> toolbars;

TEST_F(AppObjectTest, BusyAndReadyToolbarSets)
{
    toolbars.clear();
    auto previous = settoolbarstate;
    setsettoolbarstatefunc([](const char* enables, const char* const* texts) {
        std::string s;
        // The flags are the numbers 0 and 1, not characters, and exactly sixteen are read.
        for (int i = 0; i < 16; ++i)
            s += char('0' + enables[i]);
        // Only the first two texts are joined, and they must not be null; the four nulls passed
        // below are never looked at.
        toolbars.push_back(s + " " + texts[0] + "|" + texts[1]);
        return 0;
    });
    setbusystate("Running...", "Please wait...", nullptr, nullptr, nullptr, nullptr);
    setreadystate("Ready.", "Issue a command, please...", nullptr, nullptr, nullptr, nullptr);
    // Put back before the fatal check, so a failure there cannot leave the test's function
    // installed.
    setsettoolbarstatefunc(previous);
    ASSERT_EQ(toolbars.size(), 2u);
    // Busy leaves the entries 4, 5 and 6 enabled; ready adds 0 and 3 to them.
    EXPECT_EQ(toolbars[0], "0000111000000000 Running...|Please wait...");
    EXPECT_EQ(toolbars[1], "1001111000000000 Ready.|Issue a command, please...");
}

// The engine application object owns the preferences in the configuration folder.
TEST_F(AppObjectTest, TheApplicationObjectMakesLoadsAndSavesThem)
{
    // Written before the object is made, because the preferences are loaded while it is created.
    writefile("KestrivalePrefs.ini", "<ClusteringPrefsSection>\nprclnonoiseallowed=1\n</ClusteringPrefsSection>\n");
    ASSERT_EQ(::createapplication(dir.c_str()), 1);
    KSPreferences* prefs = currentpreferences();
    ASSERT_NE(prefs, nullptr);
    EXPECT_EQ(prefs->prefsloaded, 1);
    clusterprefs* cluster = clusterpreferences();
    // The clustering preferences are a part of the same object, not a copy, so a change through
    // either pointer is seen through both.
    ASSERT_EQ(cluster, static_cast<clusterprefs*>(prefs));
    // These three are not in the file and keep their defaults; only prclnonoiseallowed comes from
    // it.
    EXPECT_EQ(cluster->prclnbrofkmeans, 5);
    EXPECT_FLOAT_EQ(cluster->prclhorzsep, 0.33f);
    EXPECT_FLOAT_EQ(cluster->prclvertsep, 0.33f);
    EXPECT_EQ(cluster->prclnonoiseallowed, 1);

    // A path set in the preferences is returned as the root as it stands.
    prefs->proexppathname = "/data/projects/";
    EXPECT_EQ(ProjectExplorerRoot(), "/data/projects/");

    // An instance with genes going away saves the main file.
    preferencehooks().save();
    // The file written above did not have this key, so finding it shows that the save wrote the
    // file anew.
    EXPECT_NE(readfile("KestrivalePrefs.ini").find("shmruns=1\n"), std::string::npos);
    // Letting go of the object saves nothing more once saved.
    ::deleteapplication();
    EXPECT_NE(readfile("KestrivalePrefs.ini").find("shmruns=1\n"), std::string::npos);
    EXPECT_EQ(clusterpreferences(), nullptr);
}

TEST_F(AppObjectTest, OptionsChangedWithoutDataAreSavedWhenTheObjectGoes)
{
    ASSERT_EQ(::createapplication(dir.c_str()), 1);
    // Changed in memory only and no save is asked for, so the deletion below is what brings the
    // value to the file.
    currentpreferences()->shmslidex = 33;
    ::deleteapplication();
    EXPECT_NE(readfile("KestrivalePrefs.ini").find("shmslidex=33\n"), std::string::npos);
    // The explorer file is its owners' to write.
    EXPECT_FALSE(std::filesystem::exists(dir + "KestrivaleExpPrefs.ini"));
}

} // namespace
