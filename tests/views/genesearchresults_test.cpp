// The gene search's results on larger fixtures, against a plain reckoning
// from their definitions: every gene's lower-cased name and description
// matched by the text rule, the clipboard's items in their order, and the
// distance of every profile to the reference gene sorted with ties by gene.
// They pin what the searches find (which genes, their order, duplicates,
// ties), whatever the searches keep between runs to go faster.
#include "clusterfixture.h"
#include "engine/callbacks.h"
#include "grtesthost.h"
#include "model/data/workdata.h"
#include "model/distance/distance.h"
#include "model/instance/chipinstance.h"
#include "views/genesearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using genelist = std::vector<uint32_t>;

// The plain definition the searches are held to: drop one leading return, take null as empty and
// lower only A to Z. "\rABC3" becomes "abc3", or "ABC3" when case counts.
std::string folded(const char* s, bool cs)
{
    std::string t = s && *s == 13 ? s + 1 : (s ? s : "");
    if (!cs)
        for (char& c : t)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
    return t;
}

// Only the first t.lines entries are results; the vector may be longer.
genelist geneson(const BHKSSearchResults& t) { return genelist(t.genes.begin(), t.genes.begin() + t.lines); }

// Names with case variants, a leading return, shared parts, exact
// duplicates and empty texts; descriptions of a few words, most with a
// long number (thousands of distinct runs of bytes).
class SearchResults : public ClusterTest {
protected:
    static constexpr uint32_t kGenes = 700;

    SearchResults()
    {
        std::string text = "ID,Description,e1,e2,e3\n";
        for (uint32_t i = 0; i < kGenes; ++i)
            text += "n" + std::to_string(i) + ",d,1," + std::to_string(i % 5) + ",2\n";
        load(text, 3);
        const char* const prefixes[9] = {"ABC", "abc", "Abc", "GENE", "gene", "Kin", "x", "AFFX-", "\rABC"};
        const char* const suffixes[4] = {"", "_at", "_s_at", "_x_at"};
        const char* const words[8] = {"kinase", "Kinase", "KINASE", "receptor", "zinc finger", "abc transporter",
                                      "protein", ""};
        for (uint32_t i = 0; i < kGenes; ++i) {
            // The three parts cycle at different rates, so prefixes, numbers and suffixes mix.
            // Gene 10 takes prefix 1, number 10 and suffix 1: "abc10_at".
            std::string n = std::string(prefixes[i % 9]) + std::to_string(i % 37) + suffixes[(i / 9) % 4];
            // Gene 49 repeats gene 48's "GENE11_at". The previous name is already in the list, as
            // names are added in gene order.
            if (i % 50 == 49)
                n = names[i - 1];  // the same name twice
            // Comes after the copying, so emptiness wins where both apply: gene 199 is empty and
            // no copy of 198.
            if (i % 97 == 5)
                n.clear();
            std::string d = words[i % 8];
            if (i % 3 == 0)
                d += std::string(" ") + words[(i / 8) % 8];
            // The product wraps at 32 bits, and the odd factor keeps it different for every gene.
            // Gene 1 gets "Kinase 2654435761", which the patterns "65443", "4435761" and "e
            // 2654435761" look for.
            if (i % 4 != 3)
                d += " " + std::to_string(i * 2654435761u);  // thousands of distinct runs of digits
            // Replaces the whole description, so that "ABC1" can match a complete description and
            // not just names.
            if (i % 61 == 7)
                d = "ABC1";
            names.push_back(n);
            descs.push_back(d);
        }
        // A second loop, because the lists must be complete before their buffers are handed out: a
        // growing vector moves its strings, and pointers taken earlier could dangle.
        for (uint32_t i = 0; i < kGenes; ++i) {
            kept.emplace_back(objdata[i]->name, objdata[i]->description);
            objdata[i]->name = names[i].data();
            objdata[i]->description = descs[i].data();
        }
        g.SetMainTask();
        g.win(9).AllocateWH(600, 600);
        selectgrdevice(9);
    }
    ~SearchResults() override
    {
        // Puts the loaded pointers back while names and descs still exist; the members are
        // destroyed after this body.
        for (uint32_t i = 0; i < kGenes; ++i) {
            objdata[i]->name = kept[i].first;
            objdata[i]->description = kept[i].second;
        }
    }
    std::unique_ptr<BHKSTabControlSearch> panel()
    {
        auto p = std::make_unique<BHKSTabControlSearch>(9, 3, 0, 0, 600, 600);
        p->AttachInstance(&inst(), pop());
        return p;
    }
    // The genes, in order and unmarked, whose name or description the rule matches.
    static genelist reference(const std::string& pattern, int rule, bool cs, bool inname, bool indesc,
                              std::vector<char>& marks)
    {
        // Genes already marked are skipped and new hits are marked. Passing the same marks for
        // several patterns therefore lists each gene once, under the first pattern that finds it;
        // fresh marks give a search on its own.
        genelist found;
        // Pattern and texts are folded alike, so the comparison itself can stay exact.
        const std::string p = folded(pattern.c_str(), cs);
        for (uint32_t i = 0; i < kGenes; ++i) {
            if (marks[i])
                continue;
            const bool hit =
                (inname && Compare2String(p.c_str(), folded(objdata[i]->name, cs).c_str(), char(rule))) ||
                (indesc && Compare2String(p.c_str(), folded(objdata[i]->description, cs).c_str(), char(rule)));
            if (hit) {
                marks[i] = 1;
                found.push_back(i);
            }
        }
        return found;
    }
    GraphTestHost g;
    std::vector<std::string> names, descs;
    std::vector<std::pair<char*, char*>> kept;
};

// Covers the empty pattern, single letters, pieces across the joins of name parts, words with
// spaces, runs of digits and leading returns. "ATABC" and "nothing" occur in no text, so they must
// find nothing.
const char* const kPatterns[] = {"",        "a",     "k",          "AB",         "abc",    "ABC1",   "abc1",
                                 "Abc12_s_at", "kin", "KINASE",     "kinase",     "s_at",   "_s_at",  "1_s",
                                 "_at",     "gene1", "GENE10_x_at", "x",          "\rabc",  "\rABC3", "zinc finger",
                                 "finger",  "e abc", "ATABC",      "nothing",    "AFFX-",  "transporter",
                                 "abc transporter",  "ABC17_s_at", "protein k",  "0_x_at", "65443", "4435761", "e 2654435761"};

TEST_F(SearchResults, NameSearchFindsWhatEachGeneMatches)
{
    auto p = panel();
    // The last pair ticks neither box and must find nothing, whatever the pattern.
    const bool boxes[4][2] = {{true, false}, {false, true}, {true, true}, {false, false}};
    int searches = 0, nonempty = 0;
    for (const char* pattern : kPatterns)
        for (int rule = 0; rule < 3; ++rule)
            for (bool cs : {false, true})
                for (const auto& b : boxes) {
                    p->rule = rule;
                    p->casesensitive.state = cs;
                    p->inname.state = b[0];
                    p->indesc.state = b[1];
                    p->searchname(pattern, nullptr);
                    // Marks start empty for each search, since a name search doesn't depend on the
                    // one before.
                    std::vector<char> marks(kGenes, 0);
                    const genelist expected = reference(pattern, rule, cs, b[0], b[1], marks);
                    ASSERT_EQ(geneson(*p->findtable), expected)
                        << "\"" << pattern << "\" rule " << rule << " cs " << cs << " boxes " << b[0] << b[1];
                    ++searches;
                    nonempty += !expected.empty();
                }
    // Two empty lists also compare equal, so a fixture that matched nothing would pass the loop. A
    // quarter of the searches have no box ticked and are empty in any case.
    EXPECT_GT(nonempty, searches / 4) << "the fixture must find something often";
    for (uint32_t i = 0; i < kGenes; ++i)
        ASSERT_STREQ(objdata[i]->name, names[i].c_str());
}

TEST_F(SearchResults, ClipboardListsEachGeneOnceInItemOrder)
{
    auto p = panel();
    std::string clip;
    std::vector<std::string> items;
    // Taken in turn, these cover single separators and runs of them; a run must not produce empty
    // items.
    const char* const separators[] = {"\n", "\r\n", "\t", "\n\n\t", "\r"};
    int k = 0;
    for (const char* pattern : kPatterns) {
        // An empty pattern would also be counted in items without being an item on the clipboard,
        // and the totals would differ.
        if (!*pattern || *pattern == '\r')
            continue;  // a return separates items
        items.push_back(pattern);
        clip += pattern;
        clip += separators[k++ % 5];
    }
    // Names listed again, in another order.
    for (uint32_t i = kGenes; i-- > 0;)
        if (i % 23 == 0 && !names[i].empty() && names[i][0] != '\r') {
            // Runs down from gene 690 in steps of 23, so item order differs from gene order. Many
            // of these genes were found by earlier patterns; their items still count as sought but
            // may add no line.
            items.push_back(names[i]);
            clip += names[i] + "\n";
        }
    for (int rule : {1, 2})
        for (bool cs : {false, true}) {
            p->rule = rule;
            p->casesensitive.state = cs;
            p->inname.state = 1;
            p->indesc.state = 1;
            g.Txt2Clipboard(clip.c_str());
            p->searchnameclipboard();
            // One set of marks serves all items. Under the "contains" rule "abc" takes every gene
            // it matches, and the later "ABC1" adds only those left over, if any.
            std::vector<char> marks(kGenes, 0);
            genelist expected;
            for (const std::string& item : items) {
                const genelist more = reference(item, rule, cs, true, true, marks);
                expected.insert(expected.end(), more.begin(), more.end());
            }
            ASSERT_FALSE(expected.empty());
            EXPECT_EQ(geneson(*p->findtable), expected) << "rule " << rule << " cs " << cs;
            // The title counts every item, including those that find no gene or only genes already
            // listed.
            EXPECT_EQ(std::string(p->field.text),
                      "Clipboard search results [" + std::to_string(items.size()) + " items sought]");
        }
}

TEST_F(SearchResults, ANewAttachmentSearchesTheGenesAsTheyAreThen)
{
    auto p = panel();
    p->rule = 2;
    // This search runs on the old names first, so anything the panel keeps from it would be out of
    // date after the renaming.
    p->searchname("abc1", nullptr);
    const genelist before = geneson(*p->findtable);
    ASSERT_FALSE(before.empty());
    // Another data set of the same size: the names differ.
    std::vector<std::string> renamed(kGenes);
    for (uint32_t i = 0; i < kGenes; ++i) {
        renamed[i] = i % 2 ? "abc1" : "other";
        objdata[i]->name = renamed[i].data();
    }
    // Attaching again is what tells the panel that the genes changed; the instance and population
    // passed are the same as before.
    p->AttachInstance(&inst(), pop());
    p->rule = 2;
    p->searchname("abc1", nullptr);
    genelist odd;
    // Every odd gene matches by name. An even one matches only by a description of "ABC1", such as
    // gene 68, so the panel's initial settings must ignore case and include descriptions.
    for (uint32_t i = 0; i < kGenes; ++i)
        if (i % 2 || descs[i] == "ABC1")
            odd.push_back(i);
    EXPECT_EQ(geneson(*p->findtable), odd);
    // renamed is local to the test, so the records must stop pointing at it before it goes.
    for (uint32_t i = 0; i < kGenes; ++i)
        objdata[i]->name = names[i].data();
}

// Profiles with exact duplicates (ties) and, when asked, missing values.
struct SimilarCase {
    // Passed to load() to choose the distance; missing is the chance that a cell is left empty.
    const char* parameters;
    double missing;
};

class SimilarResults : public ClusterTest, public ::testing::WithParamInterface<SimilarCase> {
protected:
    static constexpr uint32_t kGenes = 600, kMeasures = 7;

    SimilarResults()
    {
        // The fixed seed gives the same profiles on every run of a build.
        std::mt19937 rng(11);
        std::normal_distribution<double> normal(0.0, 1.0);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        std::vector<std::string> rows(kGenes);
        for (uint32_t i = 0; i < kGenes; ++i) {
            // Gene 9 copies gene 4 and gene 19 copies 14. The source's index ends in 4, so it is a
            // generated row and already filled.
            if (i % 10 == 9) {
                rows[i] = rows[i - 5];
                continue;
            }
            char cell[32];
            for (uint32_t j = 0; j < kMeasures; ++j) {
                // Cell i % 7 is always filled, so no profile is entirely missing. The random
                // number is drawn for every cell, even when the chance is 0.
                if (unit(rng) < GetParam().missing && j != i % kMeasures)
                    rows[i] += ",";
                else {
                    // Values scatter around i % 4, which gives four groups of genes at different
                    // levels.
                    snprintf(cell, sizeof cell, ",%.4f", double(i % 4) + normal(rng));
                    rows[i] += cell;
                }
            }
        }
        std::string text = "ID,Description";
        for (uint32_t j = 0; j < kMeasures; ++j)
            text += ",e" + std::to_string(j + 1);
        text += "\n";
        for (uint32_t i = 0; i < kGenes; ++i)
            text += "g" + std::to_string(i) + ",d" + rows[i] + "\n";
        load(text, 3, GetParam().parameters);
        g.SetMainTask();
        g.win(9).AllocateWH(600, 600);
        selectgrdevice(9);
    }
    GraphTestHost g;
};

TEST_P(SimilarResults, ClosestGenesComeInDistanceOrderWithTiesByGene)
{
    BHKSTabControlSearch p(9, 3, 0, 0, 600, 600);
    p.AttachInstance(&inst(), pop());
    ASSERT_EQ(inst().NBROBJ, kGenes);
    // Each case reaches its own distance: Euclidean or correlation, with or without missing values.
    EXPECT_EQ(NORMALIZEDATA != 0, !*GetParam().parameters);
    // Guards the setup: if missing cells were not noticed, the cases with and without them would
    // test the same distance code.
    EXPECT_EQ(nounknownvalues != 0, GetParam().missing == 0.0);
    uint32_t stride = 0;
    // The work data must also be available by columns in every case, or the fixture would not
    // cover a search that reads it that way.
    EXPECT_NE(workcolumns(instwrkdata, &stride), nullptr);
    for (int32_t ref : {0, 299, 599})
        for (int shown : {10, 200, int(kGenes)}) {
            p.refgene = ref;
            p.nbsimilar = shown;
            p.searchsimilar();
            struct entry {
                float d;
                uint32_t gene;
            };
            std::vector<entry> all;
            for (uint32_t o = 0; o < kGenes; ++o)
                if (o != uint32_t(ref)) {
                    float d = 0.0f;
                    getdistbody(d, objdata[ref]->data, objdata[o]->data);
                    all.push_back({d, o});
                }
            // Breaking ties by gene makes the order complete, so the expected list is unique even
            // though std::sort is not stable.
            std::sort(all.begin(), all.end(),
                      [](const entry& a, const entry& b) { return a.d < b.d || (a.d == b.d && a.gene < b.gene); });
            ASSERT_EQ(p.simtable->lines, shown);
            EXPECT_EQ(p.simtable->genes[0], uint32_t(ref));
            EXPECT_EQ(p.simtable->distances[0], 0.0f);
            int ties = 0;
            for (int l = 1; l < shown; ++l) {
                const entry& e = all[size_t(l - 1)];
                ASSERT_EQ(p.simtable->genes[size_t(l)], e.gene) << "ref " << ref << " line " << l;
                // The same bits as the distance of the two profiles.
                ASSERT_EQ(memcmp(&p.simtable->distances[size_t(l)], &e.d, sizeof(float)), 0) << e.gene;
                // Counts lines whose distance equals that of the line before; l > 1 keeps the
                // index l - 2 from going below zero.
                ties += l > 1 && all[size_t(l - 2)].d == e.d;
            }
            // Only the full list is sure to hold both genes of a copied pair: for reference 0,
            // genes 4 and 9 stand at the same distance. Ten lines might contain no tie.
            if (shown == int(kGenes)) {
                EXPECT_GT(ties, 0) << "duplicated profiles tie";
            }
        }
}

// Two parameter texts, each without missing values and with 5 % of them, give the four
// combinations.
INSTANTIATE_TEST_SUITE_P(Distances, SimilarResults,
                         ::testing::Values(SimilarCase{"PARdisttype Euclidean distance\n", 0.0},
                                           SimilarCase{"PARdisttype Euclidean distance\n", 0.05}, SimilarCase{"", 0.0},
                                           SimilarCase{"", 0.05}));

}  // namespace
