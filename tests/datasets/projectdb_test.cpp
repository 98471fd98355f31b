// The project database: organisms of the root and their comments, files of
// an organism with type codes and notes, the sort keys, the comment editor
// and the comment file, the default root.
#include "datasets/chipdb.h"
#include "datasets/projectdb.h"
#include "dbfixture.h"
#include "dialogtesthost.h"

#include "engine/configfolder.h"
#include "graphics/stddialogs.h"
#include "engine/keys.h"

#include <map>

#include <unistd.h>

namespace {

using Names = std::vector<std::string>;

class Database : public DbTest {
protected:
    // Walks the index of visible files until it yields null, so hidden entries are left out and
    // the lister's current order is kept.
    Names files(const BHDirExplorer& l)
    {
        Names out;
        for (int i = 0; DirMember* m = l.GetFileMember(i); ++i)
            out.push_back(m->name);
        return out;
    }
    // A folder is read in no fixed order, so listings are compared sorted; the argument is a copy.
    Names sorted(Names n)
    {
        std::sort(n.begin(), n.end());
        return n;
    }
    BHString log;
};

TEST_F(Database, OrganismsAreTheVisibleFoldersOfTheRoot)
{
    // Of the three entries only Mouse counts: .Trash begins with a dot and readme.txt is no
    // folder.
    folder("root/Mouse");
    folder("root/.Trash");
    put("root/readme.txt", "r");
    BHDirRootExplorer root((dir + "root/").c_str(), &log, nullptr, nullptr);
    root.AllocateAndCompute();
    EXPECT_EQ(root.nbrvisibledirs, 1);
    ASSERT_NE(root.GetOrganism(0), nullptr);
    EXPECT_EQ(root.GetOrganism(0)->name, "Mouse");
    EXPECT_EQ(root.GetOrganism(1), nullptr);
    // Without a controller or a comment root no comment is read, and no listing is logged.
    EXPECT_EQ(root.GetOrganism(0)->colour, kNoOrganismColour);
    EXPECT_EQ(std::string(log.getText()).find("Max files"), std::string::npos);
}

TEST_F(Database, CommentsAndColoursOfTheOrganisms)
{
    // The four organisms cover a full section, lines outside any section, a line ending in a
    // carriage return, and no file at all.
    put("root/Mouse/KSComments.txt", "<OrganismComments>\nComments=Lab mice\nColor=255\n</OrganismComments>\n");
    put("root/Yeast/KSComments.txt", "Comments=outside the section\n");
    put("root/Rat/KSComments.txt", "<OrganismComments>\nComments=first\r\nColor=65280\n</OrganismComments>\n");
    folder("root/Fly");
    // The last argument is the comment root; with it given, the comments are read during the
    // listing.
    BHDirRootExplorer root((dir + "root/").c_str(), nullptr, nullptr, (dir + "root/").c_str());
    root.AllocateAndCompute();
    std::map<std::string, std::pair<std::string, uint32_t>> seen;
    for (int n = 0; DirRootMember* m = root.GetOrganism(n); ++n)
        seen[m->name] = {m->comment, m->colour};
    EXPECT_EQ(seen["Mouse"], std::make_pair(std::string("Lab mice"), 255u));
    EXPECT_EQ(seen["Rat"], std::make_pair(std::string("first"), 65280u));
    EXPECT_EQ(seen["Yeast"], std::make_pair(std::string(), kNoOrganismColour));
    EXPECT_EQ(seen["Fly"], std::make_pair(std::string(), kNoOrganismColour));
    // The two failures have their own codes: 1 for a member without a name, 2 for a named one
    // whose folder holds no comment file.
    DirRootMember nameless;
    EXPECT_EQ(nameless.LoadComment(dir.c_str()), 1);
    nameless.name = "Fly";
    EXPECT_EQ(nameless.LoadComment((dir + "root/").c_str()), 2);
}

TEST_F(Database, FilesOfAnOrganismWithTheirTypeCodes)
{
    // Ten files are made but nine are listed, as KSComments.txt belongs to the organism and is
    // kept out of its files.
    for (const char* f : {"a.ksg", "b.KSG", "c.csv.bak", "KSComments.txt", "notes.txt", "d.csv", "e.ksp", "f.ksc",
                          "g.kst", "README"})
        put(std::string("Mouse/") + f, "x");
    folder("Mouse/older");
    BHDirProjectExplorer l((dir + "Mouse/").c_str(), &log);
    l.AllocateAndCompute();
    EXPECT_EQ(l.nbrvisiblefiles, 9);
    EXPECT_EQ(sorted(files(l)),
              (Names{"README", "a.ksg", "b.KSG", "c.csv.bak", "d.csv", "e.ksp", "f.ksc", "g.kst", "notes.txt"}));
    // The code follows the last extension and its case: b.KSG and c.csv.bak are both UNKN, though
    // one looks like a project and the other contains ".csv".
    std::map<std::string, std::string> codes;
    for (int i = 0; DirProjectMember* m = l.GetProject(i); ++i)
        codes[m->name] = m->typecode;
    EXPECT_EQ(codes, (std::map<std::string, std::string>{{"a.ksg", "BKSG"}, {"b.KSG", "UNKN"}, {"c.csv.bak", "UNKN"},
                                                         {"notes.txt", "UNKN"}, {"d.csv", "BCSV"}, {"e.ksp", "BKSP"},
                                                         {"f.ksc", "BKSC"}, {"g.kst", "BKST"}, {"README", "UNKN"}}));
    ASSERT_NE(l.GetDirMember(0), nullptr);
    EXPECT_EQ(l.GetDirMember(0)->name, "older");
    EXPECT_STREQ(ProjectKindOf("BCSV")->label, "Dataset");
    // UNKN has no kind, so a caller must check for null before it reads a label.
    EXPECT_EQ(ProjectKindOf("UNKN"), nullptr);
}

TEST_F(Database, ProjectsThatCannotBeOpenedAreToldOnceEachAndTheListingGoesOn)
{
    put("Mouse/good.ksg", "<ProjectNotes>\n>kept\n</ProjectNotes>\n");
    // A link to a missing target is listed by the folder but fails to open, even for a user whom
    // file permissions would not stop.
    symlink((dir + "nowhere").c_str(), (dir + "Mouse/lost.ksg").c_str());
    symlink((dir + "nowhere").c_str(), (dir + "Mouse/lost.ksp").c_str());
    BHDirProjectExplorer l((dir + "Mouse/").c_str(), nullptr);
    l.AllocateAndCompute();
    EXPECT_EQ(sorted(messages()), (Names{"Can't open " + dir + "Mouse/lost.ksg for reading.",
                                         "Can't open " + dir + "Mouse/lost.ksp for reading."}));
    // The two broken links stay in the listing; they merely have no notes.
    EXPECT_EQ(l.nbrvisiblefiles, 3);
    for (int i = 0; DirProjectMember* m = l.GetProject(i); ++i)
        EXPECT_EQ(m->notes != nullptr, m->name == "good.ksg") << m->name;
}

// --- sort keys ---

class SortKeys : public Database {
protected:
    // b.csv 10 B 5 Mar 2004 no notes; a.ksg 30 B 7 Mar 2004 "zeta"; README 20 B 7 Mar 2004; c.ksp 30 B 1 Jan 2005 "alpha".
    SortKeys()
    {
        // Months count from zero, so 2 is March and 0 is January.
        struct F {
            const char* name;
            int64_t size;
            int y, m, d;
            const char* notes;
        } fs[] = {{"b.csv", 10, 2004, 2, 5, nullptr},
                  {"a.ksg", 30, 2004, 2, 7, "zeta"},
                  {"README", 20, 2004, 2, 7, nullptr},
                  {"c.ksp", 30, 2005, 0, 1, "alpha"}};
        lister.DesallocateStructure();
        // Its visible flag is not set, so files() skips it, yet it is sorted along with the
        // others.
        auto* hidden = new DirProjectMember;
        hidden->name = ".hidden";
        lister.members.push_back(hidden);
        for (const F& f : fs) {
            auto* m = new DirProjectMember;
            m->name = f.name, m->size = f.size, m->year = f.y, m->month = f.m, m->day = f.d, m->visible = 1;
            if (f.notes) {
                m->notes = std::make_unique<BHString>();
                m->notes->append(f.notes);
            }
            lister.members.push_back(m);
        }
        // No folder is read here, so the counts are set by hand to match the array before the
        // visible members are worked out from it.
        lister.nbrentries = lister.nbrfilled = int(lister.members.size());
        lister.ComputeValidMembers();
    }
    // The sort changes the lister itself, so each call starts from the order the previous one
    // left, which decides how ties come out.
    Names order(int (*compare)(const void*, const void*))
    {
        lister.SortMembers(compare);
        return files(lister);
    }
    BHDirProjectExplorer lister{nullptr, nullptr};
};

TEST_F(SortKeys, FiveKeysReorderTheWholeArray)
{
    EXPECT_EQ(order(projectnameup), (Names{"README", "a.ksg", "b.csv", "c.ksp"}));
    // The array holds the hidden entry too, and '.' sorts before the letters, so it comes first
    // here while files() starts at README.
    EXPECT_EQ(lister.members[0]->name, ".hidden");
    // Newest first; the same day keeps the order they had.
    EXPECT_EQ(order(projectdateup), (Names{"c.ksp", "README", "a.ksg", "b.csv"}));
    EXPECT_EQ(order(projectextup), (Names{"README", "b.csv", "a.ksg", "c.ksp"}));
    // Largest first. The two files of 30 bytes keep the order of the extension sort before, a.ksg
    // ahead of c.ksp.
    EXPECT_EQ(order(projectsizeup), (Names{"a.ksg", "c.ksp", "README", "b.csv"}));
    // Files without notes come first in the order they had, then "alpha" before "zeta".
    EXPECT_EQ(order(projectnoteup), (Names{"README", "b.csv", "c.ksp", "a.ksg"}));
    EXPECT_EQ(lister.GetFileMember(3)->name, "a.ksg");
}

TEST_F(SortKeys, MissingNamesCompareEqualAndKeepTheirPlace)
{
    // The comparators take the addresses of array elements, as qsort passes them, so each member
    // needs a pointer variable whose address can be given.
    DirProjectMember a, none;
    a.name = "a";
    DirMember* pa = &a;
    DirMember* pn = &none;
    EXPECT_EQ(projectnameup(&pa, &pn), 0);
    EXPECT_EQ(projectnameup(&pn, &pa), 0);
    EXPECT_EQ(projectnoteup(&pa, &pn), 0);
    lister.members[0]->name.clear();  // the hidden entry loses its name
    EXPECT_EQ(order(projectnameup), (Names{"README", "a.ksg", "b.csv", "c.ksp"}));
    EXPECT_EQ(lister.members.size(), 5u);
}

// --- the comment editor and the comment file ---

// A dialog host whose colour picker answers with a set colour.
struct ColourHost : WidgetTestHost {
    // Records the colour the picker was opened on, so that a test can check it, and returns 1 as
    // if the user had accepted.
    int Ask4Color(uint32_t colour, uint32_t* result) override
    {
        asked.push_back({"colour", std::to_string(colour), ""});
        *result = answer;
        return 1;
    }
    // Types the text into the topmost dialog (its text selected, so replaced).
    ColourHost& type(const std::string& text)
    {
        for (char c : text)
            key(c);
        return *this;
    }
    // A press on the colour swatch of the text-and-colour prompt.
    ColourHost& swatch(const char* prompt)
    {
        // The press is queued as a step and worked out when it runs, because the dialog must be
        // open before its depth is known. The prompt is kept as a bare pointer, so it has to
        // outlive the script; the tests pass literals.
        then([this, prompt] {
            DialogEvent e;
            e.kind = DialogEvent::MouseDown;
            e.x = getstringwidth(getgrdevice(), prompt) + 20 + 8, e.y = 38;
            dialogs.HandleEvent(dialogs.Depth() - 1, e);
            e.kind = DialogEvent::MouseUp;
            dialogs.HandleEvent(dialogs.Depth() - 1, e);
        });
        return *this;
    }
    uint32_t answer = 0;
};

class Comments : public Database {
protected:
    // The folder must exist before the base path is set, since that is when the root is listed.
    // Mouse is the only organism, so index 0 selects it.
    Comments()
    {
        folder("root/Mouse");
        db.SetBasePath((dir + "root/").c_str());
        db.selectedorganism = 0;
    }
    std::string commentfile() { return slurp(dir + "root/Mouse/KSComments.txt"); }
    ColourHost ui;
    ChipDB db;
};

TEST_F(Comments, CancelledWithoutAFileStillWritesTheColour)
{
    // Keys are queued before the call, because EditComments runs the dialog to its end before
    // returning.
    ui.key(KEYESCAPE);
    EXPECT_EQ(db.EditComments(), 1);
    // The empty comment gets no line of its own. The colour written is 0x1000000, one above the
    // largest 24-bit value.
    EXPECT_EQ(commentfile(), "<OrganismComments>\nColor=16777216\n</OrganismComments>\n");
    EXPECT_TRUE(db.SelectedOrganism()->comment.empty());
}

TEST_F(Comments, AcceptedTextAndColourAreSavedAndReadBack)
{
    // The editor opens on "My comments" in blue for an organism without a comment.
    ui.answer = 0x00FF00;
    ui.type("Lab mice").swatch("Comments").key(KEYRETURN);
    EXPECT_EQ(db.EditComments(), 1);
    ASSERT_FALSE(ui.asked.empty());
    // The last question recorded is the picker's, opened on 0xFF0000, which is blue because blue
    // is the high byte. The answer 0x00FF00 is saved as decimal 65280.
    EXPECT_EQ(ui.asked.back().text, std::to_string(0xFF0000));
    EXPECT_EQ(commentfile(), "<OrganismComments>\nComments=Lab mice\nColor=65280\n</OrganismComments>\n");
    // Setting the path again lists the root anew, so the checks below see what was read from disk
    // and not what the editor left in memory.
    db.SetBasePath((dir + "root/").c_str());
    ASSERT_NE(db.rootlister->GetOrganism(0), nullptr);
    EXPECT_EQ(db.rootlister->GetOrganism(0)->comment, "Lab mice");
    EXPECT_EQ(db.rootlister->GetOrganism(0)->colour, 0x00FF00u);
    EXPECT_NE(std::string(db.log.getText()).find("Log started\n-----------\n#255#Base Path " + dir + "root/\n"),
              std::string::npos);
}

TEST_F(Comments, AcceptingAnEmptyTextRemovesTheComment)
{
    put("root/Mouse/KSComments.txt", "<OrganismComments>\nComments=Lab mice\nColor=255\n</OrganismComments>\n");
    // The fixture listed the root before this comment file existed, so it is listed again and the
    // selection set once more.
    db.SetBasePath((dir + "root/").c_str());
    db.selectedorganism = 0;
    ui.answer = 0x123456;
    // The text starts selected, so one Backspace empties it. The picker's 0x123456 is then dropped
    // along with the comment.
    ui.swatch("Comments").key(KEYBACKSPACE).key(KEYRETURN);
    EXPECT_EQ(db.EditComments(), 1);
    EXPECT_EQ(ui.asked.back().text, "255");  // the picker started on the organism's colour
    // The colour stays the one it had.
    EXPECT_EQ(commentfile(), "<OrganismComments>\nColor=255\n</OrganismComments>\n");
    EXPECT_TRUE(db.SelectedOrganism()->comment.empty());
}

TEST_F(Comments, WithoutARootListerNothingIsEdited)
{
    // No base path was set on this one, so there is no list of organisms: editing returns 0
    // without opening a dialog, and saving has to cope with the same state.
    ChipDB empty;
    EXPECT_EQ(empty.EditComments(), 0);
    EXPECT_EQ(empty.SetBasePath(nullptr), 1);
    empty.SaveComments(0);
    EXPECT_TRUE(ui.asked.empty());
}

TEST_F(Comments, AFileThatCannotBeWrittenIsToldAndTheCommentStays)
{
    db.SelectedOrganism()->comment = "kept";
    // The organism stays in the list in memory while its folder is gone, which makes opening the
    // file for writing fail.
    std::filesystem::remove_all(dir + "root/Mouse");
    db.SaveComments(0);
    EXPECT_EQ(ui.lastmessage, "Can't open " + dir + "root/Mouse/KSComments.txt for writing.");
    EXPECT_EQ(db.SelectedOrganism()->comment, "kept");
}

// --- the root ---

TEST_F(Database, TheDefaultRootIsMadeInTheDataFolderWithTheSamples)
{
    put("app/Data/Yeast/YeastProject.ksg", "sample");
    put("app/Data/Yeast/.hidden", "h");
    put("app/Data/loose.txt", "not an organism");
    // The saved root starts empty, which lets the first call fall through to the default one.
    struct Folders : DatabaseHooks {
        std::string saved, samples;
        std::string savedroot() override { return saved; }
        std::string samplefolder() override { return samples; }
    } h;
    h.samples = dir + "app/Data/";
    setdatabasehooks(&h);
    setdatafolder(dir + "user/");
    // The call does more than return a path: it makes the folder and copies the samples into it.
    // Only organism folders and their visible files are taken over.
    EXPECT_EQ(DatabaseRoot(), dir + "user/Data/");
    EXPECT_EQ(slurp(dir + "user/Data/Yeast/YeastProject.ksg"), "sample");
    EXPECT_FALSE(std::filesystem::exists(dir + "user/Data/Yeast/.hidden"));
    EXPECT_FALSE(std::filesystem::exists(dir + "user/Data/loose.txt"));
    // The one the user chose wins, and is not made.
    h.saved = dir + "chosen/";
    EXPECT_EQ(DatabaseRoot(), dir + "chosen/");
    EXPECT_FALSE(std::filesystem::exists(dir + "chosen"));
    // Both settings are global and outlast the test. The hooks object is a local, so its pointer
    // must be withdrawn before it goes out of scope.
    setdatafolder("");
    setdatabasehooks(nullptr);
    // By default the data folder lies in the test's own home.
    EXPECT_EQ(datafolder(), std::string(getenv("XDG_DATA_HOME")) + "/kestrivale/");
}

} // namespace
