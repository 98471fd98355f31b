// Pictures of the cluster window's graphs written by the application
// object's image export (offscreen Qt): the size prompt, the format chooser
// and the file dialog scripted, the file read back and compared with the
// rectangle of the temporary image it was taken from.
#include "exportscene.h"
#include "graphics/graphwindows.h"
#include "platform/pictures.h"
#include "platform/qimagebridge.h"
#include "platform/qtgraphics.h"
#include "shellfakes.h"
#include "support/guiapp.h"
#include "views/solutionview.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

using WindowShell = RecordingShell<CVorstTextWin>;

// What the export took: the rectangle of the window's image as 24-bit
// pixels, and the layout it was drawn with.
struct taken {
    QImage area;
    exportlayout layout;
};
std::vector<taken> takes;
decltype(savegrwinarea) shellsave = nullptr;
WindowShell* theshell = nullptr;
chipindi* drawn = nullptr;

int takeandsave(char window, int x1, int y1, int x2, int y2)
{
    auto* w = dynamic_cast<SecWin*>(theshell->SecWindow(window));
    w->FlushBuffer();
    {
        auto lock = w->LockImage();
        takes.push_back({qimageview(lock.image()).copy(x1, y1, x2 - x1, y2 - y1).convertToFormat(QImage::Format_RGB888),
                         ExportScene::current(*drawn)});
    }
    return shellsave(window, x1, y1, x2, y2);
}

class ImageFileTest : public ExportScene {
protected:
    ~ImageFileTest() override
    {
        savegrwinarea = shellsave;
        shell.reset();
        // The idle call the started application object left on the loop outlives it.
        if (kvtest::testappslot())
            testapp().setIdle(nullptr);
        theshell = nullptr;
        drawn = nullptr;
        macApp.set(&host);
    }
    // The scene in view mode `mode`, shown by a started application object.
    chipindi& opened(int mode)
    {
        chipindi& x = scene(DisplayMode(mode));
        testapp();
        // Text and smooth lines as the program draws them.
        kv_install_qt_graphics();
        orgparamget = (dir / "kestrivale").string();
        otherparams.clear();
        processargs.clear();
        genespringautoload = 0;
        shell = std::make_unique<WindowShell>(&testapp(), &engine);
        shell->StartUp();
        theshell = shell.get();
        layout();
        drawn = &x;
        takes.clear();
        shellsave = savegrwinarea;
        savegrwinarea = takeandsave;
        before = current(x);
        // The first format offered is PNG, which gives back every pixel.
        EXPECT_EQ(kvp::imageExportFormats().at(0), "PNG");
        dialogs.itemanswer = 0;
        return x;
    }
    // The size prompt answers with these texts (an empty one for a disabled field).
    void answersize(const std::string& w, const std::string& h)
    {
        dialogs.asksizescript = [w, h](kvp::AskSizeForm& form, const std::function<bool(const kvp::AskSizeForm&)>& ok) {
            form.width = w;
            form.height = h;
            return ok(form);
        };
    }
    std::string saveto(const std::string& name)
    {
        shell->saveanswer = (dir / name).string();
        return shell->saveanswer;
    }
    static QImage readback(const std::string& path, const char* format)
    {
        QImageReader reader(QString::fromStdString(path));
        EXPECT_EQ(reader.format(), format) << path;
        return reader.read().convertToFormat(QImage::Format_RGB888);
    }
    static size_t colours(const QImage& image)
    {
        std::set<QRgb> seen;
        for (int y = 0; y < image.height(); y += 3)
            for (int x = 0; x < image.width(); x += 3)
                seen.insert(image.pixel(x, y));
        return seen.size();
    }
    std::vector<std::string> written() const
    {
        std::vector<std::string> files;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            if (e.is_regular_file())
                files.push_back(e.path().filename().string());
        std::sort(files.begin(), files.end());
        return files;
    }

    FakeEngine engine;
    FakeDialogs dialogs;
    std::unique_ptr<WindowShell> shell;
    exportlayout before{};
};

TEST_F(ImageFileTest, TwoDPictureIsTheTemporaryImagesSquareWithoutTheStrip)
{
    chipindi& x = opened(1);
    answersize("500", "");
    const std::string path = saveto("scatter.png");
    views::publish2D(x);
    ASSERT_EQ(takes.size(), 1u);
    const QImage back = readback(path, "png");
    ASSERT_EQ(back.size(), QSize(500, 500));
    EXPECT_EQ(back, takes[0].area) << "the file holds exactly the rectangle of the temporary image";
    EXPECT_GT(colours(back), 4u) << "the view is drawn in it";
    EXPECT_EQ(back.pixel(2, 2), qRgb(255, 255, 255)) << "a white background: the strip's grey is left out";
    EXPECT_EQ(takes[0].layout.strip, 0);
    EXPECT_EQ(current(x), before);
}

TEST_F(ImageFileTest, ThreeDPictureIsDrawnForItsOwnSize)
{
    chipindi& x = opened(2);
    answersize("1000", "");
    const std::string path = saveto("cube.png");
    views::publish3DorHtml(x);
    ASSERT_EQ(takes.size(), 1u);
    const QImage back = readback(path, "png");
    ASSERT_EQ(back.size(), QSize(1000, 1000));
    EXPECT_EQ(back, takes[0].area);
    EXPECT_GT(colours(back), 4u);
    EXPECT_FLOAT_EQ(takes[0].layout.dscreen, 600.0f * 1000 / 800);
    EXPECT_FLOAT_EQ(takes[0].layout.deltax, 40.0f * 1000 / 800);
    EXPECT_EQ(current(x), before);
}

TEST_F(ImageFileTest, ClosestViewerPictureOf3000By2000)
{
    chipindi& x = opened(0);
    views::sendonegroup2closest(x, x.groupat(0).grpnumber, (unsigned long)-1L);
    answersize("3000", "2000");
    const std::string path = saveto("closest.png");
    views::publishclosest(x);
    ASSERT_EQ(takes.size(), 1u);
    const QImage back = readback(path, "png");
    ASSERT_EQ(back.size(), QSize(2998, 1956));
    EXPECT_EQ(back, takes[0].area);
    EXPECT_GT(colours(back), 4u);
    EXPECT_EQ(current(x), before);
}

TEST_F(ImageFileTest, ProfilePicturesHaveTheChosenSizes)
{
    chipindi& x = opened(0);
    for (const char* side : {"100", "2000"}) {
        SCOPED_TRACE(side);
        takes.clear();
        answersize(side, side);
        const std::string path = saveto(std::string("profiles") + side + ".png");
        views::publishcurves(x);
        ASSERT_EQ(takes.size(), 1u);
        const QImage back = readback(path, "png");
        const int n = std::stoi(side);
        ASSERT_EQ(back.size(), QSize(n, n));
        EXPECT_EQ(back, takes[0].area);
        EXPECT_GT(colours(back), 4u) << "the shown cluster's profiles are drawn";
        EXPECT_EQ(current(x), before);
    }
    // The cluster web site's panel: a JPEG of the given size, no prompt.
    const std::string jpeg = (dir / "cluster1.jpg").string();
    const size_t questions = dialogs.asked.size();
    views::publishcurveshtml(x, jpeg.c_str(), 300, 200, 1);
    EXPECT_EQ(readback(jpeg, "jpeg").size(), QSize(300, 200));
    EXPECT_EQ(dialogs.asked.size(), questions);
    EXPECT_EQ(current(x), before);
}

TEST_F(ImageFileTest, CancelledDialogsWriteNothingAndChangeNothing)
{
    chipindi& x = opened(2);
    const std::vector<std::string> files = written();
    // The file dialog cancelled.
    answersize("700", "");
    shell->saveanswer.clear();
    views::publish3D(x);
    EXPECT_EQ(takes.size(), 1u);
    EXPECT_EQ(shell->saveasked.size(), 1u);
    // The format chooser cancelled.
    dialogs.itemanswer = -1;
    views::publish3D(x);
    EXPECT_EQ(shell->saveasked.size(), 1u);
    // The size prompt cancelled: nothing drawn, nothing asked after it.
    dialogs.itemanswer = 0;
    dialogs.asksizescript = nullptr;
    for (int mode : {1, 2}) {
        viewmode(x, DisplayMode(mode));
        mode == 1 ? views::publish2D(x) : views::publish3D(x);
    }
    views::publishcurves(x);
    views::publishclosest(x);
    EXPECT_EQ(takes.size(), 2u);
    EXPECT_EQ(written(), files);
    EXPECT_EQ(current(x), before);
}

} // namespace
