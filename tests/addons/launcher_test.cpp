// The launcher and editor dialogs of the add-ons over a folder of
// descriptors: what the lines show, adding, deleting, launching, and the
// editor's tabs, Apply and command. The dialogs draw into their images and
// are pressed directly, or run modally on a script.
#include "addons/addons.h"
#include "addons/addonswindow.h"
#include "addons/editaddons.h"
#include "dialogtesthost.h"
#include "graphics/grpixels.h"
#include "modelfixture.h"
#include "recordinghost.h"
#include "ticklink.h"
#include "engine/keys.h"
#include "support/scratchhome.h"

#include <deque>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// The text prompt, the clipboard, the help and the colour picker as the dialogs call them.
struct Calls {
    // These are static because the dialogs call plain functions, which carry no object. They
    // therefore outlast a test, and the fixture's constructor has to empty them.
    static inline std::vector<std::string> prefilled;  // what each prompt showed
    static inline std::deque<std::string> answers;     // none left: cancelled
    static inline std::vector<std::string> clipboard, help;
    static inline std::deque<uint32_t> colours;        // none left: the picker is cancelled
    static char prompt(const char*, char* buffer, size_t size)
    {
        prefilled.push_back(buffer);
        if (answers.empty())
            return 0;
        // The buffer holds the proposed text on entry and the answer on return. The answer is cut
        // to the buffer's size, and 1 stands for OK, 0 for Cancel.
        snprintf(buffer, size, "%s", answers.front().c_str());
        answers.pop_front();
        return 1;
    }
    static void copy(const char* text) { clipboard.push_back(text); }
    static void showhelp(const char* page) { help.push_back(page); }
    static int pick(uint32_t, uint32_t* chosen)
    {
        if (colours.empty())
            return 0;
        *chosen = colours.front();
        colours.pop_front();
        return 1;
    }
};

// The channels have 16 bits, of which the upper 8 are kept, with red in the lowest byte. Colours
// in these tests read the same way: 0x0000FF is red, 0x7F0000 a dark blue, and Color=255 in a
// descriptor is red.
unsigned rgb(const GrColor& c) { return unsigned(c.red >> 8) | unsigned(c.green >> 8) << 8 | unsigned(c.blue >> 8) << 16; }

class LauncherTest : public ::testing::Test {
protected:
    LauncherTest()
    {
        // A scratch folder holds the descriptors and, apart from them, the session folder for
        // launches, so that files() lists descriptors only.
        dir = kvtest::scratchfolder("kv-launcher");
        fs::create_directories(dir / "session");
        folder = (dir / "AddOns").string() + "/";
        fs::create_directories(folder);
        program.folder = (dir / "session").string() + "/";
        // Later than every press of the tests before: the first press is never half of a double click.
        static uint32_t clock = 0;
        clock += 10000000;
        ticks.ticks = clock;
        // The four callbacks are global, so the previous ones are kept and put back by the
        // destructor; otherwise later tests would call into Calls. The order is that of the
        // members of saved.
        saved = {gettextcb, txt2clipboard, showhelp, Ask4Color};
        setgettextfunc(Calls::prompt);
        settxt2clipboardfunc(Calls::copy);
        setshowhelpfunc(Calls::showhelp);
        setAsk4Colorfunc(Calls::pick);
        Calls::prefilled.clear(), Calls::answers.clear(), Calls::clipboard.clear(), Calls::help.clear();
        Calls::colours.clear();
    }
    ~LauncherTest() override
    {
        setgettextfunc(saved.prompt);
        settxt2clipboardfunc(saved.copy);
        setshowhelpfunc(saved.help);
        setAsk4Colorfunc(saved.pick);
        // The form with an error code does not throw, which matters in a destructor; a folder
        // already gone is no failure.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Writes a descriptor file only. A registry loaded earlier does not learn of it, so tests call
    // this before load(), or after it to get a file the registry does not hold.
    void descriptor(const std::string& name, const std::string& body)
    {
        std::ofstream(folder + name) << "<KestrivaleAddOn>\n" << body << "</KestrivaleAddOn>\n";
    }
    // The registry of the folder, its usability worked out in a context.
    ExtAddOns& load(const char* context = "NODATA")
    {
        // This replaces the registry and its entries. A dialog opened on the old one would keep a
        // pointer to it, so dialogs must be gone before load() is called again.
        registry = std::make_unique<ExtAddOns>(folder);
        registry->context.reset();
        registry->context.append(context);
        // Usability is worked out per entry and stored there; a later change of the context needs
        // this step again.
        for (int i = 0; i < registry->count; ++i)
            registry->addons[i]->ComputeIsOk4Context(context);
        return *registry;
    }
    // The topmost dialog's pixel.
    uint16_t px(int x, int y)
    {
        // The image is locked while it is read. The index Depth() - 1 is the dialog opened last,
        // so with the editor open this reads the editor, not the launcher.
        DialogHost::ImageLock lock(host.dialogs, host.dialogs.Depth() - 1);
        return lock.image()->pixel(x, y);
    }
    // A press long after the last one (never half of a double click).
    template <class Dialog>
    void press(Dialog& d, int x, int y)
    {
        // Without this step two presses on the same line would count as a double click and launch
        // the program.
        ticks.ticks += 1000;
        d.MouseDown(x, y, 0, 0);
    }
    template <class Dialog>
    void click(Dialog& d, const BHButton& b)
    {
        // The middle is computed from the button as it is laid out now, so a test does not depend
        // on its position. The press reaches the dialog even if the button is disabled.
        press(d, b.x + b.width / 2, b.y + b.height / 2);
    }
    template <class Dialog>
    void type(Dialog& d, const std::string& keys)
    {
        // Control characters go the same way: "\b" is the Backspace key and "\r" Return.
        for (char k : keys)
            d.KeyDown(k, 0, 0, 0);
    }
    std::vector<std::string> messages() const
    {
        // Questions are recorded in the same list under another kind, so they are left out here.
        std::vector<std::string> out;
        for (const auto& a : host.asked)
            if (a.kind == "message")
                out.push_back(a.text);
        return out;
    }
    std::vector<std::string> files() const
    {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(folder))
            out.push_back(e.path().filename().string());
        // A directory is listed in no particular order, so the names are sorted before they are
        // compared.
        std::sort(out.begin(), out.end());
        return out;
    }
    // The text drawn with its top-left corner there, or null.
    const RecordingServices::Text* textat(const std::string& text, int x, int y) const
    {
        // Text and position must match exactly. The pointer leads into the list of recorded texts,
        // so it is meant for use at once, before more is drawn.
        for (const auto& t : services.texts)
            if (t.text == text && t.x == x && t.y == y)
                return &t;
        return nullptr;
    }
    // Lines are 14 pixels high: row(0) is 43, row(1) is 57. The texts of a line start 4 pixels
    // above its middle, hence the row(n) - 4 in the tests.
    static int row(int line) { return 43 + 14 * line; }  // the middle of a launcher line at 600 x 400

    DialogTestHost host;
    RecordingServices services;
    TickLink ticks;
    RecordingHost program;
    fs::path dir;
    std::string folder;
    // Members are destroyed in reverse order, so the registry goes before the hosts declared above
    // it.
    std::unique_ptr<ExtAddOns> registry;
    struct {
        decltype(gettextcb) prompt;
        decltype(txt2clipboard) copy;
        decltype(showhelp) help;
        decltype(Ask4Color) pick;
    } saved;
};

// --- the launcher ---

TEST_F(LauncherTest, AddWritesTheNewDescriptorAndSelectsIt)
{
    load();
    AddOnsWindow w("External Program Launcher", 600, 400, registry.get());
    w.FormCreate();
    // With an empty list nothing is selected, so the only thing to do is to add an entry.
    EXPECT_EQ(w.launchbutton.style, ButtonStyle::disabled);
    EXPECT_EQ(w.editbutton.style, ButtonStyle::disabled);
    EXPECT_EQ(w.deletebutton.style, ButtonStyle::disabled);
    EXPECT_EQ(w.addbutton.style, ButtonStyle::normal);
    Calls::answers = {"newfilter"};
    click(w, w.addbutton);
    // The prompt opens with a proposed name, which here is also the answer given.
    EXPECT_EQ(Calls::prefilled, std::vector<std::string>{"newfilter"});
    // A new descriptor is complete enough to be valid: it names an executable, so Launch is
    // enabled right after adding, even though that program is only a placeholder.
    EXPECT_EQ(slurp(folder + "newfilter.ksext"),
              "<KestrivaleAddOn>\nJava=No\nColor=255\nForceUserDir=No\nDescription=New Program\n"
              "Executable=$KSEXTHOME/Ext Add Ons/MyApp\n</KestrivaleAddOn>\n");
    ASSERT_EQ(registry->count, 1);
    EXPECT_STREQ(registry->addons[0]->filename, "newfilter.ksext");
    EXPECT_EQ(w.table->selected, 0);
    EXPECT_EQ(w.table->lines, 1);
    EXPECT_EQ(w.launchbutton.style, ButtonStyle::normal);
    EXPECT_EQ(w.deletebutton.style, ButtonStyle::normal);
}

TEST_F(LauncherTest, TypedNamesBecomeFileNamesOfTheFolderOnly)
{
    // The extension is added unless the name already ends in it after at least one character:
    // "tool.ksext" stays, but ".ksext" becomes ".ksext.ksext". A refused name brings the prompt
    // back, which takes the second answer. An empty or cancelled prompt ends without an entry.
    const struct {
        std::vector<std::string> answers;
        const char* added;  // "": nothing
        const char* told;   // the message before the prompt came again, "" none
    } cases[] = {
        {{"tool"}, "tool.ksext", ""},
        {{"tool.ksext"}, "tool.ksext", ""},
        {{".ksext"}, ".ksext.ksext", ""},
        {{"used", "fresh"}, "fresh.ksext", "This name is already used."},
        {{"stray", "fresh"}, "fresh.ksext", "This name is already used."},  // a file the registry does not hold
        {{"../out", "fresh"}, "fresh.ksext", "This name is not a valid file name."},
        {{"sub/x.ksext", "fresh"}, "fresh.ksext", "This name is not a valid file name."},
        {{""}, "", ""},
        {{}, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answers.empty() ? "cancelled" : c.answers[0]);
        // Every case starts from one known descriptor, so that a file added by the case before
        // cannot make a name count as used.
        fs::remove_all(folder);
        fs::create_directories(folder);
        descriptor("used.ksext", "Executable=/bin/true\n");
        load();
        // Written after load(), so the registry does not know this file. Its name must be refused
        // all the same, and its content must survive.
        std::ofstream(folder + "stray.ksext") << "mine";
        host.asked.clear();
        Calls::prefilled.clear();
        Calls::answers.assign(c.answers.begin(), c.answers.end());
        AddOnsWindow w("External Program Launcher", 600, 400, registry.get());
        w.FormCreate();
        click(w, w.addbutton);
        std::vector<std::string> expected = {"stray.ksext", "used.ksext"};
        if (*c.added) {
            expected.push_back(c.added);
            std::sort(expected.begin(), expected.end());
            // The new entry comes after the existing one, at index 1, and becomes the selected
            // line.
            ASSERT_EQ(registry->count, 2);
            EXPECT_STREQ(registry->addons[1]->filename, c.added);
            EXPECT_EQ(w.table->selected, 1);
        } else {
            EXPECT_EQ(registry->count, 1);
            EXPECT_EQ(w.table->selected, 0);
        }
        EXPECT_EQ(files(), expected);
        EXPECT_EQ(slurp(folder + "stray.ksext"), "mine");
        // This is where "../out" would have ended up: next to the folder of the add-ons.
        EXPECT_FALSE(fs::exists(dir / "out.ksext"));
        if (*c.told) {
            EXPECT_EQ(messages(), std::vector<std::string>{c.told});
            // Asked again with what was typed.
            EXPECT_EQ(Calls::prefilled, (std::vector<std::string>{"newfilter", c.answers[0]}));
        } else {
            EXPECT_TRUE(messages().empty());
        }
    }
}

TEST_F(LauncherTest, ADescriptorThatCannotBeWrittenIsNotAdded)
{
    load();
    // The folder goes after the registry has read it, so opening the new descriptor for writing
    // fails. The entry may be added only once its file is written, or the list would show a
    // program that is gone at the next start.
    fs::remove_all(folder);
    AddOnsWindow w("External Program Launcher", 600, 400, registry.get());
    w.FormCreate();
    Calls::answers = {"tool"};
    click(w, w.addbutton);
    EXPECT_EQ(messages(), std::vector<std::string>{"Can't open " + folder + "tool.ksext for writing."});
    EXPECT_EQ(registry->count, 0);
    EXPECT_EQ(w.table->lines, 0);
}

TEST_F(LauncherTest, DeleteAsksRemovesTheFileAndKeepsASelection)
{
    for (const char* name : {"a.ksext", "b.ksext", "c.ksext"})
        descriptor(name, "Executable=/bin/true\n");
    load();
    AddOnsWindow w("External Program Launcher", 600, 400, registry.get());
    w.FormCreate();
    press(w, 100, row(2));
    ASSERT_EQ(w.table->selected, 2);
    // 0 is No: neither the file nor the entry may change.
    host.yesnoanswers = {0};
    click(w, w.deletebutton);
    ASSERT_EQ(host.asked.size(), 1u);
    EXPECT_EQ(host.asked[0].kind, "yesno");
    EXPECT_EQ(host.asked[0].text, "Are you sure to want to delete the selected program interface ?");
    EXPECT_EQ(registry->count, 3);
    EXPECT_EQ(files().size(), 3u);

    // The last line goes: the new last one is selected; a launch of it is forgotten.
    registry->lastlaunched = registry->addons[2];
    host.yesnoanswers = {1};
    click(w, w.deletebutton);
    EXPECT_EQ(files(), (std::vector<std::string>{"a.ksext", "b.ksext"}));
    EXPECT_EQ(registry->count, 2);
    // The slot behind the last entry is cleared as well, so no pointer to the deleted entry stays
    // in the array.
    EXPECT_EQ(registry->addons[2], nullptr);
    EXPECT_EQ(registry->lastlaunched, nullptr);
    EXPECT_EQ(w.table->selected, 1);
    EXPECT_EQ(w.table->lines, 2);

    // Deleting the first of two lines moves the other one up, and index 0 stays selected, now
    // showing b.ksext.
    press(w, 100, row(0));
    host.yesnoanswers = {1};
    click(w, w.deletebutton);
    EXPECT_STREQ(registry->addons[0]->filename, "b.ksext");
    EXPECT_EQ(w.table->selected, 0);
    host.yesnoanswers = {1};
    click(w, w.deletebutton);
    EXPECT_TRUE(files().empty());
    EXPECT_EQ(registry->count, 0);
    EXPECT_EQ(w.table->selected, -1);
    for (const BHButton* b : {&w.launchbutton, &w.editbutton, &w.deletebutton})
        EXPECT_EQ(b->style, ButtonStyle::disabled) << b->label;
    EXPECT_EQ(w.addbutton.style, ButtonStyle::normal);
    // Nothing selected: Delete asks nothing.
    const size_t asked = host.asked.size();
    // Called directly, because the disabled button would not get this far. With the selection at
    // -1 there is no entry to ask about.
    w.DelOneExt();
    EXPECT_EQ(host.asked.size(), asked);
}

TEST_F(LauncherTest, LinesShowUsabilityValidityAndMarks)
{
    descriptor("a0.ksext", "Description=Zero\nVendor=V0\nJava=Yes\nColor=65280\nExecutable=Main\nhasoutput=1\n"
                           "outputtype=0\nhasinput=1\ninputtype=0\n");
    descriptor("a1.ksext", "Description=One\nExecutable=/bin/one\nhasoutput=1\noutputtype=1\nhasinput=1\ninputtype=1\n");
    descriptor("a2.ksext", "Executable=/bin/two\nhasoutput=1\noutputtype=2\n");
    descriptor("a3.ksext", "Executable=/bin/three\nhasoutput=1\noutputtype=3\n");
    descriptor("a4.ksext", "Executable=/bin/four\nhasoutput=1\noutputtype=4\n");
    descriptor("a5.ksext", "Description=No program\n");
    load("CLUSTERING");
    AddOnsWindow w("External Program Launcher", 600, 400, registry.get());
    w.FormCreate();
    // The context is drawn twice, one pixel apart, which makes it look bold; the vendor below is
    // drawn the same way.
    ASSERT_NE(textat("Context=CLUSTERING", 200, 6), nullptr);
    ASSERT_NE(textat("Context=CLUSTERING", 201, 6), nullptr);

    // Usable lines black, the class-marking one grey.
    ASSERT_NE(textat("Zero", 16, row(0) - 4), nullptr);
    EXPECT_EQ(rgb(textat("Zero", 16, row(0) - 4)->pen), 0x000000u);
    // This entry wants class-marking input, which a clustering context does not have, so all its
    // texts are grey although the descriptor is valid.
    ASSERT_NE(textat("One", 16, row(1) - 4), nullptr);
    EXPECT_EQ(rgb(textat("One", 16, row(1) - 4)->pen), 0x707070u);
    // The columns share 583 pixels. The last one starts at 0.8 of that, 466, and its text 2 pixels
    // further on.
    EXPECT_EQ(rgb(textat("a1.ksext", int(0.8f * 583) + 2, row(1) - 4)->pen), 0x707070u);
    ASSERT_NE(textat("V0", 0 + int(0.4f * 583) + 2, row(0) - 4), nullptr);
    ASSERT_NE(textat("V0", 0 + int(0.4f * 583) + 3, row(0) - 4), nullptr);
    // The colour disc.
    EXPECT_EQ(px(8, row(0)), grpixel(0x00FF00u));

    // Backgrounds: the selected line, even and odd lines.
    EXPECT_EQ(px(150, row(0) - 4), grpixel(0x68E8B7u));
    EXPECT_EQ(px(150, row(2) - 4), grpixel(0xF0F0F0u));
    EXPECT_EQ(px(150, row(3) - 4), grpixel(0xE0E0E0u));

    // Marks: a box in its colour in the middle of the cell, its text in white.
    const auto cellmiddle = [](int column) {
        const float shares[6] = {0.4f, 0.1f, 0.1f, 0.1f, 0.1f, 0.2f};
        float left = 0;
        for (int c = 0; c < column; ++c)
            left += shares[c] * 583;
        return int(left + shares[column] * 583 / 2);
    };
    const struct {
        int line, column;
        const char* text;
        unsigned colour;
    } marks[] = {
        {0, 2, "Yes", 0x007F00}, {0, 3, "CSV", 0x007F00}, {0, 4, "CL", 0x007F00}, {1, 3, "KSG", 0x7F0000},
        {1, 4, "CM", 0x0000FF},  {2, 3, "KSP", 0x0000FF}, {3, 3, "LOG", 0x000000}, {4, 3, "NOTES", 0x404040},
    };
    for (const auto& m : marks) {
        SCOPED_TRACE(m.text);
        EXPECT_EQ(px(cellmiddle(m.column), row(m.line)), grpixel(m.colour));
        bool white = false;
        // Only the height of the text is compared, not its x: the pixel above already shows that
        // the box is in the right column.
        for (const auto& t : services.texts)
            white = white || (t.text == m.text && t.y == row(m.line) - 4 && rgb(t.pen) == 0xFFFFFFu);
        EXPECT_TRUE(white);
    }
    EXPECT_NE(px(cellmiddle(2), row(1)), grpixel(0x007F00u));  // not Java: no mark

    // The invalid line is struck through in red in every cell, the others nowhere.
    const auto reds = [&](int line, int column) {
        int n = 0;
        const int x1 = int(cellmiddle(column) - 20), x2 = cellmiddle(column) + 20;
        for (int x = x1; x < x2; ++x)
            for (int y = row(line) - 7; y < row(line) + 7; ++y)
                n += px(x, y) == grpixel(0x0000FFu);
        return n;
    };
    for (int c = 0; c < 6; ++c) {
        EXPECT_GE(reds(5, c), 10) << c;
        EXPECT_EQ(reds(4, c), 0) << c;
    }

    // Launch: only a valid line usable here.
    const struct {
        int line;
        ButtonStyle style;
    } launch[] = {{0, ButtonStyle::normal}, {1, ButtonStyle::disabled}, {4, ButtonStyle::normal},
                  {5, ButtonStyle::disabled}};
    for (const auto& l : launch) {
        press(w, 150, row(l.line));
        EXPECT_EQ(w.launchbutton.style, l.style) << l.line;
        EXPECT_EQ(w.editbutton.style, ButtonStyle::normal);
    }
    // Notes output needs data: not in "NODATA".
    registry->addons[4]->ComputeIsOk4Context("NODATA");
    press(w, 150, row(4));
    EXPECT_EQ(w.launchbutton.style, ButtonStyle::disabled);

    click(w, w.helpbutton);
    EXPECT_EQ(Calls::help, std::vector<std::string>{"HowTo/HowToLoadDataFromClip.htm#addons"});
}

TEST_F(LauncherTest, ReturnAndDoubleClickLaunchOnlyWhenEnabled)
{
    descriptor("a.ksext", "Description=invalid\n");
    descriptor("b.ksext", "Executable=/bin/lines\nhasoutput=1\noutputtype=3\n");
    descriptor("c.ksext", "Executable=/bin/quiet\n");
    load();
    // Plays the program with output. The entry c.ksext has none and is started detached, so it
    // does not come through here.
    program.program = [](const AddOnCommand& c) {
        std::ofstream(c.output) << "one\ntwo\n";
        return AddOnEnd{AddOnEnd::How::ended, 0, ""};
    };
    // The invalid line: Return and a double click do nothing; then Return on
    // the line with output launches it and closes the launcher.
    host.press(100, row(0)).release(100, row(0)).key(KEYRETURN);
    // The clock stands still within the script, so two presses on one line make a double click.
    host.press(100, row(0)).release(100, row(0)).press(100, row(0)).release(100, row(0));
    host.press(100, row(1)).release(100, row(1)).key(KEYRETURN);
    registry->ShowAddOnsWindow();
    // An empty script proves that the dialog stayed open up to the last event. Had the invalid
    // line closed it, the later events would still be queued.
    EXPECT_TRUE(host.script.empty());
    // The text after << is evaluated only when the check fails, and then there is at least one
    // message to show.
    EXPECT_TRUE(messages().empty()) << messages()[0];  // the invalid one was never tried
    ASSERT_EQ(program.ran.size(), 1u);
    EXPECT_EQ(program.ran[0].program, "/bin/lines");
    EXPECT_EQ(registry->lastlaunched, registry->addons[1]);
    EXPECT_STREQ(registry->output.getText(), "one\ntwo\n");
    EXPECT_EQ(registry->rememberedrow, 1);

    // A double click on it does the same; the line comes back selected.
    ticks.ticks += 1000;
    // There is no release after the second press, because that press launches the program and
    // closes the dialog; a release would be left over in the script.
    host.press(100, row(1)).release(100, row(1)).press(100, row(1));
    registry->ShowAddOnsWindow();
    EXPECT_TRUE(host.script.empty());
    EXPECT_EQ(program.ran.size(), 2u);

    // Without output the launcher stays open; Escape closes it.
    ticks.ticks += 1000;
    // Escape is needed here: the launch starts the program detached and leaves the dialog open for
    // another one.
    host.press(100, row(2)).release(100, row(2)).key(KEYRETURN).key(KEYESCAPE);
    registry->ShowAddOnsWindow();
    EXPECT_TRUE(host.script.empty());
    ASSERT_EQ(program.detached.size(), 1u);
    EXPECT_EQ(program.detached[0].program, "/bin/quiet");
    EXPECT_EQ(registry->lastlaunched, registry->addons[2]);
}

TEST_F(LauncherTest, LayoutTheLimitAndTheRememberedRow)
{
    // Fills the registry to its limit. The numbers have leading zeros, so the names sort in the
    // order they are made.
    for (int i = 0; i < ExtAddOns::MAXADDONS; ++i) {
        char name[32];
        snprintf(name, sizeof name, "t%04d.ksext", i);
        descriptor(name, "Executable=/bin/true\n");
    }
    load();
    ASSERT_EQ(registry->count, ExtAddOns::MAXADDONS);
    {
        // The block ends this dialog before ShowAddOnsWindow opens its own on the same registry.
        AddOnsWindow w("External Program Launcher", 600, 400, registry.get());
        w.FormCreate();
        EXPECT_EQ(w.addbutton.style, ButtonStyle::disabled);
        EXPECT_EQ(std::make_pair(w.launchbutton.x, w.launchbutton.y), std::make_pair(530, 376));
        EXPECT_EQ(std::make_pair(w.addbutton.x, w.addbutton.y), std::make_pair(280, 376));
        EXPECT_EQ(std::vector<int>({w.table->x, w.table->y, w.table->w, w.table->h}),
                  std::vector<int>({0, 20, 600, 350}));
        // Adding is refused at the limit even when asked for.
        Calls::answers = {"more"};
        // The button is disabled, so the method is called directly: it has to check the limit
        // itself, before the prompt comes up.
        w.AddOneExt();
        EXPECT_TRUE(Calls::prefilled.empty());
    }
    // Resized by the user, at least 400 x 200; the row chosen comes back next time.
    DialogEvent size;
    // A resize as it arrives when the user lets go of the frame. The step after it runs while the
    // dialog is open, since frame(0) can be looked at only then.
    size.kind = DialogEvent::ResizeCompleted, size.x = 500, size.y = 300;
    host.event(size).then([&] {
        EXPECT_EQ(host.frame(0).minwidth, 400);
        EXPECT_EQ(host.frame(0).minheight, 200);
        EXPECT_TRUE(host.frame(0).resizable);
    });
    host.press(100, row(3)).release(100, row(3)).key(KEYESCAPE);
    registry->ShowAddOnsWindow();
    EXPECT_EQ(registry->rememberedrow, 3);
    host.then([&] { EXPECT_EQ(px(150, row(3) - 4), grpixel(0x68E8B7u)); }).key(KEYESCAPE);
    registry->ShowAddOnsWindow();
    EXPECT_TRUE(host.script.empty());
}

TEST_F(LauncherTest, EditFromTheLauncherAppliesToTheLineAndTheFile)
{
    descriptor("a.ksext", "Description=First\nExecutable=/bin/a\n");
    descriptor("b.ksext", "Description=Second\nExecutable=/bin/b\n");
    load();
    // Selects the second line as the launcher opens, so the script can go straight to the Edit
    // button.
    registry->rememberedrow = 1;
    // In the editor: the Output tab, Has Output, "Write to log", Apply, then
    // Escape closes it, and Escape the launcher.
    host.then([&] {
        EXPECT_EQ(host.frame(0).minwidth, 400);
        EXPECT_EQ(host.frame(0).minheight, 200);
    });
    host.press(415, 384).release(415, 384);
    // Frame 0 is the launcher, frame 1 the editor on top of it, with a larger minimum height.
    host.then([&] {
        EXPECT_EQ(host.frame(1).minwidth, 400);
        EXPECT_EQ(host.frame(1).minheight, 300);
    });
    // x 350 is the third tab. The type boxes are 20 pixels apart, so y 120 hits the one with index
    // 3.
    host.press(350, 10).release(350, 10).press(15, 40).release(15, 40).press(25, 120).release(25, 120);
    host.press(455, 284).release(455, 284).key(KEYESCAPE);
    // Back in the launcher, the line already shows the new mark: the middle of the output column
    // is black, the colour of LOG.
    host.then([&] { EXPECT_EQ(px(int(0.6f * 583 + 0.1f * 583 / 2), row(1)), grpixel(0x000000u)); }).key(KEYESCAPE);
    registry->ShowAddOnsWindow();
    EXPECT_TRUE(host.script.empty());
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(registry->addons[1]->hasoutput, 1);
    EXPECT_EQ(registry->addons[1]->outputtype, 3);
    // Applying writes the whole descriptor, so Java, Color and ForceUserDir appear with their
    // defaults although the file did not have them. The other descriptor keeps its text as it was.
    EXPECT_EQ(slurp(folder + "b.ksext"), "<KestrivaleAddOn>\nJava=No\nColor=255\nForceUserDir=No\n"
                                         "Description=Second\nExecutable=/bin/b\nhasoutput=1\noutputtype=3\n"
                                         "</KestrivaleAddOn>\n");
    EXPECT_EQ(slurp(folder + "a.ksext"), "<KestrivaleAddOn>\nDescription=First\nExecutable=/bin/a\n</KestrivaleAddOn>\n");

    // The remembered row is past the end once the list is shorter: the last line comes back.
    registry->rememberedrow = 7;
    // Row 7 does not exist in a list of two. It is brought back to the last line, index 1, and
    // that value is stored on closing.
    host.key(KEYESCAPE);
    registry->ShowAddOnsWindow();
    EXPECT_EQ(registry->rememberedrow, 1);
}

// --- the editor ---

class EditorTest : public LauncherTest {
protected:
    // The editor on the first add-on of the folder.
    EditAddOnsWindow& open(const std::string& body, const char* context = "NODATA")
    {
        editor.reset();  // dialogs go in the reverse order of their opening
        // Both dialogs refer to the registry or its entries, which load() is about to replace, so
        // they have to go first.
        launcher.reset();
        descriptor("tool.ksext", body);
        load(context);
        launcher = std::make_unique<AddOnsWindow>("External Program Launcher", 600, 400, registry.get());
        // The editor works on the entry itself and knows its launcher. The edits are made in its
        // copy and reach the entry with Apply.
        editor = std::make_unique<EditAddOnsWindow>("Edit Program Properties", 500, 300, registry->addons[0],
                                                     launcher.get());
        editor->FormCreate();
        return *editor;
    }
    // The tabs are 100 pixels wide, with middles at 150, 250 and 350.
    void tab(int i) { press(*editor, 150 + 100 * i, 10); }
    // The On / Off cell of a keyword line.
    void tick(int line) { press(*editor, 450, 103 + 14 * line); }
    // getText() can be null for a string that was not filled, and a std::string must not be made
    // from null.
    std::string cl() const { return editor->copy->CLInputStr.getText() ? editor->copy->CLInputStr.getText() : ""; }
    std::string cm() const { return editor->copy->CMInputStr.getText() ? editor->copy->CMInputStr.getText() : ""; }

    // The launcher is declared first so that the editor, which points to it, is destroyed first.
    // Both go before the registry of the base class.
    std::unique_ptr<AddOnsWindow> launcher;
    std::unique_ptr<EditAddOnsWindow> editor;
};

TEST_F(EditorTest, ApplyFollowsTheEditsAndCloseDropsThem)
{
    EditAddOnsWindow& e = open("Description=Tool\nExecutable=/bin/tool\n");
    const std::string before = slurp(folder + "tool.ksext");
    EXPECT_EQ(e.applybutton.style, ButtonStyle::disabled);
    EXPECT_EQ(e.focus, EditAddOnsWindow::Description);
    type(e, "x");  // replaces the selected text
    EXPECT_STREQ(e.copy->Description, "x");
    EXPECT_EQ(e.applybutton.style, ButtonStyle::normal);
    // Backspace takes the x away and the old text is typed again. Apply goes back to disabled, so
    // it depends on a comparison with the stored entry, not on whether anything was typed.
    type(e, "\bTool");
    EXPECT_EQ(e.applybutton.style, ButtonStyle::disabled);
    type(e, "s");
    EXPECT_EQ(e.applybutton.style, ButtonStyle::normal);
    // Closing throws the copy away: neither the file nor the entry in the registry gets the "s".
    click(e, e.closebutton);
    EXPECT_EQ(slurp(folder + "tool.ksext"), before);
    EXPECT_STREQ(registry->addons[0]->Description, "Tool");
}

TEST_F(EditorTest, TickedKeywordsMakeTheInputStringsInListOrder)
{
    EditAddOnsWindow& e = open("Executable=/bin/tool\nhasinput=1\n");
    tab(1);
    ASSERT_EQ(e.Tab(), 1);
    EXPECT_EQ(e.table->lines, 20);
    // Ticked in the order 3, 0, 2, but the string follows the list: CLORGDATA (0), CLORF (2),
    // CLDESCR (3).
    for (int line : {3, 0, 2})
        tick(line);
    EXPECT_EQ(cl(), "CLORGDATA+CLORF+CLDESCR");
    EXPECT_EQ(e.applybutton.style, ButtonStyle::normal);
    for (int line : {0, 2, 3})
        tick(line);
    // With all ticks gone the string is as empty as the stored one, so there is nothing to apply.
    EXPECT_EQ(cl(), "");
    EXPECT_EQ(e.applybutton.style, ButtonStyle::disabled);

    // Stored keywords are found inside longer ones: the selected cluster's name comes along.
    open("Executable=/bin/tool\nhasinput=1\nCLInputStr=CLSELECTEDCLUSTERID\n");
    // The test goes through editor from here on, because open() has destroyed the dialog that e
    // refers to. CLSELECTEDCLUSTERID contains CLSELECTEDCLUSTER, so a plain search ticks both
    // lines.
    EXPECT_EQ(editor->cllist[8].ticked, 1);
    EXPECT_EQ(editor->cllist[9].ticked, 1);
    tab(1);
    // The string is built anew from the ticks at the next change, and only then does the extra
    // keyword show up in it.
    tick(0);
    EXPECT_EQ(cl(), "CLORGDATA+CLSELECTEDCLUSTER+CLSELECTEDCLUSTERID");
}

TEST_F(EditorTest, InputTypesKeepTheirTicksAndHasInputHidesTheTable)
{
    EditAddOnsWindow& e = open("Executable=/bin/tool\nhasinput=1\nCLInputStr=CLORF\n");
    tab(1);
    press(e, 175, 60);  // "Class-Marking Context"
    EXPECT_EQ(e.copy->inputtype, 1);
    EXPECT_EQ(&e.CurrentList(), &e.cmlist);
    tick(3);
    EXPECT_EQ(cm(), "CMORF");
    EXPECT_EQ(cl(), "CLORF");
    press(e, 25, 60);  // "Clustering Context"
    EXPECT_EQ(e.copy->inputtype, 0);
    EXPECT_EQ(e.cllist[2].ticked, 1);
    // Each type has its own list and string, so switching back and forth loses no ticks.
    EXPECT_EQ(e.cmlist[3].ticked, 1);

    // Has Input off: no table, the type boxes disabled, the strings as they were.
    const int border = 10 + int(0.2f * 463);  // between "Tag" and "Description"
    EXPECT_EQ(px(border, 100), grpixel(0xB0B0B0u));
    press(e, 15, 40);
    EXPECT_EQ(e.copy->hasinput, 0);
    EXPECT_FALSE(e.InputShown());
    EXPECT_EQ(e.inputboxes[0]->enabled, 0);
    EXPECT_EQ(e.inputboxes[1]->enabled, 0);
    EXPECT_NE(px(border, 100), grpixel(0xB0B0B0u));
    // Presses where the table and the type box were must change nothing now, or hidden settings
    // could be altered unseen.
    tick(5);
    press(e, 175, 60);
    EXPECT_EQ(cl(), "CLORF");
    EXPECT_EQ(cm(), "CMORF");
    EXPECT_EQ(e.copy->inputtype, 0);

    // The output tab: Has Output enables its five types.
    tab(2);
    EXPECT_EQ(e.outputboxes[3]->enabled, 0);
    press(e, 15, 40);
    // The boxes start at y 55 and are 20 apart: 55 + 3 * 20 is the one with index 3, and 5 more
    // lands inside it.
    press(e, 25, 55 + 60 + 5);
    EXPECT_EQ(e.copy->hasoutput, 1);
    EXPECT_EQ(e.copy->outputtype, 3);
    EXPECT_EQ(e.outputboxes[3]->state, 1);
    EXPECT_EQ(e.outputboxes[0]->state, 0);
}

TEST_F(EditorTest, TheJavaBoxEnablesItsFieldsAndTheTabCycle)
{
    EditAddOnsWindow& e = open("Executable=Main\n");
    EXPECT_EQ(e.forcebox->enabled, 0);
    EXPECT_EQ(e.fields[EditAddOnsWindow::ClassPath]->enabled, 0);
    EXPECT_EQ(e.fields[EditAddOnsWindow::JavaParameters]->enabled, 0);
    std::vector<int> order;
    // Fields 4 and 5 belong to Java and are disabled, so the cycle goes from 3 back to 0.
    for (int i = 0; i < 5; ++i) {
        e.KeyDown(KEYTAB, 0, 0, 0);
        order.push_back(e.focus);
    }
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 0, 1}));
    e.KeyDown(KEYTAB, MODSHIFT, 0, 0);  // with shift: back
    EXPECT_EQ(e.focus, 0);
    // Ticking Java enables the box for the user folder and both Java fields, and the cycle below
    // then runs through all six.
    press(e, 25, 160);
    EXPECT_EQ(e.copy->Java, 1);
    EXPECT_EQ(e.forcebox->enabled, 1);
    EXPECT_EQ(e.fields[EditAddOnsWindow::ClassPath]->enabled, 1);
    order.clear();
    for (int i = 0; i < 6; ++i) {
        e.KeyDown(KEYTAB, 0, 0, 0);
        order.push_back(e.focus);
    }
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5, 0}));
    press(e, 255, 160);
    EXPECT_EQ(e.copy->ForceUserDir, 1);
}

TEST_F(EditorTest, ApplyReplacesTheEntryWritesTheFileAndRecomputesUsability)
{
    EditAddOnsWindow& e = open("Description=Tool\nExecutable=/bin/tool\nhasinput=1\ninputtype=1\n", "CLUSTERING");
    OneAddOn* entry = registry->addons[0];
    // The descriptor asks for class-marking input, so it starts out unusable in a clustering
    // context.
    EXPECT_EQ(entry->usable, 0);
    tab(1);
    press(e, 25, 60);
    EXPECT_EQ(e.applybutton.style, ButtonStyle::normal);
    click(e, e.applybutton);
    // The entry is changed in place. Its address stays the same, so pointers to it held elsewhere,
    // such as lastlaunched, remain valid.
    EXPECT_EQ(registry->addons[0], entry);
    EXPECT_EQ(entry->inputtype, 0);
    EXPECT_EQ(entry->usable, 1);
    EXPECT_EQ(e.applybutton.style, ButtonStyle::disabled);
    // The input type has become 0 and is not written at all; a missing line reads as 0.
    EXPECT_EQ(slurp(folder + "tool.ksext"), "<KestrivaleAddOn>\nJava=No\nColor=255\nForceUserDir=No\n"
                                            "Description=Tool\nExecutable=/bin/tool\nhasinput=1\n</KestrivaleAddOn>\n");
    // The button is brought up to date by hand here, to show that the launcher sees the new
    // usability in the entry.
    launcher->SetOKButton();
    EXPECT_EQ(launcher->launchbutton.style, ButtonStyle::normal);

    // An executable typed into an invalid descriptor makes it valid; Return applies.
    open("Description=nothing\n");
    // The focus selects the whole field, so typing replaces its text; the closing "\r" applies the
    // edit.
    editor->SetFocus(EditAddOnsWindow::Executable);
    type(*editor, "/bin/now\r");
    EXPECT_EQ(registry->addons[0]->valid, 1);
    EXPECT_STREQ(registry->addons[0]->Executable, "/bin/now");

    // A descriptor that cannot be written: told; the registry holds the edit all the same.
    open("Description=Tool\nExecutable=/bin/tool\n");
    fs::remove(folder + "tool.ksext");
    // A folder with the descriptor's name makes opening it for writing fail.
    fs::create_directory(folder + "tool.ksext");
    host.asked.clear();
    type(*editor, "Other\r");
    EXPECT_EQ(messages(), std::vector<std::string>{"Can't open " + folder + "tool.ksext for writing."});
    // The entry has changed although the file has not, so the edit holds for this session only.
    EXPECT_STREQ(registry->addons[0]->Description, "Other");
}

TEST_F(EditorTest, TheSwatchOpensTheColourPicker)
{
    EditAddOnsWindow& e = open("Executable=/bin/tool\nColor=255\n");
    EXPECT_EQ(px(149, 143), grpixel(0x0000FFu));
    // No colour is queued, so the picker reports a cancel and the copy keeps its colour.
    press(e, 150, 140);  // cancelled
    EXPECT_EQ(e.copy->Color, 255);
    EXPECT_EQ(e.applybutton.style, ButtonStyle::disabled);
    Calls::colours = {0x00FF00};
    press(e, 150, 140);
    EXPECT_EQ(e.copy->Color, 0x00FF00);
    EXPECT_EQ(e.applybutton.style, ButtonStyle::normal);
    EXPECT_EQ(px(149, 143), grpixel(0x00FF00u));
    Calls::colours = {0x123456};
    // The queued colour would be taken if the picker opened; that the copy stays green shows it
    // did not.
    press(e, 140, 140);  // the frame is not the swatch
    EXPECT_EQ(e.copy->Color, 0x00FF00);
}

TEST_F(EditorTest, CommandToClipboardShowsTheArgumentList)
{
    EditAddOnsWindow& e = open("Executable=/bin/echo\nParameters=a 'b c' $HOME;x\n");
    click(e, e.cmdbutton);
    // Three arguments, each quoted: the blank inside 'b c' stays, and $HOME;x is a single word
    // that is not expanded. The "&" stands for a program that is not waited for.
    const std::string command = "'/bin/echo' 'a' 'b c' '$HOME;x' &";
    EXPECT_EQ(Calls::clipboard, std::vector<std::string>{command});
    EXPECT_EQ(messages(), std::vector<std::string>{"CMD:" + command});
    // The copy's command, not the stored one's; no executable, no command.
    e.SetFocus(EditAddOnsWindow::Executable);
    // Backspace on the selected text empties the field in the copy, while the stored entry still
    // has /bin/echo. That no command comes out proves that the copy is used.
    type(e, "\b");
    click(e, e.cmdbutton);
    // The clipboard keeps the earlier command; nothing empty is copied over it.
    EXPECT_EQ(Calls::clipboard.size(), 1u);
    EXPECT_EQ(messages().back(), "There is no command: the program has no executable.");
    click(e, e.helpbutton);
    EXPECT_EQ(Calls::help, std::vector<std::string>{"HowTo/HowToLoadDataFromClip.htm#addoneditor"});
}

} // namespace
