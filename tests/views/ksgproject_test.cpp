// What a clustering project keeps of the cluster window: the notes and the tool bar's mode.
#include "projectfixture.h"
#include "engine/callbacks.h"
#include "views/clusterpanes.h"
#include "views/clusterwindow.h"

#include <algorithm>
#include <regex>

namespace {

TEST_F(Project, FileParamSettingsComeBack)
{
    ASSERT_NO_FATAL_FAILURE(run(awkwarddata(40, 2)));
    // The fraction is there to be lost: deltax comes back as -3, cut towards zero, while perspec
    // keeps its 1.25.
    inst().deltax = -3.7f;
    inst().perspec = 1.25f;
    inst().selectx = 4;
    inst().mode2d = DISPLAY3D;
    inst().teta3 = 0.5f;
    inst().selectedgene = 7;
    inst().index1clo = 130;  // beyond a signed byte: the outlier cluster of 128 clusters and more
    inst().index2clo = 129;
    translucent3D = 0;
    // The empty middle line tests the notes format, where each line is written behind a > sign.
    noteswin->editor->ReplaceText("line one\n\nline three");
    const std::string path = save();
    const std::string text = slurp(path);
    // rfind with position 0 tests that the file starts with this text. The empty line is stored as
    // > and a space.
    EXPECT_EQ(text.rfind("<ProjectNotes>\n>line one\n> \n>line three\n</ProjectNotes>\n<FileParam>\n", 0), 0u);
    // Taken before reopening, to show that the run's progress is restored and not started again.
    const uint32_t generation = pop()->generation;
    ASSERT_TRUE(reopen(path)) << host.log;
    EXPECT_EQ(inst().deltax, -3.0f);
    EXPECT_EQ(inst().perspec, 1.25f);
    EXPECT_EQ(inst().selectx, 4);
    EXPECT_EQ(inst().mode2d, DISPLAY3D);
    EXPECT_EQ(gheader->mode, DISPLAY3D);
    EXPECT_EQ(inst().teta3, 0.5f);
    EXPECT_EQ(inst().selectedgene, 7);
    EXPECT_EQ(inst().index1clo, 130);
    EXPECT_EQ(inst().index2clo, 129);
    EXPECT_EQ(translucent3D, 0);
    EXPECT_EQ(pop()->generation, generation);
    // The empty line returns as a single space, so notes with blank lines do not come back
    // character for character.
    EXPECT_EQ(noteswin->text(), "line one\n \nline three\n");
    // A global that outlives the test; 1 is also the default checked in the test of optional
    // settings.
    translucent3D = 1;
}

// The notes window's placeholder is nobody's notes: a project saved without
// notes written holds none, and opens with the placeholder again.
TEST_F(Project, ThePlaceholderIsNotSavedAsNotes)
{
    ASSERT_NO_FATAL_FAILURE(run(awkwarddata(40, 2)));
    ASSERT_NE(noteswin, nullptr);
    // The bare word, the word with blanks and a line break around it, and an empty text all count
    // as no notes.
    for (const char* shown : {"Notes", "  Notes\n", ""}) {
        noteswin->editor->ReplaceText(shown);
        const std::string text = slurp(save());
        EXPECT_EQ(text.find("<ProjectNotes>"), std::string::npos) << "[" << shown << "]";
    }
    // Earlier versions saved it: such a project opens without notes.
    const std::string path = writefile("stored.ksg", "<ProjectNotes>\n>Notes\n</ProjectNotes>\n" + slurp(save()));
    // Other text is put in first, so that reopening has to remove it and cannot pass by leaving
    // the window alone.
    noteswin->editor->ReplaceText("other");
    ASSERT_TRUE(reopen(path)) << host.log;
    // npos means that the text holds nothing but line breaks, or is empty.
    EXPECT_EQ(noteswin->text().find_first_not_of('\n'), std::string::npos) << noteswin->text();
}

TEST_F(Project, OptionalSettingsTakeTheirDefaults)
{
    ASSERT_NO_FATAL_FAILURE(run(awkwarddata(40, 3)));
    std::string text = slurp(save());
    // The pattern starts with the line break, so a key is matched at the start of a line and its
    // whole line disappears.
    for (const char* key : {"deltax=", "perspec=", "translucent3D="})
        text = std::regex_replace(text, std::regex(std::string("\n") + key + "[^\n]*"), "");
    // Cuts off whatever precedes the settings, so the file has no notes section.
    text = text.substr(text.find("<FileParam>"));
    const std::string path = writefile("optional.ksg", text);
    // Values other than the defaults, so the checks below show that loading assigns the defaults
    // and does not keep what was there.
    inst().deltax = 9.0f;
    inst().perspec = 3.0f;
    translucent3D = 0;
    host.log.clear();
    // Missing optional settings are not an error: the result is still 0, and the log carries the
    // warnings.
    ASSERT_EQ(inst().loadKSG(path.c_str(), pop()), 0) << host.log;
    EXPECT_EQ(inst().deltax, 0.0f);
    EXPECT_EQ(inst().perspec, 1.0f);
    EXPECT_EQ(translucent3D, 1);
    EXPECT_TRUE(logged("*** Warning deltax not found\n"));
    EXPECT_TRUE(logged("*** Warning perspec not found\n"));
    EXPECT_TRUE(logged("Project Notes not found...\n"));
    EXPECT_EQ(noteswin->text().find_first_not_of('\n'), std::string::npos) << "empty under its placeholder";
}

// Reopening a clustering project gives the graph windows the clustering's
// menus and help pages back (class marking sets its own), before its data
// are read.
TEST_F(Project, ReopeningGivesTheWindowsTheClusteringHelpPages)
{
    ASSERT_NO_FATAL_FAILURE(run(awkwarddata(40, 2)));
    const std::string path = save();
    // Static because the hook below is a lambda without captures. It keeps its contents between
    // runs of the test, hence the clear.
    static std::vector<std::string> props;
    props.clear();
    // Restores the hook when its scope ends, also when the ASSERT in that scope leaves the test
    // early.
    struct Recording {
        decltype(::setwinprop) saved = setwinprop;
        Recording()
        {
            setwinprop = [](char w, int a, int b, int c, int d, char, int m, const char* h) {
                props.push_back(kv_format("%d %d %d %d %d %d %s", w, a, b, c, d, m, h ? h : ""));
            };
        }
        ~Recording() { setwinprop = saved; }
    };
    {
        const Recording recording;
        host.log.clear();
        ASSERT_TRUE(reopen(path)) << host.log;
    }
    // Each entry holds the window, four numbers, the menu value and the help page; the hook's
    // sixth argument is not recorded.
    const std::vector<std::string> clustering = {"4 -1 -1 -1 -1 0 Interface/ClassCompWin.htm",
                                                 "1 -1 -1 -1 -1 8 Interface/InterClosestClusterWin.htm",
                                                 "3 -1 -1 -1 -1 0 Interface/ProgressWin.htm",
                                                 "8 399 279 399 279 0 Interface/InterInfoWinGeneral.htm"};
    // The four calls must follow each other directly and in this order; other calls may come
    // before or after them.
    EXPECT_NE(std::search(props.begin(), props.end(), clustering.begin(), clustering.end()), props.end())
        << testing::PrintToString(props);
}

} // namespace
