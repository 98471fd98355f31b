// Add-ons from the shell's command through the launcher to the hand-over of
// their output, with real programs (sh scripts) started through the platform.
#include "addons/addons.h"
#include "addons/addonswindow.h"
#include "graphics/dialogtesthost.h"
#include "addons/inputfile.h"
#include "engine/bhstring.h"
#include "engine/callbacks.h"
#include "engine/cinterface.h"
#include "engine/individual.h"
#include "model/data/dataset.h"
#include "model/distance/chipindi.h"
#include "platform/pictures.h"
#include "shell/addonlauncher.h"
#include "shell/appservices.h"
#include "shell/engineapps.h"
#include "shellfixture.h"
#include "engine/keys.h"

#include <chrono>
#include <csignal>
#include <filesystem>

namespace {

using CommandShell = RecordingShell<DialogShell>;
using Lines = std::vector<std::pair<uint32_t, std::string>>;

struct AddOnShellTest : GraphShellTest {
    std::unique_ptr<TestShell> newshell() override
    {
        auto s = std::make_unique<CommandShell>(&loop, &engine);
        app = s.get();
        return s;
    }
    void SetUp() override
    {
        CVorstTextWin::SetDialogPlatform(&platform);
        GraphShellTest::SetUp();
        platform.host = &shell->DialogWindows();
        saved = &appservices();
        installengineapplications();
        // Two genes over two experiments, a quote in a name.
        ASSERT_TRUE(allocdataset());
        nbrmeasures = 2;
        attribname[0] = kv_strdup("e1");
        attribname[1] = kv_strdup("e2");
        const char* names[2] = {"g\"one", "g2"};
        for (uint32_t i = 0; i < 2; ++i) {
            genexptype* g = newgenexp();
            g->name = kv_strdup(names[i]);
            g->description = kv_strdup("d");
            g->origdata = static_cast<float*>(malloc(2 * sizeof(float)));
            g->origdata[0] = float(i + 1);
            g->origdata[1] = 0.5f;
            putgenexp(i, g);
        }
        best.nbrobj = 2;
        savedbest = currentbestindi;
        currentbestindi = &best;
        app->logged.clear();
        dialogs.asked.clear();
    }
    void TearDown() override
    {
        currentbestindi = savedbest;
        freedataset();
        nbrmeasures = 0;
        ::deleteapplication();
        setapplicationmaker(nullptr);
        setappservices(saved);
        setaddonhost(nullptr);
        GraphShellTest::TearDown();
        CVorstTextWin::SetDialogPlatform(nullptr);
    }
    // A descriptor and its sh script in the add-ons folder.
    void addon(const std::string& name, const std::string& keys, const std::string& script)
    {
        std::filesystem::create_directories(dir + "AddOns");
        writefile("AddOns/" + name + ".sh", "#!/bin/sh\n" + script);
        std::filesystem::permissions(dir + "AddOns/" + name + ".sh", std::filesystem::perms::owner_all);
        writefile("AddOns/" + name + ".ksext",
                  "<KestrivaleAddOn>\nExecutable=$KSEXTHOME/" + name + ".sh\n" + keys + "</KestrivaleAddOn>\n");
    }
    ExtAddOns& registry()
    {
        if (!GetAddOns()) {
            EXPECT_EQ(::createapplication(dir.c_str()), 1);
        }
        return *GetAddOns();
    }
    // Command 6400: in the launcher, the add-on of that descriptor is
    // selected and launched; the launcher closes by itself when the add-on
    // gave output, else Escape closes it. A question the launch asks is
    // answered with Escape (no).
    void launch(const std::string& descriptor, bool closes, bool asks = false)
    {
        ExtAddOns& r = registry();
        int row = -1;
        for (int i = 0; i < r.count; ++i)
            if (descriptor == r.addons[i]->filename)
                row = i;
        ASSERT_GE(row, 0) << descriptor;
        // Usable as in the run it belongs to; the press on its line sets the buttons.
        platform.then([&r, row] { r.addons[row]->usable = 1; });
        // Never at the place of the last press, of this test or another: no double click.
        static int presses = 0;
        const int x = 100 + 5 * (presses++ % 50), y = 43 + 14 * row;
        platform.press(x, y).release(x, y).press(555, 380);
        if (asks)
            platform.key(KEYESCAPE);
        if (!closes)
            platform.key(KEYESCAPE);
        shell->obeyCommand(6400);
        EXPECT_TRUE(platform.script.empty()) << descriptor;
        platform.script.clear();
    }
    std::vector<std::string> messages()
    {
        std::vector<std::string> out;
        for (const auto& a : dialogs.asked)
            if (a.kind == "message")
                out.push_back(a.text);
        return out;
    }
    ScriptedDialogPlatform platform;
    CommandShell* app = nullptr;
    AppServices* saved = nullptr;
    chipindi best;
    individual* savedbest = nullptr;
};

TEST_F(AddOnShellTest, ADataSetComesBackAsANewRun)
{
    addon("upper", "hasinput=1\ninputtype=0\nCLInputStr=CLCSVFILE+\nhasoutput=1\noutputtype=0\n",
          "sed -e '/^<\\/\\{0,1\\}CSV DATA>$/d' | tr a-z A-Z\n");
    launch("upper.ksext", true);
    EXPECT_TRUE(messages().empty()) << messages()[0];
    const std::string path = kvp::sessionFolder() + "Tmpaddon.csv";
    EXPECT_EQ(globfile, path);
    EXPECT_EQ(readfile(path.substr(dir.size())), "");  // not in the test folder
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "NAME,DESCRIPTION,\"E1\",\"E2\"\n\"G\"\"ONE\",\"D\",    1,  0.5\n\"G2\",\"D\",    2,  0.5\n");
    // The launch's folder holds its input and output.
    const std::string run = kvp::sessionFolder() + "addon1/";
    EXPECT_TRUE(std::filesystem::exists(run + "input1.txt"));
    EXPECT_TRUE(std::filesystem::exists(run + "output1.txt"));
}

TEST_F(AddOnShellTest, LogLinesAndNotes)
{
    addon("log", "hasoutput=1\noutputtype=3\n", "printf 'one\\rtwo\\n'\n");
    launch("log.ksext", true);
    EXPECT_EQ(app->logged, (Lines{{0x01FF0000, "one\n"}, {0x01FF0000, "two\n"}}));

    static std::string notes;
    notes.clear();
    struct Notes : ProgramServices {
        bool setnotestext(ProjectNotesWin*, const std::string& text) override { return notes = text, true; }
    };
    static Notes services;
    setappservices(&services);
    auto* chip = dynamic_cast<chipapplication*>(thisapplication);
    ASSERT_NE(chip, nullptr);
    chip->noteswin = reinterpret_cast<ProjectNotesWin*>(chip);  // any pane: the service stands in for it
    addon("notes", "hasoutput=1\noutputtype=4\n", "echo 'new notes'\n");
    registry().Scan();  // the descriptors added since the start
    launch("notes.ksext", true);
    chip->noteswin = nullptr;
    EXPECT_EQ(notes, "new notes\n");
}

TEST_F(AddOnShellTest, FailuresAreToldAndNothingIsHandedOver)
{
    addon("status", "hasoutput=1\noutputtype=3\n", "echo 'half'\necho 'it broke' >&2\nexit 3\n");
    writefile("AddOns/missing.ksext",
              "<KestrivaleAddOn>\nExecutable=$KSEXTHOME/none.sh\nhasoutput=1\noutputtype=3\n</KestrivaleAddOn>\n");
    // Its process id once it runs; it sleeps as long as a test waits for anything.
    addon("quiet", "",
          "exec >/dev/null 2>&1\necho $$ >'" + dir + "quiet.part' && mv '" + dir + "quiet.part' '" + dir +
              "quiet.pid'\nexec sleep " + std::to_string(kvtest::kEventWaitMs / 1000) + "\n");
    launch("status.ksext", true, true);
    // Its half output is not handed on unless the user says so (here: no).
    EXPECT_EQ(app->logged, (Lines{{levelattribute(loglevel::error), "External program ended with status 3.\n"},
                                  {levelattribute(loglevel::error), "it broke\n"}}));
    app->logged.clear();
    launch("missing.ksext", false);
    EXPECT_EQ(messages(), std::vector<std::string>{"Can't start " + dir + "AddOns/none.sh."});
    EXPECT_TRUE(app->logged.empty());
    // Without output the program is not awaited: it still runs once the launch is over.
    launch("quiet.ksext", false);
    EXPECT_EQ(registry().lastlaunched, registry().addons[1]);
    pid_t quiet = 0;
    EXPECT_TRUE(kvtest::waitforevent([&] { return (quiet = atoi(readfile("quiet.pid").c_str())) > 0; },
                                     [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }));
    if (quiet > 0) {
        EXPECT_EQ(kill(quiet, 0), 0) << "it was awaited";
        kill(quiet, SIGKILL);
    }
}

TEST_F(AddOnShellTest, TheInputFileNamesThisRelease)
{
    ASSERT_EQ(::createapplication(dir.c_str()), 1);
    BHString text;
    ASSERT_EQ(FillInputStream("CMALGVERS+", &text), 0);
    EXPECT_EQ(std::string(text.getText()), std::string("<VERSION>\nGLOBALVERSION\t") + kGlobalReleaseName + "\nBUILD\t" +
                                               kBuildNumber + "\nSUBVERSIONS\t4.1\t2.13\t1.9\nOS\tLinux\n</VERSION>\n");
}

} // namespace
