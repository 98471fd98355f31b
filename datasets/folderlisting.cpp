/*
 * Keeps pointers to the visible files and sub-folders of a listed folder, so that a line number is
 * just an index into them. Listing and sorting both end by rebuilding these vectors from the
 * lister, which owns the member order. The path and arrow-key functions use none of this state.
 */
#include "datasets/folderlisting.h"

#include "engine/keys.h"

#include <algorithm>

void FolderListing::List(const std::string& folder, BHString* log)
{
    // The vectors still point at the old lister's members from here on, so no line may be looked
    // up until Index() has run.
    lister.reset();
    lister = std::make_unique<BHDirProjectExplorer>(folder.c_str(), log);
    lister->AllocateAndCompute();
    Index();
}

const std::string& FolderListing::Path() const
{
    static const std::string none;
    return lister ? lister->path : none;
}

void FolderListing::Index()
{
    files.clear();
    folders.clear();
    if (!lister)
        return;
    for (int i = 0; i < lister->nbrfilled; ++i) {
        DirMember* m = lister->members[size_t(i)];
        if (!m->visible)
            continue;
        if (m->isdir)
            folders.push_back(m);
        else
            files.push_back(static_cast<DirProjectMember*>(m));
    }
}

DirProjectMember* FolderListing::File(int line) const
{
    return line >= 0 && line < Files() ? files[size_t(line)] : nullptr;
}

DirMember* FolderListing::Folder(int line) const
{
    const int k = line - Files();
    return k >= 0 && k < Folders() ? folders[size_t(k)] : nullptr;
}

int FolderListing::FindFile(const std::string& name) const
{
    const auto it = std::find_if(files.begin(), files.end(), [&](const DirProjectMember* m) { return m->name == name; });
    return it == files.end() ? -1 : int(it - files.begin());
}

int FolderListing::Sort(int (*compare)(const void*, const void*), int selected)
{
    if (!lister)
        return selected;
    for (DirProjectMember* m : files)
        m->selectionmark = 0;
    DirProjectMember* marked = File(selected);
    if (marked)
        marked->selectionmark = 1;
    lister->SortMembers(compare);
    Index();
    if (!marked)
        return selected;
    marked->selectionmark = 0;
    // Found by pointer, since the old line may now hold another file.
    const auto it = std::find(files.begin(), files.end(), marked);
    return int(it - files.begin());
}

std::string ParentFolder(const std::string& folder)
{
    if (folder.size() < 2)
        return folder;
    std::string p = folder;
    for (int cut = 0; cut < 2; ++cut) {
        // The first cut drops the trailing slash, the second the last name: "/r/Data/Org/",
        // "/r/Data/Org", "/r/Data".
        const size_t slash = p.rfind('/');
        p.resize(slash == std::string::npos ? 0 : slash);
    }
    return p + "/";
}

int FolderDepth(const std::string& path) { return int(std::count(path.begin(), path.end(), '/')); }

int ArrowLine(int selected, int lines, char key, char inverted)
{
    if (lines <= 0)
        return -1;
    // Any key but KEYDOWN counts as up; a selection past the end acts as none.
    const bool next = (key == KEYDOWN) != (inverted != 0);
    if (next)
        return selected < 0 || selected + 1 >= lines ? 0 : selected + 1;
    return selected <= 0 || selected >= lines ? lines - 1 : selected - 1;
}
