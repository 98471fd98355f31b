// The comparator's and the colouring schemes' project sections read and
// written as data: what is written back is what the panes hold after
// reading the sections, so that a program without the panes keeps a
// project as the panes would.
#include "engine/bhstring.h"
#include "modelfixture.h"
#include "model/project/ksgproject.h"
#include "model/project/panesections.h"

#include <string>

namespace {

// Each test sends text through a reader into a data object and that object through its writer, so
// the string compared is what the object kept, not what the file said. Both helpers overwrite
// in.txt and out.txt in the fixture's folder on each call, so a helper can be run again on its own
// result.
class PaneData : public ModelTest {
protected:
    // The text read, then written again; status is the reader's.
    std::string comparatorback(const std::string& text, uint32_t genes, int& status)
    {
        comparatordata data;
        BHString section;
        FILE* in = fopen(writefile("in.txt", text).c_str(), "rb");
        // A failed read does not stop the helper: whatever the reader left in data is still
        // written, and the tests on damaged input look at exactly that.
        status = readcomparator(in, section, genes, data);
        fclose(in);
        return written([&](FILE* f) { writecomparator(f, data); });
    }
    std::string schemesback(const std::string& text, uint32_t genes, int& status)
    {
        schemedata data;
        BHString section;
        FILE* in = fopen(writefile("in.txt", text).c_str(), "rb");
        status = readschemes(in, section, genes, data);
        fclose(in);
        return written([&](FILE* f) { writeschemes(f, data); });
    }
    // Takes anything callable with a FILE*, so both writers share the same way of writing and
    // reading back.
    template <class Write>
    std::string written(Write write)
    {
        const std::string path = (dir / "out.txt").string();
        // Binary mode on both sides keeps each "\n" a single byte where text mode would make it CR
        // LF; the exact comparisons need that.
        FILE* f = fopen(path.c_str(), "wb");
        write(f);
        // Closing flushes the buffered output, so it has to come before the file is opened for
        // reading.
        fclose(f);
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};

// One column of four genes: its name, the items' cells, the heights and the cell names.
std::string column(int i, const std::string& name, const std::string& items, const std::string& heights,
                   const std::string& names, int cells)
{
    const std::string c = "ClassComp" + std::to_string(i);
    // An item line is slot=gene group 0: "2=1 1 0" puts gene 1 in group 1, whatever its slot. The
    // table size is fixed at 4, so items must have four lines. cells is the declared size of both
    // the heights and the names; an empty names text gives an array that declares entries but
    // lists none, which comes back as empty names.
    return "<" + c + ">\nthename=" + name + "\ndiskbased=0\nquality=0.50000\n  <array " + c +
           "table size=4>\n" + items + "  </array " + c + "table>\n  <array " + c + "tabgrpy size=" +
           std::to_string(cells) + ">\n" + heights + "  </array " + c + "tabgrpy>\n  <array " + c +
           "namegrp size=" + std::to_string(cells) + ">\n" + names + "  </array " + c + "namegrp>\n</" + c + ">\n";
}

// Each expected column has this line and diskbased=1, although column() writes 0.50000 and 0:
// neither value is carried over from the file.
const char* const kNotEvaluated = "quality=-340282346638528859811704183484516925440.00000\n";

// With four genes, 4 is both the gene count and the outlier cell. In the gaps case the groups
// present are 0, 2 and 4: 2 becomes 1, and 4 keeps its number. In the high case 4 sorts before 5,
// so the outliers come first with height 1, and group 5 becomes group 1 with height 2; the other
// four heights are dropped.
TEST_F(PaneData, ComparatorColumnsComeBackAsThePaneHoldsThem)
{
    struct shape {
        const char* what;
        std::string file, back;
        // False only for the high case: its output has cell 4 ahead of group 1, and the next
        // reading would sort 1 before 4 and so change the order.
        bool settled = true;  // what is written reads back to itself
    };
    // In the first case "two" has fewer clusters than "three", so they change places and are
    // numbered anew. "three" then stands second, and its heights 5, 2000 and -7 become 5, 1000 and
    // 0, while 1500 in the first column stays. Its items name gene 0 twice and gene 3 not at all,
    // so gene 3 lands in group 0. A title loses what stands before a slash or colon: "dir/three"
    // gives "three", "a:gaps" gives "gaps".
    const shape cases[] = {
        {"fewer clusters go left; heights right of the first held within the drawing area",
         "<ClassCompare>\ncurnbrofclass=2\n</ClassCompare>\n" +
             column(0, "dir/three", "0=0 0 0\n1=1 1 0\n2=2 2 0\n3=0 0 0\n", "0=5\n1=2000\n2=-7\n", "0=a\n1=\n2=c\n",
                    3) +
             column(1, "two", "0=0 0 0\n1=1 1 0\n2=2 0 0\n3=3 1 0\n", "0=1500\n1=20\n", "0=\n1=\n", 2),
         "<ClassCompare>\ncurnbrofclass=2\n</ClassCompare>\n<ClassComp0>\nthename=two\ndiskbased=1\n" +
             std::string(kNotEvaluated) +
             "  <array ClassComp0table size=4>\n0=0 0 0\n1=2 0 0\n2=1 1 0\n3=3 1 0\n  </array ClassComp0table>\n"
             "  <array ClassComp0tabgrpy size=2>\n0=1500\n1=20\n  </array ClassComp0tabgrpy>\n"
             "  <array ClassComp0namegrp size=2>\n0=\n1=\n  </array ClassComp0namegrp>\n</ClassComp0>\n"
             "<ClassComp1>\nthename=three\ndiskbased=1\n" +
             kNotEvaluated +
             "  <array ClassComp1table size=4>\n0=0 0 0\n1=3 0 0\n2=1 1 0\n3=2 2 0\n  </array ClassComp1table>\n"
             "  <array ClassComp1tabgrpy size=3>\n0=5\n1=1000\n2=0\n  </array ClassComp1tabgrpy>\n"
             "  <array ClassComp1namegrp size=3>\n0=a\n1=\n2=c\n  </array ClassComp1namegrp>\n</ClassComp1>\n"},
        {"cells renumbered over the groups present, the outlier cell (the gene count) last",
         "<ClassCompare>\ncurnbrofclass=1\n</ClassCompare>\n" +
             column(0, "a:gaps", "0=0 2 0\n1=1 4 0\n2=2 2 0\n3=3 0 0\n", "0=10\n1=20\n2=30\n", "0=x\n1=y\n2=z\n", 3),
         "<ClassCompare>\ncurnbrofclass=1\n</ClassCompare>\n<ClassComp0>\nthename=gaps\ndiskbased=1\n" +
             std::string(kNotEvaluated) +
             "  <array ClassComp0table size=4>\n0=3 0 0\n1=0 1 0\n2=2 1 0\n3=1 4 0\n  </array ClassComp0table>\n"
             "  <array ClassComp0tabgrpy size=3>\n0=10\n1=20\n2=30\n  </array ClassComp0tabgrpy>\n"
             "  <array ClassComp0namegrp size=3>\n0=x\n1=y\n2=z\n  </array ClassComp0namegrp>\n</ClassComp0>\n"},
        {"a cell numbered above the gene count comes after the outlier cell",
         "<ClassCompare>\ncurnbrofclass=1\n</ClassCompare>\n" +
             column(0, "high", "0=0 5 0\n1=1 4 0\n2=2 5 0\n3=3 5 0\n", "0=1\n1=2\n2=3\n3=4\n4=5\n5=6\n", "", 6),
         "<ClassCompare>\ncurnbrofclass=1\n</ClassCompare>\n<ClassComp0>\nthename=high\ndiskbased=1\n" +
             std::string(kNotEvaluated) +
             "  <array ClassComp0table size=4>\n0=1 4 0\n1=0 1 0\n2=2 1 0\n3=3 1 0\n  </array ClassComp0table>\n"
             "  <array ClassComp0tabgrpy size=2>\n0=1\n1=2\n  </array ClassComp0tabgrpy>\n"
             "  <array ClassComp0namegrp size=2>\n0=\n1=\n  </array ClassComp0namegrp>\n</ClassComp0>\n",
         false},
        {"a gene the items leave out is in the first group",
         "<ClassCompare>\ncurnbrofclass=1\n</ClassCompare>\n" +
             column(0, "short", "0=0 1 0\n1=1 1 0\n2=1 1 0\n3=3 2 0\n", "0=7\n1=8\n2=9\n", "", 3),
         "<ClassCompare>\ncurnbrofclass=1\n</ClassCompare>\n<ClassComp0>\nthename=short\ndiskbased=1\n" +
             std::string(kNotEvaluated) +
             "  <array ClassComp0table size=4>\n0=2 0 0\n1=0 1 0\n2=1 1 0\n3=3 2 0\n  </array ClassComp0table>\n"
             "  <array ClassComp0tabgrpy size=3>\n0=7\n1=8\n2=9\n  </array ClassComp0tabgrpy>\n"
             "  <array ClassComp0namegrp size=3>\n0=\n1=\n2=\n  </array ClassComp0namegrp>\n</ClassComp0>\n"},
    };
    for (const shape& c : cases) {
        // The readers are seen to give 0 or 1, so a status they failed to set would show up as -1.
        int status = -1;
        EXPECT_EQ(comparatorback(c.file, 4, status), c.back) << c.what;
        EXPECT_EQ(status, 0) << c.what;
        if (c.settled) {
            EXPECT_EQ(comparatorback(c.back, 4, status), c.back) << c.what;
        }
    }
}

TEST_F(PaneData, DamagedComparatorKeepsTheColumnsBeforeIt)
{
    const std::string good = column(0, "one", "0=0 0 0\n1=0 0 0\n2=1 1 0\n3=1 1 0\n", "0=1\n1=2\n", "", 2);
    // The second column names gene 9 where there are only four genes. The header still announces
    // two columns, but the count written back must be 1.
    const std::string text = "<ClassCompare>\ncurnbrofclass=2\n</ClassCompare>\n" + good +
                             column(1, "bad", "0=0 0 0\n1=9 0 0\n2=1 1 0\n3=1 1 0\n", "0=1\n1=2\n", "", 2);
    int status = 0;
    const std::string back = comparatorback(text, 4, status);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(asked("message", "Missing classification parameters"));
    // A search limited to position 0 can match only at the start, so this tests a prefix and
    // leaves the rest of the column unchecked.
    EXPECT_EQ(back.rfind("<ClassCompare>\ncurnbrofclass=1\n</ClassCompare>\n<ClassComp0>\nthename=one\n", 0), 0u)
        << back;
}

// The first scheme uses only groups 0 and 1, so nofcluster falls from 3 to 2 and the name "c"
// goes. The second uses both of its groups and must come back unchanged, so its expected text is
// cut straight from the input.
TEST_F(PaneData, SchemesComeBackAsThePaneHoldsThem)
{
    // tablename has one line for each group, clusterobj one line gene=group for each gene; the
    // size of clusterobj is thus the gene count 3 passed to schemesback.
    const std::string file = "<ColorScheme>\nisenabled=0\nstripenabled=1\ncurnbrofschemes=2\ncurselscheme=0\n"
                             "</ColorScheme>\n<ColorScheme0>\ncolschemename=three named\nnofcluster=3\n"
                             "  <array ColorScheme0tablename size=3>\n0=a\n1=b\n2=c\n  </array ColorScheme0tablename>\n"
                             "  <array ColorScheme0clusterobj size=3>\n0=1\n1=0\n2=1\n  </array ColorScheme0clusterobj>\n"
                             "</ColorScheme0>\n<ColorScheme1>\ncolschemename=marked\nnofcluster=2\n"
                             "  <array ColorScheme1tablename size=2>\n0=Other genes\n1=Marked genes\n"
                             "  </array ColorScheme1tablename>\n"
                             "  <array ColorScheme1clusterobj size=3>\n0=1\n1=0\n2=0\n  </array ColorScheme1clusterobj>\n"
                             "</ColorScheme1>\n";
    int status = -1;
    const std::string back = schemesback(file, 3, status);
    EXPECT_EQ(status, 0);
    // Enabled once read; the unused third group is dropped.
    EXPECT_EQ(back, "<ColorScheme>\nisenabled=1\nstripenabled=1\ncurnbrofschemes=2\ncurselscheme=0\n</ColorScheme>\n"
                    "<ColorScheme0>\ncolschemename=three named\nnofcluster=2\n"
                    "  <array ColorScheme0tablename size=2>\n0=a\n1=b\n  </array ColorScheme0tablename>\n"
                    "  <array ColorScheme0clusterobj size=3>\n0=1\n1=0\n2=1\n  </array ColorScheme0clusterobj>\n"
                    "</ColorScheme0>\n" +
                        file.substr(file.find("<ColorScheme1>")));
    EXPECT_EQ(schemesback(back, 3, status), back);

    // A scheme whose groups exceed its names is refused; the one before it stays, selected.
    std::string bad = file;
    // The three lines are 12 characters long. The first scheme ends in 2=1, so the first match
    // lies in the second scheme. Gene 2 is then in group 2, while names exist only for groups 0
    // and 1.
    bad.replace(bad.find("0=1\n1=0\n2=0\n"), 12, "0=1\n1=0\n2=2\n");
    EXPECT_EQ(schemesback(bad, 3, status).rfind("<ColorScheme>\nisenabled=1\nstripenabled=1\ncurnbrofschemes=1\n"
                                                "curselscheme=0\n",
                                                0),
              0u);
    EXPECT_EQ(status, 1);
}

// Unclassified genes (-1) form a group after the others; names beyond those given are "Unclassified".
TEST_F(PaneData, SchemeMadeFromAClassification)
{
    // The highest proper group is 2, so the gene marked -1 moves to group 3, which becomes
    // lastgroup.
    const uint32_t groups[] = {2, uint32_t(-1), 0, 2};
    const char* const names[] = {"zero", nullptr, "two"};
    colourscheme s;
    // The last argument limits the names used to the first two: "zero" is taken, the null entry
    // gives "Unclassified", and so does group 2, although "two" is in the array.
    ASSERT_TRUE(makescheme(s, groups, 4, "host", names, 0, 2));
    EXPECT_EQ(s.lastgroup, 3);
    EXPECT_EQ(s.groups, (std::vector<int32_t>{2, 3, 0, 2}));
    EXPECT_EQ(s.groupnames, (std::vector<std::string>{"zero", "Unclassified", "Unclassified", "Unclassified"}));
    // Without names the groups are numbered from one, so group 3, that of the -1 gene, is called
    // "Cluster 4".
    ASSERT_TRUE(makescheme(s, groups, 4, "plain", nullptr, 0, -1));
    EXPECT_EQ(s.groupnames.back(), "Cluster 4");
    // The first gene's group number already equals MAXSCHEMEGROUPS, and the -1 gene needs one more
    // group after it.
    const uint32_t many[] = {MAXSCHEMEGROUPS, uint32_t(-1)};
    EXPECT_FALSE(makescheme(s, many, 2, "many", nullptr, 0, -1));
    EXPECT_TRUE(asked("message", "Too many groups in coloring scheme"));
}

} // namespace
