// The command of an add-on (program, arguments, streams, folder) and the
// course of a launch, against a host that records what it is asked to run.
#include "addons/addons.h"
#include "engine/report.h"
#include "modelfixture.h"
#include "recordinghost.h"
#include "support/testhost.h"

#include <filesystem>
#include <functional>
#include <sys/stat.h>

namespace {

// Each test gets a fresh registry over a folder whose name holds a blank, so paths that lose their
// quoting show up at once. host2 takes the commands the registry wants run, while the inherited
// host collects the log and the questions.
class Launch : public ModelTest {
protected:
    Launch()
    {
        // The closing slash matters: run() appends "addon4/" and the like straight to this string.
        host2.folder = (dir / "session").string() + "/";
        std::filesystem::create_directories(host2.folder);
        registry = std::make_unique<ExtAddOns>((dir / "My AddOns").string());
    }
    OneAddOn& add(const std::string& body)
    {
        // The count is read before it is raised, so the files are t0.ksext, t1.ksext and so on,
        // and a second add() in a test does not overwrite the first descriptor.
        const std::string path = writefile("My AddOns/t" + std::to_string(registry->count) + ".ksext",
                                           "<KestrivaleAddOn>\n" + body + "</KestrivaleAddOn>\n");
        OneAddOn* a = new OneAddOn(path.c_str(), "t.ksext");
        // The entry goes into the array by hand, at the index that is also its file number. The
        // returned reference points at the registry's own object, so launchnumber can be set
        // through it.
        registry->addons[registry->count++] = a;
        return *a;
    }
    std::string run(int n) const { return host2.folder + "addon" + std::to_string(n) + "/"; }
    RecordingHost host2;
    std::unique_ptr<ExtAddOns> registry;
};

TEST_F(Launch, TheFourthLaunchOfAToolInAFolderWithBlanks)
{
    // $KSEXTHOME gives way to the registry's folder. That folder ends in a slash although the
    // constructor got it without one, hence the expected folder + "My Tool/run".
    OneAddOn& a = add("Executable=$KSEXTHOME/My Tool/run\nParameters=-x\nhasinput=1\nhasoutput=1\noutputtype=3\n");
    registry->launchcounter = 3;
    // CreateCmdLine takes the launch number as it finds it, so the test raises the counter itself:
    // 3 becomes 4, which gives addon4/, input4.txt and output4.txt.
    a.launchnumber = ++registry->launchcounter;
    ASSERT_EQ(registry->CreateCmdLine(&a), 0);
    const AddOnCommand& c = registry->command;
    EXPECT_EQ(c.program, registry->folder + "My Tool/run");
    EXPECT_EQ(c.arguments, std::vector<std::string>{"-x"});
    EXPECT_EQ(c.folder, run(4));
    EXPECT_EQ(c.input, run(4) + "input4.txt");
    EXPECT_EQ(c.output, run(4) + "output4.txt");
    // The text form quotes every word and path on its own and shows the two streams as
    // redirections. With an output to wait for there is no closing "&", unlike the commands
    // without output below.
    EXPECT_STREQ(registry->cmdline.getText(), ("'" + registry->folder + "My Tool/run' '-x' < '" + run(4) +
                                               "input4.txt' > '" + run(4) + "output4.txt'")
                                                  .c_str());
}

TEST_F(Launch, JavaBundlesAndParameters)
{
    // The order is fixed: the user.dir option, the class path, the main class, then JavaParameters
    // for the program itself. ForceUserDir takes its folder from ClassPath.
    OneAddOn& java = add("Java=Yes\nForceUserDir=Yes\nClassPath=/opt/k\nExecutable=Main\nJavaParameters=-v\n");
    ASSERT_EQ(registry->CreateCmdLine(&java), 0);
    EXPECT_EQ(registry->command.program, "java");
    EXPECT_EQ(registry->command.arguments,
              (std::vector<std::string>{"-Duser.dir=/opt/k", "-cp", "/opt/k", "Main", "-v"}));
    EXPECT_TRUE(registry->command.output.empty());
    EXPECT_STREQ(registry->cmdline.getText(), "'java' '-Duser.dir=/opt/k' '-cp' '/opt/k' 'Main' '-v' &");

    // Parameters of a Java add-on are options of the virtual machine, so they stand before the
    // main class. Without a ClassPath there is no -cp, and "Y" counts as yes.
    OneAddOn& plain = add("Java=Y\nExecutable=Main\nParameters=-Xmx1g\n");
    ASSERT_EQ(registry->CreateCmdLine(&plain), 0);
    EXPECT_EQ(registry->command.arguments, (std::vector<std::string>{"-Xmx1g", "Main"}));

    // A bundle is a folder, so the program inside it is run: Tool.app leads to
    // Contents/MacOS/Tool, named after the bundle. An empty Parameters line gives no argument, not
    // an empty one.
    OneAddOn& bundle = add("Executable=/Apps/Tool.app\nParameters=\n");
    ASSERT_EQ(registry->CreateCmdLine(&bundle), 0);
    EXPECT_EQ(registry->command.program, "/Apps/Tool.app/Contents/MacOS/Tool");
    EXPECT_TRUE(registry->command.arguments.empty());

    // Status 1 means there is no executable, 2 that the parameters cannot be split. With 1 the
    // command of the previous call stays in place, so a caller must look at the status before
    // using it.
    OneAddOn& invalid = add("Description=nothing to run\n");
    EXPECT_EQ(registry->CreateCmdLine(&invalid), 1);
    EXPECT_EQ(registry->command.program, "/Apps/Tool.app/Contents/MacOS/Tool");  // unchanged
    OneAddOn& open = add("Executable=/bin/echo\nParameters='unclosed\n");
    EXPECT_EQ(registry->CreateCmdLine(&open), 2);
}

TEST_F(Launch, ParametersAreSplitNeverExpanded)
{
    const struct {
        const char* text;
        std::vector<std::string> words;
    } table[] = {
        {"  -a  b\tc ", {"-a", "b", "c"}},
        {"'a b' \"c \\\" d\" e\\ f", {"a b", "c \" d", "e f"}},
        {"$(touch pwned) `id` ; & | > x $HOME", {"$(touch", "pwned)", "`id`", ";", "&", "|", ">", "x", "$HOME"}},
        {"'it''s' \"a\\\\b\\n\" x\\'y", {"its", "a\\b\\n", "x'y"}},
        {"''", {""}},
        {"", {}},
    };
    for (const auto& row : table) {
        std::vector<std::string> words;
        EXPECT_TRUE(splitparameters(row.text, words)) << row.text;
        EXPECT_EQ(words, row.words) << row.text;
    }
    std::vector<std::string> words;
    EXPECT_FALSE(splitparameters("a 'b", words));
    EXPECT_FALSE(splitparameters("\"b", words));
    // A single quote cannot be escaped inside single quotes, so the quoting is closed, \' added
    // and the quoting opened again.
    EXPECT_EQ(quotedword("it's"), "'it'\\''s'");
}

TEST_F(Launch, FileNamesStayInTheLaunchsFolder)
{
    OneAddOn& a = add("Executable=/bin/true\nhasoutput=1\n");
    a.launchnumber = 1;
    EXPECT_EQ(registry->CreatePath2Output(&a, "result"), run(1) + "result1.txt");
    // A word with a slash in it could lead out of the launch's folder, so the answer is an empty
    // path, which callers must take as a refusal.
    for (const char* word : {"../x", "/etc/x", "sub/x"})
        EXPECT_EQ(registry->CreatePath2Output(&a, word), "") << word;
    EXPECT_EQ(registry->CreatePath2Input(&a, nullptr), run(1) + "input1.txt");
    // A name too long for the file system is refused, never cut.
    EXPECT_EQ(registry->CreatePath2Output(&a, std::string(300, 'x').c_str()), "");
    EXPECT_FALSE(registry->pathproblem.empty());

    // A link standing where the output goes: refused before anything starts.
    std::filesystem::create_directories(run(1));
    // The launch below takes number 1, since setting launchnumber by hand did not move the
    // counter. The link therefore stands exactly on its output path.
    std::filesystem::create_symlink(dir / "elsewhere.txt", run(1) + "output1.txt");
    EXPECT_EQ(registry->LaunchAddOn(&a), 3);
    EXPECT_TRUE(host2.ran.empty());
    EXPECT_TRUE(asked("message", "The output file can't be made: " + run(1) + "output1.txt is a link."));
    // The link points at a file that does not exist; opening it for writing would have created
    // that file outside the launch's folder.
    EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere.txt"));
}

TEST_F(Launch, AProgramWithOutput)
{
    OneAddOn& a = add("Executable=/bin/tool\nhasoutput=1\noutputtype=3\n");
    // This function plays the external program: it gets the finished command, writes the output
    // file and reports how it ended, with the status or signal and the text of its errors. Every
    // launch in this test takes the next number, refused output or not, so the seventh one looks
    // for output7.txt.
    host2.program = [](const AddOnCommand& c) {
        std::ofstream(c.output) << std::string(600, 'o');
        return AddOnEnd{AddOnEnd::How::ended, 0, ""};
    };
    EXPECT_EQ(registry->LaunchAddOn(&a), 0);
    ASSERT_EQ(host2.ran.size(), 1u);
    EXPECT_EQ(host2.ran[0].folder, run(1));
    struct stat st;
    ASSERT_EQ(stat(run(1).c_str(), &st), 0);
    // The folder of a launch is open to its owner alone, because it holds the user's data.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(registry->lastlaunched, &a);
    EXPECT_EQ(registry->output.length(), 600);

    // Ending with a status: logged with the end of its errors; its output,
    // perhaps half written, is read only when the user says so (default no).
    host2.program = [](const AddOnCommand& c) {
        std::ofstream(c.output) << "partial";
        return AddOnEnd{AddOnEnd::How::ended, 3, "bad line"};
    };
    // The result is 0 although the program failed: it tells that the launch took place, not how
    // the program ended.
    EXPECT_EQ(registry->LaunchAddOn(&a), 0);
    EXPECT_EQ(host2.ran.back().output, run(2) + "output2.txt");
    EXPECT_TRUE(logged("External program ended with status 3.\nbad line\n")) << host.log;
    EXPECT_TRUE(asked("yesno", "The program ended with status 3. Use its output anyway?"));
    EXPECT_EQ(registry->output.length(), 0);
    {
        // In a window, Return answers this question No.
        struct Watching : ScopedTestHost {
            int ShowYesNo(const char*, const char*) override
            {
                // The default must be read while the question is open; after the launch it is back
                // to false, as checked below, so that later questions are not affected.
                defaultno = questiondefaultsno();
                return 0;
            }
            bool defaultno = false;
        } watching;
        EXPECT_EQ(registry->LaunchAddOn(&a), 0);
        EXPECT_TRUE(watching.defaultno);
        EXPECT_FALSE(questiondefaultsno());
        EXPECT_EQ(registry->output.length(), 0);
    }
    // The same half-written file is now accepted, since the answer to the question is yes.
    host.yesnoanswers.push_back(1);
    EXPECT_EQ(registry->LaunchAddOn(&a), 0);
    EXPECT_STREQ(registry->output.getText(), "partial");

    // Stopped or crashed: what it left is not read.
    for (AddOnEnd::How how : {AddOnEnd::How::stopped, AddOnEnd::How::crashed}) {
        host2.program = [how](const AddOnCommand& c) {
            std::ofstream(c.output) << "half";
            return AddOnEnd{how, 9, ""};
        };
        EXPECT_EQ(registry->LaunchAddOn(&a), 0);
        EXPECT_EQ(registry->output.length(), 0);
    }
    EXPECT_TRUE(logged("External program stopped.\n"));
    EXPECT_TRUE(logged("External program ended by signal 9.\n"));

    // No output file: said in the log, then in a message.
    host2.program = nullptr;
    registry->LaunchAddOn(&a);
    EXPECT_TRUE(logged("Output \"" + run(7) + "output7.txt\" not found.\n")) << host.log;
    EXPECT_TRUE(asked("message", "Error, unable to get output (3)."));
    // The output left as a link to another file is not read.
    host2.program = [this](const AddOnCommand& c) {
        std::ofstream(dir / "secret.txt") << "secret";
        // The name must be free before a link can be made there. The swap happens while the
        // program runs, so the check before the start cannot see it; the reading has to refuse
        // links as well.
        std::filesystem::remove(c.output);
        std::filesystem::create_symlink(dir / "secret.txt", c.output);
        return AddOnEnd{AddOnEnd::How::ended, 0, ""};
    };
    registry->LaunchAddOn(&a);
    EXPECT_EQ(registry->output.length(), 0);
    EXPECT_TRUE(asked("message", "Can't open " + run(8) + "output8.txt for reading."));

    // Not started, or another still running: nothing handed over.
    host2.program = [](const AddOnCommand&) { return AddOnEnd{AddOnEnd::How::notstarted, 0, ""}; };
    registry->LaunchAddOn(&a);
    EXPECT_TRUE(asked("message", "Can't start /bin/tool."));
    EXPECT_EQ(registry->output.length(), 0);
    // A busy host is noticed before anything is handed over, so the list of commands run keeps its
    // length.
    host2.idle = false;
    const size_t before = host2.ran.size();
    registry->LaunchAddOn(&a);
    EXPECT_EQ(host2.ran.size(), before);
    EXPECT_TRUE(asked("message", "Close last external program interface first."));
}

// What is read back is bounded: log lines up to their limit (the rest
// counted), any other output not at all beyond its size limit.
TEST_F(Launch, OutputIsReadWithinBounds)
{
    OneAddOn& log = add("Executable=/bin/tool\nhasoutput=1\noutputtype=3\n");
    OneAddOn& data = add("Executable=/bin/tool\nhasoutput=1\noutputtype=0\n");
    // Small limits keep the numbers easy to follow. The text below has 24 bytes: its first three
    // lines take 14, and the other 10 are reported as left out.
    registry->loglinelimit = 3;
    registry->outputlimit = 1000;
    host2.program = [](const AddOnCommand& c) {
        std::ofstream(c.output) << "one\ntwo\nthree\nfour\nfive\n";
        return AddOnEnd{AddOnEnd::How::ended, 0, ""};
    };
    EXPECT_EQ(registry->LaunchAddOn(&log), 0);
    EXPECT_STREQ(registry->output.getText(), "one\ntwo\nthree\n");
    EXPECT_TRUE(logged("The output of the external program is cut at 3 lines: 10 bytes left out.\n")) << host.log;
    EXPECT_EQ(registry->LaunchAddOn(&data), 0);
    // The line limit holds for log output only: all five lines of the data set are read, 24 bytes
    // being under 1000.
    EXPECT_EQ(registry->output.length(), 24);
    host2.program = [](const AddOnCommand& c) {
        // One byte over the limit. A data set cut short could pass for a complete one, so it is
        // refused whole, where a log would be cut.
        std::ofstream(c.output) << std::string(1001, 'x');
        return AddOnEnd{AddOnEnd::How::ended, 0, ""};
    };
    EXPECT_EQ(registry->LaunchAddOn(&data), 0);
    EXPECT_EQ(registry->output.length(), 0);
    EXPECT_TRUE(asked("message", "The output of the external program (1001 bytes) is larger than 1000 bytes: it was not read."));
    // The log is bounded in bytes too: one endless line is not read whole.
    host2.program = [](const AddOnCommand& c) {
        std::ofstream(c.output) << std::string(5000, 'y');
        return AddOnEnd{AddOnEnd::How::ended, 0, ""};
    };
    EXPECT_EQ(registry->LaunchAddOn(&log), 0);
    EXPECT_EQ(registry->output.length(), 1000);
    EXPECT_TRUE(logged("The output of the external program is cut at 1000 bytes: 4000 bytes left out.\n")) << host.log;
    // At the size the help names: a data set over 256 MB (a sparse file here) is not used.
    registry->outputlimit = size_t(256) << 20;
    host2.program = [](const AddOnCommand& c) {
        std::ofstream(c.output) << "x";
        // Growing the file adds zeros without writing them, so 300 MB cost next to no time or disk
        // space.
        std::filesystem::resize_file(c.output, uintmax_t(300) << 20);
        return AddOnEnd{AddOnEnd::How::ended, 0, ""};
    };
    EXPECT_EQ(registry->LaunchAddOn(&data), 0);
    EXPECT_EQ(registry->output.length(), 0);
    EXPECT_TRUE(asked("message", "is larger than 256 MB: it was not read."));
}

TEST_F(Launch, AProgramWithoutOutputIsNotAwaited)
{
    OneAddOn& a = add("Executable=/bin/viewer\nParameters=--show\n");
    EXPECT_EQ(registry->LaunchAddOn(&a), 0);
    // Without an output there is nothing to wait for: the command goes to the detached list, and
    // lastly a failed start is still told to the user.
    EXPECT_TRUE(host2.ran.empty());
    ASSERT_EQ(host2.detached.size(), 1u);
    EXPECT_EQ(host2.detached[0].arguments, std::vector<std::string>{"--show"});
    EXPECT_TRUE(host2.detached[0].output.empty());
    host2.startable = false;
    registry->LaunchAddOn(&a);
    EXPECT_TRUE(asked("message", "Can't start /bin/viewer."));
}

TEST_F(Launch, InputThatCannotBeMade)
{
    // Input asked without a solution: nothing started.
    OneAddOn& a = add("Executable=/bin/tool\nhasinput=1\nhasoutput=1\nCLInputStr=CLORF+\n");
    // Status 3 covers what fails while the launch is prepared, here the input; the program must
    // not run on input that was not written.
    EXPECT_EQ(registry->LaunchAddOn(&a), 3);
    EXPECT_TRUE(asked("message", "NO INDI"));
    EXPECT_TRUE(asked("message", "Error, unable to create input."));
    EXPECT_TRUE(host2.ran.empty());
    // Without a private folder there is no launch either.
    host2.folder.clear();
    EXPECT_EQ(registry->LaunchAddOn(&a), 3);
    EXPECT_TRUE(host2.ran.empty());
}

} // namespace
