/*
 * Checks a growing text buffer from its empty state through growth, reset and formatted appending
 * to failed allocation. Appends answer 1 on success and 0 on failure, and a failure must leave
 * both text and capacity as they were. The failure test swaps the allocator for all buffers and
 * has to put the default back.
 */
#include "engine/bhstring.h"

#include <gtest/gtest.h>

#include <string>

TEST(BHString, NewBufferHasNoTextAndEmptyAppendAllocates)
{
    BHString s;
    EXPECT_EQ(s.getText(), nullptr);
    EXPECT_EQ(s.append(""), 1);
    ASSERT_NE(s.getText(), nullptr);
    EXPECT_STREQ(s.getText(), "");
    EXPECT_EQ(s.capacity(), 1024);
}

TEST(BHString, CapacityFollowsTheQuarterSequence)
{
    // Capacities lie on 1024, 1280, 1600, 2000, 2500, 3125, 3906, 4882, 6102, ...
    const struct {
        int first, second, capacity;
    } cases[] = {
        {1023, 0, 1024},   // fits exactly with the terminator
        {1024, 0, 1280},   // one more needs the next step
        {1000, 300, 1600}, // 1,280 is not enough for 1,301 bytes
        {5000, 0, 6102},
    };
    for (const auto& c : cases) {
        BHString s;
        s.append(std::string(size_t(c.first), 'x').c_str());
        if (c.second)
            s.append(std::string(size_t(c.second), 'y').c_str());
        EXPECT_EQ(s.capacity(), c.capacity) << c.first << "+" << c.second;
        EXPECT_EQ(s.length(), c.first + c.second);
        EXPECT_EQ(s.getText()[s.length()], 0);
    }
}

TEST(BHString, ResetKeepsCapacityAndWritesFromStart)
{
    BHString s;
    s.append(std::string(2000, 'a').c_str());
    const int cap = s.capacity();
    s.reset();
    EXPECT_EQ(s.capacity(), cap);
    s.append("xy");
    EXPECT_STREQ(s.getText(), "xy");
}

TEST(BHString, AppendfKeepsLongTextsWhole)
{
    BHString s;
    const std::string big(30000, 'q');
    ASSERT_EQ(s.appendf("<%s|%d>", big.c_str(), 42), 1);
    EXPECT_EQ(std::string(s.getText()), "<" + big + "|42>");
}

namespace {
struct Failing : TextAllocator {
    void* resize(void*, size_t) override { return nullptr; }
};
} // namespace

TEST(BHString, AllocationFailureLeavesTextUnchanged)
{
    BHString s;
    s.append("keep");
    Failing failing;
    settextallocator(&failing);
    // Four characters kept, 2000 added and a terminator make 2005 bytes, beyond the 1024 held, so
    // the append must ask the failing allocator.
    EXPECT_EQ(s.append(std::string(2000, 'z').c_str()), 0);
    EXPECT_EQ(s.appendf("%s", std::string(2000, 'z').c_str()), 0);
    settextallocator(nullptr);
    EXPECT_EQ(s.capacity(), 1024);
    EXPECT_STREQ(s.getText(), "keep");
    // This buffer owns no memory yet, so even one character needs an allocation.
    BHString fresh;
    settextallocator(&failing);
    EXPECT_EQ(fresh.append("a"), 0);
    settextallocator(nullptr);
    EXPECT_EQ(fresh.capacity(), 0);
    EXPECT_EQ(fresh.getText(), nullptr);
}
