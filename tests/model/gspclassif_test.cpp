/*
 * Small text files are read by readgspringclassif, and the returned count is compared with the
 * global records in gspclassif and their number in nbrgsp. Records start after the first empty
 * line, and the title is the first line of the file.
 */
#include "modelfixture.h"

namespace {

class Classification : public ModelTest {
protected:
    testchip chip;
};

TEST_F(Classification, ReadSortedAndNumbered)
{
    // Classes are numbered in sorted order, A as 0 and B as 1, so g2 moves behind g3.
    const std::string path = writefile("c.txt", "My classes\nignored\nalso ignored\n\ng1 A\ng2 B\ng3 A\n");
    EXPECT_EQ(chip.readgspringclassif(path.c_str()), 3u);
    EXPECT_EQ(nbrgsp, 3u);
    EXPECT_TRUE(logged("Reading GeneSpring classification My classes\n"));
    EXPECT_TRUE(logged("3 ORFs classified into 2 clusters read in.\n"));
    EXPECT_STREQ(gspclassif[0].classname, "A");
    EXPECT_STREQ(gspclassif[1].classname, "A");
    EXPECT_STREQ(gspclassif[2].classname, "B");
    EXPECT_STREQ(gspclassif[2].genename, "g2");
    EXPECT_EQ(gspclassif[0].classnr, 0);
    EXPECT_EQ(gspclassif[1].classnr, 0);
    EXPECT_EQ(gspclassif[2].classnr, 1);
    EXPECT_EQ(gspclassif[0].matched, 0);
}

TEST_F(Classification, NamesMayHoldBlanks)
{
    // A line holding just a carriage return counts as empty. The last run of blanks separates name
    // and class, and a line without a blank ends the reading.
    const std::string path = writefile("c.txt", "t\nx\n\r\ngene name   classX\r\nbad\r\nnever read\r\n");
    EXPECT_EQ(chip.readgspringclassif(path.c_str()), 1u);
    EXPECT_STREQ(gspclassif[0].genename, "gene name");
    EXPECT_STREQ(gspclassif[0].classname, "classX");
    EXPECT_TRUE(logged("Line with no blank: bad\n"));
}

TEST_F(Classification, WithoutAnEmptyLineNothingIsImported)
{
    const std::string path = writefile("c.txt", "t\nx\ng1 A\ng2 B\n");
    EXPECT_EQ(chip.readgspringclassif(path.c_str()), 0u);
    EXPECT_EQ(nbrgsp, 0u);
}

TEST_F(Classification, AnUnreadableFileKeepsTheRecords)
{
    // A return of 0 does not mean an empty table: after a failed opening the earlier record is
    // still there.
    const std::string path = writefile("c.txt", "t\nx\n\ng1 A\n");
    ASSERT_EQ(chip.readgspringclassif(path.c_str()), 1u);
    EXPECT_EQ(chip.readgspringclassif((dir / "none.txt").string().c_str()), 0u);
    EXPECT_TRUE(asked("message", "Can't open"));
    EXPECT_EQ(nbrgsp, 1u);
    EXPECT_STREQ(gspclassif[0].genename, "g1");
}

} // namespace
