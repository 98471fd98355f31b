// A table taken from the clipboard, after the instructions shown first.
#include "clusterfixture.h"
#include "dialogtesthost.h"
#include "engine/callbacks.h"
#include "views/clusterwindow.h"

#include <cstdlib>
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
