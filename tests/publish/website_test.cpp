/*
 * Checks the pages from the bottom up: colours and escaping first, then single table rows and
 * their sorting, then whole sites written to a folder and searched as text. The site tests start
 * from the fixture's data, change options or colours where needed, and record what the writer asks
 * of the host and of the picture and browser services. The odd or eve row parity is kept between
 * calls, so a test that names a row's parity sets it before the first row.
 */
#include "publish/websitetext.h"
#include "sitefixture.h"

#include "engine/callbacks.h"
#include "support/testhost.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;
using namespace publish;

using namespace sitefixture;

// Red sits in the low byte, so the bytes turn round on the way to HTML: 0x0A0B0C becomes 0c0b0a.
TEST(WebsiteText, ColoursAsThePagesWriteThem)
{
    EXPECT_EQ(BHColor2Html(255), "ff0000");
    EXPECT_EQ(BHColor2Html(0x7F0000), "00007f");
    EXPECT_EQ(BHColor2Html(0x0A0B0C), "0c0b0a");
    EXPECT_TRUE(IsColorDark(0x555555));
    EXPECT_TRUE(IsColorDark(255));
    EXPECT_FALSE(IsColorDark(0xFFFF00));
    EXPECT_TRUE(IsColorDark(95 | 95 << 8 | 95 << 16));
    EXPECT_FALSE(IsColorDark(96 | 96 << 8 | 96 << 16));
    EXPECT_EQ(BHColor2Html(PastelizeColor(0, 232, 255)), "ffffff");
    EXPECT_EQ(BHColor2Html(PastelizeColor(255, 232, 255)), "ffe8e8");
    // The largest channel goes to the upper bound and zero to the lower. Here red is 200 and green
    // 100, half of it, so green becomes 232 + 11 = 243, which is f3.
    EXPECT_EQ(BHColor2Html(PastelizeColor(0x0064C8, 232, 255)), "fff3e8");
    EXPECT_EQ(BHColor2Html(PastelizeColor(0, 224, 248)), "f8f8f8");
}

TEST(WebsiteText, EscapesForHtmlAndScript)
{
    EXPECT_EQ(htmltext("<a href=\"x\">&'"), "&lt;a href=&quot;x&quot;&gt;&amp;&#39;");
    EXPECT_EQ(htmltext("caf\xc3\xa9"), "caf&#233;");   // UTF-8
    // The byte e9 alone is not valid UTF-8 and is read as Latin-1, giving the same character 233.
    EXPECT_EQ(htmltext("caf\xe9"), "caf&#233;");       // Latin-1
    EXPECT_EQ(htmltext("\xe2\x80\xa8"), "&#8232;");
    std::string js;
    // An HTML parser ends a script at its closing tag even inside a string, so the angle brackets
    // must go out as unicode escapes.
    appendjsstring(js, "a\"b\\c\n</script>&\xe2\x80\xa8\xe2\x80\xa9");
    EXPECT_EQ(js, "a\\\"b\\\\c\\n\\u003c/script\\u003e\\u0026\\u2028\\u2029");
}

TEST(WebsiteRows, FitCellsAndNumbers)
{
    // The id of the fit cell is the tenth the fit falls in, with 1.0 kept in the last one. 0.9f is
    // stored as about 0.89999998 and so falls in p8. A negative fit blanks both the fit and the
    // closest cluster.
    struct Case {
        float fit;
        const char* expect;
    } cases[] = {{0.95f, "<td id=\"p9\">95.00 %</td>"}, {0.0f, "<td id=\"p0\">0.00 %</td>"},
                 {0.1f, "<td id=\"p1\">"},             {0.9f, "<td id=\"p8\">"},
                 {1.0f, "<td id=\"p9\">100.00 %</td>"}, {-0.2f, "<td id=\"odd\">&nbsp;</td><td id=\"odd\">&nbsp;</td>"}};
    for (const Case& c : cases) {
        setrowparity(0);
        TableCell cell;
        // Numbers show three significant digits: 1234567 becomes 1.23e+06, while 0.000123 is still
        // written out.
        FillTableCell(&cell, 0, "n", nullptr, 0.000123f, 1234567.f, c.fit, "Cluster 3", 3);
        std::string row;
        AddOneGeneLine(row, cell, 100);
        EXPECT_NE(row.find(c.expect), std::string::npos) << c.fit << ": " << row;
        EXPECT_NE(row.find(">0.000123<"), std::string::npos);
        EXPECT_NE(row.find(">1.23e+06<"), std::string::npos);
        if (c.fit >= 0) {
            EXPECT_NE(row.find("<td id=\"C3\">Cluster 3</td>"), std::string::npos);
        }
    }
    TableCell un;
    // The closest number equals the unclassified number passed with the row, 100, which gives the
    // id UN instead of C and a number.
    FillTableCell(&un, 0, nullptr, nullptr, 1, 1, 0.5f, "Unclassified", 100);
    std::string row;
    AddOneGeneLine(row, un, 100);
    EXPECT_NE(row.find("<td id=\"UN\">Unclassified</td>"), std::string::npos);
}

TEST(WebsiteRows, SortsAsTheGeneTable)
{
    std::vector<TableCell> cells(4);
    FillTableCell(&cells[0], 0, "b", nullptr, 3, 0, 0, "Cluster 2", 2);
    FillTableCell(&cells[1], 1, nullptr, nullptr, 1, 0, 0, "Cluster 10", 10);
    FillTableCell(&cells[2], 2, "a", nullptr, 2, 0, 0, nullptr, 0);
    FillTableCell(&cells[3], 3, "a", nullptr, 2, 0, 0, "Cluster 10", 10);
    // Sorts a fresh copy for each column, so ties show member order and not the result of an
    // earlier sort. The string lists the positions, one digit each.
    const auto order = [&](int column) {
        auto copy = cells;
        sortcells(copy, column);
        std::string s;
        for (auto& c : copy)
            s += char('0' + c.position);
        return s;
    };
    EXPECT_EQ(order(0), "1230");  // absent first, equal names keep member order
    EXPECT_EQ(order(5), "2130");  // "Cluster 10" before "Cluster 2"
    EXPECT_EQ(order(2), "1230");
    EXPECT_EQ(order(6), "0123");  // "Col. Scheme": member order
    EXPECT_EQ(order(-1), "0123");
}

TEST_F(SiteFixture, WritesTheWholeSite)
{
    host.yesnoanswers = {1};
    std::vector<std::string> pictures, opened;
    SiteServices services;
    // Both picture services write a stub file, so that the exists checks below show the paths they
    // were given.
    services.profilepicture = [&](int, const std::string& p) { pictures.push_back(p); std::ofstream(p) << "jpg"; };
    services.thumbnail = [&](int, const std::string& p) { pictures.push_back(p); std::ofstream(p) << "jpg"; };
    services.open = [&](const std::string& p) { opened.push_back(p); };
    ASSERT_TRUE(writesite(data, options, dir.string() + "/", services));
    for (const char* f : {"index.html", "notes.html"})
        EXPECT_TRUE(fs::exists(dir / f)) << f;
    for (int i = 0; i < 7; ++i) {
        EXPECT_TRUE(fs::exists(dir / ("cluster" + std::to_string(i) + ".html")));
        EXPECT_TRUE(fs::exists(dir / "GRPPictures" / ("Grp" + std::to_string(i) + ".jpg")));
        EXPECT_TRUE(fs::exists(dir / "GRPPictures" / ("SmGrp" + std::to_string(i) + ".jpg")));
    }
    // Seven groups, the unclassified one included, with a large and a small picture each.
    EXPECT_EQ(pictures.size(), 14u);
    const std::string index = readfile(dir / "index.html");
    EXPECT_EQ(count(index, ">View</a>"), 7u);
    EXPECT_NE(index.find(">Cluster 0<"), std::string::npos);
    EXPECT_NE(index.find(">A&lt;B<"), std::string::npos);
    EXPECT_EQ(index.find("A<B"), std::string::npos);
    EXPECT_NE(index.find("<td bgcolor=\"#ffffff\">&nbsp;</td>"), std::string::npos);  // the one-gene cluster
    EXPECT_NE(index.find("<td><div align=\"center\">Unclassified</div></td>\n    <td><div align=\"center\">1"
                         "</div></td>\n    <td bgcolor=\"#ff0000\">"),
              std::string::npos);
    EXPECT_EQ(count(index, "height=\"90\" bgcolor=\"#ffffff\""), 3u);
    EXPECT_NE(index.find("bgcolor=\"#ffe8e8\"><div align=\"center\"><a href=\"cluster6.html\">"), std::string::npos);
    EXPECT_NE(index.find("&nbsp;5.3.2 test</font>"), std::string::npos);
    // A dot doesn't match a line break here, so the pattern fixes which line the date stands on.
    EXPECT_TRUE(std::regex_search(index, std::regex("HTML generated.*\n.*&nbsp;[A-Z][a-z][a-z] .*\n</font>")));
    EXPECT_NE(index.find("href=\"index3D.html\""), std::string::npos);
    EXPECT_NE(index.find("href=\"notes.html\""), std::string::npos);

    const std::string notes = readfile(dir / "notes.html");
    // Line breaks in the notes become br tags and their markup goes out as it is, unlike names and
    // descriptions, which are escaped.
    EXPECT_NE(notes.find("one<br>\n<b>two</b><br>\nthree<br>\n</body>"), std::string::npos);

    const std::string page1 = readfile(dir / "cluster0.html");
    EXPECT_EQ(count(page1, "<tr><td id="), 2u);
    EXPECT_NE(page1.find("&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(page1.find("say &quot;hi&quot; &amp; &lt;b&gt;bye&lt;/b&gt;"), std::string::npos);
    EXPECT_EQ(page1.find("<b>bye"), std::string::npos);
    EXPECT_EQ(page1.find("<script>alert"), std::string::npos);
    EXPECT_EQ(readfile(dir / "cluster6.html").find("<title>Unclassified</title>") != std::string::npos, true);

    // Save mode asks once, after the last page.
    ASSERT_EQ(host.asked.size(), 1u);
    EXPECT_EQ(host.asked[0].kind, "yesno");
    EXPECT_EQ(host.asked[0].text, "Display html files in your browser ?");
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(SiteFixture, PreviewNeverAsksAndParityRunsOn)
{
    // Without save the browser opens at once, with no question.
    options.save = false;
    options.pictures = options.indexpictures = false;
    int opened = 0;
    SiteServices services;
    services.open = [&](const std::string&) { ++opened; };
    setrowparity(0);
    ASSERT_TRUE(writesite(data, options, dir.string() + "/", services));
    EXPECT_TRUE(host.asked.empty());
    EXPECT_EQ(opened, 1);
    // Cluster 3 has one row: cluster 4 starts with eve. Rows before: 2+2+2 odd..eve.
    const std::string page4 = readfile(dir / "cluster4.html");
    EXPECT_NE(page4.find("<tr><td id=\"eve\">"), std::string::npos);
    EXPECT_EQ(page4.find("<tr><td id=\"odd\">"), std::string::npos);
    EXPECT_EQ(readfile(dir / "index.html").find("SmGrp"), std::string::npos);
}

TEST_F(SiteFixture, BlackClusterRowsAndInvertedOrder)
{
    data.clusters[0].colour = 0;
    data.inverted = true;
    ASSERT_TRUE(GenerateGroup(data, options, 0, dir.string() + "/"));
    const std::string page = readfile(dir / "cluster0.html");
    // The same two colours that PastelizeColor gives for black: between 232 and 255, and between
    // 224 and 248.
    EXPECT_NE(page.find("TD#odd {font-size: x-small;background-color: #ffffff;}"), std::string::npos);
    EXPECT_NE(page.find("TD#eve {font-size: x-small;background-color: #f8f8f8;}"), std::string::npos);
    EXPECT_LT(page.find(">&lt;script"), page.find(">g0<"));
}

TEST_F(SiteFixture, FailuresGoOn)
{
    SiteServices services;
    // GRPPictures is a file: the message once per kind of picture, pages still written.
    std::ofstream(dir / "GRPPictures") << "x";
    // A folder of that name makes opening the page fail whatever rights the user has.
    fs::create_directories(dir / "cluster2.html");  // that page cannot be written
    options.save = false;
    ASSERT_TRUE(writesite(data, options, dir.string() + "/", services));
    int cant = 0, open = 0;
    for (auto& a : host.asked) {
        // rfind from position 0 can match only at the start, so this counts messages by their
        // prefix.
        cant += a.text.rfind("Can't create", 0) == 0;
        open += a.text.rfind("Can't open", 0) == 0;
    }
    EXPECT_EQ(cant, 2);
    EXPECT_EQ(open, 1);
    EXPECT_TRUE(fs::exists(dir / "cluster6.html"));

    // index.html unwritable: nothing after it.
    fs::remove_all(dir);
    fs::create_directories(dir / "index.html");
    options.pictures = options.indexpictures = false;
    host.asked.clear();
    // A failed cluster page is passed over, but a failed index ends the run with false.
    EXPECT_FALSE(writesite(data, options, dir.string() + "/", services));
    EXPECT_FALSE(fs::exists(dir / "notes.html"));
    EXPECT_FALSE(fs::exists(dir / "cluster0.html"));
    ASSERT_EQ(host.asked.size(), 1u);
    EXPECT_EQ(host.asked[0].text, "Can't open " + (dir / "index.html").string() + " for writing.");
}
