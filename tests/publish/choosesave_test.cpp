// The save dialog of the cluster window on the sample: its face, its
// options and what each button writes, read back where the program reads it.
#include "fixedpublishprefs.h"
#include "dialogtesthost.h"
#include "model/data/dataset.h"
#include "publish/choosesave.h"
#include "publish/websitepublisher.h"
#include "publish/clusterexports.h"
#include "publish/publishprefs.h"
#include "projectfixture.h"
#include "windowfixture.h"
#include "engine/keys.h"
#include "support/textfile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace {

using kvtest::lines;

// Splits on every separator and knows nothing of quotes, so it suits rows whose cells hold no
// separator. std::getline yields no last empty cell: "a\t\tb" gives three cells, but "a\t" gives
// one and an empty line gives none.
std::vector<std::string> cells(const std::string& line, char sep)
{
    std::vector<std::string> out;
    std::stringstream s(line);
    for (std::string c; std::getline(s, c, sep);)
        out.push_back(c);
    return out;
}

// The object the preference hooks are pointed at. A test sets fields here before it builds a
// dialog and reads them back after the dialog closes.
publishprefs savetestprefs;

// The sample in four clusters (gene o in cluster o % 5, the genes with
// o % 5 = 4 unassigned); the second cluster is named, the first and the
// third are selected.
class SaveDialog : public ClusterWindow {
protected:
    void SetUp() override
    {
        // Back to the defaults before each test, since the object is global and the dialogs write
        // into it.
        savetestprefs = publishprefs();
        // Static because the hooks keep a pointer to it after SetUp returns; TearDown takes the
        // hooks off again.
        static FixedPublishPrefs fixed;
        fixed.object = &savetestprefs;
        setpublishprefshooks(&fixed);
        loadpath(KV_SOURCE_DIR "/data/golub-leukemia.csv", 4);
        genes = inst().NBROBJ;
        ASSERT_GT(genes, 3000u);
        // Five remainders but four clusters: genes with remainder 4 land in the phantom group,
        // which members(4) reads.
        x = &classifiedmember(genes, 5, true, [](uint32_t o) { return o % 5; });
        ASSERT_EQ(x->nbrgroups, 4u);
        for (uint32_t p = 0; p < 4; ++p)
            x->infoat(p).visible = p == 0 || p == 2;
        x->infoat(1).name = kv_strdup("Second");
        g.SetMainTask();
        selectgrdevice(0);
    }
    // Both the hooks and the stop flags are global. HostListAndClassificationFile leaves
    // faststoprequested at 1, which would stop the saves of a later test if it were not cleared
    // here.
    void TearDown() override
    {
        setpublishprefshooks(nullptr);
        Fastabortrequested = faststoprequested = 0;
    }
    // The dialog shown until the script closes it; its close code.
    int run(ChooseSave& d) { return d.ShowDialog(); }
    bool inlog(const std::string& t) const { return g.log.find(t) != std::string::npos; }
    // Kind and text must both match whole, unlike inlog(), which accepts a part of the log.
    bool asked(const std::string& kind, const std::string& text) const
    {
        for (const auto& a : g.asked)
            if (a.kind == kind && a.text == text)
                return true;
        return false;
    }
    // The genes of the clusters at the list positions given (4: the
    // unclassified genes), in the order the exports write them.
    std::vector<uint32_t> inorder(std::initializer_list<uint32_t> positions) const
    {
        // Clusters come in the order of the list and genes in their order within the cluster, so
        // the result lines up with the data rows of a table or file that holds the same clusters.
        std::vector<uint32_t> out;
        for (const uint32_t p : positions)
            for (const uint32_t o : members(p))
                out.push_back(o);
        return out;
    }
    // The genes of the cluster at a list position, in its order.
    std::vector<uint32_t> members(uint32_t p) const
    {
        // A position at or past nbrgroups falls through to the phantom group; with four clusters,
        // 4 means the unclassified genes.
        const group& gr = p < x->nbrgroups ? x->groupat(p) : x->phantom();
        return std::vector<uint32_t>(gr.slice, gr.slice + gr.grpsize);
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    // Save CSV to file through the dialog.
    void savecsv(const std::string& file)
    {
        // The file answer is queued before the dialog runs, because the scripted click asks for it
        // at once. Which genes are written depends on the selection flags and preferences set by
        // the caller.
        ScriptedDialogsBeside dialogs(g);
        g.fileanswers = {file};
        ChooseSave d("Choose Save Option", 360, 485, x);
        dialogs.click(d.csvbutton.x, d.csvbutton.y);
        EXPECT_EQ(run(d), ChooseSave::kDataset);
    }
    // The data set at file read where the program reads it, in place of the sample.
    void reopen(const std::string& file)
    {
        // Everything belonging to the sample is torn down before the file is read, so callers copy
        // the names and values they want to compare beforehand and leave x alone afterwards. The
        // ASSERT at the end returns from this function only; callers check HasFatalFailure()
        // before they touch the new data.
        ga_cleanup();
        deleteapplication();
        freedataset();
        boot();
        ASSERT_NE(readinstance(file.c_str()), 0) << g.log;
    }

    uint32_t genes = 0;
    // Set by SetUp and shown by the dialogs; no test uses it after reopen().
    chipindi* x = nullptr;
};

TEST_F(SaveDialog, FaceAndOptions)
{
    // The two boxes start out different, so the states checked below must come from the
    // preferences. They are read when the dialog is constructed, hence set first.
    savetestprefs.scdcbused = 1;
    savetestprefs.scdcbraw = 0;
    // Collects each text drawn with its position while it lives; drawn() searches it once the
    // dialog has closed.
    RecordingServices text;
    ScriptedDialogsBeside dialogs(g);
    ChooseSave d("Choose Save Option", 360, 485, x);
    EXPECT_EQ(d.ksgbutton.x, 280);
    EXPECT_EQ(d.csvbutton.y, 293);
    EXPECT_EQ(d.filebutton.y, 435);
    EXPECT_EQ(d.cancelbutton.x, 155);
    EXPECT_EQ(d.helpbutton.y, 461);
    EXPECT_EQ(d.commabox.x, 180);
    EXPECT_EQ(d.ksgbutton.label, "Save KSG");
    EXPECT_STREQ(d.MouseHint(d.kscbutton.x + 5, d.kscbutton.y + 5), "Save as Kestrivale Coloring scheme");
    EXPECT_STREQ(d.MouseHint(d.usedbox.x + 5, d.usedbox.y + 5), "Save used by the algorithm data\n(After normalization)");
    EXPECT_EQ(d.usedbox.state, 1);
    EXPECT_EQ(d.rawbox.state, 0);
    EXPECT_EQ(d.tabbox.state, 1);
    EXPECT_EQ(d.commabox.state, 0);

    // The replacement for showhelp captures nothing, so the pages it records need static storage,
    // and are cleared because they outlast the test body.
    static std::vector<std::string> pages;
    pages.clear();
    const auto savedhelp = showhelp;
    showhelp = [](const char* page) { pages.push_back(page); };
    // Comma twice: back to the tab; Help keeps the dialog and stores nothing.
    dialogs.click(d.commabox.x, d.commabox.y - 4);
    // The checks run between the scripted clicks, while the dialog is still open, so they see the
    // boxes as they stand at that step.
    dialogs.then([&] {
        EXPECT_EQ(d.commabox.state, 1);
        EXPECT_EQ(d.tabbox.state, 0);
    });
    // The two boxes exclude each other, and a click on the one that is on hands over to the other.
    // From comma 1, tab 0, the comma click gives comma 0, tab 1; the tab click then gives comma 1,
    // tab 0 again.
    dialogs.click(d.commabox.x, d.commabox.y - 4).click(d.tabbox.x, d.tabbox.y - 4);
    dialogs.then([&] {
        EXPECT_EQ(d.commabox.state, 1);
        EXPECT_EQ(d.tabbox.state, 0);
    });
    dialogs.click(d.rawbox.x, d.rawbox.y - 4).click(d.helpbutton.x, d.helpbutton.y);
    // The raw box has just been turned on, yet the preference is still 0: the boxes are stored
    // when the dialog closes, not at the click.
    dialogs.then([&] { EXPECT_EQ(savetestprefs.scdcbraw, 0) << "Help stores nothing"; });
    dialogs.click(d.cancelbutton.x, d.cancelbutton.y);
    // Cancel closes with code 0 but still stores the boxes, as the preferences read below show.
    EXPECT_EQ(run(d), 0);
    showhelp = savedhelp;
    EXPECT_EQ(pages, std::vector<std::string>{"HowTo/HowToSaveSolution.htm"});
    EXPECT_EQ(savetestprefs.scdusecomma, 1);
    EXPECT_EQ(savetestprefs.scdusetab, 0);
    EXPECT_EQ(savetestprefs.scdcbraw, 1);
    EXPECT_EQ(savetestprefs.scdcbused, 1);
    EXPECT_EQ(dialogs.shown.back(), "show 360 485");

    // Wants the exact text at the exact position, so a moved or reworded line fails.
    const auto drawn = [&](const std::string& s, int px, int py) {
        return std::any_of(text.texts.begin(), text.texts.end(),
                           [&](const RecordingServices::Text& t) { return t.text == s && t.x == px && t.y == py; });
    };
    EXPECT_TRUE(drawn("Save as Kestrivale Project", 20, 10));
    EXPECT_TRUE(drawn("This option will generate an Kestrivale", 30, 196));
    EXPECT_TRUE(drawn("This option will generate an Kestrivale input file", 30, 261));
    EXPECT_TRUE(drawn("options to the clipboard or a file.", 30, 362));

    // The close box stores the boxes too.
    savetestprefs = publishprefs();
    // Built after the preferences went back to their defaults, where the used box is off; the
    // single click is what makes scdcbused 1 at the end.
    ChooseSave closed("Choose Save Option", 360, 485, x);
    dialogs.click(closed.usedbox.x, closed.usedbox.y - 4).closebox();
    EXPECT_EQ(run(closed), 0);
    EXPECT_EQ(savetestprefs.scdcbused, 1);
}

TEST_F(SaveDialog, SaveCsvNeedsAClusterOrTheUnclassifiedGenes)
{
    // With the unclassified genes off as well, a member without clusters has nothing to save,
    // which is the state that disables the button.
    savetestprefs.scdunasscb = 0;
    ScriptedDialogsBeside dialogs(g);
    chipindi& empty = *static_cast<chipindi*>(currentpopulation->indis[1]);
    empty.resetindi();
    ASSERT_EQ(empty.nbrgroups, 0u);
    ChooseSave d("Choose Save Option", 360, 485, &empty);
    // Queued ahead of the first click, so it checks the button as the dialog opens.
    dialogs.then([&] { EXPECT_EQ(d.csvbutton.style, ButtonStyle::disabled); });
    dialogs.click(d.csvbutton.x, d.csvbutton.y);
    // Ticking the box enables the button and unticking it disables it again, so the state follows
    // the box while the dialog is open.
    dialogs.click(d.unclassifiedbox.x, d.unclassifiedbox.y - 4);
    dialogs.then([&] { EXPECT_EQ(d.csvbutton.style, ButtonStyle::normal); });
    dialogs.click(d.unclassifiedbox.x, d.unclassifiedbox.y - 4);
    dialogs.then([&] { EXPECT_EQ(d.csvbutton.style, ButtonStyle::disabled); });
    dialogs.key(KEYESCAPE);
    EXPECT_EQ(run(d), 0);
    // The same warning does appear in DatasetWithoutRowsWritesNothing, where the button is
    // enabled; its absence here shows that the click started no save.
    EXPECT_FALSE(asked("message", "Warning: No genes present in the file.")) << "a disabled button takes no press";
    ChooseSave withclusters("Choose Save Option", 360, 485, x);
    // Existing clusters are enough to enable the button, even with the unclassified box off.
    dialogs.then([&] { EXPECT_EQ(withclusters.csvbutton.style, ButtonStyle::normal); }).key(KEYESCAPE);
    EXPECT_EQ(run(withclusters), 0);
}

TEST_F(SaveDialog, HostListAndClassificationFile)
{
    ScriptedDialogsBeside dialogs(g);
    // Both exports run through one body, since they share the cluster order and differ in row
    // format and in whether the unclassified genes are written.
    for (const int action : {ChooseSave::kHostList, ChooseSave::kClassification}) {
        const bool list = action == ChooseSave::kHostList;
        const std::string file = path(list ? "s.gsc" : "s.ksc");
        g.fileanswers = {file};
        ChooseSave d("Choose Save Option", 360, 485, x);
        const BHButton& b = list ? d.gscbutton : d.kscbutton;
        dialogs.click(b.x, b.y);
        EXPECT_EQ(run(d), action) << "a file chosen: the dialog closes";
        const std::vector<std::string> got = lines(slurp(file));
        // Neither file has a header, so row 0 is the first gene of cluster 0 and row first.size()
        // is the first gene of cluster 1.
        const std::vector<uint32_t> first = members(0), second = members(1), outliers = members(4);
        const auto name = [](uint32_t o) { return std::string(objdata[o]->name); };
        if (list) {
            // Clusters 1 and 3 are not selected but are counted here: the host list takes all
            // clusters whatever the selection and leaves out only the unclassified genes.
            ASSERT_EQ(got.size(), genes - outliers.size());
            // A cluster without a name is labelled by its two-digit position, so position 3
            // becomes "KS 03"; a named one shows its name instead.
            EXPECT_EQ(got[0], name(first[0]) + "\tKS 00");
            EXPECT_EQ(got[first.size()], name(second[0]) + "\tSecond");
            EXPECT_EQ(got.back(), name(members(3).back()) + "\tKS 03");
            EXPECT_TRUE(inlog("Data saved as GeneSpring Classification.\n"));
        } else {
            ASSERT_EQ(got.size(), genes);
            // After the gene come the cluster position, 1.0, a flag that is 1 for unclassified
            // genes, and a name only where there is one. Unclassified genes take the position
            // after the last cluster, here 4.
            EXPECT_EQ(got[0], name(first[0]) + "\t0\t1.0\t0");
            EXPECT_EQ(got[first.size()], name(second[0]) + "\t1\t1.0\t0\tSecond");
            EXPECT_EQ(got.back(), name(outliers.back()) + "\t4\t1.0\t1\tUnclassified");
            EXPECT_TRUE(inlog("Data saved as Kestrivale Coloring Scheme.\n"));
        }
        EXPECT_TRUE(inlog("File '" + file + "'.\n"));
    }
    // A refused chooser keeps the dialog open; a pending fast stop writes nothing.
    ChooseSave d("Choose Save Option", 360, 485, x);
    // With no answer left the chooser gives no file. The log is emptied too, because the loop
    // above left "Data saved" lines that the last check would find.
    g.fileanswers.clear();
    g.log.clear();
    dialogs.click(d.gscbutton.x, d.gscbutton.y);
    dialogs.then([&] {
        // Set from within the script, so the first click runs without it. The second click still
        // closes the dialog with its action code, although no file is written.
        faststoprequested = 1;
        g.fileanswers = {path("stopped.ksc")};
    });
    dialogs.click(d.kscbutton.x, d.kscbutton.y);
    // The code also proves that the refused host list kept the dialog open; otherwise kHostList
    // would come back.
    EXPECT_EQ(run(d), ChooseSave::kClassification);
    EXPECT_FALSE(std::filesystem::exists(path("stopped.ksc")));
    EXPECT_FALSE(inlog("Data saved"));
}

TEST_F(SaveDialog, ResultTable)
{
    // The second gene of cluster 2 gets a gap in its fourth raw value, to be found again in the
    // table further down.
    const uint32_t missing = members(2)[1];
    objdata[missing]->origdata[3] = MISSINGVALUE;
    // Only used is set; the raw and cluster columns are on by default, as the header checks show.
    tableoptions o;
    o.used = true;
    const std::string tab = resulttable(*x, o);
    const std::vector<std::string> rows = lines(tab);
    ASSERT_EQ(rows.size(), genes + 1) << "every gene, whatever the selection";
    EXPECT_EQ(std::count(tab.begin(), tab.end(), '\n'), int(genes + 1));
    EXPECT_EQ(tab.back(), '\n');
    const std::vector<std::string> head = cells(rows[0], '\t');
    // Seven fixed columns, then one used and one raw column for each experiment.
    ASSERT_EQ(head.size(), 7 + 2 * nbrmeasures);
    // rfind with position 0 can match only at the start, which makes it a prefix test.
    EXPECT_EQ(rows[0].rfind("Name\tDescription\tCluster\tInDistance\tOutDistance\tFit(%)\tSelected\t", 0), 0u);
    EXPECT_EQ(head[7], std::string(attribname[0]) + "(Used)");
    EXPECT_EQ(head.back(), std::string(attribname[nbrmeasures - 1]) + "(Raw)");
    // Checked on the row itself, because cells() drops an empty last cell and would hide a
    // trailing tab.
    for (const std::string& r : rows)
        EXPECT_NE(r.back(), '\t');
    // The first gene: its cluster by position, its figures, the selected flag.
    const std::vector<std::string> first = cells(rows[1], '\t');
    EXPECT_EQ(first[0], objdata[members(0)[0]]->name);
    EXPECT_EQ(first[2], "0");
    EXPECT_EQ(first[6], "1");
    // The fit is a fraction and the column a percentage with four decimals: 0.5 is written as
    // 50.0000.
    genesoldatatype r{};
    x->getgenesolutiondata(&r, members(0)[0]);
    char expected[64];
    snprintf(expected, sizeof expected, "%.4f", 100.0 * r.fit);
    EXPECT_EQ(first[5], expected);
    snprintf(expected, sizeof expected, "%f", double(objdata[members(0)[0]]->data[0]));
    EXPECT_EQ(first[7], expected);
    // Row 0 is the header and cluster 0 fills rows 1 to its size, so the next row opens cluster 1.
    // With 700 genes in cluster 0 that would be row 701.
    const size_t at = members(0).size() + 1;
    EXPECT_EQ(cells(rows[at], '\t')[2], "Second");
    EXPECT_EQ(cells(rows[at], '\t')[6], "0");
    EXPECT_EQ(cells(rows.back(), '\t')[2], "Unclassified");
    // One header row, all of clusters 0 and 1, then the second row of cluster 2: the sizes plus 2.
    // The raw value sits after 7 fixed columns, all used columns and 3 raw ones.
    const std::string missingrow = rows[members(0).size() + members(1).size() + 2];
    EXPECT_EQ(cells(missingrow, '\t')[0], objdata[missing]->name);
    EXPECT_EQ(cells(missingrow, '\t')[7 + nbrmeasures + 3], "NA");

    // The comma: names and descriptions quoted (quotes doubled), the cluster column not.
    char odd[] = "a \"b\", c";
    // The old pointer is kept and put back as soon as the table is built, since odd lives on this
    // function's stack.
    char* description = objdata[members(1)[0]]->description;
    objdata[members(1)[0]]->description = odd;
    o.comma = true;
    o.raw = false;
    const std::vector<std::string> comma = lines(resulttable(*x, o));
    objdata[members(1)[0]]->description = description;
    EXPECT_EQ(comma[0].rfind("Name,Description,Cluster,InDistance,OutDistance,Fit(%),Selected,\"" +
                                 std::string(attribname[0]) + "(Used)\",",
                             0),
              0u);
    EXPECT_EQ(comma[at].rfind("\"" + std::string(objdata[members(1)[0]]->name) + "\",\"a \"\"b\"\", c\",Second,", 0),
              0u)
        << comma[at];

    // Through the dialog: the clipboard, and a file named after the delimiter.
    ScriptedDialogsBeside dialogs(g);
    // With these two off and the used values off by default, only name and description remain, so
    // a two-column header proves that the dialog hands its options on.
    savetestprefs.scdcbresults = 0;
    savetestprefs.scdcbraw = 0;
    ChooseSave d("Choose Save Option", 360, 485, x);
    dialogs.click(d.clipboardbutton.x, d.clipboardbutton.y);
    EXPECT_EQ(run(d), ChooseSave::kClipboard);
    EXPECT_EQ(lines(g.clipboard)[0], "Name\tDescription");
    EXPECT_TRUE(asked("message", "Clipboard filled."));
    // The delimiter is kept as two preferences, so both are set to keep them opposite.
    savetestprefs.scdusecomma = 1, savetestprefs.scdusetab = 0;
    ChooseSave f("Choose Save Option", 360, 485, x);
    g.fileanswers = {path("table.csv")};
    dialogs.click(f.filebutton.x, f.filebutton.y);
    EXPECT_EQ(run(f), ChooseSave::kTableFile);
    EXPECT_EQ(lines(slurp(path("table.csv")))[0], "Name,Description");
}

// Names holding the delimiter, a quote or a line break stay one cell: a
// spreadsheet's reader (Python's csv module) finds every row as wide as the
// header and every name as it was.
// The sample at its own scale: every used and raw value of the table is what
// "%f" wrote before, but for a zero's sign.
TEST_F(SaveDialog, TheSampleIsWrittenAsPrintfWroteIt)
{
    // Without the cluster columns a row is name, description, then the used and the raw values,
    // hence the offset of 2 below.
    tableoptions o;
    o.used = true;
    o.clusters = false;
    const std::vector<std::string> rows = lines(resulttable(*x, o));
    ASSERT_EQ(rows.size(), genes + 1);
    size_t row = 1, compared = 0;
    char want[64];
    // All five positions, so each gene is visited once in table order; row starts at 1 to pass the
    // header.
    for (const uint32_t gene : inorder({0, 1, 2, 3, 4})) {
        const std::vector<std::string> got = cells(rows[row++], '\t');
        ASSERT_EQ(got.size(), 2 + 2 * nbrmeasures);
        // The first half of the columns holds used values and the second half raw ones; j -
        // nbrmeasures brings the index back into origdata.
        for (uint32_t j = 0; j < 2 * nbrmeasures; ++j, ++compared) {
            const float v = j < nbrmeasures ? objdata[gene]->data[j] : objdata[gene]->origdata[j - nbrmeasures];
            snprintf(want, sizeof want, "%f", double(v));
            // A tiny negative such as -0.0000001 prints as "-0.000000" while the table writes
            // "0.000000", so the sign is dropped for that one text only.
            const char* unsigned_ = want[0] == '-' && !strcmp(want + 1, "0.000000") ? want + 1 : want;
            ASSERT_EQ(got[2 + j], unsigned_) << gene << " " << j;
        }
    }
    // Guards against a loop that passes because it compared too little.
    EXPECT_EQ(compared, size_t(genes) * 2 * nbrmeasures);
}

TEST_F(SaveDialog, ResultTableNamesStayOneCellEach)
{
    // Python is an optional tool here, so without it the test is skipped rather than failed.
    if (std::system("python3 -c 'import csv' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3 is not at hand";
    // Holds a quote, a comma and a tab, so the name needs quoting under either delimiter.
    char cluster[] = "RMS-high \"k6\", test\tx";
    char experiment[] = "EWS|sample1, \"a\"";
    char* const oldcluster = x->infoat(1).name;
    char* const oldexperiment = attribname[0];
    x->infoat(1).name = cluster;
    attribname[0] = experiment;
    tableoptions o;
    o.used = o.raw = true;
    std::vector<std::pair<char, std::string>> tables;
    // Both tables are built while the odd names are in place, and the names go back before any
    // assertion. A failing ASSERT returns at once and would leave the program pointing at dead
    // stack arrays.
    for (const bool comma : {true, false}) {
        o.comma = comma;
        tables.emplace_back(comma ? ',' : '\t', resulttable(*x, o));
    }
    x->infoat(1).name = oldcluster;
    attribname[0] = oldexperiment;
    for (const auto& [sep, table] : tables) {
        SCOPED_TRACE(sep == ',' ? "comma" : "tab");
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before Python opens it.
        std::ofstream(path("table.txt")) << table;
        // Prints the number of distinct row widths, the first used and first raw heading, the odd
        // cluster's name and how many rows carry it. newline='' leaves line ends to the csv
        // reader.
        const std::string script =
            "import csv, sys\n"
            "rows = list(csv.reader(open(sys.argv[1], newline=''), delimiter=sys.argv[2]))\n"
            "widths = {len(r) for r in rows}\n"
            "named = [r for r in rows if r[2].startswith('RMS')]\n"
            "print(len(widths), rows[0][7], rows[0][7 + int(sys.argv[3])], named[0][2] if named else '', len(named))\n";
        std::ofstream(path("read.py")) << script;
        // The single quotes keep a tab separator intact as one shell argument.
        const std::string cmd = "python3 '" + path("read.py") + "' '" + path("table.txt") + "' '" +
                                std::string(1, sep) + "' " + std::to_string(nbrmeasures) + " >'" +
                                path("read.txt") + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        // The leading 1 means that every row is as wide as the header.
        EXPECT_EQ(slurp(path("read.txt")), "1 EWS|sample1, \"a\"(Used) EWS|sample1, \"a\"(Raw) RMS-high \"k6\", test\tx " +
                                               std::to_string(members(1).size()) + "\n");
    }
}

TEST_F(SaveDialog, DatasetOfTheSelectedClustersReadsBack)
{
    // Quotes and a comma in a description have to survive both the writing and the program's own
    // reading.
    char odd[] = "a \"b\", c";
    char* description = objdata[members(2)[0]]->description;
    objdata[members(2)[0]]->description = odd;
    const std::string file = path("Mydataset.csv");
    savecsv(file);
    objdata[members(2)[0]]->description = description;
    EXPECT_TRUE(inlog("Data saved as Kestrivale input file.\n"));

    // Expected: clusters 0 and 2, then the unclassified genes.
    struct row {
        std::string name, description;
        std::vector<float> values;
    };
    std::vector<row> want;
    // Position 4 is expected because saving the unclassified genes is on by default.
    for (const uint32_t p : {0u, 2u, 4u})
        for (const uint32_t o : members(p)) {
            const genexptype& e = *objdata[o];
            // Names and values are copied because reopen() frees the originals. The odd
            // description is put in by hand, since the gene already has its own back.
            want.push_back({e.name, o == members(2)[0] ? odd : e.description,
                            std::vector<float>(e.origdata, e.origdata + nbrmeasures)});
        }
    std::vector<std::string> experiments(attribname, attribname + nbrmeasures);
    // Reads the global rows each time it is called, so it serves before and after reopening. The
    // list ends at the first null entry or at MAXATTRIBROWS.
    const auto attributes = [] {
        std::vector<std::string> names;
        for (uint32_t i = 0; i < MAXATTRIBROWS && attribtype[i]; ++i)
            names.push_back(attribtype[i]);
        return names;
    };
    const std::vector<std::string> read = attributes();
    ASSERT_EQ(read, (std::vector<std::string>{"Class", "Sample"}));
    reopen(file);
    if (HasFatalFailure())
        return;
    ASSERT_EQ(inst().NBROBJ, want.size());
    for (uint32_t j = 0; j < nbrmeasures; ++j)
        EXPECT_EQ(attribname[j], experiments[j]);
    EXPECT_EQ(attributes(), read);
    for (size_t o = 0; o < want.size(); ++o) {
        ASSERT_EQ(objdata[o]->name, want[o].name);
        ASSERT_EQ(objdata[o]->description, want[o].description);
        // The tolerance is absolute up to 1 and relative above it: 5e-7 for a value of 0.3, but
        // 1e-4 for 200.
        for (uint32_t j = 0; j < nbrmeasures; ++j)
            ASSERT_NEAR(objdata[o]->origdata[j], want[o].values[j], 5e-7f * std::max(1.0f, std::fabs(want[o].values[j])))
                << o << " " << j;
    }
}

// The sample at the scale of concentrations (times 1e-7), every cluster and
// the unclassified genes saved: every gene, experiment and value comes back,
// each to six significant digits.
TEST_F(SaveDialog, DatasetOfTinyValuesReadsBackWhole)
{
    // All clusters selected, plus the unclassified genes that are on by default, so no gene is
    // left out.
    for (uint32_t p = 0; p < 4; ++p)
        x->infoat(p).visible = 1;
    std::vector<std::vector<float>> want;
    std::vector<std::string> names;
    for (const uint32_t o : inorder({0, 1, 2, 3, 4})) {
        genexptype& e = *objdata[o];
        // A missing value is a marker, not a measurement; scaled, it would no longer be recognised
        // as missing.
        for (uint32_t j = 0; j < nbrmeasures; ++j)
            if (e.origdata[j] != MISSINGVALUE)
                e.origdata[j] *= 1e-7f;
        want.emplace_back(e.origdata, e.origdata + nbrmeasures);
        names.push_back(e.name);
    }
    ASSERT_EQ(want.size(), genes);
    // Copied because reading the saved file sets nbrmeasures anew.
    const uint32_t experiments = nbrmeasures;
    const std::string file = path("Tiny.csv");
    savecsv(file);
    reopen(file);
    if (HasFatalFailure())
        return;
    ASSERT_EQ(inst().NBROBJ, genes);
    ASSERT_EQ(nbrmeasures, experiments);
    size_t values = 0, zeros = 0;
    for (uint32_t o = 0; o < genes; ++o) {
        ASSERT_EQ(objdata[o]->name, names[o]);
        for (uint32_t j = 0; j < nbrmeasures; ++j, ++values) {
            const float v = want[o][j];
            zeros += v == 0;
            // Rounding to six significant digits is off by at most 5e-6 of the value; the little
            // extra allows for float arithmetic. The bound is purely relative, so 2.34567e-5
            // written with six decimals as 0.000023 would fail, and a zero must come back as
            // exactly zero.
            ASSERT_NEAR(objdata[o]->origdata[j], v, 5.0001e-6f * std::fabs(v)) << o << " " << j;
        }
    }
    EXPECT_EQ(values, size_t(genes) * experiments);
    // Zeros would also survive a format that loses small values, so they must stay below one in a
    // hundred for the comparison to mean anything.
    EXPECT_LT(zeros, values / 100) << "the sample's values are not zeros";
}

TEST_F(SaveDialog, DatasetWithoutRowsWritesNothing)
{
    // Nothing is selected, but the clusters still exist, so the button stays enabled and the empty
    // result is noticed only while saving.
    savetestprefs.scdunasscb = 0;
    for (uint32_t p = 0; p < 4; ++p)
        x->infoat(p).visible = 0;
    ScriptedDialogsBeside dialogs(g);
    ChooseSave d("Choose Save Option", 360, 485, x);
    g.fileanswers = {path("empty.csv")};
    // Escape is needed because the failed save leaves the dialog open.
    dialogs.click(d.csvbutton.x, d.csvbutton.y).key(KEYESCAPE);
    EXPECT_EQ(run(d), 0) << "the dialog stays open";
    EXPECT_TRUE(asked("message", "Warning: No genes present in the file."));
    EXPECT_FALSE(std::filesystem::exists(path("empty.csv")));
    EXPECT_FALSE(inlog("Data saved"));
}

TEST_F(SaveDialog, ProjectWebSiteAndAFileThatCannotBeWritten)
{
    ScriptedDialogsBeside dialogs(g);
    ChooseSave d("Choose Save Option", 360, 485, x);
    // Save HTML opens the web-site options (cancelled here: nothing written) and keeps the dialog; the
    // project closes it.
    static int optionsshown = 0;
    optionsshown = 0;
    struct Options : publish::PublishDialogs {
        // The comma operator counts the call and then returns 0, which stands for cancel.
        int websiteoptions(publish::SiteOptions&, bool) override { return ++optionsshown, 0; }
    } options;
    publish::setpublishdialogs(&options);
    dialogs.click(d.htmlbutton.x, d.htmlbutton.y);
    g.fileanswers = {path("p.ksg")};
    // A recognisable generation: saving the project must copy it into savedatgeneration.
    x->pop->generation = 7;
    dialogs.click(d.ksgbutton.x, d.ksgbutton.y);
    EXPECT_EQ(run(d), ChooseSave::kProject);
    // The hook points at a local object, so it is cleared before that object goes out of scope.
    publish::setpublishdialogs(nullptr);
    EXPECT_EQ(optionsshown, 1);
    EXPECT_TRUE(inlog("Data saved as Kestrivale Clustering Project.\n"));
    EXPECT_NE(slurp(path("p.ksg")).find("<IndiCluster0>"), std::string::npos);
    EXPECT_EQ(x->pop->savedatgeneration, 7u) << "quitting asks nothing";

    ChooseSave e("Choose Save Option", 360, 485, x);
    // The directory "none" does not exist, so opening the file fails. The dialog closes all the
    // same, because its code tells that a file was chosen, not that it was written.
    const std::string nowhere = path("none/x.gsc");
    g.fileanswers = {nowhere};
    dialogs.click(e.gscbutton.x, e.gscbutton.y);
    EXPECT_EQ(run(e), ChooseSave::kHostList);
    EXPECT_TRUE(asked("message", "Can't open " + nowhere + " for writing."));
}

}  // namespace
