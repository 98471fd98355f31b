// The block reader of the project sections reads what the tagged-text reader
// reads, in any order of sections and with any line ends.
#include "engine/bhstring.h"
#include "engine/tagtext.h"
#include "modelfixture.h"
#include "model/project/classsections.h"

#include <string>

namespace {

// Both readers get the same bytes through one handle, with a rewind between them, and must return
// the same code. Binary mode keeps the carriage returns that the line-end test depends on. The
// pair holds the tagged text first and the block text second, and a null text becomes an empty
// string so that the two can be compared.
class Sections : public ModelTest {
protected:
    // The section as the tagged-text reader and as the block reader find it.
    std::pair<std::string, std::string> both(const std::string& path, const char* name)
    {
        BHString tagged, block;
        FILE* f = fopen(path.c_str(), "rb");
        const int a = OpenSectionTag(f, name, tagged, 0, 0);
        rewind(f);
        const int b = opensection(f, name, block);
        fclose(f);
        EXPECT_EQ(a, b) << name;
        return {tagged.getText() ? tagged.getText() : "", block.getText() ? block.getText() : ""};
    }
};

TEST_F(Sections, LineEndsAndCommentsAsTheTaggedReader)
{
    // First ends its lines with CR LF, Second with a lone CR, Third with LF CR. Fourth opens but
    // never closes, so it is kept out of the comparison and serves the error case below.
    const std::string text = "<First>\r\nkey=1\r\n;a comment\r\n  <array a size=2>\r\n0=x\r\n1=y\r\n  </array a>\r\n"
                             "</First>\r\n<Second>\rkey=2\r\rlast\r</Second>\r<Third>\n\rkey=3\n\r</Third>\n\r"
                             "  <Fourth>\nno end";
    const std::string path = writefile("ends.txt", text);
    for (const char* name : {"First", "Second", "Third"}) {
        const auto [tagged, block] = both(path, name);
        EXPECT_EQ(block, tagged) << name;
    }
    // Fixed texts back up the comparison, which would also pass if both readers erred alike. The
    // comment line is gone, the array tags keep their indent, and the doubled CR in Second leaves
    // an empty line.
    EXPECT_EQ(both(path, "First").second, "key=1\n  <array a size=2>\n0=x\n1=y\n  </array a>\n");
    EXPECT_EQ(both(path, "Second").second, "key=2\n\nlast\n");

    // Missing start or end: the reader's own words.
    BHString section;
    FILE* f = fopen(path.c_str(), "rb");
    EXPECT_EQ(opensection(f, "Fifth", section), 1);
    EXPECT_TRUE(asked("message", "Can't find start of section Fifth"));
    // Fourth's start does exist, so the message must name the missing end. It also has to be found
    // after the failed search for Fifth on the same open file.
    EXPECT_EQ(opensection(f, "Fourth", section), 1);
    EXPECT_TRUE(asked("message", "Can't find end of section Fourth"));
    fclose(f);
}

TEST_F(Sections, OutOfOrderSectionsAreFoundFromTheTop)
{
    const std::string path = writefile("order.txt", "<A>\na=1\n</A>\n<B>\nb=2\n</B>\n<C>\nc=3\n</C>\n");
    FILE* f = fopen(path.c_str(), "rb");
    BHString section;
    std::string value;
    // The test never rewinds, so A after C lies behind the place last read, and the second C means
    // skipping B.
    for (const char* name : {"B", "C", "A", "C"}) {
        ASSERT_EQ(opensection(f, name, section), 0) << name;
        // For B the key is 'b' and the expected value 'B' - 'A' + 1 = 2, so text taken from a
        // wrong section fails.
        const std::string key(1, char(name[0] - 'A' + 'a'));
        ASSERT_TRUE(sectionvalue(section, key.c_str(), value)) << name;
        EXPECT_EQ(value, std::to_string(name[0] - 'A' + 1));
    }
    fclose(f);
}

TEST_F(Sections, MembersAndNumbers)
{
    BHString section;
    // The members of list are out of order, with 0 given twice and 7 outside the size of 4. The
    // second array has a 0 of its own, which must not end up in list.
    section.append("x=1\n  <array list size=4>\n2=two\n0=zero\n0=again\n7=far\n  </array list>\n"
                   "  <array other size=1>\n0=9\n  </array other>\n");
    tagindextype index;
    ASSERT_EQ(GetArrayIndex(index, section), 1);
    std::vector<const char*> members;
    ASSERT_TRUE(arraymembers(section, index, "list", 4, members));
    EXPECT_EQ(membertext(members[0], 255), "zero") << "the first line of a number";
    EXPECT_EQ(members[1], nullptr);
    EXPECT_EQ(membertext(members[2], 3), "two");
    EXPECT_EQ(members[3], nullptr) << "a number beyond the count is not a member";
    EXPECT_FALSE(arraymembers(section, index, "none", 1, members));
    freetagindex(index);

    long n = 0;
    EXPECT_TRUE(memberint("-12\n", -100, 100, n));
    EXPECT_EQ(n, -12);
    EXPECT_FALSE(memberint("12x\n", -100, 100, n));
    EXPECT_FALSE(memberint("1000\n", -100, 100, n));
    EXPECT_FALSE(memberint("\n", -100, 100, n));
    // Twenty digits do not fit a 64-bit long, so the overflow has to be refused as well.
    EXPECT_FALSE(memberint("99999999999999999999\n", 0, 1, n));
    long three[3];
    EXPECT_TRUE(memberints("4 5 0\n", three, 3));
    EXPECT_EQ(three[1], 5);
    // Fewer numbers than the count asked for is a failure, not a partly filled result.
    EXPECT_FALSE(memberints("4 5\n", three, 3));
}

}  // namespace
