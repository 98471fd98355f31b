// The project explorer's controller: two pages on a tab strip, "Organisms"
// (the organism folders of the root with their comments) and "Projects"
// (the chosen organism's folder or a folder below it, with a summary of the
// selected file), the buttons that open, reveal, refresh and start the
// dataset tools, and the explorer's own log. It owns the listers, tables,
// buttons and log, draws the pages and handles keys and mouse, but owns no
// window: ChipDatabaseViewer hosts it, and the opener sets dialogwindow.
//
// Event operations return 1 when the event was used and the explorer is to
// be drawn again, else 0.
#pragma once

#include "datasets/datasettools.h"
#include "datasets/explorertables.h"
#include "datasets/folderlisting.h"
#include "datasets/projectdb.h"
#include "engine/bhstring.h"
#include "graphics/buttons.h"
#include "graphics/gadialog.h"

#include <memory>
#include <string>
#include <vector>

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
    // Chooses an organism (-1 none) and lists its folder; scroll brings its line into view.
    void SetSelectedOrganism(int organism, char scroll);
    // 0 Organisms, 1 Projects: 1 when the page changed.
    int SetSelectedTab(int page);
    // Lists a folder (ending with '/') on the Projects page; 0.
    int PrepareProjects(const std::string& folder);
    // Summarises the selected line's file: 1 when nothing is selected, else 0.
    int SelectProject();

    void Paint(char full);
    void Resize(int w, int h);
    void DisplayHorzSeparator(int y);

    int KeyDown(char key, int modifiers, int x, int y);
    int MouseDown(int x, int y, int secondary, int modifiers);
    int MouseOk4Drag(int x, int y, int modifiers);
    int MouseDrag(int x0, int y0, int x, int y);
    int MouseDrop(int x0, int y0, int x, int y);
    // The hint at (x, y), or null.
    const char* MouseHint(int x, int y);
    int MouseWheel(int x, int y, int delta);

    // Opens the selected file (when files) or lists the selected folder (when folders): 1 when it did.
    int OpenSelectedFile(char folders, char files);
    // The path becomes the chosen file and the window closes with OK.
    void OpenProject(const std::string& path);
    void RevealProject();
    void RefreshRoot();
    void RefreshProject();
    void ImportData();
    void ExcludeExps();
    // Remembers the selected file's name; selects it again after a listing.
    void SaveCurProjectSelection();
    void LoadCurProjectSelection();
    void ShowLog();
    // Lists the parent of the listed folder, never above the organism folder.
    void Back();
    // Asks for a new root.
    void SelectRoot();
    // Shows a path in the file manager.
    void BHRevealFile(const std::string& path);

    // Edits the selected organism's comment and colour, then saves them
    // (accepted or not): 0 without a root lister, else 1.
    int EditComments();
    // Writes the comment file of the n-th visible organism.
    void SaveComments(int organism);

    // --- summaries of the selected file ---
    // Rebuilds the summary for a file of the listed folder (null: none) and
    // the states of the buttons that need a data set or a project.
    void FillProjectInfo(const DirProjectMember* file);
    void ExtractInfoFromKST(const char* path, BHString* out);
    void ExtractInfoFromKSG(const char* path, BHString* out, const DirProjectMember* file);
    void ExtractInfoFromKSP(const char* path, BHString* out, const DirProjectMember* file);
    void ExtractInfoFromCSV(const char* path, BHString* out);
    // Shows a whole file as text in a viewer.
    void ViewProjectASCII(const char* path);

    // The file of the project table's selected line, or null.
    DirProjectMember* SelectedFile() const;
    // The path of a listed member; false (told) when it is too long.
    bool ListedPath(const DirMember* m, std::string& path);

    BHString log;
    BHString info;                                  // the summary of the selected file
    std::string root;                               // ends with '/'; empty for none
    std::unique_ptr<BHDBTabControl> tabs;
    int width = 200, height = 200;
    std::unique_ptr<OrganismTable> organismtable;
    std::unique_ptr<ProjectsTable> projecttable;
    std::unique_ptr<ProjectInfoTable> infotable;
    char separator = '/';
    int separatorpos = 400;                         // y of the splitter on the Projects page
    char separatordrag = 0;
    GADialogWindow* dialogwindow = nullptr;         // the hosting window, not owned
    BHButton viewascii, openproject, explore, back, help, selectroot, editcomments, revealroot, close, refreshroot,
        reveal, refresh, editattributes, merge, importdataset, filter, exclude;
    std::string chosenpath;                         // the file chosen for opening; empty until one is
    std::string rememberedfile;                     // kept across a listing
    std::unique_ptr<BHDirRootExplorer> rootlister;
    FolderListing listing;                          // the folder of the Projects page
    int selectedorganism = -1;                      // among the visible organisms
    int currentpage = 0;

private:
    // Runs a nested dialog with the explorer's drawing block closed.
    template <class F>
    auto Outside(F f)
    {
        const bool open = dialogwindow && dialogwindow->drawnesting > 0;
        if (open)
            dialogwindow->EndDraw();
        auto result = f();
        if (open)
            dialogwindow->BeginDraw();
        return result;
    }
    // The dataset tool entry is missing: says so.
    void ToolMissing(const char* tool);
    // The selected data set as path and name; false when none is selected.
    bool SelectedDataset(std::string& path, std::string& name);
    // The summary of a data file as ExtractInfoFromCSV gives it, the file read once.
    void SummariseCSV(const char* path, BHString* out);
    // The data file summaries made, each with its file's device, inode, size
    // and times: a click on a file unchanged since reads nothing again.
    struct KeptSummary {
        std::string path;
        std::vector<long long> stamp;
        std::string text;
    };
    std::vector<KeptSummary> keptsummaries;
    char dragtable = 0;                             // 1 project, 2 information, 3 organism table
};
