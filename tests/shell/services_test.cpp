// The application object's services over the platform: file choosers,
// clipboard text, help pages and the file manager, with scripted platforms.
#include "platform/clipboard.h"
#include "platform/desktop.h"
#include "shellfixture.h"

#include <QByteArray>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Installs itself as the help viewer for as long as it lives and takes itself out on destruction,
// so no pointer to a dead object stays behind. Each request becomes one line of text that tests
// compare whole.
struct FakeHelp : kvp::HelpViewer {
    FakeHelp() { kvp::setHelpViewer(this); }
    ~FakeHelp() override { kvp::setHelpViewer(nullptr); }
    void showPage(const std::string& folder, const std::string& page, const std::string& anchor) override
    {
        shown.push_back("page " + page + " #" + anchor + " in " + folder);
    }
    void showNotice(const std::string& folder, const std::string& text) override
    {
        shown.push_back("notice " + text + " in " + folder);
    }
    std::vector<std::string> shown;
};

// Starts the shell and then makes a real data folder, which the chooser tests need because files
// in missing folders are dropped. The helpers search what the dialogs and the log recorded.
struct ServiceTest : ShellTest {
    void SetUp() override
    {
        ShellTest::SetUp();
        start();
        std::filesystem::create_directories(dir + "data");
    }
    // The last thing the dialogs were asked, of a kind.
    FakeDialogs::Asked last(const std::string& kind)
    {
        // Requests can be recorded while another thread runs, so the list is read under its mutex.
        // The entry is returned by value and stays valid once the lock is gone.
        std::lock_guard<std::mutex> lock(dialogs.m);
        for (auto it = dialogs.asked.rbegin(); it != dialogs.asked.rend(); ++it)
            if (it->kind == kind)
                return *it;
        // With no such request the result is an empty record, so the caller's comparison fails
        // instead of reading past the list.
        return {};
    }
    int count(const std::string& kind)
    {
        std::lock_guard<std::mutex> lock(dialogs.m);
        int n = 0;
        for (const auto& a : dialogs.asked)
            n += a.kind == kind;
        return n;
    }
    int logcount(const std::string& text)
    {
        const std::string log = shell->LogText();
        int n = 0;
        // The search goes on one character after each hit, so it always moves forward.
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++n;
        return n;
    }
};

TEST_F(ServiceTest, OpenChooserTitlesCancelAndStatus)
{
    std::string path = "unchanged";
    // An empty scripted answer means cancel: the result is 1 and the caller's path keeps its
    // value. A null title is replaced by the default one.
    EXPECT_EQ(shell->ShowOpenDialog(path, nullptr, nullptr, 0), 1);
    EXPECT_EQ(last("open").text, "Choose a file to open");
    EXPECT_EQ(path, "unchanged");

    dialogs.fileanswer = dir + "data/a.csv";
    EXPECT_EQ(shell->OpenFileDialog(path), 0);
    EXPECT_EQ(path, dir + "data/a.csv");
    EXPECT_EQ(last("open").text, "Kestrivale");
    EXPECT_EQ(last("open").extra, "Choose a file to open");
}

TEST_F(ServiceTest, MultipleChoiceKeepsTheMaximumAndSkipsUnreachableFolders)
{
    std::vector<std::string> paths;
    EXPECT_EQ(shell->ShowOpenDialogMul(paths, "Merge", nullptr, 10), 1);  // cancelled

    for (int i = 0; i < 3; ++i)
        dialogs.fileanswers.push_back(dir + "data/f" + std::to_string(i) + ".csv");
    // Three files stay under the maximum of 10, so all come back in order and no message appears.
    EXPECT_EQ(shell->ShowOpenDialogMul(paths, "Merge", nullptr, 10), 0);
    EXPECT_EQ(paths, dialogs.fileanswers);
    EXPECT_EQ(last("openmany").text, "Merge");
    EXPECT_EQ(count("message"), 0);

    dialogs.fileanswers.clear();
    for (int i = 0; i < 12; ++i)
        dialogs.fileanswers.push_back(dir + "data/f" + std::to_string(i) + ".csv");
    // Of twelve files the first ten, f0 to f9, are kept and the user is told. The call still
    // returns 0, and the three paths of the previous call are replaced, not added to.
    EXPECT_EQ(shell->ShowOpenDialogMul(paths, nullptr, nullptr, 10), 0);
    ASSERT_EQ(paths.size(), 10u);
    EXPECT_EQ(paths.back(), dir + "data/f9.csv");
    EXPECT_EQ(last("message").text, "Too many files\rSome will be ignored");

    // The folder of the second file does not exist. That file is dropped and its folder logged
    // once; the call returns 1 although paths holds the two others, so a result of 1 does not mean
    // an empty list.
    dialogs.fileanswers = {dir + "data/a.csv", dir + "gone/b.csv", dir + "data/c.csv"};
    EXPECT_EQ(shell->ShowOpenDialogMul(paths, nullptr, nullptr, 10), 1);
    EXPECT_EQ(paths, (std::vector<std::string>{dir + "data/a.csv", dir + "data/c.csv"}));
    EXPECT_EQ(logcount("Directory N/A " + dir + "gone\r"), 1);
}

TEST_F(ServiceTest, SaveAndFolderChoosers)
{
    // A path that comes in as a pattern sets the filter and the suffix, "*.gsc" giving "gsc", and
    // leaves the suggested name empty.
    std::string path = "*.gsc";
    EXPECT_EQ(shell->ShowSaveDialog(path, nullptr, "Save the gene list"), 1);
    ASSERT_EQ(dialogs.choices.size(), 1u);
    EXPECT_EQ(dialogs.choices[0].title, "Name file to save");
    EXPECT_EQ(dialogs.choices[0].message, "Save the gene list");
    EXPECT_EQ(dialogs.choices[0].filter, "*.gsc");
    EXPECT_EQ(dialogs.choices[0].suffix, "gsc");
    EXPECT_EQ(dialogs.choices[0].name, "");
    EXPECT_EQ(path, "*.gsc");

    // A plain name is offered as the suggested file name instead, with no filter.
    path = "results.txt";
    dialogs.fileanswer = dir + "data/results.txt";
    EXPECT_EQ(shell->ShowSaveDialog(path, "Save", nullptr), 0);
    EXPECT_EQ(dialogs.choices.back().name, "results.txt");
    EXPECT_EQ(dialogs.choices.back().filter, "");
    EXPECT_EQ(path, dir + "data/results.txt");
    // The caller writes the file; the chooser makes none.
    EXPECT_FALSE(std::filesystem::exists(path));

    dialogs.fileanswer.clear();
    EXPECT_EQ(shell->ShowFolderDialog(path, nullptr, nullptr), 1);
    EXPECT_EQ(last("folder").text, "Choose a folder");
    dialogs.fileanswer = dir + "data";
    EXPECT_EQ(shell->ShowFolderDialog(path, "Root", nullptr), 0);
    EXPECT_EQ(path, dir + "data");
}

TEST_F(ServiceTest, ChoosersOpenWhereTheLastOneLeftOffAndNeverChangeDirectory)
{
    char before[4096];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    std::string path;
    // The start folders are chained: the open and save choosers both end on data/a.csv, so the
    // second and third choosers start in data. The folder chooser ends on Help, which is itself
    // the start of the fourth.
    dialogs.fileanswer = dir + "data/a.csv";
    ASSERT_EQ(shell->ShowOpenDialog(path, nullptr, nullptr, 0), 0);
    ASSERT_EQ(shell->ShowSaveDialog(path, nullptr, nullptr), 0);
    dialogs.fileanswer = dir + "Help";
    ASSERT_EQ(shell->ShowFolderDialog(path, nullptr, nullptr), 0);
    dialogs.fileanswer.clear();
    shell->ShowOpenDialog(path, nullptr, nullptr, 0);
    ASSERT_EQ(dialogs.choices.size(), 4u);
    EXPECT_EQ(dialogs.choices[1].folder, dir + "data");
    EXPECT_EQ(dialogs.choices[2].folder, dir + "data");
    EXPECT_EQ(dialogs.choices[3].folder, dir + "Help");
    char after[4096];
    ASSERT_NE(getcwd(after, sizeof after), nullptr);
    EXPECT_STREQ(before, after);
}

TEST_F(ServiceTest, WorkersChooseThroughTheMainTask)
{
    dialogs.fileanswer = dir + "data/a.csv";
    std::string path;
    int result = -1;
    // The lambda writes path and result by reference, so they may be read only once onworker has
    // returned. The dialog must still have been shown on this thread.
    onworker([&] { result = shell->ShowOpenDialog(path, nullptr, nullptr, 0); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(path, dir + "data/a.csv");
    EXPECT_EQ(last("open").thread, std::this_thread::get_id());
}

// Holds the clipboard text in memory and is the installed clipboard only during its own lifetime,
// so a test declares it before its first clipboard call.
struct ServiceClipboard : kvp::Clipboard {
    ServiceClipboard() { kvp::setClipboard(this); }
    ~ServiceClipboard() override { kvp::setClipboard(nullptr); }
    void setText(const std::string& t) override { text_ = t; }
    std::string text() override { return text_; }
    std::string text_;
};

TEST_F(ServiceTest, ClipboardTextEndsLinesWithLineFeeds)
{
    ServiceClipboard board;
    // The pair "\r\n" becomes one line feed, not two; a lone "\r" becomes one as well, and "\n"
    // stays.
    shell->Txt2Clipboard("a\r\nb\rc\n");
    EXPECT_EQ(board.text_, "a\nb\nc\n");

    board.text_ = std::string(150, 'x');
    char buffer[100];
    // The filler shows any byte written, a terminator included. With 150 characters offered to 100
    // bytes, the call returns 99 and the buffer keeps all its filler, so here the return value
    // does not mean that text was copied.
    memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(shell->Clipboard2Txt(buffer, sizeof buffer), 99);
    EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(100, '#'));
}

// Adds a page inside the help folder and one just outside it. The outer file really exists, so a
// notice for it comes from where it lies and not from its absence. The viewer is a member and is
// therefore installed before SetUp starts the shell.
struct HelpTest : ServiceTest {
    void SetUp() override
    {
        ServiceTest::SetUp();
        std::filesystem::create_directories(dir + "Help/Dialogs");
        writefile("Help/Dialogs/Preferences.htm", "<html>prefs</html>");
        writefile("outside.htm", "<html>not help</html>");
    }
    FakeHelp help;
};

TEST_F(HelpTest, PagesOpenAtTheirAnchorInTheHelpWindow)
{
    EXPECT_EQ(shell->RegisterMyHelpBook(), 0);
    shell->ShowHelpPage("Dialogs/Preferences.htm#x");
    // The address is split at "#": the page goes to the viewer as a full path, the anchor "x" on
    // its own.
    EXPECT_EQ(help.shown, (std::vector<std::string>{"page " + dir + "Help/Dialogs/Preferences.htm #x in " + dir + "Help/"}));
    EXPECT_EQ(shell->GoToMyHelpPage("Dialogs/Preferences.htm", ""), 0);
    EXPECT_EQ(count("url"), 0);
}

TEST_F(HelpTest, MissingPagesAndPathsLeavingTheFolderShowANotice)
{
    // The first page is missing inside the folder; the others lead out of it, by a leading "..",
    // by entering Dialogs and climbing two levels, and by an absolute path. The notice repeats the
    // page as it was asked for, not a resolved path.
    for (const char* page : {"Dialogs/Missing.htm", "../outside.htm", "Dialogs/../../outside.htm", "/etc/passwd"}) {
        help.shown.clear();
        const int warnings = logcount("*** Warning");
        shell->ShowHelpPage(page);
        EXPECT_EQ(help.shown,
                  (std::vector<std::string>{"notice This help page is not installed: " + std::string(page) + " in " + dir + "Help/"}))
            << page;
        EXPECT_EQ(logcount("*** Warning"), warnings + 1) << page;
    }
}

TEST_F(HelpTest, WithoutTheHelpFolderNothingOpens)
{
    // The folder goes away after the shell has started, so both calls have to notice it at the
    // time they are made. Each returns -43 and logs one warning, and the viewer gets not even a
    // notice.
    std::filesystem::remove_all(dir + "Help");
    EXPECT_EQ(shell->RegisterMyHelpBook(), -43);
    EXPECT_EQ(logcount("*** Warning"), 1);
    EXPECT_EQ(shell->GoToMyHelpPage("Dialogs/Preferences.htm", "x"), -43);
    EXPECT_EQ(logcount("*** Warning"), 2);
    EXPECT_TRUE(help.shown.empty());
}

TEST_F(HelpTest, OnlineHelpOpensTheFileAddressInTheBrowser)
{
    shell->useonlinehelp = 1;
    shell->ShowHelpPage("Dialogs/Preferences.htm#x");
    // The browser gets the address with its anchor still attached, and the help window stays out
    // of it.
    EXPECT_EQ(last("url").text, "file://" + dir + "Help/Dialogs/Preferences.htm#x");
    EXPECT_TRUE(help.shown.empty());
}

TEST_F(ServiceTest, RevealFileShowsItemsAndFolders)
{
    FakeDesktop desktop;
    // The trailing slash alone tells a folder from an item; neither path has to exist. The empty
    // and the null path ask the desktop for nothing.
    shell->RevealFile("/d/x.csv");
    shell->RevealFile("/d/");
    shell->RevealFile("");
    shell->RevealFile(nullptr);
    loop.pumpOnce();
    EXPECT_EQ(desktop.asked, (std::vector<std::string>{"item /d/x.csv", "folder /d/"}));
    EXPECT_EQ(count("message"), 0);
    // No file manager: the folder's path in a message.
    desktop.opens = false;
    // The message names the folder of the item, cut after the last slash: "/d/x.csv" gives "/d/".
    // A path that is already a folder is named as it is.
    shell->RevealFile("/d/x.csv");
    ASSERT_TRUE(loop.runUntil([&] { return count("message") == 1; }));
    EXPECT_EQ(last("message").text, "No file manager could be opened to show the folder\r/d/");
    shell->RevealFile("/e/");
    ASSERT_TRUE(loop.runUntil([&] { return count("message") == 2; }));
    EXPECT_EQ(last("message").text, "No file manager could be opened to show the folder\r/e/");
}

// The system's desktop without a session bus: the folder goes to the
// desktop's opener, and an opener that fails, however late, or none at all
// is told. The stand-in opener answers when the test writes its exit status
// into a pipe: RevealFile has returned long before, and the window goes on.
TEST_F(ServiceTest, RevealWithoutAFileManagerNamesTheFolder)
{
    testapp();
    const std::string bin = dir + "bin/";
    std::filesystem::create_directories(bin);
    const std::string pipe = dir + "code";
    // The script notes its argument, blocks until a line arrives in the pipe, marks that it was
    // answered and exits with the code it read. It uses only the shell's built-in commands,
    // because PATH will hold nothing but this bin folder. Appending keeps the records of all
    // cases.
    writefile("bin/xdg-open", "#!/bin/sh\necho \"$1\" >>'" + dir + "opened'\nread code <'" + pipe +
                                  "'\necho >>'" + dir + "answered'\nexit $code\n");
    // The file must be executable to be started as a program.
    std::filesystem::permissions(bin + "xdg-open", std::filesystem::perms::owner_all);
    // Through Qt, whose session bus reads its variable on a thread of its own.
    const QByteArray path = qgetenv("PATH");
    // An unset variable and an empty one look the same in the saved value, so this flag decides
    // how to restore it.
    const bool bus = qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray savedbus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // No socket exists at this path, so connecting to the session bus fails and the opener is
    // used.
    qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray::fromStdString("unix:path=" + dir + "nobus"));
    qputenv("PATH", QByteArray::fromStdString(bin));
    const std::string failed = "No file manager could be opened to show the folder\r" + dir + "data/";
    // The message counts add up over the cases: exit status 0 adds none, and each 3 adds one,
    // giving 0, 1 and 2.
    const struct {
        const char* code;
        std::string revealed;
        int messages;  // shown once the opener has answered
    } cases[] = {
        {"0", dir + "data/", 0},
        {"3", dir + "data/", 1},
        {"3", dir + "data/x.csv", 2},
    };
    int answered = 0;
    for (const auto& c : cases) {
        ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
        shell->RevealFile(c.revealed.c_str());
        // Back at once, while the opener still waits for its answer.
        EXPECT_EQ(readfile("answered"), std::string(size_t(answered), '\n'));
        int fd = -1;
        // Opening a pipe for writing without blocking fails while nobody reads it, so the loop
        // tries again until the script has reached its read. A blocking open would stop the loop.
        ASSERT_TRUE(loop.runUntil([&] { return (fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK)) >= 0; }));
        // The line feed completes the line that the script's read waits for.
        const std::string line = std::string(c.code) + "\n";
        ASSERT_EQ(write(fd, line.data(), line.size()), ssize_t(line.size()));
        close(fd);
        ++answered;
        // The script has read its code once this mark appears, so the pipe can be removed. It must
        // be, because mkfifo fails on a name that exists.
        ASSERT_TRUE(loop.runUntil([&] { return readfile("answered").size() == size_t(answered); }));
        unlink(pipe.c_str());
        // The exit status arrives after the mark, so the message may need more turns of the loop.
        ASSERT_TRUE(loop.runUntil([&] { return count("message") == c.messages; })) << c.code;
        if (c.messages) {
            EXPECT_EQ(last("message").text, failed) << c.code << " " << c.revealed;
        }
    }
    // For data/x.csv the opener gets the folder without its final slash, although the message
    // shows it with one.
    EXPECT_EQ(readfile("opened"), dir + "data/\n" + dir + "data/\n" + dir + "data\n");
    // No opener at all.
    qputenv("PATH", QByteArray::fromStdString(dir + "data"));
    shell->RevealFile((dir + "data/").c_str());
    ASSERT_TRUE(loop.runUntil([&] { return count("message") == 3; }));
    EXPECT_EQ(last("message").text, failed);
    // The environment belongs to the whole process, so both variables are put back for the tests
    // that run later.
    qputenv("PATH", path);
    if (bus)
        qputenv("DBUS_SESSION_BUS_ADDRESS", savedbus);
    else
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

} // namespace
