/*
 * Starts the engine through command lines and checks the globals, objects and log that result.
 * Arguments set the run options, installed prototypes and an application maker decide which
 * objects are built, and the population, instance, best individual and application must then point
 * to one another. Makers and prototypes have to be installed before boot, because boot builds from
 * them. Later calls are checked too: they replace the run but keep settings that are not given
 * again.
 */
#include "runsupport.h"

#include "engine/toygrouping.h"
#include "engine/toyproblem.h"

#include <csignal>

namespace {

class Bootstrap : public RunFixture {};

TEST_F(Bootstrap, TheDefaultCommandLineWritesNothing)
{
    boot({"-p16", "-t01", "-a100"});
    ASSERT_NE(currentpopulation, nullptr);
    EXPECT_EQ(currentpopulation->popsize, 16u);
    EXPECT_EQ(threadconfigtouse, 1u);
    EXPECT_EQ(getmaxage(), 100u);
    EXPECT_EQ(host.log, "");
    EXPECT_NE(thisapplication, nullptr);
    EXPECT_EQ(exefilename, "/opt/kestrivale/");
    // These are comparisons of pointers, not contents. The population and the application must
    // share the very objects the globals name, or a change through one would not be seen through
    // the other.
    EXPECT_EQ(currentpopulation->inst, currentinstance);
    EXPECT_EQ(currentpopulation->bestcopy, currentbestindi);
    EXPECT_EQ(thisapplication->pop, currentpopulation);
    EXPECT_EQ(PRTALLGENS, 1);
    EXPECT_EQ(TRACEMEGABYTESIZE, 20u);
}

// One command line with the state it must leave. The name becomes part of the test's name, so it
// has to be unique and made of letters, digits or underscores.
struct SwitchCase {
    const char* name;
    std::vector<std::string> args;
    unsigned char gsp;
    std::string param, stat, weighted;
    uint32_t popsize, maxage;
    std::string log;
};

class Switches : public RunFixture, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(Switches, FollowTheirOccurrenceRules)
{
    const SwitchCase& c = GetParam();
    boot(c.args);
    EXPECT_EQ(gspcalling, c.gsp);
    EXPECT_EQ(paramfilename, c.param);
    EXPECT_EQ(statoutfilename, c.stat);
    EXPECT_EQ(outputfilename, c.weighted);
    EXPECT_EQ(currentpopulation->popsize, c.popsize);
    EXPECT_EQ(getmaxage(), c.maxage);
    EXPECT_EQ(host.log, c.log);
}

// A repeated -s keeps the first name, while repeated -p and -a keep the last number. A value must
// be attached to its switch: "-f" followed by a separate word gives an empty name. A size of 0
// falls back to 16, but an age of 0 is stored as 0. The size 70000 is refused; cut to 16 bits it
// would have become 4464.
INSTANTIATE_TEST_SUITE_P(
    Table, Switches,
    ::testing::Values(
        SwitchCase{"hostmodes", {"GSPRING", "GSPRINGV"}, 1, "", "", "", 16, 100, "GeneSpring I/O.\nGeneSpring I/O.\n"},
        SwitchCase{"hostmodec", {"GSPRINGC"}, 3, "", "", "", 16, 100, "GeneSpring I/O.\n"},
        SwitchCase{"hostmodex", {"GSPRINGX"}, 0, "", "", "", 16, 100, ""},
        SwitchCase{"paramfile", {"-fparams.txt"}, 0, "params.txt", "", "", 16, 100, "Parameters in params.txt.\n"},
        SwitchCase{"paramblank", {"-f", "params.txt"}, 0, "", "", "", 16, 100, "Parameters in .\n"},
        SwitchCase{"firststatwins",
                   {"-sone.csv", "-stwo.csv", "-wweights.csv"},
                   0, "", "one.csv", "weights.csv", 16, 100,
                   "Stat results into one.csv.\nWeighted results into weights.csv.\n"},
        SwitchCase{"lastsizewins", {"-p8", "-p12", "-a5", "-a40"}, 0, "", "", "", 12, 40, ""},
        SwitchCase{"sizezero", {"-p0", "-a0"}, 0, "", "", "", 16, 0, ""},
        SwitchCase{"sizetoolarge",
                   {"-p70000"},
                   0, "", "", "", 16, 100,
                   "*** Warning : A population of 70000 members is refused (at most 65535); the default is kept.\n"},
        SwitchCase{"notanumber", {"-pmany"}, 0, "", "", "", 16, 100, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Bootstrap, TheRunSeedIsKeptUntilTheInstanceIsPrepared)
{
    boot({"-r4242"});
    EXPECT_EQ(host.log, "Run random seed 4242.\n");
    // The seed waits in runseed2set with its flag raised until randinstance hands it to the
    // population and lowers the flag. That call answers -1 on success.
    EXPECT_EQ(runseed2set, 4242u);
    EXPECT_EQ(dosetrunseed, 1);
    ASSERT_EQ(randinstance(), -1);
    EXPECT_EQ(dosetrunseed, 0);
    EXPECT_EQ(currentpopulation->runseed, 4242);
}

TEST_F(Bootstrap, ASecondCallWithoutArgumentsKeepsTheSettings)
{
    boot({"-fp.txt", "-r7", "GSPRINGC"});
    individual* first = currentbestindi;
    (void)first;
    // No arguments at all, as opposed to new ones: names, seed and mode stay, and the population
    // and best individual must still belong together.
    macrvga_main(0, nullptr);
    EXPECT_EQ(paramfilename, "p.txt");
    EXPECT_EQ(runseed2set, 7u);
    EXPECT_EQ(gspcalling, 3);
    ASSERT_NE(currentpopulation, nullptr);
    EXPECT_EQ(currentpopulation->bestcopy, currentbestindi);
}

TEST_F(Bootstrap, EveryCallStartsANewRun)
{
    boot({});
    // A full run comes first so that the next boot has a used state and a loaded instance to clear
    // away.
    ASSERT_EQ(randinstance(), -1);
    const unsigned char code = ga_optimize();
    ASSERT_TRUE(code == 2 || code == 5);
    boot({"-p6"});
    EXPECT_EQ(currentpopulation->popsize, 6u);
    EXPECT_EQ(currentpopulation->state, 0);
    EXPECT_EQ(currentinstance->name, "UNDEFINED");
}

TEST_F(Bootstrap, TheGeneratorAndAlignment)
{
    uint32_t s = 57615761u;
    // The arithmetic is unsigned and wraps modulo 2^32. One draw takes two steps of this sequence,
    // mixes them, and leaves the second as the new state.
    const uint32_t a = s * 22695477u + 1u;
    const uint32_t b = a * 22695477u + 1u;
    EXPECT_EQ(rvdraw(s), (a / 1023u) ^ b);
    EXPECT_EQ(s, b);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(rvrandom(s, 1), 0u);
    // Sizes are rounded up to a multiple of 16, so 1 becomes 16 while 0 and 32 stay.
    EXPECT_EQ(alignsize(0), 0u);
    EXPECT_EQ(alignsize(1), 16u);
    EXPECT_EQ(alignsize(32), 32u);
    lsrand2(99);
    EXPECT_EQ(randseed2(), 99u);
}

TEST_F(Bootstrap, AnInterruptIsOnlyRecorded)
{
    boot({});
    // raise returns after the handler has run, so the flags can be checked at once. Without an
    // installed handler the signal would end the test program.
    raise(SIGINT);
    EXPECT_EQ(ctrlCpressed, 1);
    EXPECT_EQ(abortrequested, 0);
}

struct shellapp : BHapplication {
    const char* softwarename() override { return "Kestrivale Desktop"; }
};

struct shellappmaker : ApplicationMaker {
    BHapplication* make() override { return new shellapp; }
};

TEST_F(Bootstrap, TheShellSuppliesItsApplicationObject)
{
    EXPECT_EQ(softwarename(), nullptr);
    // Static, so the pointer handed over stays valid after this test returns.
    static shellappmaker maker;
    setapplicationmaker(&maker);
    boot({});
    EXPECT_STREQ(softwarename(), "Kestrivale Desktop");
    // shellapp does not override this text, so it is the base class's own.
    EXPECT_STREQ(stopoptionname(), "Stop clus&tering|Stop the clustering process");
    createapplication("/elsewhere/");
    EXPECT_EQ(exefilename, "/elsewhere/");
    EXPECT_EQ(thisapplication->inst, currentinstance);
    deleteapplication();
    EXPECT_EQ(thisapplication, nullptr);
    // With the application gone, the call must answer null and report an error instead of using
    // the null pointer.
    EXPECT_EQ(importdata(), nullptr);
    EXPECT_EQ(host.lastmessage, "Error: application not created.");
}

int madeindividuals = 0;
individual* countedindi()
{
    ++madeindividuals;
    return new toyindi;
}

TEST_F(Bootstrap, PrototypesComeFromTheInstalledCreators)
{
    // The counter outlives a test, so it starts again here. It counts calls of the installed
    // creator; copies made from the prototype do not pass through it, which is why four members
    // still give 1.
    madeindividuals = 0;
    engineprototypes p;
    p.newindividual = countedindi;
    setengineprototypes(p);
    boot({"-p4"});
    // The prototype itself, then four members and two master copies from it.
    EXPECT_EQ(madeindividuals, 1);
    // What is not installed comes from the toy grouping problem.
    EXPECT_NE(dynamic_cast<toygroupinstance*>(currentinstance), nullptr);
    EXPECT_NE(dynamic_cast<DMINfitness*>(fitproto), nullptr);
}

} // namespace
