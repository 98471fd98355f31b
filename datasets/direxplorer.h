// One level of a folder on disk (BHDirExplorer): its entries in the order
// the system returns them, with for every visible file (a name not
// beginning with '.') its size and the UTC date of its last change. Every
// folder view of the program rests on it; the project database's listers
// derive from it. Beside it: copying a file, and the visible files of one
// folder level into another folder.
//
// Folder paths end with '/'; a member's path is the folder's followed by
// the member's name, joined by MemberPath alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class BHString;

// The longest path the database hands out (the callers' 1,024-byte buffers).
constexpr size_t kMaxDbPath = 1023;

enum class PathJoin { ok, badname, toolong };
// The path of `name` in `folder`: refused (out emptied) when the name is
// empty, holds a '/', is "." or "..", or when the path would pass
// kMaxDbPath bytes. A path is never cut.
PathJoin MemberPath(const std::string& folder, const char* name, std::string& out);

class DirMember {
public:
    DirMember() = default;
    virtual ~DirMember() = default;
    DirMember(const DirMember&) = delete;
    DirMember& operator=(const DirMember&) = delete;

    // The text after the last '.' of the name; null for none (no '.', or the last character).
    const char* GetExtension() const;
    // "7 Mar 2004"; valid until the next call.
    const char* GetLastModDateStr() const;
    // "999 B", "1.5 KB", "2.5 MB"; valid until the next call.
    const char* GetFileSizeStr() const;

    int64_t size = 0;        // visible files only
    std::string name;
    uint8_t isdir = 0;       // the folder reading says directory (a link is a file)
    uint8_t visible = 0;     // the name does not begin with '.'
    int32_t year = 0;        // last change, UTC; visible files only
    int32_t month = 0;       // 0 to 11
    int32_t day = 0;         // 1 to 31
};

class BHDirExplorer {
public:
    // Counts the folder's entries (path null allowed); lists nothing yet.
    BHDirExplorer(const char* path, BHString* log);
    virtual ~BHDirExplorer();
    BHDirExplorer(const BHDirExplorer&) = delete;
    BHDirExplorer& operator=(const BHDirExplorer&) = delete;

    // Lists the folder: AllocateStructure, FillDirStructure, then the
    // finishing pass (the base writes the listing to the log).
    virtual void AllocateAndCompute();
    virtual void DesallocateStructure();
    virtual void AllocateStructure();

    void PrepareDir();
    // 0 when the folder can be read.
    int AccessDir(const char* folder) const;
    int FillDirStructure();
    void ComputeValidMembers();
    void PrintDir();

    // The n-th visible directory or file (from 0) in array order; null when none.
    DirMember* GetDirMember(int n) const;
    DirMember* GetFileMember(int n) const;
    // The member's path, valid until the next call; null for no member, a
    // name that cannot be joined, or a path too long (logged).
    const char* CreatePath2Member(const DirMember* m);
    // Reorders the whole member array (hidden entries and directories
    // included) with a qsort comparator over member pointers; equal members
    // keep their order.
    void SortMembers(int (*compare)(const void*, const void*));

    BHString* log = nullptr;
    std::string path;        // ends with '/'; empty for none
    bool haspath = false;
    int nbrentries = 0;      // entries counted, "." and ".." and hidden ones included
    int nbrfilled = 0;       // records filled by the listing
    int nbrdirs = 0;         // filled records that are directories
    int nbrvisibledirs = 0;
    int nbrvisiblefiles = 0;
    int pathdepth = 0;       // '/' characters in the path
    std::vector<DirMember*> members;  // owned, in the order read

protected:
    // A fresh record of the lister's own kind.
    virtual DirMember* NewMember() { return new DirMember; }
    void logf(const char* format, ...) __attribute__((format(printf, 2, 3)));
};

// 0 when copied, 1 when not (the user is told; the destination is left as it was).
int copyfile(const char* destination, const char* source);
// Copies every visible file of the source level into the destination
// folder (both ending with '/'): 0, or 1 at the first failure (files copied
// before stay). Sub-folders and hidden files are not copied; the destination
// is not created.
int copyfolder(const char* destination, const char* source);
