// The dataset filtering window on Qt (offscreen platform): a pipeline of two
// steps over a small data set, previewed by its button, shows its counts
// in a green last box; KV_SCREENSHOT=FILE.png saves the window's picture.
#include "datasets/filterwindow.h"
#include "engine/callbacks.h"
#include "graphics/dialogtesthost.h"
#include "graphics/graphwindows.h"
#include "graphics/dialoghost.h"
#include "graphics/grservices.h"
#include "graphics/picsheet.h"
#include "platform/dialogwin.h"
#include "platform/inputstate.h"
#include "platform/qtgraphics.h"
#include "support/testhost.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Drives the dataset filtering window as a user would and checks its box colours, step counts and
// written files. Each test sets up a host, an input state and the Qt graphics, writes a small CSV
// and queues a lambda before calling ShowDialog, which blocks; the lambda then runs inside the
// dialog's loop, presses buttons at fixed pixel positions and ends with Close. The host must
// outlive the window, so it is declared first. The global hooks for stock pictures, graphics
// services and text input are put back at the end, since the tests share them.
struct FilterHost : ScopedTestHost {
    FilterHost()
    {
        dialoghost = &dialogs;
        selectgrdevice(0);
        QObject::connect(&watchdog, &QTimer::timeout, [this] {
            ADD_FAILURE() << "a dialog was still open after 30 s";
            dialogs.CloseDialogWindow(0);
            // The timer repeats, so after the first 30 s it tries again every half second; that
            // also unwinds a dialog left open beneath another.
            watchdog.setInterval(500);
        });
        watchdog.start(30000);
    }
    ~FilterHost() override { selectgrdevice(0); }
    void InterDrawPicture(int device, int picture, int x1, int y1, int x2, int y2) override
    {
        // Only devices numbered 10 and up are passed on to the dialogs' own drawing; for lower
        // ones nothing is drawn.
        if (device >= 10)
            DialogDrawPicture(picture, x1, y1, x2, y2);
    }
    DialogHost dialogs{kv_qt_dialog_platform()};
    DialogLink link;
    QTimer watchdog;
};

// Presses end at once: a button's press is taken as a click.
struct ButtonUp : kvp::InputState {
    ButtonUp() { kvp::setInputState(this); }
    ~ButtonUp() override { kvp::setInputState(nullptr); }
    unsigned modifiers() override { return 0; }
    bool mouseButtonDown() override { return false; }
    void mousePosition(int* x, int* y) override { *x = 0, *y = 0; }
};

// Index 0 is the filtering window and 1 a dialog opened over it. Hidden frames are passed over,
// and the result is null while no such window shows, so callers test it.
DialogWindowFrame* frameof(int index)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = dynamic_cast<DialogWindowFrame*>(w))
            if (f->Index() == index && f->isVisible())
                return f;
    return nullptr;
}

// Keeps handling events for at least the given time, so that repaints and queued calls are done
// before a picture is taken or the next press is sent.
void settle(int ms = 30)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The 16-bit image keeps five bits a channel.
bool near(const QColor& c, int r, int g, int b)
{
    // Dropping the low three bits loses up to 7: 0xFF becomes 0xF8, while 0xC0 stays exact. A
    // tolerance of 8 covers that and still tells the red box from the green one.
    return std::abs(c.red() - r) <= 8 && std::abs(c.green() - g) <= 8 && std::abs(c.blue() - b) <= 8;
}

// The position of a kind in the pipeline's list, which is what the kind table's selection expects;
// -1 if the id is unknown.
int kind(const FilterPipeline& p, const char* id)
{
    for (int k = 0; k < p.nbrkinds; ++k)
        if (!strcmp(p.kinds[k]->IdText(), id))
            return k;
    return -1;
}

// The window on the fixture (path null) or a data set with the saved scenario.
void runwindow(const char* path)
{
    FilterHost host;
    ButtonUp up;
    kv_install_qt_graphics();
    const PictureSheet sheet;
    setstockpictures(&sheet);
    // The process id keeps runs going on at the same time out of each other's files.
    const std::string dir = std::filesystem::temp_directory_path() / ("kv-filterwin-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string data = dir + "/F.csv";
    std::ofstream(data) << "\"Tissue\",\"Description\",\"liver\",\"brain\",\"heart\",\"lung\"\n"
                           "G1,\"kinase alpha\",1,2,3,4\nG2,\"Kinase beta\",0,5,-3,2\nG3,desc3,NA,NA,NA,NA\n"
                           "G4,\"\",10,10,10,10\nG5,desc5,-1,-2,-8,-4\nG6,desc6,1,,3,\nG7,desc7,60000,1,1,1\n"
                           "G8,desc8,-0,+0, 0,7\nG9,desc9,100,1,50,2\nG10,desc10,2,-2,2,-2\n";
    // A saved scenario, listed in the user filter table.
    std::filesystem::create_directories(FilterScenarioFolder());
    // Steps=5 agrees with the five step blocks, and with the five rejection counts compared at the
    // end.
    std::ofstream(FilterScenarioFolder() + "Filter0.fil")
        << "<FilterParameter>\nName=Bladder\nDescription=The bladder scenario\nColor=8421376\nSteps=5\n"
           "</FilterParameter>\n"
           "<FilterStep0>\nfilterID=1380272709\nParam0=0.000\nParam1=0.000\n</FilterStep0>\n"
           "<FilterStep1>\nfilterID=1380732759\nParam0=4.000\nParam1=0.000\n</FilterStep1>\n"
           "<FilterStep2>\nfilterID=1179601985\nParam0=2.000\nParam1=0.000\n</FilterStep2>\n"
           "<FilterStep3>\nfilterID=1096173360\nParam0=0.000\nParam1=0.000\n</FilterStep3>\n"
           "<FilterStep4>\nfilterID=1397311310\nParam0=10.000\nParam1=0.000\n</FilterStep4>\n";
    FilterDataset w("Dataset Filtering Window", 750, 580, path ? path : data.c_str(),
                    path ? std::filesystem::path(path).filename().c_str() : "F.csv",
                    nullptr, dir + "/");
    w.SetCanResize(1);
    const char* shot = getenv("KV_SCREENSHOT");
    QColor before, after;
    // Queued before ShowDialog blocks, so it runs once the dialog's loop turns. Capturing by
    // reference works because ShowDialog returns before these locals go. A failed ASSERT leaves
    // only the lambda: Close is then never pressed and the watchdog has to end the dialog.
    QTimer::singleShot(0, qApp, [&] {
        DialogWindowFrame* f = frameof(0);
        ASSERT_NE(f, nullptr);
        settle();
        if (shot)
            f->grab().save(QString::fromUtf8(shot) + ".new.png");
        // With no steps the first box is also the last one. Boxes are 90 pixels apart, so after
        // two steps the last is sampled 180 lower, at y 288 instead of 108.
        before = f->grab().toImage().pixelColor(235, 10 + 88 + 10);
        EXPECT_EQ(w.usertable->lines, 1);
        if (path) {
            w.usertable->selected = 0;
            w.AddOneFilterUser();
        } else {
            const char* steps[2] = {"RLOW", "REJE"};
            for (const char* id : steps) {
                // AddOneFilterStep takes the kind selected in the table, and the new step is then
                // reached as the last of the pipeline.
                w.kindtable->selected = kind(w.pipeline, id);
                w.AddOneFilterStep();
                w.pipeline.steps[w.pipeline.nbrsteps - 1]->kind->param0 = 0;
            }
        }
        // The Preview button.
        QTest::mouseClick(f, Qt::LeftButton, Qt::NoModifier, QPoint(130, 580 - 12));
        settle();
        const QImage image = f->grab().toImage();
        after = image.pixelColor(235, 10 + 88 + 2 * 90 + 10);
        if (shot) {
            f->grab().save(QString::fromUtf8(shot));
            // The kept genes' list and the save choice, each closed by Escape.
            for (const char* name : {".list.png", ".save.png"}) {
                // Queued first because the list and the save choice block in loops of their own;
                // the Escape sent from here is what lets the code below go on.
                QTimer::singleShot(0, qApp, [name, shot] {
                    settle();
                    if (DialogWindowFrame* d = frameof(1)) {
                        d->grab().save(QString::fromUtf8(shot) + name);
                        QTest::keyClick(d, Qt::Key_Escape);
                    }
                });
                if (!strcmp(name, ".list.png")) {
                    FilterListInspector list("List inspector", 600, 400, &w, 0);
                    list.ShowDialog();
                } else {
                    w.ApplyChanges(1);
                }
            }
        }
        QTest::mouseClick(f, Qt::LeftButton, Qt::NoModifier, QPoint(750 - 135, 580 - 12));  // Close
    });
    EXPECT_EQ(w.ShowDialog(), 0);
    EXPECT_TRUE(near(before, 0xFF, 0xC0, 0xC0)) << before.name().toStdString();  // no result yet: red
    if (path) {
        std::vector<int> counts;
        for (int i = 0; i < w.pipeline.nbrsteps; ++i)
            counts.push_back(w.pipeline.steps[i]->rejected);
        EXPECT_EQ(counts, (std::vector<int>{0, 4791, 7582, 0, 14}));
    } else {
        EXPECT_TRUE(near(after, 0xC0, 0xFF, 0xC0)) << after.name().toStdString();
        // Ten genes, four rejected by the first step and four kept, so the second step accounts
        // for the other two.
        EXPECT_EQ(w.pipeline.Kept(), 4);
        // G2, G5, G10 and G8, whose "-0", "+0" and " 0" are zeros, not missing values.
        EXPECT_EQ(w.pipeline.steps[0]->rejected, 4);
    }
    // The sheet is a local, so the global pointer to it is cleared before it goes.
    setstockpictures(nullptr);
    setgrservices(nullptr);
    setgrframemaker(nullptr);
    std::filesystem::remove_all(dir);
}

} // namespace

// With the variable unset getenv gives null and the fixture is used. A path takes the scenario
// branch instead, whose expected counts are fixed numbers and hold only for the bladder set.
TEST(FilterWindow, PreviewShowsTheCountsInAGreenLastBox) { runwindow(getenv("KV_FILTER_DATA")); }

// The bladder set through the saved scenario gives the counts of the command line.
TEST(FilterWindow, TheBladderScenarioInTheWindow)
{
    const std::string data = std::string(KV_SOURCE_DIR) + "/../shared/data/bladder-batch.csv";
    if (!std::filesystem::exists(data))
        GTEST_SKIP() << data << " is not here";
    runwindow(data.c_str());
}

namespace {
std::string answer;  // the name the save choice is given
// Stands in for the prompt that asks for a name, so no input dialog opens; a name longer than the
// buffer is cut.
char givename(const char*, char* buffer, size_t size)
{
    snprintf(buffer, size, "%s", answer.c_str());
    return 1;
}
} // namespace

// Save writes after every preview, by a click or by Return; a table of small
// values keeps four significant digits of each.
TEST(FilterWindow, SaveWritesAfterEveryPreview)
{
    FilterHost host;
    ButtonUp up;
    kv_install_qt_graphics();
    const PictureSheet sheet;
    setstockpictures(&sheet);
    const auto previous = gettextcb;
    setgettextfunc(givename);
    const std::string dir = std::filesystem::temp_directory_path() / ("kv-filtersave-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string data = dir + "/small.csv";
    std::ofstream(data) << "ID,Description,a,b,c\nG1,x,1.234e-7,3.4567e-5,7e-5\nG2,y,2.5e-6,NA,6.02e-5\n";
    FilterDataset w("Dataset Filtering Window", 750, 580, data.c_str(), "small.csv", nullptr, dir + "/");
    QTimer::singleShot(0, qApp, [&] {
        DialogWindowFrame* f = frameof(0);
        ASSERT_NE(f, nullptr);
        settle();
        const auto preview = [&] {
            QTest::mouseClick(f, Qt::LeftButton, Qt::NoModifier, QPoint(130, 580 - 12));
            settle();
        };
        // The save choice's "Organism" writes the file under the name given.
        const auto save = [&](const char* name, bool byreturn) {
            answer = name;
            QTimer choice;
            // Polls for the save choice, since the press that opens it does not return until the
            // choice is closed.
            QObject::connect(&choice, &QTimer::timeout, [&] {
                if (DialogWindowFrame* d = frameof(1)) {
                    // Stopped before settle, which handles events and could otherwise fire the
                    // timer again and click twice.
                    choice.stop();
                    settle();
                    QTest::mouseClick(d, Qt::LeftButton, Qt::NoModifier, QPoint(360 - 80 + 35, 98 + 8));
                }
            });
            choice.start(10);
            if (byreturn)
                QTest::keyClick(f, Qt::Key_Return);
            else
                QTest::mouseClick(f, Qt::LeftButton, Qt::NoModifier, QPoint(750 - 90 + 35, 580 - 12));
            // Ends the polling too when no choice ever appeared.
            choice.stop();
            settle();
        };
        preview();
        save("first.csv", false);
        w.kindtable->selected = kind(w.pipeline, "MULT");
        w.AddOneFilterStep();  // times 2
        preview();
        save("second.csv", false);
        // MULT is still selected, so this doubles again: the third file holds four times the
        // input.
        w.AddOneFilterStep();
        preview();
        save("third.csv", true);
        QTest::mouseClick(f, Qt::LeftButton, Qt::NoModifier, QPoint(750 - 135, 580 - 12));  // Close
    });
    EXPECT_EQ(w.ShowDialog(), 0);
    EXPECT_TRUE(w.saved);
    setgettextfunc(previous);
    // Read as binary, so the comparison covers the line ends as well.
    const auto slurp = [&](const char* name) {
        std::ifstream in(dir + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(slurp("first.csv"),
              "ID,Description,a,b,c\nG1,x,0.0000001234,0.00003457,0.00007\nG2,y,0.0000025,NA,0.0000602\n");
    // Rounding happens only in the written text: 3.4567e-5 is saved as 0.00003457, yet its double
    // is 0.00006913, from 6.9134e-5, and not 0.00006914. Trailing zeros are dropped and NA passes
    // through unchanged.
    EXPECT_EQ(slurp("second.csv"),
              "ID,Description,a,b,c\nG1,x,0.0000002468,0.00006913,0.00014\nG2,y,0.000005,NA,0.0001204\n");
    EXPECT_EQ(slurp("third.csv"),
              "ID,Description,a,b,c\nG1,x,0.0000004936,0.0001383,0.00028\nG2,y,0.00001,NA,0.0002408\n");
    setstockpictures(nullptr);
    setgrservices(nullptr);
    setgrframemaker(nullptr);
    std::filesystem::remove_all(dir);
}
