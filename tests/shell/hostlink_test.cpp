// The host program's hand-over file and the wrapper installer.
#include "shell/hostlink.h"
#include "shellfixture.h"

#include <unistd.h>

namespace {

TEST_F(ShellTest, TheHandOverFileSetsTheRunParameters)
{
    start();
    // The first line must match exactly, and each later line has its "ABCDE " label cut off. The
    // second case shows that mixed line ends, empty lines and zero bytes do no harm.
    struct Case {
        const char* what;
        std::string text;
        // 0 for a file that was taken over, 2 for one that was read but is not a proper hand-over
        // file; a file that cannot be opened gives -1, as tested at the end.
        int result;
    } cases[] = {
        {"lines in LF", "Macintosh Com File\nABCDE -p16 -t01\nABCDE -f params\n", 0},
        {"CR, empty lines and zero bytes", std::string("Macintosh Com File\r\r\n") + '\0' + "\nABCDE -p16 -t01\r" + '\0' + '\0' + "ABCDE -f params", 0},
        {"a blank after the first line", "Macintosh Com File \nABCDE -p16 -t01\nABCDE -f params\n", 2},
        {"a line shorter than its label", "Macintosh Com File\nABCDE -p16 -t01\nABC\n", 2},
        {"another file", "Gene,Exp1\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writefile("hand over.ksd", c.text);
        // Cleared for each case, so a flag left by an accepted file cannot pass for the result of
        // the next.
        shell->isgenespring = 0;
        EXPECT_EQ(shell->ExtDataGGATest(dir + "hand over.ksd"), c.result);
        EXPECT_EQ(shell->isgenespring, c.result == 0 ? 1 : 0);
        if (c.result == 0) {
            const std::vector<std::string> args = shell->Arguments();
            // The switches of the file's second line come first, then -a100 and the file's own
            // path, then those of its third line. The path keeps its quotes because its name holds
            // a blank.
            const std::vector<std::string> want{"-p16", "-t01", "-a100", "-l\"" + dir + "hand over.ksd\"", "-f",
                                                "params"};
            // Fatal, because the comparison below steps over the first argument and needs it to
            // exist.
            ASSERT_EQ(args.size(), want.size() + 1);
            EXPECT_EQ(std::vector<std::string>(args.begin() + 1, args.end()), want);
        }
    }
    // Emptied so that the count of one covers the message for the missing file alone.
    dialogs.asked.clear();
    EXPECT_EQ(shell->ExtDataGGATest(dir + "missing.ksd"), -1);
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].text, "Unable to open File");
}

TEST(HandOver, OnlyNumbersAndPlainFileNamesReachTheEngine)
{
    const std::string folder = maketempdir("kvhand");
    const std::string path = folder + "h.ksd";
    {
        std::ofstream f(path);
        f << "Macintosh Com File\nABCDE -p16 -x9 -s../../etc/passwd -a5\nABCDE -w /tmp/out -f ok.txt -rabc -r7\n";
    }
    std::string line;
    std::vector<std::string> refused;
    // Refused switches do not fail the file: it is still accepted, with the rest of its switches.
    ASSERT_EQ(readhandover(path, line, &refused), 0);
    // A value decides too: -r7 passes where -rabc does not. The word after -w is dropped with it
    // and shows up in neither result.
    EXPECT_EQ(line, "-p16 -a5 -a100 -l\"" + path + "\" -f ok.txt -r7");
    EXPECT_EQ(refused, (std::vector<std::string>{"-x9", "-s../../etc/passwd", "-w", "-rabc"}));
    // A path that would end its quotes is refused.
    const std::string quoted = folder + "a\"b.ksd";
    std::filesystem::copy_file(path, quoted);
    // The content is the copy accepted above, so the name alone causes the refusal. The list of
    // refused switches is optional.
    EXPECT_EQ(readhandover(quoted, line, nullptr), 2);
    std::filesystem::remove_all(folder);
}

TEST(FolderLevels, EachLevelIsMadeAndAFailureNamesItsLevel)
{
    const std::string folder = maketempdir("kvmk");
    // The temporary folder's name ends in a slash; without it, the number of slashes equals the
    // number of levels.
    const std::string base = folder.substr(0, folder.size() - 1);
    int depth = 0;
    for (char c : base)
        depth += c == '/';
    // Blanks, semicolons and $(x) are taken literally as parts of the names.
    EXPECT_EQ(bhmkdirfull(base + "/x y/$(x)/z;w"), 0);
    EXPECT_TRUE(std::filesystem::is_directory(base + "/x y/$(x)/z;w"));
    // A plain file where a level should be.
    std::ofstream(base + "/file").put('x');
    // The negative result counts levels from the root: with a base such as /tmp/k, depth is 2 and
    // the plain file stands at level 3, so -3 comes back.
    EXPECT_EQ(bhmkdirfull(base + "/file/b/c"), -(depth + 1));
    std::filesystem::create_directories(base + "/a/b");
    std::ofstream(base + "/a/b/c").put('x');
    EXPECT_EQ(bhmkdirfull(base + "/a/b/c"), -(depth + 3));
    // A folder that is already there counts as success.
    EXPECT_EQ(bhmkdir(base + "/a"), 0);
    std::filesystem::remove_all(folder);
}

TEST(HostPrefs, TheInstallerReadsThreeKeys)
{
    // Both ":" and "=" separate a key from its value, and a line without a key is passed over.
    const HostPrefs p = readhostprefs("X\nProxyAddress: cache.lan\nUseProxyFireWall: t\nDataDirectory = ../Data\n");
    EXPECT_EQ(p.proxyaddress, "cache.lan");
    EXPECT_EQ(p.firewall, 't');
    EXPECT_EQ(p.datadirectory, "../Data");
    // The letter is returned in lower case, whichever way it was written.
    EXPECT_EQ(readhostprefs("UseProxyFireWall: F\n").firewall, 'f');
    EXPECT_FALSE(readhostprefs("nothing").hasdatadirectory);
}

// Lays out a host folder with two application bundles, a data folder and the program's own wrapper
// files. Each test writes the host's preferences and then plays the user through the installer
// script.
struct InstallerTest : ShellTest {
    void SetUp() override
    {
        ShellTest::SetUp();
        // Must come before the folders are made, as the wrapper files go below the started shell's
        // apppath.
        start();
        // The host's folder, named with a blank, ";" and "$(x)".
        host = dir + "Host Apps;$(x)/";
        std::filesystem::create_directories(host + "GeneSpring.app");
        std::filesystem::create_directories(host + "GeneSpring 7.app");
        std::filesystem::create_directories(dir + "GS Data/x");
        std::filesystem::create_directories(shell->apppath + "GSWrap");
        std::ofstream(shell->apppath + "GSWrap/Kestrivale.sh") << "#!/bin/sh\n";
        std::ofstream(shell->apppath + "GSWrap/Kestrivale.xml") << "<x/>\n";
    }
    void prefs(const std::string& text) { std::ofstream(host + "GeneSpring Preferences") << text; }
    // The proxy settings under the program's lock: the update task reads and writes them too.
    std::pair<std::string, int> proxy()
    {
        std::lock_guard<std::mutex> lock(shell->proxylock);
        return {shell->proxyip, shell->directconnection};
    }
    std::string host;
};

TEST_F(InstallerTest, OnlyTheHostApplicationEnablesInstallAndTheWrappersAreCopied)
{
    prefs("ProxyAddress: pxy\nUseProxyFireWall: t\nDataDirectory = ../GS Data/x/..\n");
    const std::string before = std::filesystem::current_path().string();
    // Each flag starts at the opposite of what is expected, so a script that never ran would fail
    // the checks.
    bool refusedenabled = true, chosenenabled = false, afterenabled = true;
    std::string log;
    // Runs inside InstallGeneSpringWrappers and acts as the user: a wrong drop, then the right
    // choice through the file dialog, then the install.
    dialogs.installerscript = [&](kvp::InstallerHandler& h) {
        h.dropped(host + "GeneSpring 7.app");
        refusedenabled = h.page.installenabled;
        EXPECT_EQ(h.page.text, "- You did not choose the GeneSpring application.");
        dialogs.fileanswer = host + "GeneSpring.app";
        h.command("GSBR");
        chosenenabled = h.page.installenabled;
        h.command("GSOK");
        afterenabled = h.page.installenabled;
        // Copied out here because the page can be reached only through the handler given to the
        // script.
        log = h.page.text;
        h.command("GSCA");
    };
    shell->InstallGeneSpringWrappers();
    EXPECT_FALSE(refusedenabled);
    EXPECT_TRUE(chosenenabled);
    EXPECT_FALSE(afterenabled);
    EXPECT_EQ(std::filesystem::current_path().string(), before);
    // The data directory is relative to the host's folder: ".." leads to the test folder and "GS
    // Data/x/.." folds to "GS Data". The install itself makes the folders below it.
    const std::string target = dir + "GS Data/Programs/Kestrivale/";
    EXPECT_TRUE(std::filesystem::is_regular_file(target + "Kestrivale.sh")) << log;
    EXPECT_TRUE(std::filesystem::is_regular_file(target + "Kestrivale.xml"));
    // Opened as binary so that the carriage return checked below is read unchanged.
    std::ifstream f(host + "KSPath.txt", std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    EXPECT_EQ(s.str(), std::filesystem::absolute(orgparamget).lexically_normal().string() + "\r\n");
    // A three-character proxy address is empty: the proxy stays as it was.
    EXPECT_NE(log.find("* Proxy empty.\r"), std::string::npos);
    EXPECT_EQ(proxy().second, 1);
    ASSERT_FALSE(dialogs.asked.empty());
    EXPECT_EQ(dialogs.asked.back().text.rfind("- Installation successfull.", 0), 0u);
}

TEST_F(InstallerTest, TheHostsProxyIsAdoptedAndAMissingDataFolderFails)
{
    prefs("ProxyAddress: cache.lan\nUseProxyFireWall: t\n");
    dialogs.installerscript = [&](kvp::InstallerHandler& h) {
        h.dropped(host + "GeneSpring.app");
        h.command("GSOK");
        EXPECT_NE(h.page.text.find("- Unable to decode path.\r"), std::string::npos);
        // After a failure the button stays enabled for another try, while a successful install
        // turns it off.
        EXPECT_TRUE(h.page.installenabled);
    };
    shell->InstallGeneSpringWrappers();
    // The proxy is taken over and saved although the copying fails for want of a DataDirectory
    // line; the 0 says that the connection is no longer direct.
    EXPECT_EQ(proxy(), (std::pair<std::string, int>{"cache.lan", 0}));
    EXPECT_NE(readfile("Interconn.ini").find("PROXYIP=cache.lan\n"), std::string::npos);
    EXPECT_EQ(dialogs.asked.back().text.rfind("- Failure.", 0), 0u);
}

} // namespace
