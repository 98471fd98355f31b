// The preferences object and its two files.
#include "datasets/savebrowser.h"
#include "graphics/dialogtesthost.h"
#include "model/instance/chipcore.h"
#include "shell/kspreferences.h"
#include "shellfixture.h"
#include "engine/keys.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <utility>
#include <vector>

namespace {

// A folder of its own for the two files (the application object is not started).
struct PrefsTest : ShellTest {
    std::string read(const std::string& name) { return readfile(name); }
    void write(const std::string& name, const std::string& text) { writefile(name, text); }
    // The text between a section's opening and closing lines, both included.
    std::string section(const std::string& file, const std::string& name)
    {
        const size_t a = file.find("<" + name + ">\n");
        const size_t b = file.find("</" + name + ">\n");
        // The closing line is the name and four more characters, "</" and ">" with the line feed,
        // so for CC2CCB it is 10 long. If either tag is missing the result is empty, which no
        // expected section equals.
        return a == std::string::npos || b == std::string::npos ? std::string() : file.substr(a, b - a + name.size() + 4);
    }
};

// Starts from an empty folder, so whatever is in the file comes from the defaults and the live
// colour tables.
TEST_F(PrefsTest, FirstSaveWritesEverySectionWithTheDefaults)
{
    KSPreferences prefs(dir);
    EXPECT_EQ(prefs.LoadKSPreferences(0), 0);  // no file: defaults, nothing said
    // A missing file counts as a finished load all the same, though the call returned 0.
    EXPECT_EQ(prefs.prefsloaded, 1);
    ASSERT_EQ(prefs.SaveKSPreferences(), 0);
    const std::string file = read("KestrivalePrefs.ini");

    const char* sections[] = {"SaveFullHTML", "LastUpdateCheck", "SaveHtml3D", "ClassMarkingSaveDialog",
                              "ClassMarkingPrefsSection", "ClusteringPrefsSection", "SaveHeatMapSection",
                              "PaletteColor", "ClustersColor", "CC2CCB", "SaveClusterDialog", "ExperimentTree",
                              "ChooseCMPublish", "FishPreferences", "RawWinPrefs", "ProfileInspPrefs",
                              "ProjectExplorer", "SaveInOrganismPrefs"};
    // Each search begins where the last section was found, so the list checks the order of the
    // sections and not just their presence.
    size_t at = 0;
    for (const char* s : sections) {
        const size_t found = file.find(std::string("<") + s + ">\n", at);
        ASSERT_NE(found, std::string::npos) << s;
        at = found;
    }
    EXPECT_EQ(section(file, "SaveFullHTML"),
              "<SaveFullHTML>\nsfhtmlsizex=800\nsfhtmlsizey=400\nsfhtmlquality=2\nsfhtmlincludepict=1\n"
              "sfhtmlincludepictindex=1\nsfhtmlinclude3dview=1\nsfhtmlincludenotes=1\n</SaveFullHTML>\n");
    EXPECT_NE(file.find("prclhorzsep=0.33\n"), std::string::npos);
    // The first save already counts itself.
    EXPECT_NE(file.find("shmruns=1\n"), std::string::npos);
    // The section is written empty in this file; its values are kept in the explorer file.
    EXPECT_EQ(section(file, "ProjectExplorer"), "<ProjectExplorer>\n</ProjectExplorer>\n");
    std::string palette = "<PaletteColor>\n  <array PaletteColorArray size=15>\n";
    // The expected lines are built from the live table, so the test holds whatever the colours
    // are.
    for (int i = 0; i < 15; ++i)
        palette += std::to_string(i) + "=" + std::to_string(genexpcolor[i]) + "\n";
    palette += "  </array PaletteColorArray>\n</PaletteColor>\n";
    EXPECT_EQ(section(file, "PaletteColor"), palette);
    EXPECT_NE(file.find("  <array TreeSliderArray size=7>\n0=16\n1=16\n2=100\n"), std::string::npos);
}

TEST_F(PrefsTest, LoadingTakesValuesAndMendsTheOutOfRange)
{
    write("KestrivalePrefs.ini",
          "<ClusteringPrefsSection>\nprclvertsep=0.95\nprclhorzsep=-1\nprclnbrofkmeans=9\n</ClusteringPrefsSection>\n"
          "<ExperimentTree>\ntreehorzbar2=0.95\ntreehorzbar1=2\ntreedistancemeasure=3\n"
          "  <array TreeSliderArray size=6>\n0=1\n1=2\n2=3\n3=4\n4=5\n5=6\n  </array TreeSliderArray>\n</ExperimentTree>\n"
          "<CC2CCB>\n  <array CC2CCBArray size=20>\n0=4294967295\n1=0\n2=7\n10=9\n19=5\n  </array CC2CCBArray>\n</CC2CCB>\n"
          "<SaveInOrganismPrefs>\nsiosizex=100\nsiosizey=150\n</SaveInOrganismPrefs>\n"
          "<SaveHtml3D>\nsh3dpagetitle=Cells\nsh3dapplettitle=Applet\r\nsh3dappletsize=700\n</SaveHtml3D>\n"
          "<PaletteColor>\n  <array PaletteColorArray size=15>\n0=255\n14=65280\n  </array PaletteColorArray>\n</PaletteColor>\n");
    KSPreferences prefs(dir);
    ASSERT_EQ(prefs.LoadKSPreferences(0), 1);
    // Each value has its own range and its own substitute: 0.95 is mended to 0.5 here but stands
    // for treehorzbar2 below, while -1 and 2 both become 0.33.
    EXPECT_FLOAT_EQ(prefs.prclvertsep, 0.5f);
    EXPECT_FLOAT_EQ(prefs.prclhorzsep, 0.33f);
    EXPECT_EQ(prefs.prclnbrofkmeans, 9);
    EXPECT_EQ(prefs.prclnonoiseallowed, 0);
    EXPECT_FLOAT_EQ(prefs.treehorzbar2, 0.95f);
    EXPECT_FLOAT_EQ(prefs.treehorzbar1, 0.33f);
    EXPECT_EQ(prefs.treedistancemeasure, 0);
    EXPECT_EQ(prefs.TreeSliderArray[0], 16);  // a size of 6 is ignored whole
    // The file holds 4294967295, which is -1 read as an unsigned 32-bit number.
    EXPECT_EQ(prefs.CC2CCB[0], -1);
    EXPECT_EQ(prefs.CC2CCB[1], 0);
    EXPECT_EQ(prefs.CC2CCB[2], 7);
    EXPECT_EQ(prefs.CC2CCB[3], 1);  // absent member: unchanged
    EXPECT_EQ(prefs.CC2CCB[10], 9);
    // Both sizes were too small, 100 and 150, and are replaced by 400 and 200.
    EXPECT_EQ(prefs.siosizex, 400);
    EXPECT_EQ(prefs.siosizey, 200);
    EXPECT_EQ(prefs.sh3dpagetitle, "Cells");
    // The carriage return before the line feed is dropped, so a file with such line ends gives the
    // same text.
    EXPECT_EQ(prefs.sh3dapplettitle, "Applet");
    EXPECT_EQ(prefs.sh3dappletsize, 700);
    EXPECT_EQ(prefs.palettecolorsread, 1);
    // The file has no ClustersColor section, so that flag stays down while the one for the palette
    // is set.
    EXPECT_EQ(prefs.clustercolorsread, 0);
    EXPECT_EQ(prefs.loadedpalette[0], 255u);
    EXPECT_EQ(prefs.loadedpalette[14], 65280u);
    // Loaded once only, unless forced.
    write("KestrivalePrefs.ini", "<SaveInOrganismPrefs>\nsiosizex=900\n</SaveInOrganismPrefs>\n");
    // The call still answers 1, but the changed file is not looked at: the size stays 400 until a
    // forced load brings 900.
    EXPECT_EQ(prefs.LoadKSPreferences(0), 1);
    EXPECT_EQ(prefs.siosizex, 400);
    EXPECT_EQ(prefs.LoadKSPreferences(1), 1);
    EXPECT_EQ(prefs.siosizex, 900);
}

TEST_F(PrefsTest, ValuesSurviveSaveAndLoadAndTheFileCountsItsSaves)
{
    {
        KSPreferences prefs(dir);
        prefs.CC2CCB[4] = -1;
        prefs.sh3dpagetitle = "Leukemia";
        prefs.treehorzbar1 = 0.5f;
        prefs.shmusecolscheme = 1;
        ASSERT_EQ(prefs.SaveKSPreferences(), 0);
    }
    EXPECT_NE(read("KestrivalePrefs.ini").find("4=4294967295\n"), std::string::npos);
    // The second pass reads a file that was itself written from loaded values, so a value lost in
    // loading or saving shows up there.
    for (int run = 0; run < 2; ++run) {
        KSPreferences prefs(dir);
        prefs.LoadKSPreferences(0);
        EXPECT_EQ(prefs.CC2CCB[4], -1);
        EXPECT_EQ(prefs.sh3dpagetitle, "Leukemia");
        EXPECT_FLOAT_EQ(prefs.treehorzbar1, 0.5f);
        EXPECT_EQ(prefs.shmusecolscheme, 1);
        ASSERT_EQ(prefs.SaveKSPreferences(), 0);
    }
}

// A colour and the cluster-size choice written at quit come back at the next
// start, in the live tables the next quit writes, and over the defaults a
// preparation puts back; colours chosen later replace those read.
TEST_F(PrefsTest, ColoursAndChoicesComeBackAfterARestart)
{
    // The colour tables are shared by the whole process, so they are copied before the test
    // changes them.
    const std::vector<uint32_t> clusters(bgipalette, bgipalette + 16), palette(genexpcolor, genexpcolor + 15);
    struct restore {
        const std::vector<uint32_t>& c;
        const std::vector<uint32_t>& p;
        // Runs on every way out of the test, a failed ASSERT included, so that later tests find
        // the original colours.
        ~restore()
        {
            std::copy(c.begin(), c.end(), bgipalette);
            std::copy(p.begin(), p.end(), genexpcolor);
        }
    } back{clusters, palette};
    {
        KSPreferences prefs(dir);
        bgipalette[0] = 0x123456;
        genexpcolor[2] = 0x654321;
        prefs.prclshow3dclustersize = 0;
        ASSERT_EQ(prefs.SaveKSPreferences(), 0);
    }
    // A new start: the defaults in the tables.
    bgipalette[0] = clusters[0];
    genexpcolor[2] = palette[2];
    KSPreferences prefs(dir);
    ASSERT_EQ(prefs.LoadKSPreferences(0), 1);
    EXPECT_EQ(bgipalette[0], 0x123456u);
    EXPECT_EQ(genexpcolor[2], 0x654321u);
    EXPECT_EQ(prefs.prclshow3dclustersize, 0);
    bgipalette[0] = clusters[0];  // as a preparation sets it
    prefs.ApplyColours();
    EXPECT_EQ(bgipalette[0], 0x123456u);
    bgipalette[1] = 0xABCDEF;  // chosen in the colour dialog
    // Takes the tables as they stand now. Entry 0 had been put back by ApplyColours just before,
    // so it is kept along with the new entry 1.
    prefs.KeepColours();
    bgipalette[1] = clusters[1];
    prefs.ApplyColours();
    EXPECT_EQ(bgipalette[1], 0xABCDEFu);
    EXPECT_EQ(bgipalette[0], 0x123456u);
}

TEST_F(PrefsTest, LoadAndSaveTwiceRaisesTheCountByTwo)
{
    auto filed = [&] {
        const std::string file = read("KestrivalePrefs.ini");
        // The number starts 8 characters after the place found, just behind "shmruns=".
        return atoi(file.c_str() + file.find("shmruns=") + 8);
    };
    // The release writes the file by itself here, which gives the first count to compare with.
    KSPreferences::Release(new KSPreferences(dir));  // nothing saved it: saved now
    const int before = filed();
    for (int i = 0; i < 2; ++i) {
        auto* prefs = new KSPreferences(dir);
        prefs->LoadKSPreferences(0);
        prefs->SaveKSPreferences();
        KSPreferences::Release(prefs);  // saved already: no second save
    }
    // Two rounds with one save each. If Release saved again after an explicit save, the count
    // would have gone up by four.
    EXPECT_EQ(filed(), before + 2);
}

TEST_F(PrefsTest, DamagedFilesNeverCrashAndReadAsZero)
{
    write("KestrivalePrefs.ini",
          "<SaveFullHTML>\nsfhtmlsizex=abc\nsfhtmlsizey=99999999999999999999\nsfhtmlquality=12x\n</SaveFullHTML>\n"
          "<ClusteringPrefsSection>\nprclhorzsep=1e999\nprclvertsep=nan\n</ClusteringPrefsSection>\n"
          "<RawWinPrefs>\nrawwincurvesheight=5\n");  // no closing tag: skipped
    KSPreferences prefs(dir);
    EXPECT_EQ(prefs.LoadKSPreferences(0), 1);
    // Text without a number and a number too large for the type both read as 0, while "12x" gives
    // the digits before the letter.
    EXPECT_EQ(prefs.sfhtmlsizex, 0);
    EXPECT_EQ(prefs.sfhtmlsizey, 0);
    EXPECT_EQ(prefs.sfhtmlquality, 12);
    // Neither 1e999 nor nan gets through; both become 0. That lies inside the allowed range, so it
    // is not replaced by a default as a negative value would be.
    EXPECT_FLOAT_EQ(prefs.prclhorzsep, 0.0f);
    EXPECT_FLOAT_EQ(prefs.prclvertsep, 0.0f);
    // The default remains, and not the 5 from the file, because a section without its closing tag
    // is passed over.
    EXPECT_EQ(prefs.rawwincurvesheight, 200);

    // A file that cannot be written: result 1, nothing said, memory kept.
    KSPreferences nowhere(dir + "missing/");
    EXPECT_EQ(nowhere.LoadKSPreferences(0), 0);
    EXPECT_EQ(nowhere.SaveKSPreferences(), 1);
    EXPECT_EQ(nowhere.SaveDirExpPreferences(), 1);
    // A failed save does not create the folder either.
    EXPECT_FALSE(std::filesystem::exists(dir + "missing"));
}

TEST_F(PrefsTest, ExplorerFileKeepsTheRootFolderAndOrganism)
{
    write("KestrivaleExpPrefs.ini",
          "<ProjectExplorer>\nproexppathname=/Users/x/Data/Human\nproexpselectedorganism=Human\n</ProjectExplorer>\n");
    KSPreferences prefs(dir);
    EXPECT_EQ(prefs.LoadDirExpPreferences(), 1);
    // The last part of the path, the organism's folder, is cut off and the slash before it kept.
    EXPECT_EQ(prefs.proexppathname, "/Users/x/Data/");
    EXPECT_EQ(prefs.proexpselectedorganism, "Human");
    ASSERT_EQ(prefs.SaveDirExpPreferences(), 0);
    EXPECT_EQ(read("KestrivaleExpPrefs.ini"),
              "<ProjectExplorer>\nproexppathname=/Users/x/Data/\nproexpselectedorganism=Human\n</ProjectExplorer>\n");

    // Over-long values are cut; a value without '/' leaves the root alone.
    write("KestrivaleExpPrefs.ini", "<ProjectExplorer>\nproexppathname=/" + std::string(2000, 'a') + "/x\n"
                                    "proexpselectedorganism=" + std::string(400, 'o') + "\n</ProjectExplorer>\n");
    prefs.LoadDirExpPreferences();
    // The path in the file has 2003 characters and the organism 400; what is kept is 1023 and 255.
    EXPECT_EQ(prefs.proexppathname.size(), 1023u);
    EXPECT_EQ(prefs.proexpselectedorganism.size(), 255u);
    write("KestrivaleExpPrefs.ini", "<ProjectExplorer>\nproexppathname=Human\n</ProjectExplorer>\n");
    prefs.LoadDirExpPreferences();
    // Still the long path from the load before, since "Human" contains no slash to cut at.
    EXPECT_EQ(prefs.proexppathname.size(), 1023u);

    KSPreferences none(dir + "missing/");
    EXPECT_EQ(none.LoadDirExpPreferences(), 0);
}

// The "key=value" lines of each section of the main file, arrays aside.
std::vector<std::pair<std::string, std::string>> writtenkeys(const std::string& file)
{
    std::vector<std::pair<std::string, std::string>> keys;
    std::string section;
    std::istringstream in(file);
    for (std::string line; std::getline(in, line);) {
        // An opening tag at the start of a line sets the section for the keys after it. Array tags
        // begin with a space and array members with a digit, so neither is taken for a section or
        // a key.
        if (line.size() > 2 && line[0] == '<' && line[1] != '/')
            section = line.substr(1, line.size() - 2);
        else if (!line.empty() && line[0] != '<' && line[0] != ' ' && !isdigit((unsigned char)line[0]) &&
                 line.find('=') != std::string::npos)
            keys.emplace_back(section, line.substr(0, line.find('=')));
    }
    return keys;
}

// Every key written is a key of the table, and every key of the table is
// written and read back: a value changed in the file comes back changed.
TEST_F(PrefsTest, EveryKeyWrittenIsReadAndEveryKeyReadIsWritten)
{
    KSPreferences prefs(dir);
    ASSERT_EQ(prefs.SaveKSPreferences(), 0);
    const std::string file = read("KestrivalePrefs.ini");
    const auto table = KSPreferences::KeyTable();
    // Compares names, sections and order at once, so a key added to only one side fails here.
    EXPECT_EQ(writtenkeys(file), table);
    for (const auto& [section, key] : table) {
        // The search starts at the section's tag, since a key is looked up within its section. The
        // line feed in front keeps it from matching the tail of a longer key.
        const size_t at = file.find("\n" + key + "=", file.find("<" + section + ">\n"));
        ASSERT_NE(at, std::string::npos) << key;
        const size_t from = at + key.size() + 2, to = file.find('\n', from);
        const std::string old = file.substr(from, to - from);
        // The new value has the kind of the old one: 0.25 for a number with a point, 5 for a whole
        // number, 6 if it was 5 already, and "x" for text. An empty value holds no character that
        // is not a digit, so it gets 5 too.
        const std::string changed = old.find('.') != std::string::npos ? "0.25"
                                    : old.find_first_not_of("-0123456789") == std::string::npos ? (old == "5" ? "6" : "5")
                                                                                               : "x";
        write("KestrivalePrefs.ini", file.substr(0, from) + changed + file.substr(to));
        KSPreferences again(dir);
        ASSERT_EQ(again.LoadKSPreferences(0), 1);
        ASSERT_EQ(again.SaveKSPreferences(), 0);
        const std::string back = read("KestrivalePrefs.ini");
        const size_t b = back.find("\n" + key + "=", back.find("<" + section + ">\n")) + key.size() + 2;
        // Asks only that the value differs from the old one. Loading may mend a value out of
        // range, and the count of saves goes up by one, so the changed text need not come back
        // exactly.
        EXPECT_NE(back.substr(b, back.find('\n', b) - b), old) << section << " " << key << " was not read back";
    }
}

// Written, read and written again: the same bytes but for the count of saves.
TEST_F(PrefsTest, WrittenReadAndWrittenAgainIsTheSameFile)
{
    const auto uncounted = [](std::string file) {
        const size_t at = file.find("shmruns=");
        // Removes the counter up to the end of its line, the one part that is meant to differ.
        return file.erase(at, file.find('\n', at) - at);
    };
    std::string first;
    {
        KSPreferences prefs(dir);
        // Quotes and a comma have to pass through unchanged, without being taken for part of the
        // file's syntax.
        prefs.sh3dpagetitle = "Bladder \"set\", 2";
        prefs.prclvertsep = 0.25f;
        prefs.treedistancemeasure = 2;
        prefs.CC2CCB[3] = 0;
        prefs.siosizex = 812;
        ASSERT_EQ(prefs.SaveKSPreferences(), 0);
        first = read("KestrivalePrefs.ini");
    }
    KSPreferences prefs(dir);
    ASSERT_EQ(prefs.LoadKSPreferences(0), 1);
    ASSERT_EQ(prefs.SaveKSPreferences(), 0);
    EXPECT_EQ(uncounted(read("KestrivalePrefs.ini")), uncounted(first));
    EXPECT_NE(read("KestrivalePrefs.ini"), first) << "the count of saves grows";
}

TEST_F(PrefsTest, KeptClusterIsCopiedAndReleased)
{
    KSPreferences prefs(dir);
    const float a[3] = {1, 2, 3}, b[3] = {4, 5, 6};
    prefs.SetKeptCluster(a, b, a, b, a, b, 3, "Cluster 2");
    EXPECT_EQ(prefs.keptcount, 3);
    // The second array passed is the one kept here. The member is a vector with its own values, so
    // it does not depend on the caller's array.
    EXPECT_EQ(prefs.keptorgmean, std::vector<float>(b, b + 3));
    EXPECT_EQ(prefs.keptname, "Cluster 2");
    prefs.ReleaseKeptCluster();
    EXPECT_EQ(prefs.keptcount, 0);
    EXPECT_TRUE(prefs.keptmax.empty());
}

} // namespace

namespace {

// Stands outside the test because the hook class is local to it, and a local class cannot use the
// variables of the function around it.
KSPreferences* installedprefs = nullptr;

// The database's save dialog keeps its root and organism in the explorer file.
TEST_F(PrefsTest, TheDatabasesSaveDialogRemembersAConfirmedChoiceOnly)
{
    DialogTestHost host;
    // The two folders are the organisms that the dialog offers under the root.
    std::filesystem::create_directories(dir + "db/Mouse");
    std::filesystem::create_directories(dir + "db/Rat");
    KSPreferences prefs(dir);
    const std::string before =
        "<ProjectExplorer>\nproexppathname=" + dir + "db/\nproexpselectedorganism=Mouse\n</ProjectExplorer>\n";
    write("KestrivaleExpPrefs.ini", before);
    installedprefs = &prefs;
    // The hooks in place are remembered and put back at the end, since the replacement is a local
    // of this test.
    DatabaseHooks& kept = databasehooks();
    struct Prefs : DatabaseHooks {
        DirExpPrefs* preferences() override { return installedprefs; }
    } hooks;
    setdatabasehooks(&hooks);
    std::string name = "Project";
    // Another organism chosen with the arrows, then Escape: the file is as it was.
    host.platform.key(KEYTAB).key(KEYDOWN).key(KEYESCAPE);
    EXPECT_FALSE(OrganismSave(name, "ksp", "Save as project", nullptr));
    EXPECT_EQ(read("KestrivaleExpPrefs.ini"), before);
    EXPECT_EQ(name, "Project");
    // The keys are queued before the call because OrganismSave returns only when its dialog has
    // closed. Tab and Down choose Rat as before, and this time Return confirms.
    host.platform.key(KEYTAB).key(KEYDOWN).key(KEYTAB).key(KEYTAB).key(KEYRETURN);
    EXPECT_TRUE(OrganismSave(name, "ksp", "Save as project", nullptr));
    // The plain name has become a full path with the chosen organism's folder and the extension
    // added.
    EXPECT_EQ(name, dir + "db/Rat/Project.ksp");
    EXPECT_EQ(read("KestrivaleExpPrefs.ini"),
              "<ProjectExplorer>\nproexppathname=" + dir + "db/\nproexpselectedorganism=Rat\n</ProjectExplorer>\n");
    setdatabasehooks(&kept);
    installedprefs = nullptr;
}

} // namespace
