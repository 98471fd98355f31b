/*
 * Checks the 3-D web page from its fields to the files on disk. The first two tests work on text
 * alone: which sizes and file names are accepted, which header lines the model gets and how the
 * view appears in the HTML. The others use a fixture with a temporary folder and a host that
 * records messages, and they save or preview pages there. A save needs the model and its folders
 * before the page, so the failure cases block those steps and then look at the message.
 */
#include "publish/page3d.h"
#include "publish/website.h"

#include "support/testhost.h"
#include "support/textfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace publish;

namespace {


// A small model written by hand, whose point and facet counts agree with the P and F lines that
// follow. The first point has an escaped quote in its name and an escaped backslash in its second
// text.
const char* const scene = "NBRCOLORS 2\nCOLOR 0 255 0 0\nCOLOR 1 0 0 255\nNBRPOINTS 4\n"
                          "P 0 1.0 2.0 500.0 \"g\\\"1\" \"d\\\\1\"\nP 0 30.0 2.0 510.0 \"g2\"\n"
                          "P 1 -40.0 20.0 520.0 \"g3\"\nP -1 5.0 -30.0 490.0 \"g4\"\n"
                          "NBRFACETS 2\nF 0 0 1 2\nF 1 0 -1 3\n"
                          "NBRLABELS 2\nA 0 1.00 \"z\"\nA 1 1.00 \"y\"\nA 2 1.00 \"x\"\nMIN -1.00\n"
                          "L 0 1.0 2.0 500.0 1.4 2.8 300.0 \"Size 2\"\n";

struct Page3DFixture : ::testing::Test {
    ScopedTestHost host;
    fs::path dir = fs::temp_directory_path() / ("kvpage3d-" + std::to_string(::getpid()));
    void SetUp() override
    {
        // Removes what an aborted run may have left, so that the checks for missing files start
        // from an empty folder.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
};

} // namespace

// Both ends of the range 350 to 2000 are accepted. The data file must be a bare name, since it is
// created inside the page's "Java Classes" folder, so a slash or ".." is refused.
TEST(Page3D, ValidFields)
{
    struct Case {
        const char* size;
        const char* file;
        bool valid;
    } cases[] = {{"349", "mydata", false}, {"2001", "mydata", false}, {"", "mydata", false},
                 {"350", "mydata", true},  {"2000", "mydata", true},  {"600", "", false},
                 {"600", "a/b", false},    {"600", "..", false}};
    for (const Case& c : cases) {
        Page3DFields f;
        f.size = c.size;
        f.datafile = c.file;
        EXPECT_EQ(page3dvalid(f), c.valid) << c.size << " " << c.file;
    }
}

TEST(Page3D, ModelAndPageText)
{
    Page3DFields f;
    f.geneids = f.annotations = true;
    EXPECT_EQ(page3dmodel(f, "X"), "INCLUDEIDS\nINCLUDEANNOT\nX");
    // With the third argument true the annotations line is left out even though the field is set.
    EXPECT_EQ(page3dmodel(f, "X", true), "INCLUDEIDS\nX");
    // The annotations field is still true here, but without the gene ids its header line goes as
    // well.
    f.geneids = false;
    EXPECT_EQ(page3dmodel(f, "X"), "X");

    f.animate = false;
    // The angles are written with two decimals, so -1.234 becomes -1.23 in the page. The table is
    // 10 wider than the canvas of 600.
    Page3DView view{false, 1500, 0.5f, -1.234f};
    const std::string page = page3dhtml(f, view, "P 0 1 2 3 \"</script><b>\"\n", false);
    EXPECT_NE(page.find("<table width=\"610\""), std::string::npos);
    EXPECT_NE(page.find("<canvas id=\"viewer3d\" width=\"600\" height=\"700\" data-model=\"mydata\" "
                        "data-hulls=\"NO\" data-dscreen=\"1500.00\" data-teta1=\"0.50\" data-teta2=\"-1.23\">"),
              std::string::npos);
    EXPECT_EQ(page.find("data-autostart"), std::string::npos);
    // The model text is embedded in the page, where a literal closing script tag would end the
    // script element early. It must therefore not appear unchanged.
    EXPECT_EQ(page.find("</script><b>"), std::string::npos);
    EXPECT_EQ(page.find("MM_swapImage"), std::string::npos);
    f.animate = true;
    EXPECT_NE(page3dhtml(f, view, "", true).find("data-autostart=\"50\""), std::string::npos);
    EXPECT_NE(page3dhtml(f, view, "", true).find("MM_swapImage('Image3'"), std::string::npos);
}

TEST_F(Page3DFixture, SaveWritesModelPageAndViewer)
{
    Page3DFields f;
    f.geneids = true;
    const std::string viewer = std::string(KV_SOURCE_DIR) + "/app/PreviewHTML/Java Classes/KSJava3DViewer/";
    ASSERT_TRUE(savepage3d((dir / "index3D.html").string(), f, Page3DView{}, page3dmodel(f, scene), true, viewer));
    EXPECT_EQ(kvtest::readtext(dir / "Java Classes" / "mydata").rfind("INCLUDEIDS\nNBRCOLORS", 0), 0u);
    EXPECT_TRUE(fs::exists(dir / "Java Classes" / "KSJava3DViewer" / "viewer3d.js"));
    EXPECT_TRUE(host.asked.empty());

    // No copy: the folders are made, the viewer is not.
    fs::remove_all(dir / "Java Classes");
    ASSERT_TRUE(savepage3d((dir / "index3D.html").string(), f, Page3DView{}, scene, true, ""));
    EXPECT_FALSE(fs::exists(dir / "Java Classes" / "KSJava3DViewer" / "viewer3d.js"));

    // The model cannot be written: the message names it, the page is not written.
    fs::remove_all(dir);
    fs::create_directories(dir / "Java Classes" / "KSJava3DViewer");
    // A folder that already has the model's name makes opening the file for writing fail, while
    // the folders around it are in order.
    fs::create_directories(dir / "Java Classes" / "mydata");
    EXPECT_FALSE(savepage3d((dir / "index3D.html").string(), f, Page3DView{}, scene, true, ""));
    EXPECT_FALSE(fs::exists(dir / "index3D.html"));
    ASSERT_EQ(host.asked.size(), 1u);
    EXPECT_EQ(host.asked[0].text, "Can't open " + (dir / "Java Classes" / "mydata").string() + " for writing.");

    // The viewer folder cannot be made.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // A plain file takes the place of the folder, so nothing can be created below it. The
    // temporary stream closes at the end of the statement, so the file exists before the save.
    std::ofstream(dir / "Java Classes") << "x";
    host.asked.clear();
    EXPECT_FALSE(savepage3d((dir / "index3D.html").string(), f, Page3DView{}, scene, true, viewer));
    ASSERT_EQ(host.asked.size(), 1u);
    EXPECT_EQ(host.asked[0].text.rfind("Can't create ", 0), 0u);
}

TEST_F(Page3DFixture, TheEleventhPreviewReusesTheFirstName)
{
    fs::create_directories(dir / "Java Classes");
    Page3DFields f;
    // The counter outlives a single preview and is shared within the process, so it is reset to
    // make the first name end in 0. Ten names follow, 0 to 9, and the preview at k = 10 starts
    // over.
    htmlcount() = 0;
    std::string first, eleventh;
    for (int k = 0; k < 11; ++k) {
        const std::string page = previewpage3d(dir.string() + "/", f, Page3DView{}, scene, false);
        if (k == 0)
            first = page;
        if (k == 10)
            eleventh = page;
    }
    EXPECT_EQ(first, dir.string() + "/temphtml0.htm");
    EXPECT_EQ(eleventh, first);
}
