// The five lower tables of a class-marking page: their columns, copy texts,
// row colours and cells, the run information, the reorder list, presses and
// double clicks, and what they do with a broken class layout.
#include "engine/keys.h"
#include "pagefixture.h"

#include "engine/bhstring.h"
#include "engine/kvalloc.h"

#include <functional>
#include <numeric>

namespace {

// Records each text drawn with its place, pen and style.
struct PenRecorder : GrServices {
    // Registers itself as the drawing services while it lives and sets them to null on the way
    // out. It must therefore be built before the paint it watches, and a second recorder inside
    // its scope would leave none registered once destroyed.
    PenRecorder() { setgrservices(this); }
    ~PenRecorder() override { setgrservices(nullptr); }
    // Nothing is drawn here and the image and clip are ignored, so with a recorder alive the pixel
    // checks read cell fills without any glyph in the way.
    void DrawString(Image16&, const GrRect&, const char* text, int x, int y, GrColor pen, char style) override
    {
        texts.push_back({text, x, y, pen, style});
    }
    struct Record {
        std::string text;
        int x, y;
        GrColor pen;
        char style;
    };
    // The first record of that text; null when none.
    const Record* find(const std::string& t) const
    {
        // The search stops at the earliest record, so after a repaint it still returns the old pen
        // or place unless texts was cleared first. The pointer goes into texts and dies with the
        // next recorded text or clear().
        for (const Record& r : texts)
            if (r.text == t)
                return &r;
        return nullptr;
    }
    std::vector<Record> texts;
};

// Holds -1 until the callback runs. The callback packs its three arguments as decimal digits, so
// window 2 with show 1 and flag 1 reads 211, and one comparison checks all three.
int shown2 = -1;
void recordwinstate(char window, char show, char flag) { shown2 = window * 100 + show * 10 + flag; }

// Experiments A|e1, A|e2, B|e3, B|e4, B|e5 (e4 not used), six genes; a
// result page of three markers: gene 0 of A, gene 2 of B negative with
// score 2.3456, gene 1 of B a separator with A as additional class.
class Tables : public Page {
protected:
    // Builds the data set first, then replaces the names, then lets the Master extract its
    // classes. The extraction gives the page its own class and experiment names, so names changed
    // after it would not reach the page's copies. The flags set at the end are what the tables are
    // later expected to show.
    void openfixture()
    {
        std::vector<std::vector<float>> rows;
        for (int g = 0; g < 6; ++g)
            rows.push_back({0.1f * float(g), -0.2f, 0.3f, 0.4f * float(g), -0.5f});
        open(rows, {0, 0, 1, 1, 1});
        // The part before the bar is the class and the part after it the experiment; the copied
        // experiment lists are expected to show just "e1".
        const char* names[] = {"A|e1", "A|e2", "B|e3", "B|e4", "B|e5"};
        for (int s = 0; s < 5; ++s) {
            // The strings are owned by the data set and released with free, so the old one goes
            // before its replacement is put in.
            free(attribname[s]);
            attribname[s] = kv_strdup(names[s]);
        }
        for (int k = 0; k < 2; ++k) {
            free(theclasses[k].name);
            theclasses[k].name = kv_strdup(k ? "B" : "A");
        }
        for (int g = 0; g < 6; ++g) {
            free(objdata[g]->description);
            objdata[g]->description = kv_strdup(("d" + std::to_string(g)).c_str());
        }
        master().ExtractClassInfo(att2class);
        // Index 3 is e4. Hidden, it keeps its line in the painted table but drops out of the
        // copied text, where the numbers jump from 3 to 5.
        master().ispersonvisible[3] = 0;
        // Class A becomes a training class, shown as "Yes" under Train, and class B gets link 2,
        // shown under Link. Class A has no link, and its Link cell is empty.
        master().curstate[0] = 1;
        master().islinked[1] = 2;
    }
    // Needs openfixture() first, because the header is copied from the Master. The order counts:
    // the markers are completed, the header gives the page its classes, PrepareDisplay takes over
    // the markers, and the validation results come last.
    Display3& fixtureresult()
    {
        // Each entry is a gene, up to four classes padded with -1, and the negative flag. The
        // table does not keep this order: gene 2 comes out on row 1 and gene 1, which has an
        // additional class, on row 2.
        setmarkers({{0, {0, -1, -1, -1}, false}, {1, {1, 0, -1, -1}, false}, {2, {1, -1, -1, -1}, true}});
        // Set before PrepareDisplay, since the page works on marks of its own afterwards and would
        // not see later changes to the source list.
        markers[1].separator = 1;
        markers[2].signoise = 2.3456;
        Display3& r = page(1);
        r.CopyHeader(&master());
        r.PrepareDisplay();
        const uint8_t tags[5] = {1, 1, 1, 1, 1};
        // Confidences are fractions and shown as percentages: 0.25 becomes 25.000. The experiment
        // e2 belongs to class A but is assigned to B, which tells the two class columns apart; e4
        // has the value 0.7 but no assigned class, so 70 must not turn up.
        const double values[5] = {1.0, 0.5, 0.0, 0.7, 0.25};
        const uint32_t assigned[5] = {0, 1, 1, NOCLASS, 1};
        r.PutCrossValidation(tags, values, assigned, 2, 0.5, 1, 20, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0);
        return r;
    }
    template <class Table>
    std::string copied(Table& t)
    {
        // Gets the text straight from the table, without touching the clipboard or raising a
        // message. A null text is returned as an empty string, because a std::string must not be
        // built from a null pointer.
        BHString s;
        t.CopyText(s);
        return s.getText() ? s.getText() : "";
    }
    // The top of display row r of a table.
    static int rowtop(const BHTable& t, int r) { return t.y + BHTable::kHeader + BHTable::kLine * r; }
    // The left edge of column c on a row, as the rows lay their cells out.
    static int cellleft(const BHTable& t, int c)
    {
        // The scroll bar and one more pixel are taken off before the width fractions are applied.
        // The sum stays in float and is cut to whole pixels once at the end, so rounding losses do
        // not add up from column to column.
        const float usable = float(t.w - BHTable::kBar - 1);
        float x = float(t.x);
        for (int i = 0; i < c; ++i)
            x += t.widths[size_t(i)] * usable;
        return int(x);
    }
};

TEST_F(Tables, ColumnsWidthsAndSelection)
{
    openfixture();
    Display3& p = master();
    struct Case {
        BHTable* table;
        std::vector<std::string> titles;
        std::vector<float> widths;
    } cases[] = {
        {p.markertable,
         {"Num", "Name", "Description", "Class", "Additional Class", "Signal / Noise", "Multi-class Separator"},
         {.07f, .2f, .2f, .175f, .175f, .13f, .055f}},
        {p.genestable, {"Num", "Name", "Description", "Reject Reason"}, {.08f, .35f, .35f, .225f}},
        {p.exptable,
         {"Num", "Experiment", "Link", "Train", "Class", "Assigned Class", "Confidence"},
         {.05f, .25f, .05f, .05f, .25f, .25f, .105f}},
        {p.reordertable, {"Class Name", "Old Num", "New Num", "Experiment"}, {.4f, .1f, .1f, .405f}},
        {p.infotable, {"Num", "Parameter Name", "Parameter Value"}, {.05f, .5f, .455f}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.table->titles, c.titles);
        EXPECT_EQ(c.table->widths, c.widths);
        // The fractions deliberately total slightly more than 1, for the marker table .07 + .2 +
        // .2 + .175 + .175 + .13 + .055 = 1.005. Changing one column's width means adjusting
        // another to keep that sum; the tolerance absorbs float rounding.
        EXPECT_NEAR(std::accumulate(c.widths.begin(), c.widths.end(), 0.0f), 1.005f, 1e-5f);
        EXPECT_EQ(c.table->selectionmode, 0) << c.titles[0];
        EXPECT_EQ(c.table->sizebox, c.table == p.reordertable ? 1 : 0);
    }
    // Fourteen lines match the rows 0 to 13 that the run information can be asked for. The
    // experiment table counts all five experiments, the hidden e4 included.
    EXPECT_EQ(p.infotable->lines, 14);
    EXPECT_EQ(p.exptable->lines, 5);
    EXPECT_EQ(p.exptable->selected, 0);
    EXPECT_EQ(p.genestable->lines, 6);

    // A smaller column count leaves the later columns out.
    BHKSClassMarkerTable three(3, 0, 0, 400, 200, &p);
    EXPECT_EQ(three.titles, (std::vector<std::string>{"Num", "Name", "Description"}));

    // Header hints: the marker table's first column keeps the base hint.
    char hint[BHTable::kHintSize] = "untouched";
    struct Hint {
        BHTable* table;
        short column;
        const char* expect;
    } hints[] = {{p.markertable, 0, "Num"},
                 {p.markertable, 6, "Check if gene is used for multi-class\nseparator"},
                 {p.markertable, 1, "Attribute name"},
                 {p.exptable, 0, "Sample num"},
                 {p.exptable, 2, "Link Value"},
                 {p.reordertable, 1, "Old Position"},
                 {p.genestable, 3, "Reject Reason"},
                 {p.infotable, 7, "Reject Reason"}};
    // The buffer is carried from one case to the next without a reset, so the order of the list
    // matters: the last case expects the same text as the one before it.
    for (const Hint& h : hints) {
        h.table->FillHintHead(h.column, hint);
        EXPECT_STREQ(hint, h.expect) << h.column;
    }
}

TEST_F(Tables, MarkerCopyAndCells)
{
    openfixture();
    Display3& r = fixtureresult();
    ASSERT_EQ(r.markertable->lines, 3);
    r.markertable->FillClipBoard();
    // Copied marker lines are numbered from 0, while the painted table starts at 1. The score
    // 2.3456 is rounded to 2.346, and the sign of a negative marker goes into its own column here,
    // whereas the painted cell appends a minus to the score.
    EXPECT_EQ(g.clipboard, "Nr.\tMarker gene\tDescription\tClass\tAdditional class\tSignal/Noise\tNegative\t"
                           "Multi-class Separator\n"
                           "0\tG0\td0\tA\t\t1.000\t\tNo\n"
                           "1\tG2\td2\tB\t\t2.346\tYes\tNo\n"
                           "2\tG1\td1\tB\tA\t2.000\t\tYes\n");
    EXPECT_EQ(g.messages.back(), "Clipboard filled.");

    PenRecorder rec;
    // Row 0 becomes the current line, which is painted in its own colour and so has to be kept
    // apart from the rows whose class cells are checked for a fill.
    r.markertable->SetSimpleSelection(0);
    r.markertable->Paint();
    ASSERT_NE(rec.find(" 1"), nullptr);
    EXPECT_EQ(rec.find(" 1")->style, 1) << "the number is bold";
    EXPECT_NE(rec.find("2.346 -"), nullptr);
    EXPECT_NE(rec.find("2.000"), nullptr);

    // The current line leaves its class cells bare, the others fill them.
    const BHKSClassMarkerTable& t = *r.markertable;
    // The samples lie 20 pixels inside a cell and one pixel below the row's top, away from the
    // cell's left edge.
    const int x3 = cellleft(t, 3) + 20;
    EXPECT_EQ(pixel(x3, rowtop(t, 0) + 1), grpixel(0xA06060u));
    EXPECT_EQ(pixel(x3, rowtop(t, 1) + 1), grpixel(bgipalette[1]));
    EXPECT_EQ(pixel(cellleft(t, 4) + 20, rowtop(t, 2) + 1), grpixel(bgipalette[0]));
    EXPECT_EQ(pixel(cellleft(t, 4) + 20, rowtop(t, 1) + 1), grpixel(0xE0E0E0u)) << "no additional class";
    // Row colours and column-0 stripes by line parity.
    EXPECT_EQ(pixel(20, rowtop(t, 1) + 1), grpixel(0xE0E0E0u));
    EXPECT_EQ(pixel(20, rowtop(t, 2) + 1), grpixel(0xF0F0F0u));
    EXPECT_EQ(pixel(1, rowtop(t, 1) + 5), grpixel(0xB0B0B0u));
    EXPECT_EQ(pixel(6, rowtop(t, 2) + 5), grpixel(0xE0E0E0u));
    EXPECT_EQ(pixel(1, rowtop(t, 0) + 5), grpixel(0xA06060u)) << "no stripes on the current line";
    // The separator dot: a disc of radius 4 in 0x555555 centred in its cell.
    const int cx = int(float(2 * cellleft(t, 6)) + t.widths[6] * float(t.w - BHTable::kBar - 1)) / 2;
    const int cy = rowtop(t, 2) + 7;
    // Three pixels from the centre lies inside the radius of 4, across and down; six pixels lies
    // outside and must show the row colour again.
    EXPECT_EQ(pixel(cx + 3, cy), grpixel(0x555555u));
    EXPECT_EQ(pixel(cx, cy - 3), grpixel(0x555555u));
    EXPECT_EQ(pixel(cx + 6, cy), grpixel(0xF0F0F0u));
    EXPECT_EQ(pixel(cx, rowtop(t, 1) + 7), grpixel(0xE0E0E0u)) << "no dot without the flag";
    // Another selected line.
    r.markertable->lineflags[1] = 1;
    r.markertable->Paint();
    EXPECT_EQ(pixel(20, rowtop(t, 1) + 1), grpixel(0xA08080u));
}

TEST_F(Tables, MarkerEdgeCases)
{
    openfixture();
    // A page without markers copies the header alone.
    page(2).markertable->FillClipBoard();
    EXPECT_EQ(g.clipboard, "Nr.\tMarker gene\tDescription\tClass\tAdditional class\tSignal/Noise\tNegative\t"
                           "Multi-class Separator\n");
    EXPECT_EQ(g.messages.back(), "Clipboard filled.");

    // A gene beyond the data set, names with tabs and line ends, class 16.
    Display3& r = fixtureresult();
    // With six genes in the data set, 4000 has no name or description. The line is still written,
    // with those two fields empty and its class and score kept.
    r.marks[0].thegene = 4000;
    // The mark and the page's class number are changed together: classes2c says which run class a
    // page class carries, so row 1 still finds the name B. Row 2 keeps run class 1, which no page
    // class carries now, and its class field becomes empty.
    r.marks[1].classes[0] = 16;
    r.classes2c[1] = 16;
    free(objdata[1]->name);
    // Tab, line feed and carriage return would break the copied columns and lines, so each becomes
    // one space. The page was prepared before this change, yet the copy must show it: gene names
    // are read when the text is made.
    objdata[1]->name = kv_strdup("a\tb\nc\rd");
    free(r.classname[0]);
    r.classname[0] = kv_strdup("A\tx");
    const std::string text = copied(*r.markertable);
    EXPECT_NE(text.find("\n0\t\t\tA x\t\t1.000\t\tNo\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n1\tG2\td2\tB\t"), std::string::npos) << text;
    EXPECT_NE(text.find("\n2\ta b c d\td1\t\tA x\t2.000\t\tYes\n"), std::string::npos) << text;
    // The current line moves to row 2, because row 1 would leave its class cell bare if it were
    // current and there would be no fill to check.
    r.markertable->SetSimpleSelection(2);
    r.markertable->Paint();
    EXPECT_EQ(pixel(cellleft(*r.markertable, 3) + 20, rowtop(*r.markertable, 1) + 1), grpixel(bgipalette[1]))
        << "class 16 takes entry 1";
}

TEST_F(Tables, GeneFilterCopyAndCells)
{
    openfixture();
    Display3& m = master();
    const int codes[6] = {0, 1, 2, 3, 4, 5};
    // The counter is g2 because g is the fixture's record of messages and clipboard, read further
    // down.
    for (int g2 = 0; g2 < 6; ++g2)
        objdata[g2]->filterreason = uint8_t(codes[g2]);
    // After these two changes the codes are 9, 1, 2, 3, 4, 0. Code 9 has no text of its own and
    // falls back to one with the number in it, code 0 gives an empty field, and code 5 is asked
    // for directly below.
    objdata[0]->filterreason = 9;
    objdata[5]->filterreason = 0;
    m.genestable->FillClipBoard();
    EXPECT_EQ(g.clipboard, "Num\tName\tDescription\tReject Reason\n"
                           "1\tG0\td0\tFailed (reason 9)\n"
                           "2\tG1\td1\tFailed to pass threshold\n"
                           "3\tG2\td2\tFailed to pass Fold Change\n"
                           "4\tG3\td3\tFailed : Missing value(s)\n"
                           "5\tG4\td4\tFailed to pass Absolute Change\n"
                           "6\tG5\td5\t\n");
    EXPECT_EQ(g.messages.back(), "Clipboard filled.");
    EXPECT_STREQ(cmrejectreason(5), "Failed: can't log nonpositive values");

    PenRecorder rec;
    m.genestable->SetSimpleSelection(0);
    m.genestable->Paint();
    for (const char* reason : {"Failed (reason 9)", "Failed to pass threshold"}) {
        const PenRecorder::Record* r = rec.find(reason);
        ASSERT_NE(r, nullptr) << reason;
        // The colour values run blue, green, red from the high byte down, so 0x0000FF is red. The
        // reason keeps this pen on the current line, where the description beside it turns white.
        EXPECT_EQ(r->pen, grcolor(0x0000FF)) << "red also on the current line";
        EXPECT_EQ(r->style, 2) << "italic";
    }
    EXPECT_EQ(rec.find("d1")->pen, grcolor(0x000000));
    EXPECT_EQ(rec.find("d0")->pen, grcolor(0xFFFFFF));

    // Numbers move 3 pixels left per digit after the first.
    rec.texts.clear();
    const BHKSGeneTable& t = *m.genestable;
    for (int line : {0, 9, 99})
        m.genestable->DrawOneLine(line, t.x, 300, t.x + t.w - 16, 314);
    char n1[8], n10[8], n100[8];
    snprintf(n1, sizeof n1, "%2d", 1);
    snprintf(n10, sizeof n10, "%2d", 10);
    snprintf(n100, sizeof n100, "%2d", 100);
    // Asserted rather than expected, since the positions are read through these pointers next.
    ASSERT_TRUE(rec.find(n1) && rec.find(n10) && rec.find(n100));
    EXPECT_EQ(rec.find(n10)->x, rec.find(n1)->x - 3);
    EXPECT_EQ(rec.find(n100)->x, rec.find(n1)->x - 6);
}

TEST_F(Tables, ExperimentCopies)
{
    openfixture();
    master().exptable->FillClipBoard();
    // The Master has no run, so the last two fields are empty on its lines. The number 4 is
    // missing because e4 is hidden; numbers follow the data set and are not closed up.
    EXPECT_EQ(g.clipboard, "Nr.\tExperiment name\tLink\tTrain\tClass\tAssigned Class\tConfidence\n"
                           "1\te1\t\tYes\tA\t\t\n"
                           "2\te2\t\tYes\tA\t\t\n"
                           "3\te3\t2\tNo\tB\t\t\n"
                           "5\te5\t2\tNo\tB\t\t\n");
    Display3& r = fixtureresult();
    r.exptable->FillClipBoard();
    EXPECT_EQ(g.clipboard, "Nr.\tExperiment name\tLink\tTrain\tClass\tAssigned Class\tConfidence\n"
                           "1\te1\t\tYes\tA\tA\t100.000\n"
                           "2\te2\t\tYes\tA\tB\t50.000\n"
                           "3\te3\t2\tNo\tB\tB\t0.000\n"
                           "5\te5\t2\tNo\tB\tB\t25.000\n");
    // An unused class leaves its experiments out; so does a result before its run ends.
    r.isused[0] = 0;
    // With the run marked unfinished, the assigned class and the confidence stay empty even though
    // the validation values are still stored in the page.
    r.iscomputed = 0;
    EXPECT_EQ(copied(*r.exptable), "Nr.\tExperiment name\tLink\tTrain\tClass\tAssigned Class\tConfidence\n"
                                   "3\te3\t2\tNo\tB\t\t\n"
                                   "5\te5\t2\tNo\tB\t\t\n");
}

TEST_F(Tables, ExperimentCells)
{
    openfixture();
    Display3& r = fixtureresult();
    PenRecorder rec;
    // The current line is e2, the experiment whose class and assigned class differ, so the two
    // class cells must show two different palette entries. Unlike the marker table, this one fills
    // its class cells on the current line too.
    r.exptable->SetSimpleSelection(1);
    r.exptable->Paint();
    const BHKSExpTable& t = *r.exptable;
    // Rows share their class's colour; the current line is filled, class cells too.
    EXPECT_EQ(pixel(30, rowtop(t, 0) + 1), grpixel(0xF0F0F0u));
    EXPECT_EQ(pixel(30, rowtop(t, 2) + 1), grpixel(0xD0D0D0u));
    EXPECT_EQ(pixel(30, rowtop(t, 4) + 1), grpixel(0xD0D0D0u));
    EXPECT_EQ(pixel(30, rowtop(t, 1) + 1), grpixel(0xA06060u));
    EXPECT_EQ(pixel(1, rowtop(t, 2) + 5), grpixel(0xA0A0A0u));
    EXPECT_EQ(pixel(cellleft(t, 4) + 30, rowtop(t, 1) + 2), grpixel(bgipalette[0]));
    EXPECT_EQ(pixel(cellleft(t, 5) + 30, rowtop(t, 1) + 2), grpixel(bgipalette[1]));
    EXPECT_NE(pixel(cellleft(t, 5) + 30, rowtop(t, 3) + 2), grpixel(bgipalette[1])) << "nothing assigned to e4";

    // Confidence pens: 0 red, 1 green, 0.5 between, white on the current line.
    char c100[32], c50[32], c0[32];
    snprintf(c100, sizeof c100, "%.3f %%", 100.0);
    snprintf(c50, sizeof c50, "%.3f %%", 50.0);
    snprintf(c0, sizeof c0, "%.3f %%", 0.0);
    ASSERT_TRUE(rec.find(c100) && rec.find(c50) && rec.find(c0));
    EXPECT_EQ(rec.find(c100)->pen, grcolor(0x008000));
    EXPECT_EQ(rec.find(c50)->pen, grcolor(0xFFFFFF));
    EXPECT_EQ(rec.find(c0)->pen, grcolor(0x0000FF));
    // Without this the search for "50.000 %" would return the white record of the first paint.
    rec.texts.clear();
    r.exptable->SetSimpleSelection(0);
    r.exptable->Paint();
    // Halfway between the ends, blue-green-red order: green is half of 0x80, which is 0x40, and
    // red half of 0xFF, cut to 0x7F.
    EXPECT_EQ(rec.find(c50)->pen, grcolor(0x00407F));
    EXPECT_EQ(rec.find(c100)->pen, grcolor(0xFFFFFF));
    char c70[32];
    snprintf(c70, sizeof c70, "%.3f %%", 70.0);
    EXPECT_EQ(rec.find(c70), nullptr);

    // The Master shows neither the assigned class nor the confidence.
    rec.texts.clear();
    // The Master paints over the same image, and its cells are located with the result table's
    // geometry, so both tables must be laid out at the same place.
    master().exptable->Paint();
    EXPECT_EQ(rec.find(c100), nullptr);
    EXPECT_EQ(pixel(cellleft(t, 5) + 30, rowtop(t, 2) + 2), grpixel(0xD0D0D0u));
    EXPECT_EQ(pixel(cellleft(t, 4) + 30, rowtop(t, 2) + 2), grpixel(bgipalette[1]));
}

TEST_F(Tables, ABrokenClassLayout)
{
    openfixture();
    Display3& m = master();
    // The bounds become 0, 2, 4 for two classes, so samples 0 to 3 are covered and sample 4 is
    // not.
    m.begclass[m.nbrclass] = 4;  // e5 lies in no class
    // The marker text and the message count show that a failed copy changes nothing: one
    // experiment without a class abandons the whole text and leaves an error in the log. Painting
    // is more lenient and skips just that line.
    g.clipboard = "before";
    const size_t shown = g.messages.size();
    m.exptable->FillClipBoard();
    EXPECT_EQ(g.clipboard, "before");
    EXPECT_EQ(g.messages.size(), shown);
    ASSERT_FALSE(g.logged.empty());
    EXPECT_EQ(g.logged.back(), (std::pair<uint32_t, std::string>{levelattribute(loglevel::error), "ClipBoard internal error (0)\n"}));

    PenRecorder rec;
    m.exptable->Paint();
    EXPECT_EQ(g.logged.back(), (std::pair<uint32_t, std::string>{levelattribute(loglevel::error), "Table internal error (0)\n"}));
    const BHKSExpTable& t = *m.exptable;
    EXPECT_EQ(pixel(30, rowtop(t, 4) + 2), grpixel(0xFFFFFFu)) << "the line stays blank";
    EXPECT_EQ(pixel(30, rowtop(t, 2) + 2), grpixel(0xD0D0D0u)) << "the others paint";
    EXPECT_NE(rec.find("e4"), nullptr);
    EXPECT_EQ(rec.find("e5"), nullptr);

    // The reorder table of class B: its last experiment lies in no class.
    m.selclass = 1;
    // Three lines are asked for while the shortened bounds leave class B with samples 2 and 3, so
    // the third line finds no class.
    m.reordertable->SetNofLines(3);
    m.reordertable->Paint();
    EXPECT_EQ(g.logged.back().second, "Table internal error (0)\n");
}

TEST_F(Tables, ReorderLines)
{
    openfixture();
    Display3& m = master();
    // Class B reordered: e5 first, then e3, e4.
    m.selclass = 1;
    // Index is the new position, value the old sample number: position 2 now holds sample 4.
    m.sampleorder[2] = 4, m.sampleorder[3] = 2, m.sampleorder[4] = 3;
    m.reordertable->SetNofLines(3);
    m.reordertable->SetSimpleSelection(1);
    PenRecorder rec;
    m.reordertable->Paint();
    // The text is the old number with the shift in brackets, new minus old, both counted from 0.
    // Sample 4 goes to position 2, hence "4 [ -2 ]", and samples 2 and 3 each move one place down.
    for (const char* t : {"4 [ -2 ]", "2 [ 1 ]", "3 [ 1 ]", "B|e5", "2", "3", "4"})
        EXPECT_NE(rec.find(t), nullptr) << t;
    m.sampleorder[2] = 2, m.sampleorder[3] = 3, m.sampleorder[4] = 4;
    // The two ends are swapped and sample 3 stays, so sample 2 lands on position 4 and shows a
    // shift of 4 - 2 = 2.
    m.sampleorder[2] = 4, m.sampleorder[4] = 2;
    rec.texts.clear();
    m.reordertable->Paint();
    EXPECT_NE(rec.find("2 [ 2 ]"), nullptr) << "moved two places down";
    const BHKSReorderTable& t = *m.reordertable;
    // Position parity: positions 2 and 4 even, 3 the current line.
    EXPECT_EQ(pixel(cellleft(t, 1) + 5, rowtop(t, 0) + 1), grpixel(0xF0F0F0u));
    EXPECT_EQ(pixel(cellleft(t, 1) + 5, rowtop(t, 1) + 1), grpixel(0xA06060u));
    EXPECT_EQ(pixel(cellleft(t, 1) + 5, rowtop(t, 2) + 1), grpixel(0xF0F0F0u));
    EXPECT_EQ(pixel(30, rowtop(t, 1) + 2), grpixel(bgipalette[1])) << "the class cell is filled on the current line";

    // Class B moved before A, not yet applied: its experiments already show
    // the places they will take.
    m.sampleorder[2] = 2, m.sampleorder[3] = 3, m.sampleorder[4] = 4;
    ASSERT_EQ(m.nbrclass, 2);
    // Class A holds two experiments, so putting B in front of it moves each experiment of B up by
    // two: 2, 3, 4 go to 0, 1, 2. The sample order itself is unchanged.
    m.classorder[0] = 1, m.classorder[1] = 0;
    rec.texts.clear();
    m.reordertable->Paint();
    for (const char* t : {"2 [ -2 ]", "3 [ -2 ]", "4 [ -2 ]"})
        EXPECT_NE(rec.find(t), nullptr) << t;
    m.classorder[0] = 0, m.classorder[1] = 1;

    // A class of one experiment gives one line when the reorder mode opens on it.
    const uint32_t classes[5] = {0, 0, 1, 2, 2};
    m.ExtractClassInfo(classes);
    m.InitReorder();
    m.SetSelection(1);
    m.ProcessMouseDownHeader(70, 50);
    ASSERT_EQ(m.reordermode, 1);
    EXPECT_EQ(m.tablemode, PageTable::Reorder);
    EXPECT_EQ(m.reordertable->lines, 1);
    rec.texts.clear();
    m.reordertable->Paint();
    EXPECT_NE(rec.find("2 [ 0 ]"), nullptr);
}

// The class just dragged is the one listed: its lines show the new places
// as soon as it is dropped, without selecting another class and back.
TEST_F(Tables, ADroppedClassListsItsNewPlaces)
{
    openfixture();
    Display3& m = master();
    m.InitReorder();
    m.SetSelection(1);
    m.ProcessMouseDownHeader(70, 50);
    ASSERT_EQ(m.reordermode, 1);
    ASSERT_EQ(m.tablemode, PageTable::Reorder);
    PenRecorder rec;
    // A point in the middle of class B's column, a little below the top of the band, so that the
    // drag takes hold of the class.
    const int x = int((m.classpos[1] + m.classpos[2]) / 2), y = m.vframepos0 + 15;
    ASSERT_EQ(m.ProcessMouseOkDrag(x, y), 1);
    ASSERT_EQ(m.dragkind, 11);
    // The target place is set by hand in place of moving the mouse; 0 means in front of class A.
    m.reorderslot = 0;
    m.ProcessMouseDrop(x, y, x, y);
    ASSERT_EQ(m.classorder[0], 1);
    // No paint is asked for after the drop, so these texts must come from the drop's own repaint.
    // The recorder was created after the reorder mode opened, which keeps that earlier drawing out
    // of it.
    for (const char* t : {"2 [ -2 ]", "3 [ -2 ]", "4 [ -2 ]"})
        EXPECT_NE(rec.find(t), nullptr) << t;
    m.reordermode = 0;
}

TEST_F(Tables, TheRunLineAboveTheTableKeepsItsTextsApart)
{
    openfixture();
    Display3& r = fixtureresult();
    r.tcTask = 3, r.iscomputed = 1, r.quality = 128.881;
    PenRecorder rec;
    r.DisplayHeatTable();
    std::vector<const PenRecorder::Record*> line;
    for (const std::string t : {"Analysis Train / Test", "Fitness 128.881", "MultiClass"})
        line.push_back(rec.find(t));
    // The markers text has a changing part, so it is found by its beginning and by lying on the
    // same height as the first text. It goes in at index 2, its place from left to right; if it is
    // not found, the size check fails.
    for (const PenRecorder::Record& t : rec.texts)
        if (t.text.rfind("Markers [", 0) == 0 && t.y == line[0]->y) {
            line.insert(line.begin() + 2, &t);
            break;
        }
    ASSERT_EQ(line.size(), 4u);
    for (size_t k = 0; k + 1 < line.size(); ++k) {
        ASSERT_NE(line[k], nullptr) << k;
        ASSERT_NE(line[k + 1], nullptr) << k + 1;
        // Drawn bold (twice, one pixel apart) at 6 pixels a character without fonts.
        EXPECT_GT(line[k + 1]->x, line[k]->x + 6 * int(line[k]->text.size()) + 1)
            << line[k]->text << " runs into " << line[k + 1]->text;
    }
}

TEST_F(Tables, RunInformation)
{
    openfixture();
    Display3& r = fixtureresult();
    BHKSTabInfoParamTable& t = *r.infotable;
    EXPECT_EQ(t.Value(0), "Analysis Cross-val");
    EXPECT_EQ(t.Value(1), "0.500");
    EXPECT_EQ(t.Value(2), "20");
    EXPECT_EQ(t.Value(4), "1");
    // Each case changes the page and then reads one row, so the values must be taken from the page
    // on each call. The changes stay in force for the cases after it.
    struct Case {
        int row;
        std::function<void()> set;
        std::string value;
    } cases[] = {
        {0, [&] { r.tcTask = 3; }, "Analysis Train / Test"},
        {0, [&] { r.tcTask = 7; }, "Unknown 7"},
        {6, [&] { r.loghasbeenused = -1; }, "N/A"},
        {6, [&] { r.loghasbeenused = 5; }, "Yes"},
        {7, [&] { r.rejectNAData = 0; }, "No"},
        {7, [&] { r.rejectNAData = -1; }, "N/A"},
        {8, [&] { r.uppervalthres = 1e30f; }, "N/A"},
        {8, [&] { r.uppervalthres = 2.5f; }, "2.500"},
        {11, [&] { r.minrelativevar = 1.5f; }, "1.500"},
        {12, [&] { r.validgenes = -1; }, "N/A / 6"},
        {12, [&] { r.validgenes = 4; }, "4 / 6"},
    };
    for (const Case& c : cases) {
        c.set();
        EXPECT_EQ(t.Value(c.row), c.value) << c.row;
    }
    // The release name may be null, and the check then expects an empty text instead of comparing
    // with a null pointer.
    EXPECT_EQ(t.Value(13), releasename() ? releasename() : "");
    EXPECT_STREQ(BHKSTabInfoParamTable::Label(10), "Minimum Absolut Variation");

    // "Yes" and "No" keep their colours on the current line; the rest is white.
    r.rejectNAData = 0;
    r.loghasbeenused = 1;
    PenRecorder rec;
    // The run-information view lays the table out under its mode buttons.
    rec.texts.clear();
    t.SetSimpleSelection(0);
    t.lineflags[7] = 0;
    // Switching the view lays out the table and paints it, so the texts below are there without a
    // call to Paint.
    r.SetDispMode(PageView::Info, 1);
    EXPECT_EQ(t.y, 110);
    EXPECT_EQ(t.h, r.vframepos1 - 121);
    EXPECT_NE(rec.find("Reject Data with N/A Values"), nullptr);
    EXPECT_NE(rec.find("  Info"), nullptr);
    EXPECT_NE(rec.find(" Heat"), nullptr);
    rec.texts.clear();
    t.SetSimpleSelection(6);
    t.lineflags[7] = 1;
    t.Paint();
    for (const PenRecorder::Record& x : rec.texts) {
        if (x.text == "Yes") {
            EXPECT_EQ(x.pen, grcolor(0x007F00));
        }
        if (x.text == "No") {
            EXPECT_EQ(x.pen, grcolor(0x0000FF));
        }
        if (x.text == "Apply Logarithm") {
            EXPECT_EQ(x.pen, grcolor(0xFFFFFF));
        }
    }
}

TEST_F(Tables, PressesAndDoubleClicks)
{
    openfixture();
    Display3& r = fixtureresult();
    // A shift-click with a selected line changes nothing.
    BHKSExpTable& t = *r.exptable;
    t.SetSimpleSelection(1);
    g.modificator = MODCAPSLOCK;
    EXPECT_EQ(t.CheckClickOnTable(30, rowtop(t, 3) + 5, nullptr), kTableNothing);
    EXPECT_EQ(t.selected, 1);
    EXPECT_EQ(std::count(t.lineflags.begin(), t.lineflags.end(), 1), 0);
    g.modificator = 0;

    // The old callback is put back at the end. The checks in between are expectations, which carry
    // on after a failure; an assertion would return early and leave the recorder installed for
    // later tests.
    const auto previous = setwinstate;
    setwinstatefunc(recordwinstate);
    shown2 = -1;
    EXPECT_EQ(r.markertable->DoubleClick(10, 10), 1);
    EXPECT_EQ(shown2, 211);
    shown2 = -1;
    EXPECT_EQ(master().genestable->DoubleClick(10, 10), 1);
    EXPECT_EQ(shown2, 211);
    shown2 = -1;
    // These three tables have nothing to open: they return 0, and the callback's value must still
    // be -1 after all three.
    EXPECT_EQ(t.DoubleClick(10, 10), 0);
    EXPECT_EQ(r.infotable->DoubleClick(10, 10), 0);
    EXPECT_EQ(master().reordertable->DoubleClick(10, 10), 0);
    EXPECT_EQ(shown2, -1);
    setwinstatefunc(previous);
}

} // namespace
