// Process arguments, the engine command line and document kinds.
#include "shell/startargs.h"

#include <gtest/gtest.h>

namespace {

using Args = std::vector<std::string>;

// The program's own path in argv[0] is left out and a hash goes before each argument, so a count
// of 1 gives an empty string, not a lone hash.
TEST(StartArgs, OtherArgumentsAreJoinedWithHashes)
{
    const char* argv[] = {"/Apps/kestrivale", "a", "b"};
    EXPECT_EQ(joinotherparams(3, argv), "#a#b");
    EXPECT_EQ(joinotherparams(1, argv), "");
}

// Folders keep their trailing slash, so a file name can be appended directly; a bare name gives an
// empty folder. For a macOS bundle, applicationfolder returns the folder that holds the .app, not
// the one inside it.
TEST(StartArgs, Folders)
{
    EXPECT_EQ(folderof("/opt/kv/bin/kestrivale"), "/opt/kv/bin/");
    EXPECT_EQ(folderof("kestrivale"), "");
    EXPECT_EQ(applicationfolder("/opt/kv/bin/kestrivale"), "/opt/kv/bin/");
    EXPECT_EQ(applicationfolder("/Applications/Kestrivale.app/Contents/MacOS/Kestrivale"), "/Applications/");
}

// The text after "GSPRING/" is appended to the given folder. The marker may sit inside an
// argument, as in "xGSPRING/data.kse", but with nothing after its slash there is no hand-over.
TEST(StartArgs, HostProgramHandOverForms)
{
    const struct {
        Args args;
        bool found;
        std::string path;
    } table[] = {
        {{"GSPRING/Folder/data.ksd"}, true, "/apps/Folder/data.ksd"},
        {{"-x", "xGSPRING/data.kse", "more"}, true, "/apps/data.kse"},  // later arguments are not part of it
        {{"GSPRING"}, false, ""},
        {{"GSPRING/"}, false, ""},
        {{"/data/golub.csv"}, false, ""},
        {{}, false, ""},
    };
    // The path is compared only on success; its content after a failed call is left open.
    for (const auto& row : table) {
        std::string path;
        EXPECT_EQ(handoverpath(row.args, "/apps/", path), row.found) << (row.args.empty() ? "" : row.args[0]);
        if (row.found) {
            EXPECT_EQ(path, row.path);
        }
    }
    // This check takes the hash-joined string, not the argument list.
    EXPECT_TRUE(hostprogrammode("#-x#GSPRING/a.ksd"));
    EXPECT_FALSE(hostprogrammode("#a#b"));
}

// The folder takes slot 0, as in argv. Quotes stay in the argument and a closing quote ends it, so
// "a b"c gives two. Repeated spaces between arguments collapse, but a leading space yields an
// empty argument, and line breaks do not separate.
TEST(StartArgs, CommandLineIsSplitIntoArguments)
{
    const struct {
        std::string line;
        Args args;
    } table[] = {
        {"-p16 -t01 -a100", {"/bin/", "-p16", "-t01", "-a100"}},
        {"-l\"/my data/x.csv\" -p8", {"/bin/", "-l\"/my data/x.csv\"", "-p8"}},
        {"-p16  -a100", {"/bin/", "-p16", "-a100"}},
        {" -p16", {"/bin/", "", "-p16"}},
        {"\"a b\"c", {"/bin/", "\"a b\"", "c"}},
        {"-p16\r\n-a5", {"/bin/", "-p16\r\n-a5"}},
        {"", {"/bin/"}},
    };
    // The flag starts out true to prove that the call clears it.
    for (const auto& row : table) {
        bool toomany = true;
        EXPECT_EQ(splitcommandline("/bin/", row.line, &toomany), row.args) << row.line;
        EXPECT_FALSE(toomany);
    }
    EXPECT_EQ(datafileoption(splitcommandline("/bin/", "-l\"/my data/x.csv\" -p8", nullptr)), "/my data/x.csv");
    EXPECT_EQ(datafileoption(splitcommandline("/bin/", "-p8", nullptr)), "");
}

TEST(StartArgs, CommandLineKeepsAtMost32Arguments)
{
    // The limit of 32 includes the folder: 31 words fill it without a warning, while 40 are cut to
    // 32 and set the flag. The trailing space adds no argument.
    for (int words : {30, 31, 40}) {
        std::string line;
        for (int i = 0; i < words; ++i)
            line += "-x" + std::to_string(i) + " ";
        bool toomany = false;
        const Args args = splitcommandline("/bin/", line, &toomany);
        EXPECT_EQ(args.size(), size_t(std::min(words + 1, 32))) << words;
        // Exactly 31 words all fit: no warning.
        EXPECT_EQ(toomany, words > 31) << words;
    }
}

// Extensions are matched by case, so GOLUB.CSV is Unknown although golub.csv opens.
TEST(StartArgs, DocumentKindsByExtension)
{
    const struct {
        const char* path;
        DocumentKind kind;
    } table[] = {
        {"/d/golub.csv", DocumentKind::Open},         {"/d/p.ksg", DocumentKind::Open},
        {"/d/p.ksp", DocumentKind::Open},             {"/d/h.ksd", DocumentKind::HandOver},
        {"/d/h.kse", DocumentKind::HandOver},         {"/d/h.ksf", DocumentKind::HandOver},
        {"/d/l.gsc", DocumentKind::GeneList},         {"/d/c.ksc", DocumentKind::Classification},
        {"/d/GOLUB.CSV", DocumentKind::Unknown},      {"/d/README", DocumentKind::NoExtension},
        {"a.cs", DocumentKind::Ignore},               {"/d/x.txt", DocumentKind::Unknown},
    };
    for (const auto& row : table)
        EXPECT_EQ(documentkind(row.path), row.kind) << row.path;
}

} // namespace
