// A table taken from the clipboard, after the instructions shown first.
#include "clusterfixture.h"
#include "dialogtesthost.h"
#include "engine/callbacks.h"
#include "views/clusterwindow.h"

#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace {

class Clipboard : public ClusterTest {
protected:
    // The instructions dialog is answered from a script: Return goes on.
    Clipboard()
    {
        const char* tmp = getenv("TMPDIR");
        savedtmp = tmp ? std::optional<std::string>(tmp) : std::nullopt;
        setenv("TMPDIR", dir.c_str(), 1);
        platform.host = &dialogs;
        host.dialoghost = &dialogs;
        selectgrdevice(0);
    }
    ~Clipboard() override
    {
        if (savedtmp)
            setenv("TMPDIR", savedtmp->c_str(), 1);
        else
            unsetenv("TMPDIR");
        host.dialoghost = nullptr;
    }
    const char* getdatafromclipboard(int key = 13)
    {
        platform.key(key);
        return ::getdatafromclipboard();
    }

    std::optional<std::string> savedtmp;
    ScriptedDialogPlatform platform;
    DialogHost dialogs{platform};
    DialogLink link;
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

// A table whose cells do not tell its decimal mark is asked about as the
// import wizard asks, once the instructions are answered and before anything
// is read; Cancel reads nothing and says nothing more.
TEST_F(Clipboard, ATableThatCannotTellItsDecimalMarkIsAsked)
{
    boot();
    // Values of three decimals with one slip "1,5": no mark reads them all.
    const std::string table = "Gene\tDesc\tA\tB\tC\ng1\tfirst\t1,5\t1.250\t2.375\ng2\tsecond\t4.125\t5.250\t6.375\n";
    const std::string question = "Decimal mark - The numbers do not tell the decimal mark: 1 cell reads only with a "
                                 "decimal comma (\"1,5\" is 1.5); 5 cells read both ways (\"1.250\" is 1.250 with a "
                                 "decimal point and 1250 with a decimal comma).";
    // What the temporary folder holds when the question is asked.
    struct Watch : ScopedTestHost {
        std::function<void()> asking;
        int ShowMenus(menulist list) override
        {
            asking();
            return ScopedTestHost::ShowMenus(list);
        }
    };
    const auto written = [this] {
        uintmax_t bytes = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            if (e.path().filename().string().rfind("TmpClipb", 0) == 0)
                bytes += e.file_size();
        return bytes;
    };
    const struct {
        int answer;  // 0 a decimal comma, 1 a decimal point, 2 Cancel
        std::vector<float> second;
    } cases[] = {{2, {}}, {1, {4.125f, 5.25f, 6.375f}}, {0, {4125, 5250, 6375}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        Watch watch;
        watch.dialoghost = &dialogs;
        watch.clipboard = table;
        watch.menuanswers = {c.answer};
        std::vector<uintmax_t> seen;
        watch.asking = [&] { seen.push_back(written()); };
        const char* path = getdatafromclipboard();
        EXPECT_EQ(seen, std::vector<uintmax_t>{0});
        ASSERT_EQ(watch.asked.size(), 1u);
        EXPECT_EQ(watch.asked[0].kind, "menu");
        EXPECT_EQ(watch.asked[0].text, question);
        if (c.second.empty()) {
            EXPECT_EQ(path, nullptr);
            EXPECT_EQ(written(), 0u);
            continue;
        }
        ASSERT_NE(path, nullptr) << watch.log;
        EXPECT_NE(readinstance(path), 0) << watch.log;
        ASSERT_EQ(inst().NBROBJ, 2u);
        EXPECT_EQ(std::vector<float>(objdata[1]->origdata, objdata[1]->origdata + 3), c.second);
        // The cell the answer cannot read is counted and missing.
        EXPECT_EQ(objdata[0]->origdata[0] == MISSINGVALUE, c.answer == 1);
    }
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
        {"lines of words", "Dear colleague,\nthe results are attached.\nBest wishes\n", 1,
         "Unable to decode data in clipboard. You may try the data importer."},
        {"no column of numbers", "Gene\tSymbol\tA\ng1\tTP53\tlow\ng2\tMYC\thigh\n", 1,
         "Unable to decode data in clipboard. You may try the data importer."},
        {"too long", std::string(9 * 1048576 + 10, 'x'), 1, "Data exceeds max size of 10MB."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.asked.clear();
        host.clipboard = c.clipboard;
        EXPECT_EQ(getdatafromclipboard(c.dialog ? 13 : 27), nullptr);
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
