// Pictures of the profile panel: the rectangle handed to the save calls
// has the chosen size and lies inside the temporary image, the layout
// globals are back afterwards, a cancelled size prompt saves nothing, and
// the web-site JPEG gets its file and quality.
#include "classified.h"
#include "clusterfixture.h"
#include "engine/callbacks.h"
#include "grtesthost.h"
#include "model/clusterwindow.h"
#include "views/clusterframe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct saved {
    int window, x1, y1, x2, y2;
    std::string file;
    int quality;
    int imagewidth, imageheight;  // of window 0 when it was saved
};
std::vector<saved> saves;
int askw = 0, askh = 0;
bool confirm = true;
GraphTestHost* graphs = nullptr;

class ExportTest : public ClusterTest {
protected:
    ExportTest()
    {
        saves.clear();
        confirm = true;
        graphs = &g;
        savegrwinarea = [](char w, int x1, int y1, int x2, int y2) {
            saves.push_back({w, x1, y1, x2, y2, "", -1, graphs->win(0).ImageWidth(), graphs->win(0).ImageHeight()});
            return 1;
        };
        savegrwinarea2jpeg = [](char w, int x1, int y1, int x2, int y2, const char* f, int q) {
            saves.push_back({w, x1, y1, x2, y2, f, q, graphs->win(0).ImageWidth(), graphs->win(0).ImageHeight()});
            return 1;
        };
        getsavegrwinareadata = [](int, int, int, int, int* w, int* h, const char*) -> char {
            *w = askw, *h = askh;
            return confirm;
        };
    }
    ~ExportTest() override
    {
        savegrwinarea = keptsave;
        savegrwinarea2jpeg = keptjpeg;
        getsavegrwinareadata = keptask;
        grgroupshown = nullptr;
        grindishown = nullptr;
        graphs = nullptr;
    }
    chipindi& clustered()
    {
        load(clustereddata(12, 5, 2, 7), 2, "PARdisttype Euclidean distance\n");
        chipindi& y = classifiedmember(12, 2, false, [](uint32_t o) { return o % 2; });
        horzframepos = 300, vertframepos = 400;
        winsizew = 800, winsizeh = 600;
        y.resizeframeto(800, 600);
        grgroupshown = &y.groupat(0);
        grindishown = &y;
        g.SetMainTask();
        g.win(0).AllocateWH(800, 600);
        selectgrdevice(0);
        return y;
    }
    void expectlayoutback()
    {
        EXPECT_EQ(winsizew, 800);
        EXPECT_EQ(winsizeh, 600);
        EXPECT_EQ(horzframepos, 300);
        EXPECT_EQ(vertframepos, 400);
        EXPECT_EQ(g.win(0).ImageWidth(), 800) << "the temporary image is freed";
    }
    decltype(savegrwinarea) keptsave = savegrwinarea;
    decltype(savegrwinarea2jpeg) keptjpeg = savegrwinarea2jpeg;
    decltype(getsavegrwinareadata) keptask = getsavegrwinareadata;
    GraphTestHost g;
};

TEST_F(ExportTest, ProfilePicturesHaveTheChosenSizeInsideTheTemporaryImage)
{
    chipindi& x = clustered();
    const std::pair<int, int> sizes[] = {{100, 100}, {2000, 2000}, {1999, 300}, {640, 480}};
    for (auto [w, h] : sizes) {
        saves.clear();
        askw = w, askh = h;
        x.publishcurves();
        ASSERT_EQ(saves.size(), 1u) << w << " x " << h;
        const saved& s = saves[0];
        EXPECT_EQ(s.x2 - s.x1, w);
        EXPECT_EQ(s.y2 - s.y1, h);
        EXPECT_GE(s.x1, 0) << w << " x " << h;
        EXPECT_GE(s.y1, 0);
        EXPECT_LE(s.x2, s.imagewidth);
        EXPECT_LE(s.y2, s.imageheight);
        EXPECT_EQ(s.imagewidth, 2050);
        EXPECT_EQ(s.imageheight, 2200);
        expectlayoutback();
    }
}

TEST_F(ExportTest, ACancelledSizePromptSavesNothingAndChangesNothing)
{
    chipindi& x = clustered();
    confirm = false;
    askw = askh = 500;
    x.publishcurves();
    EXPECT_TRUE(saves.empty());
    expectlayoutback();
}

TEST_F(ExportTest, WebSitePanelsAreJpegFilesOfTheGivenSize)
{
    chipindi& x = clustered();
    x.publishcurveshtml("cluster1.jpg", 300, 200, 1);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].file, "cluster1.jpg");
    EXPECT_EQ(saves[0].quality, 1);
    EXPECT_EQ(saves[0].x2 - saves[0].x1, 300);
    EXPECT_EQ(saves[0].y2 - saves[0].y1, 200);
    expectlayoutback();
}

} // namespace
