// The project notes: their codec in project files, the notes the project
// list reads back, and the pane of graph window 7 on its pixels.
#include "datasets/projectdb.h"
#include "datasets/projectnotes.h"
#include "dbfixture.h"
#include "engine/keys.h"
#include "grtesthost.h"
#include "support/contrast.h"

#include "engine/bhstring.h"
#include "engine/callbacks.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"
#include "model/project/ksgproject.h"

#include <cstring>

namespace {

std::string save(const char* text)
{
    BHString t;
    t.append(text);
    ProjectNotesWin::PrepareText2Save(&t);
    return t.getText();
}

std::string load(const char* text)
{
    BHString t;
    t.append(text);
    ProjectNotesWin::PrepareText2Load(&t);
    return t.getText();
}

TEST(NotesText, OnlyNotesTheUserWroteCountAsWritten)
{
    const struct {
        const char* notes;
        bool written;
    } cases[] = {{"", false},     {"Notes", false},      {" Notes\r\n", false}, {"\n\t ", false},
                 {"Notes.", true}, {"Notes\nday 2", true}, {"x", true}};
    for (const auto& c : cases)
        EXPECT_EQ(noteswritten(c.notes), c.written) << "[" << c.notes << "]";
}

TEST(NotesText, EveryLineIsMarkedAndUnmarked)
{
    const struct {
        const char* notes;
        const char* saved;
    } cases[] = {{"a\nb\n", ">a\n>b\n"}, {"", ">"}, {"one", ">one"}, {">q\n", ">>q\n"}, {"a\n \nb\n", ">a\n> \n>b\n"}};
    for (const auto& c : cases) {
        EXPECT_EQ(save(c.notes), c.saved) << c.notes;
        EXPECT_EQ(load(c.saved), c.notes) << c.saved;
    }
    // Only a '>' that begins a line is dropped.
    EXPECT_EQ(load("x>y\n>z"), "x>y\nz");
    // The clustering project encodes through the same codec, after blanking empty lines.
    EXPECT_EQ(encodeprojectnotes("a\n\nb\n"), save("a\n \nb\n"));
}

class NotesList : public DbTest {
protected:
    // Lists the organism folder; the notes of each file by name ("(none)" without).
    std::map<std::string, std::string> notes()
    {
        BHDirProjectExplorer l((dir + "Org/").c_str(), nullptr);
        l.AllocateAndCompute();
        std::map<std::string, std::string> out;
        for (int i = 0; DirProjectMember* m = l.GetProject(i); ++i)
            out[m->name] = m->notes ? m->notes->getText() : "(none)";
        return out;
    }
    // A project whose notes section is written as the project writers write it.
    void project(const std::string& name, const std::string& notes, const std::string& rest = "<FileParam>\n")
    {
        put("Org/" + name, "<ProjectNotes>\n" + encodeprojectnotes(notes) + "</ProjectNotes>\n" + rest);
    }
};

TEST_F(NotesList, ProjectsShowTheirNotesWithoutTheFinalLineFeed)
{
    project("blank.ksg", "a\n\nb\n");
    project("notes.ksp", "Notes\n");
    project("long.ksg", std::string(150, 'n') + "\n");
    put("Org/empty.ksg", "<ProjectNotes>\n>\n</ProjectNotes>\n");  // 17 characters once decoded
    put("Org/data.csv", "<ProjectNotes>\n>not read\n</ProjectNotes>\n");
    put("Org/later.ksg", "<FileParam>\n</FileParam>\n<ProjectNotes>\n>too late\n</ProjectNotes>\n");
    put("Org/unclosed.ksg", "<ProjectNotes>\n>never closed\n");
    put("Org/zero.ksg", "");
    EXPECT_EQ(slurp(dir + "Org/blank.ksg").rfind("<ProjectNotes>\n>a\n> \n>b\n</ProjectNotes>\n", 0), 0u);
    const auto n = notes();
    EXPECT_EQ(n.at("blank.ksg"), "a\n \nb");
    EXPECT_EQ(n.at("notes.ksp"), "(none)") << "the placeholder earlier versions saved";
    EXPECT_EQ(n.at("long.ksg"), std::string(150, 'n'));
    EXPECT_EQ(n.at("empty.ksg"), "(none)");
    EXPECT_EQ(n.at("data.csv"), "(none)");
    EXPECT_EQ(n.at("later.ksg"), "(none)");
    EXPECT_EQ(n.at("unclosed.ksg"), "(none)");
    EXPECT_EQ(n.at("zero.ksg"), "(none)");
    // Only the section that never closes is told.
    EXPECT_EQ(messages(), (std::vector<std::string>{"Can't find end of section ProjectNotes"}));
}

TEST_F(NotesList, TheListShowsOneLineOfAtMostAHundredCharacters)
{
    DirProjectMember m;
    m.notes = std::make_unique<BHString>();
    m.notes->append((std::string(60, 'a') + "\n" + std::string(89, 'b')).c_str());
    EXPECT_EQ(std::string(m.GetShortNotes()), std::string(60, 'a') + "_" + std::string(39, 'b'));
    m.notes->reset();
    m.notes->append("two\nlines");
    EXPECT_STREQ(m.GetShortNotes(), "two_lines");
}

// --- the pane ---

class NotesPane : public ::testing::Test {
protected:
    NotesPane()
    {
        g.SetMainTask();
        g.win(7).AllocateWH(800, 300);
        previous = setwinstate;
        setwinstatefunc([](char window, char shown, char flag) {
            states.push_back(std::to_string(int(window)) + " " + std::to_string(int(shown)) + " " +
                             std::to_string(int(flag)));
        });
        states.clear();
    }
    ~NotesPane() override { setwinstatefunc(previous); }
    uint16_t pixel(int x, int y)
    {
        g.win(7).FlushBuffer();
        auto lock = g.win(7).LockImage();
        return lock.image().pixel(x, y);
    }
    // Rows of the pane holding a pixel of the colour.
    std::vector<int> rowswith(uint32_t colour, int x1, int x2, int h)
    {
        std::vector<int> rows;
        for (int y = 0; y < h; ++y)
            for (int x = x1; x < x2; ++x)
                if (pixel(x, y) == grpixel(colour)) {
                    rows.push_back(y);
                    break;
                }
        return rows;
    }
    GraphTestHost g;
    BlockText text;
    decltype(setwinstate) previous;
    static inline std::vector<std::string> states;
};

TEST_F(NotesPane, APlacardWithTwoLinesOfGuidanceOverTheEditor)
{
    // Both windows green first: what is drawn over it shows.
    for (int w : {6, 7}) {
        selectgrdevice(char(w));
        g.win(w).AllocateWH(800, 300);
        setcolor(0x00FF00);
        setfillstyle(0, 0x00FF00);
        bar(0, 0, 800, 300);
    }
    ProjectNotesWin pane(7);
    EXPECT_EQ(pane.text(), "");
    EXPECT_EQ(pane.editor->wrap, 120);
    EXPECT_EQ(pane.editor->cornerplacard, 1);
    EXPECT_EQ(pane.width, 400);
    pane.Resize(800, 300, 0);
    EXPECT_EQ(pane.editor->x, 0);
    EXPECT_EQ(pane.editor->y, 36);
    EXPECT_EQ(pane.editor->width, 784);
    EXPECT_EQ(pane.editor->height, 248);
    // The second line in dark red from row 20, the first in black above it.
    const std::vector<int> red = rowswith(0x00007F, 5, 700, 60);
    ASSERT_FALSE(red.empty());
    EXPECT_EQ(red.front(), 20);
    EXPECT_EQ(red.back(), 29);
    EXPECT_EQ(pixel(5, 6), grpixel(0x000000));
    EXPECT_EQ(pixel(6 * 52 + 5, 6), grpixel(0x000000)) << "drawn twice, a pixel apart";
    // The placard, 36 high, right of the texts: as a placard draws itself on another window.
    selectgrdevice(6);
    MyDrawPlacard(0, 0, 800, 36, 0);
    for (int y = 0; y < 40; ++y) {
        g.win(6).FlushBuffer();
        const uint16_t placard = g.win(6).LockImage().image().pixel(700, y);
        EXPECT_EQ(pixel(700, y) == placard, y < 36) << y;
    }
}

TEST_F(NotesPane, EscapeHidesTheWindowOtherKeysEditTheNotes)
{
    ProjectNotesWin pane(7);
    pane.Resize(600, 400, 0);
    pane.KeyDown(KEYESCAPE, 0, 10, 50);
    EXPECT_EQ(states, (std::vector<std::string>{"7 0 0"}));
    pane.MouseDown(200, 45, 0, 0);  // the caret after the text of the first line
    for (char c : std::string("Run k=5 test"))
        pane.KeyDown(c, 0, 200, 45);
    EXPECT_EQ(pane.text(), "Run k=5 test\n") << "the placeholder is not text";
    EXPECT_EQ(pane.MouseHint(10, 10), nullptr);
    pane.SetNotes("replaced");
    EXPECT_EQ(pane.text(), "replaced\n");
    EXPECT_EQ(states.size(), 1u);
}

// "Notes" is shown greyed in an empty pane and is no part of the notes;
// the placeholder that earlier versions saved is read back as no notes.
TEST_F(NotesPane, ThePlaceholderShowsOnlyWhileTheNotesAreEmpty)
{
    ProjectNotesWin pane(7);
    pane.Resize(600, 200, 0);
    // The first row of the editor, below the placard.
    auto greyed = [&] {
        for (int y = 38; y < 54; ++y)
            for (int x = 0; x < 80; ++x)
                if (pixel(x, y) == grpixel(0x909090))
                    return true;
        return false;
    };
    EXPECT_TRUE(greyed());
    EXPECT_EQ(pane.text(), "\n");
    pane.MouseDown(200, 45, 0, 0);
    pane.KeyDown('x', 0, 200, 45);
    EXPECT_EQ(pane.text(), "x\n");
    EXPECT_FALSE(greyed());
    pane.KeyDown(KEYBACKSPACE, 0, 200, 45);
    EXPECT_EQ(pane.text(), "\n");
    EXPECT_TRUE(greyed());

    const struct {
        const char* stored;
        const char* held;
    } cases[] = {{"Notes", "\n"}, {" Notes\n", "\n"}, {"", "\n"}, {"Notes.", "Notes.\n"}, {"a\nb", "a\nb\n"}};
    for (const auto& c : cases) {
        pane.LoadNotes(c.stored);
        EXPECT_EQ(pane.text(), c.held) << c.stored;
    }
}

} // namespace
