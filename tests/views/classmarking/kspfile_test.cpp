// The class-marking project file read back into a fresh window.
#include "pagefixture.h"

#include "classmarker/cmmethod.h"
#include "classmarker/cmparams.h"
#include "engine/callbacks.h"
#include "graphics/render3d.h"
#include "support/textfile.h"

#include <fstream>
#include <sstream>

namespace {


// The tests save a window's project as text, change that text and load it into a new window, to
// pin down what comes back, what gets a default and what is refused. The usual path is build,
// SaveProject, an edit through replaced, spit to write the file again, reopen for a window that
// knows only the data, then LoadKSP. The loaded readings stay in place throughout, so each file is
// judged against the same set. Results are read from the window's pages and from the log and
// messages gathered in g, which a test clears when it must see the last load alone.
void spit(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    // Only the first match is changed, so a key present in several tabs is edited in the earliest
    // one. When nothing matches, the test is marked failed and the text comes back as it was.
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

} // namespace

// Each case gives a line, the expected return value (0 for a full line, 1 for a short one) and the
// fields afterwards. The marker is filled beforehand with values the lines do not contain in those
// places, which shows what the parser left alone.
TEST(LoadOneMarker, ReadsTheFieldsThatAreThere)
{
    struct Case {
        const char* text;
        char result;
        uint32_t gene;
        std::array<int32_t, 4> slots;
        double score;
        int separator, negative;
    } const cases[] = {
        {"12 0 -1 -1 -1 2.345678 0 1", 0, 12, {0, -1, -1, -1}, 2.345678, 0, 1},
        // A run's score kept to every digit reads back as the run's.
        {"12 0 -1 -1 -1 1.5194999999999999 0 1", 0, 12, {0, -1, -1, -1}, 1.5194999999999999, 0, 1},
        // -1 is no class; another negative is kept for the reader to refuse.
        {"3 1 2 -7 -1 0.5 1 0", 0, 3, {1, 2, -7, -1}, 0.5, 1, 0},
        // A short line stops at the first field that is not there.
        {"5 1 -1 -1 -1 1.25 1", 1, 5, {1, -1, -1, -1}, 1.25, 1, 0},
        {"7 2", 1, 7, {2, 4, 4, 4}, 9.0, 7, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        markertype m;
        for (int32_t& s : m.classes)
            s = 4;
        // For "7 2" the gene becomes 7 and the first class 2, while the other classes stay 4, the
        // score 9.0, the separator 7 and negative 9. A line that ends after the separator differs:
        // its negative reads 0, not the 9 set here.
        m.signoise = 9.0, m.separator = 7, m.negative = 9;
        EXPECT_EQ(LoadOneMarker(&m, c.text), c.result);
        EXPECT_EQ(m.thegene, c.gene);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(m.classes[i], c.slots[size_t(i)]);
        // The comparison is exact on purpose: a score that came back as 1.5195 would pass a
        // tolerant check and still not be the run's.
        EXPECT_EQ(m.signoise, c.score);
        EXPECT_EQ(m.separator, c.separator);
        EXPECT_EQ(m.negative, c.negative);
    }
}

class KspFile : public Page {
protected:
    ~KspFile() override
    {
        // The genes point into the vectors of values, which are destroyed right after this body.
        // Clearing the pointers here means that the base class's teardown never meets a dangling
        // one.
        for (uint32_t o = 0; o < genes; ++o)
            objdata[o]->origdata = nullptr;
    }
    // The Master and two results; the first holds a group of three
    // sub-groups and one of one.
    void build()
    {
        openstandard();
        // The values as read, which the project keeps and the filter starts from.
        for (uint32_t o = 0; o < genes; ++o) {
            values.emplace_back(objdata[o]->cmcolumndata, objdata[o]->cmcolumndata + nbrmeasures);
            // The pointer stays good while values grows: when the outer vector reallocates, it
            // moves the inner ones, and a moved vector keeps its buffer.
            objdata[o]->origdata = values.back().data();
        }
        cmlogfirst = 0, valceiling = 1e6f, valfloor = -1e6f, valmindiff = 0, valminratio = 0;
        // The rows the views draw are those of a pass with that filter, the
        // one each run records.
        ASSERT_EQ(inst.applydatafilter(), 1);
        // Writes the filter in force into a result, as a run would. rejectNAData is the opposite
        // of cmallownas, so allowing missing values gives 0. The settings must be made before this
        // is called.
        const auto ranwiththefilter = [this](int id) {
            Display3& r = result(id);
            r.loghasbeenused = 0, r.rejectNAData = cmallownas ? 0 : 1;
            r.uppervalthres = valceiling, r.lowervalthres = valfloor;
            r.minabsolutevar = valmindiff, r.minrelativevar = valminratio;
        };
        // Each entry is a gene, up to four classes padded with -1, and the negative flag. Class 0
        // leads the first three markers, alone, with 1 and with 2, which makes a group of three
        // sub-groups; gene 5 in class 1 makes the group of one.
        setmarkers({{2, {0, -1, -1, -1}, false},
                    {3, {0, 1, -1, -1}, false},
                    {4, {0, 2, -1, -1}, true},
                    {5, {1, -1, -1, -1}, false}});
        Display3* p = maincontrol->GetNextFreeTab();
        ranwiththefilter(p->ID);
        maincontrol->CommitTab(p);
        setmarkers({{7, {2, -1, -1, -1}, false}});
        p = maincontrol->GetNextFreeTab();
        ranwiththefilter(p->ID);
        maincontrol->CommitTab(p);
        page(1).marks[0].signoise = 2.345678;
        // Six decimals would show 1.520 where the run's markers file says 1.519.
        page(1).marks[1].signoise = 1.5194999999999999;
        page(1).teta2 = 0.5f;
    }
    // A window as the data alone build it.
    void reopen()
    {
        // The old window goes first, and with it every page, so a reference from page() or
        // master() taken earlier must not be used after this call. The log, the messages and the
        // filter settings are not reset here.
        delete maincontrol;
        maincontrol = new BHMainControl(0, 10, 0, 0, 800, 600, &inst, nullptr);
        master().ExtractClassInfo(att2class);
    }
    std::vector<std::vector<float>> values;
    std::string path(const char* name) const { return std::string(getenv("HOME")) + "/" + name; }
    // Both the whole text and the attribute must match. Use saidanywhere for a fragment, or when
    // the text may be in a message instead of the log.
    bool logged(const std::string& text, uint32_t attribute) const
    {
        for (const auto& [a, t] : g.logged)
            if (t == text && a == attribute)
                return true;
        return false;
    }
    bool saidanywhere(const std::string& text) const
    {
        for (const auto& [a, t] : g.logged)
            if (t.find(text) != std::string::npos)
                return true;
        for (const std::string& m : g.messages)
            if (m.find(text) != std::string::npos)
                return true;
        return false;
    }
};

TEST_F(KspFile, AWindowComesBackWhole)
{
    build();
    const std::string file = path("w.ksp");
    ASSERT_EQ(maincontrol->SaveProject(file.c_str()), 1);
    EXPECT_EQ(inst.ksppath, file);
    EXPECT_TRUE(logged("Project saved to '" + file + "'.\n", 0x17F0000));
    const std::string text = kvtest::readtext(file);
    EXPECT_NE(text.find("\ncurnbroftab=3\n"), std::string::npos);
    EXPECT_NE(text.find("  <array TabName size=3>\n0=Master\n1=Result 1\n2=Result 2\n"), std::string::npos);
    // Declared size 2, six member lines.
    EXPECT_NE(text.find("  <array Tab1clagrp size=2>\n0=0 2 3\n1=0 0\n2=1 1\n3=2 2\n4=3 3 1\n5=3 3\n"
                        "  </array Tab1clagrp>\n"),
              std::string::npos);

    Display3& before = page(1);
    // The row is copied because reopen destroys the page that owns it.
    const std::vector<float> row(before.marksdata[1], before.marksdata[1] + nbrmeasures);
    reopen();
    g.logged.clear();
    ASSERT_EQ(maincontrol->LoadKSP(file.c_str()), 0);
    EXPECT_EQ(maincontrol->curnbroftab, 3);
    EXPECT_EQ(maincontrol->computecounter, 2);
    EXPECT_EQ(maincontrol->names[2], "Result 2");
    Display3& p = page(1);
    ASSERT_EQ(p.nbrmarks, 4);
    EXPECT_EQ(p.marks[0].signoise, 2.345678);
    EXPECT_EQ(p.marks[1].signoise, 1.5194999999999999);
    EXPECT_EQ(p.marks[2].negative, 1);
    EXPECT_EQ(p.marks[1].classes[1], 1);
    EXPECT_EQ(std::vector<float>(p.marksdata[1], p.marksdata[1] + nbrmeasures), row);
    ASSERT_EQ(p.nbrclassifs, 2);
    EXPECT_EQ(p.clagrp[0].nbrsubgroups, 3);
    EXPECT_EQ(p.clagrp[1].first, 3);
    EXPECT_EQ(p.prepared3d, 0);
    EXPECT_FLOAT_EQ(p.teta2, 0.5f);
    ASSERT_NE(p.render3d, nullptr);
    // Half of the width beyond 600 is added to the centre: a frame 800 wide would give 300 + 100
    // past center3d[0].
    EXPECT_EQ(p.render3d->centerx, p.center3d[0] + 300.0f + float((p.framew - 600) >> 1)) << "the view centred on the page";
    EXPECT_EQ(p.render3d->centerz, 800.0f);
    EXPECT_EQ(page(2).nbrmarks, 1);
    // The Master's settings reach the window, each said once.
    int lines = 0;
    // Each match adds 1 to the count. The log was cleared just before the load, so lines from the
    // save cannot be included.
    for (const auto& [a, t] : g.logged)
        lines += a == 0x1FF0000 && t.find("...") != std::string::npos;
    EXPECT_EQ(lines, 9);
    EXPECT_TRUE(logged("Project Notes not found...\n", 0xB0B0B0));
}

TEST_F(KspFile, MissingOptionalKeysGetTheirDefaults)
{
    build();
    const std::string file = path("o.ksp");
    ASSERT_EQ(maincontrol->SaveProject(file.c_str()), 1);
    std::string text = kvtest::readtext(file);
    const size_t tab1 = text.find("<Tab1>");
    // Putting an x before a key hides it from the reader while its value stays in the file. The
    // text is split at Tab1 because the Master has a key of the same name, which replaced would
    // find first.
    text = text.substr(0, tab1) + replaced(text.substr(tab1), "\nloghasbeenused=", "\nxloghasbeenused=");
    // This edits the Master's key and so moves Tab1 one character on. The offset in tab1 now falls
    // just before the tag, still ahead of all its keys, so the later splits hold.
    text = replaced(text, "\nloghasbeenused=", "\nxloghasbeenused=");
    text = text.substr(0, tab1) + replaced(text.substr(tab1), "\nusekNN=", "\nxusekNN=");
    text = text.substr(0, tab1) + replaced(text.substr(tab1), "\nshowunusedcb=", "\nxshowunusedcb=");
    text = text.substr(0, tab1) + replaced(text.substr(tab1), "\nshowassigned=", "\nxshowassigned=");
    text = text.substr(0, tab1) + replaced(text.substr(tab1), "\nvalidgenes=", "\nxvalidgenes=");
    // The position is looked up only now because each edit above lengthened the text before it.
    const size_t tab2 = text.find("<Tab2>");
    text = text.substr(0, tab2) + replaced(text.substr(tab2), "\nrejectNAData=", "\nxrejectNAData=");
    spit(file, text);
    reopen();
    ASSERT_EQ(maincontrol->LoadKSP(file.c_str()), 0);
    EXPECT_TRUE(logged("*** Warning : Master Filter Parameters not accessible\n", levelattribute(loglevel::warning)));
    EXPECT_TRUE(logged("*** Warning : Additional Run Parameters not accessible for tab 1\n", levelattribute(loglevel::warning)));
    EXPECT_TRUE(logged("*** Warning : Missing use KNN value for tab 1\n", levelattribute(loglevel::warning)));
    EXPECT_TRUE(logged("*** Warning : missing show unused check value Tab 1\n", levelattribute(loglevel::warning)));
    EXPECT_TRUE(logged("*** Warning : missing assigned check value\n", levelattribute(loglevel::warning)));
    EXPECT_TRUE(logged("*** Warning : validgenes not accessible Tab 1\n", levelattribute(loglevel::warning)));
    EXPECT_TRUE(logged("*** Warning : Misssing rejectNA for slave 2\n", levelattribute(loglevel::warning)));
    EXPECT_FALSE(saidanywhere("*** Error")) << "an absent key with a default is no error";
    // Only the loghasbeenused line was hidden, yet the thresholds come back as defaults and not as
    // the 1e6 in force at the save: without that key the filter group is not used. The Master
    // falls back to 16000 and -16000, a result to 1e30 with loghasbeenused at -1.
    EXPECT_EQ(master().uppervalthres, 16000.0f);
    EXPECT_EQ(valceiling, 16000.0f);
    EXPECT_EQ(valfloor, -16000.0f);
    EXPECT_EQ(page(1).uppervalthres, 1e30f);
    EXPECT_EQ(page(1).loghasbeenused, -1);
}

TEST_F(KspFile, FewerMarkerRowsAreRebuiltAndWrittenNextSave)
{
    build();
    const std::string file = path("r.ksp");
    ASSERT_EQ(maincontrol->SaveProject(file.c_str()), 1);
    std::string text = kvtest::readtext(file);
    const size_t from = text.find("  <array Tab1marksdata size=4>\n");
    const size_t to = text.find("3=", from);
    // The erased length includes the line feed, so no blank line is left. The header still
    // declares four rows while three remain, which is the mismatch the reader has to repair.
    text.erase(to, text.find('\n', to) + 1 - to);
    spit(file, text);
    reopen();
    ASSERT_EQ(maincontrol->LoadKSP(file.c_str()), 0);
    EXPECT_TRUE(logged("*** Warning : Old File Version for Tab 1 will be fixed on next save\n",
                       levelattribute(loglevel::warning)));
    ASSERT_EQ(maincontrol->SaveProject(file.c_str()), 1);
    const std::string again = kvtest::readtext(file);
    EXPECT_NE(again.find("\n3=", again.find("  <array Tab1marksdata size=4>\n")),
              std::string::npos);
}

TEST_F(KspFile, ARefusedProjectLeavesTheWindowAsTheDataBuildIt)
{
    build();
    const std::string file = path("bad.ksp");
    ASSERT_EQ(maincontrol->SaveProject(file.c_str()), 1);
    const std::string good = kvtest::readtext(file);
    // Each pair spoils one thing in a good file. Some values pass a limit: seltab 3 with tabs 0 to
    // 2, selectedcol 12 with samples 0 to 11, a class starting at 13 of 12. Adding 99 in front of
    // a marker's "2" makes it gene 992. 1e39 is beyond the range of a float. Where a new line is
    // put in front of a key, the old value is pushed under a name starting with x, so that the bad
    // one is read.
    const std::pair<std::string, std::string> faults[] = {
        {"\nteta2=", "\nxteta2="},
        {"\ncurnbroftab=3\n", "\ncurnbroftab=11\n"},
        {"\nseltab=2\n", "\nseltab=3\n"},
        {"\nnbrmarks=4\n", "\nnbrmarks=2147483647\n"},
        {"\nmaxnbrsubgroups=3\n", "\nmaxnbrsubgroups=2000000000\n"},
        {"0=0 2 3\n", "0=0 2 5\n"},
        {"  <array Tab1marks size=4>\n0=", "  <array Tab1marks size=4>\n0=99"},
        {"  <array Tab1marks size=4>\n0=2 0 -1 -1 -1 2.345678 0 0", "  <array Tab1marks size=4>\n0=2 0 -1 -1 -1"},
        {"  <array Tab0begclass size=4>\n0=0\n1=4", "  <array Tab0begclass size=4>\n0=0\n1=13"},
        {"\nselectedcol=0\n", "\nselectedcol=12\n"},
        {"\nnbrmeasures=12\n", "\nnbrmeasures=11\n"},
        {"\n<RawData>\n", "\n<RawDatum>\n"},
        // Not finite: it would reach the views' integer conversions.
        {"\nslidex=", "\nslidex=nan\nxslidex="},
        {"\nteta1=", "\nteta1=inf\nxteta1="},
        {"\nslidey=", "\nslidey=1e39\nxslidey="},
        // A class no marker can have, below as above.
        {"  <array Tab1marks size=4>\n0=2 0 ", "  <array Tab1marks size=4>\n0=2 -7 "},
        {"  <array Tab1marks size=4>\n0=2 0 ", "  <array Tab1marks size=4>\n0=2 9999 "},
        // A marker whose kept row is another gene's.
        {"  <array Tab1marks size=4>\n0=2 0 ", "  <array Tab1marks size=4>\n0=3 0 "},
    };
    for (const auto& [from, to] : faults) {
        SCOPED_TRACE(to);
        // Every fault is applied to the good text, so the faults do not add up.
        spit(file, replaced(good, from, to));
        reopen();
        // The path is set so that its clearing by the refused load can be seen. In the same way
        // 123 is a value the file does not hold, which shows whether the load touched the filter.
        inst.ksppath = file;
        const float ceiling = valceiling = 123.0f;
        g.messages.clear();
        g.logged.clear();
        EXPECT_EQ(maincontrol->LoadKSP(file.c_str()), 1);
        EXPECT_TRUE(saidanywhere("Unable to open Project"));
        // The first teta2 in the file is the Master's, hence Tab 0 in the message.
        if (from == "\nteta2=") {
            EXPECT_TRUE(logged("*** Error : Tab 0: missing teta2\n", levelattribute(loglevel::error))) << "a required key is named";
        }
        EXPECT_EQ(maincontrol->curnbroftab, 1);
        EXPECT_EQ(master().nbrmarks, 0);
        EXPECT_EQ(valceiling, ceiling);
        EXPECT_TRUE(inst.ksppath.empty()) << "the next save asks for a place";
    }
    // A cut file.
    spit(file, good.substr(0, good.size() - 3));
    reopen();
    EXPECT_EQ(maincontrol->LoadKSP(file.c_str()), 1);
    g.messages.clear();
    EXPECT_EQ(maincontrol->LoadKSP(path("none.ksp").c_str()), 1);
    ASSERT_EQ(g.messages.size(), 2u);
    EXPECT_EQ(g.messages[0], "Can't open " + path("none.ksp") + " for reading.");
    EXPECT_EQ(g.messages[1], "Unable to open Project");
}

// The data after "<RawData>" are measured against the loaded set however
// the file's reads cut them: the line itself, the header or a gene's line
// across the first read's end.
TEST_F(KspFile, TheDataAreMeasuredWhereverTheReadsCutThem)
{
    build();
    const std::string file = path("d.ksp");
    ASSERT_EQ(maincontrol->SaveProject(file.c_str()), 1);
    const std::string good = kvtest::readtext(file);
    const size_t raw = good.find("\n<RawData>\n") + 1;
    // The tag and its line feed take 10 characters, so header is the first character of the line
    // of sample names and firstgene that of the line after it.
    const size_t header = raw + 10, firstgene = good.find('\n', header) + 1;
    // A notes line that puts the character at `at` `before` characters ahead of the first read's end.
    const auto across = [&](size_t at, size_t before) {
        std::string t = good;
        // The inserted line is exactly pad characters long: the ">", pad - 2 fillers and the line
        // feed. That moves the character from at to 65536 - before; with 4, the first read ends
        // after "<Raw". The position plus before must stay well under 65536, or the unsigned
        // subtraction wraps.
        const size_t pad = 65536 - before - at;
        return t.insert(15, ">" + std::string(pad - 2, 'x') + "\n");
    };
    std::string lastcut = good, extra = good, wide = good, blanks = good;
    // The search starts one character before the final line feed, so it finds the end of the line
    // before the last, and the last gene is cut whole. The next statement uses the same search to
    // append that gene again.
    lastcut.erase(lastcut.rfind('\n', lastcut.size() - 2) + 1);
    extra += good.substr(good.rfind('\n', good.size() - 2) + 1);
    // Inserting just before the header's line feed adds a sample name without a reading in any
    // gene's line.
    wide.insert(firstgene - 1, ",X|extra");
    blanks.insert(firstgene, "\n\r\n");
    const struct {
        const char* what;
        std::string text;
        const char* refused;  // null: opened
    } cases[] = {
        {"as saved", good, nullptr},
        {"the line across", across(raw, 4), nullptr},
        {"the header across", across(header, 5), nullptr},
        {"a gene across", across(firstgene, 7), nullptr},
        {"blank lines among the genes", blanks, nullptr},
        {"a gene fewer", lastcut, "the counts of the project are unlike its data"},
        {"a gene more", extra, "the counts of the project are unlike its data"},
        {"a sample more", wide, "the counts of the project are unlike its data"},
        {"nothing after the line", good.substr(0, header), "the data of the project end early"},
        {"no line feed at the end", good.substr(0, good.size() - 1), "the data of the project end early"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        spit(file, c.text);
        reopen();
        g.logged.clear();
        // A refusal returns 1 and leaves the Master alone; an accepted file returns 0 and brings
        // back all three tabs.
        ASSERT_EQ(maincontrol->LoadKSP(file.c_str()), c.refused ? 1 : 0);
        EXPECT_EQ(maincontrol->curnbroftab, c.refused ? 1 : 3);
        if (c.refused) {
            EXPECT_TRUE(saidanywhere(c.refused));
        }
    }
}

// Cell sizes come back within their sliders' range; the average validation
// is read back, so that a second save writes it again.
TEST_F(KspFile, CellSizesAreClampedAndTheAverageValidationComesBack)
{
    build();
    page(1).avgvalidation = 0.75f;
    const std::string file = path("c.ksp");
    ASSERT_EQ(maincontrol->SaveProject(file.c_str()), 1);
    // The new values are finite, so they are clamped, not refused as nan or 1e39 would be: -1e30
    // becomes 1 and 1e30 becomes 50. The edits reach the Master's keys, the first in the file.
    spit(file, replaced(replaced(kvtest::readtext(file), "\nslidex=", "\nslidex=-1e30\nxslidex="), "\nslidey=",
                        "\nslidey=1e30\nxslidey="));
    reopen();
    ASSERT_EQ(maincontrol->LoadKSP(file.c_str()), 0);
    EXPECT_EQ(master().slidexvalue, 1.0f);
    EXPECT_EQ(master().heatsizey, 50);
    // Three decimals are written, and 0.75 survives that exactly, so equality can be asked for.
    EXPECT_EQ(page(1).avgvalidation, 0.75f);
    ASSERT_EQ(maincontrol->SaveProject(file.c_str()), 1);
    const std::string again = kvtest::readtext(file);
    EXPECT_NE(again.find("\navgvalidation=0.750\n", again.find("<Tab1>")), std::string::npos);
}

// The places the window drew a page's parts at (a frame 0 high, as the
// engine opens it) are plain arithmetic on the page: placed without a
// window, every page saves the same project.
TEST_F(KspFile, APagePlacedWithoutTheWindowSavesTheWindowsPlaces)
{
    build();
    // These settings make the pages differ from one another, so that more than one layout is
    // compared.
    page(2).noflinklines = 1, page(2).selclass = 1;
    page(1).showassignedcb->state = 1;
    maincontrol->ResizeFrameTo(800, 0, 0);
    for (int i = 0; i < 3; ++i) {
        page(i).SetHeadH();
        page(i).PaintAll(1);
    }
    const std::string drawn = path("d.ksp"), placed = path("p.ksp");
    ASSERT_EQ(maincontrol->SaveProject(drawn.c_str()), 1);
    for (int i = 0; i < 3; ++i) {
        CMPage& p = page(i);
        EXPECT_NE(p.selax, 0) << i;
        // The places left by the drawing are overwritten with wrong values, otherwise placeparts
        // could do nothing and the files would still agree. The check above makes sure that zero
        // is a real change for selax.
        p.headh = p.vframepos0 = p.selax = 0, p.vframepos1 = 500;
        p.placeparts(p.controls());
    }
    ASSERT_EQ(maincontrol->SaveProject(placed.c_str()), 1);
    EXPECT_EQ(kvtest::readtext(placed), kvtest::readtext(drawn));
}

TEST_F(KspFile, ACancelledSaveWritesNothing)
{
    build();
    inst.ksppath.clear();
    // No path is passed and none is remembered, so the save has no place to write to. It returns 0
    // and the remembered path stays empty.
    EXPECT_EQ(maincontrol->SaveProject(nullptr), 0);
    EXPECT_TRUE(inst.ksppath.empty());
    // A place that cannot be written leaves the old file as it was.
    spit(path("keep.ksp"), "old");
    EXPECT_EQ(maincontrol->SaveProject((path("nofolder") + "/x.ksp").c_str()), 0);
    EXPECT_EQ(kvtest::readtext(path("keep.ksp")), "old");
}

TEST_F(KspFile, NamesStayOnOneLineAndRawDataKeepsItsDigits)
{
    build();
    // The name is heap memory, so the old one is freed and the new one must come from strdup, not
    // be a literal.
    free(page(1).classname[0]);
    page(1).classname[0] = strdup("two\nlines");
    std::vector<float> values(nbrmeasures, 0.0f);
    // Four forms of a reading are covered: a whole number, a fraction, a missing value, and a tiny
    // negative that rounding could turn into "-0".
    values[0] = 2.0f, values[1] = 1.5f, values[2] = MISSINGVALUE, values[3] = -0.000001f;
    float* kept = objdata[0]->origdata;
    objdata[0]->origdata = values.data();
    const std::string file = path("n.ksp");
    const char saved = maincontrol->SaveProject(file.c_str());
    // The gene's own readings are put back before the assertion, because a failed ASSERT leaves
    // the test at once and the gene would keep pointing into a local vector.
    objdata[0]->origdata = kept;
    ASSERT_EQ(saved, 1);
    const std::string text = kvtest::readtext(file);
    EXPECT_NE(text.find("\n0=two lines\n"), std::string::npos);
    const size_t raw = text.find("\n<RawData>\n");
    // The inner search finds the end of the tag's line and the outer one the end of the header, so
    // first is the line of the first gene.
    const size_t line = text.find('\n', text.find('\n', raw + 1) + 1);
    const std::string first = text.substr(line + 1, text.find('\n', line + 1) - line - 1);
    // The missing value is written as nothing between two commas, which keeps the later readings
    // in their columns.
    EXPECT_NE(first.find(",2,1.5,,"), std::string::npos) << first;
    EXPECT_EQ(first.find(",-0,"), std::string::npos) << first;
}
