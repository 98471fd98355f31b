// The shell's own windows as the application object drives them, headless:
// the timed boxes on a fake clock, the initial population's progress, the
// run-parameter editor, the interface preferences, the welcome window, the
// analysis choice, and what reaches the program from outside.
#include "shellfixture.h"

#include "shell/instancerequest.h"
#include "shell/parameditor.h"

namespace {

// The application object with its own windows' logic (no Qt windows).
struct WindowShell : RecordingShell<CVorstTextWin> {
    using RecordingShell<CVorstTextWin>::RecordingShell;
    // The tasks call the overrides below: they end while those are whole.
    ~WindowShell() override { EndEveryTask(); }
    using CVorstTextWin::ResetThreadBox, CVorstTextWin::ShowRunPreferences, CVorstTextWin::StopInitBox,
        CVorstTextWin::StopThreadBox, CVorstTextWin::UpdateBoxes;
    void BuildMainWindow() override {}
    // A null page is recorded as an empty string, so the number of entries still equals the number
    // of calls.
    void ShowHelpPage(const char* page) override { pages.push_back(page ? page : ""); }
    void InstallGeneSpringWrappers() override { ++wrappers; }
    std::vector<std::string> pages;
    int wrappers = 0;
};

// Has its own shell and start in place of the base's, because the tests need the members of
// WindowShell. ShellTest::start is not virtual, so call start through this type.
struct WindowsTest : ShellTest {
    void TearDown() override
    {
        shell.reset();  // hides the base's shell, which stays unused
        // A factory may hold references to a test's locals, which are gone by now, so it must not
        // stay installed for the next test.
        CVorstTextWin::SetGraphWindowFactory(nullptr);
        ShellTest::TearDown();
    }
    // May be called again within a test to play a second start: the configuration folder stays the
    // same, so saved settings carry over.
    void start()
    {
        shell = std::make_unique<WindowShell>(&loop, &engine);
        shell->StartUp();
    }
    // Only the plain messages, in the order they were shown. It reads the list without its lock,
    // so call it when no worker is asking.
    std::vector<std::string> messages()
    {
        std::vector<std::string> out;
        for (const auto& a : dialogs.asked)
            if (a.kind == "message")
                out.push_back(a.text);
        return out;
    }
    // Both the attribute and the whole text must match, including the line end: "x\r" does not
    // match "x\n".
    bool logged(uint32_t attribute, const std::string& text)
    {
        for (const auto& [a, t] : shell->logged)
            if (a == attribute && t == text)
                return true;
        return false;
    }

    // Declared before shell, so it is destroyed after it and the shell has a clock for its whole
    // life.
    FakeClock clock;
    std::unique_ptr<WindowShell> shell;
};

// ---------------------------------------------------------------- timed boxes

TEST_F(WindowsTest, TheInitBoxShowsOnlyForALongOpenWithItsElapsedTime)
{
    start();
    // An open of 170 ticks: never shown.
    shell->ResetInitBox();
    clock.now += 170;
    shell->UpdateBoxes();
    shell->StopInitBox();
    shell->UpdateBoxes();
    EXPECT_FALSE(shell->initbox.shown);

    // One of 300: shown just after tick 180, reading three seconds.
    shell->ResetInitBox();
    // The limit is strict: at 180 ticks the box is still hidden, at 181 it shows. With 60 ticks to
    // the second, 181 ticks read as 3 seconds.
    clock.now += 180;
    shell->UpdateBoxes();
    EXPECT_FALSE(shell->initbox.shown);
    clock.now += 1;
    shell->UpdateBoxes();
    EXPECT_TRUE(shell->initbox.shown);
    EXPECT_EQ(shell->initbox.caption, "00 : 03 [min : sec]");
    // Brings the time since the reset to 10800 + 420 = 11220 ticks, which is 187 seconds or 3
    // minutes 7. The 181 ticks already passed are taken off.
    clock.now += 3 * 3600 + 7 * 60 - 181;
    shell->UpdateBoxes();
    EXPECT_EQ(shell->initbox.caption, "03 : 07 [min : sec]");
    // Stopped from the GA worker: the next idle pass hides it.
    loop.useidle = false;
    onworker([&] { shell->StopInitBox(); });
    EXPECT_TRUE(shell->initbox.shown);
    shell->UpdateBoxes();
    EXPECT_FALSE(shell->initbox.shown);
}

TEST_F(WindowsTest, TheThreadBoxStartsIndeterminateThenFollowsTheJob)
{
    start();
    onworker([&] { shell->ResetThreadBox(); });
    // This box waits longer than the init box: 240 ticks are not enough, 241 are.
    clock.now += 240;
    shell->UpdateBoxes();
    EXPECT_FALSE(shell->threadbox.shown);
    clock.now += 1;
    shell->UpdateBoxes();
    ASSERT_TRUE(shell->threadbox.shown);
    auto shown = shell->ShownThreadProgress();
    // Until the job reports, value and maximum are both -1, the mark of an indeterminate bar.
    EXPECT_EQ(shown.value, -1);
    EXPECT_EQ(shown.maximum, -1);
    EXPECT_EQ(shown.text, "Initializing Task");
    EXPECT_EQ(shown.button, 0);
    // The arguments are value, maximum, button and text, and they reach the box at its next
    // update.
    shell->RunThreadProgress(3, 10, 1, "x");
    clock.now += 1;
    shell->UpdateBoxes();
    shown = shell->ShownThreadProgress();
    EXPECT_EQ(shown.value, 3);
    EXPECT_EQ(shown.maximum, 10);
    EXPECT_EQ(shown.button, 1);
    EXPECT_EQ(shown.text, "x");
}

TEST_F(WindowsTest, TheStopBoxFollowsTheRunState)
{
    start();
    // Both ways out of Stopping are tried, and the second round also shows that the box can start
    // afresh after the first.
    for (int end : {2, 6}) {
        shell->SetState(RunState::Stopping);
        EXPECT_TRUE(shell->stopbox.active) << end;
        clock.now += 200;
        shell->UpdateBoxes();
        EXPECT_TRUE(shell->stopbox.shown) << end;
        shell->SetState(RunState(end));
        shell->UpdateBoxes();
        EXPECT_FALSE(shell->stopbox.active) << end;
        EXPECT_FALSE(shell->stopbox.shown) << end;
    }
}

TEST_F(WindowsTest, AWorkersQuestionFreezesTheBoxesAndIsLeftOutOfTheirTime)
{
    start();
    shell->ResetInitBox();
    clock.now += 100;
    // The box has run for 100 ticks here. If the question's 600 ticks counted, it would be far
    // past its limit of 180 afterwards.
    const uint32_t before = shell->initbox.Elapsed(clock.now);
    // The question stays open 600 ticks; an idle pass meanwhile shows nothing.
    dialogs.onask = [&] {
        clock.now += 600;
        shell->UpdateBoxes();
        EXPECT_FALSE(shell->initbox.shown);
    };
    onworker([&] { shell->ShowYesNo("Go on?", nullptr); });
    EXPECT_EQ(shell->initbox.Elapsed(clock.now), before);
    EXPECT_FALSE(shell->issuspended);
    // 100 ticks before the question and 81 after it make 181, the first count at which the box
    // shows.
    clock.now += 81;
    shell->UpdateBoxes();
    EXPECT_TRUE(shell->initbox.shown);
}

// ---------------------------------------------------------------- the initial population

TEST_F(WindowsTest, PopulationProgressBringsBackTheHeldWindows)
{
    // Bare pointers into windows that the shell owns; use them only while the shell lives.
    std::array<FakeSecWin*, 10> windows{};
    CVorstTextWin::SetGraphWindowFactory([&](int i, CVorstTextWin*) {
        auto w = std::make_unique<FakeSecWin>();
        windows[size_t(i)] = w.get();
        return w;
    });
    start();
    // The fakes start visible, so they are hidden first; a window seen visible later was really
    // shown by the code under test.
    for (auto* w : windows)
        w->visible = false;
    // prefs counts from 1 while the windows count from 0, so entry 3 belongs to windows[2].
    for (int i = 1; i <= 10; ++i)
        shell->prefs[i] = i == 3 ? 1 : 0;  // window 2 was visible
    shell->firsttimetoshowwin = 1;
    shell->ResetInitBox();

    // Done 0 on a worker: the maximum age is set there, then request 7.
    engine.maxagethreads.clear();
    // Written by the worker and read here only after onworker has joined it, so it needs no lock.
    std::thread::id worker;
    onworker([&] {
        worker = std::this_thread::get_id();
        shell->HandlePopInit(0, 10);
    });
    ASSERT_EQ(engine.maxagethreads.size(), 1u);
    // The age must be set by the calling worker itself and not be handed to the main task.
    EXPECT_EQ(engine.maxagethreads[0], worker);
    EXPECT_EQ(engine.maximumage, 100u);
    EXPECT_EQ(shell->firsttimetoshowwin, 0);
    // The first window comes back although its entry in prefs is 0; windows[2] comes back because
    // its entry is 1, and windows[1] stays hidden.
    EXPECT_TRUE(windows[0]->visible);
    EXPECT_TRUE(windows[2]->visible);
    EXPECT_FALSE(windows[1]->visible);
    EXPECT_FALSE(shell->initbox.active);
    EXPECT_EQ(shell->singleindividual, 0);

    // With a second argument of 1 singleindividual is set; with 10, as above, it was 0.
    shell->HandlePopInit(1, 1);
    EXPECT_EQ(shell->singleindividual, 1);
}

// ---------------------------------------------------------------- the parameter editor

// The arrays a caller hands the editor.
struct ParamList {
    // Parameter i takes three places in store from 3 * i on: name, value and help. For i = 2 these
    // are "name2", "10" and a help text. The %s in the help shows whether the text is ever used as
    // a format.
    explicit ParamList(int n)
    {
        for (int i = 0; i < n; ++i) {
            store.push_back("name" + std::to_string(i));
            store.push_back(std::to_string(i + 8));
            store.push_back("help %s " + std::to_string(i) + "\nline");
        }
        // The pointers are taken only once store has stopped growing, since a reallocation would
        // move the strings and leave them dangling. For the same reason a copy of the list would
        // still point into the first one's strings.
        for (int i = 0; i < n; ++i) {
            names.push_back(store[size_t(3 * i)].data());
            values.push_back(store[size_t(3 * i + 1)].data());
            helps.push_back(store[size_t(3 * i + 2)].data());
        }
        // The arrays carry no length; the null at the end marks it.
        names.push_back(nullptr);
        values.push_back(nullptr);
        helps.push_back(nullptr);
    }
    std::vector<std::string> store;
    std::vector<char*> names, values, helps;
};

// The contexts are always passed, but without codes the editor shows none. context is where the
// caller gets the chosen context back. The static arrays are there because the call wants writable
// strings.
char editparams(CVorstTextWin& app, ParamList& l, const char* title, const char* codes = nullptr,
                char* context = nullptr, char cancancel = 1)
{
    static char a[] = "Genes", b[] = "Experiments";
    static char* contexts[] = {a, b, nullptr};
    static char banner[] = "Context";
    return app.ShowEditParams(title, 0, l.names.data(), l.values.data(), l.helps.data(), cancancel, codes,
                              contexts, banner, context);
}

TEST_F(WindowsTest, TheEditorListsAtMost32ParametersAndOpensItsHelpPage)
{
    start();
    ParamList l(33);
    kvp::ParamEditorPage page;
    dialogs.editorscript = [&](kvp::ParamEditorHandler& e) {
        // Copied, because the handler's page is looked at after the editor has closed.
        page = e.page;
        // A result of -1 keeps the editor open; the script ends it with a message that gives
        // another result.
        EXPECT_EQ(e.message(5008, 0), -1);
        return e.message(901, 0);
    };
    // The title carries two things: the part before the bar is shown, the part after it is the
    // help page that message 5008 opens.
    EXPECT_EQ(editparams(*shell, l, "Run|Dialogs/X.htm"), 0);
    EXPECT_EQ(page.title, "Run");
    EXPECT_EQ(page.rows.size(), 32u);
    // Rows count from 0, so the last of the 32 is name31 and the 33rd parameter, name32, is left
    // out.
    EXPECT_EQ(page.rows[31].name, "name31");
    EXPECT_FALSE(page.contextShown);
    EXPECT_EQ(page.banner, "Kestrivale Parameters");
    EXPECT_TRUE(page.cancelShown);
    EXPECT_FALSE(page.revertEnabled);
    EXPECT_EQ(page.help, "\r\rDouble click on one item to change its value.");
    EXPECT_EQ(shell->pages, (std::vector<std::string>{"Dialogs/X.htm"}));
}

TEST_F(WindowsTest, TheEditorsButtonsGiveTheirResults)
{
    start();
    ParamList l(3);
    const struct {
        int message;
        char result;
    } table[] = {{5000, 3}, {5006, 2}, {901, 0}, {5004, 1}};
    // The inputs are cleared in each round, so the check after the loop sees only the last row,
    // 5004. Keep that row last.
    for (const auto& row : table) {
        engine.inputs.clear();
        dialogs.editorscript = [&](kvp::ParamEditorHandler& e) { return e.message(row.message, 0); };
        EXPECT_EQ(editparams(*shell, l, "Run"), row.result) << row.message;
    }
    // Apply hands every new value to the engine, forced.
    EXPECT_EQ(engine.inputs, (std::vector<std::string>{"0:8:1", "1:9:1", "2:10:1"}));
}

TEST_F(WindowsTest, ContextsShowTheirParametersAndBlankRowsIgnoreClicks)
{
    start();
    ParamList l(4);
    // One number per parameter, naming its context: name0 and name2 belong to context 0, name1 and
    // name3 to context 1.
    const char codes[] = {0, 1, 0, 1};
    char context = 0;
    dialogs.editorscript = [&](kvp::ParamEditorHandler& e) {
        EXPECT_TRUE(e.page.contextShown);
        EXPECT_EQ(e.page.banner, "Context");
        EXPECT_EQ(e.page.contexts, (std::vector<std::string>{"Genes", "Experiments"}));
        // The items of this choice count from 1 and the contexts from 0, so item 2 is context 1.
        // Its two parameters move up to rows 0 and 1 and the rest turn blank.
        EXPECT_EQ(e.message(4000, 2), -1);  // the second context
        EXPECT_EQ(e.page.rows[0].name, "name1");
        EXPECT_EQ(e.page.rows[1].name, "name3");
        EXPECT_TRUE(e.page.rows[2].blank);
        EXPECT_TRUE(e.page.rows[3].blank);
        // A blank row takes no click, not even a double one.
        e.press(2, 100);
        e.press(2, 101);
        EXPECT_EQ(e.page.hilited, -1);
        // A single click shows the help text as it is (CR lines) and selects.
        e.press(1, 200);
        // Row 1 now shows name3, so its help is that of parameter 3. The line feed has become a
        // carriage return and the %s is untouched.
        EXPECT_EQ(e.page.help, "help %s 3\rline");
        EXPECT_EQ(e.page.hilited, 1);
        return e.message(5004, 0);
    };
    EXPECT_EQ(editparams(*shell, l, "Run", codes, &context), 1);
    // The chosen context is handed back to the caller, and the engine's full check gets the same
    // number.
    EXPECT_EQ(context, 1);
    EXPECT_EQ(engine.checkedcontexts.back(), 1);
    EXPECT_TRUE(logged(0x01808000, "The context 1\n"));
}

TEST_F(WindowsTest, DoubleClicksEditByTheParametersKind)
{
    start();
    ParamList l(4);
    // Row 0 toggles, row 2 offers the list, and rows 1 and 3 are typed. Their starting values are
    // 8, 10, 9 and 11 in that order.
    engine.entrykinds = {2, 0, 1, 0};
    engine.listvalues = {"low", "high"};
    engine.badrow = 3;
    dialogs.valueanswer = 1;
    dialogs.textanswer = "12";
    dialogs.editorscript = [&](kvp::ParamEditorHandler& e) {
        uint32_t t = 1000;
        // Two presses 5 apart make a double click. The first pair comes at 1100 and 1105, the next
        // at 1200 and 1205, so 95 lie between pairs on the same row.
        auto twice = [&](int row) {
            e.press(row, t += 100);
            e.press(row, t + 5);
        };
        // Yes/no toggles, and back.
        twice(0);
        EXPECT_EQ(e.page.rows[0].next, "Yes");
        EXPECT_TRUE(e.page.rows[0].changed);
        EXPECT_TRUE(e.page.revertEnabled);
        twice(0);
        EXPECT_EQ(e.page.rows[0].next, "No");
        // Typed: the prompt with the old value, which is the default.
        twice(1);
        EXPECT_EQ(e.page.rows[1].next, "12");
        // Typed but empty: nothing changes.
        dialogs.textanswer.clear();
        twice(1);
        EXPECT_EQ(e.page.rows[1].next, "12");
        // From the value list.
        twice(2);
        // The answer 1 is an index into low and high.
        EXPECT_EQ(e.page.rows[2].next, "high");
        // Refused by the engine: shown, the value stays.
        dialogs.textanswer = "99";
        twice(3);
        // The engine refuses row 3 as badrow, so 99 is dropped and 3 + 8 = 11 stays.
        EXPECT_EQ(e.page.rows[3].next, "11");
        // Revert brings the current values back.
        EXPECT_EQ(e.message(5002, 0), -1);
        // Back to 1 + 8 = 9, and with no change left there is nothing to revert.
        EXPECT_EQ(e.page.rows[1].next, "9");
        EXPECT_FALSE(e.page.revertEnabled);
        return e.message(901, 0);
    };
    editparams(*shell, l, "Run");
    bool prompted = false;
    // The prompt and the proposed text both hold 9, since the typed 12 had not been taken when the
    // first question came up.
    for (const auto& a : dialogs.asked)
        if (a.kind == "text" && a.text == "Old value :  9 New Value ?" && a.extra == "9")
            prompted = true;
    EXPECT_TRUE(prompted);
    bool listed = false;
    for (const auto& a : dialogs.asked)
        if (a.kind == "values" && a.text == "low" && a.extra == "10")
            listed = true;
    EXPECT_TRUE(listed);
    // The refused 99 is the only message: the empty input before it was passed over without one.
    EXPECT_EQ(messages(), (std::vector<std::string>{"Bad value"}));
}

TEST_F(WindowsTest, ARefusedSetIsShownAndTheEditorRunsAgain)
{
    start();
    ParamList l(2);
    // The first full check refuses and the second accepts, so accepting twice in the script is
    // enough to end the editor.
    engine.fullchecks = {"Population too small", ""};
    int shown = 0;
    dialogs.editorscript = [&](kvp::ParamEditorHandler& e) {
        ++shown;
        return e.message(5004, 0);
    };
    EXPECT_EQ(editparams(*shell, l, "Run"), 1);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(messages(), (std::vector<std::string>{"Population too small"}));
}

TEST_F(WindowsTest, AcceptedParametersAfterAnOpenStartTheInitBox)
{
    start();
    ParamList l(2);
    // Stands for the moment after an open, when the graph windows are still to be shown.
    shell->firsttimetoshowwin = 1;
    dialogs.editorscript = [&](kvp::ParamEditorHandler& e) { return e.message(5004, 0); };
    // Asked from a worker: request 1, served on the main task.
    char result = 0;
    onworker([&] { result = editparams(*shell, l, "Run"); });
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(shell->initbox.active);
    // The last question asked is the editor itself, and it ran on the test thread although a
    // worker asked for it.
    EXPECT_EQ(dialogs.asked.back().thread, std::this_thread::get_id());
}

// ---------------------------------------------------------------- preferences

TEST_F(WindowsTest, PreferencesRefuseOutOfRangeValuesAndStoreTicks)
{
    start();
    // No problem loaded: 100, not editable.
    dialogs.prefsscript = [&](kvp::RunPreferencesForm& f, const auto& accept) {
        EXPECT_EQ(f.maxage, "100");
        EXPECT_FALSE(f.maxageEnabled);
        EXPECT_EQ(f.period, "2000");
        const struct {
            const char* age;
            const char* period;
            bool ok;
            const char* message;
        } table[] = {
            {"9", "2000", false, "Value must be between 10 and 10000"},
            {"10001", "2000", false, "Value must be between 10 and 10000"},
            {"100", "99", false, "Value must be between 100 and 10000 ms"},
            {"100x", "2000", false, "Value must be between 10 and 10000"},  // not a number: none taken
            {"1e2", "2,5e3", true, nullptr},
            {"100", "100", true, nullptr},
        };
        // The refused numbers lie just outside the limits: 9 and 10001 for 10 to 10000, and 99 for
        // 100 to 10000 ms. An exponent and a decimal comma are accepted.
        for (const auto& row : table) {
            // Cleared for each row, so messages() holds what this row alone caused.
            dialogs.asked.clear();
            kvp::RunPreferencesForm typed = f;
            typed.maxage = row.age;
            typed.period = row.period;
            EXPECT_EQ(accept(typed), row.ok) << row.age << " " << row.period;
            if (row.message) {
                EXPECT_EQ(messages(), (std::vector<std::string>{row.message}));
            }
        }
        return true;
    };
    shell->ShowRunPreferences();
    // The last accepted period is 100 ms, and at 60 ticks to the second that is 6 ticks.
    EXPECT_EQ(shell->updatespeed, 6);
}

TEST_F(WindowsTest, PreferencesCancelTakesBackAMaximumAgeAlreadySet)
{
    start();
    // With something loaded the field shows the engine's own maximum age and can be edited.
    shell->somethingloaded = 1;
    engine.maximumage = 300;
    shell->runonload = 0;
    dialogs.prefsscript = [&](kvp::RunPreferencesForm& f, const auto& accept) {
        EXPECT_EQ(f.maxage, "300");
        EXPECT_TRUE(f.maxageEnabled);
        kvp::RunPreferencesForm typed = f;
        typed.maxage = "500";
        typed.runonload = true;
        typed.period = "50";  // refused after the age was taken
        EXPECT_FALSE(accept(typed));
        // The age is handed to the engine before the period is looked at, so a refusal of the
        // period comes too late to stop it. Cancel therefore has to put 300 back.
        EXPECT_EQ(engine.maximumage, 500u);
        return false;  // then Cancel
    };
    shell->ShowRunPreferences();
    EXPECT_EQ(engine.maximumage, 300u);
    EXPECT_EQ(shell->runonload, 0);
    // Unchanged at 2000 ms, which is 120 ticks.
    EXPECT_EQ(shell->updatespeed, 120);
}

// ---------------------------------------------------------------- welcome window

TEST_F(WindowsTest, WelcomeTickedIsNotShownAtTheNextStart)
{
    bool host = true;
    dialogs.welcomescript = [&](kvp::WelcomeHandler& h) {
        host = h.hostMode();
        // The second argument is the tick box, and true as the result closes the window.
        EXPECT_TRUE(h.command("WEOK", true));
    };
    start();
    EXPECT_FALSE(host);
    EXPECT_EQ(shell->showwelcome, 0);
    EXPECT_TRUE(shell->Quit());
    // The first application object has to be gone before the next start, because start builds the
    // new one before it lets go of the old.
    shell.reset();
    EXPECT_EQ(dialogs.welcomes, 1);
    start();
    // The count stays at 1: the second start read the setting back from the same configuration
    // folder.
    EXPECT_EQ(dialogs.welcomes, 1);
}

TEST_F(WindowsTest, WelcomeSamplesOpenAfterStartUp)
{
    std::filesystem::create_directories(dir + "Data/Human");
    // An empty shell of a sample is enough, as the fake engine only records the path and reads
    // nothing.
    std::ofstream(dir + "Data/Human/golub-leukemia.ksg") << "x";
    dialogs.welcomescript = [&](kvp::WelcomeHandler& h) {
        // The class-marking sample is not shipped: the window stays.
        EXPECT_FALSE(h.command("WECM", false));
        // These two commands also leave the window open; between them they open index.htm and call
        // the wrapper installation once, as checked below.
        EXPECT_FALSE(h.command("WEHE", false));
        EXPECT_FALSE(h.command("WEGS", false));
        EXPECT_TRUE(h.command("WELO", false));
    };
    start();
    EXPECT_EQ(messages(), (std::vector<std::string>{"Unable to open File"}));
    EXPECT_EQ(shell->pages, (std::vector<std::string>{"index.htm"}));
    EXPECT_EQ(shell->wrappers, 1);
    // The open is asked for inside StartUp but happens while the loop turns. Another thread may
    // fill the list, so the condition reads it under the engine's lock.
    loop.runUntil([&] {
        std::lock_guard<std::mutex> lock(engine.m);
        return !engine.readsources.empty();
    });
    std::lock_guard<std::mutex> lock(engine.m);
    ASSERT_EQ(engine.readsources.size(), 1u);
    EXPECT_EQ(engine.readsources[0], dir + "Data/Human/golub-leukemia.ksg");
    EXPECT_EQ(engine.startargs, (std::vector<std::string>{dir, "-p16", "-t01", "-a100"}));
}

#ifdef KV_APP_DIR
// The sample database beside the program: one organism, named for the data its
// files hold, and the welcome window's buttons open projects from it.
TEST_F(WindowsTest, TheSampleDatabaseHoldsTheLeukaemiaSetUnderHuman)
{
    const std::string data = std::string(KV_APP_DIR) + "/Data/";
    std::vector<std::string> organisms;
    // Takes in every entry of the folder, so a stray file beside Human fails the test too.
    for (const auto& e : std::filesystem::directory_iterator(data))
        organisms.push_back(e.path().filename().string());
    EXPECT_EQ(organisms, std::vector<std::string>{"Human"});
    // A file that cannot be opened gives an empty string. That is why emptiness is checked first:
    // two missing files would compare equal.
    const auto slurp = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    for (const char* kind : {".csv", ".ksg", ".ksp"}) {
        const std::string copy = slurp(data + "Human/golub-leukemia" + kind);
        EXPECT_FALSE(copy.empty()) << kind;
        EXPECT_EQ(copy, slurp(std::string(KV_SOURCE_DIR) + "/data/golub-leukemia" + kind)) << kind;
    }
    for (const char* button : {"WELO", "WECM"}) {
        SCOPED_TRACE(button);
        shell.reset();
        // Replaces the path SetUp gave, so the samples are looked for beside the built program and
        // not in the test's folder.
        orgparamget = std::string(KV_APP_DIR) + "/kestrivale";
        dialogs.welcomescript = [button](kvp::WelcomeHandler& h) { EXPECT_TRUE(h.command(button, false)); };
        start();
        EXPECT_TRUE(messages().empty());
        EXPECT_EQ(shell->demofullpath,
                  data + "Human/golub-leukemia" + (std::string(button) == "WELO" ? ".ksg" : ".ksp"));
    }
}
#endif

TEST_F(WindowsTest, WelcomeUnderTheHostProgramShowsHelpInsteadOfSamples)
{
    std::filesystem::create_directories(dir + "Data/Human");
    std::ofstream(dir + "Data/Human/golub-leukemia.ksg") << "x";
    // Both are read during start-up, so they have to be set before start. The sample file is
    // there, which proves that its refusal comes from the host mode and not from a missing file.
    processargs = {"GSPRING"};
    otherparams = "#GSPRING";
    bool host = false;
    dialogs.welcomescript = [&](kvp::WelcomeHandler& h) {
        host = h.hostMode();
        EXPECT_FALSE(h.command("WELO", false));
        EXPECT_FALSE(h.command("WECM", false));
        EXPECT_TRUE(h.command("WEOK", false));
    };
    start();
    EXPECT_EQ(shell->isGSautoload, 1);
    EXPECT_TRUE(host);
    // One page for each of the two sample commands, and neither leaves a path to open.
    EXPECT_EQ(shell->pages, (std::vector<std::string>(2, "TroubleShooting/SampleUnderGeneSpring.htm")));
    EXPECT_TRUE(shell->demofullpath.empty());
}

// ---------------------------------------------------------------- analysis choice

TEST_F(WindowsTest, TheAnalysisChoiceAnswersTheSameFromAWorker)
{
    start();
    for (int answer : {0, 1, 2, 255, 254}) {
        dialogs.choiceanswer = answer;
        EXPECT_EQ(shell->ShowClusteringBox(1), answer);
        // -1 is not among the answers tried, so a request that was never served would be noticed.
        int fromworker = -1;
        onworker([&] { fromworker = shell->ShowClusteringBox(0); });
        EXPECT_EQ(fromworker, answer);
    }
    EXPECT_EQ(dialogs.asked.back().kind, "choice");
    EXPECT_EQ(dialogs.asked.back().text, "");  // Cancel disabled by the flag
}

// ---------------------------------------------------------------- from outside

TEST_F(WindowsTest, OfSeveralDocumentsOnlyTheFirstOpens)
{
    start();
    InstanceRequest r;
    r.documents = {dir + "a.csv", dir + "b.csv", dir + "c.csv"};
    shell->HandleRequest(r);
    loop.runUntil([&] {
        std::lock_guard<std::mutex> lock(engine.m);
        return !engine.readsources.empty();
    });
    // Waiting for the answer to the first open gives a wrongly started second one time to appear
    // in the list.
    int status = 0;
    loop.runUntil([&] { return shell->GGAResult(&status); });
    std::lock_guard<std::mutex> lock(engine.m);
    EXPECT_EQ(engine.readsources, (std::vector<std::string>{dir + "a.csv"}));
}

TEST_F(WindowsTest, DocumentsAreRefusedUnderTheHostProgramAndBadHandOversAreNamed)
{
    start();
    // The extension is right but the content is not, which gives a different message from the
    // unknown extension of README below.
    std::ofstream(dir + "bad.ksd") << "not a hand-over\n";
    shell->OpenDocument(dir + "bad.ksd");
    shell->OpenDocument(dir + "README");
    shell->OpenDocument("abcd");  // too short to be anything: nothing
    // From here on the shell counts as running under the host program, so even a good extension is
    // refused.
    shell->isGSautoload = 1;
    shell->OpenDocument(dir + "a.csv");
    EXPECT_EQ(messages(), (std::vector<std::string>{
                              "Not a valid genespring file",
                              "Error : not a valid extension",
                              "You can't open a file while running under GeneSpring.\nTo open a file, launch "
                              "Kestrivale from the Application folder.",
                          }));
    std::lock_guard<std::mutex> lock(engine.m);
    EXPECT_TRUE(engine.readsources.empty());
}

TEST_F(WindowsTest, ADocumentArrivingDuringStartUpOpensAfterIt)
{
    shell = std::make_unique<WindowShell>(&loop, &engine);
    // The script runs inside StartUp, so a request received in it arrives before start-up is
    // complete.
    dialogs.welcomescript = [&](kvp::WelcomeHandler& h) {
        // Another start hands over a file while the welcome window is up.
        InstanceRequest r;
        r.documents = {dir + "a.csv"};
        shell->ReceiveRequest(encoderequest(r), false, false);
        std::lock_guard<std::mutex> lock(engine.m);
        // Nothing may have been opened yet; the request has to wait until StartUp is through.
        EXPECT_TRUE(engine.readsources.empty());
        h.command("WEOK", false);
    };
    shell->StartUp();
    loop.runUntil([&] {
        std::lock_guard<std::mutex> lock(engine.m);
        return !engine.readsources.empty();
    });
    std::lock_guard<std::mutex> lock(engine.m);
    EXPECT_EQ(engine.readsources, (std::vector<std::string>{dir + "a.csv"}));
}

TEST_F(WindowsTest, MaximumAgeAndRunParametersFromOutsideAreLogged)
{
    start();
    InstanceRequest r;
    r.hasmaxage = true;
    r.maxage = 250;
    r.hasrunparams = true;
    r.runparams = "-p8 -a50";
    shell->ReceiveRequest(encoderequest(r), false, false);
    EXPECT_TRUE(logged(0x00800000, "New value 250\r"));
    EXPECT_EQ(messages(), (std::vector<std::string>{"No data loaded"}));
    // Without data the request is logged and answered with a message, but the engine keeps its
    // 100.
    EXPECT_EQ(engine.maximumage, 100u);
    EXPECT_TRUE(logged(0x00800000, "run params -p8 -a50\r"));
    // The run parameters are taken even without data. They are split at the blank and follow the
    // folder, in place of the earlier ones.
    EXPECT_EQ(shell->Arguments(), (std::vector<std::string>{dir, "-p8", "-a50"}));
    // With data: the age is set.
    shell->SetState(RunState::Stopped);
    dialogs.asked.clear();
    shell->ReceiveRequest(encoderequest(r), false, false);
    EXPECT_EQ(engine.maximumage, 250u);
    EXPECT_TRUE(messages().empty());
}

TEST_F(WindowsTest, ForeignOrOversizedRequestsAreDroppedWithALogLine)
{
    start();
    InstanceRequest one;
    one.documents = {dir + "a.csv"};
    const std::string good = encoderequest(one);
    // In the last three entries the stated length fits the text: 5 for rel/x, 5 for 99999 and 2
    // for %s. They are refused for what they say: a relative path, an age above 32767 and an
    // unknown key.
    const std::string table[] = {
        "GET / HTTP/1.0\r\n\r\n",
        good.substr(0, good.size() - 3),
        good + "open 999999\n",
        "KESTRIVALE-REQUEST 1\nopen 5\nrel/x\n",
        "KESTRIVALE-REQUEST 1\nmax-age 5\n99999\n",
        "KESTRIVALE-REQUEST 1\nformat 2\n%s\n",
    };
    for (const std::string& bytes : table) {
        InstanceRequest r;
        EXPECT_FALSE(decoderequest(bytes, r, nullptr)) << bytes;
        // Counting the lines shows that each bad request is logged exactly once, with no other
        // line beside it.
        const size_t before = shell->logged.size();
        shell->ReceiveRequest(bytes, false, false);
        ASSERT_EQ(shell->logged.size(), before + 1) << bytes;
        // A result of 0 from rfind at position 0 means that the line starts with this text.
        EXPECT_EQ(shell->logged.back().second.rfind("*** Warning : a request was ignored", 0), 0u);
    }
    // The true flag marks the request as oversized and selects the other log line, whatever the
    // bytes are.
    shell->ReceiveRequest(std::string(64 * 1024, 'x'), true, false);
    EXPECT_EQ(shell->logged.back().second, "*** Warning : a request of more than 64 KB was ignored.\n");
    std::lock_guard<std::mutex> lock(engine.m);
    EXPECT_TRUE(engine.readsources.empty());
}

TEST(InstanceRequest, RoundTripsEveryField)
{
    InstanceRequest r;
    // A blank and a line feed inside a path must survive, which works because each value is
    // written with its length and not ended by a separator.
    r.documents = {"/a b/c.csv", "/d\n.ksg"};
    r.hasmaxage = true;
    r.maxage = 32767;
    r.hasrunparams = true;
    r.runparams = "-l\"/a b/c.csv\" -p8";
    InstanceRequest back;
    ASSERT_TRUE(decoderequest(encoderequest(r), back, nullptr));
    EXPECT_EQ(back, r);
    int age = 0;
    // The accepted range is 1 to 32767: 0 and 32768 fall just outside it, and digits followed by
    // anything else are refused as a whole.
    EXPECT_FALSE(parsemaxage("0", &age));
    EXPECT_FALSE(parsemaxage("32768", &age));
    EXPECT_FALSE(parsemaxage("12a", &age));
    EXPECT_TRUE(parsemaxage("1", &age));
    EXPECT_EQ(age, 1);
}

} // namespace
