// The clustering instance around a run: the pre-run dialog and the rebuild
// for another number of clusters, the host-program questions and the rerun
// of the current data.
#include "engine/callbacks.h"
#include "model/data/hostexport.h"
#include "model/stubprefs.h"
#include "runchecksfixture.h"


namespace {

TEST_F(RunChecks, TheDialogAsksForTheNumberOfClusters)
{
    start();
    // Cancelled: no run.
    EXPECT_FALSE(inst().canoptimize(pop()));
    EXPECT_TRUE(asked("text", "Number of clusters (2 to 128):"));
    // Out of range: said so and asked again.
    host.textanswers = {"1", "129", "4"};
    EXPECT_TRUE(inst().canoptimize(pop()));
    EXPECT_TRUE(asked("message", "The number of clusters must be between 2 and 128."));
    EXPECT_EQ(nbrofkmeans, 4u);
}

TEST_F(RunChecks, ANewNumberRebuildsThePopulation)
{
    start();
    // No result yet: the rebuild asks nothing.
    EXPECT_NE(run("5"), 0);
    EXPECT_EQ(nbrofkmeans, 5u);
    EXPECT_FALSE(asked("yesno", "You have changed the number of clusters"));
    ASSERT_TRUE(best().valid);
    EXPECT_EQ(best().nbrgroups, 5u);
    const uint32_t generation = pop()->generation;

    // The same number: nothing rebuilt.
    host.textanswers = {"5"};
    EXPECT_TRUE(inst().canoptimize(pop()));
    EXPECT_EQ(pop()->generation, generation);

    // Another number with a result: asked; "no" keeps everything, the number
    // the dialog remembered too, so the next dialog offers the shown one.
    clusterprefs own;
    PreferencesScope scope(&own);
    clusterprefs* prefs = clusterpreferences();
    pop()->state = 3;
    pop()->unsaved = true;
    host.textanswers = {"3"};
    host.yesnoanswers = {0};
    prefs->prclnbrofkmeans = 3;  // as the dialog's Run leaves it
    EXPECT_FALSE(inst().canoptimize(pop()));
    EXPECT_TRUE(asked("yesno", "You have changed the number of clusters\nfrom 5 to 3.\nCurrent results will be "
                               "discarded.\n\nProceed anyway?"));
    EXPECT_EQ(nbrofkmeans, 5u);
    EXPECT_EQ(prefs->prclnbrofkmeans, 5);
    EXPECT_EQ(pop()->generation, generation);
    EXPECT_TRUE(pop()->unsaved);

    // "yes" is the one question: the unsaved results are not asked about again.
    host.asked.clear();
    host.textanswers = {"3"};
    host.yesnoanswers = {1};
    prefs->prclnbrofkmeans = 3;
    EXPECT_TRUE(inst().canoptimize(pop()));
    EXPECT_EQ(questions("Proceed anyway?"), 1u);
    EXPECT_EQ(questions("Results not saved"), 0u);
    EXPECT_EQ(nbrofkmeans, 3u);
    EXPECT_EQ(prefs->prclnbrofkmeans, 3);
    EXPECT_EQ(pop()->generation, 0xFFFFFFFFu);
    EXPECT_EQ(pop()->age, 0u);
}

TEST_F(RunChecks, NamedClustersAreAskedAboutOncePerPreparation)
{
    start();
    ASSERT_NE(run("3"), 0);
    chipinfo& info = best().infoat(0);
    info.name = kv_strdup("mine");
    host.yesnoanswers = {0};
    host.textanswers = {"3"};
    EXPECT_FALSE(inst().canoptimize(pop()));
    EXPECT_EQ(questions("have been given a name"), 1u);
    host.yesnoanswers = {1};
    host.textanswers = {"3"};
    EXPECT_TRUE(inst().canoptimize(pop()));
    host.textanswers = {"3"};
    EXPECT_TRUE(inst().canoptimize(pop()));
    EXPECT_EQ(questions("have been given a name"), 2u);
    EXPECT_EQ(inst().namedclustersok, 1);
}

TEST_F(RunChecks, ANewNumberWithNamedClustersIsOneQuestion)
{
    start();
    ASSERT_NE(run("3"), 0);
    best().infoat(0).name = kv_strdup("mine");
    pop()->unsaved = true;
    host.asked.clear();
    host.textanswers = {"4"};
    host.yesnoanswers = {1, 1, 1};
    EXPECT_TRUE(inst().canoptimize(pop()));
    EXPECT_EQ(questions(""), 1u);
    EXPECT_EQ(questions("You have changed the number of clusters"), 1u);
    EXPECT_EQ(nbrofkmeans, 4u);
}

TEST_F(RunChecks, HostProgramQuestionsBeforeResultsAreLost)
{
    start();
    struct Case {
        const char* what;
        unsigned char mode;
        int code;
        int32_t classif;
        bool withresult;
        std::deque<int> answers;
        signed char expected;
        const char* question;  // asked, or null for none
    };
    const Case cases[] = {
        {"outside host mode", 0, 0, -1, false, {}, -1, nullptr},
        {"a classification to return", 2, 0, 0, false, {}, 1, nullptr},
        {"opening a file: no", 2, 1, -1, false, {0}, 0, "You are about to load a dataset"},
        {"opening a file: yes leaves host mode", 2, 1, -1, false, {1}, -1, "You are about to load a dataset"},
        {"another request", 2, 5, -1, false, {}, -1, nullptr},
        {"host mode 1", 1, 0, -1, false, {1}, 1, "Quit Kestrivale and return to GeneSpring?"},
        {"no result", 2, 0, -1, false, {0}, 0, "WARNING: the optimizing algorithm was\nnot started yet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.asked.clear();
        gspcalling = c.mode;
        classif2return = c.classif;
        pop()->closingreason = c.code;
        host.yesnoanswers = c.answers;
        EXPECT_EQ(inst().canquit(pop()), c.expected);
        if (c.question)
            EXPECT_TRUE(asked("yesno", c.question));
        else
            EXPECT_TRUE(host.asked.empty());
    }
    EXPECT_EQ(gspcalling, 2);  // the last case
    gspcalling = 0;
    classif2return = -1;
    ASSERT_NE(run("3"), 0);
    gspcalling = 2;
    pop()->closingreason = 0;
    host.yesnoanswers = {1};
    EXPECT_EQ(inst().canquit(pop()), 1);
    EXPECT_TRUE(asked("yesno", "Quit Kestrivale and pass your\nresult back to GeneSpring?"));
    pop()->generation = 0;
    host.yesnoanswers = {0};
    EXPECT_EQ(inst().canquit(pop()), 0);
    EXPECT_TRUE(asked("yesno", "only its initialization took place"));
}

TEST_F(RunChecks, ARerunWithTheSameSettingsIsAReload)
{
    start();
    EXPECT_EQ(reloadunderway, 0);
    const size_t prepared = count("Data ready.\n");
    // The engine's rerun: a reload, prepared once by the population's load.
    EXPECT_NE(reruninstance(), 0);
    EXPECT_TRUE(logged("Reloading the instance.\n"));
    EXPECT_EQ(reloadunderway, 1);
    EXPECT_EQ(count("Data ready.\n"), prepared + 1);
    inst().beforenewinstance(0);
    EXPECT_EQ(reloadunderway, 0);
    // A changed transform is no reload, and the rerun prepares again first.
    logfirst = !logfirst;
    inst().beforenewinstance(1);
    EXPECT_EQ(reloadunderway, 0);
    inst().restoreinstance(pop());
    EXPECT_EQ(count("Data ready.\n"), prepared + 2);
    inst().restoreinstance(pop());
    EXPECT_EQ(count("Data ready.\n"), prepared + 2);
    logfirst = !logfirst;
}

} // namespace
