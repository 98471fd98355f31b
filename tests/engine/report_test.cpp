/*
 * Calls the engine's reporting functions and checks what reaches a recording host, or standard
 * output for terminal text. Answers to dialogs are queued in the host before the call, and its
 * record of the question is read afterwards. Process-wide flags and writers changed on the way are
 * put back before the test ends, while the fatal exit runs in a child process.
 */
#include "engine/callbacks.h"
#include "engine/cinterface.h"
#include "engine/report.h"
#include "support/testhost.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

namespace {
// Keeps every call as its own entry instead of joining the text, so a test can see where one piece
// ends and with which attribute.
struct PieceHost : ScopedTestHost {
    std::vector<std::pair<uint32_t, std::string>> pieces;
    void AppendText(uint32_t attribute, const char* text) override { pieces.emplace_back(attribute, text); }
};
} // namespace

TEST(Reporting, MessagesAndQuestionsDropTheEmphasisMark)
{
    ScopedTestHost host;
    message(-1, "a%cb", EMPHASISMARK);
    host.yesnoanswers = {1};
    EXPECT_EQ(yesno("Help/Page.htm", "%cShall%c we?", EMPHASISMARK, EMPHASISMARK), 1);
    ASSERT_EQ(host.asked.size(), 2u);
    EXPECT_EQ(host.asked[0].text, "ab");
    EXPECT_EQ(host.asked[0].help, "");
    EXPECT_EQ(host.asked[1].text, "Shall we?");
    EXPECT_EQ(host.asked[1].help, "Help/Page.htm");
    EXPECT_EQ(adialogisrunning.load(), 0);
}

TEST(Reporting, LongMessagesAreKeptWhole)
{
    ScopedTestHost host;
    const std::string path(5000, 'p');
    message(-1, "Can't open %s.", path.c_str());
    EXPECT_EQ(host.asked.at(0).text, "Can't open " + path + ".");
}

TEST(Reporting, EmphasisMarksToggleLogPieces)
{
    // One mark switches emphasis on and the next switches it off: x, y and z arrive as three
    // pieces, and the mark itself is in none of them.
    const struct {
        std::string text;
        std::vector<std::pair<uint32_t, std::string>> pieces;
    } cases[] = {
        {std::string("x\xE6y\xE6z"), {{0, "x"}, {LOGEMPHASIS, "y"}, {0, "z"}}},
        {"plain", {{0, "plain"}}},
    };
    for (const auto& c : cases) {
        PieceHost host;
        muwritef(0, 0, "%s", c.text.c_str());
        EXPECT_EQ(host.pieces, c.pieces) << c.text;
    }
}

TEST(Reporting, MenuReturnsTheChosenItem)
{
    ScopedTestHost host;
    menulist m = newmenu("Title", "Sub");
    pushmenus(m, "one", "two", "three", nullptr);
    host.menuanswers = {2};
    EXPECT_EQ(menu(m), 2);
    EXPECT_EQ(host.asked.at(0).kind, "menu");
    freemenu(m);
}

TEST(Reporting, PushmenusStoresAtMostThirtyTwoItems)
{
    menulist m = newmenu("T", "");
    const char* t[40];
    std::vector<std::string> texts;
    for (int i = 0; i < 40; ++i)
        texts.push_back("item" + std::to_string(i));
    // Pointers are taken only once all the strings are in, because a growing vector moves them and
    // would leave earlier pointers dangling.
    for (int i = 0; i < 40; ++i)
        t[i] = texts[size_t(i)].c_str();
    pushmenus(m, t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8], t[9], t[10], t[11], t[12], t[13], t[14], t[15],
              t[16], t[17], t[18], t[19], t[20], t[21], t[22], t[23], t[24], t[25], t[26], t[27], t[28], t[29], t[30],
              t[31], t[32], t[33], t[34], t[35], t[36], t[37], t[38], t[39], nullptr);
    // Slots 0 and 1 come before the items, so item31, the 32nd, sits in slot 33 and the closing
    // null in slot 34; the other eight are dropped.
    EXPECT_STREQ(m[2 + 31], "item31");
    EXPECT_EQ(m[2 + 32], nullptr);
    freemenu(m);
}

TEST(Reporting, HeaderlessMenusTakeKeyTextPairs)
{
    menulist m = newhmenu();
    // Each key comes before its text, and key 0 ends the list, so the text after it is not stored.
    pushhmenus(m, 1, "a", 2, "b", 0, "ignored");
    EXPECT_EQ(m[0], nullptr);
    EXPECT_STREQ(m[2], "a");
    EXPECT_STREQ(m[3], "b");
    EXPECT_EQ(m[4], nullptr);
    freehmenu(m);
    // Room for 100 goes past the 32 that pushmenus stores: the items fill slots 2 to 101 and slot
    // 102 holds the null.
    menulist d = newmenudyn("T", "S", 100);
    for (uint16_t i = 0; i < 100; ++i)
        pushonemenu(d, i, "x");
    EXPECT_STREQ(d[101], "x");
    EXPECT_EQ(d[102], nullptr);
    freemenu(d);
}

TEST(Reporting, TerminalWriterAttributeCodes)
{
    const struct {
        int attribute;
        std::string out;
    } cases[] = {
        {0x02000000, "\033[5m\033[7mhi\033[0m\n"},
        {0x03000000, "\033[5m\033[1mhi\033[0m\n"},
        {-1, "\033[5m\033[4mhi\033[0m\n"},
        {0, "hi\033[0m\n"},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        writef(0, 0, c.attribute, 0, "%s", "hi");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out) << c.attribute;
    }
}

TEST(Reporting, FastAbortSilencesTheLog)
{
    ScopedTestHost host;
    Fastabortrequested = 1;
    cwritef(0, "lost\n");
    Fastabortrequested = 0;
    cwritef(loglevel::error, "*** Error : %s\n", "kept");
    EXPECT_EQ(host.log, "*** Error : kept\n");
}

TEST(Reporting, WorkLinesNeedTheMonitor)
{
    ScopedTestHost host;
    // A lambda passed as a plain function pointer cannot capture, so the text goes to a static,
    // cleared in case the test is repeated in one process.
    static std::string got;
    got.clear();
    auto previous = wrkwrites;
    const char monitor = monitoravailable;
    setworkwritefunc([](const char* t) { got += t; });
    setmonitoravailable(0);
    wrkwritef("a%d", 1);
    setmonitoravailable(1);
    wrkwritef("b%d", 2);
    setmonitoravailable(monitor);
    wrkwrites = previous;
    EXPECT_EQ(got, "b2");
}

// A fatal condition ends the program as the front end installed (the
// command line ends such a run with its failure status).
TEST(Reporting, FatalConditionsEndAsTheFrontEndSays)
{
    EXPECT_EXIT(
        {
            struct Ending : FatalExitHooks {
                // A status altered on the way here would end the child with 3 and fail the test,
                // since only -1 becomes 1.
                void fatalexit(int status) override { _exit(status == -1 ? 1 : 3); }
            };
            static Ending ending;
            setfatalexithooks(&ending);
            fatalexit(-1);
        },
        ::testing::ExitedWithCode(1), "");
}

TEST(Reporting, ALevelIsWrittenInItsOneLook)
{
    struct LookHost : ScopedTestHost {
        void AppendText(uint32_t attribute, const char* text) override
        {
            attributes.push_back(attribute);
            ScopedTestHost::AppendText(attribute, text);
        }
        std::vector<uint32_t> attributes;
    } host;
    const struct {
        loglevel level;
        uint32_t look;
    } cases[] = {{loglevel::error, LOGRED | LOGEMPHASIS}, {loglevel::warning, LOGRED}, {loglevel::note, LOGBLACK}};
    for (const auto& c : cases) {
        host.attributes.clear();
        cwritef(c.level, "%s\n", "line");
        // The whole line must come as one piece; stopping here also keeps the next check from
        // reading an empty vector.
        ASSERT_EQ(host.attributes.size(), 1u);
        EXPECT_EQ(host.attributes[0], c.look) << int(c.level);
    }
}
