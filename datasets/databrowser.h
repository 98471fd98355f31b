// The database browser: a dialog over the project database with the
// organisms on the left and, on the right, the chosen organism's folder or a
// folder below it (its files with their kind, then its sub-folders), and the
// buttons Explore (enter a sub-folder), Back (one level up, never above the
// organism folder) and New (make a sub-folder). It opens on the root and the
// organism remembered in the explorer preferences and remembers the root it
// lists. It is the base of the in-database save dialog (SaveBrowser), which
// is how it is shown; a chosen file reaches it only through
// DoubleClickValidFile.
#pragma once

#include "datasets/folderlisting.h"
#include "graphics/buttons.h"
#include "graphics/gadialog.h"
#include "graphics/table.h"

#include <memory>
#include <string>

class DataBrowser;

// The organisms of the root: name and comment.
class OrganismTableBrowser : public BHTable {
public:
    OrganismTableBrowser(int columns, int x, int y, int w, int h, DataBrowser* browser);
    // 1 when an organism is selected; nothing else.
    int DoubleClick(int x, int y) override;
    void DrawOneLine(int line, int x1, int y1, int x2, int y2) override;

    DataBrowser* browser;
};

// The files and sub-folders of the current folder.
class ProjectsTableBrowser : public BHTable {
public:
    ProjectsTableBrowser(int columns, int x, int y, int w, int h, DataBrowser* browser);
    // A file line: the browser's DoubleClickValidFile; a sub-folder line: entered. 1 when it acted.
    int DoubleClick(int x, int y) override;
    // Sorts the listing: column 0 by name, 1 by extension.
    void HandleClickOnHeader(int column, char flag) override;
    void DrawOneLine(int line, int x1, int y1, int x2, int y2) override;

    DataBrowser* browser;
};

class DataBrowser : public GADialogWindow {
public:
    DataBrowser(const char* title, int width, int height);
    ~DataBrowser() override;

    void Resize(int w, int h, char live) override;
    void FormCreate() override;
    void SpendTime() override {}
    void KeyDown(char key, int modifiers, int x, int y) override;
    const char* MouseHint(int x, int y) override;
    void MouseDown(int x, int y, int secondary, int modifiers) override;
    char MouseOk4Drag(int x, int y, int modifiers) override;
    void MouseDrag(int x0, int y0, int x, int y) override;
    void MouseDrop(int x0, int y0, int x, int y) override;
    void MouseWheel(int x, int y, int delta) override;

    // Draws the whole dialog (inside a drawing block).
    virtual void Paint(char full);
    // A file the user chose (its name with extension); nothing here.
    virtual void DoubleClickValidFile(const char* name);
    virtual void ComputeTableHeight();

    // Makes the path (ending with '/') the database root and lists it: 1 for a null path, else 0.
    int SetBasePath(const char* path);
    // Chooses an organism (-1 none) and lists its folder.
    void SetSelectedOrganism(int index, char recentre);
    // Lists the folder (ending with '/') in the file table; 0.
    int PrepareProjects(const std::string& folder);
    // The extension files should have, without its dot; null accepts any.
    void SetAllowedExtension(const char* extension);
    void DoExplore();
    void DoBack();
    void HandleNewDir();
    void RefreshProject();
    // Sets the three buttons' states; paints them when paint is set.
    void PrepareButtons(char paint);

    // Paints and shows the dialog.
    void Redraw();
    // The file of the file table's selected line, or null.
    DirProjectMember* SelectedFile() const;
    // The folder listed in the file table, ending with '/'; empty when none.
    const std::string& CurrentFolder() const { return listing.Path(); }
    bool FolderListed() const { return listing.Listed(); }

    std::unique_ptr<BHDirRootExplorer> rootlister;
    std::string rootpath;        // ends with '/'
    FolderListing listing;       // the folder of the file table
    std::unique_ptr<OrganismTableBrowser> organismtable;
    std::unique_ptr<ProjectsTableBrowser> filetable;
    int selectedorganism = -1;
    char separator = '/';
    int tabletop = 50;
    int tableheight = 100;
    int focus = 0;               // 0 organism table, 1 file table (2 the save dialog's name field)
    std::string allowedextension;  // without the dot; empty accepts any
    BHButton explorebutton;
    BHButton backbutton;
    BHButton newbutton;
};
