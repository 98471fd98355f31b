// The gene search panel and its result tables: the matching rules over
// every gene (names untouched), the clipboard and similarity searches, the
// count question, the query list and its URLs, sorting and the copied texts.
#include "classified.h"
#include "clusterfixture.h"
#include "engine/callbacks.h"
#include "grtesthost.h"
#include "model/instance/chipinstance.h"
#include "datasets/annotdb.h"
#include "views/clusterwindow.h"
#include "views/genesearch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Indexed by gene together with kDescs. The names vary in case, in where "abc" stands and in a
// leading return; genes 1 and 6 share "abc2". Gene 5 has "abc" only in its description, and gene 7
// has an empty description.
const char* const kNames[8] = {"ABC1", "abc2", "Abc3", "xABC", "\rABC5", "Zeta", "abc2", "Q"};
const char* const kDescs[8] = {"kinase A", "Kinase b", "none", "KINASE", "other", "abc start", "dup", ""};

// Gives eight loaded genes the names and descriptions above, then drives the search panel in
// window 9 by setting its fields and calling its search methods. Results are read from the panel's
// two tables, and messages from the host's list of questions. The tests also set globals, which
// the destructor resets.
class GeneSearch : public ClusterTest {
protected:
    GeneSearch()
    {
        std::string text = "ID,Description,e1,e2,e3\n";
        for (int i = 0; i < 8; ++i)
            text += std::string("n") + std::to_string(i) + ",d," + std::to_string(i % 3) + ".5," +
                    std::to_string(i) + ",1\n";
        load(text, 3);
        for (int i = 0; i < 8; ++i) {
            kept.emplace_back(objdata[i]->name, objdata[i]->description);
            // The records now point at string literals, which must not be written to. A search
            // that folded case in place would break here, so it has to compare without touching
            // the names.
            objdata[i]->name = const_cast<char*>(kNames[i]);
            objdata[i]->description = const_cast<char*>(kDescs[i]);
        }
        g.SetMainTask();
        g.win(9).AllocateWH(600, 600);
        selectgrdevice(9);
    }
    ~GeneSearch() override
    {
        // Puts the original pointers back before the base class's destructor runs, so no record
        // still points at a literal by then.
        for (int i = 0; i < 8; ++i)
            std::tie(objdata[i]->name, objdata[i]->description) = kept[size_t(i)];
        grindishown = nullptr;
        // Deletes the annotation database and nulls the pointer, so the next test doesn't start
        // with this one's queries.
        release(dbptr);
        classmarker = 0;
        faststoprequested = 0;
    }
    template <class T>
    static void release(T*& p)
    {
        delete p;
        p = nullptr;
    }
    // Attaches the instance and population at once, because the searches work on what was
    // attached. Rule and check boxes are left for each test to set.
    std::unique_ptr<BHKSTabControlSearch> panel()
    {
        auto p = std::make_unique<BHKSTabControlSearch>(9, 3, 0, 0, 600, 600);
        p->AttachInstance(&inst(), pop());
        return p;
    }
    // Reads just the first t.lines entries, the valid part of genes. Names keep order and
    // duplicates visible but can't tell gene 1 from gene 6; compare the indices for that.
    std::vector<std::string> found(const BHKSSearchResults& t)
    {
        std::vector<std::string> names;
        for (int i = 0; i < t.lines; ++i)
            names.push_back(objdata[t.genes[size_t(i)]]->name);
        return names;
    }
    GraphTestHost g;
    std::vector<std::pair<char*, char*>> kept;
};

using names = std::vector<std::string>;

TEST_F(GeneSearch, RulesFindTheSameGenesAsTheTextRuleWithoutChangingThem)
{
    auto p = panel();
    // Rule 0 matches the start of a text, 1 any part and 2 the whole. With both boxes ticked
    // either text may match: "abc" under rule 0 lists Zeta for its description "abc start", at its
    // place in gene order. The empty pattern under rule 2 finds only the gene whose description is
    // empty.
    struct Case {
        const char* pattern;
        int rule;
        bool cs, inname, indesc;
        names expected;
    } cases[] = {
        {"ABC", 0, true, true, false, {"ABC1", "\rABC5"}},
        {"ABC", 0, false, true, false, {"ABC1", "abc2", "Abc3", "\rABC5", "abc2"}},
        {"abc", 1, false, true, false, {"ABC1", "abc2", "Abc3", "xABC", "\rABC5", "abc2"}},
        {"kinase", 1, false, false, true, {"ABC1", "abc2", "xABC"}},
        {"kinase", 1, true, false, true, {"ABC1"}},
        {"abc", 0, false, true, true, {"ABC1", "abc2", "Abc3", "\rABC5", "Zeta", "abc2"}},
        {"abc2", 2, true, true, true, {"abc2", "abc2"}},
        {"ABC", 2, false, true, true, {}},
        {"abc", 1, false, false, false, {}},  // neither box ticked
        {"", 2, false, false, true, {"Q"}},
        {"\rq", 2, false, true, false, {"Q"}},
    };
    for (const Case& c : cases) {
        p->rule = c.rule;
        p->casesensitive.state = c.cs;
        p->inname.state = c.inname;
        p->indesc.state = c.indesc;
        p->searchname(c.pattern, nullptr);
        EXPECT_EQ(found(*p->findtable), c.expected) << c.pattern << " rule " << c.rule << " cs " << c.cs;
    }
    // Confirms that the case-insensitive searches left every name as it was.
    for (int i = 0; i < 8; ++i)
        EXPECT_STREQ(objdata[i]->name, kNames[i]);
    EXPECT_STREQ(objdata[1]->description, "Kinase b");
}

TEST_F(GeneSearch, CompareRuleSkipsALeadingReturn)
{
    // The return is skipped on either side, pattern or text. An empty pattern starts every text,
    // and the unknown rule 3 matches nothing, even for equal texts.
    struct Case {
        const char *pattern, *text;
        int rule;
        char match;
    } cases[] = {{"ab", "abc", 0, 1}, {"abcd", "abc", 0, 0}, {"bc", "abc", 1, 1}, {"\rabc", "abc", 2, 1},
                 {"abc", "\rabc", 2, 1}, {"ab", "abc", 2, 0}, {"a", "a", 3, 0}, {"", "x", 0, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(Compare2String(c.pattern, c.text, char(c.rule)), c.match) << c.pattern << "/" << c.text;
}

TEST_F(GeneSearch, ClipboardListsEachGeneOnceInClipboardOrder)
{
    auto p = panel();
    p->rule = 2;
    // Returns, line feeds and tabs all separate items, and the blank line adds none. That makes
    // five items: the second Zeta and "nothing" are counted in the title but add no gene, while
    // "abc2" adds genes 1 and 6.
    g.Txt2Clipboard("Zeta\r\nABC1\tZeta\n\nnothing\nabc2\n");
    p->searchnameclipboard();
    EXPECT_EQ(found(*p->findtable), (names{"Zeta", "ABC1", "abc2", "abc2"}));
    EXPECT_STREQ(p->field.text, "Clipboard search results [5 items sought]");

    g.Txt2Clipboard("");
    g.asked.clear();
    p->searchnameclipboard();
    ASSERT_FALSE(g.asked.empty());
    EXPECT_EQ(g.asked.back().text, "Too many or no data in clipboard.");

    // A stop request ends the search at the next hundredth item with what it found.
    std::string many;
    for (int i = 0; i < 150; ++i)
        many += "Zeta\n";
    g.Txt2Clipboard(many.c_str());
    // The flag is already set when the search starts. The table stays empty although the first
    // item alone would find gene 5, so the stop is noticed before that item's genes are listed.
    faststoprequested = 1;
    p->searchnameclipboard();
    EXPECT_EQ(p->findtable->lines, 0);
}

TEST_F(GeneSearch, SimilarityStartsWithTheReferenceGene)
{
    auto p = panel();
    p->searchsimilar();
    EXPECT_EQ(p->simtable->lines, 0);  // no reference gene
    p->refgene = 6;
    // The count includes the reference gene: four lines are gene 6 itself at distance 0 and its
    // three closest genes.
    p->nbsimilar = 4;
    p->searchsimilar();
    ASSERT_EQ(p->simtable->lines, 4);
    EXPECT_EQ(p->simtable->genes[0], 6u);
    EXPECT_EQ(p->simtable->distances[0], 0.0f);
    for (int i = 2; i < 4; ++i)
        EXPECT_LE(p->simtable->distances[size_t(i - 1)], p->simtable->distances[size_t(i)]);
    // Sorting by name leaves "Org" first and orders the others.
    p->simtable->HandleClickOnHeader(1, 1);
    EXPECT_EQ(p->simtable->genes[0], 6u);
    for (int i = 2; i < 4; ++i)
        EXPECT_LE(strcmp(objdata[p->simtable->genes[size_t(i - 1)]]->name, objdata[p->simtable->genes[size_t(i)]]->name), 0);
    // "Num" does not sort.
    const std::vector<uint32_t> before(p->simtable->genes.begin(), p->simtable->genes.begin() + 4);
    p->simtable->HandleClickOnHeader(0, 1);
    EXPECT_EQ(std::vector<uint32_t>(p->simtable->genes.begin(), p->simtable->genes.begin() + 4), before);
}

TEST_F(GeneSearch, NumberOfSimilarGenesIsAskedWithinItsRange)
{
    auto p = panel();
    EXPECT_EQ(p->nbsimilar, 8);  // limited to the gene count
    // Queues the user's answer before the question is put. A refused answer makes the method
    // return false and leaves nbsimilar as it was.
    g.textanswers = {"9"};
    EXPECT_FALSE(p->asknumberofsimilar());
    EXPECT_EQ(g.asked.back().text, "Not a valid value\nMust be between 10 and 8");
    EXPECT_EQ(p->nbsimilar, 8);
}

TEST_F(GeneSearch, SortingIsStableAndNumLeavesTheOrder)
{
    auto p = panel();
    p->rule = 1;
    p->inname.state = 1;
    p->indesc.state = 0;
    p->searchname("abc", nullptr);
    p->findtable->HandleClickOnHeader(0, 1);
    EXPECT_EQ(found(*p->findtable), (names{"ABC1", "abc2", "Abc3", "xABC", "\rABC5", "abc2"}));
    // Sorting goes by bytes: the return (13) comes before capitals and capitals before small
    // letters, hence "\rABC5", "ABC1", "Abc3", "abc2".
    p->findtable->HandleClickOnHeader(1, 1);
    EXPECT_EQ(found(*p->findtable), (names{"\rABC5", "ABC1", "Abc3", "abc2", "abc2", "xABC"}));
    // The two "abc2" genes keep their order (1 before 6).
    EXPECT_EQ(p->findtable->genes[3], 1u);
    EXPECT_EQ(p->findtable->genes[4], 6u);
}

TEST_F(GeneSearch, CopiedTextsAndTheOutlierCluster)
{
    // Gene 3 alone goes to cluster 2, made the outlier cluster by the true argument; the others
    // alternate between 0 and 1. Its genes show as "Unclassified" with index -1.
    chipindi& y = classifiedmember(8, 3, true, [](uint32_t o) { return o == 3 ? 2 : o % 2; });
    grindishown = &y;
    auto p = panel();
    // Before any search the find table still copies its header line, but the similarity table
    // copies nothing.
    EXPECT_EQ(p->findtable->ClipboardText(), "Num\tName\tDescription\tCluster\n");
    EXPECT_EQ(p->simtable->ClipboardText(), "");
    p->rule = 1;
    p->searchname("xABC", nullptr);
    const std::string text = p->findtable->ClipboardText();
    EXPECT_EQ(text, "Num\tName\tDescription\tCluster\n1\txABC\tKINASE\tUnclassified\n");
    EXPECT_EQ(p->findtable->clusterof(3).index, -1);
    EXPECT_EQ(p->findtable->clusterof(0).index, int32_t(y.objgroup[0]));
    // A name holding a tab or a line end stays on its line and in its cell.
    objdata[3]->name = const_cast<char*>("x\tAB\nC");
    EXPECT_EQ(p->findtable->GeneListText(), "x AB C\n");
    objdata[3]->name = const_cast<char*>(kNames[3]);
    // The red cell on the pixels.
    p->findtable->Resize(0, 100, 600, 500);
    p->findtable->Paint();
    g.win(9).FlushBuffer();
    auto lock = g.win(9).LockImage();
    // The cluster column starts after 0.1 + 0.4 + 0.4 of a width of 583: 524.7, cut to 524, plus 4
    // gives x = 528. The y is 123, in the table's first result line.
    const int cellx = int((0.1f + 0.4f + 0.4f) * float(600 - 16 - 1)) + 4;
    EXPECT_EQ(lock.image().pixel(cellx, 100 + 16 + 7), grpixel(0x0000FF));
}

TEST_F(GeneSearch, QueriesComposeTheirAddressFromTheGene)
{
    delete dbptr;
    dbptr = new BHAnnotDB("", 8);
    // One accession entry for each of the eight genes; only gene 1 has one, which the failing
    // query on gene 2 relies on.
    dbptr->accessions.assign(8, "");
    dbptr->accessions[1] = "AB1";
    // Placeholder names are matched without regard to case: <GenBank> and <genbank> both give the
    // accession. The name replaces <name>, and also <x>, which names no field.
    dbptr->AddAnEngine("GB", "http://P/?q=<GenBank>&db=<x>");
    dbptr->AddAnEngine("Acc", "http://P/?q=<name>&acc=<genbank>");
    std::vector<urlpiece> pieces;
    std::string problem;
    // Reads pieces by reference, so each call joins the parts of the latest ComposeQuery.
    auto joined = [&] {
        std::string s;
        for (const urlpiece& u : pieces)
            s += u.text;
        return s;
    };
    ASSERT_TRUE(dbptr->ComposeQuery(0, 1, pieces, problem));
    EXPECT_EQ(joined(), "http://P/?q=AB1&db=abc2");
    ASSERT_TRUE(dbptr->ComposeQuery(1, 1, pieces, problem));
    EXPECT_EQ(joined(), "http://P/?q=abc2&acc=AB1");
    EXPECT_FALSE(dbptr->ComposeQuery(0, 2, pieces, problem));
    EXPECT_EQ(problem, "No GenBank accession number defined for this gene.");

    // Refused templates keep the query's name without parts; nothing opens from it.
    g.asked.clear();
    dbptr->AddAnEngine("Bad", "ftp://x/<id>");
    EXPECT_EQ(g.asked.back().text, "Query should begin with \"http\"");
    EXPECT_FALSE(dbptr->ComposeQuery(2, 1, pieces, problem));
    EXPECT_EQ(dbptr->templatetext(2), "");

    // "Add" is refused once 20 queries exist.
    auto p = panel();
    // The refused query still holds a place in the list, so the loop tests the count instead of
    // adding a fixed number.
    while (dbptr->enginecount() < 20)
        dbptr->AddAnEngine("My www search", "http://<systematic>");
    p->current = 1;
    // The button's style is brought up to date by repainting, so repaint after each change to the
    // list before reading it.
    p->repaintall();
    EXPECT_EQ(p->add.style, ButtonStyle::disabled);
    dbptr->DelAnEngine(0);
    p->repaintall();
    EXPECT_EQ(p->add.style, ButtonStyle::normal);
}

TEST_F(GeneSearch, EscapeHidesTheWindowAndTheClassMarkerAnalysisHasTwoTabs)
{
    auto p = panel();
    EXPECT_EQ(p->count, 3);
    g.win(9).SetWinState(1, 0);
    for (int tab = 0; tab < 3; ++tab) {
        // The previous tab's Escape hid the window, so it is shown again; otherwise the check
        // would pass without the key doing anything.
        g.win(9).SetWinState(1, 0);
        p->HandleKeyDownOneTab(tab, 27, 0, 10, 10);
        EXPECT_FALSE(g.win(9).IsWinVisible()) << tab;
    }
    // Must be set before the panel is constructed, since the number of tabs is read straight after
    // construction.
    classmarker = 1;
    BHKSTabControlSearch cm(9, 3, 0, 0, 600, 600);
    EXPECT_EQ(cm.count, 2);
}

}  // namespace
