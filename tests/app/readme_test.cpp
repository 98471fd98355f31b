// The README's command lines are the program's: every switch it and the
// help's command-line page name is accepted by kestrivale-engine, every switch
// "kestrivale-engine --help" lists is on that page, every kestrivale-engine
// command the README shows parses, and the README stays a one-page guide.
#include "docsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>

namespace {

using namespace kvdocs;

struct Outcome {
    int status = -1;
    std::string out, err;
};

// Runs kestrivale-engine with the arguments (no shell) in a scratch folder.
Outcome engine(const std::vector<std::string>& args)
{
    // One scratch folder for every run, gone at exit.
    static const struct Scratch {
        Scratch()
        {
            std::string pattern = (fs::temp_directory_path() / "kvreadmeXXXXXX").string();
            path = mkdtemp(pattern.data()) ? pattern : std::string();
        }
        ~Scratch()
        {
            std::error_code error;
            if (!path.empty())
                fs::remove_all(path, error);
        }
        std::string path;
    } scratch;
    const std::string& folder = scratch.path;
    const std::string out = folder + "/out.txt", err = folder + "/err.txt";
    Outcome r;
    r.status = runprogram(KV_ENGINE_BIN, args, folder, out, err, kvtest::kEventWaitSeconds);
    r.out = readtext(out);
    r.err = readtext(err);
    return r;
}

// The switches of the usage text, each with the placeholder of its value
// ("FILE", "N"; empty when it takes none). Short switches are "-p".
std::map<std::string, std::string> usageswitches(const std::string& usage)
{
    std::map<std::string, std::string> switches;
    static const std::regex longform("(--[a-z][a-z-]*)( ([A-Z][^ \\n]*))?");
    static const std::regex shortform("(^|[\\s,])(-[a-z])([A-Z]+0?)\\b");
    static const std::regex word("\\bGSPRING[CV]?\\b");
    for (std::sregex_iterator m(usage.begin(), usage.end(), longform), end; m != end; ++m) {
        std::string& value = switches[(*m)[1].str()];
        if (value.empty())
            value = (*m)[3].str();
    }
    for (std::sregex_iterator m(usage.begin(), usage.end(), shortform), end; m != end; ++m)
        switches[(*m)[2].str()] = (*m)[3].str();
    for (std::sregex_iterator m(usage.begin(), usage.end(), word), end; m != end; ++m)
        switches[(*m)[0].str()];
    return switches;
}

// A value that each placeholder of the usage text accepts.
std::string samplevalue(const std::string& placeholder)
{
    static const std::map<std::string, std::string> samples = {
        {"N", "5"}, {"N0", "10"}, {"I", "1"}, {"FILE", "out.txt"}, {"A,B,...", "ALL"}, {"X=Y", "ALL=AML"},
        {"N|classmarker", "classmarker"}};
    const auto at = samples.find(placeholder);
    return at == samples.end() ? std::string() : at->second;
}

// The README's section on kestrivale-engine: from the heading that names it
// to the next heading of that level or above.
std::string enginesection(const std::string& readme)
{
    std::istringstream lines(readme);
    std::string line, section;
    size_t level = 0;
    while (std::getline(lines, line)) {
        const size_t hashes = line.find_first_not_of('#');
        const bool heading = hashes != 0 && hashes != std::string::npos && line[hashes] == ' ';
        if (level) {
            if (heading && hashes <= level)
                break;
            section += line + "\n";
        } else if (heading && line.find("kestrivale-engine") != std::string::npos) {
            level = hashes;
        }
    }
    return section;
}

// The switches a text names: "--data", and "-p" written as "-pN" or "-p16".
std::set<std::string> namedswitches(const std::string& text)
{
    std::set<std::string> named;
    static const std::regex longform("(^|[^A-Za-z0-9_/-])(--[a-z][a-z-]*)");
    static const std::regex shortform("(^|[\\s`(\\[])(-[a-z])([A-Z]|[0-9])");
    static const std::regex word("\\bGSPRING[CV]?\\b");
    for (std::sregex_iterator m(text.begin(), text.end(), longform), end; m != end; ++m)
        named.insert((*m)[2].str());
    for (std::sregex_iterator m(text.begin(), text.end(), shortform), end; m != end; ++m)
        named.insert((*m)[2].str());
    for (std::sregex_iterator m(text.begin(), text.end(), word), end; m != end; ++m)
        named.insert((*m)[0].str());
    return named;
}

// The README's code: its fenced blocks and its inline code spans, one per line.
std::vector<std::string> codelines(const std::string& readme)
{
    std::vector<std::string> code;
    std::istringstream lines(readme);
    bool fenced = false;
    std::string line, pending;
    static const std::regex span("`([^`]+)`");
    while (std::getline(lines, line)) {
        if (line.rfind("```", 0) == 0) {
            fenced = !fenced;
            continue;
        }
        if (fenced) {
            // A line ending in '\\' goes on in the next one.
            if (!line.empty() && line.back() == '\\') {
                pending += line.substr(0, line.size() - 1) + " ";
                continue;
            }
            code.push_back(pending + line);
            pending.clear();
            continue;
        }
        for (std::sregex_iterator m(line.begin(), line.end(), span), end; m != end; ++m)
            code.push_back((*m)[1].str());
    }
    return code;
}

// The kestrivale-engine commands the README shows, as their arguments: in its
// code, from the program's name to a comment, a pipe or the end. Usage forms
// with placeholders are left out.
std::vector<std::vector<std::string>> readmecommands(const std::string& readme)
{
    std::vector<std::vector<std::string>> commands;
    static const std::regex command("(^|[\\s/])kestrivale-engine ([^#|>]*)");
    for (const std::string& line : codelines(readme))
        for (std::sregex_iterator m(line.begin(), line.end(), command), end; m != end; ++m) {
            const std::string rest = (*m)[2].str();
            if (rest.find_first_of("[<") != std::string::npos || rest.find("...") != std::string::npos)
                continue;
            std::vector<std::string> words;
            std::istringstream split(rest);
            for (std::string w; split >> w;)
                words.push_back(w);
            if (!words.empty())
                commands.push_back(words);
        }
    return commands;
}

struct ReadmeTest : ::testing::Test {
    void SetUp() override
    {
        readme = readtext(sourcedir() / "README.md");
        ASSERT_FALSE(readme.empty());
        // The page's text, its markup read as blanks.
        commandline = std::regex_replace(readtext(sourcedir() / "app" / "Help" / "GenInfo" / "CommandLine.htm"),
                                         std::regex("<[^>]*>"), " ");
        ASSERT_FALSE(commandline.empty());
        const Outcome help = engine({"--help"});
        ASSERT_EQ(help.status, 0);
        usage = usageswitches(help.out);
        ASSERT_GE(usage.size(), 20u) << help.out;
    }
    std::string readme, commandline;
    std::map<std::string, std::string> usage;
};

TEST_F(ReadmeTest, TheReadmeIsAOnePageGuide)
{
    EXPECT_LE(std::count(readme.begin(), readme.end(), '\n'), 150);
    for (const char* part : {"## Five minutes with the sample", "## Data", "## Settings", "## What it does not do"})
        EXPECT_NE(readme.find(part), std::string::npos) << part;
}

TEST_F(ReadmeTest, EverySwitchTheEngineListsIsOnTheCommandLinePage)
{
    const std::set<std::string> named = namedswitches(commandline);
    for (const auto& [name, value] : usage)
        EXPECT_TRUE(named.count(name)) << name << " is missing from CommandLine.htm";
}

TEST_F(ReadmeTest, EverySwitchTheDocumentsNameIsAccepted)
{
    const std::string section = enginesection(readme);
    ASSERT_FALSE(section.empty()) << "the README has no section headed with kestrivale-engine";
    std::set<std::string> named = namedswitches(section + commandline);
    for (const std::vector<std::string>& command : readmecommands(readme))
        for (const std::string& word : command) {
            const std::set<std::string> more = namedswitches(word);
            named.insert(more.begin(), more.end());
        }
    ASSERT_GE(named.size(), 20u);
    for (const std::string& name : named) {
        if (name == "--help")
            continue;
        const auto known = usage.find(name);
        ASSERT_NE(known, usage.end()) << name << " is named in the README or CommandLine.htm but not by --help";
        std::vector<std::string> args;
        if (name.size() == 2) {
            args.push_back(name + samplevalue(known->second));
        } else {
            args.push_back(name);
            if (!known->second.empty()) {
                ASSERT_FALSE(samplevalue(known->second).empty()) << "no sample for " << known->second;
                args.push_back(samplevalue(known->second));
            }
        }
        args.push_back("--help");
        const Outcome r = engine(args);
        EXPECT_EQ(r.status, 0) << name << ": " << r.err;
        EXPECT_EQ(r.out.rfind("usage: kestrivale-engine", 0), 0u) << name;
    }
}

// The command-line page's table of modes is the program's: a switch that a
// mode does not take is refused with status 2, naming it (the switches that
// choose another mode are left out: they change the mode).
TEST_F(ReadmeTest, EachModeRefusesTheSwitchesItDoesNotTake)
{
    std::string page = readtext(sourcedir() / "app" / "Help" / "GenInfo" / "CommandLine.htm");
    std::replace(page.begin(), page.end(), '\n', ' ');
    const std::map<std::string, std::vector<std::string>> bases = {
        {"clustering", {"--random"}},
        {"class markers", {"--analysis", "classmarker", "--data", "in.csv"}},
        {"filter", {"--filter", "in.fil", "--data", "in.csv"}},
        {"merger", {"--merge", "a.csv", "--merge", "b.csv", "--save-merged", "m.csv"}},
    };
    static const std::regex row("<tr><td>([a-z ]+)</td><td>([^<]*)</td><td>([^<]*)</td></tr>");
    std::vector<std::pair<std::string, std::set<std::string>>> modes;
    std::set<std::string> choosers;
    for (std::sregex_iterator m(page.begin(), page.end(), row), end; m != end; ++m) {
        modes.emplace_back((*m)[1].str(), namedswitches((*m)[3].str()));
        const std::set<std::string> chosenby = namedswitches((*m)[2].str());
        choosers.insert(chosenby.begin(), chosenby.end());
    }
    ASSERT_EQ(modes.size(), bases.size()) << "one row per mode in CommandLine.htm";
    for (const auto& [mode, takes] : modes) {
        const auto base = bases.find(mode);
        ASSERT_NE(base, bases.end()) << mode;
        for (const auto& [name, value] : usage) {
            if (name == "--help" || takes.count(name) || choosers.count(name))
                continue;
            std::vector<std::string> args = base->second;
            if (name.size() == 2) {
                args.push_back(name + samplevalue(value));
            } else {
                args.push_back(name);
                if (!value.empty())
                    args.push_back(samplevalue(value));
            }
            const Outcome r = engine(args);
            EXPECT_EQ(r.status, 2) << mode << " with " << name << ": " << r.err;
            EXPECT_NE(r.err.find(name), std::string::npos) << mode << " with " << name << ": " << r.err;
        }
    }
}

TEST_F(ReadmeTest, EveryEngineCommandOfTheReadmeParses)
{
    const std::vector<std::vector<std::string>> commands = readmecommands(readme);
    ASSERT_GE(commands.size(), 2u) << "the README shows how to cluster and how to find class markers";
    for (std::vector<std::string> args : commands) {
        std::string shown;
        for (const std::string& a : args)
            shown += " " + a;
        args.push_back("--help");
        const Outcome r = engine(args);
        EXPECT_EQ(r.status, 0) << "kestrivale-engine" << shown << ": " << r.err;
    }
}

} // namespace
