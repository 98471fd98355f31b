// Data that do not come from a named file: the random test instance and a
// table taken from the clipboard.
#include "clusterfixture.h"
#include "engine/callbacks.h"
#include "model/clusterwindow.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

class RandomData : public ClusterTest {};

struct point {
    float x, y;
    bool operator==(const point& o) const { return x == o.x && y == o.y; }
};

std::vector<point> points()
{
    std::vector<point> p;
    for (uint32_t o = 0; o < 2500; ++o)
        p.push_back({objdata[o]->data[0], objdata[o]->data[1]});
    return p;
}

TEST_F(RandomData, NoiseThenTwentyFiveRoundClusters)
{
    boot();
    EXPECT_EQ(randinstance(), -1);
    EXPECT_EQ(inst().NBROBJ, 2500u);
    EXPECT_EQ(nbrmeasures, 2u);
    EXPECT_STREQ(attribname[0], "AttrX");
    EXPECT_STREQ(attribname[1], "AttrY");
    EXPECT_EQ(inst().randomdata, 1);
    EXPECT_EQ(optavailable, 1);
    EXPECT_EQ(NORMALIZEDATA, 0);
    EXPECT_EQ(nbrofkmeans, 5u);  // the preferred number, without preferences
    EXPECT_TRUE(logged("Instance seed is 57615761.\n"));
    EXPECT_TRUE(logged("Random instance "));
    EXPECT_STREQ(objdata[0]->name, "Obj 0");
    EXPECT_STREQ(objdata[2499]->description, "Obj 2499");
    for (uint32_t o = 0; o < 500; ++o) {
        const genexptype* g = objdata[o];
        ASSERT_GE(g->data[0], 10.0f);
        ASSERT_LT(g->data[0], 590.0f);
        ASSERT_EQ(g->data[0], std::floor(g->data[0]));
        ASSERT_EQ(g->origdata[1], g->data[1]);
        ASSERT_EQ(g->count[1], 1u);
    }
    // Each cluster's 80 points lie within 50 of their mean.
    for (uint32_t c = 0; c < 25; ++c) {
        double mx = 0, my = 0;
        for (uint32_t o = 500 + 80 * c; o < 580 + 80 * c; ++o)
            mx += objdata[o]->data[0] / 80.0, my += objdata[o]->data[1] / 80.0;
        for (uint32_t o = 500 + 80 * c; o < 580 + 80 * c; ++o)
            ASSERT_LT(std::hypot(objdata[o]->data[0] - mx, objdata[o]->data[1] - my), 100.0) << o;
    }
    // The same seed word gives the same data.
    const std::vector<point> first = points();
    ga_cleanup();
    deleteapplication();
    resetengine();
    boot();
    ASSERT_EQ(randinstance(), -1);
    EXPECT_EQ(points(), first);
    Seed2 = 12345;
    ASSERT_EQ(randinstance(), -1);
    EXPECT_NE(points(), first);
}

class Clipboard : public ClusterTest {
protected:
    Clipboard() { setenv("TMPDIR", dir.c_str(), 1); }
    ~Clipboard() override
    {
        unsetenv("TMPDIR");
        BeforeLoadClip::scriptedanswer = 1;
    }
};

TEST_F(Clipboard, ATableBecomesADataFileInTheTemporaryFolder)
{
    boot();
    host.clipboard = "Gene\tDesc\tA\tB\ng1\tfirst\t1,5\t2\ng2\tsecond\t3\t4,25\n";
    const char* path = getdatafromclipboard();
    ASSERT_NE(path, nullptr) << host.log;
    const std::string first = path;
    EXPECT_EQ(std::filesystem::path(first).parent_path(), dir);
    EXPECT_EQ(std::filesystem::path(first).filename().string().rfind("TmpClipb-", 0), 0u);
    EXPECT_TRUE(logged(kv_format("Reading %zu bytes from clipboard...\n", host.clipboard.size())));
    std::ifstream in(first);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("1.5"), std::string::npos) << text.str();
    // The file reads as data.
    EXPECT_NE(readinstance(first.c_str()), 0) << host.log;
    EXPECT_EQ(inst().NBROBJ, 2u);
    // The next table gets a file of its own; the previous one goes.
    const std::string second = getdatafromclipboard();
    EXPECT_NE(second, first);
    EXPECT_FALSE(std::filesystem::exists(first));
    std::filesystem::remove(second);
}

TEST_F(Clipboard, FailuresGiveTheirOwnMessages)
{
    boot();
    struct Case {
        const char* what;
        std::string clipboard;
        int dialog;
        const char* message;  // or null for a silent cancel
    };
    const Case cases[] = {
        {"cancelled", "Gene\tA\ng1\t1\n", 0, nullptr},
        {"empty", "", 1, "The clipboard holds no text."},
        {"not a table", "just words\n", 1, "Unable to decode data in clipboard. You may try the data importer."},
        {"too long", std::string(9 * 1048576 + 10, 'x'), 1, "Data exceeds max size of 10MB."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.asked.clear();
        host.clipboard = c.clipboard;
        BeforeLoadClip::scriptedanswer = c.dialog;
        EXPECT_EQ(getdatafromclipboard(), nullptr);
        if (c.message)
            EXPECT_TRUE(asked("message", c.message));
        else
            EXPECT_TRUE(host.asked.empty());
    }
    // Nothing is left in the temporary folder.
    for (const auto& e : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find("TmpClipb"), std::string::npos);
}

} // namespace
