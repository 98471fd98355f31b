// The dataset merger's join: header, ID order, descriptions, short lines,
// repeated IDs, the log, an unreadable file, and the bladder set split by
// class and merged back, checked cell by cell with a plain reading of its own.
#include "datasets/datasetmerge.h"
#include "dbfixture.h"

#include <algorithm>
#include <filesystem>
#include <unordered_map>

namespace {

// Fixture for the merger. Tests of a merge that should succeed go through merge(); those that
// expect a refusal call MergeDatasetFiles themselves, since merge() expects status 0.
class Merge : public DbTest {
protected:
    // Returns the merged text and leaves the log, without its colour marks, in lastlog, where the
    // next call overwrites it. The text is copied by its length, and a null text becomes an empty
    // string.
    std::string merge(const std::vector<std::string>& paths)
    {
        BHString out, log;
        EXPECT_EQ(MergeDatasetFiles(paths, &out, &log), 0);
        lastlog = WithoutColourMarks(log.getText());
        return out.getText() ? std::string(out.getText(), size_t(out.length())) : std::string();
    }
    std::string lastlog;
};

TEST_F(Merge, TwoFilesJoinByIdInByteOrder)
{
    // G10 comes before G2 in the result because IDs are compared byte by byte, and '1' is less
    // than '2'. Its quoted empty description counts as none, so the one from the second file, ten,
    // is used.
    const std::string a = put("A.csv", "\"Tissue\",\"Description\",\"liver\",\"brain\"\n"
                                       "G2,\"beta\",1,2\nG10,\"\",3,4\nG1,alpha,5,6\nG5,five,9,NA\nG1,alpha2,7,8\n");
    // The CRLF line ends of this file must not reach the result: a CR left on a last cell would
    // show up in the expected text.
    const std::string b = put("B.csv", "Tissue,Description,heart\r\nG10,ten,9\r\nG3,\"gamma\",10\r\nG1,,11\r\n"
                                       "G2,x,12\r\n");
    // A gene that a file lacks gets one empty cell for each of that file's experiments: G3 is only
    // in B.csv, so two empty cells stand before its 10. G1 is on two lines of A.csv and one of
    // B.csv, so its second line ends in an empty cell.
    EXPECT_EQ(merge({a, b}), "\"Tissue|Experiment\",\"Description\",\"liver|A.csv\",\"brain|A.csv\",\"heart|B.csv\"\n"
                             "G1,alpha,5,6,11\n"
                             "G1,alpha2,7,8,\n"
                             "G10,ten,3,4,9\n"
                             "G2,\"beta\",1,2,12\n"
                             "G3,\"gamma\",,,10\n"
                             "G5,five,9,NA,\n");
    // The columns in the log include the ID and the description, and the lines include the header
    // and the empty one after the last line end: A.csv has 1 + 5 + 1 = 7. G1 is warned of twice,
    // once as repeated within A.csv and once because the files hold it a different number of
    // times.
    EXPECT_EQ(lastlog, " 0 -> " + a + "\n size  " + std::to_string(slurp(a).size()) + "\n cols  4\n lines 7\n" +
                           " *** Warning : " + a + " repeats 1 gene ID (the first: G1); the lines of an ID are "
                           "paired with that ID's lines in the other files by their order\n" +
                           " 1 -> " + b + "\n size  " + std::to_string(slurp(b).size()) + "\n cols  3\n lines 6\n" +
                           "***** GENERATING OUTPUT *****\n"
                           " *** Warning : the lines of 1 gene ID (the first: G1) were paired by their order, where "
                           "the files hold the ID a different number of times or the paired lines' descriptions "
                           "differ: such rows may join different genes. Give every gene an ID of its own to merge it "
                           "by its ID\n");
}

// Headers with fewer attributes are padded with empty ones: the file's name
// is always the last attribute, under "Experiment", whichever file comes first.
TEST_F(Merge, ShorterHeadersArePaddedSoExperimentIsLast)
{
    const std::string wide = put("W.csv", "\"Class|Sample|Batch|Site\",Description,\"T|s1|b1|x\"\nG1,d,1\nG2,d,2\n");
    // Two attributes against the four of the other file: ALL|S01 gets two empty ones and then the
    // file name, ALL|S01|||N.csv, which makes five like the merged header.
    const std::string narrow = put("N.csv", "\"Class|Sample\",Description,\"ALL|S01\"\nG1,,3\nG2,,4\n");
    // Both orders are tried because the attribute names must come from the wider header even when
    // that file is second, while the experiments keep the order of the files.
    const struct {
        std::vector<std::string> files;
        const char* header;
    } cases[] = {
        {{wide, narrow},
         "\"Class|Sample|Batch|Site|Experiment\",Description,\"T|s1|b1|x|W.csv\",\"ALL|S01|||N.csv\"\n"},
        {{narrow, wide},
         "\"Class|Sample|Batch|Site|Experiment\",Description,\"ALL|S01|||N.csv\",\"T|s1|b1|x|W.csv\"\n"},
    };
    for (const auto& c : cases) {
        const std::string merged = merge(c.files);
        EXPECT_EQ(merged.substr(0, merged.find('\n') + 1), c.header);
        // Padding is no reason for a warning, and both files hold the same genes, so the log must
        // have none.
        EXPECT_EQ(lastlog.find("Warning"), std::string::npos) << lastlog;
    }
}

// Files that share fewer than half of their genes are merged with a warning
// that gives the count, for each such file.
TEST_F(Merge, FewSharedGenesAreWarnedOf)
{
    // A and B share G1 and G2, which is 2 of 4 and 2 of 3. A and C share only G1, which is 1 of 4
    // and 1 of 3, so both of those files are below half.
    const std::string a = put("A.csv", "ID,D,a\nG1,,1\nG2,,2\nG3,,3\nG4,,4\n");
    const std::string b = put("B.csv", "ID,D,b\nG1,,5\nG2,,6\nX1,,7\n");
    const std::string c = put("C.csv", "ID,D,c\nG1,,8\nX2,,9\nX3,,10\n");
    merge({a, b});
    EXPECT_EQ(lastlog.find("Warning"), std::string::npos) << "half shared is enough: " << lastlog;
    merge({a, c});
    EXPECT_NE(lastlog.find("*** Warning : A.csv shares only 1 of its 4 genes with the other datasets"),
              std::string::npos)
        << lastlog;
    EXPECT_NE(lastlog.find("*** Warning : C.csv shares only 1 of its 3 genes with the other datasets"),
              std::string::npos)
        << lastlog;
    // With one gene in the file, the message has to use the singular.
    merge({a, put("D.csv", "ID,D,d\nX4,,11\n")});
    EXPECT_NE(lastlog.find("*** Warning : D.csv shares only 0 of its 1 gene with the other datasets"),
              std::string::npos)
        << lastlog;
}

TEST_F(Merge, RepeatedIdsPairInFileOrderAndCaseMatters)
{
    // K is on two lines here, three in b.csv and one in c.csv. The result has as many K lines as
    // the file with the most, 3, and a file that has run out of them gives empty cells.
    const std::string a = put("a.csv", "ID,D,x\nabc,,1\nK,first,2\nK,second,3\nABC,,4\n");
    const std::string b = put("b.csv", "ID,D,y,z\nK,k1,5,6\nabc,,7,8\nK,k2,9,10\nK,k3,11,12\n");
    const std::string c = put("c.csv", "ID,D,w\nK,,13\n\"a,b\",quoted,14\n");
    // The order goes by the ID without its quotes: a,b comes after K and before abc, since a comma
    // is less than 'b'. With the quote counted, it would have come first. The third K line has no
    // partner in a.csv, so its description comes from b.csv.
    EXPECT_EQ(merge({a, b, c}), "\"ID|Experiment\",D,\"x|a.csv\",\"y|b.csv\",\"z|b.csv\",\"w|c.csv\"\n"
                                "ABC,,4,,,\n"
                                "K,first,2,5,6,13\n"
                                "K,second,3,9,10,\n"
                                "K,k3,,11,12,\n"
                                "\"a,b\",quoted,,,,14\n"
                                "abc,,1,7,8,\n");
}

// Lines of a repeated ID are paired by their order; where that may join
// different genes (the files hold the ID a different number of times, or the
// paired lines' descriptions differ) the log and the status name the ID. An
// ID that differs from another only by blanks around it is another gene, told too.
TEST_F(Merge, IdsThatMayJoinDifferentGenesAreTold)
{
    // In the first case, the single X line of B.csv describes gene two but is paired with gene
    // one, the first X line of A.csv, and that is what the caution is for. An empty description
    // does not count as a different one, and an ID repeated in one file alone has nothing to be
    // paired with, so neither gives a caution.
    const struct {
        const char* what;
        const char* a;
        const char* b;
        const char* merged;   // the gene lines
        const char* caution;  // or empty
        // Defaults to empty, so only the rows that check this warning have to give it. The number
        // in it counts IDs, not lines: X on three lines is 1 gene ID.
        const char* repeats = "";  // what the warnings say of A.csv's repeated IDs, or empty
    } cases[] = {
        {"held twice and once", "X,gene one,1,1.1\nX,gene two,2,2.2\n", "X,gene two,20,22\n",
         "X,gene one,1,1.1,20,22\nX,gene two,2,2.2,,\n",
         "the lines of 1 gene ID were paired by their order and may join different genes (the first: X)"},
        {"held twice by both, in another order", "X,one,1,1\nX,two,2,2\nY,y,3,3\n", "X,two,20,20\nX,one,10,10\n",
         "X,one,1,1,20,20\nX,two,2,2,10,10\nY,y,3,3,,\n",
         "the lines of 1 gene ID were paired by their order and may join different genes (the first: X)"},
        {"held twice by both, in the same order", "X,one,1,1\nX,two,2,2\n", "X,one,10,10\nX,,20,20\n",
         "X,one,1,1,10,10\nX,two,2,2,20,20\n", ""},
        {"held twice by one file alone", "X,one,1,1\nX,two,2,2\n", "Y,y,5,5\n",
         "X,one,1,1,,\nX,two,2,2,,\nY,y,,,5,5\n", ""},
        {"a blank after an ID", "X ,d,1,1\n", "X,d,2,2\n", "X,d,,,2,2\nX ,d,1,1,,\n",
         "1 gene ID differs from another only by blanks around it (the first: \"X \" and \"X\")"},
        {"a blank after an ID no file holds bare", "X ,d,1,1\nY,d,3,3\n", "Y,d,2,2\n", "X ,d,1,1,,\nY,d,3,3,2,2\n", ""},
        {"a blank after an ID, both held twice", "X ,d,1,1\nX ,d,2,2\n", "X,d,3,3\nX,d,4,4\n",
         "X,d,,,3,3\nX,d,,,4,4\nX ,d,1,1,,\nX ,d,2,2,,\n",
         "1 gene ID differs from another only by blanks around it (the first: \"X \" and \"X\")"},
        {"blanks before and after an ID no file holds bare", " X,d,1,1\n", "X ,d,2,2\n", " X,d,1,1,,\nX ,d,,,2,2\n",
         "1 gene ID differs from another only by blanks around it (the first: \"X \" and \" X\")"},
        {"blanks before and after an ID held bare", " X,d,1,1\nX,d,5,5\n", "X ,d,2,2\n",
         " X,d,1,1,,\nX,d,5,5,,\nX ,d,,,2,2\n",
         "2 gene IDs differ from another only by blanks around them (the first: \" X\" and \"X\", \"X \" and \"X\")"},
        {"held three times by both", "X,d,1,1\nX,d,2,2\nX,d,3,3\n", "X,d,4,4\nX,d,5,5\nX,d,6,6\n",
         "X,d,1,1,4,4\nX,d,2,2,5,5\nX,d,3,3,6,6\n", "", "repeats 1 gene ID (the first: X)"},
        {"two IDs repeated", "X,d,1,1\nX,d,2,2\nX,d,3,3\nY,d,4,4\nY,d,5,5\n", "Z,d,6,6\n",
         "X,d,1,1,,\nX,d,2,2,,\nX,d,3,3,,\nY,d,4,4,,\nY,d,5,5,,\nZ,d,,,6,6\n", "", "repeats 2 gene IDs (the first: X)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string a = put("A.csv", std::string("ID,D,a1,a2\n") + c.a);
        const std::string b = put("B.csv", std::string("ID,D,b1,b2\n") + c.b);
        BHString out, log;
        std::string warnings, caution;
        // The two further outputs are optional, as the other tests leave them out: warnings
        // collects the warning texts, and caution is the short form that must match the case
        // exactly.
        ASSERT_EQ(MergeDatasetFiles({a, b}, &out, &log, &warnings, &caution), 0);
        const std::string merged = out.getText();
        // Cuts off the header line, which is the same in every case, so the table gives gene lines
        // only.
        EXPECT_EQ(merged.substr(merged.find('\n') + 1), c.merged);
        EXPECT_EQ(caution, c.caution);
        const std::string plain = WithoutColourMarks(log.getText());
        if (*c.caution) {
            // The caution words its message differently from the log and the warnings, but the
            // part from "(the first" on, which names the IDs, is the same in them.
            const std::string named = std::string(c.caution).substr(std::string(c.caution).find("(the first"));
            EXPECT_NE(plain.find(named), std::string::npos) << plain;
            EXPECT_NE(warnings.find(named), std::string::npos) << warnings;
        } else {
            // The warning of repeated IDs says "are paired with", not "were paired by their
            // order", so a case with repeats and no caution still passes here.
            EXPECT_EQ(plain.find("were paired by their order"), std::string::npos) << plain;
            EXPECT_EQ(plain.find("only by blanks"), std::string::npos) << plain;
        }
        if (*c.repeats) {
            EXPECT_NE(warnings.find(a + " " + c.repeats), std::string::npos) << warnings;
        }
    }
}

// Each file gives exactly one cell per experiment: a line's trailing commas
// open no cell.
TEST_F(Merge, LinesGiveOneCellPerExperiment)
{
    // The header has two experiments, so each merged line must have two cells from this file
    // before the 9. An empty cell between others is kept, as in G,d,,2, while the surplus commas
    // of G,d,1,2,,, are dropped. Quotes stay on values and descriptions but are taken off an ID
    // that has no comma.
    const struct {
        const char* line;
        const char* merged;
    } cases[] = {
        {"G,d,1,2", "G,d,1,2,9"},           {"G,d,1,2,", "G,d,1,2,9"},        {"G,d,1,NA", "G,d,1,NA,9"},
        {"G,\"\",1,2", "G,e,1,2,9"},       {"G,\"d,x\",\"1,5\",2", "G,\"d,x\",\"1,5\",2,9"},
        {"\"G\",d,1,2", "G,d,1,2,9"},       {"G,d,,2", "G,d,,2,9"},           {"G,d,1,2,,,", "G,d,1,2,9"},
    };
    const std::string b = put("b.csv", "ID,D,z\nG,e,9\n");
    for (const auto& c : cases) {
        const std::string a = put("a.csv", std::string("ID,D,x,y\n") + c.line + "\n");
        const std::string merged = merge({a, b});
        EXPECT_EQ(merged.substr(merged.find('\n') + 1), std::string(c.merged) + "\n") << c.line;
    }
}

// What is no data set is refused by name, before anything is merged.
TEST_F(Merge, FilesThatAreNoDatasetAreRefused)
{
    const struct {
        // A std::string and not a char pointer, because one of the texts has zero bytes in it and
        // is built with its length.
        std::string text, said;
    } cases[] = {
        {"", "it is empty"},
        {std::string("\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0,\x01\0\0\0\x10\x6b", 26),
         "its first line is no header (an ID, a description and one cell per experiment)"},
        {"ID,D\nG1,x\n", "its first line is no header (an ID, a description and one cell per experiment)"},
        // A comma at the line's end is one empty last cell, as the merger writes a missing last value.
        {"ID,D,x,y,z\nG1,a,1,\n", "line 2 has 4 cells where its header has 5"},
        {"ID,D,x,y\nG1,a,1\nG2,b,2\n", "line 2 has 3 cells where its header has 4"},
        {"ID,D,x\nG1,a,1\nG2,b,2,3\n", "line 3 has 4 cells where its header has 3"},
        {"ID,D,x\nG1,a,1\njunk line\n", "line 3 has 1 cell where its header has 3"},
        {"ID,D,x\n", "it holds no gene"},
        {"ID,D,x\n\n\n", "it holds no gene"},
        {"ID,D,x,y\nG1,a,abc,NA\nG2,b,,1.2.3\n", "none of its value cells reads as a number"},
    };
    // A valid file comes first in each merge, so an empty result shows that one bad file stops the
    // whole merge, not just its own part.
    const std::string good = put("good.csv", "ID,D,z\nG1,e,9\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        const std::string bad = put("bad.csv", c.text);
        // The host lives through the whole loop; without this, the messages of earlier cases would
        // be compared too.
        host.asked.clear();
        BHString out, log;
        EXPECT_EQ(MergeDatasetFiles({good, bad}, &out, &log), 1);
        EXPECT_EQ(out.length(), 0);
        EXPECT_EQ(messages(), std::vector<std::string>{"Error while decoding " + bad + ": " + c.said + "."});
    }
}

// A file merged with itself, by its path again, a symbolic link or a hard
// link, is refused by name before anything is read.
TEST_F(Merge, AFileIsNotMergedWithItself)
{
    const std::string a = put("A.csv", "ID,D,x\nG1,a,1\n");
    const std::string other = put("B.csv", "ID,D,y\nG1,a,2\n");
    const std::string symlink = (std::filesystem::path(a).parent_path() / "link.csv").string();
    const std::string hardlink = (std::filesystem::path(a).parent_path() / "hard.csv").string();
    // Both links have names of their own, so comparing the paths as text would not find them; the
    // files behind the paths have to be compared.
    std::filesystem::create_symlink(a, symlink);
    std::filesystem::create_hard_link(a, hardlink);
    for (const std::string& again : {a, symlink, hardlink}) {
        SCOPED_TRACE(again);
        host.asked.clear();
        BHString out, log;
        // Another file stands between the two, so the check has to cover more than neighbours in
        // the list.
        EXPECT_EQ(MergeDatasetFiles({a, other, again}, &out, &log), 1);
        EXPECT_EQ(out.length(), 0);
        // The message gives the second path as it was passed in, not the file a link leads to.
        EXPECT_EQ(messages(), std::vector<std::string>{a + " and " + again +
                                                       " are the same file: a file is merged with others, not with "
                                                       "itself."});
    }
}

// Memory running out while the text grows is a failure, not a shorter file.
TEST_F(Merge, RunningOutOfMemoryMergesNothing)
{
    std::string rows = "ID,D,x\n";
    for (int i = 0; i < 2000; ++i)
        rows += "G" + std::to_string(i) + ",d,1.5\n";
    // Six files of 24 KB are read whole; their merged text, 64 KB, cannot grow past 40 KB.
    std::vector<std::string> files;
    for (int f = 0; f < 6; ++f)
        files.push_back(put("m" + std::to_string(f) + ".csv", rows));
    struct Short : TextAllocator {
        // Refuses a block of 40 KB or more and hands smaller ones to realloc. On a refusal the old
        // block is left as it was, which is also how realloc fails.
        void* resize(void* block, size_t n) override { return n >= (40u << 10) ? nullptr : realloc(block, n); }
    } shortmemory;
    settextallocator(&shortmemory);
    BHString out, log;
    // The status is kept and checked only after the normal allocator is back, so that the checks
    // and their messages do not run with the short one.
    const int status = MergeDatasetFiles(files, &out, &log);
    // The allocator is a local object, so its address must not stay registered after the test.
    settextallocator(nullptr);
    EXPECT_EQ(status, 1);
    // Text that had been merged before memory ran out must not be left in the result, where it
    // would look like a complete but smaller data set.
    EXPECT_EQ(out.length(), 0);
    EXPECT_EQ(messages(), std::vector<std::string>{"Out of memory: the datasets were not merged."});
}

TEST_F(Merge, AnUnreadableFileProducesNothing)
{
    const std::string a = put("A.csv", "ID,D,x\nG1,,1\n");
    BHString out, log;
    EXPECT_EQ(MergeDatasetFiles({a, dir + "missing.csv"}, &out, &log), 1);
    EXPECT_EQ(out.length(), 0);
    const auto m = messages();
    // back() on an empty vector is undefined, so the test stops here if there is no message. Only
    // the last one is compared; others may come before it.
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m.back(), "Error while decoding " + dir + "missing.csv");
}

// Plain cells of a line: quotes kept, commas inside quotes kept.
std::vector<std::string> cells(const std::string& line)
{
    // Starts with one empty cell, so an empty line gives one cell, and a comma at the end gives an
    // empty last one. The line a,"b,c", becomes three cells: a, then "b,c" with its quotes, then
    // an empty one.
    std::vector<std::string> out(1);
    bool quoted = false;
    for (char ch : line) {
        if (ch == '"')
            quoted = !quoted;
        if (ch == ',' && !quoted)
            out.emplace_back();
        else
            out.back() += ch;
    }
    return out;
}

// Splits at LF only. Text after the last LF is a line of its own, but a closing LF opens none:
// both a\nb and a\nb\n give two lines.
std::vector<std::string> linesof(const std::string& text)
{
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t nl; (nl = text.find('\n', from)) != std::string::npos; from = nl + 1)
        out.push_back(text.substr(from, nl - from));
    if (from < text.size())
        out.push_back(text.substr(from));
    return out;
}

TEST_F(Merge, TheBladderSetSplitByClassComesBackWhole)
{
    const std::string path = std::string(KV_SOURCE_DIR) + "/../shared/data/bladder-batch.csv";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << path << " is not here";
    const std::vector<std::string> lines = linesof(slurp(path));
    std::vector<std::vector<std::string>> source;
    // Maps an ID to its index in source, where 0 is the header, so that genes can be found again
    // after the merge has reordered them.
    std::unordered_map<std::string, size_t> row;
    for (const std::string& l : lines) {
        source.push_back(cells(l));
        row.emplace(source.back()[0], source.size() - 1);
    }
    const std::vector<std::string>& header = source[0];
    const char* const classes[] = {"Cancer", "Biopsy", "Normal"};
    std::vector<std::vector<size_t>> columns(3);
    // Sorts the experiment columns by class, starting at 2 to pass over the ID and the
    // description. The cells keep their quotes, so the prefix looked for begins with one.
    for (size_t c = 2; c < header.size(); ++c)
        for (size_t k = 0; k < 3; ++k)
            if (header[c].rfind(std::string("\"") + classes[k] + "|", 0) == 0)
                columns[k].push_back(c);
    // The sum shows that no experiment was missed by the three class names; one left out would
    // otherwise go unnoticed in the comparison below.
    ASSERT_EQ(columns[0].size() + columns[1].size() + columns[2].size(), 57u);
    ASSERT_EQ(columns[0].size(), 40u);

    // cancer.csv whole, biopsy.csv without its first 100 genes, normal.csv reversed.
    const char* const names[] = {"cancer.csv", "biopsy.csv", "normal.csv"};
    std::vector<std::string> paths;
    for (size_t k = 0; k < 3; ++k) {
        std::vector<size_t> genes;
        for (size_t g = 1; g < source.size(); ++g)
            if (k != 1 || g > 100)
                genes.push_back(g);
        if (k == 2)
            std::reverse(genes.begin(), genes.end());
        // The header goes in after the reversal, so it stays the first line of normal.csv as well.
        genes.insert(genes.begin(), 0);
        std::string text;
        for (size_t g : genes) {
            text += source[g][0] + "," + source[g][1];
            for (size_t c : columns[k])
                text += "," + source[g][c];
            text += "\n";
        }
        paths.push_back(put(names[k], text));
    }

    const std::vector<std::string> merged = linesof(merge(paths));
    // The 22283 genes and the header. The 100 genes left out of biopsy.csv still have their lines,
    // from the other two files.
    ASSERT_EQ(merged.size(), 22284u);
    const std::vector<std::string> mh = cells(merged[0]);
    EXPECT_EQ(mh[0], "\"Class|Sample|Batch|Experiment\"");
    EXPECT_EQ(mh[2], "\"Cancer|GSM71028.CEL|batch5|cancer.csv\"");
    EXPECT_EQ(merged[1].rfind("1007_s_at,,9.80327,", 0), 0u);
    size_t empty = 0;
    std::string previous;
    for (size_t i = 1; i < merged.size(); ++i) {
        const std::vector<std::string> cs = cells(merged[i]);
        ASSERT_EQ(cs.size(), 59u) << merged[i];
        // Strictly ascending, so this checks the byte order and also that no ID comes out on two
        // lines. The empty string it starts from is less than any ID.
        EXPECT_LT(previous, cs[0]);
        previous = cs[0];
        EXPECT_EQ(cs[1], "");
        // at() throws for an ID that the source does not have, which fails the test.
        const size_t g = row.at(cs[0]);
        // Walks the merged cells in step with the loops below: the files were passed as cancer,
        // biopsy, normal, and the columns must follow in that order.
        size_t at = 2;
        for (size_t k = 0; k < 3; ++k)
            for (size_t c : columns[k]) {
                // Row 0 is the header, so g from 1 to 100 are the genes left out of biopsy.csv,
                // and their biopsy cells must be empty. The other cells must equal the source text
                // exactly, as the merger copies values without rewriting them.
                const std::string& want = k == 1 && g <= 100 ? std::string() : source[g][c];
                if (cs[at] != want)
                    ADD_FAILURE() << cs[0] << " cell " << at << ": " << cs[at] << " != " << want;
                empty += cs[at].empty();
                ++at;
            }
    }
    // 100 genes times the 9 biopsy columns. No other cell may be empty.
    EXPECT_EQ(empty, 900u);
}

} // namespace
