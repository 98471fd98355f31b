// The web site's cluster pictures against what the cluster window shows.
#include "publishfixture.h"

#include "publish/websitepublisher.h"
#include "views/solutionview.h"

namespace {

int recordjpeg(char, int, int, int, int, const char*, int) { return 1; }

// Records the pens of the smooth lines and the texts a picture is drawn with.
struct PenRecorder : GrServices {
    PenRecorder() { setgrservices(this); }
    ~PenRecorder() override { setgrservices(nullptr); }
    void DrawString(Image16&, const GrRect&, const char* text, int, int, GrColor, char) override
    {
        texts.push_back(text);
    }
    void AntiLine(Image16&, const GrRect&, int, int, int, int, int, GrColor pen) override { pens.push_back(pen); }
    size_t lines(uint32_t colour) const { return size_t(std::count(pens.begin(), pens.end(), grcolor(colour))); }
    bool wrote(const std::string& t) const { return std::find(texts.begin(), texts.end(), t) != texts.end(); }
    std::vector<std::string> texts;
    std::vector<GrColor> pens;
};

class WebsitePictures : public PublishTest {
protected:
    WebsitePictures() { savegrwinarea2jpeg = recordjpeg; }
    ~WebsitePictures() override { savegrwinarea2jpeg = keptjpeg; }
    decltype(savegrwinarea2jpeg) keptjpeg = savegrwinarea2jpeg;
};

TEST_F(WebsitePictures, AClusterPictureLeavesTheSelectedGeneOut)
{
    chipindi& y = solution();
    chipinstance* ci = y.chipinst();
    ASSERT_NE(ci, nullptr);
    ci->showvalactivities = 0;
    const int32_t gene = int32_t(y.groupat(0).slice[1]);
    ci->selectedgene = gene;
    const std::string name = objdata[gene]->name;
    views::selectnewgroup(y, &y.groupat(0));
    {
        // The window's own export draws the selected gene in green with its name: what the test looks for.
        PenRecorder shown;
        views::publishcurveshtml(y, "shown.jpg", 400, 300, 2);
        ASSERT_GT(shown.lines(0x00FF00), 0u) << "the selection as the window shows it";
        ASSERT_TRUE(shown.wrote(name));
    }
    PenRecorder site;
    publish::SiteOptions options;
    options.width = 400, options.height = 300;
    publish::windowservices(y, options).profilepicture(0, "cluster.jpg");
    EXPECT_EQ(site.lines(0x00FF00), 0u) << "no selected-gene colour on the site";
    EXPECT_FALSE(site.wrote(name)) << "nor its name";
    EXPECT_EQ(ci->selectedgene, gene) << "the window keeps its selection";
}

}  // namespace
