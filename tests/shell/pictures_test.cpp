// The application object's picture services.
#include "graphics/picsheet.h"
#include "shellfixture.h"

namespace {

using Picture = std::array<int, 5>;

TEST_F(GraphShellTest, InterfacePicturesGoToTheirDevice)
{
    ASSERT_NE(stockpictures(), nullptr);
    // Graph windows queue the picture whatever its number: the replay skips what it cannot draw.
    shell->InterDrawPicture(3, 2, 1, 2, 21, 18);
    shell->InterDrawPicture(9, 33, 0, 0, 8, 8);
    EXPECT_EQ(windows[3]->pictures, (std::vector<Picture>{{2, 1, 2, 21, 18}}));
    EXPECT_EQ(windows[9]->pictures, (std::vector<Picture>{{33, 0, 0, 8, 8}}));
    // Devices 10 and above draw into the topmost dialog; nothing above 32 or on a negative device.
    shell->InterDrawPicture(10, 20, 0, 5, 15, 60);
    shell->InterDrawPicture(12, 32, 4, 4, 20, 20);
    shell->InterDrawPicture(10, 33, 0, 0, 8, 8);
    shell->InterDrawPicture(-1, 1, 0, 0, 8, 8);
    EXPECT_EQ(shell->dialogpictures, (std::vector<Picture>{{20, 0, 5, 15, 60}, {32, 4, 4, 20, 20}}));
    // The sheet goes with the application object.
    shell.reset();
    EXPECT_EQ(stockpictures(), nullptr);
}

} // namespace
