// The desktop program keeps the user's work and tells the truth about it:
// samples set aside by the filter come back, a published scene names the
// samples its result computed, the command line runs a project as saved,
// attribute names survive a project, Cancel leaves an open project alone, and
// "Results not saved" is asked exactly when there is unsaved work; samples
// without a class are told why nothing runs, and a project keeps its filter.
#include "classmarkersfixture.h"
#include "platform/clipboard.h"

#include "classmarker/cmrun.h"
#include "engine/cinterface.h"
#include "engine/instance.h"
#include "model/data/dataset.h"
#include "model/instance/chipinstance.h"
#include "model/distance/chipindi.h"
#include "publish/cmpublish.h"
#include "treecompare/comparator.h"
#include "views/clusterpanes.h"
#include "views/clusterwindow.h"
#include "views/graphheader.h"
#include "views/contrastdialog.h"

#include <atomic>
#include <regex>
#include <set>

namespace {

// The sample's data set with its header rewritten by `header` (each cell, quotes included).
std::string rewrittenheader(const std::string& text, const std::function<std::string(const std::string&, int)>& header)
{
    const std::string first = text.substr(0, text.find('\n'));
    std::string out;
    int column = 0;
    size_t start = 0;
    for (;;) {
        const size_t comma = first.find(',', start);
        out += (column ? "," : "") + header(first.substr(start, comma - start), column);
        ++column;
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return out + text.substr(text.find('\n'));
}

// The text between the first pair of double quotes of a line.
std::string firstquoted(const std::string& line)
{
    const size_t a = line.find('"'), b = line.find('"', a + 1);
    return a == std::string::npos || b == std::string::npos ? std::string() : line.substr(a + 1, b - a - 1);
}

class KeepsTheWork : public ClassMarkersInTheWindow {
protected:
    // The sample's first 60 lines copied, and File > Open Data from Clipboard
    // asked to read them with the analysis choice answered `choice`.
    void pastesample(int choice)
    {
        std::istringstream sample(readfile(datafile));
        std::string table, line;
        for (int i = 0; i < 60 && std::getline(sample, line); ++i)
            table += line + "\n";
        kvp::clipboard().setText(table);
        dialogplatform.closewith = 1;  // Get Data From Clipboard
        dialogs.choiceanswer = choice;
        shell->obeyCommand(4480);
    }
    struct change {
        const char* what;
        std::function<void()> make;
    };
    // Each change asks "Results not saved" before the next file; the project's save
    // clears it and nothing is asked any more.
    void eachsetsunsaved(const std::vector<change>& changes, const std::function<bool()>& save)
    {
        for (const auto& c : changes) {
            SCOPED_TRACE(c.what);
            c.make();
            EXPECT_TRUE(isunsaved());
            dialogs.asked.clear();
            EXPECT_EQ(ga_canclose(1, "next.csv"), 0);
            EXPECT_TRUE(asked("yesno", "Results not saved. Lose them?"));
            ASSERT_TRUE(save());
            EXPECT_FALSE(isunsaved());
            dialogs.asked.clear();
            EXPECT_EQ(ga_canclose(1, "next.csv"), 1);
            EXPECT_TRUE(dialogs.asked.empty());
        }
    }
    Display3& master() { return *maincontrol->displays[0]; }
    int visible() { return int(std::count_if(master().ispersonvisible, master().ispersonvisible + nbrmeasures,
                                             [](int8_t v) { return v != 0; })); }
};

// Log values under the default filter: nothing passes and every sample is
// set aside; thresholds changed in the Filter view bring them back, the one
// the user set aside stays aside, and Cross-val runs.
TEST_F(KeepsTheWork, SamplesSetAsideByTheFilterComeBackWhenItLetsGenesThrough)
{
    writefile(dir + "bchipprm.txt", "PARcmlogfirst Yes\n");
    ASSERT_TRUE(open(datafile, kClassMarkers));
    ASSERT_NE(maincontrol, nullptr);
    ASSERT_EQ(master().validgenes, 0);
    ASSERT_EQ(visible(), 0);

    click(0, 28, 53);  // Filter
    ASSERT_EQ(master().dispmode, PageView::Curves);
    // Use Log off, the thresholds still cut everything: the warning says how to go on from here.
    dialogs.asked.clear();
    click(0, master().uselogcb->x + 5, master().uselogcb->y + 5);
    EXPECT_EQ(cmlogfirst, 0);
    EXPECT_TRUE(asked("message", "Warning: No genes passed the filter.\nClick Threshold Max"));
    EXPECT_FALSE(asked("message", "Warning: No genes passed the filter.\nIts thresholds are the lines"));

    // The thresholds dialog's Apply.
    valceiling = 1e6f, valfloor = -1e6f, valmindiff = 0, valminratio = 0;
    master().Refilter();
    EXPECT_EQ(master().validgenes, 3051);
    EXPECT_EQ(visible(), 38);

    // Set aside by the user, then the filter shuts and opens again: it stays aside.
    master().ispersonvisible[4] = 0;
    valfloor = 1e5f;
    master().Refilter();
    valfloor = -1e6f;
    master().Refilter();
    EXPECT_EQ(visible(), 37);
    EXPECT_EQ(master().ispersonvisible[4], 0);

    click(0, 28, 53);  // back to the heat map
    ASSERT_TRUE(master().cancompute);
    dialogs.asked.clear();
    click(0, 28, 72);  // Cross-val
    ASSERT_TRUE(ran(2));
    EXPECT_FALSE(asked("message", "Can't compute on a single class."));
    EXPECT_EQ(rows(copied(*maincontrol->displays[1]->exptable)).size(), 37u);
}

// A project saved while the filter holds samples aside keeps why they are
// aside: reopened, a filter that lets genes through brings back those the
// filter set aside and leaves the one the user set aside. A project written
// before the marker was kept still opens, its samples aside as saved.
TEST_F(KeepsTheWork, SamplesSetAsideByTheFilterComeBackAfterTheProjectIsReopened)
{
    writefile(dir + "bchipprm.txt", "PARcmlogfirst Yes\n");
    ASSERT_TRUE(open(datafile, kClassMarkers));
    ASSERT_EQ(visible(), 0);
    master().novarianceaside[4] = 0;  // as if the user had set it aside first
    const std::vector<int8_t> aside(master().novarianceaside, master().novarianceaside + nbrmeasures);
    const std::string project = dir + "aside.ksp";
    ASSERT_EQ(maincontrol->SaveProject(project.c_str()), 1);

    struct {
        const char* file;
        std::vector<int8_t> aside;  // the marker once reopened
        int back;                   // samples back once genes pass
    } const cases[] = {
        {"aside.ksp", aside, 37},
        {"old.ksp", std::vector<int8_t>(nbrmeasures, 0), 0},
    };
    std::string old = readfile(project);
    const size_t from = old.find("  <array Tab0novarianceaside");
    ASSERT_NE(from, std::string::npos);
    const std::string close = "  </array Tab0novarianceaside>\n";
    old.erase(from, old.find(close, from) + close.size() - from);
    writefile(dir + "old.ksp", old);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(open(dir + c.file, kClassMarkers));
        ASSERT_NE(maincontrol, nullptr);
        EXPECT_EQ(visible(), 0);
        EXPECT_EQ(std::vector<int8_t>(master().novarianceaside, master().novarianceaside + nbrmeasures), c.aside);
        valceiling = 1e6f, valfloor = -1e6f, valmindiff = 0, valminratio = 0, cmlogfirst = 0;
        master().Refilter();
        EXPECT_EQ(master().validgenes, 3051);
        EXPECT_EQ(visible(), c.back);
        EXPECT_EQ(master().ispersonvisible[4], 0);
    }
}

// After the Master's classes are reordered and the reorder applied, Result 1's
// web page still names each point after the sample it computed: one class per
// colour, and the flags on the misclassified samples of its table.
TEST_F(KeepsTheWork, APublishedSceneNamesTheSamplesItsResultComputedAfterAReorder)
{
    ASSERT_TRUE(open(datafile, kClassMarkers));
    click(0, 28, 72);  // Cross-val
    ASSERT_TRUE(ran(2));
    Display3& result = *maincontrol->displays[1];
    const auto table = rows(copied(*result.exptable));
    ASSERT_EQ(table.size(), 38u);

    maincontrol->ChangeTab(0);
    master().classorder[0] = 1, master().classorder[1] = 0;
    master().ApplyReorder();
    ASSERT_EQ(std::string(attribname[0]).rfind("AML|", 0), 0u);
    ASSERT_EQ(rows(copied(*result.exptable)), table);

    maincontrol->ChangeTab(1);
    publish::Page3DFields fields;
    fields.geneids = true;
    std::istringstream scene(publish::cmpage3dscene(result, fields));
    std::map<std::string, std::string> classof;  // "class|sample" -> class, from the table
    std::set<std::string> misclassified;
    for (const auto& r : table) {
        classof[cell(r, 4) + "|" + cell(r, 1)] = cell(r, 4);
        if (!cell(r, 5).empty() && classname(cell(r, 5)) != cell(r, 4))
            misclassified.insert(cell(r, 4) + "|" + cell(r, 1));
    }
    ASSERT_FALSE(misclassified.empty());
    std::map<std::string, std::set<std::string>> groupsofclass;
    std::set<std::string> named, flagged;
    bool flag = false;
    for (std::string line; std::getline(scene, line);) {
        if (line.rfind("PTAR ", 0) == 0)
            flag = true;
        if (line.rfind("P ", 0) != 0)
            continue;
        const std::string name = firstquoted(line);
        ASSERT_EQ(classof.count(name), 1u) << line;
        named.insert(name);
        groupsofclass[classof[name]].insert(line.substr(2, line.find(' ', 2) - 2));
        if (flag)
            flagged.insert(name);
        flag = false;
    }
    EXPECT_EQ(named.size(), 38u);
    ASSERT_EQ(groupsofclass.size(), 2u);
    for (const auto& [k, groups] : groupsofclass)
        EXPECT_EQ(groups.size(), 1u) << "the points of class " << k << " lie in several colours";
    EXPECT_NE(groupsofclass["ALL"], groupsofclass["AML"]);
    EXPECT_EQ(flagged, misclassified);
}

// Cross-validation, then the Master's classes and two samples reordered and
// applied, a sample set aside and another cross-validation: the project saved
// opens again, in the program and on the command line, each result with its
// markers and samples as they were, though the data now stand in another order.
TEST_F(KeepsTheWork, AProjectSavedAfterAReorderOpensWithItsResults)
{
    ASSERT_TRUE(open(datafile, kClassMarkers));
    click(0, 28, 72);  // Cross-val
    ASSERT_TRUE(ran(2));
    maincontrol->ChangeTab(0);
    Display3& m = master();
    m.reordermode = 1;
    m.classorder[0] = 1, m.classorder[1] = 0;
    m.sampleorder[3] = 4, m.sampleorder[4] = 3;
    m.SetCanApplyReorder();
    m.ApplyReorder();
    m.reordermode = 0;
    ASSERT_EQ(std::string(attribname[0]).rfind("AML|", 0), 0u);
    m.popupkind = 1, m.popupparam0 = 2;
    m.HandleRightClickCall(0, 0, 0, 0);
    click(0, 28, 72);
    ASSERT_TRUE(ran(3));
    std::vector<std::string> markers, samples;
    for (int t = 1; t < 3; ++t) {
        markers.push_back(copied(*maincontrol->displays[t]->markertable));
        samples.push_back(copied(*maincontrol->displays[t]->exptable));
    }
    const std::string project = dir + "reordered.ksp";
    ASSERT_EQ(maincontrol->SaveProject(project.c_str()), 1);

    dialogs.asked.clear();
    ASSERT_TRUE(open(project, kClassMarkers));
    ASSERT_NE(maincontrol, nullptr);
    EXPECT_FALSE(asked("message", "Unable to open Project"));
    ASSERT_EQ(maincontrol->curnbroftab, 3);
    for (int t = 1; t < 3; ++t) {
        EXPECT_EQ(copied(*maincontrol->displays[t]->markertable), markers[size_t(t - 1)]) << "Result " << t;
        EXPECT_EQ(copied(*maincontrol->displays[t]->exptable), samples[size_t(t - 1)]) << "Result " << t;
    }
    EXPECT_EQ(runengine({"--analysis", "classmarker", "--data", project, "--save-markers", dir + "markers.txt"}), 0)
        << readfile(dir + "engine.err");
    EXPECT_EQ(markerset(readfile(dir + "markers.txt")), markerset(markers[1])) << "the selected result's";

    // Damage is refused all the same, naming a result, a marker and its gene.
    const std::string good = readfile(project);
    const size_t raw = good.find("\n<RawData>\n") + 11, first = good.find('\n', raw) + 1;
    std::string lost = good, reversed = good.substr(0, first), changed = good;
    lost.replace(lost.find("\nNBROBJ=3051\n"), 13, "\nNBROBJ=3050\n");
    lost.erase(first, good.find('\n', first) + 1 - first);
    std::vector<std::string> lines;
    std::istringstream genes(good.substr(first));
    for (std::string line; std::getline(genes, line);)
        lines.push_back(line);
    for (auto l = lines.rbegin(); l != lines.rend(); ++l)
        reversed += *l + "\n";
    const size_t value = changed.find("\n0=", changed.find("  <array Tab2marksdata size=")) + 3;
    const size_t end = changed.find(' ', value);
    changed.replace(value, end - value, std::to_string(atof(changed.substr(value, end - value).c_str()) + 0.01));
    for (const auto& [name, text] : {std::pair{"lost", lost}, std::pair{"reversed", reversed}, std::pair{"changed", changed}}) {
        SCOPED_TRACE(name);
        writefile(dir + name + ".ksp", text);
        EXPECT_EQ(runengine({"--data", dir + name + ".ksp", "--no-run", "--log", dir + name + ".log"}), 1);
        EXPECT_TRUE(std::regex_search(readfile(dir + name + ".log"),
                                      std::regex("Tab [12]: marker [0-9]+ keeps values unlike those of its gene [0-9]+ \\(")))
            << readfile(dir + name + ".log");
    }
}

// A project whose classes were split, the first halves training: the command
// line's train-and-test on the saved project gives the window's result.
TEST_F(KeepsTheWork, TheCommandLineRunsAProjectAsSaved)
{
    ASSERT_TRUE(open(datafile, kClassMarkers));
    Display3& m = master();
    ASSERT_EQ(m.SplitClass(1), 1);  // AML, then ALL: the indices stay put
    ASSERT_EQ(m.SplitClass(0), 1);
    ASSERT_EQ(m.nbrclass, 4);
    auto select = [&](int k) { click(0, int(m.classpos[k]) + 20, m.vframepos0); };
    select(0);
    key(0, 'T');
    select(2);
    key(0, 'T');
    ASSERT_EQ(m.curstate[0], 1);
    ASSERT_EQ(m.curstate[2], 1);
    ASSERT_TRUE(m.cantrain);
    click(0, 90, 72);  // Train/Test
    ASSERT_TRUE(ran(2));
    const std::string project = dir + "split.ksp";
    ASSERT_EQ(maincontrol->SaveProject(project.c_str()), 1);
    sameasthecommandline(1, {"--train-test"}, {"--data", project});
    // Samples of the test halves are classified, none trains.
    int tested = 0;
    for (const auto& r : rows(copied(*maincontrol->displays[1]->exptable)))
        tested += cell(r, 3) == "No" && !cell(r, 5).empty();
    EXPECT_EQ(tested, 20);
}

// Attribute names of the header come back from a class-marking project.
TEST_F(KeepsTheWork, AttributeNamesSurviveAProject)
{
    datafile = dir + "batch.csv";
    writefile(datafile, rewrittenheader(readfile(std::string(KV_SOURCE_DIR) + "/data/golub-leukemia.csv"),
                                        [](const std::string& c, int column) {
                                            if (column == 0)
                                                return std::string("\"Class|Sample|Batch\"");
                                            if (column == 1)
                                                return c;
                                            return c.substr(0, c.size() - 1) + "|B" + std::to_string(column % 3) + "\"";
                                        }));
    ASSERT_TRUE(open(datafile, kClassMarkers));
    ASSERT_STREQ(attribtype[2], "Batch");
    const std::string project = dir + "batch.ksp";
    ASSERT_EQ(maincontrol->SaveProject(project.c_str()), 1);
    const std::string text = readfile(project);
    EXPECT_NE(text.find("<RawData>\nClass|Sample|Batch,Description,"), std::string::npos);

    ASSERT_TRUE(open(project, kClassMarkers));
    std::vector<std::string> names;
    for (uint32_t i = 0; i < MAXATTRIBROWS && attribtype[i]; ++i)
        names.push_back(attribtype[i]);
    EXPECT_EQ(names, (std::vector<std::string>{"Class", "Sample", "Batch"}));
}

// The bundled class-marking sample names its attributes as its data set
// does, and its save writes them back.
TEST_F(KeepsTheWork, TheBundledProjectNamesItsAttributes)
{
    ASSERT_TRUE(open(std::string(KV_SOURCE_DIR) + "/data/golub-leukemia.ksp", kClassMarkers));
    std::vector<std::string> names;
    for (uint32_t i = 0; i < MAXATTRIBROWS && attribtype[i]; ++i)
        names.push_back(attribtype[i]);
    EXPECT_EQ(names, (std::vector<std::string>{"Class", "Sample"}));
    const std::string project = dir + "golub.ksp";
    ASSERT_EQ(maincontrol->SaveProject(project.c_str()), 1);
    EXPECT_NE(readfile(project).find("<RawData>\nClass|Sample,Description,"), std::string::npos);
}

// A data set whose sample names carry no class opens as one class, NoClass:
// the Master says beside its valid genes why Cross-val and Train/Test are
// grey and what to do, their hints say it whole, the log says it at the
// opening and the command line ends with the same words.
TEST_F(KeepsTheWork, SamplesWithoutAClassAreToldWhyNothingRuns)
{
    const std::string data = dir + "noclass.csv";
    writefile(data, rewrittenheader(readfile(datafile), [](const std::string& cell, int column) {
        if (column == 1)
            return cell;
        const std::string name = firstquoted(cell);
        return "\"" + (column == 0 ? std::string("Sample") : name.substr(name.find('|') + 1)) + "\"";
    }));
    ASSERT_TRUE(open(data, kClassMarkers));
    maincontrol->ChangeTab(0);
    Display3& m = master();
    ASSERT_EQ(m.nbrclass, 1);
    EXPECT_STREQ(m.classname[0], "NoClass");
    EXPECT_EQ(m.cancompute, 0);
    EXPECT_EQ(m.cantrain, 0);
    const std::string advice = singleclassadvice("NoClass");
    EXPECT_NE(advice.find("Edit Attributes"), std::string::npos);
    EXPECT_NE(advice.find("CLASS|sample"), std::string::npos);
    for (BHButton* b : {m.crossvalbutton, m.trainbutton}) {
        // In lines a hint box can show.
        const char* shown = m.ProcessHintHeader(b->x + 5, b->y + 5);
        std::string hint = shown ? shown : "";
        for (size_t from = 0, end; from < hint.size(); from = end + 1) {
            end = std::min(hint.find('\n', from), hint.size());
            EXPECT_LE(end - from, 60u) << hint;
        }
        std::replace(hint.begin(), hint.end(), '\n', ' ');
        EXPECT_EQ(hint, advice) << b->label;
    }
    EXPECT_NE(shell->LogText().find("*** Warning : " + advice), std::string::npos);
    // The line beside "Valid Genes", in the warning's red.
    m.DisplayHeatTable();
    spin();
    window(0).FlushBuffer();
    int red = 0;
    {
        auto lock = window(0).LockImage();
        for (int x = 330; x < m.framew - 4; ++x)
            for (int y = m.vframepos1 + 22; y < m.vframepos1 + 40; ++y)
                red += lock.image().pixel(x, y) == grpixel(0x0000C0u);
    }
    EXPECT_GT(red, 100);

    // Two classes again: no line, and the buttons' own hints.
    free(m.classname[0]);
    m.classname[0] = kv_strdup("ALL");
    ASSERT_TRUE(m.TooFewClassesLine().rfind("One class in the run (ALL)", 0) == 0);
    m.isused[0] = 0;
    EXPECT_EQ(m.TooFewClassesLine(), "No class used: tick Used for two classes or more");

    EXPECT_EQ(runengine({"-f" + paramfile, "--analysis", "classmarker", "--data", data, "--cv"}), 1);
    const std::string said = readfile(dir + "engine.err");
    EXPECT_NE(said.find("Can't compute on a single class."), std::string::npos) << said;
    EXPECT_NE(said.find(advice), std::string::npos) << said;
}

// The bundled class-marking project opens its filter wide for itself alone:
// the parameter file keeps the filter it held, and a data set opened next
// starts with that one, as the log says.
TEST_F(KeepsTheWork, AProjectsFilterStaysWithTheProject)
{
    // The documented defaults: logarithm, 20 to 16,000, 2-fold, 100 units.
    writefile(dir + "bchipprm.txt", "");
    ASSERT_TRUE(open(std::string(KV_SOURCE_DIR) + "/data/golub-leukemia.ksp", kClassMarkers));
    EXPECT_EQ(cmlogfirst, 0);
    EXPECT_EQ(valfloor, -1000000.0f);
    EXPECT_NE(shell->LogText().find("This filter is the project's own"), std::string::npos);
    const std::string kept = readfile(dir + "bchipprm.txt");
    for (const char* line : {"PARcmlogfirst Yes\n", "PARvalceiling 16000.00\n", "PARvalfloor 20.00\n",
                             "PARvalmindiff 100.00\n", "PARvalminratio 2.00\n"})
        EXPECT_NE(kept.find(line), std::string::npos) << line << kept;

    dialogs.yes = true;  // the project's unsaved state is given up
    ASSERT_TRUE(open(datafile, kClassMarkers));
    EXPECT_EQ(cmlogfirst, 1);
    EXPECT_EQ(valfloor, 20.0f);
    EXPECT_EQ(valceiling, 16000.0f);
    EXPECT_EQ(valminratio, 2.0f);
    EXPECT_EQ(valmindiff, 100.0f);
}

// The class markers fit no mixture: after a Gaussian mixture was opened, a
// class-marking opening reports nothing of a noise density.
TEST_F(KeepsTheWork, AClassMarkingOpeningAfterAMixtureTellsNothingOfIt)
{
    ASSERT_TRUE(open(datafile, 1));  // Gaussian Mixture
    ASSERT_NE(shell->LogText().find("Uniform noise density 1.0/"), std::string::npos) << shell->LogText();
    const size_t mark = shell->LogText().size();
    ASSERT_TRUE(open(datafile, kClassMarkers));
    const std::string opened = shell->LogText().substr(mark);
    EXPECT_NE(opened.find("data classes found"), std::string::npos) << opened;
    for (const char* mixture : {"noise density", "Norm1", "Usetrace"})
        EXPECT_EQ(opened.find(mixture), std::string::npos) << mixture << " in " << opened;
}

// A file the readers refuse is refused before the open project is let go:
// a UTF-16 or a ';' file chosen with File > Open..., a table of ';' pasted
// with Open Data from Clipboard. The message says why; the project, its windows and
// the main window's caption are as they were.
TEST_F(KeepsTheWork, ARefusedFileLeavesTheOpenProjectAlone)
{
    ASSERT_TRUE(open(datafile, kDistanceClustering));
    const std::string caption = shell->MainWindow()->caption(21);
    const uint32_t genes = dynamic_cast<chipinstance*>(currentinstance)->NBROBJ;
    auto untouched = [&](const char* what) {
        for (int i = 0; i < 20; ++i)
            spin();
        int status = 0;
        EXPECT_FALSE(shell->GGAResult(&status)) << what << ": an open was started";
        EXPECT_NE(shell->GraphsLive(), 0) << what;
        EXPECT_EQ(shell->MainWindow()->caption(21), caption) << what;
        ASSERT_NE(currentinstance, nullptr) << what;
        EXPECT_EQ(dynamic_cast<chipinstance*>(currentinstance)->NBROBJ, genes) << what;
    };

    std::string wide = "\xFF\xFE";
    for (char c : readfile(datafile).substr(0, 4000))
        wide += std::string(1, c) + '\0';
    dialogs.fileanswer = dir + "wide.csv";
    writefile(dialogs.fileanswer, wide);
    dialogs.asked.clear();
    shell->obeyCommand(3);  // File > Open...
    untouched("UTF-16");
    EXPECT_TRUE(asked("message", dialogs.fileanswer + " is UTF-16 (little-endian) text"));

    dialogs.fileanswer = dir + "semicolons.csv";
    writefile(dialogs.fileanswer, "ID;Description;a;b\ng1;d1;1,5;2,5\n");
    dialogs.asked.clear();
    shell->obeyCommand(3);
    untouched("';' file");
    EXPECT_TRUE(asked("message", "The data file must be comma-separated."));

    kvp::clipboard().setText("ID;Description;a;b;c\ng1;d1;1,5;2,5;3,5\ng2;d2;2,5;1,5;4,5\ng3;d3;0,5;2,25;1,75\n");
    dialogplatform.closewith = 1;  // Get Data From Clipboard
    dialogs.asked.clear();
    shell->obeyCommand(4480);  // File > Open Data from Clipboard
    untouched("';'");
    EXPECT_TRUE(asked("message", "The columns of the table are separated by ';'"));
}

// The table pasted with Open Data from Clipboard is read from a file of the
// program's own in the temporary folder. Each way out takes it away, keeps
// the settings and the log on disk and ends the program's loop; a TERM does
// so whatever waits for the user: here the cluster window's popup, which
// ends at its next wait.
struct WayOut {
    const char* name;
    enum { quit, terminate } way;
    friend std::ostream& operator<<(std::ostream& o, const WayOut& w) { return o << w.name; }
};

// The test application's loop, the quits the shell asks of it counted and the
// idle call it was last given kept.
struct CountedQuits : kvp::EventLoop {
    void post(std::function<void()> fn) override { testapp().post(std::move(fn)); }
    bool pumpOnce() override { return testapp().pumpOnce(); }
    void setIdle(std::function<void()> fn) override
    {
        idle = fn;
        testapp().setIdle(std::move(fn));
    }
    void setSleepTicks(unsigned ticks) override { testapp().setSleepTicks(ticks); }
    int run() override { return testapp().run(); }
    void quit() override
    {
        ++quits;
        testapp().quit();
    }
    // Runs the loop until it is quit; false when only the test's bound ended it.
    bool rununtilquit()
    {
        auto bounded = std::make_shared<bool>(false);
        testapp().after(kvtest::kEventWaitMs, [bounded = std::weak_ptr<bool>(bounded)] {
            if (auto b = bounded.lock()) {
                *b = true;
                testapp().quit();
            }
        });
        run();
        return !*bounded;
    }
    std::atomic<int> quits{0};
    std::function<void()> idle;
};

class WaysOut : public KeepsTheWork, public ::testing::WithParamInterface<WayOut> {
protected:
    WaysOut() { shellloop = &loop; }
    // True when the way out ends the program: taken inside the program's loop,
    // as the press or the signal comes there, it ends that loop (not the
    // test's bound) and the shell says so to the start-up.
    bool leave(const WayOut& w)
    {
        DialogHost& popups = shell->DialogWindows();
        bool termed = false, says = false;
        int waitsafter = 0;
        if (w.way == WayOut::terminate)
            dialogplatform.holding = [&] {
                if (popups.Depth() == 0)
                    return false;
                if (!termed) {
                    termed = true;
                    shell->Terminate();
                    return true;
                }
                // Never for ever: a popup still open after this many waits outlived the TERM.
                return ++waitsafter < 400;
            };
        loop.post([&] {
            if (w.way == WayOut::quit) {
                says = shell->Quit();
                return;
            }
            window(0).ReceiveClick(220, winsizeh - 12);
            shell->mouseUp();
            says = shell->Terminated();
        });
        const bool ended = loop.rununtilquit();
        dialogplatform.holding = nullptr;
        if (w.way == WayOut::quit) {
            shell.reset();
        } else {
            EXPECT_TRUE(termed) << "the popup was shown";
            EXPECT_EQ(waitsafter, 0) << "the popup outlived the TERM";
            EXPECT_EQ(popups.Depth(), 0);
            // The fixture's Quit then frees what the end of the process would.
        }
        EXPECT_TRUE(ended) << "the program's loop went on";
        return says && ended;
    }
    CountedQuits loop;
};

TEST_P(WaysOut, LeaveNothingInTheTemporaryFolderAndKeepTheSettingsAndTheLog)
{
    const std::string temporary = dir + "tmp/";
    std::filesystem::create_directories(temporary);
    const char* before = getenv("TMPDIR");
    const std::string kept = before ? before : "";
    setenv("TMPDIR", temporary.c_str(), 1);
    pastesample(kDistanceClustering);
    int status = 0;
    const bool opened = pump([&] { return shell->GGAResult(&status); }) && pump([&] { return shell->GraphsLive() != 0; });
    const auto files = [&] {
        return std::distance(std::filesystem::directory_iterator(temporary), std::filesystem::directory_iterator());
    };
    const auto whilein = files();
    const std::string settings = dir + "KestrivaleInterface.ini", log = dir + "TextLog.txt";
    std::filesystem::remove(settings);
    std::filesystem::remove(log);
    dialogs.yes = true;
    const bool out = leave(GetParam());
    if (before)
        setenv("TMPDIR", kept.c_str(), 1);
    else
        unsetenv("TMPDIR");
    ASSERT_TRUE(opened);
    EXPECT_TRUE(out);
    EXPECT_EQ(whilein, 1) << "the table's file";
    EXPECT_EQ(files(), 0) << "left behind";
    EXPECT_EQ(loop.quits, 1) << "the program's loop ended";
    EXPECT_TRUE(std::filesystem::exists(settings));
    EXPECT_NE(readfile(log).find("Data ready."), std::string::npos) << "the log kept";
}

INSTANTIATE_TEST_SUITE_P(Desktop, WaysOut,
                         ::testing::Values(WayOut{"Quit", WayOut::quit}, WayOut{"Terminate", WayOut::terminate}),
                         [](const auto& info) { return std::string(info.param.name); });

// The loop outlives the program's object, as the test application outlives
// each test: the idle call the object left there reaches nothing once it is gone.
class ProgramGone : public KeepsTheWork {
protected:
    ProgramGone() { shellloop = &loop; }
    CountedQuits loop;
};

TEST_F(ProgramGone, ItsIdleCallReachesNothing)
{
    ASSERT_TRUE(loop.idle);
    dialogs.yes = true;
    bool quit = false;
    loop.post([&] { quit = shell->Quit(); });
    ASSERT_TRUE(loop.rununtilquit());
    ASSERT_TRUE(quit);
    shell.reset();
    loop.idle();
}

// File > Open..., a file chosen, Cancel in "Choose the analysis": the open
// data, its windows and the main window's caption are as they were.
TEST_F(KeepsTheWork, CancelInTheAnalysisChoiceLeavesTheOpenProjectAlone)
{
    ASSERT_TRUE(open(datafile, kDistanceClustering));
    auto shown = [&] {
        std::vector<bool> v;
        for (int i = 0; i < 10; ++i)
            v.push_back(shell->SecWindow(i) && shell->SecWindow(i)->IsWinVisible());
        return v;
    };
    const std::vector<bool> before = shown();
    ASSERT_NE(std::count(before.begin(), before.end(), true), 0);
    const std::string caption = shell->MainWindow()->caption(21);
    const uint32_t genes = currentinstance ? dynamic_cast<chipinstance*>(currentinstance)->NBROBJ : 0;

    const std::string other = dir + "other.csv";
    writefile(other, readfile(datafile));
    dialogs.fileanswer = other;
    dialogs.choiceanswer = 255;  // Cancel
    dialogs.asked.clear();
    shell->obeyCommand(3);  // File > Open...
    for (int i = 0; i < 20; ++i)
        spin();
    EXPECT_TRUE(asked("choice", "cancel"));
    int status = 0;
    EXPECT_FALSE(shell->GGAResult(&status)) << "an open was started";
    EXPECT_NE(shell->GraphsLive(), 0);
    EXPECT_EQ(shown(), before);
    EXPECT_EQ(shell->MainWindow()->caption(21), caption);
    ASSERT_NE(currentinstance, nullptr);
    EXPECT_EQ(dynamic_cast<chipinstance*>(currentinstance)->NBROBJ, genes);
}

// A pasted table whose analysis choice is cancelled opens nothing, and the
// main window names no data it does not hold.
TEST_F(KeepsTheWork, CancelInAPastedTablesAnalysisChoiceLeavesNoNameBehind)
{
    dialogs.asked.clear();
    pastesample(255);  // Cancel
    int status = 0;
    ASSERT_TRUE(pump([&] { return shell->GGAResult(&status); }));
    for (int i = 0; i < 20; ++i)
        spin();
    EXPECT_TRUE(asked("choice", "cancel"));
    EXPECT_EQ(shell->MainWindow()->caption(20), "Waiting");
    EXPECT_EQ(shell->MainWindow()->caption(21), "");
}

// "Results not saved" follows one notion: a change the project keeps sets it,
// the project's save clears it; nothing to lose asks nothing.
TEST_F(KeepsTheWork, UnsavedWorkIsSetByEachChangeAndClearedByTheSave)
{
    ASSERT_TRUE(open(datafile, kClassMarkers));
    EXPECT_FALSE(isunsaved()) << "no result exists";
    const std::string project = dir + "work.ksp";
    // The Master's edits are the project's too: each one is asked about.
    auto onmaster = [&] {
        maincontrol->ChangeTab(0);
        Display3& m = master();
        m.SetSelection(0);
        m.DisplayHeat0(-1, -1);
        return &m;
    };
    const std::vector<change> changes = {
        {"a computed result", [&] {
             maincontrol->ChangeTab(0);
             const int tabs = maincontrol->curnbroftab;
             click(0, 28, 72);
             ASSERT_TRUE(ran(tabs + 1));
         }},
        {"the contrast", [&] {
             ChooseContrast contrast("Contrast", 300, 120, nullptr, dynamic_cast<chipinstance*>(currentinstance));
             contrast.ApplyChanges();
         }},
        {"a renamed result tab", [&] {
             // The second press on the same point of the shown tab renames it.
             const int py = maincontrol->y + 5;
             int px = -1;
             for (int x = maincontrol->x; x < maincontrol->x + maincontrol->w && px < 0; ++x)
                 if (maincontrol->FindTabAtPos(x, py) == 1)
                     px = x + 10;
             ASSERT_GE(px, 0);
             maincontrol->ChangeTab(1);
             dialogs.textanswer = "Kept result";
             click(0, px, py);
             click(0, px, py);
             EXPECT_TRUE(asked("text", "New tab name:"));
         }},
        {"a closed result tab", [&] {
             maincontrol->ChangeTab(1);
             const int tabs = maincontrol->curnbroftab;
             // Asked first: No keeps it.
             dialogs.yes = false;
             click(0, 28, 35);  // Close
             ASSERT_EQ(maincontrol->curnbroftab, tabs);
             EXPECT_FALSE(isunsaved());
             dialogs.yes = true;
             click(0, 28, 35);  // Close
             ASSERT_EQ(maincontrol->curnbroftab, tabs - 1);
             dialogs.yes = false;
         }},
        {"a class link", [&] {
             Display3& m = *onmaster();
             ASSERT_GE(m.nbrclass, 2);
             const int hy = m.noflinklines * 6 + 114;
             ASSERT_EQ(m.ProcessMouseOkDrag(m.selax, hy), 1);
             ASSERT_EQ(m.dragkind, 7);
             const int tx = int((m.classpos[1] + m.classpos[2]) / 2);
             m.ProcessMouseDrag(m.selax, hy, tx, m.vframepos0);
             m.ProcessMouseDrop(m.selax, hy, tx, m.vframepos0);
             ASSERT_NE(m.islinked[1], 0);
         }},
        {"a removed link", [&] {
             Display3& m = *onmaster();
             ASSERT_NE(m.islinked[0], 0);
             m.ProcessMouseDownHeat0(160, 98);  // "Remove Link"
             ASSERT_EQ(m.islinked[0], 0);
         }},
        {"a training mark", [&] {
             Display3& m = *onmaster();
             m.ProcessKeyDown('t', 0, 0, 0);
             ASSERT_EQ(m.curstate[0], 1);
         }},
        {"a use mark", [&] {
             Display3& m = *onmaster();
             m.ProcessKeyDown('u', 0, 0, 0);
             ASSERT_EQ(m.isused[0], 0);
         }},
        {"a split class", [&] {
             Display3& m = *onmaster();
             const int classes = m.nbrclass;
             ASSERT_EQ(m.SplitClass(0), 1);
             ASSERT_EQ(m.nbrclass, classes + 1);
         }},
        {"an applied reorder", [&] {
             Display3& m = *onmaster();
             m.reordermode = 1;
             m.InitReorder();
             m.classorder[0] = 1, m.classorder[1] = 0;
             m.SetCanApplyReorder();
             ASSERT_TRUE(m.canapplyreorder);
             m.ApplyReorder();
             m.reordermode = 0;
         }},
    };
    eachsetsunsaved(changes, [&] { return maincontrol->SaveProject(project.c_str()) == 1; });
}

// The same for a clustering project: a renamed cluster, an experiment tree
// and a comparator column each set it, the project's save clears it.
TEST_F(KeepsTheWork, UnsavedClusteringWorkIsSetByEachChangeAndClearedByTheSave)
{
    ASSERT_TRUE(open(std::string(KV_SOURCE_DIR) + "/data/golub-leukemia.ksg", kDistanceClustering));
    auto* indi = dynamic_cast<chipindi*>(grindishown);
    ASSERT_NE(indi, nullptr);
    ASSERT_NE(gheader, nullptr);
    EXPECT_FALSE(isunsaved()) << "the project as opened";
    const std::string project = dir + "work.ksg";
    const std::vector<change> changes = {
        {"a renamed cluster", [&] {
             ASSERT_NE(grgroupshown, nullptr);
             dialogs.textanswer = "Kept cluster";
             gheader->SetTheClusterName(indi);
         }},
        {"an experiment tree", [&] {
             ASSERT_NE(treewin, nullptr);
             treewin->CreateTreeFromClustering(indi, 0, 0);
         }},
        {"a comparator column", [&] {
             ASSERT_NE(thegraphcomperator, nullptr);
             const int columns = thegraphcomperator->nbrclass;
             add2classcompare(*indi, thegraphcomperator);
             ASSERT_EQ(thegraphcomperator->nbrclass, columns + 1);
         }},
    };
    eachsetsunsaved(changes, [&] { return indi->saveksgsolution(project.c_str(), nullptr) == 0; });
}

// The cluster window's "Choose an option" left open while another file is
// opened: it ends with its project (cancelled, its window hidden), the new
// project loads, and the next popup comes up alone in front.
TEST_F(KeepsTheWork, APopupLeftOpenEndsWithItsProjectAndTheNextOneComesInFront)
{
    const std::string sample = std::string(KV_SOURCE_DIR) + "/data/golub-leukemia.ksg";
    ASSERT_TRUE(open(sample, kDistanceClustering));
    DialogHost& dialogs = shell->DialogWindows();
    int depthwhileopen = 0, waitswhileopen = 0;
    bool reopened = false;
    dialogplatform.holding = [&] {
        if (dialogs.Depth() == 0)
            return false;
        depthwhileopen = std::max(depthwhileopen, dialogs.Depth());
        if (!reopened) {
            // File > Open while the popup waits, as the main window's menu does it.
            reopened = true;
            this->dialogs.choiceanswer = kDistanceClustering;
            shell->StartAndOpenGGA(sample.c_str(), 0);
        }
        spin();
        // Never for ever: a popup still open after this many waits was left behind.
        return ++waitswhileopen < 400;
    };
    const size_t framesbefore = dialogplatform.frames.size();
    click(0, 220, winsizeh - 12);
    dialogplatform.holding = nullptr;
    EXPECT_TRUE(reopened);
    EXPECT_EQ(depthwhileopen, 1);
    EXPECT_LT(waitswhileopen, 400) << "the popup stayed open under the new project";
    EXPECT_EQ(dialogs.Depth(), 0);
    ASSERT_GT(dialogplatform.frames.size(), framesbefore) << "the popup was shown";
    int status = 0;
    ASSERT_TRUE(pump([&] { return shell->GGAResult(&status); }));
    ASSERT_TRUE(pump([&] { return shell->GraphsLive() != 0; }));
    // The next popup is the only dialog and the one the user answers.
    int nextdepth = 0;
    dialogplatform.holding = [&] {
        nextdepth = dialogs.Depth();
        return false;
    };
    click(0, 220, winsizeh - 12);
    dialogplatform.holding = nullptr;
    EXPECT_EQ(nextdepth, 1);
    EXPECT_EQ(dialogs.Depth(), 0);
}

// The link handle of the Master's selected class is taken by a press on the
// pixels where it is drawn, its circle or the selection arrow under it,
// through the window, the page scrolled or not.
TEST_F(KeepsTheWork, TheLinkHandleIsTakenWhereItIsDrawn)
{
    ASSERT_TRUE(open(datafile, kClassMarkers));
    maincontrol->ChangeTab(0);
    Display3& m = master();
    ASSERT_GE(m.nbrclass, 2);
    auto blue = [&](int x, int y) {
        window(0).FlushBuffer();
        auto lock = window(0).LockImage();
        return lock.image().pixel(x, y) == grpixel(0x0000FFu);
    };
    m.slidexvalue = 20;
    for (const int scrolled : {0, 150}) {
        SCOPED_TRACE(scrolled);
        m.islinked[0] = m.islinked[1] = 0;
        m.CheckLinks();
        m.CalcPosition();
        m.SetViewWidth();
        m.hscroll->SetThValue(float(scrolled));
        m.CalcPosition();
        m.SetSelection(0);
        m.DisplayHeat0(-1, -1);
        spin();
        const int hx = m.selax, hy = m.noflinklines * 6 + 114;
        ASSERT_LT(hx, m.framew);
        EXPECT_TRUE(blue(hx, hy)) << "the handle is drawn at " << hx << "," << hy;
        // The selection arrow right under it, in the same colour, reads as the handle's stem.
        const int ay = m.vframepos0 - 4;
        EXPECT_TRUE(blue(hx, ay)) << "the arrow is drawn at " << hx << "," << ay;
        const int tx = int(m.classpos[1]) + 5;  // inside the second class, in the window
        ASSERT_LT(tx, m.framew);
        for (const int py : {hy, ay}) {
            SCOPED_TRACE(py);
            m.islinked[0] = m.islinked[1] = 0;
            m.CheckLinks();
            m.SetSelection(0);
            m.DisplayHeat0(-1, -1);
            drag(0, hx, py, tx, m.vframepos0);
            spin();
            EXPECT_NE(m.islinked[0], 0);
            EXPECT_EQ(m.islinked[1], m.islinked[0]);
        }
    }
}

} // namespace
