// The class-marker mode's parameters, gene filter and class tables.
#include "cmfixture.h"

#include "classmarker/cmparams.h"
#include "classmarker/cmrun.h"
#include "classmarker/cmwindow.h"
#include "classmarker/ks3instance.h"
#include "engine/bhstring.h"
#include "engine/callbacks.h"
#include "engine/ks3main.h"
#include "support/textfile.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace {


// Fixture over the engine's global parameters. Each test starts from cmresetparams with
// paramfilename naming a file in the home directory, so HOME must be set. A test then fills the
// globals, loads readings into inst and checks the globals, objdata or the host's log and
// messages.
class CMPrepare : public CMTest {
protected:
    CMPrepare()
    {
        cmresetparams();
        path = std::string(getenv("HOME")) + "/bchipprm.txt";
        paramfilename = path;
    }
    // The parameters and switches are globals that outlive the test object, so they are put back
    // here; otherwise a ceiling of -1 set by one test would reach the next one in the same
    // process.
    ~CMPrepare() override
    {
        paramfilename.clear();
        cmresetparams();
        resetswitches();
    }

    // Genes as rows of readings, samples named by `names`.
    void readings(const std::vector<std::vector<float>>& rows, const std::vector<std::string>& names)
    {
        // A fatal assertion in a void helper returns from the helper only. When the readings can't
        // be put, the failure is recorded and the object count is not set, but the calling test
        // goes on.
        ASSERT_TRUE(putreadings(rows, names));
        inst.setobjcount(uint32_t(rows.size()));
    }

    // The filter wide open: only the codes asked for by a test apply.
    static void openfilter()
    {
        // With the log off and limits of a million either way, the small readings used here pass
        // unclipped, negative ones included. cmallownas is not set here: a test that depends on it
        // sets it itself.
        cmlogfirst = 0;
        valceiling = 1e6f;
        valfloor = -1e6f;
        valmindiff = 1e-10f;
        valminratio = 0.0f;
    }

    // Kept beside paramfilename so that a test can write, read and delete its expectations on the
    // very file the engine uses.
    std::string path;
    ks3instance inst;
};

TEST_F(CMPrepare, ParameterFileReadsBackAndKeepsItsOrder)
{
    {
        // The inner block closes the stream, and so writes the text out, before the parameters are
        // loaded. One line has no known key and one is a comment, to show that saving keeps both.
        std::ofstream f(path);
        f << "PARcmmarksperclass 35\nPARvalfloor 0\nno-blank-line\n;Comment line\nPARcmdokNNclassif Yes\n";
    }
    // The result 1 means that the open goes on; a cancelled one gives 2, as
    // CancelledAnalysisChoiceCancelsTheOpen shows.
    ASSERT_EQ(inst.loadsaveparams(0), 1);
    EXPECT_EQ(markersperclass, 35u);
    EXPECT_EQ(dokNN, 1);
    ASSERT_TRUE(inst.saveparamfile());
    // A search with rfind from position 0 can match at the very start only, so the check below is
    // a prefix test. Of the file's five lines only the floor's differs: 0 went in and 1e-05 comes
    // out.
    const std::string text = kvtest::readtext(path);
    // The file's own lines stay where they were, with the values now set;
    // the keys it lacked follow, each with its comment line, in table order.
    EXPECT_EQ(text.rfind("PARcmmarksperclass 35\nPARvalfloor 1e-05\nno-blank-line\n;Comment line\n"
                         "PARcmdokNNclassif Yes\n",
                         0),
              0u)
        << "floor 0 with the log on\n"
        << text;
    EXPECT_NE(text.find(";Type of data analysis\nPARanalysistype Clustering\n"), std::string::npos);
    // Each search starts just after the previous match, so the loop checks order as well as
    // presence: a comment line written too early is not found from here.
    size_t at = 0;
    for (const char* c : {";Log CM values", ";Reading ceiling", ";Reading min diff", ";Reading min ratio",
                          ";Normalize for view", ";Min markers per class", ";Allow multi-class markers"}) {
        const size_t next = text.find(std::string(c) + "\nPAR", at);
        ASSERT_NE(next, std::string::npos) << c;
        at = next + 1;
    }
    // It reads back to the same values.
    markersperclass = 1, dokNN = 0, valfloor = 3;
    // The three globals were just given other values (1, 0 and 3), so the expected ones can only
    // come from the file.
    cmloadparams(path);
    EXPECT_EQ(markersperclass, 35u);
    EXPECT_EQ(dokNN, 1);
    EXPECT_FLOAT_EQ(valfloor, 1e-5f);

    // With the log off, a floor of 0.005 has to be written with its three decimals, since two
    // would not read back as the same value. This time the text goes to a string and not to the
    // file.
    cmlogfirst = 0, valfloor = 0.005f;
    BHString out;
    ASSERT_TRUE(cmsaveparams(out));
    EXPECT_NE(std::string(out.getText()).find("PARvalfloor 0.005\n"), std::string::npos);
}

// The thresholds the desktop writes back (after the editor, after a run)
// read back as the values given: two decimals (or, for a small floor, two
// digits) where those lose nothing, else as many digits as it takes; past
// single precision, the largest float.
TEST_F(CMPrepare, ThresholdsReadBackAsGiven)
{
    // FLT_MAX written out in full with two decimals, the form expected when a typed value such as
    // 1e39 is beyond a float.
    const std::string fmax = "340282346638528859811704183484516925440.00";
    // The written text is the shortest step that loses nothing. 13.456 with two decimals would be
    // 13.46, so it gets six. 4.5e-7 with six decimals would be 0, so it gets nine digits and an
    // exponent, 4.49999987e-07. The floor, number 26, may use two digits instead and gives
    // 4.5e-07. 16000 keeps its two decimals.
    const struct {
        int number;
        const char* typed;
        float value;
        std::string written;
    } cases[] = {
        {25, "13.456", 13.456f, "13.456000"},
        {26, "3.14159", 3.14159f, "3.141590"},
        {27, "1.2345", 1.2345f, "1.234500"},
        {28, "1.1234", 1.1234f, "1.123400"},
        {25, "4.5e-5", 4.5e-5f, "0.000045"},
        {25, "4.5e-7", 4.5e-7f, "4.49999987e-07"},
        {26, "4.5e-7", 4.5e-7f, "4.5e-07"},
        {27, "0.001", 0.001f, "0.001000"},
        {26, "0.001", 0.001f, "0.001"},
        // Ordinary values keep the bytes they had.
        {25, "16000", 16000.0f, "16000.00"},
        {28, "0.5", 0.5f, "0.50"},
        {26, "0.005", 0.005f, "0.005"},
        {26, "-20", -20.0f, "-20.00"},
        {25, "3e38", 3e38f, "300000000549775575777803994281145270272.00"},
        {26, "3e38", 3e38f, "300000000549775575777803994281145270272.00"},
        {25, "1e-23", 1e-23f, "1e-23"},
        {26, "1e-23", 1e-23f, "1e-23"},
        {25, "1e39", FLT_MAX, fmax},
        {26, "-1e39", -FLT_MAX, "-" + fmax},
    };
    // Finds a parameter's key by its number. The table ends at the first negative number, and a
    // number it lacks gives an empty key.
    const auto key = [](int number) {
        for (const paramdefstr* d = cmfilterparamdef; d->number >= 0; ++d)
            if (d->number == number)
                return std::string(d->key);
        return std::string();
    };
    // Indexed by number less 25, so the order must follow the parameter numbers 25 to 28: number
    // 26, the floor, is entry 1.
    float* const global[] = {&valceiling, &valfloor, &valmindiff, &valminratio};
    // Each value is tried by both ways in: read from the file, and typed in the editor after a
    // file without that key was loaded.
    for (const bool editor : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.typed) + (editor ? " typed in the editor" : " read from the file"));
            // The stream is a temporary, closed at the end of this statement, so the file is
            // complete before it is loaded. The log is off because with it on a floor of 0 is
            // replaced, as the first test shows, and this table has floors of -20 and below.
            std::ofstream(path) << "PARcmlogfirst No\n" << (editor ? "" : key(c.number) + " " + c.typed + "\n");
            cmloadparams(path);
            if (editor) {
                ASSERT_EQ(cmparamentry(c.number, c.typed, 0), nullptr);
            }
            // Compared exactly and not nearly: a value that comes back one float step away is a
            // failure here.
            ASSERT_EQ(*global[c.number - 25], c.value);
            // After a run, as after the editor, the desktop writes the file again.
            inst.updatecmparams();
            // The key is looked for after a line break, which works because the file's first line
            // is another key's. The break after the value makes sure no further digits follow.
            const std::string text = kvtest::readtext(path);
            EXPECT_NE(text.find("\n" + key(c.number) + " " + c.written + "\n"), std::string::npos) << text;
            *global[c.number - 25] = 7;
            // The global was just set to 7, which no case uses, so the load has to bring the value
            // back.
            cmloadparams(path);
            EXPECT_EQ(*global[c.number - 25], c.value);
        }
    }
    // The log has gathered the messages of the whole loop; this one comes from the ceiling typed
    // as 1e39.
    EXPECT_NE(host.log.find("PARvalceiling 1e39 is past single precision: taken as 3.40282347e+38"),
              std::string::npos);
    // Not a number: refused, the default kept.
    std::ofstream(path) << "PARvalceiling nan\n";
    cmloadparams(path);
    EXPECT_EQ(valceiling, 16000.0f);
    EXPECT_NE(host.log.find("PARvalceiling nan: Must be a number. The default 16000 is used."), std::string::npos);
}

// The log's lines of the filter say each threshold's value: ordinary ones
// as they always read, a concentration's floor and the float limit with
// their digits and exponent, never a rounding to 0 or 39 digits.
TEST_F(CMPrepare, TheLogSaysEveryThreshold)
{
    // Three decimals would show 1.7e-6 as 0.000, so such a value is given with its own digits and
    // an exponent, while 0.1 stays 0.100. The exponent is written short, e-6, unlike the e-07 of
    // the parameter file.
    const struct {
        float ceiling, floor, mindiff, minratio;
        const char* lines;
    } cases[] = {
        {1e6f, 0, 0, 13.456f,
         "Valceiling...........1000000.000\nValfloor.............0.000\nMin abs var..........0.000\n"
         "Min rel var..........13.456\n"},
        {FLT_MAX, 1.7e-6f, 2.5e-7f, 1.5f,
         "Valceiling...........3.4028235e38\nValfloor.............1.7e-6\nMin abs var..........2.5e-7\n"
         "Min rel var..........1.500\n"},
        {3e38f, -3e38f, 1e-10f, 0.1f,
         "Valceiling...........3e38\nValfloor.............-3e38\nMin abs var..........1e-10\n"
         "Min rel var..........0.100\n"},
    };
    for (const auto& c : cases) {
        valceiling = c.ceiling, valfloor = c.floor, valmindiff = c.mindiff, valminratio = c.minratio;
        cmlogfirst = 1, cmallownas = 0;
        // The whole log is compared below, so nothing from an earlier case may remain in it.
        host.log.clear();
        cmlogfilter(0);
        EXPECT_EQ(host.log, std::string(c.lines) + "Log..................1\nAllow NAs............0\n");
    }
}

// The choice window answers Cancel with 255: the open is cancelled, nothing else is asked.
TEST_F(CMPrepare, CancelledAnalysisChoiceCancelsTheOpen)
{
    // The choice callback and the switch are shared by the whole process. They are kept here and
    // put back by hand at the end of the test.
    const auto before = getmainchoice;
    const uint8_t asked = cmaskanalysis;
    setgetmainchoicefunc([](char) { return 255; });
    cmaskanalysis = 1;
    classmarker = 1;
    EXPECT_EQ(inst.loadsaveparams(0), 2);
    EXPECT_EQ(classmarker, 1) << "a cancelled choice keeps the mode";
    // The answer 2 goes on in class-marker mode: the open returns 1 and classmarker stays 1.
    setgetmainchoicefunc([](char) { return 2; });
    EXPECT_EQ(inst.loadsaveparams(0), 1);
    EXPECT_EQ(classmarker, 1);
    // Cancel in the run parameters of a clustering cancels the open too;
    // Back asks the choice again.
    static int choices;
    // The counter is static so that the lambda can use it without a capture. A static keeps its
    // value, so it is set to 0 before each count.
    choices = 0;
    // The first question is answered 0, a clustering, and later ones 255. Going back therefore
    // ends in a cancel at the second question and cannot loop for ever.
    setgetmainchoicefunc([](char) { return ++choices == 1 ? 0 : 255; });
    // With 0 the parameter editor is cancelled: the open returns 2 after a single question.
    host.editparamsresult = 0;
    EXPECT_EQ(inst.loadsaveparams(0), 2);
    EXPECT_EQ(choices, 1);
    choices = 0;
    // With 2 the editor goes back: the choice is asked a second time, and that answer, 255,
    // cancels the open. The result is again 2, so only the count tells the two cases apart.
    host.editparamsresult = 2;
    EXPECT_EQ(inst.loadsaveparams(0), 2);
    EXPECT_EQ(choices, 2);
    // The host's answer is set to 1, neither cancel nor back, for whatever runs next.
    host.editparamsresult = 1;
    setgetmainchoicefunc(before);
    cmaskanalysis = asked;
    classmarker = 0;
}

TEST_F(CMPrepare, ParameterFileLimitsAndBadValues)
{
    // An absent file is no error: the defaults stand and the log says so.
    cmloadparams(path + ".absent");
    EXPECT_NE(host.log.find("Can't read parameters file '" + path + ".absent', using defaults."), std::string::npos);
    {
        std::ofstream f(path);
        // Two values out of range, 0 markers and a cut of 101, stand before a comment line of
        // 2,100 semicolons. That line pushes the last key past the 2,048 bytes that are read, so
        // its 7 never arrives and the minimum stays 1.
        f << "PARcmmarksperclass 0\nPARcmnormcut 101\n" << std::string(2100, ';') << "\nPARcmminmarksperclass 7\n";
    }
    cmloadparams(path);
    EXPECT_EQ(markersperclass, 20u) << "the editor's range applies to the file";
    EXPECT_EQ(normcut, 0.0f);
    EXPECT_EQ(minmarkersperclass, 1u) << "past 2,048 bytes";
    EXPECT_NE(host.log.find("longer than 2048 bytes"), std::string::npos);
    EXPECT_NE(host.log.find("PARcmmarksperclass 0: Minimum is 1."), std::string::npos);
}

TEST_F(CMPrepare, EditorChecks)
{
    // A null refusal stands for an entry that must be taken. The numbers sit on the edges of the
    // ranges: 0 and 200001 lie just outside 1 to 200000, and 100 is the last value allowed up to
    // 100.
    struct Case {
        int number;
        const char* text;
        const char* refusal;
    } cases[] = {
        {35, "x", "Must start with Y,y,N or n."}, {30, "0", "Minimum is 1."},
        {30, "200001", "Maximum is 200000."},     {31, "200001", "Maximum is 200000."},
        {37, "-1", "Must be between 0 and 100."}, {37, "100", nullptr},
        {30, "35", nullptr},                      {21, "n", nullptr},
    };
    for (const Case& c : cases) {
        const char* r = cmparamentry(c.number, c.text, 0);
        if (c.refusal)
            EXPECT_STREQ(r, c.refusal) << c.number << " " << c.text;
        else
            EXPECT_EQ(r, nullptr) << c.number << " " << c.text;
    }
    // An accepted entry goes straight into its global: row 30 left 35 here and row 21's "n" turned
    // the log off.
    EXPECT_EQ(markersperclass, 35u);
    EXPECT_EQ(cmlogfirst, 0);
    // Through the instance's editor rows while the method's table is edited.
    editingcmparams = 1;
    EXPECT_STREQ(inst.ParamEntryInput(0, "0", 0), "Minimum is 1.");
    EXPECT_EQ(inst.ParamFullCheck(0), nullptr);
    editingcmparams = 0;
}

TEST_F(CMPrepare, FilterRejectionCodes)
{
    // 10 samples; the filter's thresholds as defaults except where noted.
    const float N = MISSINGVALUE;
    // Each row is made to meet one code. Row 2 spans 200, enough for the difference of 100, but
    // its ratio is 1200/1000 = 1.2. Row 4 fails both, with a span of 20 and a ratio of about 1.67,
    // and gets the difference's code: that one goes before the ratio's. Six readings raised to the
    // floor are refused, and five are not.
    std::vector<std::vector<float>> rows = {
        {100, 400, 150, 500, 120, 800, 90, 300, 200, 600},      // 0 accepted
        {1, 1, 1, 1, 1, 1, 100, 300, 400, 500},                 // 1 six raised to the floor
        {1000, 1100, 1050, 1200, 1150, 1000, 1100, 1050, 1200, 1190},  // 2 ratio below 2
        {100, N, 150, 500, 120, 800, 90, 300, 200, 600},        // 3 missing while forbidden
        {30, 40, 35, 50, 45, 30, 40, 35, 50, 45},               // 4 difference below 100
        {1, 1, 1, 1, 1, 100, 300, 400, 500, 600},               // five replaced: accepted
    };
    readings(rows, std::vector<std::string>(10, "A|x"));
    // Must be 0 before the pass, as row 3 is refused for its missing reading only while missing
    // readings are forbidden.
    cmallownas = 0;
    ASSERT_EQ(inst.applydatafilter(), 1);
    const int expect[] = {0, 1, 2, 3, 4, 0};
    for (uint32_t g = 0; g < rows.size(); ++g)
        EXPECT_EQ(objdata[g]->filterreason, expect[g]) << g;
    // A rejected gene's working values are all missing.
    for (uint32_t m = 0; m < 10; ++m)
        EXPECT_EQ(objdata[1]->cmcolumndata[m], MISSINGVALUE);

    // Code 5: a non-positive reading with the log, the floor at or below 0.
    readings({{-5, 400, 150, 500, 120, 800, 90, 300, 200, 600}, {100, 400, 150, 500, 120, 800, 90, 300, 200, 600}},
             std::vector<std::string>(10, "A|x"));
    // With these limits no reading of the first gene is above 0: -5 lies between them and stays,
    // and the other nine are cut to -1. A logarithm can't be taken of any.
    valceiling = -1.0f;
    valfloor = -10.0f;
    ASSERT_EQ(inst.applydatafilter(), 1);
    EXPECT_EQ(objdata[0]->filterreason, 5);

    // 11 readings: the limit is still 5 replaced.
    cmresetparams();
    // The first gene has six readings of 1 and the second has five, the two sides of the limit.
    readings({{1, 1, 1, 1, 1, 1, 100, 300, 400, 500, 700}, {1, 1, 1, 1, 1, 100, 300, 400, 500, 700, 800}},
             std::vector<std::string>(11, "A|x"));
    ASSERT_EQ(inst.applydatafilter(), 1);
    EXPECT_EQ(objdata[0]->filterreason, 1);
    EXPECT_EQ(objdata[1]->filterreason, 0);
}

TEST_F(CMPrepare, MissingReadingsAreNotReplaced)
{
    const float N = MISSINGVALUE;
    // Six missing readings of ten: with missing readings allowed none is replaced.
    readings({{N, N, N, N, N, N, 100, 300, 400, 500}, {100, 400, 150, 500, 120, 800, 90, 300, 200, 600}},
             std::vector<std::string>(10, "A|x"));
    // cmallownas is left as the fixture's reset set it. Were missing readings counted as replaced,
    // six would be over the limit of five and the gene would get code 1.
    ASSERT_EQ(inst.applydatafilter(), 1);
    EXPECT_EQ(objdata[0]->filterreason, 0);
    EXPECT_EQ(objdata[0]->cmcolumndata[0], MISSINGVALUE);
}

TEST_F(CMPrepare, ColumnsAreStandardisedAndNullVarianceExcluded)
{
    openfilter();
    std::vector<std::vector<float>> rows;
    // The third column is 5 for every gene, so that sample has no variance; the other three vary.
    for (int g = 0; g < 12; ++g)
        rows.push_back({float(g * g), float(3 * g + 1), 5.0f, float((g * 7) % 5)});
    readings(rows, {"A|1", "A|2", "B|3", "B|4"});
    ASSERT_EQ(inst.applydatafilter(), 1);
    // maybeused is the filter's flag for each sample: 0 sets it aside from the analysis.
    EXPECT_EQ(maybeused[2], 0);
    // Counted, not just found: the box must appear once for the pass. It breaks the sentence over
    // two lines, where the log has it on one.
    EXPECT_EQ(std::count(host.messages.begin(), host.messages.end(),
                         "1 sample has null variance\nand will be excluded from analysis."),
              1);
    EXPECT_NE(host.log.find("1 sample has null variance and will be excluded from analysis.\n"), std::string::npos);
    // Sample 2 was set aside and is skipped. For the others the mean over the genes is 0 and the
    // variance 1 when divided by the number of genes. Dividing by 11 when standardising would give
    // 11/12, about 0.917, here and fail.
    for (uint32_t m : {0u, 1u, 3u}) {
        double s = 0, s2 = 0;
        for (uint32_t g = 0; g < 12; ++g) {
            s += objdata[g]->cmcolumndata[m];
            s2 += double(objdata[g]->cmcolumndata[m]) * objdata[g]->cmcolumndata[m];
        }
        EXPECT_NEAR(s / 12, 0.0, 1e-6) << m;
        EXPECT_NEAR(s2 / 12, 1.0, 1e-5) << m;
    }
    for (uint32_t g = 0; g < 12; ++g)
        EXPECT_EQ(objdata[g]->cmcolumndata[2], MISSINGVALUE);
}

// A pass asked for again (a project opened over the data just filtered)
// keeps the last one's rows only while nothing they came from has changed.
TEST_F(CMPrepare, RefilterKeepsALastPassOnlyWhileItsInputsStand)
{
    const std::vector<std::vector<float>> rows = {{1, 40, 9, 16, 25, 4},
                                                  {3, 2, 8, 5, 7, 1},
                                                  {900, 10, 20, 30, 40, 50},
                                                  {6, NA, 3, 12, 2, 9},
                                                  {2, 4, 6, 8, 10, 12}};
    const std::vector<std::string> names = {"A|1", "A|2", "A|3", "B|4", "B|5", "B|6"};
    // Each change touches one input of the filter pass and must make refilter run a new one; only
    // the first, which changes nothing, may keep the rows. The reading is changed in place,
    // without a new load, so refilter has to notice it by itself.
    struct Case {
        const char* what;
        void (*change)();
        bool kept;
    } const cases[] = {
        {"nothing", [] {}, true},
        {"ceiling", [] { valceiling = 100.0f; }, false},
        {"floor", [] { valfloor = 5.0f; }, false},
        {"minimum difference", [] { valmindiff = 20.0f; }, false},
        {"minimum ratio", [] { valminratio = 3.0f; }, false},
        {"log", [] { cmlogfirst = 1; }, false},
        {"missing readings refused", [] { cmallownas = 0; }, false},
        {"rows viewed as they are", [] { pearsonview = 0; }, false},
        {"one reading", [] { objdata[1]->origdata[4] = 7.5f; }, false},
        {"working matrix", [] { instcmdta->modified = 1; }, false},
    };
    // Everything a pass leaves behind, in one list that can be compared: 6 sample flags, then for
    // each of the 5 genes its code, 6 working values and 6 view values, 71 numbers in all. Plain
    // equality works only because the missing value is an ordinary number; a NaN would not equal
    // itself.
    const auto state = [] {
        std::vector<float> v(maybeused, maybeused + nbrmeasures);
        for (uint32_t g = 0; g < 5; ++g) {
            v.push_back(float(objdata[g]->filterreason));
            v.insert(v.end(), objdata[g]->cmcolumndata, objdata[g]->cmcolumndata + nbrmeasures);
            v.insert(v.end(), objdata[g]->cmrowdata, objdata[g]->cmrowdata + nbrmeasures);
        }
        return v;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The changes are made to globals and to the data, so each case starts again from the same
        // settings, a fresh load and a full pass.
        openfilter();
        cmallownas = 1;
        pearsonview = 1;
        readings(rows, names);
        ASSERT_EQ(inst.applydatafilter(), 1);
        // A mark that no new pass would keep.
        instcmdta->workvals[0][0] = 42.0f;
        // The change comes after the pass and after the mark, so that refilter meets a finished
        // pass whose inputs may no longer stand.
        c.change();
        host.log.clear();
        ASSERT_EQ(inst.refilter(), 1);
        EXPECT_EQ(instcmdta->workvals[0][0] == 42.0f, c.kept);
        // Taken before the log is cleared for the full pass. A kept pass has to report the same
        // lines as one that ran.
        const std::string reported = host.log;
        const std::vector<float> after = state();
        // Kept or made anew, the rows and the report are a full pass's.
        host.log.clear();
        ASSERT_EQ(inst.applydatafilter(), 1);
        EXPECT_EQ(after, state());
        EXPECT_EQ(reported, host.log);
    }
    // Read again, the same readings have no rows to keep.
    readings(rows, names);
    // Loading the readings made the earlier pass void, though the values are the same; refilter
    // has to run a pass, which gives the genes their rows.
    EXPECT_EQ(inst.refilter(), 1);
    EXPECT_NE(objdata[0]->cmcolumndata, nullptr);
}

// The rows a filter pass would make, computed without one, are those a pass
// makes: a project's kept rows are checked against them.
TEST_F(CMPrepare, RowsOfAPassAreKnownWithoutOne)
{
    // Besides ordinary genes there is one with a missing reading, one that holds a single value,
    // one with a negative and a fractional reading, and one whose 900 is cut by the tighter
    // limits.
    const std::vector<std::vector<float>> rows = {{1, 40, 9, 16, 25, 4},   {3, 2, 8, 5, 7, 1},
                                                  {900, 10, 20, 30, 40, 50}, {6, NA, 3, 12, 2, 9},
                                                  {2, 4, 6, 8, 10, 12},      {5, 5, 5, 5, 5, 5},
                                                  {-3, 2, 0.5f, 7, 1, 2}};
    const std::vector<std::string> names = {"A|1", "A|2", "A|3", "B|4", "B|5", "B|6"};
    // From limits of a million, which cut nothing here, to 2 and 8, which cut much, with the log
    // and the missing readings both allowed and not. Some of these filters reject genes, so the
    // rows of rejected genes are checked too.
    const cmfilter filters[] = {
        {-1e6f, 1e6f, 0, 0, false, true},  {5, 100, 0, 0, false, true}, {0, 1e6f, 1, 0, true, true},
        {1, 30, 3, 1.5f, true, false},     {2, 8, 0, 0, false, true},   {-10, 10, 0, 0, false, false},
    };
    // The genes are listed in order from 0, so a gene's place in the result equals its number and
    // its values start at g * 6.
    const std::vector<uint32_t> all = {0, 1, 2, 3, 4, 5, 6};
    for (const cmfilter& f : filters)
        for (const bool pearson : {true, false}) {
            SCOPED_TRACE(std::to_string(f.floor) + " " + std::to_string(f.ceiling) + (f.log ? " log" : "") +
                         (pearson ? " pearson" : ""));
            readings(rows, names);
            // The same filter is used twice: through the globals for the real pass, and as an
            // argument for the rows computed without one. Any field left out here would make the
            // two differ.
            valfloor = f.floor, valceiling = f.ceiling, valmindiff = f.mindiff, valminratio = f.minratio;
            cmlogfirst = f.log, cmallownas = f.allownas, pearsonview = pearson;
            ASSERT_EQ(inst.applydatafilter(), 1);
            std::vector<uint8_t> usable;
            // usable is filled by the call with one flag for each sample, which must equal the
            // maybeused of the pass; cmviewrow then needs it below.
            const std::vector<float> w = inst.standardisedrows(f, all, usable);
            EXPECT_EQ(usable, std::vector<uint8_t>(maybeused, maybeused + 6));
            std::vector<float> view(6);
            for (uint32_t g : all) {
                const genexptype* x = objdata[g];
                const bool passed = x->filterreason == 0;
                // The view row is made from the standardised row alone, and the Pearson choice is
                // an argument here where the pass took it from pearsonview.
                cmviewrow(&w[g * 6], 6, usable.data(), pearson, view.data());
                for (uint32_t m = 0; m < 6; ++m) {
                    // Compared exactly: the computed rows must be the pass's own values, not close
                    // ones. A rejected gene's row is missing throughout.
                    EXPECT_EQ(w[g * 6 + m], passed ? x->cmcolumndata[m] : NA) << g << " " << m;
                    EXPECT_EQ(view[m], passed ? x->cmrowdata[m] : NA) << g << " " << m;
                }
            }
        }
    // The last round leaves the switch off.
    pearsonview = 1;
}

TEST_F(CMPrepare, ClassesComeFromAdjacentNames)
{
    openfilter();
    std::vector<std::vector<float>> rows;
    // Each of the five columns varies over the six genes, so the filter sets no sample aside and
    // each class keeps all its samples.
    for (int g = 0; g < 6; ++g)
        rows.push_back({float(g), float(g * g), float(7 - g), float(g % 3), float(2 * g + 1)});
    readings(rows, {"A|1", "A|2", "B|3", "A|4", "A|5"});
    ASSERT_EQ(inst.applydatafilter(), 1);
    // The class tables are made after the filter because their sums are taken over the
    // standardised values of the pass.
    ASSERT_TRUE(inst.makeclasstables());
    // The name before the bar decides, and only neighbours are joined: A A B A A gives three
    // classes, with the second A apart from the first.
    ASSERT_EQ(nbrclasses, 3u);
    EXPECT_STREQ(theclasses[0].name, "A");
    EXPECT_STREQ(theclasses[1].name, "B");
    EXPECT_STREQ(theclasses[2].name, "A");
    EXPECT_EQ(theclasses[2].nbrsamples, 2u);
    // The per-class sums equal direct sums.
    for (uint32_t g = 0; g < 6; ++g) {
        // Class 0 covers columns 0 and 1, class 1 column 2, and class 2 columns 3 and 4, hence the
        // values added up below.
        const float* w = objdata[g]->cmcolumndata;
        EXPECT_NEAR(genestats(g)[0].sum, double(w[0]) + w[1], 1e-9);
        EXPECT_NEAR(genestats(g)[2].sumsq, double(w[3]) * w[3] + double(w[4]) * w[4], 1e-9);
        EXPECT_EQ(genestats(g)[1].nsamples, 1);
    }
}

// At most 128 classes, each run of adjacent columns of one name counted as a
// class before the runs of a name are linked: the refusal says which limit was
// met and what to change.
TEST_F(CMPrepare, TooManyClassesAreRefused)
{
    openfilter();
    // Names by sample number. The first gives 130 different ones, the second just A and B in turn,
    // and the third gives sample 129 the name of sample 0, so that 129 names stand in 130 runs.
    const auto distinct = [](int s) { return "C" + std::to_string(s); };
    const auto alternate = [](int s) { return std::string(s % 2 ? "B" : "A"); };
    const auto onecomesback = [](int s) { return "C" + std::to_string(s == 129 ? 0 : s); };
    // The limit is on runs, but the advice depends on the names. 130 names are 2 too many, so
    // columns of 2 classes must go. Two names in 130 runs need only be put side by side. 129 names
    // in 130 runs need both. 128 runs are still taken, however few the names.
    struct Case {
        const char* what;
        int samples;
        std::string (*name)(int);
        std::vector<std::string> says;  // empty: taken
    } const cases[] = {
        {"130 classes", 130, +distinct,
         {"Too many classes (130>128): a class-marker analysis takes at most 128 classes; leave out the columns of 2 "
          "classes."}},
        {"2 classes in 130 runs", 130, +alternate,
         {"Too many runs of adjacent columns (130>128): the 2 classes come back after one another",
          "before the runs of a class are linked (in the Master or by --link); put the columns of each class side "
          "by side (130 runs of adjacent columns now)."}},
        {"129 classes in 130 runs", 130, +onecomesback,
         {"Too many classes (129>128)", "leave out the columns of 1 class, and put the columns of each class side by "
                                        "side (130 runs of adjacent columns now)."}},
        {"2 classes in 128 runs", 128, +alternate, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> names;
        std::vector<float> row;
        for (int s = 0; s < c.samples; ++s) {
            names.push_back(c.name(s) + "|x" + std::to_string(s));
            row.push_back(float(s % 7));
        }
        // One gene is enough, as the classes come from the names; no filter pass is run before the
        // tables are made.
        readings({row}, names);
        host.messages.clear();
        EXPECT_EQ(inst.makeclasstables(), c.says.empty());
        // After a refusal the count is 0, so no partly built table is left to be used.
        EXPECT_EQ(nbrclasses, c.says.empty() ? 128u : 0u);
        for (const std::string& text : c.says)
            EXPECT_NE(shown().find(text), std::string::npos) << shown();
        // The refusal is also kept on the instance, word for word as the box shows it but for the
        // closing line break, and is empty when the classes are taken.
        EXPECT_EQ(inst.classrefusal.empty(), c.says.empty());
        if (!c.says.empty()) {
            EXPECT_EQ(inst.classrefusal + "\n", shown());
        }
    }
}

// A run over every sample the filter left, each class a run class of its own.
struct EveryClassRun : CMRunPage {
    ks3indi* runsolution() override { return &indi; }
    int32_t* runclasses() override { return classes; }
    const int8_t* samplesshown() override { return shown; }
    const int8_t* samplestraining() override { return training; }
    ks3indi indi;
    // Zeroed at first, so a sample the test does not fill in is neither shown nor in training. The
    // run gets pointers to these arrays, and so the page must outlive it.
    int32_t classes[MAXMEASURES] = {};
    int8_t shown[MAXMEASURES] = {}, training[MAXMEASURES] = {};
};

// The window: its Filter view changes the thresholds.
struct FilterViewWindow : ClassMarkingWindow {
    // The window registers its own address for as long as it lives, so its scope decides whether
    // the engine sees a window; it must not be copied or moved.
    FilterViewWindow() { setcmwindow(this); }
    ~FilterViewWindow() override { setcmwindow(nullptr); }
    // With this view at hand, the advice names the view's controls in place of the lines of the
    // parameter file.
    bool hasfilterview() override { return true; }
};

// A run left with fewer than two classes by what the filter pass set aside
// names what did (the filter, the fixed variance cut-off, the data, missing
// values), the filter's settings and the way out that works, in the box and
// the log; samples that hold one class are told so.
TEST_F(CMPrepare, ARunWithoutTwoClassesSaysWhatLeftItSo)
{
    enum Where { commandline, window, project };
    struct Case {
        const char* what;
        std::vector<std::string> classes;               // of each sample
        float (*value)(uint32_t gene, uint32_t sample);  // NA: missing
        Where where;
        std::vector<std::string> says;
        std::string refusal;  // empty: the classes are blamed
        std::string box;      // the filter pass's, when it shows one
        bool pastceiling = true;  // a 13th gene, all past the ceiling, that the filter rejects
    };
    // 7 + 7 + 6 samples, the 20 that the expected messages count.
    const std::vector<std::string> three = [] {
        std::vector<std::string> c(7, "A");
        c.insert(c.end(), 7, "B");
        c.insert(c.end(), 6, "C");
        return c;
    }();
    // The thresholds (0 and 1) clip every value of a sample to one: raw
    // values of 1 or 2 in even samples, 0 or -1 in odd ones, half of each
    // gene's values cut.
    const auto clippedflat = +[](uint32_t g, uint32_t s) {
        // Gene 1 shows it: its even samples hold 2 and are cut to 1, its odd ones hold 0 and stay.
        // The gene still varies from 1 to 0 and is kept with 10 of its 20 values cut, but each
        // sample is left with one value for all genes.
        return s % 2 ? -float((g + s) % 2) : 1.0f + float((g + s) % 2);
    };
    // Values that differ by some 1e-5: a variance under 1e-10, which the
    // logarithm does not raise.
    const auto near = +[](uint32_t g, uint32_t s) { return 0.5f + 1e-6f * float((g * 7 + s * 3) % 11); };
    // Concentrations from 1e-7 to 1e-5: they vary a hundredfold.
    const auto tiny = +[](uint32_t g, uint32_t s) {
        // The values span less than 1e-5, so no variance can exceed half of that squared, 2.5e-11,
        // which is under the cut-off of 1e-10. Multiplying the data by 100 multiplies the variance
        // by 10,000, which is why the advice asks for it.
        return 1e-7f * std::pow(10.0f, float((g * 7 + s * 3) % 11) / 5.0f);
    };
    // From 0 to 1 in tenths, so the limits of 0 and 1 cut nothing and each sample varies.
    const auto varied = +[](uint32_t g, uint32_t s) { return float((g * 7 + s * 3) % 11) / 10.0f; };
    // Must say the same as the settings assigned in the loop below, as the messages quote the
    // values in force.
    const std::string settings = "PARcmlogfirst No, PARvalceiling 1, PARvalfloor 0, PARvalmindiff 0, PARvalminratio 0";
    const std::string nochange = "No setting of the filter gives variance to a sample that holds one value for every "
                                 "gene: check the data file.";
    // The causes are told apart by the data behind them: values that varied until the limits cut
    // them blame the filter, a variance above 0 but under the cut-off blames the cut-off, a column
    // that holds one value from the start blames the data, and a sample without values blames the
    // missing ones. Two causes at once are both named. The way out depends on whether there is a
    // parameter file, a window or a project.
    const Case cases[] = {
        {"the filter leaves none", three, clippedflat, commandline,
         {"The filter leaves the run no sample it can use: over the 12 genes the filter keeps (" + settings +
          "), all 20 samples are without variance, set aside (\"No variance toward genes\").\nChange these lines "
          "of the parameter file\n" + path + "\nso that it keeps genes whose values vary over these samples, "
          "and open the data again."},
         "the filter leaves the run no sample it can use", "All 20 samples have null variance"},
        {"in the window", three, clippedflat, window,
         {"over the 12 genes the filter keeps (Use Log not ticked, Threshold Max 1, Threshold Min 0, Min Fold Change "
          "0, Min Absolute Change 0), all 20 samples",
          "\nChange them in the Filter view (Filter, in the Master's header) so that it keeps genes whose values vary "
          "over these samples."},
         "the filter leaves the run no sample it can use", ""},
        {"a project's own filter", three, clippedflat, project,
         {"\nThey are the project's own filter: change them in its Filter view, in the desktop program, so that it "
          "keeps genes whose values vary over these samples."},
         "the filter leaves the run no sample it can use", ""},
        {"values too small for the cut-off", three, tiny, commandline,
         {"The fixed variance cut-off leaves the run no sample it can use: over the 12 genes the filter keeps (" +
              settings + "), all 20 samples vary too little for the fixed variance cut-off of 1e-10 (values from "
              "1e-07 to 1e-05), set aside (\"No variance toward genes\").\nSet PARcmlogfirst Yes in the parameter "
              "file " + path + " with PARvalfloor at 1e-7 or below (the logarithms vary with the values' ratios), "
              "or read the data multiplied by 100 or more (a --filter scenario with Multiply value), with "
              "PARvalceiling, PARvalfloor and PARvalmindiff multiplied as much.\n"},
         "the fixed variance cut-off leaves the run no sample it can use",
         "All 20 samples vary too little for the fixed variance cut-off of 1e-10"},
        {"too small, in the window", three, tiny, window,
         {"\nTick Use Log in the Filter view (Filter, in the Master's header) with Threshold Min at 1e-7 or below "
          "(the logarithms vary with the values' ratios), or open the data multiplied by 100 or more (Multiply value "
          "in the Dataset Filtering Window), with Threshold Max, Threshold Min and Min Absolute Change multiplied as "
          "much.\n"},
         "the fixed variance cut-off leaves the run no sample it can use", ""},
        {"values that differ too little even in logarithms", three, near, project,
         {"all 20 samples vary too little for the fixed variance cut-off of 1e-10 (values from 0.5 to 0.50001)",
          "\nOpen the data multiplied by 100 or more (Multiply value in the Dataset Filtering Window), with "
          "Threshold Max, Threshold Min and Min Absolute Change multiplied as much.\n"},
         "the fixed variance cut-off leaves the run no sample it can use",
         "All 20 samples vary too little for the fixed variance cut-off of 1e-10"},
        {"no variance in the data", {"A", "A", "A", "B", "B", "B"},
         +[](uint32_t, uint32_t s) { return float(s % 3) / 4.0f; }, window,
         {"Samples without variance in the data leave the run no sample it can use: over the 12 genes the filter "
          "keeps (Use Log not ticked, Threshold Max 1, Threshold Min 0, Min Fold Change 0, Min Absolute Change 0), "
          "all 6 samples hold one value each for every gene of the data, set aside (\"No variance toward genes\").\n" +
          nochange + "\n"},
         "samples without variance in the data leave the run no sample it can use",
         "All 6 samples have null variance", false},
        {"missing values leave one class", {"A", "A", "A", "B", "B", "B"},
         +[](uint32_t g, uint32_t s) { return s < 3 ? float((g + s) % 4) / 4.0f : NA; }, commandline,
         {"Missing values leave the run the samples of one class only (A): over the 12 genes the filter keeps (" +
          settings + "), 3 samples have no value (their values are missing), set aside"},
         "missing values leave the run the samples of one class only", "3 samples have no value"},
        {"the filter and missing values leave none", {"A", "A", "B", "B"},
         +[](uint32_t g, uint32_t s) { return s < 2 ? 1.0f + float((g + s) % 2) : NA; }, commandline,
         {"The filter and missing values leave the run no sample it can use",
          "), 2 samples are without variance and 2 samples have no value (their values are missing), set aside"},
         "the filter and missing values leave the run no sample it can use",
         "2 samples have null variance and 2 samples have no value"},
        {"one class, truly", std::vector<std::string>(6, "A"), varied, commandline,
         {"Can't compute on a single class.\n" + singleclassadvice("A")}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> names;
        for (size_t s = 0; s < c.classes.size(); ++s)
            names.push_back(c.classes[s] + "|s" + std::to_string(s));
        std::vector<std::vector<float>> rows(12);
        for (uint32_t g = 0; g < 12; ++g)
            for (uint32_t s = 0; s < names.size(); ++s)
                rows[g].push_back(c.value(g, s));
        // This gene shows that the messages count only the 12 genes kept. It is left out where the
        // data themselves must lack variance: a 500 beside a sample's single value, say 0.25,
        // would give that sample variance before the filter.
        if (c.pastceiling)
            rows.push_back(std::vector<float>(names.size(), 500.0f));
        readings(rows, names);
        cmlogfirst = 0, cmallownas = 1;
        valceiling = 1, valfloor = 0, valmindiff = 0, valminratio = 0;
        // Cleared here and again before the run, so that each box is checked on its own.
        host.messages.clear(), host.log.clear();
        ASSERT_EQ(inst.applydatafilter(), 1);
        // An empty box means that it is not checked, not that none appears: the second case has
        // the same data as the first, whose box is checked.
        if (!c.box.empty()) {
            EXPECT_EQ(shown(), c.box + "\nand will be excluded from analysis.\n");
            EXPECT_NE(host.log.find(c.box + " and will be excluded from analysis.\n"), std::string::npos);
        }
        // Needed before the loop below, which takes each sample's class from att2class.
        ASSERT_TRUE(inst.makeclasstables());
        EveryClassRun page;
        // Each sample keeps its own class, and those the filter set aside are not shown to the
        // run; the rest are all for training.
        for (uint32_t s = 0; s < nbrmeasures; ++s) {
            page.classes[s] = int32_t(att2class[s]);
            page.shown[s] = int8_t(maybeused[s]);
            page.training[s] = 1;
        }
        // Built in place, because the window registers its address, and gone at the end of this
        // round, so the next case starts without one.
        std::optional<FilterViewWindow> shownwindow;
        if (c.where == window)
            shownwindow.emplace();
        // A project path on the instance is what makes the filter the project's own in the
        // messages.
        inst.ksppath = c.where == project ? "p.ksp" : "";
        classmarker = 1;
        host.messages.clear(), host.log.clear();
        // The 0 returned here is no sign of success: the outcome is in thcallenddata, where failed
        // is 1 in each of these cases.
        EXPECT_EQ(inst.threadcall(2, static_cast<CMRunPage*>(&page)), 0);
        classmarker = 0;
        for (const std::string& part : c.says)
            EXPECT_NE(shown().find(part), std::string::npos) << part << "\nin\n" << shown();
        // Samples that truly hold one class leave this empty although the run failed, as then no
        // cause in the filter or the data is to be named.
        EXPECT_EQ(thcallenddata.refusal, c.refusal);
        EXPECT_EQ(thcallenddata.failed, 1);
        if (!c.refusal.empty()) {
            EXPECT_NE(host.log.find(shown()), std::string::npos) << "the box's text is in the log\n" << host.log;
        }
        // The class sentence where, and only where, the samples hold one class.
        EXPECT_EQ(shown().find("Every sample of the run") == std::string::npos, !c.refusal.empty()) << shown();
    }
    inst.ksppath.clear();
}

} // namespace
