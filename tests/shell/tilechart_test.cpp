// The progress chart of the application icon.
#include "shell/tilechart.h"

#include <gtest/gtest.h>

namespace {

std::vector<int> barcolumns(const kvp::TileChartFrame& f)
{
    std::vector<int> xs;
    for (const auto& b : f.bars)
        xs.push_back(b.x);
    return xs;
}

TEST(TileChart, ScrollsInFromTheRightEdge)
{
    TileChart chart;
    kvp::TileChartFrame f;
    const float values[3] = {10.0f, 6.0f, 2.0f};
    // Generation 0 draws nothing and changes nothing.
    EXPECT_FALSE(chart.Update(1, 1, 100, 0, values, "run", "data", f));
    EXPECT_EQ(chart.FirstValid(), 127);
    // The first report after an open: column 127 only, no age segment yet.
    ASSERT_TRUE(chart.Update(1, 3, 100, 1, values, "Clustering", "golub.csv", f));
    EXPECT_EQ(barcolumns(f), std::vector<int>{127});
    EXPECT_TRUE(f.ages.empty());
    EXPECT_EQ(f.generation, "Gen. 1");
    EXPECT_EQ(f.age, "Age 3 Clustering");
    EXPECT_EQ(f.title, "golub.csv");
    // The bars span the range seen since the open: maximum at the top, minimum at the bottom.
    EXPECT_FLOAT_EQ(f.bars[0].top, 128.0f);
    EXPECT_FLOAT_EQ(f.bars[0].mean, 64.0f);
    EXPECT_FLOAT_EQ(f.bars[0].bottom, 0.0f);
    // The second: columns 126 and 127 and one age segment from the older age to the newer.
    ASSERT_TRUE(chart.Update(1, 50, 100, 2, values, "r", "d", f));
    EXPECT_EQ(barcolumns(f), (std::vector<int>{126, 127}));
    ASSERT_EQ(f.ages.size(), 1u);
    EXPECT_EQ(f.ages[0].x, 127);
    EXPECT_EQ(f.ages[0].y1, 128 * 3 / 100);
    EXPECT_EQ(f.ages[0].y2, 128 * 50 / 100);
    // By the 128th report and ever after, every column shows.
    for (int g = 3; g <= 128; ++g)
        chart.Update(1, g, 100, g, values, "r", "d", f);
    EXPECT_EQ(f.bars.size(), 128u);
    EXPECT_EQ(f.bars.front().x, 0);
    EXPECT_EQ(f.ages.size(), 127u);
    chart.Update(1, 1, 100, 500, values, "r", "d", f);
    EXPECT_EQ(f.bars.size(), 128u);
    // Data opened again: back to the right edge.
    chart.Reset();
    chart.Update(1, 1, 100, 1, values, "r", "d", f);
    EXPECT_EQ(barcolumns(f), std::vector<int>{127});
}

TEST(TileChart, WithoutValuesOrAMaximumAge)
{
    TileChart chart;
    kvp::TileChartFrame f;
    const float values[3] = {1.0f, 1.0f, 1.0f};
    chart.Update(1, 10, 100, 1, values, "r", "d", f);
    // One value only: no range to draw bars in.
    EXPECT_TRUE(f.bars.empty());
    // No values: still the age line, and the history moves on.
    ASSERT_TRUE(chart.Update(0, 20, 100, 2, nullptr, "r", "d", f));
    EXPECT_FALSE(f.erase);
    EXPECT_TRUE(f.bars.empty());
    ASSERT_EQ(f.ages.size(), 1u);
    EXPECT_EQ(chart.FirstValid(), 125);
    // A maximum age that is not positive draws no age line instead of dividing by it.
    for (int maxage : {0, -5}) {
        ASSERT_TRUE(chart.Update(1, 30, maxage, 3, nullptr, "r", "d", f));
        EXPECT_TRUE(f.ages.empty());
    }
    EXPECT_EQ(f.age, "Age 30 r");
}

} // namespace
