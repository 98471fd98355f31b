// The published pages in a real browser engine: no script error, every
// local link present, the viewer drawn, and no element the pages did not
// write themselves. Skips without chromium.
#include "publish/page3d.h"
#include "sitefixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <set>

using namespace sitefixture;

namespace {

// Writes a whole site and a 3-D page into a scratch directory, opens pages in headless Chromium
// and inspects the document as it stands after the scripts ran. The fixture finds the browser and
// makes the pages before each test; dom runs the browser through the shell and returns the
// resulting markup with the log, and checklinks resolves the links in that markup against the
// directory. The viewer reports its state and counts as attributes of its canvas, which is how the
// tests see what was drawn. Hostile gene names and titles are planted in the data to show that
// they stay text.
std::string chromium()
{
    for (const char* name : {"chromium", "chromium-browser"}) {
        const char* path = std::getenv("PATH");
        std::stringstream dirs(path ? path : "/usr/bin");
        std::string d;
        while (std::getline(dirs, d, ':'))
            if (!d.empty() && fs::exists(fs::path(d) / name))
                return (fs::path(d) / name).string();
    }
    return {};
}

// A single-quoted shell word cannot hold a single quote, so each one closes the word, adds an
// escaped quote and opens it again: it's becomes 'it'\''s'. This keeps blanks in paths, as in the
// viewer's directory, from splitting the command.
std::string quote(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Turns %20 back into a blank so that a link can be compared with a file name. A percent sign with
// fewer than two characters after it is copied as it is; two characters that are not hexadecimal
// make stoi throw.
std::string urldecode(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] == '%' && i + 2 < s.size()) {
            out += char(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    return out;
}

struct BrowserSite : SiteFixture {
    std::string browser = chromium();
    // Filled in by SetUp with three points, one facet and names that try to break out of the page:
    // a closing script tag, escaped quotes, an image tag with a handler, and the bytes of U+2028,
    // which older JavaScript took for a line end inside a string literal.
    std::string scene;

    void SetUp() override
    {
        SiteFixture::SetUp();
        // Skipping in SetUp also keeps the test body from running. The base SetUp has to come
        // first in either case, since it prepares what the fixture works on.
        if (browser.empty())
            GTEST_SKIP() << "chromium not found: browser checks skipped";
        // The probe's gene and experiment in the 3-D model too.
        scene = "NBRCOLORS 2\nCOLOR 0 255 0 0\nCOLOR 1 0 0 255\nNBRPOINTS 3\n"
                "P 0 1.0 2.0 500.0 \"<script>alert(\\\"x\\\")</script>\" \"say \\\"hi\\\" & <b>bye</b>\"\n"
                "P 0 30.0 2.0 510.0 \"g2\" \"\xe2\x80\xa8</script>\"\nP 1 -40.0 20.0 520.0 \"g3\"\n"
                "NBRFACETS 1\nF 0 0 1 2\nNBRLABELS 1\nA 0 1.00 \"z\"\nA 1 1.00 \"y\"\n"
                "A 2 1.00 \"<img src=x onerror=alert(1)>\"\nMIN -1.00\n";
        const std::string preview = std::string(KV_SOURCE_DIR) + "/app/PreviewHTML/";
        fs::copy(preview + "Images", dir / "Images");
        Page3DFields f;
        f.geneids = f.annotations = true;
        f.pagetitle = "<img src=x onerror=alert(1)>";
        ASSERT_TRUE(savepage3d((dir / "index3D.html").string(), f, Page3DView{true, 1500, 0.3f, 0.2f},
                               page3dmodel(f, scene), true, preview + "Java Classes/KSJava3DViewer/"));
        ASSERT_TRUE(writesite(data, options, dir.string() + "/", SiteServices{}));
        // Pictures are made by the windows; stand-ins so that the links can be checked.
        for (int i = 0; i < data.count(); ++i)
            for (const char* kind : {"Grp", "SmGrp"})
                std::ofstream(dir / "GRPPictures" / (kind + std::to_string(i) + ".jpg")) << "x";
    }

    // The page's DOM after its load handlers ran; errors logged go to err.
    std::string dom(const std::string& page, std::string& err)
    {
        // Markup and log go to separate files, because the log would otherwise mix with the page
        // text. The browser gets a profile of its own inside the test's directory, so a user's
        // running browser and settings play no part.
        const fs::path out = dir / "dom.txt", log = dir / "log.txt";
        const std::string cmd = quote(browser) + " --headless --no-sandbox --disable-gpu --user-data-dir=" +
                                quote((dir / "profile").string()) + " --enable-logging=stderr --dump-dom " +
                                quote("file://" + (dir / page).string()) + " >" + quote(out.string()) + " 2>" +
                                quote(log.string());
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        err = readfile(log);
        std::string text = readfile(out);
        fs::remove(out);
        fs::remove(log);
        return text;
    }

    void checklinks(const std::string& text, const std::string& page)
    {
        // The browser writes attributes back in double quotes whatever the source used, so one
        // pattern is enough. Targets are looked up relative to the site's directory, which suits
        // pages at its top level; web addresses, empty targets and fragments are passed over.
        static const std::regex link("(?:href|src)=\"([^\"]*)\"");
        for (std::sregex_iterator it(text.begin(), text.end(), link), end; it != end; ++it) {
            const std::string target = (*it)[1];
            if (target.rfind("http", 0) == 0 || target.empty() || target[0] == '#')
                continue;
            EXPECT_TRUE(fs::exists(dir / urldecode(target))) << page << ": " << target;
        }
    }
};

} // namespace

TEST_F(BrowserSite, PagesLoadCleanly)
{
    for (const char* page : {"index.html", "cluster0.html", "cluster6.html", "notes.html", "index3D.html"}) {
        std::string err;
        const std::string text = dom(page, err);
        ASSERT_FALSE(text.empty()) << page;
        EXPECT_EQ(err.find("Uncaught"), std::string::npos) << page << ": " << err;
        checklinks(text, page);
        // Only the pages' own elements: the probes show as text.
        EXPECT_EQ(text.find("<img src=\"x\""), std::string::npos) << page;
        EXPECT_EQ(text.find("<b>bye"), std::string::npos) << page;
        // The earlier checks look for elements made from the probes, in the form the browser would
        // write them back. This one compares with the file on disk, so a script element added
        // while the page ran would raise the count.
        EXPECT_EQ(count(text, "<script"), count(readfile(dir / page), "<script")) << page;
    }
    std::string err;
    EXPECT_EQ(count(dom("index.html", err), ">View</a>"), 7u);
    const std::string page0 = dom("cluster0.html", err);
    EXPECT_EQ(count(page0, "<tr><td id="), data.clusters[0].cells.size());
    // In text the browser writes angle brackets back as entities but leaves double quotes alone,
    // hence the mixed form expected here.
    EXPECT_NE(page0.find("&lt;script&gt;alert(\"x\")&lt;/script&gt;"), std::string::npos);
}

TEST_F(BrowserSite, ViewerDrawsTheModel)
{
    std::string err;
    const std::string text = dom("index3D.html", err);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(text, m, std::regex("<canvas[^>]*>"))) << text;
    const std::string canvas = m[0];
    EXPECT_NE(canvas.find("data-state=\"ready\""), std::string::npos) << canvas;
    // The expected number is counted from the model file itself. A point line is recognised by the
    // line break before it, and moving one character past each hit is enough to find the next.
    const std::string model = readfile(dir / "Java Classes" / "mydata");
    size_t points = 0;
    for (size_t at = 0; (at = model.find("\nP ", at)) != std::string::npos; ++at)
        ++points;
    EXPECT_NE(canvas.find("data-points=\"" + std::to_string(points) + "\""), std::string::npos) << canvas;
    EXPECT_NE(canvas.find("data-facets=\"1\""), std::string::npos) << canvas;
}

TEST_F(BrowserSite, UnreadableModelSaysSo)
{
    std::string page = readfile(dir / "index3D.html");
    const size_t from = page.find("var viewer3dmodel");
    ASSERT_NE(from, std::string::npos);
    const size_t to = page.find(";\n</script>", from);
    // The cut runs from the variable's name through the semicolon at to, hence the added 1, and
    // leaves the closing script tag in place. The new model has letters where coordinates belong.
    page.replace(from, to + 1 - from, "var viewer3dmodel = \"P 0 x y z\\n\";");
    std::ofstream(dir / "broken.html") << page;
    std::string err;
    const std::string text = dom("broken.html", err);
    EXPECT_NE(text.find("data-state=\"error\""), std::string::npos) << text;
    EXPECT_NE(text.find("cannot be read"), std::string::npos);
}

TEST_F(BrowserSite, ViewerDrawsAClassMarkingModel)
{
    // The class-marking view's scene: axes first, a target ring and a legend.
    const std::string cm = "MIN -3.00\nA 0 3.00 \"G2 [C1]\"\nA 1 3.00 \"G1 [C0]\"\nA 2 3.00 \"G0 [C0]\"\n"
                           "NBRCOLORS 2\nCOLOR 0 255 0 0\nCOLOR 1 0 0 255\nNBRPOINTS 4\nNBRLABELS 0\nNBRFACETS 0\n"
                           "P 0 -193.3 96.7 800.0 \"e0\"\nP 0 -96.7 0.0 896.7 \"e1\"\nPTAR 2 0\n"
                           "P 1 96.7 -96.7 703.3 \"e2\"\nP 1 193.3 96.7 993.3 \"<b>e3</b>\"\n"
                           "NBRFACETS 2\nF 0 0 1 2\nF 1 1 2 3\nSTATICLABELS 2\nSL 0 \"C0\"\nSL 1 \"C1\"\n";
    Page3DFields f;
    f.geneids = true;
    const std::string preview = std::string(KV_SOURCE_DIR) + "/app/PreviewHTML/";
    ASSERT_TRUE(savepage3d((dir / "cm3d.htm").string(), f, Page3DView{false, 600, 3.14f, 0.0f},
                           page3dmodel(f, cm, true), false, preview + "Java Classes/KSJava3DViewer/"));
    std::string err;
    const std::string text = dom("cm3d.htm", err);
    EXPECT_EQ(err.find("Uncaught"), std::string::npos) << err;
    checklinks(text, "cm3d.htm");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(text, m, std::regex("<canvas[^>]*>"))) << text;
    const std::string canvas = m[0];
    EXPECT_NE(canvas.find("data-state=\"ready\""), std::string::npos) << canvas;
    // Four P lines make four points; the PTAR ring between them is not counted. The facet count of
    // 2 comes from the later NBRFACETS line, after the earlier one announced 0.
    EXPECT_NE(canvas.find("data-points=\"4\""), std::string::npos) << canvas;
    EXPECT_NE(canvas.find("data-facets=\"2\""), std::string::npos) << canvas;
    EXPECT_EQ(text.find("<b>e3"), std::string::npos);
}

// A dark cluster colour on the viewer's black background: the label's light
// outline is what makes it readable. The same scene with and without the
// label: only the label adds light pixels, and its fill keeps the cluster's colour.
TEST_F(BrowserSite, ClusterLabelsHaveALightOutline)
{
    // Colour 0 is (0, 0, 110): blue above 50 with red and green below 30, so it counts as blue in
    // the probe and never as light. The points use it too, which is why the tests compare two
    // pictures.
    const std::string points = "NBRCOLORS 1\nCOLOR 0 0 0 110\nNBRPOINTS 3\nP 0 -100.0 -100.0 500.0\n"
                               "P 0 100.0 100.0 500.0\nP 0 0.0 0.0 520.0\n";
    const std::string label = "NBRLABELS 1\nL 0 0.0 0.0 500.0 40.0 -40.0 500.0 \"Cluster 1\"\n";
    // Counts the canvas's light and dark blue pixels once the viewer has drawn.
    const std::string probe =
        "<script>window.addEventListener(\"load\", function () {\n"
        "  var c = document.getElementById(\"viewer3d\");\n"
        "  var d = c.getContext(\"2d\").getImageData(0, 0, c.width, c.height).data, light = 0, blue = 0;\n"
        "  for (var i = 0; i < d.length; i += 4) {\n"
        "    if (d[i] > 150 && d[i + 1] > 150 && d[i + 2] > 150) light++;\n"
        "    else if (d[i + 2] > 50 && d[i] < 30 && d[i + 1] < 30) blue++;\n"
        "  }\n"
        "  c.setAttribute(\"data-light\", light); c.setAttribute(\"data-blue\", blue);\n"
        "});</script>\n</BODY>";
    const std::string preview = std::string(KV_SOURCE_DIR) + "/app/PreviewHTML/";
    auto counts = [&](const std::string& name, const std::string& scene) {
        Page3DFields f;
        f.animate = false;
        EXPECT_TRUE(savepage3d((dir / name).string(), f, Page3DView{false, 0, 0.0f, 0.0f}, page3dmodel(f, scene),
                               false, preview + "Java Classes/KSJava3DViewer/"));
        std::string page = readfile(dir / name);
        const size_t end = page.rfind("</BODY>");
        EXPECT_NE(end, std::string::npos);
        // The probe ends with its own closing body tag, so it replaces the 7 characters of the old
        // one. Standing last in the page, its load listener is registered after those of the
        // scripts above it and therefore runs after them.
        page.replace(end, 7, probe);
        std::ofstream(dir / name) << page;
        std::string err;
        const std::string text = dom(name, err);
        std::smatch m;
        EXPECT_TRUE(std::regex_search(text, m, std::regex("data-light=\"(\\d+)\" data-blue=\"(\\d+)\""))) << text;
        return m.empty() ? std::pair{-1, -1} : std::pair{std::stoi(m[1]), std::stoi(m[2])};
    };
    const auto [lightwithout, bluewithout] = counts("nolabel.htm", points + "NBRLABELS 0\n");
    const auto [lightwith, bluewith] = counts("label.htm", points + label);
    // A page without counts yields -1. Without this check a missing first count could pass: 40
    // light pixels with the label minus -1 makes 41, which is over the limit.
    ASSERT_GE(lightwithout, 0);
    EXPECT_GT(lightwith - lightwithout, 40) << "the outline";
    EXPECT_GT(bluewith - bluewithout, 20) << "the label in its cluster's colour";
}
