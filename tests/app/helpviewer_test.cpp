// Every help page shows in the program's own help window, pictures and all.
#include "docsupport.h"
#include "shell/enginecalls.h"
#include "shell/vorsttextwin.h"
#include "support/guiapp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>

namespace {

using namespace kvdocs;

// Finds the window by its object name among the top-level widgets, and gives null when there is
// none. The tests ask again after each page rather than keep a pointer.
QTextBrowser* helpwindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<QTextBrowser*>(w); b && b->objectName() == QLatin1String("HelpWindow"))
            return b;
    return nullptr;
}

// The names of the pictures the shown page holds.
std::vector<QString> picturesof(QTextDocument* page)
{
    std::vector<QString> names;
    for (QTextBlock block = page->begin(); block.isValid(); block = block.next())
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            // Qt keeps an inline picture as a fragment of text whose character format is an image
            // format; its name is the address the page gives for it.
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat())
                names.push_back(format.toImageFormat().name());
        }
    return names;
}

// A document may hand back a picture as a QImage, a QPixmap or the undecoded bytes of its file.
// Whichever comes, it must give an image that is not null, so a file that exists but cannot be
// decoded fails.
bool loads(const QVariant& resource)
{
    if (resource.canConvert<QImage>() && !resource.value<QImage>().isNull())
        return true;
    if (resource.canConvert<QPixmap>() && !resource.value<QPixmap>().isNull())
        return true;
    return resource.typeId() == QMetaType::QByteArray && !QImage::fromData(resource.toByteArray()).isNull();
}

struct HelpViewerTest : ::testing::Test {
    void SetUp() override
    {
        // Qt needs its application object before any widget is made, so this call comes before the
        // shell.
        testapp();
        shell = std::make_unique<CVorstTextWin>(&testapp(), engine.get());
        // The program's folder holds the help as the build installs it: here the sources'.
        shell->apppath = (sourcedir() / "app").string() + "/";
    }
    void TearDown() override
    {
        // Removes the window so that the next test's helpwindow() cannot find this one's. Deleting
        // null does nothing, so a test that showed no page ends here as well.
        delete helpwindow();
        shell.reset();
    }
    int warnings() const
    {
        const std::string log = shell->LogText();
        int n = 0;
        // Counts over the whole log, so a test that expects a new warning compares the counts
        // before and after.
        for (size_t at = log.find("*** Warning"); at != std::string::npos; at = log.find("*** Warning", at + 1))
            ++n;
        return n;
    }
    // The comma expression calls wireanalysis() for its effect and stores true. Members are
    // initialized in the order they are declared, so the wiring is done before makeEngineDriver()
    // runs. The shell is declared last because it is given a raw pointer to the engine and must be
    // destroyed first.
    const bool wired = (wireanalysis(), true);
    std::unique_ptr<EngineDriver> engine = makeEngineDriver();
    std::unique_ptr<CVorstTextWin> shell;
};

TEST_F(HelpViewerTest, EveryPageShowsWithItsPictures)
{
    const std::vector<std::string> pages = helppages();
    ASSERT_GE(pages.size(), 30u);
    size_t pictures = 0;
    for (const std::string& page : pages) {
        SCOPED_TRACE(page);
        shell->ShowHelpPage(page.c_str());
        QTextBrowser* help = helpwindow();
        ASSERT_NE(help, nullptr);
        EXPECT_TRUE(help->isVisible());
        // Checks that the window stands at the page asked for, not at one left from the previous
        // turn of the loop.
        EXPECT_EQ(help->source().toLocalFile().toStdString(), (helpdir() / page).string());
        const std::string text = help->toPlainText().toStdString();
        EXPECT_EQ(text.find("not installed"), std::string::npos);
        EXPECT_GT(text.size(), 200u) << "a page says what its window is for";
        for (const QString& name : picturesof(help->document())) {
            ++pictures;
            EXPECT_TRUE(loads(help->document()->resource(QTextDocument::ImageResource, QUrl(name))))
                << name.toStdString();
        }
    }
    EXPECT_EQ(warnings(), 0);
    // Integer division: 31 pages would need at least 15 pictures, counted over all pages together.
    EXPECT_GE(pictures, pages.size() / 2) << "most pages show their window";
}

TEST_F(HelpViewerTest, APathLeavingTheHelpShowsTheNoticeAndOneWarning)
{
    // Seen from the help folder, the first path leads into app and the second into the source
    // root.
    for (const char* page : {"../CMakeLists.txt", "../../README.md"}) {
        const int before = warnings();
        shell->ShowHelpPage(page);
        QTextBrowser* help = helpwindow();
        ASSERT_NE(help, nullptr);
        EXPECT_NE(help->toPlainText().toStdString().find("This help page is not installed"), std::string::npos);
        // The log keeps growing through the loop, so each path must add exactly one warning to the
        // count taken just before it.
        EXPECT_EQ(warnings(), before + 1) << page;
    }
}

} // namespace
