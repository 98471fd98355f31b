#include "engine/bhstring.h"
#include "model/instance/params.h"
#include "modelfixture.h"

#include <cstring>
#include <fstream>
#include <sstream>

namespace {

class Params : public ModelTest {
protected:
    std::string readparamfile(std::string path = "")
    {
        std::ifstream in(path.empty() ? (dir / "config/bchipprm.txt").string() : path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    testchip chip;
};

TEST_F(Params, AFileWithOneKeySetsItAndTheDefaultsTheRest)
{
    params("PARdisttype Euclidean distance\n");
    logfirst = 1;
    maxitems2read = 1234;
    chip.loadparamvalues();
    EXPECT_EQ(disttype, 2);
    EXPECT_EQ(useeuclidean, 1);
    EXPECT_EQ(mean1norm, 0);
    EXPECT_EQ(logfirst, 0);
    EXPECT_EQ(maxitems2read, 200000u);
    EXPECT_EQ(allowNAs, 1);
    EXPECT_EQ(sizeofgrp2objbuffer, 260u);
    EXPECT_STREQ(paravals[2], "Euclidean distance");
    EXPECT_STREQ(paravals[10], "200000");
    EXPECT_EQ(dchpparamdef[2].found, 1);
    EXPECT_EQ(dchpparamdef[1].found, 0);
    EXPECT_FALSE(logged("not found"));
}

TEST_F(Params, LinesThatAreNotKeyValuePairsAreIgnored)
{
    params(";comment\nPARlogfirst\nPARunknown Yes\nPARdisttype Bogus\nPARlogfirst Yes\nPARlogfirst No\n");
    chip.loadparamvalues();
    EXPECT_EQ(logfirst, 0) << "a repeated key: the later value stays";
    EXPECT_EQ(disttype, 0);
    EXPECT_EQ(mean0norm, 1);
    EXPECT_TRUE(logged("Unknown distance measure 'Bogus'.\n"));
}

TEST_F(Params, TheWholeFileIsRead)
{
    params(";" + std::string(5000, 'x') + "\nPARlogfirst Yes\n");
    chip.loadparamvalues();
    EXPECT_EQ(logfirst, 1);
}

TEST_F(Params, AMissingFileMeansDefaultsWithoutABox)
{
    chip.loadparamvalues();
    EXPECT_TRUE(logged("not found, using defaults.\n"));
    EXPECT_TRUE(host.asked.empty());
    EXPECT_EQ(disttype, 0);
}

TEST_F(Params, FileValuesSkipTheEditorChecksButNotTheCapacity)
{
    params("PARmaxprof 300\nPARg2obuff 99999999\n");
    chip.loadparamvalues();
    EXPECT_EQ(maxitems2read, 300u);
    EXPECT_EQ(sizeofgrp2objbuffer, MAXGRP2OBJBUFFER);
    EXPECT_TRUE(logged("PARg2obuff 99999999 exceeds the capacity; 1024 used instead.\n"));

    params("PARmaxprof 5000000\n");
    chip.loadparamvalues();
    EXPECT_EQ(maxitems2read, 200000u);
}

struct EntryCase {
    int number;
    const char* text;
    char force;
    const char* error;  // null: accepted
};

const std::string longname(256, 'f');

class ParamEntry : public Params, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(ParamEntry, ChecksTheTypedValue)
{
    const EntryCase& c = GetParam();
    const char* e = chip.paramentrybynumber(c.number, c.text, c.force);
    if (c.error)
        EXPECT_STREQ(e, c.error);
    else
        EXPECT_EQ(e, nullptr) << e;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParamEntry,
    ::testing::Values(EntryCase{0, "1", 0, "Minimum is 2."}, EntryCase{0, "256", 0, "Maximum is 255."},
                      EntryCase{0, "12", 0, nullptr}, EntryCase{1, "yes", 0, nullptr},
                      EntryCase{1, "true", 0, "Must start with Y,y,N or n."}, EntryCase{1, "", 0, nullptr},
                      EntryCase{2, "Euclidean", 0, "Unknown distance measure 'Euclidean'."},
                      EntryCase{2, "Correlation (standard)", 0, nullptr},
                      EntryCase{10, "300", 0, "Must be between 500 and 200000."}, EntryCase{10, "300", 1, nullptr},
                      EntryCase{10, "500", 0, nullptr}, EntryCase{13, "99", 1, "Minimum is 100."},
                      EntryCase{14, "3", 0, "Maximum is 0 trials."}, EntryCase{14, "3", 1, nullptr},
                      EntryCase{15, longname.c_str(), 0, "Length is limited to 255 chars."},
                      EntryCase{17, "Bogus", 0, "Unknown group assignment type 'Bogus'."},
                      EntryCase{17, "Gaussian mixture", 0, nullptr}, EntryCase{5, "anything", 0, nullptr}));

TEST_F(Params, AcceptedEntriesApplyTheirEffect)
{
    EXPECT_EQ(chip.paramentrybynumber(1, "y", 0), nullptr);
    EXPECT_EQ(logfirst, 1);
    EXPECT_EQ(chip.paramentrybynumber(8, "Yes", 0), nullptr);
    EXPECT_EQ(allowNAs, 0);
    EXPECT_EQ(chip.paramentrybynumber(2, "Correlation (standard)", 0), nullptr);
    EXPECT_EQ(disttype, 1);
    EXPECT_EQ(mean0norm, 0);
    EXPECT_STREQ(chip.runtitle(), "Ca");
    maxitems2read = 700;
    EXPECT_NE(chip.paramentrybynumber(10, "300", 0), nullptr);
    EXPECT_EQ(maxitems2read, 700u) << "a refused entry leaves the value";
    EXPECT_EQ(chip.paramentrybynumber(10, "900000", 1), nullptr);
    EXPECT_EQ(maxitems2read, 200000u) << "forced, but within the capacity";
}

TEST_F(Params, OutOfRangeDistancesAskFirst)
{
    host.yesnoanswers = {0, 1};
    EXPECT_STREQ(chip.paramentrybynumber(11, "0.7", 0), "Out of bounds.");
    EXPECT_TRUE(asked("yesno", "Should be within [0.0,0.5]. Proceed anyway?"));
    EXPECT_EQ(chip.paramentrybynumber(12, "2", 0), nullptr);
    EXPECT_FLOAT_EQ(maxdeviation, 2.0f);
    EXPECT_EQ(chip.paramentrybynumber(11, "0.25", 0), nullptr);
    EXPECT_EQ(host.asked.size(), 2u);
    EXPECT_FLOAT_EQ(mingrpdistance, 0.25f);
}

TEST_F(Params, RowsCountOnlyTheListedParameters)
{
    char* choices[MAXPARAMS];
    char* helps[MAXPARAMS];
    EXPECT_EQ(chip.ParamEntryType(0, choices, helps), 2);
    EXPECT_STREQ(choices[0], "Yes");
    EXPECT_STREQ(choices[1], "No");
    EXPECT_EQ(choices[2], nullptr);
    EXPECT_EQ(chip.ParamEntryType(1, choices, helps), 1);
    EXPECT_STREQ(choices[2], "Euclidean distance");
    EXPECT_EQ(choices[3], nullptr);
    EXPECT_EQ(strncmp(helps[0], "All profiles slid", 17), 0);
    char x[] = "x";
    helps[0] = x;
    EXPECT_EQ(chip.ParamEntryType(2, choices, helps), 0);
    EXPECT_EQ(helps[0], nullptr);

    EXPECT_STREQ(chip.ParamEntryInput(1, "Euclid", 0), "Unknown distance measure 'Euclid'.");
    EXPECT_EQ(chip.ParamEntryInput(0, "Yes", 0), nullptr);
    EXPECT_EQ(logfirst, 1);
    EXPECT_EQ(chip.ParamEntryInput(2, "anything", 0), nullptr);
}

TEST_F(Params, AcceptedEditorWritesTheFile)
{
    nbrofkmeans = 5;
    host.editparamsresult = 1;
    EXPECT_EQ(chip.loadsaveparams(1), 1);
    ASSERT_EQ(host.asked.size(), 1u);
    EXPECT_EQ(host.asked[0].kind, "params");
    EXPECT_EQ(host.asked[0].text, (dir / "config/bchipprm.txt").string());
    EXPECT_STREQ(paranames[0], "Log-transform data values");
    EXPECT_STREQ(paranames[1], "Distance measure");
    EXPECT_EQ(paranames[2], nullptr);
    EXPECT_EQ(readparamfile(), ";\n;  Kestrivale generated file, please do not edit.\n;\n"
                               ";Log-transform data first\nPARlogfirst No\n"
                               ";Distance measure\nPARdisttype Pearson Coefficient\n");
    EXPECT_STREQ(chip.runtitle(), "Pa5");
    EXPECT_FALSE(std::filesystem::exists(dir / "config/bchipprm.txt.new"));
}

// An accepted editor changes the values it writes and nothing else: comment
// lines, keys it does not write (PARmaxprof, PAReuclid, PARkMeanfile) and
// keys it does not know stay as they were, so that a file that worked
// yesterday gives the same run today.
TEST_F(Params, AnAcceptedEditorKeepsWhatItDoesNotWrite)
{
    const std::string old = ";my settings\r\nPARmaxprof 3000\r\nPARlogfirst No\r\nPAReuclid Yes\r\n"
                            "PARkMeanfile km.txt\r\nPARfuture 7\r\n; note\r\nPARlogfirst No";
    params(old);
    host.editparamsresult = 1;
    ASSERT_EQ(chip.loadsaveparams(1), 1);
    EXPECT_EQ(readparamfile(), old + "\n;Distance measure\nPARdisttype Pearson Coefficient\n")
        << "the missing key is added, nothing else changes";
    logfirst = 1;
    ASSERT_EQ(chip.saveparamfile(), 1);
    EXPECT_EQ(readparamfile(), ";my settings\r\nPARmaxprof 3000\r\nPARlogfirst Yes\r\nPAReuclid Yes\r\n"
                               "PARkMeanfile km.txt\r\nPARfuture 7\r\n; note\r\nPARlogfirst Yes\n"
                               ";Distance measure\nPARdisttype Pearson Coefficient\n");
    logfirst = 0;
}

// The command line shows no editor to a person: an existing file is never
// rewritten, a missing one is made only when the run succeeded.
TEST_F(Params, HeadlessRunsMakeOnlyAMissingFileAndOnlyAtTheEnd)
{
    paramfileheadless = true;
    params("PARlogfirst No\n");
    EXPECT_EQ(chip.loadsaveparams(1), 1);
    EXPECT_EQ(readparamfile(), "PARlogfirst No\n");
    EXPECT_TRUE(flushparamfile());
    EXPECT_EQ(readparamfile(), "PARlogfirst No\n");

    std::filesystem::remove(dir / "config/bchipprm.txt");
    EXPECT_EQ(chip.loadsaveparams(1), 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "config/bchipprm.txt")) << "not before the run succeeded";
    EXPECT_TRUE(flushparamfile());
    EXPECT_EQ(readparamfile(), ";\n;  Kestrivale generated file, please do not edit.\n;\n"
                               ";Log-transform data first\nPARlogfirst No\n"
                               ";Distance measure\nPARdisttype Pearson Coefficient\n");
    paramfileheadless = false;
}

TEST_F(Params, WhatIsNoParameterFile)
{
    std::string binary = "PARlogfirst No\n";
    binary += std::string(1, '\0') + "x\n";
    const struct {
        const char* what;
        std::string text;
        const char* problem;  // null: accepted
    } cases[] = {{"keys", "PARlogfirst No\nPARdisttype Euclidean distance\n", nullptr},
                 {"a comment first", ";\n;  a note\nPARlogfirst No\n", nullptr},
                 {"a byte-order mark and CR LF", "\xEF\xBB\xBFPARlogfirst No\r\n", nullptr},
                 {"empty", "", nullptr},
                 {"a data file", "Name,Desc,a,b\ng,d,1,2\n", "its first line is neither a key nor a comment"},
                 {"binary", binary, "holds binary data"},
                 {"a long line", "PARkMeanfile " + std::string(3000, 'x') + "\n", "longer than 2,048 bytes"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string problem = paramfileproblem(writefile("p.txt", c.text));
        if (c.problem)
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        else
            EXPECT_EQ(problem, "");
    }
    EXPECT_EQ(paramfileproblem((dir / "none.txt").string()), "");
    EXPECT_NE(paramfileproblem(dir.string()).find("is a folder"), std::string::npos);
    // A device reads as an empty file (only looked at, never written here).
    EXPECT_EQ(paramfileproblem("/dev/null"), "");
}

TEST_F(Params, CancelledEditorWritesNothing)
{
    host.editparamsresult = 2;
    EXPECT_EQ(chip.loadsaveparams(1), 2);
    EXPECT_FALSE(std::filesystem::exists(dir / "config/bchipprm.txt"));
}

TEST_F(Params, QuitRefusedShowsTheEditorAgain)
{
    struct QuitThenAccept : ScopedTestHost {
        int shown = 0;
        char ShowEditParams(const char*, char, char**, char**, char**, char, const char*, char**, const char*,
                            char*) override
        {
            return ++shown == 1 ? 3 : 1;
        }
    } quitter;
    quitter.yesnoanswers = {0};
    EXPECT_EQ(chip.loadsaveparams(0), 1);
    EXPECT_EQ(quitter.shown, 2);
    ASSERT_EQ(quitter.asked.size(), 1u);
    EXPECT_EQ(quitter.asked[0].text, "Sure to abort and quit now?");
}

TEST_F(Params, AStatisticsFileSuppressesTheEditorAndTheFile)
{
    statoutfilename = "stats.csv";
    EXPECT_NE(chip.loadsaveparams(1), 2);
    EXPECT_TRUE(host.asked.empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "config/bchipprm.txt"));
}

TEST_F(Params, TheFileNamedOnTheCommandLine)
{
    const std::string path = writefile("mine.txt", "PARlogfirst Yes\n");
    paramfilename = path;
    EXPECT_EQ(chip.loadsaveparams(1), 1);
    EXPECT_EQ(logfirst, 1);
    EXPECT_NE(readparamfile(path).find("PARlogfirst Yes\n"), std::string::npos);
}

TEST_F(Params, AnUnwritableFileIsReported)
{
    std::filesystem::create_directories(dir / "config/bchipprm.txt");  // a folder in the file's place
    EXPECT_EQ(chip.saveparamfile(), 0);
    EXPECT_TRUE(asked("message", "Parameters not saved."));
}

TEST_F(Params, DistanceTypes)
{
    struct {
        unsigned t;
        unsigned char m0, m1, eu, ac;
        const char* code;
    } table[] = {{0, 1, 1, 0, 1, "Pa"}, {1, 0, 1, 0, 1, "Ca"}, {2, 0, 0, 1, 0, "E"}, {3, 1, 1, 0, 1, "2Pa"},
                 {9, 0, 0, 1, 0, "E"}};
    for (const auto& r : table) {
        chip.setdisttypeparams(r.t);
        EXPECT_EQ(mean0norm, r.m0) << r.t;
        EXPECT_EQ(mean1norm, r.m1) << r.t;
        EXPECT_EQ(useeuclidean, r.eu) << r.t;
        EXPECT_EQ(arccospearson, r.ac) << r.t;
        EXPECT_STREQ(chip.runtitle(), r.code);
    }
    EXPECT_TRUE(asked("message", "Unknown distance type 9,\nEuclidean assumed."));
    EXPECT_EQ(disttype, 2);
}

TEST_F(Params, GaussianDistanceTypes)
{
    clusteringtype = 2;
    ks2setdisttypeparams(chip, 1);
    EXPECT_EQ(instgmixcorr, 1);
    EXPECT_EQ(instgmixcost, 1);
    EXPECT_EQ(instgmixasin, 1);
    EXPECT_TRUE(noisetype);
    EXPECT_EQ(mean0norm, 0);
    EXPECT_STREQ(chip.runtitle(), "GC");
    ks2setdisttypeparams(chip, 2);
    EXPECT_EQ(instgmixasin, 0);
    EXPECT_EQ(useeuclidean, 1);
    EXPECT_STREQ(chip.runtitle(), "GE");

    clusteringtype = 0;
    ks2setdisttypeparams(chip, 0);
    EXPECT_EQ(instgmixcost, 0);
    EXPECT_EQ(instgmixcorr, 0);
    EXPECT_STREQ(chip.runtitle(), "Pa");
    EXPECT_STREQ(ks2paramfullcheck(chip, 0), nullptr);
    noisetype = true;
    EXPECT_STREQ(ks2paramfullcheck(chip, 0), "Noise detection only available with Gaussians Clustering Criterion.");
}

TEST_F(Params, FullCheckInHostMode3AsksAboutTheClusterCount)
{
    gspcalling = 3;
    nbrofkmeans = 4;
    gspnofclasses = 3;
    host.yesnoanswers = {0};
    EXPECT_STREQ(chip.ParamFullCheck(0), "Please adjust the number of clusters.");
    EXPECT_TRUE(asked("yesno", "Requested number of clusters (4) is\ndifferent in imported classification (3)."));
    gspcalling = 0;
    chip.randomdata = 1;
    instgmixasin = 1;
    EXPECT_STREQ(chip.ParamFullCheck(0), "Can't normalize on BH random data.");
}

TEST_F(Params, Description)
{
    nbrofkmeans = 5;
    chip.setdisttypeparams(0);
    disttype = 0;
    logfirst = 0;
    host.log.clear();
    chip.paramdescription();
    EXPECT_EQ(host.log, "Number of Clusters                5\n"
                        "Log-transform data first          No\n"
                        "Distance Measure                  Pearson Coefficient\n"
                        "Zero Mean Normalization           Yes\n"
                        "Length 1  Normalization           Yes\n");
    host.log.clear();
    classmarker = 1;
    chip.paramdescription();
    EXPECT_EQ(host.log, "Number of Clusters                5\n");
    host.log.clear();
    ks2paramdescription();
    EXPECT_EQ(host.log, "");
}

} // namespace
