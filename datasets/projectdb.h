// The project database: a root folder whose visible sub-folders are
// organisms, each holding data sets (.csv), clustering projects (.ksg),
// class-marking projects (.ksp), classification files (.ksc), experiment
// tree files (.kst), any other file, sub-folders and an optional comment
// file "KSComments.txt". There is no index: the listers below read the tree
// afresh whenever a view needs it.
#pragma once

#include "datasets/direxplorer.h"
#include "engine/bhstring.h"

#include <cstdint>
#include <memory>
#include <string>

class ChipDB;

// The kinds of file the database knows, by extension (lower case only, in
// this order); anything else is "UNKN".
struct ProjectKind {
    const char* extension;
    const char* code;     // four characters
    const char* label;    // in the project list
    uint32_t colour;      // of the label's box, 0x00BBGGRR
    bool notes;           // the project notes are read
};
extern const ProjectKind kProjectKinds[5];
// The kind of a type code, or null for "UNKN".
const ProjectKind* ProjectKindOf(const char* code);

// The comment file of an organism folder.
constexpr char kCommentFile[] = "KSComments.txt";
constexpr uint32_t kNoOrganismColour = 0x01000000;

// An entry of the root.
class DirRootMember : public DirMember {
public:
    // Reads the organism's comment file: 0 read, 1 no name, 2 the file cannot be opened.
    int LoadComment(const char* root);

    std::string comment;                 // first line of the comment; empty for none
    uint32_t colour = kNoOrganismColour;
};

// An entry of an organism folder or of a folder below it.
class DirProjectMember : public DirMember {
public:
    // Reads the notes of a project file in the folder; always 0.
    int ExtractProjectNotes(const char* folder);
    // The notes on one line (LF as '_'), at most 100 characters; valid until
    // the next call. Only for a member with notes.
    const char* GetShortNotes() const;

    char typecode[5] = "UNKN";
    uint8_t selectionmark = 0;
    std::unique_ptr<BHString> notes;   // decoded, of a .ksg or .ksp; null when none
};

// The root: every visible directory is an organism, with its comment.
class BHDirRootExplorer : public BHDirExplorer {
public:
    // The explorer passes itself and no comment root; the database browser
    // no controller and the root.
    BHDirRootExplorer(const char* root, BHString* log, ChipDB* owner, const char* commentroot);

    void AllocateAndCompute() override;
    void FinalizeStructure();
    DirRootMember* GetOrganism(int n) const { return static_cast<DirRootMember*>(GetDirMember(n)); }

    ChipDB* owner = nullptr;
    std::string commentroot;  // empty for none

protected:
    DirMember* NewMember() override { return new DirRootMember; }
};

// An organism folder or a folder below it: every visible file with its
// type code and, for projects, its notes; the comment file is hidden.
class BHDirProjectExplorer : public BHDirExplorer {
public:
    BHDirProjectExplorer(const char* folder, BHString* log);

    void AllocateAndCompute() override;
    void FinalizeStructure();
    DirProjectMember* GetProject(int n) const { return static_cast<DirProjectMember*>(GetFileMember(n)); }

protected:
    DirMember* NewMember() override { return new DirProjectMember; }
};

// Sort comparators over member pointers (the qsort contract), for
// BHDirExplorer::SortMembers: by name; newest first (the day, the time is
// not kept); no extension first, then by extension; largest first; no notes
// first, then by notes (project members only).
int projectnameup(const void* a, const void* b);
int projectdateup(const void* a, const void* b);
int projectextup(const void* a, const void* b);
int projectsizeup(const void* a, const void* b);
int projectnoteup(const void* a, const void* b);

// The explorer's preferences as the program keeps them: the root and the
// organism chosen last (the explorer preferences file, written on its own)
// and the size of the in-database save dialog (kept with the main
// preferences). The program's preferences object derives from it.
class DirExpPrefs {
public:
    virtual ~DirExpPrefs() = default;
    // Reads the explorer preferences file: 1 when read, 0 when it cannot be
    // opened (the fields unchanged; a missing key leaves its field).
    virtual int LoadDirExpPreferences() = 0;
    // Writes the root and the organism: 0, or 1 when it cannot be written.
    virtual int SaveDirExpPreferences() = 0;

    std::string proexppathname;          // at most 1,023 characters, ends with '/'; empty: none chosen
    std::string proexpselectedorganism;  // at most 255 characters; empty: none
    int32_t siosizex = 600, siosizey = 300;
};

// What the database asks of the program above it, installed at start-up.
class DatabaseHooks {
public:
    virtual ~DatabaseHooks() = default;
    // The root the user chose (the preferences), empty for none.
    virtual std::string savedroot() { return {}; }
    // The folder holding the sample organisms shipped with the program
    // (ending with '/'), empty for none.
    virtual std::string samplefolder() { return {}; }
    // The program's preferences, or null while it has none.
    virtual DirExpPrefs* preferences() { return nullptr; }
    // Shows a file or a folder (a path ending with '/') in the file manager.
    virtual void reveal(const char* path) { (void)path; }
};
DatabaseHooks& databasehooks();
void setdatabasehooks(DatabaseHooks* hooks);

// The database root, ending with '/': the one the user chose, else "Data/"
// in the user's data folder, made on first use and then given a copy of
// the sample organisms.
std::string DatabaseRoot();
// The program's explorer preferences (databasehooks().preferences), or null.
DirExpPrefs* ExplorerPreferences();
// The root the explorer and the save dialog open on: the one in the
// preferences when they hold one, else DatabaseRoot().
std::string ExplorerRoot();
