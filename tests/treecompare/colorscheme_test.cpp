// The colouring schemes: their groups and names, deleting and selecting,
// the strip's parts, presses, pixels and hints, and the project sections.
#include "engine/bhstring.h"
#include "graphics/grpixels.h"
#include "treecompare/colorscheme.h"
#include "views/solutionview.h"
#include "windowfixture.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Drives the colouring-scheme strip of a heat-map window through synthetic presses, drags, pixel
// reads and hint requests, and checks what they leave in the scheme list. The tests share one
// manager, made on first use, and a fixed 24-gene grouping whose expected results can be worked
// out by hand. Adding a scheme also selects it, so later steps depend on the order of the
// additions. Positions are computed from the window's layout, so they hold only for the 800 x 600
// window. The derived fixture writes the schemes to a text file and reads them, intact or damaged,
// into a second manager.
class Schemes : public ClusterWindow {
protected:
    // Window 0 of 800 x 600 in heat-map mode: W 800, H 110, S 180.
    ColorScheme& manager()
    {
        // Prepares the window only once per test, so repeated calls return the same manager with
        // the schemes added so far.
        if (!colscheme)
            prepared(4, 800, 600);
        return *colscheme;
    }
    // Groups 0 to 3 by gene, every fifth gene unclassified.
    static std::vector<uint32_t> fourgroups()
    {
        // Genes 4, 9, 14 and 19 get the all-ones value that stands for no group. The others take o
        // % 4, so gene 5 falls in group 1 and gene 23 in group 3.
        std::vector<uint32_t> g(24);
        for (uint32_t o = 0; o < 24; ++o)
            g[o] = o % 5 == 4 ? uint32_t(-1) : o % 4;
        return g;
    }
    // Passes no group names, so the scheme gets the default "Cluster n" ones. The new scheme
    // becomes the selected one, which the deletion tests count on.
    void add(const char* name)
    {
        const std::vector<uint32_t> g = fourgroups();
        manager().AddOneColorScheme(g.data(), name, nullptr, 0);
    }
    // Reads colscheme directly because the method is const, so manager() must have run earlier in
    // the test.
    std::vector<std::string> names() const
    {
        std::vector<std::string> n;
        for (int i = 0; i < colscheme->nbrschemes; ++i)
            n.push_back(colscheme->schemes[i].name);
        return n;
    }
    // A press on the open strip's button or tab.
    int press(int x, int y) { return manager().CheckClick(short(x), short(y), nullptr); }
    // Searches the whole record of dialogs for an exact match of kind and text, whatever their
    // order. Entries pile up during a test, so a check that must see only new ones has to clear
    // g.asked first. Here g is the fixture's member; several tests hide it with a local vector of
    // groups.
    bool asked(const std::string& kind, const std::string& text) const
    {
        for (const auto& a : g.asked)
            if (a.kind == kind && a.text == text)
                return true;
        return false;
    }
    // H is where the strip starts below the frame header, and S is the offset from there towards
    // the row of tabs. PartsOfTheStrip asserts W and H against the real window.
    static constexpr int W = 800, H = 110, S = 180;
    // Gives an x inside tab k: 603 for tab 0, 633 for tab 1, 663 for tab 2. Tab 0 means no scheme,
    // so scheme i sits on tab i + 1.
    static int tab(int k) { return W - 205 + 30 * k + 8; }
    // These come to y 318 for the tabs, y 142 for the button row and x 765 for the delete button.
    static constexpr int tabrow = H + S + 28, buttonrow = H + 32, deletebutton = W - 35;
};

TEST_F(Schemes, UnclassifiedGenesMakeOneMoreGroup)
{
    ColorScheme& c = manager();
    const std::vector<uint32_t> g = fourgroups();
    c.AddOneColorScheme(g.data(), "plain", nullptr, 0);
    ASSERT_EQ(c.nbrschemes, 1);
    EXPECT_EQ(c.curscheme, 0);
    const ColorScheme::scheme& s = c.schemes[0];
    // lastgroup is the highest group index, not the count: groups 0 to 3 plus the extra group 4,
    // hence five names and five table lines.
    EXPECT_EQ(s.lastgroup, 4);
    EXPECT_EQ(s.groupnames,
              (std::vector<std::string>{"Cluster 1", "Cluster 2", "Cluster 3", "Cluster 4", "Cluster 5"}));
    EXPECT_EQ(s.stored[4], 4) << "an unclassified gene joins the extra group";
    EXPECT_EQ(s.stored[5], 1);
    // Each of groups 0 to 3 would hold six of the 24 genes but loses one to the extra group: gene
    // 4 from 0, 9 from 1, 14 from 2 and 19 from 3.
    EXPECT_EQ(s.sizes, (std::vector<uint32_t>{5, 5, 5, 5, 4}));
    EXPECT_EQ(c.table.lines, 5);
    EXPECT_EQ(c.GetCurSchemePtr(), s.shown.data());
    EXPECT_EQ(s.shown, s.stored);

    // The null in the fifth slot leaves the extra group without a given name, and it is then
    // called "Unclassified". With no name array at all it was "Cluster 5".
    const char* const given[] = {"zero", "one", "two", "three", nullptr};
    c.AddOneColorScheme(g.data(), "named", given, 1);
    EXPECT_EQ(c.curscheme, 1);
    EXPECT_EQ(c.schemes[1].groupnames[1], "one");
    EXPECT_EQ(c.schemes[1].groupnames[4], "Unclassified");
    EXPECT_TRUE(c.SchemeIsInOut());
    EXPECT_EQ(inst().firstdisplay, 1) << "the views are redrawn in full";

    // The argument is a gene, not a group: 9 % 5 is 4, so gene 9 is unclassified, while gene 2 is
    // in group 2, named "two".
    EXPECT_STREQ(c.GetObjectInfo(9), "\n Coloring scheme : named\n Cluster name : Unclassified");
    EXPECT_STREQ(c.GetObjectInfo(2), "\n Coloring scheme : named\n Cluster name : two");
    c.enabled = 0;
    EXPECT_STREQ(c.GetObjectInfo(2), "") << "colouring off";
    EXPECT_FALSE(c.SchemeIsOn());
    c.enabled = 1;

    c.AddOneColorScheme(g.data(), "folder/project/list", nullptr, 0);
    // Argument 1 asks for the short name, the part after the last slash; 0 gives the name in full.
    EXPECT_STREQ(c.GetCurSchemeName(1), "list");
    EXPECT_STREQ(c.GetCurSchemeName(0), "folder/project/list");
    // An index of -1 means that no scheme is selected, and the name request then answers with a
    // fixed text instead of indexing the list.
    c.curscheme = -1;
    EXPECT_STREQ(c.GetCurSchemeName(1), "No color scheme selected");
}

TEST_F(Schemes, DeletingAndSelectingWithTheStrip)
{
    ColorScheme& c = manager();
    // Leaves C selected at index 2, as each addition selects its own scheme.
    add("A"), add("B"), add("C");
    c.SetEnabled(1);
    // The selected last of three goes: the second is selected.
    EXPECT_EQ(press(deletebutton, buttonrow), 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(c.curscheme, 1);
    add("C");
    // The first goes: the others move down, the selection keeps its number.
    EXPECT_EQ(press(tab(1), tabrow), 1);
    EXPECT_EQ(c.curscheme, 0);
    // Deletes A at index 0. B moves down into that index, so the unchanged number now selects B,
    // and the table is filled for it.
    EXPECT_EQ(press(deletebutton, buttonrow), 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(c.curscheme, 0);
    EXPECT_EQ(c.table.lines, 5);
    // Tab "N": no scheme, an empty table.
    EXPECT_EQ(press(tab(0), tabrow), 1);
    EXPECT_EQ(c.curscheme, -1);
    EXPECT_FALSE(c.SchemeIsOn());
    EXPECT_EQ(c.table.lines, 0);
    EXPECT_EQ(press(deletebutton, buttonrow), 1) << "nothing to delete, still the strip's press";
    EXPECT_EQ(c.nbrschemes, 2);
    // Elsewhere in the panel, and outside it.
    EXPECT_EQ(press(W - 100, H + S + 10), 1);
    // x 500 lies left of the strip, so the press is not taken and 0 lets other parts of the window
    // have it.
    EXPECT_EQ(press(W - 300, H + 50), 0);
    // The title row closes the strip.
    EXPECT_EQ(press(W - 100, H + 10), 1);
    EXPECT_EQ(c.stripenabled, 0);
}

TEST_F(Schemes, PartsOfTheStrip)
{
    ColorScheme& c = manager();
    // The literal coordinates below are right only for this geometry, so the test stops here if
    // the window differs.
    ASSERT_EQ(winsizew, W);
    ASSERT_EQ(frameheaderheight(), H);
    // The part number depends on position and state. The toggle is 1 whether or not a scheme
    // exists, and the closed caption is 2 only with a scheme selected. Open, title and body give 5
    // and 6 with a selection, 3 and 4 without.
    EXPECT_EQ(c.GetColoringSchemePart(790, 120), 1);
    EXPECT_EQ(c.GetColoringSchemePart(700, 120), 0);
    add("A");
    EXPECT_EQ(c.GetColoringSchemePart(700, 120), 2);
    EXPECT_EQ(c.GetColoringSchemePart(790, 120), 1);
    c.stripenabled = 1;
    EXPECT_EQ(c.GetColoringSchemePart(700, 120), 5);
    EXPECT_EQ(c.GetColoringSchemePart(700, 200), 6);
    EXPECT_EQ(c.GetColoringSchemePart(700, 320), 0);
    c.curscheme = -1;
    EXPECT_EQ(c.GetColoringSchemePart(700, 120), 3);
    EXPECT_EQ(c.GetColoringSchemePart(700, 200), 4);

    // A press on the closed toggle opens the strip and moves the separators in its way.
    c.stripenabled = 0;
    // Both separators start in the strip's way: 700 is right of W - 220 = 580, and 300 is above H
    // + S + 60 = 350. Opening must move each of them, which the result 2 reports.
    horzframepos = 700, vertframepos = 300;
    EXPECT_EQ(c.CheckClick(700, 120, nullptr), 0) << "only the toggle without a selected scheme";
    EXPECT_EQ(c.CheckClick(790, 120, nullptr), 2);
    EXPECT_EQ(c.stripenabled, 1);
    EXPECT_EQ(horzframepos, W - 220);
    EXPECT_EQ(vertframepos, H + S + 60);
    // The left scroll bar has to follow the moved separator; its edge lands 16 pixels before it,
    // at 564.
    EXPECT_EQ(scrollbarleft->x1, W - 220 - 16);
    // With room already, opening moves nothing.
    c.stripenabled = 0;
    EXPECT_EQ(c.CheckClick(790, 120, nullptr), 1);
}

TEST_F(Schemes, TheOpenStripIsDrawn)
{
    ColorScheme& c = manager();
    add("first"), add("second");
    c.SetEnabled(1);
    c.PaintStrip();
    // The selected scheme's tab (2) light, the others darker.
    EXPECT_EQ(pixel(tab(2) + 4, H + S + 22), grpixel(0xE0E0E0u));
    EXPECT_EQ(pixel(tab(1) + 4, H + S + 22), grpixel(0xA0A0A0u));
    EXPECT_EQ(pixel(tab(0) + 4, H + S + 22), grpixel(0xA0A0A0u));
    // Each group's line carries its colour.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(pixel(W - 178, H + 44 + 16 + 14 * i + 7), grpixel(bgipalette[i % 16])) << "group " << i;

    // A double click renames a group.
    g.textanswers.push_back("Renamed");
    // Group lines start at H + 60 = 170 and are 14 high, so y 189 falls in the second line, which
    // is group 1.
    EXPECT_EQ(c.table.DoubleClick(W - 100, H + 44 + 16 + 14 + 5), 1);
    EXPECT_TRUE(asked("text", "Choose color group name"));
    EXPECT_EQ(c.schemes[1].groupnames[1], "Renamed");
    g.textanswers.push_back("");
    c.table.DoubleClick(W - 100, H + 44 + 16 + 14 + 5);
    EXPECT_EQ(c.schemes[1].groupnames[1], "Renamed") << "an empty name is refused";

    // Hints of its parts.
    char hint[600];
    c.HandleHintinColScheme(W - 5, H + 10, hint, sizeof hint);
    EXPECT_STREQ(hint, "Hide color scheme pop up");
    c.HandleHintinColScheme(W - 30, buttonrow, hint, sizeof hint);
    EXPECT_STREQ(hint, "Remove currently selected\ncoloring scheme");
    c.HandleHintinColScheme(tab(1), tabrow, hint, sizeof hint);
    EXPECT_STREQ(hint, "Select this coloring scheme\nfirst");
    c.HandleHintinColScheme(tab(0), tabrow, hint, sizeof hint);
    EXPECT_STREQ(hint, "Use no coloring scheme");
    // y 254 is below the fifth and last group line, which ends at 240, yet still inside the panel,
    // so the hint names the selected scheme.
    c.HandleHintinColScheme(W - 100, H + 44 + 16 + 14 * 6, hint, sizeof hint);
    EXPECT_STREQ(hint, "second.\nDouble click on a group name to edit it");

    // Closed with a scheme: its short name in the caption.
    c.SetEnabled(0);
    c.HandleHintinColScheme(W - 5, H + 10, hint, sizeof hint);
    EXPECT_STREQ(hint, "Show color scheme pop up");
    c.PaintStrip();
    EXPECT_EQ(pixel(W - 160, H), grpixel(0x555555u)) << "the caption's frame";
    EXPECT_FALSE(schemehooks().StripOpen());
    // Pictures leave the strip out.
    c.stripenabled = 1;
    EXPECT_TRUE(schemehooks().StripOpen()) << "the scatter views lay their grid behind it";
    EXPECT_EQ(schemehooks().SetStripActive(0), 1);
    EXPECT_FALSE(schemehooks().StripOpen());
    TextRecorder drawn;
    c.PaintStrip();
    g.win(0).FlushBuffer();
    EXPECT_TRUE(drawn.texts.empty());
}

// Open, the strip keeps the top right corner and the profile graph stands
// beside it: the graph's zero axis ends, with its arrow, left of the strip.
TEST_F(Schemes, TheProfileGraphStandsBesideTheOpenStrip)
{
    ColorScheme& c = manager();
    add("first");
    // The closed pass comes first and leaves the axis black where the open pass expects no black,
    // so the second drawing must also clear what the first one left there.
    for (const char open : {0, 1}) {
        SCOPED_TRACE(int(open));
        c.SetEnabled(open);
        views::displayprofilesinmain(*dynamic_cast<chipindi*>(grindishown), 0, H, 0);
        // The zero axis lies halfway down the graph's area, which ends at the horizontal
        // separator, so its row is worked out from vertframepos.
        const int yz = H + 5 + (vertframepos - H - 30) / 2;
        const int right = open ? W - ColorScheme::STRIPWIDTH - 2 : W;
        EXPECT_EQ(pixel(right - 12, yz), grpixel(0x000000u)) << "the axis's arrow";
        if (open)
            EXPECT_NE(pixel(W - ColorScheme::STRIPWIDTH - 1, yz), grpixel(0x000000u)) << "nothing of the graph under the strip";
        else
            EXPECT_EQ(pixel(W - ColorScheme::STRIPWIDTH - 1, yz), grpixel(0x000000u));
    }
}

TEST_F(Schemes, WheelAndDragsReachTheGroupTable)
{
    ColorScheme& c = manager();
    for (int k = 0; k < 3; ++k) {
        // Each gene forms a group of its own, so the table overflows and the wheel has something
        // to scroll.
        std::vector<uint32_t> g(24);
        for (uint32_t o = 0; o < 24; ++o)
            g[o] = o;  // 24 groups: more lines than the table shows
        c.AddOneColorScheme(g.data(), "many", nullptr, 0);
    }
    // A closed strip takes neither drags nor the wheel. The two calls say so with opposite values:
    // 1 from OkColorDrag, 0 from HandWheelDelta.
    EXPECT_EQ(c.OkColorDrag(W - 100, H + 100), 1) << "a closed strip";
    EXPECT_EQ(c.HandWheelDelta(W - 100, H + 100, 1), 0);
    c.SetEnabled(1);
    c.PaintStrip();
    EXPECT_EQ(c.HandWheelDelta(W - 100, H + 100, -1), 1);
    EXPECT_GT(c.table.FirstRow(), 0);
    EXPECT_EQ(c.HandWheelDelta(W - 300, H + 100, -1), 0);
    // A drag on the table's lines selects a range of groups.
    ASSERT_EQ(c.CheckClick(W - 100, H + 44 + 16 + 5, nullptr), 1);
    // The press before this is needed to start on a table line; 0 then means that the table takes
    // the drag, and tabledrag stays set until the drop.
    EXPECT_EQ(c.OkColorDrag(W - 100, H + 44 + 16 + 5), 0);
    EXPECT_EQ(c.tabledrag, 1);
    // Drags from the first visible line to the fourth, y 175 to 217. The wheel has already
    // scrolled the table, so these are not groups 0 to 3.
    EXPECT_EQ(c.ProcessTableDrag(W - 100, H + 44 + 16 + 5, W - 100, H + 44 + 16 + 14 * 3 + 5), 1);
    EXPECT_EQ(c.ProcessTableDrop(W - 100, H + 44 + 16 + 5, W - 100, H + 44 + 16 + 14 * 3 + 5), 0);
    EXPECT_EQ(c.tabledrag, 0);
    EXPECT_EQ(c.table.range, 1);
}

TEST_F(Schemes, TheStripsMenuRenamesAndSaves)
{
    // Prepares the window directly because the menu calls need the shown view. The later add()
    // finds the manager already there and keeps this window.
    chipindi& x = prepared(4, W, 600);
    char* items[40];
    // The closed toggle without a scheme: no menu.
    EXPECT_EQ(x.grpopup(W - 10, H + 10, 0, items), 0);
    add("list");
    ASSERT_EQ(x.grpopup(W - 100, H + 10, 0, items), 2);
    EXPECT_STREQ(items[0], "Rename coloring scheme");
    EXPECT_STREQ(items[1], "Save coloring scheme");
    g.textanswers.push_back("renamed");
    // The last argument is the index of the chosen menu item, 0 to rename and 1 to save. The
    // rename takes the answer queued just above.
    x.grpopupoptcall(W - 100, H + 10, 0, 0);
    EXPECT_TRUE(asked("text", "New name for this coloring scheme :"));
    EXPECT_EQ(colscheme->schemes[0].name, "renamed");
    x.grpopupoptcall(W - 100, H + 10, 0, 1);
    EXPECT_TRUE(asked("save", "")) << "the file chooser, refused";
    // The open panel's table: the panel's part, no menu.
    colscheme->SetEnabled(1);
    EXPECT_EQ(x.grpopup(W - 100, H + 100, 0, items), 2) << "part 6";
    ASSERT_EQ(x.grpopup(W - 300, H + 100, 0, items), 1) << "off the strip: the profile panel's own menu";
    EXPECT_STREQ(items[0], "Save Image Area");
}

class SchemeSections : public Schemes {
protected:
    // Writes the shared manager's current state, to the same path on each call, so a second call
    // replaces the first file.
    std::string saved()
    {
        const std::string path = (dir / "schemes.txt").string();
        FILE* f = fopen(path.c_str(), "w");
        manager().SaveColorScheme(f);
        fclose(f);
        return path;
    }
    // Returns the reader's result, 0 for success and 1 for refusal. The file is opened and closed
    // here, while the schemes go into the manager given by the caller.
    int reread(const std::string& path, ColorScheme& into)
    {
        FILE* f = fopen(path.c_str(), "r");
        BHString section;
        const int r = into.OpenColorScheme(f, &section);
        fclose(f);
        return r;
    }
};

TEST_F(SchemeSections, RoundTrip)
{
    ColorScheme& c = manager();
    const std::vector<uint32_t> g = fourgroups();
    const char* const given[] = {"zero", "one", "two", "three", nullptr};
    c.AddOneColorScheme(g.data(), "named", given, 0);
    // Two groups and no unclassified gene: genes 0 to 2 are in group 1 and the rest in group 0, so
    // two names are enough and no extra group appears.
    std::vector<uint32_t> two(24);
    for (uint32_t o = 0; o < 24; ++o)
        two[o] = o < 3 ? 1 : 0;
    const char* const marked[] = {"Other genes", "Marked genes"};
    c.AddOneColorScheme(two.data(), "marked", marked, 1);
    const char* const almost[] = {"Other genes", "Marked Genes"};
    c.AddOneColorScheme(two.data(), "not quite", almost, 1);
    // Selects the first scheme although the last one added was selected, so the reread must
    // restore the saved choice and not just end on the last scheme read.
    c.curscheme = 0;
    c.stripenabled = 1;
    const std::string text = slurp(saved());
    // rfind with position 0 matches only at the start of the text, so this fixes the opening bytes
    // of the file.
    EXPECT_EQ(text.rfind("<ColorScheme>\nisenabled=1\nstripenabled=1\ncurnbrofschemes=3\ncurselscheme=0\n"
                         "</ColorScheme>\n<ColorScheme0>\ncolschemename=named\nnofcluster=5\n"
                         "  <array ColorScheme0tablename size=5>\n0=zero\n",
                         0),
              0u)
        << text;
    // Gene 4 is saved as group 4, the extra group, and not as the no-group value, so the reader
    // meets only indices below nofcluster.
    EXPECT_NE(text.find("4=Unclassified\n  </array ColorScheme0tablename>\n  <array ColorScheme0clusterobj size=24>\n"
                        "0=0\n1=1\n2=2\n3=3\n4=4\n"),
              std::string::npos);

    ColorScheme back(&inst(), pop());
    ASSERT_EQ(reread(saved(), back), 0);
    ASSERT_EQ(back.nbrschemes, 3);
    EXPECT_EQ(back.curscheme, 0);
    EXPECT_EQ(back.stripenabled, 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back.schemes[i].name, c.schemes[i].name);
        EXPECT_EQ(back.schemes[i].stored, c.schemes[i].stored);
        EXPECT_EQ(back.schemes[i].groupnames, c.schemes[i].groupnames);
        EXPECT_EQ(back.schemes[i].sizes, c.schemes[i].sizes);
    }
    EXPECT_EQ(back.schemes[0].marked, 0);
    EXPECT_EQ(back.schemes[1].marked, 1) << "group 1 is named \"Marked genes\"";
    EXPECT_EQ(back.schemes[2].marked, 0) << "only that exact name marks";
    EXPECT_EQ(back.table.lines, 5);
}

TEST_F(SchemeSections, IncompleteOrOutOfRangeSectionsAreRefused)
{
    add("kept");
    const std::string good = slurp(saved());
    ColorScheme back(&inst(), pop());
    // No section at all.
    const std::string none = writefile("none.txt", "<Other>\n</Other>\n");
    EXPECT_EQ(reread(none, back), 1);
    EXPECT_TRUE(asked("message", "Can't find start of section ColorScheme"));
    EXPECT_TRUE(asked("message", "Missing classification parameters"));

    struct bad {
        const char* what;
        std::string from, to;
    };
    // Each case damages one spot of a file with a single five-group scheme. The leading newline in
    // a pattern keeps "5=1" from matching inside another gene's line, and gene 5 is indeed in
    // group 1.
    const bad cases[] = {
        {"a group beyond the count", "\n5=1\n", "\n5=9\n"},
        {"a negative group", "\n5=1\n", "\n5=-1\n"},
        {"a missing gene", "\n23=3\n", "\n"},
        {"a missing group name", "\n2=Cluster 3\n", "\n"},
        {"no group count", "nofcluster=5\n", ""},
        {"a selection beyond the schemes", "curselscheme=0", "curselscheme=1"},
        {"more schemes than room", "curnbrofschemes=1", "curnbrofschemes=7"},
    };
    for (const bad& b : cases) {
        std::string text = good;
        const size_t at = text.find(b.from);
        // If the pattern were not found, the text would stay valid and the case would test
        // nothing.
        ASSERT_NE(at, std::string::npos) << b.what;
        text.replace(at, b.from.size(), b.to);
        // Drops the messages of the previous case, which would otherwise satisfy the check below.
        g.asked.clear();
        ColorScheme into(&inst(), pop());
        EXPECT_EQ(reread(writefile("bad.txt", text), into), 1) << b.what;
        EXPECT_TRUE(asked("message", "Missing classification parameters")) << b.what;
        // No scheme is kept even for a bad count or selection, though the one scheme section
        // itself is intact.
        EXPECT_EQ(into.nbrschemes, 0) << b.what;
    }
    // Schemes read before a failure stay.
    std::string two = good;
    // 17 is the length of "curnbrofschemes=1". The header now promises two schemes while only
    // section 0 exists, so the first is read and the search for the second fails.
    two.replace(two.find("curnbrofschemes=1"), 17, "curnbrofschemes=2");
    ColorScheme into(&inst(), pop());
    EXPECT_EQ(reread(writefile("two.txt", two), into), 1);
    EXPECT_EQ(into.nbrschemes, 1);
    EXPECT_TRUE(asked("message", "Can't find start of section ColorScheme1"));
}

}  // namespace
