// The in-database save dialog: the typed name checked and given its
// extension, the overwrite question, the system dialog, the size and the
// preferences it leaves behind, and the file list feeding the name field.
#include "datasets/savebrowser.h"
#include "browserfixture.h"
#include "graphics/grpixels.h"
#include "support/contrast.h"

#include "engine/callbacks.h"
#include "engine/keys.h"

#include <cstring>

namespace {

// Buttons of a 600 x 300 dialog.
constexpr int kSaveX = 510, kSystemX = 420, kCancelX = 330, kButtonY = 280;
// A display row of the file table (x 305, lines from y 93).
constexpr int kFileX = 320;
int filerow(int r) { return 100 + 14 * r; }

class SaveDialog : public BrowserTest {
protected:
    // OrganismSave on a default name; the buffer afterwards in out.
    int save(const char* name, const char* extension, std::string& out, const char* caption = nullptr)
    {
        char buffer[kMaxDbPath + 1];
        snprintf(buffer, sizeof buffer, "%s", name);
        const int r = OrganismSave(buffer, extension, "Save", caption);
        out = buffer;
        return r;
    }
    ScriptedDialogPlatform& ui() { return host.platform; }
};

TEST_F(SaveDialog, TypedNamesGetTheExpectedExtension)
{
    struct Case {
        const char* typed;
        const char* extension;
        const char* file;
    };
    const Case cases[] = {
        {"Project.ksp", "ksp", "Project.ksp"},
        {"Project", "ksp", "Project.ksp"},
        {"data.CSV", "csv", "data.CSV.csv"},
        {"csv", "csv", "csv.csv"},
        {".csv.csv", "csv", nullptr},  // leading dot
        {"notes", nullptr, "notes"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "csv", "ABCDEFGHIJKLMNOPQRSTUVWXYZ.csv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ui().key(KEYRETURN);
        if (!c.file)
            ui().key(KEYESCAPE);
        std::string out;
        EXPECT_EQ(save(c.typed, c.extension, out), c.file ? 1 : 0);
        EXPECT_EQ(out, c.file ? mouse() + c.file : std::string(c.typed));
        EXPECT_TRUE(ui().script.empty());
    }
}

TEST_F(SaveDialog, ForbiddenNamesAreRefusedAndTheDialogStaysOpen)
{
    const std::pair<const char*, const char*> cases[] = {
        {"a/b", "Characters : / \\ % are not allowed"},
        {"a:b", "Characters : / \\ % are not allowed"},
        {"a\\b", "Characters : / \\ % are not allowed"},
        {"x%y", "Characters : / \\ % are not allowed"},
        {".hidden", "File name must not begin with '.'"},
        {"..", "File name must not begin with '.'"},
        // A longer default name is not cut behind the user's back.
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", "A file name has at most 26 characters."},
    };
    for (const auto& [typed, said] : cases) {
        SCOPED_TRACE(typed);
        host.asked.clear();
        ui().key(KEYRETURN).press(kSaveX, kButtonY).release(kSaveX, kButtonY).key(KEYESCAPE);
        std::string out;
        EXPECT_EQ(save(typed, "ksp", out), 0);
        EXPECT_EQ(out, typed);
        EXPECT_EQ(messages(), std::vector<std::string>(2, said));
    }
}

TEST_F(SaveDialog, AnExistingFileIsReplacedOnlyAfterYes)
{
    put("R/Mouse/old.ksp", "x");
    host.yesnoanswers = {0, 1};
    ui().key(KEYRETURN).key(KEYRETURN);
    std::string out;
    EXPECT_EQ(save("old", "ksp", out), 1);
    EXPECT_EQ(out, mouse() + "old.ksp");
    int questions = 0;
    for (const auto& a : host.asked)
        questions += a.kind == "yesno" && a.text == "File already exists. Overwrite ?";
    EXPECT_EQ(questions, 2);
    EXPECT_EQ(slurp(mouse() + "old.ksp"), "x");  // the dialog writes nothing itself
}

TEST_F(SaveDialog, TooLongAPathIsRefused)
{
    // An organism folder of exactly 1,000 bytes: "ab.ksp" fits, 26 characters do not.
    std::string longroot = dir + "L/";
    const size_t want = 1000 - std::string("Mouse/").size();
    while (longroot.size() + 201 <= want)
        longroot += std::string(200, 'd') + "/";
    longroot += std::string(want - longroot.size() - 1, 'e') + "/";
    ASSERT_EQ(longroot.size(), want);
    std::filesystem::create_directories(longroot + "Mouse");
    prefs.filedroot = longroot;
    std::string out;
    ui().key(KEYRETURN).key(KEYESCAPE);
    EXPECT_EQ(save("abcdefghijklmnopqrstuvwxyz", "ksp", out), 0);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].rfind("Path too long: ", 0), 0u);
    ui().key(KEYRETURN);
    EXPECT_EQ(save("ab", "ksp", out), 1);
    EXPECT_EQ(out, longroot + "Mouse/ab.ksp");
}

TEST_F(SaveDialog, SystemSaveStartsFromTheCallersName)
{
    static std::string given;
    given.clear();
    auto* previous = fname2write;
    setfname2writefunc([](std::string& path, const char*) -> char {
        given = path;
        path = "/elsewhere/mine.ksp";
        return 1;
    });
    ui().key('Z').key('Q').press(kSystemX, kButtonY).release(kSystemX, kButtonY);
    std::string out;
    EXPECT_EQ(save("Project.ksp", "ksp", out), 1);
    setfname2writefunc(previous);
    EXPECT_EQ(given, "Project.ksp");
    EXPECT_EQ(out, "/elsewhere/mine.ksp");
}

TEST_F(SaveDialog, TheClosingSizeIsTheNextOnesAndCancelKeepsThePreferences)
{
    folder("R/Rat");
    DialogEvent grow;
    grow.kind = DialogEvent::ResizeCompleted, grow.x = 700, grow.y = 420;
    // Another organism chosen with the arrows, then Cancel.
    ui().event(grow).key(KEYTAB).key(KEYDOWN).press(kCancelX + 100, 420 - 20).release(kCancelX + 100, 400);
    std::string out;
    EXPECT_EQ(save("Project", "ksp", out), 0);
    EXPECT_EQ(out, "Project");
    EXPECT_EQ(prefs.siosizex, 700);
    EXPECT_EQ(prefs.siosizey, 420);
    EXPECT_EQ(prefs.proexpselectedorganism, "Mouse");
    EXPECT_EQ(prefs.filedorganism, "Mouse");
    // The next one opens at that size; a confirmed save in the other organism remembers it.
    ui().key(KEYTAB).key(KEYDOWN).key(KEYTAB).key(KEYTAB).key(KEYRETURN);
    EXPECT_EQ(save("Project", "ksp", out), 1);
    EXPECT_EQ(host.platform.shown.back(), "show 700 420");
    EXPECT_EQ(out, root + "Rat/Project.ksp");
    EXPECT_EQ(prefs.filedroot, root);
    EXPECT_EQ(prefs.filedorganism, "Rat");
}

TEST_F(SaveDialog, NoOrganismNoSave)
{
    prefs.filedorganism = "Gone";
    ui().key(KEYRETURN).press(kSaveX, kButtonY).release(kSaveX, kButtonY).key(KEYESCAPE);
    std::string out;
    EXPECT_EQ(save("Project", "ksp", out), 0);
    EXPECT_TRUE(messages().empty());
}

TEST_F(SaveDialog, FilesChosenInTheListNameTheSave)
{
    put("R/Mouse/old.ksp", "x");
    put("R/Mouse/README", "x");
    // Inverted list: row 0 old.ksp, row 1 README.
    SaveBrowser d("Save", 600, 300, nullptr, "Project.ksp", "ksp");
    std::vector<std::string> seen;
    std::vector<ButtonStyle> savestyle;
    auto look = [&] {
        seen.push_back(d.namefield.text);
        savestyle.push_back(d.savebutton.style);
    };
    // The list opens on its top line: pressing it names the save as pressing any other does.
    ui().press(kFileX, filerow(0)).release(kFileX, filerow(0)).then(look);
    ui().press(kFileX, filerow(1)).release(kFileX, filerow(1)).then(look);
    ui().press(kFileX, filerow(0)).release(kFileX, filerow(0)).then(look);
    ui().key(KEYRETURN).then(look);
    ui().key(KEYESCAPE);
    EXPECT_EQ(d.ShowDialog(), 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"old", "old", "old", "old.ksp"}));
    EXPECT_EQ(savestyle,
              (std::vector<ButtonStyle>{ButtonStyle::normal, ButtonStyle::disabled, ButtonStyle::normal,
                                        ButtonStyle::normal}));
    EXPECT_EQ(d.focus, 2);
}

// A file of another kind is greyed; it must still read on the plain rows and on the green selection.
TEST_F(SaveDialog, GreyedNamesReadOnEveryGround)
{
    put("R/Mouse/data.csv", "x");
    put("R/Mouse/more.csv", "x");
    SaveBrowser d("Save", 600, 300, nullptr, "Project.ksp", "ksp");
    BlockText blocks;
    std::vector<std::pair<uint16_t, double>> seen;  // ground and contrast of the second name
    auto look = [&] {
        DialogHost::ImageLock lock(host.dialogs, 0);
        uint16_t ground = 0;
        const double c = textcontrast(*lock.image(), kFileX - 12, filerow(1) - 6, kFileX + 80, filerow(1) + 6, &ground);
        seen.emplace_back(ground, c);
    };
    ui().then(look);
    ui().press(kFileX, filerow(1)).release(kFileX, filerow(1)).then(look);
    ui().key(KEYESCAPE);
    EXPECT_EQ(d.ShowDialog(), 0);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NE(seen[0].first, grpixel(0x007F00u));
    EXPECT_EQ(seen[1].first, grpixel(0x007F00u)) << "the selection";
    for (const auto& [ground, contrast] : seen)
        EXPECT_GE(contrast, 3.0) << "on " << ground;
}

} // namespace
