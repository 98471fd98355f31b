// The clustering project file: a project saved after a run and opened again
// gives back the data set, the parameters and every solution; damaged
// projects are refused and change nothing; the panes' sections survive.
#include "engine/callbacks.h"
#include "model/project/ksgproject.h"
#include "projectfixture.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <sys/wait.h>

namespace {

void expectsame(const state& a, const state& b)
{
    EXPECT_EQ(a.names, b.names);
    EXPECT_EQ(a.descriptions, b.descriptions);
    EXPECT_EQ(a.values, b.values);
    EXPECT_EQ(a.experiments, b.experiments);
    EXPECT_EQ(a.attributes, b.attributes);
    EXPECT_EQ(a.clusters, b.clusters);
    EXPECT_EQ(a.dist, b.dist);
    EXPECT_EQ(a.logs, b.logs);
    EXPECT_EQ(a.limit, b.limit);
    EXPECT_EQ(a.partitions, b.partitions);
    EXPECT_EQ(a.clusternames, b.clusternames);
    EXPECT_EQ(a.visible, b.visible);
    EXPECT_EQ(a.bestcost, b.bestcost);
}

TEST_F(Project, ReopenedProjectIsTheSameProject)
{
    const struct {
        const char* what;
        const char* parameters;
    } cases[] = {{"Pearson", ""}, {"Euclidean", "PARdisttype Euclidean distance\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(run(awkwarddata(90, 5), c.parameters));
        const state before = capture();
        const std::string path = save();
        EXPECT_TRUE(logged("Data saved as Kestrivale Clustering Project.\nFile '" + path + "'.\n"));
        EXPECT_EQ(inst().ksgpath, path);
        host.log.clear();
        ASSERT_TRUE(reopen(path)) << host.log;
        EXPECT_TRUE(logged("KSG Headers     ["));
        EXPECT_TRUE(logged("Population fill ["));
        expectsame(before, capture());
        // Saved again, the project is the same text; the members' clusters
        // are renumbered in number order (the best copy's already are).
        const std::regex members("<IndiCluster[1-9][0-9]*>[^<]*<[^<]*<[^<]*</IndiCluster[0-9]*>\n");
        const std::string again = save("again.ksg");
        EXPECT_EQ(std::regex_replace(slurp(again), members, ""), std::regex_replace(slurp(path), members, ""));
        ga_cleanup();
        deleteapplication();
        freedataset();
    }
}

TEST_F(Project, RawDataKeepsEveryValueExactly)
{
    // Positive values (under the log transform) from 1e-6 up, in nine digits.
    std::string data = "\"Class|Sample\",Description,e1,e2,e3,e4\n";
    for (int o = 0; o < 30; ++o) {
        data += kv_format("g%d,d%d", o, o);
        for (int j = 0; j < 4; ++j)
            data += o == 3 && j == 1 ? std::string(",") : kv_format(",%.9g", (1 + (o * 7 + j * 3) % 11) * (o % 3 == 0 ? 1e-6 : 1.234567891));
        data += "\n";
    }
    ASSERT_NO_FATAL_FAILURE(run(data, "PARlogfirst yes\n"));
    const std::string text = slurp(save());
    EXPECT_NE(text.find(",1e-06,"), std::string::npos);
    // A missing value is a lone comma, and the data run to the end of the file.
    EXPECT_NE(text.find(",,"), std::string::npos);
    EXPECT_EQ(text.find("</RawData>"), std::string::npos);
    const state before = capture();
    ASSERT_TRUE(reopen((dir / "project.ksg").string())) << host.log;
    expectsame(before, capture());
}

// A damaged project is refused with the message its fault gives, and changes nothing.
TEST_F(Project, DamagedProjectsChangeNothing)
{
    ASSERT_NO_FATAL_FAILURE(run(awkwarddata(40, 4)));
    const std::string good = slurp(save());
    const struct {
        const char* what;
        std::string from, to, message;
    } cases[] = {
        {"population size", "POPSIZE=6", "POPSIZE=20",
         "The file's population size 20\ndiffers from the current 6.\n\nPlease call Kestrivale with the\nparameter -p20 "
         "to load this file."},
        {"no view settings", "<FileParam>", "<FileParams>", "Can't find start of section FileParam"},
        {"required key", "\nshowhulls=", "\nshowhullz=", "Unable to open Project"},
        {"selected gene", "selectedgene=-1", "selectedgene=40", "Unable to open Project"},
        {"not a number", "mode2d=0", "mode2d=zero", "Unable to open Project"},
        {"no solution", "<IndiCluster3>", "<IndiCluster30>", "Can't find start of section IndiCluster3"},
        {"object out of range", "\n5=5 ", "\n5=40 ", "Unable to open Project"},
        {"object twice", "\n5=5 ", "\n5=6 ", "Unable to open Project"},
        {"group beyond", "\n5=5 ", "\n5=5 4000\n5=5 ", "Unable to open Project"},
        {"short table", "<IndiCluster2>\n  <array IndiCluster2table size=40>", "<IndiCluster2>\n  <array IndiCluster2table size=41>",
         "Unable to open Project"},
        {"huge table size", "<IndiCluster2>\n  <array IndiCluster2table size=40>",
         "<IndiCluster2>\n  <array IndiCluster2table size=2147483647>", "Unable to open Project"},
    };
    // What the project would change.
    inst().selectedgene = 3;
    inst().mode2d = DISPLAY2D;
    const std::vector<uint32_t> part = labels(member(2));
    const uint32_t generation = pop()->generation;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = writefile("damaged.ksg", damaged(good, c.from, c.to));
        host.asked.clear();
        EXPECT_EQ(inst().loadKSG(path.c_str(), pop()), 1);
        EXPECT_TRUE(asked("message", c.message)) << host.log;
        EXPECT_TRUE(asked("message", "Unable to open Project"));
        EXPECT_EQ(inst().selectedgene, 3);
        EXPECT_EQ(inst().mode2d, DISPLAY2D);
        EXPECT_EQ(labels(member(2)), part);
        EXPECT_EQ(pop()->generation, generation);
    }
    // The bad count is the one named.
    EXPECT_NE(host.log.find("is damaged: its size is 2147483647, the data hold 40 objects."), std::string::npos)
        << host.log;
    // Opened as data, a run parameter out of its range ends the read: the run
    // would otherwise go on with the parameter file's distance.
    const std::string unusable = writefile("distance.ksg", damaged(good, "disttype=0\n", "disttype=99\n"));
    host.asked.clear();
    EXPECT_FALSE(reopen(unusable));
    EXPECT_TRUE(asked("message", "Unable to open Project"));
    // Opened as data, the population-size refusal ends the read.
    const std::string path = writefile("other.ksg", good);
    ASSERT_FALSE(reopen(path, {"-p5", "-a4"}));
    EXPECT_TRUE(asked("message", "differs from the current 5."));
    EXPECT_TRUE(asked("message", "Error while decoding project"));
}

// The view settings as the file holds them, one "key=value" line each.
std::string viewsection(const std::string& text)
{
    const size_t from = text.find("<FileParam>\n");
    const size_t to = text.find("</FileParam>");
    return from == std::string::npos || to == std::string::npos ? "" : text.substr(from, to - from);
}

// Every view setting written is read back: each one changed in the file comes
// back in the next save, and nothing else moves.
TEST_F(Project, EveryViewSettingWrittenIsReadBack)
{
    ASSERT_NO_FATAL_FAILURE(run(awkwarddata(40, 8)));
    inst().teta3 = 0.5f, inst().locmaxvalue = 0.25f, inst().chomaxvalue = 0.125f;
    const std::string good = slurp(save());
    // Told to a person reading the file; the population size is checked, not applied.
    const std::set<std::string> told = {"hasclusteringdata", "algversion", "NBROBJ", "nbrmeasures", "rejecttotal", "POPSIZE"};
    const std::regex line(R"(\n([ \t]*)(\w+)=([^\n]*))");
    const std::string section = viewsection(good);
    std::set<std::string> changed;
    for (std::sregex_iterator m(section.begin(), section.end(), line), end; m != end; ++m) {
        const std::string key = (*m)[2], value = (*m)[3];
        if (told.count(key))
            continue;
        SCOPED_TRACE(key + "=" + value);
        const size_t dot = value.find('.');
        const std::string other = dot == std::string::npos
                                      ? std::to_string(std::stoll(value) + 1)
                                      : kv_format("%.*f", int(value.size() - dot - 1), std::stod(value) + 0.25);
        const std::string text = damaged(good, (*m)[0], "\n" + (*m)[1].str() + key + "=" + other);
        ASSERT_EQ(inst().loadKSG(writefile("changed.ksg", text).c_str(), pop()), 0) << host.log;
        EXPECT_EQ(viewsection(slurp(save("again.ksg"))), viewsection(text));
        changed.insert(key);
    }
    EXPECT_TRUE(changed.count("teta3") && changed.count("locmaxvalue") && changed.count("chomaxvalue"));
    EXPECT_GT(changed.size(), 30u);
}

// A setting that older versions wrote but never read keeps the value held
// when it is missing or unusable: such projects still open.
TEST_F(Project, SettingsOnceUnreadKeepTheirValueWhenMissing)
{
    ASSERT_NO_FATAL_FAILURE(run(awkwarddata(40, 9)));
    inst().teta3 = 0.5f, inst().chomaxvalue = 0.125f;
    const std::string good = slurp(save());
    const struct {
        const char* what;
        std::string from, to;
        float* field;
    } cases[] = {
        {"no teta3", "\nteta3=0.500", "", &inst().teta3},
        {"unusable teta3", "\nteta3=0.500", "\nteta3=abc", &inst().teta3},
        {"no chomaxvalue", "\nchomaxvalue=0.12500", "", &inst().chomaxvalue},
        // "%.5f" writes a tiny scale as 0, which is no scale.
        {"chomaxvalue written as 0", "\nchomaxvalue=0.12500", "\nchomaxvalue=0.00000", &inst().chomaxvalue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        *c.field = 0.75f;
        ASSERT_EQ(inst().loadKSG(writefile("old.ksg", damaged(good, c.from, c.to)).c_str(), pop()), 0) << host.log;
        EXPECT_EQ(*c.field, 0.75f);
    }
}

TEST_F(Project, VariantsAreRefusedAfterTheData)
{
    ASSERT_NO_FATAL_FAILURE(run(awkwarddata(40, 6)));
    const std::string path =
        writefile("variants.ksg", damaged(slurp(save()), "logfirst=0\n", "logfirst=0\nnbrvariants=2\n"));
    EXPECT_FALSE(reopen(path));
    EXPECT_EQ(inst().NBROBJ, 40u);  // the data were taken
    EXPECT_TRUE(asked("message", "Attempted to read Kestrivale5 output."));
}

TEST_F(Project, MissingRunParameters)
{
    ASSERT_NO_FATAL_FAILURE(run(awkwarddata(40, 7)));
    const std::string good = slurp(save());
    // Missing keys fall back on the parameter file (1); a value out of its
    // range is damage (2), which the reader refuses.
    const struct {
        const char* what;
        std::string from, to;
        int status;
    } cases[] = {{"no clusters", "nbrofkmeans=3\n", "", 1},
                 {"clusters out of range", "nbrofkmeans=3\n", "nbrofkmeans=0\n", 2},
                 {"one cluster", "nbrofkmeans=3\n", "nbrofkmeans=1\n", 2},
                 {"more clusters than a run can seek", "nbrofkmeans=3\n", "nbrofkmeans=129\n", 2},
                 {"distance out of range", "disttype=0\n", "disttype=3\n", 2},
                 {"distance far out of range", "disttype=0\n", "disttype=99\n", 2},
                 {"no section", "<BHGGAParam>", "<BHGGAParamX>", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = writefile("params.ksg", damaged(good, c.from, c.to));
        nbrofkmeans = 9;
        disttype = 1;
        host.asked.clear();
        EXPECT_EQ(inst().loadKSGParam(path.c_str()), c.status);
        EXPECT_TRUE(asked("message", c.status == 1 ? "Missing run parameters" : "Unable to open Project"));
        EXPECT_EQ(nbrofkmeans, 9u);
        EXPECT_EQ(disttype, 1);
    }
    // Without the criterion the user is asked. Unanswered, the project's own
    // keys tell it (no noise keys: the classic clustering), so that an old
    // project opens and is saved again with its clusters.
    const std::string path = writefile("type.ksg", damaged(good, "clusteringtype=0\n", ""));
    host.textanswers.clear();
    clusteringtype = 1;
    nbrofkmeans = 9;
    EXPECT_EQ(inst().loadKSGParam(path.c_str()), 0);
    EXPECT_EQ(clusteringtype, 0);
    EXPECT_EQ(nbrofkmeans, 3u);
    EXPECT_NE(host.log.find("Clustering type missing: classic (distance-based) clustering assumed.\n"),
              std::string::npos);
    host.textanswers = {"", "7", "1"};
    EXPECT_EQ(inst().loadKSGParam(path.c_str()), 0);
    EXPECT_EQ(clusteringtype, 1);
    EXPECT_TRUE(asked("text", "Clustering type missing (0,1) ?"));
    EXPECT_EQ(nbrofkmeans, 3u);
    clusteringtype = 0;
}

// Fewer clusters asked before the run than the project has: the user says
// whether the clusters beyond become outliers.
TEST_F(Project, GroupsBeyondTheClustersBecomeOutliersWhenAsked)
{
    ASSERT_NO_FATAL_FAILURE(run(awkwarddata(45, 9)));
    const std::string path = save();
    for (int answer : {0, 1}) {
        SCOPED_TRACE(answer);
        ASSERT_TRUE(reopen(path)) << host.log;
        ASSERT_EQ(nbrofkmeans, 3u);
        nbrofkmeans = 2;
        host.asked.clear();
        host.yesnoanswers = {answer};
        ASSERT_EQ(inst().loadKSG(path.c_str(), pop()), 0);
        size_t questions = 0;
        for (const auto& a : host.asked)
            questions += a.text.find("Convert group(s) beyond the 2 into outliers?") != std::string::npos;
        EXPECT_EQ(questions, 1u);
        for (uint32_t i = 0; i < pop()->popsize; ++i) {
            if (member(i).nbrgroups == 0)
                continue;
            EXPECT_EQ(member(i).nbrgroups, answer ? 2u : 3u) << i;
            EXPECT_EQ(member(i).phantom().grpsize > 0, answer == 1) << i;
        }
    }
}

// A solution with more clusters than the project was saved with is damage:
// no extra cluster appears, no gene silently becomes an outlier.
TEST_F(Project, GenesInClustersTheProjectLacksAreRefused)
{
    ASSERT_NO_FATAL_FAILURE(run(awkwarddata(45, 10)));
    const std::string good = slurp(save());
    // Gene 5 of the best copy moved to a cluster number no gene has.
    const size_t from = good.find("<IndiCluster0>"), to = good.find("</IndiCluster0>");
    ASSERT_LT(from, to);
    std::set<long> used;
    const std::regex entry("\n[0-9]+=[0-9]+ (-?[0-9]+)");
    for (auto m = std::sregex_iterator(good.begin() + long(from), good.begin() + long(to), entry);
         m != std::sregex_iterator(); ++m)
        used.insert(std::stol((*m)[1]));
    long unused = 0;
    while (used.count(unused))
        ++unused;
    const size_t line = good.find("\n5=5 ", from);
    ASSERT_LT(line, to);
    std::string moved = good;
    moved.replace(line, good.find('\n', line + 1) - line, "\n5=5 " + std::to_string(unused));
    const struct {
        const char* what;
        std::string text;
    } cases[] = {{"gene moved to a new cluster", moved},
                 {"fewer clusters in the parameters", damaged(good, "nbrofkmeans=3", "nbrofkmeans=2")},
                 {"no cluster count", damaged(good, "nbrofkmeans=3\n", "")}};
    const std::vector<uint32_t> part = labels(member(2));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = writefile("extra.ksg", c.text);
        for (int answer : {0, 1}) {
            host.asked.clear();
            host.yesnoanswers = {answer};
            EXPECT_EQ(inst().loadKSG(path.c_str(), pop()), 1);
            EXPECT_TRUE(asked("message", "Unable to open Project"));
            EXPECT_FALSE(asked("yesno", "Convert group(s)"));
            EXPECT_EQ(labels(member(2)), part);
            EXPECT_EQ(best().nbrgroups, 3u);
        }
    }
}

// Sections of the panes that cannot read them yet are written back unchanged.
TEST_F(Project, UnknownSectionsSurvive)
{
    ASSERT_NO_FATAL_FAILURE(run(awkwarddata(40, 10)));
    const std::string foreign = "<ClassCompare>\nnbrofclass=1\n</ClassCompare>\n<ClassComp0>\n  <array x size=1>\n0=a\n"
                                "  </array x>\n</ClassComp0>\n<ColorScheme>\nisenabled=1\n</ColorScheme>\n";
    const std::string tree = "<ExperimentTree>\nnodes=3\n</ExperimentTree>\n<ExperimentTreeOrfName>\n0=x\n"
                             "</ExperimentTreeOrfName>\n<FutureSection>\nkey=value\n</FutureSection>\n";
    std::string text = slurp(save());
    text.insert(text.find("<BHGGAParam>"), foreign);
    text.insert(text.find("<RawData>"), tree);
    // A section that never closes is passed over, not the rest of the file.
    text.insert(text.find("<FileParam>"), "<Unclosed>\nkey=1\n");
    const std::string path = writefile("panes.ksg", text);
    ASSERT_TRUE(reopen(path)) << host.log;
    const std::string again = slurp(save("again.ksg"));
    EXPECT_NE(again.find("</FileParam>\n" + foreign + "<BHGGAParam>"), std::string::npos) << again.substr(0, 3000);
    EXPECT_NE(again.find(tree + "<RawData>"), std::string::npos);
    EXPECT_EQ(again.find("<Unclosed>"), std::string::npos);
    // A project that is not the one read does not get them.
    const std::string csv = writefile("plain.csv", awkwarddata(40, 10));
    ga_cleanup();
    deleteapplication();
    freedataset();
    resetengine();
    boot("", {"-p6", "-a4"});
    ASSERT_NE(readinstance(csv.c_str()), 0);
    const std::string plain = slurp(save("plain.ksg"));
    EXPECT_EQ(plain.find("<ClassCompare>"), std::string::npos);
    EXPECT_EQ(plain.find("<FutureSection>"), std::string::npos);
}

TEST_F(Project, WriterCancelledOrRefused)
{
    ASSERT_NO_FATAL_FAILURE(run(awkwarddata(30, 12)));
    host.fileanswers.clear();
    EXPECT_EQ(best().saveksgsolution(nullptr, nullptr), 1);
    EXPECT_TRUE(asked("save"));
    const std::string target = (dir / "chosen.ksg").string();
    host.fileanswers = {target};
    EXPECT_EQ(best().saveksgsolution(nullptr, nullptr), 0);
    EXPECT_TRUE(std::filesystem::exists(target));
    // A folder that does not exist: the message, and nothing written.
    EXPECT_EQ(best().saveksgsolution((dir / "none" / "p.ksg").string().c_str(), nullptr), 1);
    EXPECT_TRUE(asked("message", "Can't open"));
}

// The data exports quote names as the reader reads them back.
TEST_F(Project, DataExportsQuoteNames)
{
    ASSERT_NO_FATAL_FAILURE(run(awkwarddata(30, 13)));
    const std::vector<std::string> names = capture().names;
    const std::string path = (dir / "export.csv").string();
    host.menuanswers = {0};  // all data, comma-separated
    ASSERT_TRUE(inst().saveinstance(path.c_str(), pop())) << host.log;
    ga_cleanup();
    deleteapplication();
    freedataset();
    testchip chip;
    ASSERT_EQ(chip.readcsvdata(path.c_str(), nullptr, 0), 1) << host.log;
    ASSERT_EQ(chip.NBROBJ, names.size());
    for (uint32_t o = 0; o < chip.NBROBJ; ++o)
        EXPECT_EQ(objdata[o]->name, names[o]);
    EXPECT_STREQ(attribname[4], "B, \"x\"|s5");
    freedataset();
}

TEST(ProjectText, NotesEncoding)
{
    const struct {
        const char* text;
        const char* encoded;
        const char* decoded;
    } cases[] = {
        {"Notes\n", ">Notes\n", "Notes\n"},
        {"a\n\nb\n", ">a\n> \n>b\n", "a\n \nb\n"},
        {"a\n\n\nb\n", ">a\n> \n> \n>b\n", "a\n \n \nb\n"},
        {">quoted\n", ">>quoted\n", ">quoted\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encodeprojectnotes(c.text), c.encoded) << c.text;
        EXPECT_EQ(decodeprojectnotes(c.encoded), c.decoded) << c.text;
    }
}

TEST(ProjectText, ReaderRecordsSortByGroupThenPosition)
{
    std::vector<loadindistr> r = {{4, 2, 0, 0}, {1, 0, 3, 0}, {7, 0xFFFFFFFFu, 1, 0}, {2, 0, 2, 0}, {3, 2, 4, 0}};
    qsort(r.data(), r.size(), sizeof r[0], loadindistrascend);
    std::vector<uint32_t> objs;
    for (const auto& x : r)
        objs.push_back(x.obj);
    EXPECT_EQ(objs, (std::vector<uint32_t>{2, 1, 4, 3, 7}));
    EXPECT_EQ(loadindistrascend(&r[0], &r[0]), 0);
}

// The command line: a run saved as a project gives the same solution file
// when the project is opened again.
TEST_F(Project, CommandLineRoundTrip)
{
    const std::string data = writefile("cli.csv", awkwarddata(120, 21));
    const std::string ksg = (dir / "cli.ksg").string(), sol = (dir / "sol.txt").string(),
                      sol2 = (dir / "sol2.txt").string();
    std::string first, second, refused;
    ASSERT_EQ(engine("-p6 -a3 -r99 --clusters 3 --data '" + data + "' --save-ksg '" + ksg + "' --save-solution '" + sol +
                         "'",
                     first),
              0)
        << first;
    EXPECT_NE(first.find("Data saved as Kestrivale Clustering Project.\n"), std::string::npos) << first;
    ASSERT_EQ(engine("-p6 --data '" + ksg + "' --no-run --save-solution '" + sol2 + "'", second), 0) << second;
    EXPECT_NE(second.find("KSG Headers     ["), std::string::npos) << second;
    EXPECT_EQ(slurp(sol2), slurp(sol));
    // Another population is refused before the project is read, naming the -p it needs.
    const int status = engine("-p7 --data '" + ksg + "' --no-run", refused);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << refused;
    EXPECT_NE(refused.find("was saved with a population of 6, not 7: give -p6 to open it"), std::string::npos)
        << refused;
    EXPECT_EQ(refused.find("could not be read"), std::string::npos) << refused;

    // A damaged project fails with status 1 and changes no file.
    const std::string good = slurp(ksg);
    for (const char* clusters : {"nbrofkmeans=2", "nbrofkmeans=200"}) {
        SCOPED_TRACE(clusters);
        const std::string bad = writefile("bad.ksg", damaged(good, "nbrofkmeans=3", clusters));
        std::string out;
        const int status = engine("-p6 --data '" + bad + "' --save-solution '" + sol2 + "' --save-ksg '" + ksg + "'", out);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << out;
        EXPECT_EQ(slurp(sol2), slurp(sol));
        EXPECT_EQ(slurp(ksg), good);
    }
}

// The sample project the welcome window opens: the sample data set in five
// clusters, read back whole with the run line the window starts it with.
TEST_F(Project, TheShippedSampleOpens)
{
    const std::string sol = (dir / "sample.txt").string();
    std::string out;
    ASSERT_EQ(engine("-p16 -t01 -a100 --data '" KV_SOURCE_DIR "/data/golub-leukemia.ksg' --no-run --save-solution '" +
                         sol + "'",
                     out),
              0)
        << out;
    EXPECT_NE(out.find("KSG Headers     ["), std::string::npos) << out;
    // It holds every section a project is read with: nothing to complain about.
    EXPECT_EQ(out.find("Can't find"), std::string::npos) << out;
    EXPECT_EQ(out.find("Missing"), std::string::npos) << out;
    std::istringstream lines(slurp(sol));
    std::set<std::string> clusters;
    size_t genes = 0;
    for (std::string line; std::getline(lines, line); ++genes)
        clusters.insert(line.substr(line.rfind('\t') + 1));
    EXPECT_EQ(genes, 3051u);
    EXPECT_EQ(clusters.size(), 5u);
}

} // namespace
