// The dataset filter without its window: every kind on one small fixture,
// the values the changing kinds leave, a pipeline's counts, saved text and
// lists, the parameter answers, and the scenario files.
#include "datasets/filterpipeline.h"
#include "dbfixture.h"

#include "engine/appendwatch.h"
#include "engine/callbacks.h"
#include "engine/clocale.h"
#include "support/marks.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <cstring>
#include <limits>
#include <random>

namespace {

using kvtest::M;

// Ten genes over four experiments. G3 has no value at all, so it counts as an empty gene and is
// out before a step runs. G6 has two empty cells, one of them at the end of its line. G8 spells
// zero three ways, and G1 and G2 differ in the case of "kinase".
const char fixture[] = "\"Tissue\",\"Description\",\"liver\",\"brain\",\"heart\",\"lung\"\n"
                       "G1,\"kinase alpha\",1,2,3,4\n"
                       "G2,\"Kinase beta\",0,5,-3,2\n"
                       "G3,desc3,NA,NA,NA,NA\n"
                       "G4,\"\",10,10,10,10\n"
                       "G5,desc5,-1,-2,-8,-4\n"
                       "G6,desc6,1,,3,\n"
                       "G7,desc7,60000,1,1,1\n"
                       "G8,desc8,-0,+0, 0,7\n"
                       "G9,desc9,100,1,50,2\n"
                       "G10,desc10,2,-2,2,-2\n";

// A linear search by ID text, so the tests need not depend on the order of the kinds table. It
// gives -1 for an unknown ID; callers use the result directly as an index, so the ID must name a
// real kind.
int kindindex(const FilterPipeline& p, const char* id)
{
    for (int k = 0; k < p.nbrkinds; ++k)
        if (!strcmp(p.kinds[k]->IdText(), id))
            return k;
    return -1;
}

// Holds one pipeline set on the ten-gene fixture. Tests add steps, call Preview, then look at the
// view through ids and work, which need a view to have been made. A test that wants other data
// replaces datasetpath before its first Preview.
class Filter : public DbTest {
protected:
    Filter() { pipeline.datasetpath = put("F.csv", fixture); }

    // Appends a step and then overrides its parameter or text. NAN stands for "keep the kind's
    // default", because 0 is a real parameter in many cases. A null text leaves the step without
    // one, which differs from "", an empty text that is present. The reference returned is to the
    // step itself, so it must not be used after RemoveStep takes that step away.
    FilterStep& add(const char* id, float p = NAN, const char* text = nullptr)
    {
        EXPECT_EQ(pipeline.AddOneFilterStep(kindindex(pipeline, id)), 0) << id;
        FilterStep& s = *pipeline.steps[pipeline.nbrsteps - 1];
        if (!std::isnan(p))
            s.kind->param0 = p;
        if (text) {
            s.kind->text = std::make_unique<BHString>();
            s.kind->text->append(text);
        }
        return s;
    }
    // Pass 0 for the genes kept and 1 for the genes rejected, the empty ones among them. The names
    // are the first cells of the data lines.
    std::vector<std::string> ids(char rejected) const
    {
        std::vector<std::string> out;
        for (int g : pipeline.GeneIndexes(rejected))
            out.push_back(pipeline.view->genes[size_t(g)].line->firstcell);
        return out;
    }
    // The index counts genes in file order, rejected ones included, so work(0) can still show what
    // a rejected gene held when it dropped out. The values are copied and do not change with a
    // later Preview.
    std::vector<float> work(int gene) const
    {
        const DatasetGene& g = pipeline.view->genes[size_t(gene)];
        return std::vector<float>(g.workvalues, g.workvalues + pipeline.view->Experiments());
    }

    FilterPipeline pipeline;
};

using Ids = std::vector<std::string>;

TEST_F(Filter, EveryKindAloneOnTheFixture)
{
    // The nine genes that hold a value, in file order. G3 never appears here because it is already
    // out when the first step starts.
    const Ids all = {"G1", "G2", "G4", "G5", "G6", "G7", "G8", "G9", "G10"};
    // The rejected count is the step's own and leaves out G3. The kept list must match in order as
    // well as in content. Thresholds are pinned by near misses: FOLA 100 drops G9, whose range is
    // 100 - 1 = 99; FOLR 3 drops G6, whose ratio is exactly 3 / 1 = 3; RLOW 0 drops G8, whose
    // lowest value is exactly 0; REJE 2 keeps G6 with its two missing values.
    struct Case {
        const char* id;
        float p;
        const char* text;
        int rejected;
        Ids kept;
        int outofrange = 0;  // results no data file holds, made missing
    } cases[] = {
        {"FRNA", NAN, nullptr, 0, all},
        {"FRVA", NAN, nullptr, 0, all},
        {"FLOW", NAN, nullptr, 0, all},
        {"FHIG", NAN, nullptr, 0, all},
        {"ADDI", NAN, nullptr, 0, all},
        {"MULT", NAN, nullptr, 0, all},
        {"AVG0", NAN, nullptr, 0, all},
        {"NOR1", NAN, nullptr, 0, all},
        {"REST", NAN, nullptr, 0, all},
        {"FLOG", NAN, nullptr, 1, {"G1", "G2", "G4", "G6", "G7", "G8", "G9", "G10"}},
        {"RHIG", NAN, nullptr, 1, {"G1", "G2", "G4", "G5", "G6", "G8", "G9", "G10"}},
        // G8's "-0", "+0" and " 0" are zeros, not missing values.
        {"RLOW", 0, nullptr, 4, {"G1", "G4", "G6", "G7", "G9"}},
        {"REJE", 2, nullptr, 0, all},
        {"FOLA", 100, nullptr, 8, {"G7"}},
        {"FOLR", 3, nullptr, 2, {"G1", "G2", "G5", "G7", "G8", "G9", "G10"}},
        {"SIGN", 2, nullptr, 7, {"G2", "G10"}},
        {"MATC", NAN, "G1\n\nG2 \nG9", 7, {"G1", "G9"}},
        {"MARE", NAN, "G1\nG9", 2, {"G2", "G4", "G5", "G6", "G7", "G8", "G10"}},
        {"STRI", NAN, "kinase", 8, {"G1"}},
        {"STRO", NAN, "kinase", 1, {"G2", "G4", "G5", "G6", "G7", "G8", "G9", "G10"}},
        {"MATC", NAN, nullptr, 0, all},
        {"STRI", NAN, "", 0, all},
        // A result of 1e30 (the missing-value mark: 1 x 1e30) or more in size is
        // missing, as a reader takes it; a gene left without a value is rejected.
        {"MULT", 1e30f, nullptr, 7, {"G2", "G8"}, 30},
        {"ADDI", 1e30f, nullptr, 9, {}, 34},
        {"ADDI", -1e30f, nullptr, 9, {}, 34},
        {"FRNA", 1e35f, nullptr, 0, all, 2},
    };
    // The pipeline is reused, so earlier steps go first. The MATC case without a list runs after
    // one with a list and keeps all nine genes, which also shows that a new step does not inherit
    // an earlier step's text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        while (pipeline.nbrsteps)
            pipeline.RemoveStep(0);
        FilterStep& s = add(c.id, c.p, c.text);
        ASSERT_EQ(pipeline.Preview(), 0);
        // G3 again: it is counted when the data is read, whatever the step does.
        EXPECT_EQ(pipeline.view->nbremptygenes, 1);
        EXPECT_EQ(s.rejected, c.rejected);
        // For MULT 1e30 the 30 comes from 34 values present less four zeros, one in G2 and three
        // in G8, which stay 0. ADDI 1e30 moves all 34 past the mark. FRNA 1e35 fills G6's two gaps
        // with a value that is itself out of range, so they are missing again and G6 lives on with
        // 1 and 3.
        EXPECT_EQ(s.outofrange, c.outofrange);
        EXPECT_EQ(ids(0), c.kept);
        // The view's total includes the empty gene, hence the 1 added to the step's own count.
        EXPECT_EQ(pipeline.view->nbrrejected, 1 + c.rejected);
    }
    // The list kinds count the list's IDs when they run.
    pipeline.RemoveStep(0);
    // The blank line is not counted but "G2 " with its trailing space is, giving 3, even though
    // that entry matched no gene in the table above.
    FilterStep& matc = add("MATC", NAN, "G1\n\nG2 \nG9");
    // Line ends of CR LF and of CR alone both close an entry, so this list counts 2.
    FilterStep& mare = add("MARE", NAN, "G1\r\nG9\r");
    // -1 means the list has not been counted yet; Preview below fills it in.
    EXPECT_EQ(matc.kind->genecount, -1);
    pipeline.Preview();
    EXPECT_EQ(matc.kind->genecount, 3);
    EXPECT_EQ(mare.kind->genecount, 2);
}

TEST_F(Filter, ValuesTheChangingKindsLeave)
{
    // Four genes chosen so that each has a different fate: A mixes a zero and a negative, B has a
    // plain mean of 2, C is a 3-4-5 triangle, and D has nothing but zeros.
    pipeline.datasetpath = put("v.csv", "ID,Description,a,b,c,d\n"
                                        "A,x,1,0,-3,NA\n"
                                        "B,y,1,2,NA,3\n"
                                        "C,z,3,4,NA,NA\n"
                                        "D,w,0,0,NA,NA\n");
    add("FLOG");
    pipeline.Preview();
    // The logarithm of 1 is 0 and stays a value, while 0 and -3 have no logarithm and become
    // missing.
    EXPECT_EQ(work(0), (std::vector<float>{0, M, M, M}));
    // The natural logarithm, taken in double and then narrowed to float, so the comparison can be
    // exact.
    EXPECT_EQ(work(1)[1], float(std::log(2.0)));
    EXPECT_EQ(ids(1), Ids{"D"});  // nothing above 0 is left

    pipeline.RemoveStep(0);
    add("AVG0");
    pipeline.Preview();
    // B's mean is (1 + 2 + 3) / 3 = 2, the missing cell not counted. The result comes from the
    // values as read and not from the logarithms FLOG left, so a Preview starts afresh.
    EXPECT_EQ(work(1), (std::vector<float>{-1, 0, M, 1}));
    pipeline.RemoveStep(0);
    add("NOR1");
    pipeline.Preview();
    // The root of 9 + 16 is 5, giving 3 / 5 and 4 / 5; missing cells add nothing to the sum and
    // stay missing.
    EXPECT_EQ(work(2), (std::vector<float>{0.6f, 0.8f, M, M}));
    EXPECT_EQ(ids(1), Ids{"D"});  // a root of 0

    // REST brings back the read values of the genes still in play only.
    pipeline.RemoveStep(0);
    // After MULT, A holds 3, 0, -9 and D holds zeros, so RLOW 0 rejects both. REST then reaches B
    // and C but not A, whose tripled values are still there to see.
    add("MULT", 3);
    add("RLOW", 0);
    add("REST");
    pipeline.Preview();
    EXPECT_EQ(work(1), (std::vector<float>{1, 2, M, 3}));
    EXPECT_EQ(work(0), (std::vector<float>{3, 0, -9, M}));
    // REST runs third and rejects nothing itself; the genes lost belong to RLOW's count.
    EXPECT_EQ(pipeline.steps[2]->rejected, 0);

    // FRVA clears equal values; a gene left with none is rejected by it.
    pipeline.RemoveStep(0);
    pipeline.RemoveStep(0);
    pipeline.RemoveStep(0);
    add("FRVA", 0);
    pipeline.Preview();
    // Both cells equal to FRVA's parameter 0 or already missing end as missing, while 1 and -3
    // keep the gene in play. D had only zeros and goes.
    EXPECT_EQ(work(0), (std::vector<float>{1, M, -3, M}));
    EXPECT_EQ(ids(1), Ids{"D"});
}

// Norm 1 and Average to 0 over the scales a data file holds (1e-30 to under
// 1e30): the right values, or a result no file holds made missing and counted
// as Add value's are.
TEST_F(Filter, NormAndAverageHoldAtEveryScale)
{
    // The wanted values are given to nine digits in double, with M marking a cell that must be
    // missing. A null warns means that no out-of-range warning may appear in the log.
    struct Case {
        const char* id;
        const char* values;
        std::vector<double> want;  // M: missing
        int outofrange;
        const char* warns = nullptr;
    } const cases[] = {
        // Squares past the float range, and among its denormals.
        {"NOR1", "2e19,3e19,1e19,NA", {0.534522484, 0.801783726, 0.267261242, M}, 0},
        {"NOR1", "3e-23,4e-23,0,NA", {0.6, 0.8, 0, M}, 0},
        {"NOR1", "9e29,-9e29,9e29,1", {0.577350269, -0.577350269, 0.577350269, 6.41500299e-31}, 0},
        {"NOR1", "1e-30,-2e-30,NA,NA", {0.447213595, -0.894427191, M, M}, 0},
        {"NOR1", "3,NA,4,0", {0.6, M, 0.8, 0}, 0},
        {"AVG0", "2e19,3e19,1e19,NA", {0, 1e19, -1e19, M}, 0},
        {"AVG0", "3e-23,4e-23,0,NA", {0.666666667e-23, 1.666666667e-23, -2.333333333e-23, M}, 0},
        // The mean 2.25e29 takes -9e29 to -1.125e30, past the missing-value mark.
        {"AVG0", "9e29,-9e29,9e29,1", {6.75e29, M, 6.75e29, -2.25e29}, 1,
         "*** Warning : Average to 0: 1 value reached 1e30 or more in size, which no data file holds (1e30 marks a "
         "missing value): it is a missing value.\n"},
        {"AVG0", "1,2,NA,3", {-1, 0, M, 1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + c.values);
        // A pipeline of its own for each row, so that neither steps nor a view carry over from the
        // row before.
        FilterPipeline p;
        p.datasetpath = put("scale.csv", std::string("ID,Description,a,b,c,d\nG1,x,") + c.values + "\nG2,y,1,2,3,4\n");
        p.AddOneFilterStep(kindindex(p, c.id));
        // Clears the log so that a warning found below can come only from this Preview.
        host.log.clear();
        ASSERT_EQ(p.Preview(), 0);
        // With no warning expected, the search is for the phrase "1e30 or more", and finding it
        // fails the check. One condition thus covers both the presence and the absence of the
        // warning.
        EXPECT_EQ(host.log.find(c.warns ? c.warns : "1e30 or more") != std::string::npos, c.warns != nullptr)
            << host.log;
        const FilterStep& s = *p.steps[0];
        EXPECT_EQ(s.rejected, 0);
        EXPECT_EQ(s.outofrange, c.outofrange);
        const float* v = p.view->genes[0].workvalues;
        // The largest wanted size in the row sets the tolerance. Cells marked M are left out,
        // since 1e30 would otherwise swell the tolerance until nearly any result passed.
        double scale = 0;
        for (double w : c.want)
            scale = w == M ? scale : std::max(scale, std::fabs(w));
        for (int e = 0; e < 4; ++e) {
            const double want = c.want[size_t(e)];
            // A missing cell must match the mark exactly. Other cells may differ by a millionth of
            // the row's largest, so 6.4e-31 beside 0.577 is in effect checked only to be close to
            // 0.
            EXPECT_NEAR(v[e], want, want == M ? 0 : 1e-6 * scale) << e;
        }
    }
}

TEST_F(Filter, PipelineCountsSavedTextAndLists)
{
    FilterStep& rlow = add("RLOW", 0);
    FilterStep& reje = add("REJE", 0);
    EXPECT_FALSE(pipeline.Current());
    ASSERT_EQ(pipeline.Preview(), 0);
    // The steps run in order and a gene counts once, for the step that drops it: RLOW takes G2,
    // G5, G8 and G10, then REJE 0 takes G6 for its missing values. With G3 that makes the 6 below,
    // and 10 - 6 = 4 kept.
    EXPECT_EQ(rlow.rejected, 4);
    EXPECT_EQ(reje.rejected, 1);
    EXPECT_EQ(pipeline.Kept(), 4);
    EXPECT_EQ(pipeline.view->nbrrejected, 6);
    EXPECT_TRUE(pipeline.CanSave());

    BHString text;
    pipeline.FilteredText(text);
    // The header, IDs and descriptions come out as they were read, quotes included, while the
    // values are rewritten with four decimals.
    EXPECT_STREQ(text.getText(), "\"Tissue\",\"Description\",\"liver\",\"brain\",\"heart\",\"lung\"\n"
                                 "G1,\"kinase alpha\",1.0000,2.0000,3.0000,4.0000\n"
                                 "G4,\"\",10.0000,10.0000,10.0000,10.0000\n"
                                 "G7,desc7,60000.0000,1.0000,1.0000,1.0000\n"
                                 "G9,desc9,100.0000,1.0000,50.0000,2.0000\n");

    EXPECT_EQ(ids(0), (Ids{"G1", "G4", "G7", "G9"}));
    const Ids rejected = ids(1);
    EXPECT_EQ(rejected.size(), 6u);
    // Rejected genes come in file order, not in the order of the steps: G2, then the empty G3.
    EXPECT_EQ(rejected[1], "G3");
    BHString copy;
    pipeline.ListText(pipeline.GeneIndexes(0), copy);
    // The copied list has ID, tab and description without the quotes. G4's empty description still
    // gets its tab, so the two columns hold.
    EXPECT_STREQ(copy.getText(), "G1\tkinase alpha\nG4\t\nG7\tdesc7\nG9\tdesc9\n");

    // Any change makes the results stale.
    add("ADDI");
    EXPECT_FALSE(pipeline.Current());
    EXPECT_FALSE(pipeline.CanSave());
    // Adding a step also wipes the counts of the steps already there back to -1, the mark for "not
    // run".
    EXPECT_EQ(rlow.rejected, -1);
}

TEST_F(Filter, AnIdHoldingACommaKeepsItsQuotes)
{
    // Without its quotes the ID would split into two cells and shift the rest of the row. The
    // -0.00001 rounds to zero at four decimals, because the gene's other value is 2, and is
    // written without a minus sign.
    pipeline.datasetpath = put("c.csv", "ID,Description,a,b\n\"AFFX-1,2\",d,-0.00001,2\nG2,e,1,NA\n");
    ASSERT_EQ(pipeline.Preview(), 0);
    BHString text;
    pipeline.FilteredText(text);
    EXPECT_STREQ(text.getText(), "ID,Description,a,b\n\"AFFX-1,2\",d,0.0000,2.0000\nG2,e,1.0000,NA\n");
}

// A filtered text that memory cut short says so, for its writers to refuse it.
TEST_F(Filter, AFilteredTextCutShortByMemoryIsMarked)
{
    ASSERT_EQ(pipeline.Preview(), 0);
    BHString text;
    // The watch must exist before the append, as it reports text lost from then on.
    const AppendWatch cut;
    // An allocator that refuses each request stands in for memory running out.
    struct None : TextAllocator {
        void* resize(void*, size_t) override { return nullptr; }
    } none;
    settextallocator(&none);
    pipeline.FilteredText(text);
    // The default allocator has to come back before the second FilteredText, which needs real
    // memory, and before the local allocator goes out of scope.
    settextallocator(nullptr);
    EXPECT_TRUE(cut.lost());
    BHString whole;
    // A new watch, so that the loss seen above does not count against the complete text.
    const AppendWatch watch;
    pipeline.FilteredText(whole);
    EXPECT_FALSE(watch.lost());
    // One header line and nine genes, as no step has rejected any.
    EXPECT_EQ(std::count(whole.getText(), whole.getText() + whole.length(), '\n'), 10);
}

TEST_F(Filter, APipelineThatRejectsEveryGeneCannotBeSaved)
{
    add("FRNA", 0);
    add("FLOG");
    add("FOLA", 1);
    add("SIGN", 1);
    ASSERT_EQ(pipeline.Preview(), 0);
    std::vector<int> counts;
    for (int i = 0; i < pipeline.nbrsteps; ++i)
        counts.push_back(pipeline.steps[i]->rejected);
    // FRNA fills G6's gaps with 0 and drops nothing. FLOG drops the all-negative G5. FOLA 1 then
    // drops G2 (ln 5 - ln 2 = 0.92), G4, G8 and G10, while G6 passes with ln 3 - ln 1 = 1.10. The
    // four left, G1, G6, G7 and G9, have no negative logarithm, so SIGN 1 drops them all.
    EXPECT_EQ(counts, (std::vector<int>{0, 1, 4, 4}));
    EXPECT_EQ(pipeline.Kept(), 0);
    EXPECT_EQ(pipeline.view->nbrrejected, 10);
    EXPECT_FALSE(pipeline.CanSave());
}

TEST_F(Filter, LimitsAndUnreadableData)
{
    // Fills the pipeline exactly to its limit; the next step is refused with a message and return
    // value 1.
    for (int i = 0; i < FilterPipeline::kMaxSteps; ++i)
        add("ADDI");
    EXPECT_EQ(pipeline.AddOneFilterStep(0), 1);
    EXPECT_EQ(messages(), std::vector<std::string>{"Too many filtering steps"});

    FilterPipeline missing;
    missing.datasetpath = dir + "none.csv";
    // Preview gives 1 when the data cannot be opened, and the pipeline does not pass as current
    // afterwards.
    EXPECT_EQ(missing.Preview(), 1);
    EXPECT_FALSE(missing.Current());
    EXPECT_EQ(messages().back(), "Could not open " + dir + "none.csv for reading");

    FilterPipeline one;
    // A dataset with a single value column is refused before the steps, so the count stays at -1.
    one.datasetpath = put("one.csv", "ID,Description,a\nA,x,1\n");
    one.AddOneFilterStep(0);
    EXPECT_EQ(one.Preview(), 1);
    EXPECT_EQ(one.steps[0]->rejected, -1);  // no step ran
}

TEST_F(Filter, ParameterAnswers)
{
    FilterPipeline p;
    // A refused answer leaves the default, 2 for MULT, SIGN and REJE, and says why; an empty
    // answer leaves it silently. A decimal comma is read as a point, and 1e39, past the float
    // range, is held at FLT_MAX. "2e1" passes as a whole number because its value, 20, is whole.
    struct Case {
        const char* id;
        const char* answer;
        float expected;
        const char* said;  // null: nothing said
    } cases[] = {
        {"MULT", "2.5", 2.5f, nullptr},   {"MULT", "abc", 2, "Value must be a number"},
        {"MULT", "2,5", 2.5f, nullptr},   {"MULT", "1.2.3", 2, "Value must be a number"},
        {"MULT", "", 2, nullptr},         {"FLOW", "4.5e-7", 4.5e-7f, nullptr},
        {"FHIG", "1e39", FLT_MAX, nullptr}, {"FLOW", "-1e39", -FLT_MAX, nullptr},
        {"FHIG", "2e4", 2e4f, nullptr},   {"SIGN", "2.5", 2, "Value must be a whole number"},
        {"SIGN", "2e1", 20, nullptr},
        {"SIGN", "0", 2, "Value must be greater than 0"}, {"SIGN", "3", 3, nullptr},
        {"REJE", "-1", 2, "Value can not be negative"},   {"REJE", "0", 0, nullptr},
        {"RLOW", " 4 ", 4, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + c.answer);
        host.asked.clear();
        FilterClass k;
        // Edits a copy, so the kinds table keeps its defaults for the cases that follow.
        k = *p.kinds[kindindex(p, c.id)];
        host.textanswers.push_back(c.answer);
        k.EditFilter();
        EXPECT_EQ(k.param0, c.expected);
        EXPECT_EQ(messages(), c.said ? std::vector<std::string>{c.said} : std::vector<std::string>{});
    }
    // The pattern kinds take the answer as the pattern; a cancel keeps it.
    FilterClass s;
    s = *p.kinds[kindindex(p, "STRI")];
    host.textanswers.push_back("50% kinase");
    s.EditFilter();
    ASSERT_TRUE(s.text);
    EXPECT_STREQ(s.text->getText(), "50% kinase");
    // No answer is queued this time, which acts as a cancel.
    s.EditFilter();
    EXPECT_STREQ(s.text->getText(), "50% kinase");
}

// Filtered again, a filtered file reads whole: every cell a value or a
// missing one, none that a reader cannot take, whatever the steps reached.
TEST_F(Filter, AFilteredFileReadsBackCellForCell)
{
    // Row A is lost whole when multiplied by 1e30 or more. Row B has a zero and small fractions,
    // so it survives with a mix of held and missing cells: times 1.5e30, 0.25 becomes 3.75e29 and
    // stays, but -0.75 becomes -1.125e30 and does not.
    const std::string values = "ID,Description,a,b,c,d,e,f,g,h\n"
                               "A,x,1,2,3,4,5,6,7,8\n"
                               "B,y,0,0.25,-0.5,0.001,NA,-0.75,0.125,0.5\n";
    struct Case {
        const char* id;
        float p;
        bool beyond;  // a working value no file holds, put there after the steps
    } const cases[] = {
        {"MULT", 1e30f, false}, {"MULT", 1e38f, false}, {"MULT", 1.5e30f, false},
        {"ADDI", 9.9e29f, false}, {"ADDI", 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + std::to_string(c.p));
        FilterPipeline first;
        first.datasetpath = put("in.csv", values);
        first.AddOneFilterStep(kindindex(first, c.id));
        first.steps[0]->kind->param0 = c.p;
        ASSERT_EQ(first.Preview(), 0);
        if (c.beyond) {
            // Writes straight into the working values, going round the check the steps make, so
            // that the writer alone must turn these into missing cells.
            first.view->genes[0].workvalues[0] = INFINITY;
            first.view->genes[1].workvalues[1] = -1e31f;
        }
        BHString text;
        first.FilteredText(text);
        FilterPipeline again;
        again.datasetpath = put("out.csv", text.getText() ? text.getText() : "");
        ASSERT_EQ(again.ReadDataset(), 0);
        EXPECT_EQ(again.view->counts.unreadable, 0u) << text.getText();
        // Every kept gene comes back, each cell the value written or missing.
        std::vector<const DatasetGene*> kept;
        for (const DatasetGene& g : first.view->genes)
            if (g.stillvalid)
                kept.push_back(&g);
        // The file holds just the kept genes, in order, so kept[g] and the gene at g in the new
        // view are the same gene.
        ASSERT_EQ(size_t(again.view->nbrgenes), kept.size());
        for (size_t g = 0; g < kept.size(); ++g)
            for (int e = 0; e < 8; ++e) {
                const float v = kept[g]->workvalues[e];
                char written[72];
                // A largest value of 1 asks for plain four decimals, as these genes are not in the
                // small-value range.
                FormatFilterValue(v, 1, written);
                // The comparison is with the written text read back, not with v, since four
                // decimals round it. M itself, infinity and -1e31 all fail the size test and must
                // read as missing.
                const float expect = std::fabs(v) < M ? strtof(written, nullptr) : M;
                EXPECT_EQ(again.view->genes[g].readvalues[e], expect) << g << " " << e;
            }
    }
}

TEST_F(Filter, ValuesAreWrittenAsPrintfWritesThemWithoutANegativeZero)
{
    // A fixed seed, so a failing value turns up again on the next run.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> any(-70000, 70000);
    char mine[72], theirs[72];
    std::vector<float> values = {0.0f, -0.0f, -0.00004f, 0.00005f, 1.00005f, 2.5f, 1e12f, -3e20f, 0.12345f};
    // Odd turns span the full range up to 70000 in size, even turns stay within 1, where the
    // rounding of the four decimals matters most.
    for (int i = 0; i < 20000; ++i)
        values.push_back(i % 2 ? any(random) : any(random) / 70000.0f);
    for (float v : values) {
        FormatFilterValue(v, 70000, mine);
        snprintf(theirs, sizeof theirs, "%.4f", double(v));
        // The one agreed difference from printf: a negative value that rounds to zero loses its
        // sign.
        if (!strcmp(theirs, "-0.0000"))
            strcpy(theirs, "0.0000");
        ASSERT_STREQ(mine, theirs) << v;
    }
}

// A gene whose values all lie below 0.1 in size keeps four significant
// digits of each, with the fewest decimals that do, four at the least; in a
// gene of larger values four decimals hold.
TEST_F(Filter, SmallValuesKeepFourSignificantDigits)
{
    // The largest size in the gene picks the rule, and the limit is strict: 1.2e-7 beside 7e-5
    // gets eight decimals, but beside 0.1 it becomes 0.0000. Trailing zeros are dropped down to
    // four decimals, so 1.200e-7 ends at 0.00000012, while 0.0099996 rounds up to 0.0100.
    struct Case {
        float v, largest;
        const char* text;
    } const cases[] = {
        {1.2e-7f, 7e-5f, "0.00000012"},
        {1.234e-7f, 7e-5f, "0.0000001234"},
        {-7e-5f, 7e-5f, "-0.00007"},
        {0.0523f, 0.0523f, "0.0523"},
        {0.05234f, 0.05234f, "0.05234"},
        {0.0099996f, 0.05f, "0.0100"},
        {0.09996f, 0.09996f, "0.09996"},
        {0.099996f, 0.099996f, "0.1000"},
        {0.015625f, 0.05f, "0.01562"},  // a tie, rounded to even as printf does
        {-3.456e-20f, 1e-19f, "-0.00000000000000000003456"},
        {1e-30f, 1e-30f, "0.000000000000000000000000000001"},
        {std::numeric_limits<float>::denorm_min(), 1e-45f,
         "0.000000000000000000000000000000000000000000001401"},
        {-0.0f, 0.01f, "0.0000"},
        {1.2e-7f, 0.1f, "0.0000"},
        {0.05234f, 0.5f, "0.0523"},
    };
    char mine[72];
    for (const Case& c : cases) {
        // The return value is the length of the text without its end mark.
        const int length = FormatFilterValue(c.v, c.largest, mine);
        EXPECT_STREQ(mine, c.text);
        EXPECT_EQ(length, int(strlen(c.text))) << c.text;
    }
    // Every size from the smallest float up to 0.1, and binary fractions
    // whose fifth digit is a tie: read back, the four-digit rounding.
    std::mt19937 random(11);
    // The lowest exponent reaches under half the smallest float, so a few values turn into 0; the
    // loop below skips those.
    std::uniform_real_distribution<double> exponent(-45.8, -1);
    std::vector<float> values;
    for (int i = 0; i < 20000; ++i)
        values.push_back(float((i % 2 ? -1 : 1) * std::pow(10.0, exponent(random))));
    // An odd number over a power of two is exact in a float. 1/64 = 0.015625 has its fifth
    // significant digit on a tie, which random values would hardly ever hit. Quotients of 0.1 or
    // more are skipped below.
    for (int k = 4; k < 40; ++k)
        for (int odd = 1; odd < 64; odd += 2)
            values.push_back(std::ldexp(float(odd), -k));
    for (float v : values) {
        if (v == 0 || std::fabs(v) >= 0.1f)
            continue;
        char four[32], printed[72];
        const int length = FormatFilterValue(v, std::fabs(v), mine);
        ASSERT_EQ(length, int(strlen(mine)));
        snprintf(four, sizeof four, "%.3e", double(v));
        // "%.3e" gives four significant digits, so equal numbers here mean that none of the four
        // was lost and no further digit was added.
        ASSERT_EQ(c_strtod(mine, nullptr), c_strtod(four, nullptr)) << mine << " " << four;
        const int decimals = int(strlen(strchr(mine, '.') + 1));
        ASSERT_GE(decimals, 4) << mine;
        snprintf(printed, sizeof printed, "%.*f", decimals, double(v));
        // Equality as numbers is not enough: the text must also be what printf gives with that
        // many decimals.
        ASSERT_STREQ(mine, printed);
        // Above four decimals, one fewer must change the number, which proves the count is the
        // smallest that works. For 1.2e-7, seven decimals would give 0.0000001. At four there is
        // nothing to test, as that is the floor.
        if (decimals > 4) {
            snprintf(printed, sizeof printed, "%.*f", decimals - 1, double(v));
            ASSERT_NE(c_strtod(printed, nullptr), c_strtod(four, nullptr)) << mine << " could be " << printed;
        }
    }
}

// --- scenarios ---

class Scenario : public Filter {
protected:
    Scenario() { folder("Filter"); }
    std::string scenarios() const { return dir + "Filter/"; }
    // The result lives in the read member, so a second call replaces it and leaves an earlier
    // reference dangling.
    const FilterDirProjectMember& header(const std::string& path)
    {
        read = std::make_unique<FilterDirProjectMember>();
        EXPECT_TRUE(ReadFilterHeader(path.c_str(), *read)) << path;
        return *read;
    }
    std::unique_ptr<FilterDirProjectMember> read;
};

TEST_F(Scenario, WritesTheFirstFreeNumberAndLoadsBack)
{
    put("Filter/Filter0.fil", "x");
    put("Filter/Filter2.fil", "x");
    add("FLOG");
    add("RLOW", 0);
    add("MATC", NAN, "G1\nG2");
    ASSERT_EQ(pipeline.SaveFilter(scenarios(), "My filter", "My description", 127), 0);
    // Sections are numbered from 0 in step order. A step with a text gets a further BHStr section
    // straight after its own; the first two steps have none.
    EXPECT_EQ(slurp(scenarios() + "Filter1.fil"), "<FilterParameter>\nName=My filter\nDescription=My description\n"
                                                   "Color=127\nSteps=3\n</FilterParameter>\n"
                                                   "<FilterStep0>\nfilterID=1179406151\nParam0=0.000\nParam1=0.000\n"
                                                   "</FilterStep0>\n"
                                                   "<FilterStep1>\nfilterID=1380732759\nParam0=0.000\nParam1=0.000\n"
                                                   "</FilterStep1>\n"
                                                   "<FilterStep2>\nfilterID=1296127043\nParam0=0.000\nParam1=0.000\n"
                                                   "</FilterStep2>\n"
                                                   "<FilterStep2BHStr>\nG1\nG2\n</FilterStep2BHStr>\n");
    FilterPipeline loaded;
    const FilterDirProjectMember& m = header(scenarios() + "Filter1.fil");
    EXPECT_EQ(m.filtername, "My filter");
    EXPECT_EQ(m.description, "My description");
    EXPECT_EQ(m.steps, 3);
    int added = 0;
    bool whole = false;
    // The two optional outputs tell how many steps were added and whether the whole scenario went
    // in.
    ASSERT_EQ(loaded.AddOneFilterUser((scenarios() + "Filter1.fil").c_str(), &added, &whole), 0);
    EXPECT_EQ(added, 3);
    EXPECT_TRUE(whole);
    ASSERT_EQ(loaded.nbrsteps, 3);
    EXPECT_STREQ(loaded.steps[0]->kind->IdText(), "FLOG");
    EXPECT_STREQ(loaded.steps[2]->kind->IdText(), "MATC");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(loaded.steps[i]->kind->colour, 127u);
    EXPECT_STREQ(loaded.steps[2]->kind->text->getText(), "G1\nG2");
    // The file stores no kind name, only the filterID, so the name has to come from the kind found
    // by that number.
    EXPECT_STREQ(loaded.steps[1]->kind->name, "Low-Pass Reject");
}

TEST_F(Scenario, TextsAndParametersRoundTrip)
{
    // The percent sign must pass through saving and loading as plain text, and the semicolon
    // opening the next list must stay part of its first entry.
    add("STRI", NAN, "50% up");
    add("MATC", NAN, ";G1\nG2");
    add("ADDI", 0.0004f);
    add("MULT", 1.25f);
    ASSERT_EQ(pipeline.SaveFilter(scenarios(), "n", "d", 5), 0);
    const std::string path = scenarios() + "Filter0.fil";
    // Three decimals would turn 0.0004 into 0.000, so more digits are written when a value needs
    // them; 1.25 is exact as 1.250. Both must load as the same float, bit for bit in value.
    EXPECT_NE(slurp(path).find("Param0=0.00039999999\n"), std::string::npos);
    EXPECT_NE(slurp(path).find("Param0=1.250\n"), std::string::npos);
    FilterPipeline loaded;
    loaded.AddOneFilterUser(path.c_str());
    ASSERT_EQ(loaded.nbrsteps, 4);
    EXPECT_STREQ(loaded.steps[0]->kind->text->getText(), "50% up");
    EXPECT_STREQ(loaded.steps[1]->kind->text->getText(), ";G1\nG2");
    EXPECT_EQ(loaded.steps[2]->kind->param0, 0.0004f);
    EXPECT_EQ(loaded.steps[3]->kind->param0, 1.25f);
}

TEST_F(Scenario, LoadingIntoAFullPipelineAndDamagedFiles)
{
    add("FLOG");
    add("RLOW", 0);
    add("SIGN", 2);
    ASSERT_EQ(pipeline.SaveFilter(scenarios(), "n", "d", 5), 0);
    const std::string path = scenarios() + "Filter0.fil";
    FilterPipeline full;
    // 127 steps leave one place. The scenario's first step takes it and the other two each bring
    // the message, so the pipeline ends at 128 and the scenario is not whole.
    for (int i = 0; i < 127; ++i)
        full.AddOneFilterStep(0);
    bool whole = true;
    full.AddOneFilterUser(path.c_str(), nullptr, &whole);
    EXPECT_EQ(full.nbrsteps, 128);
    EXPECT_FALSE(whole);
    EXPECT_EQ(messages(), (std::vector<std::string>{"Too many filtering steps", "Too many filtering steps"}));

    // A damaged scenario is refused whole: nothing is added, and the message
    // names the file, the section and the fault.
    add("MATC", NAN, "G1");
    add("REJE", 2);
    ASSERT_EQ(pipeline.SaveFilter(scenarios(), "n", "d", 5), 0);
    // The pipeline now has five steps and goes to the next free number. Here step 3 is MATC with
    // its list and step 4 is REJE with parameter 2.
    const std::string five = scenarios() + "Filter1.fil";
    struct Case {
        // Replaces one stretch of a good file. The Param0=abc case carries the closing tag in its
        // search text, because the parameter lines alone would match step 0 first. 1e308 is a fine
        // double but has no finite float.
        std::string file, from, to, said;
    } cases[] = {
        {path, "<FilterStep1>", "<FilterStepX>", "section FilterStep1: missing or not closed"},
        {path, "filterID=1380732759", "filterID=12", "section FilterStep1: filterID \"12\" names no filter kind"},
        {path, "filterID=1380732759", "", "section FilterStep1: filterID missing"},
        {path, "filterID=1380732759", "filterID=", "section FilterStep1: filterID \"\" names no filter kind"},
        {path, "Steps=3", "Steps=abc", "section FilterParameter: Steps \"abc\" is not a whole number from 0 to 128"},
        {path, "Steps=3", "Steps=-1", "section FilterParameter: Steps \"-1\" is not a whole number"},
        {path, "Steps=3", "Steps=", "section FilterParameter: Steps \"\" is not a whole number"},
        {path, "Steps=3", "Steps=2", "section FilterStep2: more step sections than Steps=2"},
        {path, "Param0=0.000\nParam1=0.000\n</FilterStep1>", "Param0=abc\nParam1=0.000\n</FilterStep1>",
         "section FilterStep1: Param0 \"abc\" is not a finite number"},
        {five, "<FilterStep3BHStr>", "<FilterStep3Gone>", "section FilterStep3BHStr: the gene list is missing"},
        {five, "Param0=2.000", "Param0=inf", "section FilterStep4: Param0 \"inf\" is not a finite number"},
        {five, "Param0=2.000", "Param0=nan", "section FilterStep4: Param0 \"nan\" is not a finite number"},
        {five, "Param0=2.000", "Param0=1e308", "section FilterStep4: Param0 \"1e308\" is not a finite number"},
        {five, "Param0=2.000", "Param0=-1", "section FilterStep4: Param0 -1 is out of range for Reject NAs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        std::string text = slurp(c.file);
        // In the five-step file the last match is wanted: SIGN in step 2 also has Param0=2.000,
        // and the cases mean REJE in step 4.
        const size_t at = c.file == path ? text.find(c.from) : text.rfind(c.from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, c.from.size(), c.to);
        const std::string damaged = put("Filter/damaged.fil", text);
        host.asked.clear();
        FilterPipeline p;
        // Starts at -1 so that the 0 checked below must have been set by the call.
        int added = -1;
        EXPECT_EQ(p.AddOneFilterUser(damaged.c_str(), &added, &whole), 1);
        EXPECT_FALSE(whole);
        EXPECT_EQ(added, 0);
        EXPECT_EQ(p.nbrsteps, 0);
        ASSERT_EQ(messages().size(), 1u);
        // Only the start of the message is compared, so a case may give the fault without its full
        // wording.
        EXPECT_EQ(messages()[0].rfind("Can't decode " + damaged + " (" + c.said, 0), 0u) << messages()[0];
    }
    host.asked.clear();
    FilterPipeline p;
    EXPECT_EQ(p.AddOneFilterUser((dir + "gone.fil").c_str()), 1);
    EXPECT_EQ(messages(), std::vector<std::string>{"Can't open " + dir + "gone.fil for reading."});
}

// Every line end the dataset reader takes: the scenario reads the same.
TEST_F(Scenario, CrAndCrLfLineEndsReadAsLf)
{
    add("MATC", NAN, "G1\nG2");
    add("REJE", 3);
    ASSERT_EQ(pipeline.SaveFilter(scenarios(), "n", "d", 5), 0);
    const std::string lf = slurp(scenarios() + "Filter0.fil");
    for (const char* end : {"\r", "\r\n"}) {
        SCOPED_TRACE(end == std::string("\r") ? "CR" : "CR LF");
        std::string text;
        // Turns each LF into the line end under test and copies all other characters as they are.
        for (char c : lf)
            text += c == '\n' ? std::string(end) : std::string(1, c);
        const std::string path = put("Filter/ends.fil", text);
        FilterDirProjectMember m;
        ASSERT_TRUE(ReadFilterHeader(path.c_str(), m));
        EXPECT_EQ(m.filtername, "n");
        EXPECT_EQ(m.steps, 2);
        FilterPipeline p;
        bool whole = false;
        ASSERT_EQ(p.AddOneFilterUser(path.c_str(), nullptr, &whole), 0) << ::testing::PrintToString(messages());
        EXPECT_TRUE(whole);
        ASSERT_EQ(p.nbrsteps, 2);
        // The list comes back with LF between its entries whichever line end the file used.
        EXPECT_STREQ(p.steps[0]->kind->text->getText(), "G1\nG2");
        EXPECT_EQ(p.steps[1]->kind->param0, 3.0f);
        // Renamed as the window's edit does, it keeps its steps.
        ASSERT_EQ(FilterPipeline::RewriteFilterHeader(path.c_str(), "renamed", "d", 5, 2), 1);
        FilterPipeline again;
        ASSERT_EQ(again.AddOneFilterUser(path.c_str()), 0);
        EXPECT_EQ(again.nbrsteps, 2);
        ASSERT_TRUE(ReadFilterHeader(path.c_str(), m));
        EXPECT_EQ(m.filtername, "renamed");
    }
}

// A gene list step without its list would be read back as a damaged file.
TEST_F(Scenario, AGeneListStepWithoutAListIsNotSaved)
{
    add("MARE");
    // The step has neither been given a text nor run. The save is refused before a file is made,
    // and the message counts steps from 1, unlike the section names.
    EXPECT_EQ(pipeline.SaveFilter(scenarios(), "n", "d", 5), 1);
    EXPECT_FALSE(std::filesystem::exists(scenarios() + "Filter0.fil"));
    EXPECT_EQ(messages(), std::vector<std::string>{"Step 1 (Gene List Rejecter) has no gene list: give it one before "
                                                   "saving the filter."});
}

TEST_F(Scenario, RenamingKeepsTheStepsByteForByte)
{
    add("MATC", NAN, "G1\nG2");
    add("FOLA", 3);
    ASSERT_EQ(pipeline.SaveFilter(scenarios(), "old", "old description", 5), 0);
    const std::string path = scenarios() + "Filter0.fil";
    const std::string before = slurp(path);
    // Everything after the header, found by skipping the 19 characters of the closing tag and its
    // LF.
    const std::string steps = before.substr(before.find("</FilterParameter>\n") + 19);
    ASSERT_EQ(FilterPipeline::RewriteFilterHeader(path.c_str(), "new", "new description", 65280, 2), 1);
    EXPECT_EQ(slurp(path), "<FilterParameter>\nName=new\nDescription=new description\nColor=65280\nSteps=2\n"
                           "</FilterParameter>\n" +
                               steps);

    // A damaged header leaves the file as it was.
    for (const std::string& text : {std::string("<FilterParameter>\nName=a\n"),
                                    std::string("<FilterParameter>\nName=a\n</FilterParameter>"),
                                    std::string("<FilterParameter>\nName=a\n</FilterParameter>\n\r\n")}) {
        const std::string damaged = put("Filter/damaged.fil", text);
        EXPECT_EQ(FilterPipeline::RewriteFilterHeader(damaged.c_str(), "n", "d", 1, 0), 0);
        EXPECT_EQ(slurp(damaged), text);
    }
    EXPECT_EQ(messages(), (std::vector<std::string>{"Internal Error (FD-AC0)", "Internal Error (FD-AC1)",
                                                    "Internal Error (FD-AC2)"}));
}

TEST_F(Scenario, TheListerShowsOnlyScenarios)
{
    add("FLOG");
    pipeline.SaveFilter(scenarios(), "first", "one", 5);
    pipeline.SaveFilter(scenarios(), "second", "two", 6);
    // Each extra entry meets one condition and fails another: the text file has a proper header
    // but the wrong extension, bare.fil has the extension but no scenario header, and sub.fil is a
    // folder.
    put("Filter/notes.txt", "<FilterParameter>\nName=x\n</FilterParameter>\n");
    put("Filter/bare.fil", "<Other>\n</Other>\n");
    folder("Filter/sub.fil");
    FilterBHDirProjectExplorer lister(scenarios().c_str(), nullptr);
    lister.AllocateAndCompute();
    ASSERT_EQ(lister.nbrvisiblefiles, 2);
    EXPECT_EQ(lister.Scenario(0)->filtername, "first");
    EXPECT_EQ(lister.Scenario(1)->filtername, "second");
    EXPECT_EQ(lister.Scenario(1)->colour, 6u);
    EXPECT_EQ(lister.Scenario(1)->steps, 1);
    // An index past the last scenario gives null.
    EXPECT_EQ(lister.Scenario(2), nullptr);
}

TEST_F(Scenario, SavingNeverWritesOverAFileAndSaysWhenItCannot)
{
    add("FLOG");
    put("Filter/Filter0.fil", "");
    // With no permissions the file exists but an ordinary user cannot open it. A search for a free
    // number that took "cannot open" for "not there" would choose 0 and fail or overwrite.
    chmod((scenarios() + "Filter0.fil").c_str(), 0);
    ASSERT_EQ(pipeline.SaveFilter(scenarios(), "n", "d", 5), 0);
    // Permissions come back so that slurp can read the file and show it is still empty.
    chmod((scenarios() + "Filter0.fil").c_str(), 0644);
    EXPECT_EQ(slurp(scenarios() + "Filter0.fil"), "");
    EXPECT_NE(slurp(scenarios() + "Filter1.fil"), "");
    EXPECT_EQ(pipeline.SaveFilter(dir + "nowhere/", "n", "d", 5), 1);
    EXPECT_EQ(messages(), std::vector<std::string>{"Can't open " + dir + "nowhere/Filter0.fil for writing."});
}

} // namespace
