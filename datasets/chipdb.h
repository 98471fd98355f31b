// The project explorer's controller: it owns the explorer's log and its
// listers, knows the selected organism and the window that hosts it, and
// edits and saves the organisms' comments. It owns no window: the opener
// sets the hosting dialog.
#pragma once

#include "datasets/projectdb.h"
#include "engine/bhstring.h"

#include <memory>
#include <string>

class GADialogWindow;

class ChipDB {
public:
    ChipDB();
    ~ChipDB();
    ChipDB(const ChipDB&) = delete;
    ChipDB& operator=(const ChipDB&) = delete;

    // Sets the root (ending with '/') and lists it: 1 for a null root, else 0.
    int SetBasePath(const char* root);
    // The colour mark "#colour#" that begins the next log line.
    void SetLogLineColor(unsigned colour);
    // The selected organism of the root lister, or null.
    DirRootMember* SelectedOrganism() const;

    // Edits the selected organism's comment and colour, then saves them
    // (accepted or not): 0 without a root lister, else 1.
    int EditComments();
    // Writes the comment file of the n-th visible organism.
    void SaveComments(int organism);

    BHString log;
    std::string root;                               // ends with '/'; empty for none
    GADialogWindow* dialogwindow = nullptr;         // the hosting window, not owned
    std::unique_ptr<BHDirRootExplorer> rootlister;
    int selectedorganism = -1;                      // among the visible organisms
};
