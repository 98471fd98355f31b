// The annotation and query files of the settings folder: the query list
// read and written back, the annotations given to the loaded genes, queries
// run from them, the question when the list changed, and update files.
#include "clusterfixture.h"
#include "datasets/annotfiles.h"
#include "datasets/annotdb.h"
#include "views/clusterwindow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

// Drives BHAnnotDB on files written under the settings folder, with four genes loaded and a
// browser that records addresses. The object reads its files when make() builds it, so a test
// writes them first and then checks the genes, the log and the recorded addresses. Destroying the
// object can ask about saving a changed query list.
class AnnotDB : public ClusterTest {
protected:
    AnnotDB()
    {
        load("ID,Description,e1,e2\nG1,d1,1,2\nG2,d2,3,4\nG1,d3,5,6\nG3,d4,7,8\n", 2);
        bin = (dir / "config" / "Bin").string() + "/";
        std::filesystem::create_directories(bin);
        setquerybrowser(&browser);
        opened.clear();
    }
    // The browser is a member and dies with the fixture, so the pointer handed out in the
    // constructor is withdrawn here.
    ~AnnotDB() override { setquerybrowser(nullptr); }
    struct Browser : QueryBrowser {
        bool open(const std::vector<urlpiece>& pieces, std::string&) override
        {
            opened.emplace_back();
            for (const urlpiece& p : pieces)
                opened.back() += p.text;
            return true;
        }
    } browser;
    std::unique_ptr<BHAnnotDB> make() { return std::make_unique<BHAnnotDB>("/opt/kestrivale/", 4); }
    static std::string slurp(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string bin;
    // Static so that the nested Browser, which holds no pointer to the fixture, can append to it;
    // the constructor clears what an earlier test left.
    static inline std::vector<std::string> opened;
};

TEST_F(AnnotDB, TheQueryListIsReadUpToItsFirstEmptyLineAndWrittenBack)
{
    // Two of these lines count as queries: a line needs a tab and a field mark in angle brackets.
    // Late has both but stands after the empty line.
    writefile("config/Bin/KSSearchDB.tsv", ";comment\nLookup\thttp://db.example/q?id=<ID>\nNoMark\thttp://x/\n"
                                           "no tab here <ID>\nAcc\thttps://db.example/a?acc=<GenBank>&db=<x>\n\n"
                                           "Late\thttp://late/<ID>\n");
    auto db = make();
    ASSERT_EQ(db->enginecount(), 2);
    EXPECT_EQ(db->engines[0].name, "Lookup");
    EXPECT_EQ(db->engines[1].field, "GenBank");
    EXPECT_EQ(db->engines[1].suffix, "&db=<x>");
    EXPECT_EQ(db->SaveWWWDB((bin + "KSSearchDB.tsv").c_str()), 0);
    EXPECT_EQ(slurp(bin + "KSSearchDB.tsv"),
              "Lookup\thttp://db.example/q?id=<ID>\nAcc\thttps://db.example/a?acc=<GenBank>&db=<x>\n");
}

TEST_F(AnnotDB, AnnotationsReplaceDescriptionsAndGiveAccessions)
{
    const std::string longer(250, 'x');
    // The third cell is the description and the fourth the accession. The G2 line has neither, the
    // G3 text is longer than the 199 characters kept, and the empty line ends the reading before
    // the late G2 line.
    writefile("config/Bin/KSAnnotDB.tsv", "G1\t-\tfirst\tAB1\nG1\t-\tsecond\tAB2\nG2\tx\nG3\t-\t" + longer +
                                              "\tAC3\nNone\t-\tz\tQ\n\nG2\t-\tlate\tL\n");
    writefile("config/Bin/KSSearchDB.tsv", "Acc\thttps://db.example/a?acc=<GenBank>&db=<x>\n");
    auto db = make();
    // The first line of an ID goes to the gene of that name, once (the
    // reader renamed the second G1 of the data set G1_Dup1).
    ASSERT_STREQ(objdata[2]->name, "G1");
    EXPECT_STREQ(objdata[2]->description, "first");
    EXPECT_STREQ(objdata[0]->description, "d1");
    EXPECT_STREQ(objdata[1]->description, "No description");
    EXPECT_EQ(std::string(objdata[3]->description), std::string(199, 'x'));
    EXPECT_STREQ(db->accession(2), "AB1");
    EXPECT_EQ(db->accession(0), nullptr);
    // Five lines are read before the empty one; the second G1 and None find no gene to take them,
    // which gives 2 / 5. G1, G2 and G3 match, 3 of the 4 genes.
    EXPECT_TRUE(logged("DB data mismatches    2 / 5\n"));
    EXPECT_TRUE(logged("DB data matches       3 / 4\n"));

    db->CurQueryDataBaseWith(2);
    ASSERT_EQ(opened.size(), 1u);
    // The GenBank mark gives way to the accession AB1, and the mark left in the suffix to the
    // gene's name, G1.
    EXPECT_EQ(opened[0], "https://db.example/a?acc=AB1&db=G1");
    host.asked.clear();
    db->CurQueryDataBaseWith(1);
    EXPECT_EQ(opened.size(), 1u);
    ASSERT_FALSE(host.asked.empty());
    EXPECT_EQ(host.asked.back().text, "No GenBank accession number defined for this gene.");
}

TEST_F(AnnotDB, MissingFilesAreLoggedAndLongAddressesRefused)
{
    host.log.clear();
    auto db = make();
    EXPECT_EQ(db->enginecount(), 0);
    EXPECT_EQ(count("No database found.\n"), 2);
    EXPECT_EQ(db->accession(0), nullptr);
    EXPECT_STREQ(objdata[0]->description, "d1");
    // The address has 1019 characters before the gene's name even goes in, and the query is
    // dropped.
    db->AddAnEngine("Long", ("http://x/" + std::string(1010, 'a') + "<ID>").c_str());
    db->CurQueryDataBaseWith(0);
    EXPECT_TRUE(opened.empty());
    // Otherwise the destructor would ask about saving the added query.
    db->modified = 0;
}

TEST_F(AnnotDB, AChangedListIsSavedOnlyWhenTheUserAgrees)
{
    for (int yes : {0, 1}) {
        std::filesystem::remove(bin + "KSSearchDB.tsv");
        auto db = make();
        host.asked.clear();
        db->AddAnEngine("Bad", "ftp://x/<id>");
        EXPECT_EQ(host.asked.back().text, "Query should begin with \"http\"");
        db->AddAnEngine("Good", "http://g/<id>");
        // The answer has to be queued before reset(), because the destructor asks the question.
        host.yesnoanswers.push_back(yes);
        db.reset();
        EXPECT_EQ(host.asked.back().text, "You modified your Internet queries.\nUpdate the query database ?");
        // The refused query is never written.
        EXPECT_EQ(std::filesystem::exists(bin + "KSSearchDB.tsv"), yes == 1);
        if (yes) {
            EXPECT_EQ(slurp(bin + "KSSearchDB.tsv"), "Good\thttp://g/<id>\n");
        }
    }
}

TEST_F(AnnotDB, UpdateFilesAddQueriesAndRewriteTheAnnotations)
{
    const std::string update = "config/GSComTMPAnnot1.ann";
    // An empty list takes every valid hyperlink without a question.
    writefile(update, "  <GENEHYPERLINKS>\nOne:http://one/<ID>\tx\nbroken\nTwo:http://two/<ID>&z\n  </GENEHYPERLINKS>\n");
    host.asked.clear();
    make();
    EXPECT_TRUE(host.asked.empty());
    // The name ends at the first colon and the address at the tab; the line without a colon is
    // dropped.
    EXPECT_EQ(slurp(bin + "KSSearchDB.tsv"), "One\thttp://one/<ID>\nTwo\thttp://two/<ID>&z\n");
    EXPECT_FALSE(std::filesystem::exists(dir / update));

    // Known hyperlinks add nothing; after yes the list is written again.
    writefile(update, "<GENEHYPERLINKS>\nOne:http://one/<ID>\n</GENEHYPERLINKS>\n");
    std::filesystem::remove(bin + "KSSearchDB.tsv");
    writefile("config/Bin/KSSearchDB.tsv", "One\thttp://one/<ID>\n");
    host.yesnoanswers.push_back(1);
    EXPECT_EQ(make()->enginecount(), 1);
    EXPECT_TRUE(std::filesystem::exists(bin + "KSSearchDB.tsv"));

    // The table alone: cells 0, 1, 4 and 9, applied at once.
    writefile(update, "<MAPPED_FILE>\nG2\tb\tc\td\tnew two\tf\tg\th\ti\tAC9\tk\n</MAPPED_FILE>\n");
    auto db = make();
    // Cell 4 becomes the description and cell 9 the accession, in the columns from which the
    // annotation file is read.
    EXPECT_EQ(slurp(bin + "KSAnnotDB.tsv"), "G2\tb\tnew two\tAC9\t\n");
    EXPECT_STREQ(objdata[1]->description, "new two");
    EXPECT_STREQ(db->accession(1), "AC9");
    EXPECT_FALSE(std::filesystem::exists(dir / update));
}

TEST_F(AnnotDB, AnUnwritableAnnotationFileKeepsTheUpdate)
{
    writefile("config/GSComTMPAnnot1.ann", "<MAPPED_FILE>\nG2\tb\tc\td\tnew\n</MAPPED_FILE>\n");
    std::filesystem::create_directories(bin + "KSAnnotDB.tsv");  // a folder in the file's place
    make();
    EXPECT_TRUE(logged("Unable to open database for writing.\n"));
    // The update stays when its rows could not be written, so they are not lost; after a
    // successful update it is gone.
    EXPECT_TRUE(std::filesystem::exists(dir / "config/GSComTMPAnnot1.ann"));
}

} // namespace
