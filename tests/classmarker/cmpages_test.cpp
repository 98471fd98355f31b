// The pages of a class-marker run as data: a class-marking project is
// written and read back with no window to draw them.
#include "cmfixture.h"

#include "classmarker/cmpages.h"
#include "classmarker/cmparams.h"
#include "classmarker/ks3instance.h"
#include "support/textfile.h"

#include <fstream>
#include <functional>
#include <memory>
#include <cmath>
#include <regex>
#include <sstream>

namespace {

// A page that only records what the window would do.
struct DataPage : CMPage {
    DataPage(ks3instance* inst, char id) : CMPage(inst, nullptr) { ID = int8_t(id); }
    void SetHeadH() override {}
    void CopyHeader(const CMPage*) override {}
    void DisplayHeader() override { ++headerdrawn; }
    void tabtaken(const cmpagecontrols& c) override
    {
        taken = c;
        ++takes;
    }
    cmpagecontrols taken;
    int takes = 0, headerdrawn = 0;
};

struct DataPages : CMPages {
    explicit DataPages(ks3instance* inst)
    {
        cminstance = inst;
        for (int i = 0; i < CMPAGES; ++i) {
            own[size_t(i)] = std::make_unique<DataPage>(inst, char(i));
            pages[i] = own[size_t(i)].get();
            pages[i]->container = this;
        }
    }
    DataPage& page(int i) { return *own[size_t(i)]; }
    CMPage* currentpage() override { return pages[shown]; }
    CMPage* nextfreepage() override { return nullptr; }
    std::string tabname(int t) const override { return size_t(t) < names.size() ? names[size_t(t)] : ""; }
    int shownpage() const override { return shown; }
    void takestrip(int, const std::vector<std::string>& n) override { names = n; }
    void projecttaken(int s) override { shown = s; }

    std::unique_ptr<DataPage> own[CMPAGES];
    std::vector<std::string> names;
    int shown = 0;
};


class CMPagesTest : public CMTest {
protected:
    // Six genes over two classes of two samples; a Master and one result
    // page of two markers, shown.
    void fill(DataPages& p)
    {
        load({{1, 2, 3, 4}, {2, 1, 4, 3}, {0, 1, 0, 1}, {5, 5, 6, 6}, {1, 0, 1, 0}, {3, 2, 1, 0}}, {0, 0, 1, 1});
        inst.setobjcount(genes);
        // The project keeps the values as read, and its reader filters them
        // again; the rows drawn are those of the result page's run.
        for (uint32_t o = 0; o < genes; ++o) {
            genexptype* x = objdata[o];
            x->origdata = static_cast<float*>(malloc(sizeof(float) * nbrmeasures));
            memcpy(x->origdata, x->cmcolumndata, sizeof(float) * nbrmeasures);
        }
        cmlogfirst = 0, cmallownas = 1, valceiling = 100, valfloor = -100, valmindiff = 0, valminratio = 0;
        ASSERT_EQ(inst.applydatafilter(), 1);
        for (int i = 0; i < 2; ++i) {
            CMPage& pg = *p.pages[i];
            pg.nbrclass = 2;
            pg.begclass[0] = 0, pg.begclass[1] = 2, pg.begclass[2] = 4;
            pg.classname[0] = strdup("C0");
            pg.classname[1] = strdup("C1");
        }
        p.pages[0]->CountValidGenes();
        CMPage& r = *p.pages[1];
        r.nbrmarks = 2;
        r.marks = new markertype[2]{};
        r.marks[0].thegene = 3, r.marks[0].classes[0] = 1, r.marks[0].classes[1] = -1;
        r.marks[1].thegene = 5, r.marks[1].classes[0] = 0, r.marks[1].classes[1] = -1, r.marks[1].negative = 1;
        r.marks[0].classes[2] = r.marks[0].classes[3] = r.marks[1].classes[2] = r.marks[1].classes[3] = -1;
        r.marks[0].signoise = 1.5, r.marks[1].signoise = 0.25;
        // The rows a run's end keeps: its markers' genes as the views draw them.
        r.marksdata = static_cast<float**>(calloc(2, sizeof(float*)));
        for (int m = 0; m < 2; ++m) {
            r.marksdata[m] = static_cast<float*>(malloc(sizeof(float) * nbrmeasures));
            memcpy(r.marksdata[m], objdata[r.marks[m].thegene]->cmrowdata, sizeof(float) * nbrmeasures);
        }
        const uint8_t tags[4] = {1, 1, 0, 1};
        const double values[4] = {0.5, 0.75, -0.25, 1.0};
        const uint32_t assigned[4] = {0, 0, 0, NOCLASS};
        r.PutCrossValidation(tags, values, assigned, 2, 0.875, 1, 5, 0, 1, 0, 1, 0, 1, 100, -100, 0, 0, 0);
        r.slidexvalue = 7;
        p.curnbroftab = 2, p.computecounter = 1, p.shown = 1;
        p.names = {"Master", "Result 1"};
    }
    std::string path(const char* name) const { return std::string(getenv("HOME")) + "/" + name; }
    ks3instance inst;
};

TEST_F(CMPagesTest, AProjectComesBackWithoutAWindow)
{
    DataPages before(&inst);
    fill(before);
    EXPECT_EQ(before.page(1).validgenes, 6) << "a result page takes the Master's gene count";
    const std::string file = path("p.ksp");
    ASSERT_EQ(before.SaveProject(file.c_str()), 1);
    const std::string text = kvtest::readtext(file);
    for (const char* line : {"\nseltab=1\n", "\nslidex=7.000000\n", "\nshowunusedcb=1\n", "\n0=Master\n1=Result 1\n",
                             "\n1=5 0 -1 -1 -1 0.250000 0 1\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;

    DataPages after(&inst);
    ASSERT_EQ(after.LoadKSP(file.c_str()), 0);
    EXPECT_EQ(after.names, before.names);
    EXPECT_EQ(after.shown, 1);
    EXPECT_EQ(after.computecounter, 1);
    DataPage& r = after.page(1);
    EXPECT_EQ(r.takes, 1);
    EXPECT_EQ(r.taken.cellwidth, 7.0f);
    EXPECT_EQ(r.taken.unused, 1);
    ASSERT_EQ(r.nbrmarks, 2);
    EXPECT_EQ(r.marks[1].thegene, 5u);
    EXPECT_EQ(r.marks[1].negative, 1);
    EXPECT_EQ(r.iscomputed, 1);
    EXPECT_EQ(r.quality, 0.875);
    EXPECT_EQ(r.validationval[2], -0.25);
    EXPECT_EQ(r.assignedclass[3], -1);
    EXPECT_STREQ(r.classname[1], "C1");
}

// A reopened result page saved again keeps its lowest validation value
// rather than a fresh page's 0.
TEST_F(CMPagesTest, AReopenedProjectKeepsItsLowestValidationValue)
{
    DataPages before(&inst);
    fill(before);
    ASSERT_EQ(before.page(1).minvalidation, -0.25f);
    const std::string first = path("p.ksp"), second = path("q.ksp");
    ASSERT_EQ(before.SaveProject(first.c_str()), 1);
    DataPages after(&inst);
    ASSERT_EQ(after.LoadKSP(first.c_str()), 0);
    ASSERT_EQ(after.SaveProject(second.c_str()), 1);
    EXPECT_EQ(after.page(1).minvalidation, -0.25f);
    for (const std::string& file : {first, second}) {
        const std::string text = kvtest::readtext(file);
        EXPECT_NE(text.find("\nminvalidation=-0.250\n", text.find("<Tab1>")), std::string::npos) << file;
    }
}

TEST_F(CMPagesTest, AProjectWithoutMinvalidationStillOpens)
{
    DataPages before(&inst);
    fill(before);
    const std::string file = path("p.ksp");
    ASSERT_EQ(before.SaveProject(file.c_str()), 1);
    std::string text = kvtest::readtext(file);
    for (size_t at; (at = text.find("minvalidation=")) != std::string::npos;)
        text.erase(at, text.find('\n', at) + 1 - at);
    std::ofstream(file, std::ios::binary) << text;

    DataPages after(&inst);
    ASSERT_EQ(after.LoadKSP(file.c_str()), 0);
    EXPECT_EQ(after.page(1).minvalidation, 0.0f);
    EXPECT_EQ(after.page(1).maxvalidation, before.page(1).maxvalidation);
}

// A page without a window places its header, body and selected-class mark
// as the window lays them out in a frame 0 high.
TEST_F(CMPagesTest, APageWithoutAWindowPlacesItsParts)
{
    struct Case {
        const char* what;
        int page, links, tagged, selclass;
        bool firstused, assigned, unused;
        int headh, selax;
    } const cases[] = {
        {"Master, first class", 0, 0, 0, 0, true, false, true, 37, 16 + 7},
        {"Master, a link line", 0, 1, 0, 1, true, false, true, 43, 30 + 7},
        {"result, validation and assigned strips", 1, 0, 1, 1, true, true, true, 49, 30 + 7},
        {"result, unused class hidden", 1, 0, 0, 1, false, false, false, 31, 16 + 7},
        {"result, unused class shown", 1, 0, 0, 1, false, false, true, 31, 30 + 7},
        {"no class selected", 1, 0, 0, -1, true, false, true, 31, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DataPages p(&inst);
        fill(p);
        CMPage& pg = *p.pages[c.page];
        pg.noflinklines = c.links, pg.hasvalidationtag = int8_t(c.tagged), pg.selclass = c.selclass;
        pg.isused[0] = int8_t(c.firstused), pg.slidexvalue = 7;
        cmpagecontrols shown;
        shown.assigned = c.assigned, shown.unused = c.unused;
        pg.placeparts(shown);
        EXPECT_EQ(pg.headh, c.headh);
        EXPECT_EQ(pg.vframepos0, c.headh + 92);
        EXPECT_EQ(pg.vframepos1, -142);
        EXPECT_EQ(pg.selax, c.selax);
    }
}

// The project's text with each value of Result 1's marker rows written by
// `cell` (marker, sample, value); the text as it was, and a failure, when
// the file holds no such rows.
std::string rewrittenrows(const std::string& good, const std::function<std::string(int, int, float)>& cell)
{
    const std::regex rows("(  <array Tab1marksdata size=2>\n)([\\s\\S]*?)(  </array Tab1marksdata>)");
    std::smatch m;
    if (!std::regex_search(good, m, rows)) {
        ADD_FAILURE() << "no marker rows for Result 1";
        return good;
    }
    std::string body = m[2].str(), out;
    std::istringstream lines(body);
    int marker = 0;
    for (std::string line; std::getline(lines, line); ++marker) {
        const size_t eq = line.find('=');
        out += line.substr(0, eq + 1);
        std::istringstream values(line.substr(eq + 1));
        int sample = 0;
        for (std::string v; values >> v; ++sample)
            out += v == "N" ? "N " : cell(marker, sample, strtof(v.c_str(), nullptr));
        out += "\n";
    }
    return good.substr(0, size_t(m.position(2))) + out + good.substr(size_t(m.position(3)));
}

// The rows a page keeps are checked against its gene's in the project's data
// as a file writes them: those the file writes, those of a file of five
// decimals, those viewed without standardising per gene, all open.
TEST_F(CMPagesTest, KeptRowsOfTheDataOpenAsTheyWereWritten)
{
    DataPages before(&inst);
    fill(before);
    const std::string file = path("p.ksp");
    ASSERT_EQ(before.SaveProject(file.c_str()), 1);
    const std::string good = kvtest::readtext(file);
    const auto fived = [](int, int, float v) {
        char t[64];
        snprintf(t, sizeof t, "%.5f ", double(v));
        return std::string(t);
    };
    for (const bool pearson : {true, false}) {
        SCOPED_TRACE(pearson ? "standardised per gene" : "as they are");
        pearsonview = uint8_t(pearson);
        for (const std::string& text : {good, rewrittenrows(good, fived)}) {
            std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
            host.log.clear();
            DataPages after(&inst);
            EXPECT_EQ(after.LoadKSP(file.c_str()), 0) << host.log;
        }
    }
    pearsonview = 1;
}

// A kept value may stand 1e-5 and a hundred-thousandth of itself from the one
// the data make, no more: moved by 95% of that it opens, by 105% it is
// refused, at the value nearest 0 (where 1e-5 counts most) and at the one
// farthest from it.
TEST_F(CMPagesTest, AKeptValueMayMoveByItsRoundingOnly)
{
    DataPages before(&inst);
    fill(before);
    const std::string file = path("p.ksp");
    ASSERT_EQ(before.SaveProject(file.c_str()), 1);
    const std::string good = kvtest::readtext(file);
    std::pair<int, int> nearest{-1, -1}, farthest{-1, -1};
    float low = 1e30f, high = -1;
    rewrittenrows(good, [&](int m, int s, float v) {
        if (std::fabs(v) < low)
            low = std::fabs(v), nearest = {m, s};
        if (std::fabs(v) > high)
            high = std::fabs(v), farthest = {m, s};
        return std::string();
    });
    ASSERT_LT(low, 0.6f);
    ASSERT_GT(high, 1.2f);
    for (const auto& [where, share, opens] : {std::tuple{nearest, 0.95, true}, std::tuple{nearest, 1.05, false},
                                              std::tuple{farthest, 0.95, true}, std::tuple{farthest, 1.05, false}}) {
        SCOPED_TRACE(std::to_string(where.first) + "," + std::to_string(where.second) + " by " + std::to_string(share));
        const std::string text = rewrittenrows(good, [&](int m, int s, float v) {
            const double moved = std::pair{m, s} == where ? v + share * (1e-5 + 1e-5 * std::fabs(double(v))) : v;
            char t[64];
            snprintf(t, sizeof t, "%.9g ", moved);
            return std::string(t);
        });
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        host.log.clear();
        DataPages after(&inst);
        EXPECT_EQ(after.LoadKSP(file.c_str()), opens ? 0 : 1) << host.log;
    }
}

TEST_F(CMPagesTest, ACutProjectChangesNoPage)
{
    DataPages before(&inst);
    fill(before);
    const std::string file = path("p.ksp");
    ASSERT_EQ(before.SaveProject(file.c_str()), 1);
    const std::string text = kvtest::readtext(file);
    std::ofstream(file, std::ios::binary) << text.substr(0, text.size() - 5);

    DataPages after(&inst);
    after.names = {"kept"};
    EXPECT_EQ(after.LoadKSP(file.c_str()), 1);
    EXPECT_EQ(inst.ksppath, "");
    EXPECT_EQ(after.page(1).takes, 0);
    EXPECT_EQ(after.page(1).nbrmarks, 0);
    EXPECT_EQ(after.names, std::vector<std::string>{"kept"});
    EXPECT_EQ(after.curnbroftab, 1);
}

// Numbers that are no finite value, and arrays a reader would take in part,
// are refused as damage like any array out of range: nothing is taken, and
// nothing unusable is written back on the next save.
TEST_F(CMPagesTest, ANonFiniteOrDoubledValueIsRefused)
{
    DataPages before(&inst);
    fill(before);
    const std::string file = path("p.ksp");
    ASSERT_EQ(before.SaveProject(file.c_str()), 1);
    const std::string good = kvtest::readtext(file);
    const std::string aside = "  <array Tab1novarianceaside size=4>\n0=0\n1=nan\n2=0\n3=0\n"
                              "  </array Tab1novarianceaside>\n";
    const struct {
        const char* what;
        const char* pattern;
        std::string to;
        const char* error;
    } cases[] = {
        {"signal-to-noise nan", "(Tab1marks size=2>\n0=(-?[0-9]+ ){5})[^ ]+", "$1nan", "marker 0 has no finite"},
        {"signal-to-noise -inf", "(Tab1marks size=2>\n0=(-?[0-9]+ ){5})[^ ]+", "$1-inf", "marker 0 has no finite"},
        {"validation nan", "(Tab1validationval size=4>\n0=)[^\n]+", "$1nan", "Tab1validationval member 0"},
        // $01: group 1, then the digits.
        {"validation beyond double", "(Tab1validationval size=4>\n0=)[^\n]+", "$011e999",
         "Tab1validationval member 0"},
        {"marker row nan", "(Tab1marksdata size=2>\n0=)[^ ]+", "$1nan", "Tab1marksdata member 0"},
        // A marker's kept row is its gene's in the project's data.
        {"marker row of other values", "(Tab1marksdata size=2>\n0=)[^ ]+", "$010.5",
         "Tab 1: marker 0 keeps values unlike those of its gene 3 (G3) in the project's data"},
        {"marker on another gene", "(Tab1marks size=2>\n0=)3 ", "$012 ",
         "Tab 1: marker 0 keeps values unlike those of its gene 2 (G2)"},
        {"grminval nan", "grminval=[^\n]+", "grminval=nan", "grminval or grmaxval is not a finite number"},
        {"grmaxval inf", "grmaxval=[^\n]+", "grmaxval=inf", "grminval or grmaxval is not a finite number"},
        {"set aside nan", "(  </array Tab1ispersonvisible>\n)", "$1" + aside, "Tab1novarianceaside member 1 is not"},
        {"negative size", "(  </array Tab1ispersonvisible>\n)",
         "$1  <array Tab1novarianceaside size=-4>\n0=0\n1=0\n2=0\n3=0\n  </array Tab1novarianceaside>\n",
         "the array Tab1novarianceaside has no usable size"},
        {"array twice", "(  <array Tab1validationval size=4>\n(.*\n)*?  </array Tab1validationval>\n)", "$1$1",
         "the array Tab1validationval is given twice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = std::regex_replace(good, std::regex(c.pattern), c.to,
                                                    std::regex_constants::format_first_only);
        ASSERT_NE(text, good);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        host.log.clear();
        DataPages after(&inst);
        after.names = {"kept"};
        EXPECT_EQ(after.LoadKSP(file.c_str()), 1);
        EXPECT_EQ(after.page(1).takes, 0);
        EXPECT_EQ(after.names, std::vector<std::string>{"kept"});
        EXPECT_NE(host.log.find("*** Error : "), std::string::npos) << host.log;
        EXPECT_NE(host.log.find(c.error), std::string::npos) << host.log;
    }
}

} // namespace
