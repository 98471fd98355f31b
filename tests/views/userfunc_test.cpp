// What the expert menu of a distance-criterion solution changes in the
// graphs: the solution compared with, the marked genes.
#include "usermenufixture.h"
#include "views/clusterwindow.h"

#include <algorithm>

namespace {

TEST_F(UserMenu, SwitchesForLaterWork)
{
    run();
    loadname2id = 0;
    menu({14, 21}, {}, {1, 0});
    EXPECT_EQ(loadname2id, 2);
    EXPECT_EQ(graphcomparewiththis, &best());
    menu({22});
    EXPECT_EQ(graphcomparewiththis, nullptr);
    loadname2id = 0;
}

TEST_F(UserMenu, MarksObjectsInTheGraph)
{
    run(20);
    ASSERT_NE(graphobj2mark, nullptr);  // made by the preparation
    const auto marked = [] { return std::count(graphobj2mark, graphobj2mark + 20, 1); };
    menu({12}, {"3 5 99"});
    EXPECT_EQ(graphobj2mark[3], 1);
    EXPECT_EQ(graphobj2mark[5], 1);
    EXPECT_EQ(marked(), 2);
    menu({12}, {}, {1});
    EXPECT_EQ(marked(), 0);
}

} // namespace
