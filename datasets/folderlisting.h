// A folder of the database as the file lists of the explorer and of the
// save dialog show it: with F visible files and D visible sub-folders, line
// n < F is the n-th visible file and lines F to F + D - 1 the sub-folders,
// both in the lister's member order. Lines are found in constant time, so a
// list of ten thousand files paints and sorts without walking the members.
#pragma once

#include "datasets/projectdb.h"

#include <memory>
#include <string>
#include <vector>

class BHString;

class FolderListing {
public:
    // Lists the folder (ending with '/') afresh; log may be null.
    void List(const std::string& folder, BHString* log);
    bool Listed() const { return lister != nullptr; }
    // The listed folder, ending with '/'; empty when none.
    const std::string& Path() const;

    int Files() const { return int(files.size()); }
    int Folders() const { return int(folders.size()); }
    int Lines() const { return Files() + Folders(); }
    // The file or the sub-folder of a line; null on another line.
    DirProjectMember* File(int line) const;
    DirMember* Folder(int line) const;
    // The line of the first file of that name, or -1.
    int FindFile(const std::string& name) const;

    // Sorts every member (hidden ones and sub-folders too) with a qsort
    // comparator. The file of the selected line comes back at its new line;
    // a sub-folder line keeps its number. Returns the selected line after.
    int Sort(int (*compare)(const void*, const void*), int selected);

    std::unique_ptr<BHDirProjectExplorer> lister;

private:
    void Index();

    std::vector<DirProjectMember*> files;
    std::vector<DirMember*> folders;
};

// The folder one level up: "/r/Data/Org/sub/" gives "/r/Data/Org/"; a path
// of fewer than 2 characters gives itself.
std::string ParentFolder(const std::string& folder);
// Number of '/' in a path.
int FolderDepth(const std::string& path);
// The line an arrow key moves a single selection to in a list of n lines,
// wrapping at both ends: up (30) goes to the previous line, down (31) to the
// next one, the other way round while the list is drawn upside down; from
// no selection (-1) up goes to the last line and down to the first.
int ArrowLine(int selected, int lines, char key, char inverted);
