/*
 * Runs the project explorer, which has one page for the organism folders under a root and one for
 * the folders and files of the chosen organism. SetBasePath lists the root, SetSelectedOrganism
 * unlocks the second page, and PrepareProjects lists a folder there. Choosing a file leaves its
 * path in chosenpath and closes the dialog with 1. Listing a folder clears the selection, so code
 * that wants the same file again saves its name first and looks it up afterwards. Button states
 * follow from the selection and are worked out before painting and before keys and clicks are
 * handled.
 */
#include "datasets/chipdb.h"

#include "datasets/listdrawing.h"
#include "datasets/savebrowser.h"
#include "engine/callbacks.h"
#include "engine/keys.h"
#include "engine/report.h"
#include "engine/safefile.h"
#include "engine/tagtext.h"
#include "graphics/gadialog.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"
#include "graphics/stddialogs.h"

#include <algorithm>
#include <cstring>

namespace {

// Page numbers, which are also the positions of the tabs.
constexpr int kOrganisms = 0, kProjects = 1;
constexpr char kHelpOrganisms[] = "ProjectExplorer/ProjectExplorer.htm";
constexpr char kHelpProjects[] = "ProjectExplorer/ProjectExplorerProTab.htm";

} // namespace

ChipDB::ChipDB()
    : viewascii(0, 0, 100, 16, ButtonStyle::disabled, "View file as text", "View ASCII"),
      openproject(0, 0, 100, 16, ButtonStyle::disabled, "Open Project (ctrl-O)", "Open Project"),
      explore(0, 0, 100, 16, ButtonStyle::disabled, "Explore directory", "Explore"),
      back(0, 0, 100, 16, ButtonStyle::disabled, "Go back to the directory previous level", "Back"),
      help(0, 0, 50, 16, ButtonStyle::normal, "Help on this page", "Help"),
      selectroot(0, 0, 100, 16, ButtonStyle::normal, "Select projects\nroot directory", "Select Root"),
      editcomments(0, 0, 100, 16, ButtonStyle::disabled, "Edit comments", "Edit Comments"),
      revealroot(0, 0, 100, 16, ButtonStyle::normal, "Open the root directory", "Reveal Root"),
      close(0, 0, 100, 16, ButtonStyle::normal, "Close dialog (ESC)", "Close"),
      refreshroot(0, 0, 100, 16, ButtonStyle::normal, "Refresh root directory", "Refresh Root"),
      reveal(0, 0, 100, 16, ButtonStyle::normal, "Show file in the file manager", "Reveal"),
      refresh(0, 0, 100, 16, ButtonStyle::normal, "Refresh project directory", "Refresh"),
      editattributes(335, 45, 100, 16, ButtonStyle::disabled, "Edit attributes of\nthe selected dataset",
                     "Edit Attributes"),
      merge(115, 45, 100, 16, ButtonStyle::normal, "Merge csv files", "Merge datasets"),
      importdataset(5, 45, 100, 16, ButtonStyle::normal, "Import Dataset", "Import Dataset"),
      filter(225, 45, 100, 16, ButtonStyle::disabled, "Apply filtering to selected\ndataset", "Filter dataset"),
      exclude(445, 45, 100, 16, ButtonStyle::disabled, "Exclude experiments from\nthe selected dataset", "Exclude exps")
{
    // Most buttons start at 0, 0 and get their place in Resize. The five dataset buttons at y = 45
    // have their final place already, as Resize does not move them.
    log.append("Log started\n");
    log.append("-----------\n");
    tabs = std::make_unique<BHDBTabControl>(2, 0, 0, width, 30);
    tabs->SetTabName(0, "Organisms");
    tabs->SetTabName(1, "Projects");
    // Two tabs exist but one is counted, which keeps the Projects page out of reach until an
    // organism is selected.
    tabs->count = 1;
    organismtable = std::make_unique<OrganismTable>(3, 10, 47, 400, 300, this);
    projecttable = std::make_unique<ProjectsTable>(7, 0, 65, 400, 300, this);
    infotable = std::make_unique<ProjectInfoTable>(2, 10, 410, 400, 100, this, &info);
    if (DirExpPrefs* prefs = ExplorerPreferences())
        prefs->LoadDirExpPreferences();
}

ChipDB::~ChipDB() = default;

// Puts the colour into the log text as a mark, 255 becoming "#255#"; callers write it just before
// the line it belongs to.
void ChipDB::SetLogLineColor(unsigned colour) { log.appendf("#%d#", int(colour)); }

// --- the root and the organisms ---

int ChipDB::SetBasePath(const char* path)
{
    // A null path is refused with 1 before anything changes; the other ways out return 0.
    if (!path)
        return 1;
    root = path;
    SetLogLineColor(255);
    log.appendf("Base Path %s\n", root.c_str());
    rootlister.reset();
    // Resetting to -1 matters on a refresh too: SetSelectedOrganism ignores the number it already
    // holds, so choosing the same line again below would otherwise list nothing.
    SetSelectedOrganism(-1, 0);
    // Installed before it is listed: the comments are read from its root.
    rootlister = std::make_unique<BHDirRootExplorer>(root.c_str(), &log, this, nullptr);
    rootlister->AllocateAndCompute();
    organismtable->SetNofLines(rootlister->nbrvisibledirs);
    organismtable->SetSimpleSelection((unsigned long)-1);
    DirExpPrefs* prefs = ExplorerPreferences();
    if (!prefs)
        return 0;
    prefs->proexppathname = root;
    prefs->SaveDirExpPreferences();
    if (prefs->proexpselectedorganism.empty())
        return 0;
    // Finds the organism by name, since its line may have moved. Clearing the selection above
    // leaves the remembered name alone, so a refresh returns to the same organism. If its folder
    // is gone, none is selected.
    for (int i = 0; const DirRootMember* m = rootlister->GetOrganism(i); ++i)
        if (m->name == prefs->proexpselectedorganism) {
            SetSelectedOrganism(i, 0);
            break;
        }
    return 0;
}

DirRootMember* ChipDB::SelectedOrganism() const
{
    return rootlister && selectedorganism >= 0 ? rootlister->GetOrganism(selectedorganism) : nullptr;
}

// Selecting the current organism again does nothing, not even a new listing. A number for which
// the lister has no organism clears the selection just as -1 does.
void ChipDB::SetSelectedOrganism(int n, char scroll)
{
    if (n == selectedorganism)
        return;
    const DirRootMember* organism = n >= 0 && rootlister ? rootlister->GetOrganism(n) : nullptr;
    // Kept apart from the table's own selection, which a click has already moved by the time this
    // method is called.
    selectedorganism = organism ? n : -1;
    projecttable->SetSimpleSelection((unsigned long)-1);
    info.reset();
    infotable->PrepareInfoDisplay();
    organismtable->SetSimpleSelection((unsigned long)(long)selectedorganism);
    if (!organism) {
        tabs->count = 1;
        // The Projects page cannot stay without an organism.
        SetSelectedTab(kOrganisms);
        return;
    }
    // Must precede a switch to the Projects page, because SetSelectedTab refuses pages beyond this
    // count.
    tabs->count = 2;
    if (DirExpPrefs* prefs = ExplorerPreferences())
        prefs->proexpselectedorganism = organism->name;
    std::string folder;
    // The strict comparison leaves room for the separator appended to the folder.
    if (MemberPath(root, organism->name.c_str(), folder) == PathJoin::ok && folder.size() < kMaxDbPath)
        PrepareProjects(folder + separator);
    else
        message(-1, "Path too long: %s%s/", root.c_str(), organism->name.c_str());
    if (scroll)
        organismtable->CenterSelection();
}

// Gives 1 when the page really changes and 0 otherwise; the event handlers pass this on as their
// own result. With a count of 1, page 1 is refused.
int ChipDB::SetSelectedTab(int page)
{
    if (page == currentpage || page < 0 || page >= tabs->count)
        return 0;
    currentpage = page;
    tabs->current = page;
    return 1;
}

// --- the Projects page ---

int ChipDB::PrepareProjects(const std::string& folder)
{
    listing.List(folder, &log);
    projecttable->SetNofLines(listing.Lines());
    // The old line numbers mean nothing in the new listing, so the selection is cleared here and
    // the file details below.
    projecttable->SetSimpleSelection((unsigned long)-1);
    projecttable->HandleClickOnHeader(projecttable->sortcolumn, 0);
    FillProjectInfo(nullptr);
    return 0;
}

DirProjectMember* ChipDB::SelectedFile() const { return listing.File(projecttable->selected); }

// Fails silently without a member or a listing, and with a message when the path is too long.
// `path` is written on success only.
bool ChipDB::ListedPath(const DirMember* m, std::string& path)
{
    if (!m || !listing.Listed())
        return false;
    const char* p = listing.lister->CreatePath2Member(m);
    if (!p) {
        message(-1, "Path too long: %s%s", listing.Path().c_str(), m->name.c_str());
        return false;
    }
    path = p;
    return true;
}

// Brings the details in line with the table's selection. Setting the selection from code does not
// do this, so such callers call this method afterwards.
int ChipDB::SelectProject()
{
    if (projecttable->selected < 0)
        return 1;
    FillProjectInfo(SelectedFile());
    return 0;
}

// Remembers the name and not the line, because a new listing can put the file elsewhere. With no
// file selected the name becomes empty, and LoadCurProjectSelection then does nothing.
void ChipDB::SaveCurProjectSelection()
{
    const DirProjectMember* file = SelectedFile();
    rememberedfile = file ? file->name : std::string();
}

void ChipDB::LoadCurProjectSelection()
{
    if (rememberedfile.empty())
        return;
    const int line = listing.FindFile(rememberedfile);
    // A file that is no longer listed leaves the table without a selection, as PrepareProjects
    // left it.
    if (line >= 0)
        projecttable->SetSimpleSelection((unsigned long)line);
}

void ChipDB::RefreshProject()
{
    if (!listing.Listed())
        return;
    SaveCurProjectSelection();
    // The copy keeps the folder's name apart from the listing that is being refilled.
    PrepareProjects(std::string(listing.Path()));
    LoadCurProjectSelection();
    SelectProject();
}

// Passes a copy, since SetBasePath assigns root from the text it is given.
void ChipDB::RefreshRoot() { SetBasePath(std::string(root).c_str()); }

// The two flags say what may be opened: the Open Project button and ctrl-O allow both kinds,
// Return and Explore allow folders alone. The result is 1 when something was opened.
int ChipDB::OpenSelectedFile(char folders, char files)
{
    const int s = projecttable->selected;
    if (s < 0)
        return 0;
    std::string path;
    if (files && listing.File(s)) {
        if (!ListedPath(listing.File(s), path))
            return 0;
        OpenProject(path);
        return 1;
    }
    if (folders && listing.Folder(s)) {
        // One character must remain for the '/' added below.
        if (!ListedPath(listing.Folder(s), path) || path.size() >= kMaxDbPath)
            return 0;
        PrepareProjects(path + "/");
        return 1;
    }
    return 0;
}

// Does not read the file itself. Without a dialog window the path is stored and nothing closes.
void ChipDB::OpenProject(const std::string& path)
{
    SetLogLineColor(0x0080FF);
    log.appendf("Opening File %s\n", path.c_str());
    chosenpath = path;
    if (dialogwindow)
        dialogwindow->CloseDialog(1);
}

// Depth is measured from the root: with root "/data/", the folder "/data/yeast/" is one level down
// and stays, while "/data/yeast/exp/" goes back to it. paintstates enables the Back button by the
// same rule.
void ChipDB::Back()
{
    const std::string folder = listing.Path();
    // Never above the organism folder.
    if (folder.size() < 2 || FolderDepth(folder) - FolderDepth(root) <= 1)
        return;
    PrepareProjects(ParentFolder(folder));
}

void ChipDB::BHRevealFile(const std::string& path)
{
    if (!path.empty())
        databasehooks().reveal(path.c_str());
}

void ChipDB::RevealProject()
{
    if (!listing.Listed())
        return;
    std::string path = listing.Path();
    // With a folder selected that folder is shown; with a file or nothing selected, the listed
    // folder itself.
    if (const DirMember* folder = listing.Folder(projecttable->selected)) {
        if (!ListedPath(folder, path))
            return;
        path += "/";
    }
    BHRevealFile(path);
}

void ChipDB::SelectRoot()
{
    char chosen[4 * (kMaxDbPath + 1)] = "";
    const int cancelled =
        Outside([&] { return browsefolder(chosen, sizeof chosen, "Select the organism path", "Choose the organism path"); });
    if (cancelled || !chosen[0])
        return;
    std::string path = chosen;
    // The root keeps a closing '/', because organism names are put straight after it. The length
    // is tested with this slash included.
    if (path.back() != '/')
        path += '/';
    if (path.size() > kMaxDbPath) {
        message(-1, "Path too long: %s", path.c_str());
        return;
    }
    SetBasePath(path.c_str());
    // The folder's name is shown as it is, '%' included.
    message(-1, "%s", chosen);
}

void ChipDB::ShowLog()
{
    Outside([&] {
        auto* viewer = new BHStringViewer("Database log", 500, 260, &log);
        viewer->ShowDialog();
        delete viewer;
        return 0;
    });
}

// --- dataset tools ---

void ChipDB::ToolMissing(const char* tool) { message(-1, "%s is not available in this version yet.", tool); }

// Accepts files of type "BCSV" only. The type is tested before the path is made, so another kind
// of file causes no message about its length.
bool ChipDB::SelectedDataset(std::string& path, std::string& name)
{
    const DirProjectMember* file = SelectedFile();
    if (!file || strcmp(file->typecode, "BCSV") != 0 || !ListedPath(file, path))
        return false;
    name = file->name;
    return true;
}

void ChipDB::ImportData()
{
    DatasetTools& tools = datasettools();
    if (!tools.available()) {
        ToolMissing("The import wizard");
        return;
    }
    std::string file;
    // The import works without a file as well: if none is selected or its path cannot be made, the
    // tool gets null and the folder alone. Unlike SelectedDataset, this takes a file of whatever
    // type.
    const bool has = SelectedFile() && ListedPath(SelectedFile(), file);
    const std::string folder = listing.Path();
    // The folder is listed again only if the tool reports a result other than 0.
    if (Outside([&] { return tools.importdata(*this, has ? file.c_str() : nullptr, folder.c_str()); }))
        RefreshProject();
}

void ChipDB::ExcludeExps()
{
    std::string path, name;
    if (!SelectedDataset(path, name))
        return;
    SaveCurProjectSelection();
    if (datasettools().available())
        Outside([&] { return datasettools().exclude(*this, path.c_str(), name.c_str()); });
    else
        ToolMissing("The experiment remover");
    RefreshProject();
    LoadCurProjectSelection();
    SelectProject();
}

// --- painting and layout ---

void ChipDB::Resize(int w, int h)
{
    width = w, height = h;
    // Dragging may leave any value here, so it is limited before use. At h = 500 a position of 480
    // becomes 320, which leaves the info table 137 pixels. In a window lower than 280 the second
    // limit wins over the first.
    separatorpos = std::max(separatorpos, 100);
    separatorpos = std::min(separatorpos, h - 180);
    tabs->Resize(w, 30);
    organismtable->Resize(10, 47, w - 150, h - 80);
    projecttable->Resize(0, 65, w, separatorpos - 65);
    infotable->Resize(10, separatorpos + 10, w - 150, h - separatorpos - 43);
    // Buttons of the two pages share this column and overlap, as View ASCII at h - 80 does with
    // Select Root at h - 70. Painting and clicks must therefore keep to the current page.
    const int right = w - 120;
    viewascii.SetPositionAndSize(right, h - 80, 100, 16);
    openproject.SetPositionAndSize(right, h - 60, 100, 16);
    explore.SetPositionAndSize(right, h - 100, 100, 16);
    back.SetPositionAndSize(right, h - 120, 100, 16);
    help.SetPositionAndSize(10, h - 25, 50, 16);
    selectroot.SetPositionAndSize(right, h - 70, 100, 16);
    editcomments.SetPositionAndSize(right, h - 160, 100, 16);
    revealroot.SetPositionAndSize(right, h - 90, 100, 16);
    close.SetPositionAndSize(right, h - 25, 100, 16);
    refreshroot.SetPositionAndSize(right, h - 110, 100, 16);
    reveal.SetPositionAndSize(right, h - 170, 100, 16);
    refresh.SetPositionAndSize(right, h - 150, 100, 16);
}

// The bar spans y to y + 6, the same range in which MouseOk4Drag takes hold of it.
void ChipDB::DisplayHorzSeparator(int y)
{
    dbcell(0, y, width, y + 6, 0x7C4200, 0x7C4200);
    dbcell(0, y + 1, width, y + 5, 0xC0B674, 0xFFD694);
}

namespace {

// The states of the buttons worked out at every paint.
void paintstates(ChipDB& db)
{
    // The key and mouse handlers call this too, so a press is judged by the present selection and
    // not by the one last painted.
    const int s = db.projecttable->selected;
    db.viewascii.style = enabledstyle(db.listing.File(s) != nullptr);
    db.explore.style = enabledstyle(db.listing.Folder(s) != nullptr);
    const std::string& folder = db.listing.Path();
    db.back.style = enabledstyle(db.listing.Listed() && FolderDepth(folder) - FolderDepth(db.root) > 1);
    db.editcomments.style = enabledstyle(db.SelectedOrganism() != nullptr);
}

} // namespace

void ChipDB::Paint(char)
{
    const int W = width, H = height;
    paintstates(*this);
    tabs->current = currentpage;
    tabs->pending = 1;
    tabs->Paint(1);
    if (currentpage == kProjects) {
        // The backgrounds cover the strip above the project table and the area below the
        // separator; the table itself fills 65 to separatorpos.
        MyDrawPlacard(0, 24, W, 65, 0);
        MyDrawPlacard(0, separatorpos + 5, W, H, 0);
        projecttable->Paint();
        infotable->Paint();
        DisplayHorzSeparator(separatorpos);
        for (BHButton* b : {&viewascii, &openproject, &back, &explore})
            b->Paint();
        outtextxyshaded(10, 30, "Path", 1);
        dbtext(listing.Path().c_str(), 60, 30, 0x000000, 1);
        for (BHButton* b : {&merge, &filter, &reveal, &refresh, &importdataset, &editattributes, &exclude})
            b->Paint();
    } else {
        MyDrawPlacard(0, 24, W, H, 0);
        organismtable->Paint();
        outtextxyshaded(10, 30, "Organism Path", 1);
        dbtext(root.c_str(), 110, 30, 0x000000, 1);
        for (BHButton* b : {&selectroot, &editcomments, &revealroot, &refreshroot})
            b->Paint();
    }
    close.Paint();
    help.Paint();
}

// --- events ---

int ChipDB::KeyDown(char key, int modifiers, int x, int y)
{
    paintstates(*this);
    // Tab goes back and forth between the pages, while Return leads from the organisms to the
    // projects. Without a selected organism neither key leaves the first page.
    if (key == KEYTAB || (key == KEYRETURN && currentpage == kOrganisms)) {
        if (currentpage == kProjects)
            return SetSelectedTab(kOrganisms);
        return selectedorganism >= 0 ? SetSelectedTab(kProjects) : 0;
    }
    if (key == KEYUP || key == KEYDOWN) {
        if (currentpage == kOrganisms) {
            // A negative line means that the arrow has nowhere to go, and the key is reported as
            // unused.
            const int n = ArrowLine(selectedorganism, organismtable->lines, key, organismtable->inverted);
            if (n < 0)
                return 0;
            SetSelectedOrganism(n, 1);
            return 1;
        }
        const int n = ArrowLine(projecttable->selected, projecttable->lines, key, projecttable->inverted);
        if (n < 0)
            return 0;
        // Moves the selection, scrolls to it and then fills the details, which the first two steps
        // do not touch.
        projecttable->SetSimpleSelection((unsigned long)n);
        projecttable->CenterSelection();
        SelectProject();
        return 1;
    }
    if (currentpage != kProjects)
        return 0;
    // The buttons' keys act as presses: a disabled button ignores them.
    auto press = [&](BHButton& b) { return MouseDown(b.x + 5, b.y + 5, 0, 0); };
    switch (key) {
    case 'o':
    case 'O': return (modifiers & (MODCONTROL | MODMETA)) ? OpenSelectedFile(1, 1) : 0;
    case 'v':
    case 'V': return press(viewascii);
    // Return enters a selected folder but does not open a file; that takes ctrl-O or the button.
    case KEYRETURN: return OpenSelectedFile(1, 0);
    case KEYRIGHT: return press(explore);
    case KEYLEFT:
    case KEYBACKSPACE: return press(back);
    default: (void)x, (void)y; return 0;
    }
}

int ChipDB::MouseDown(int x, int y, int, int)
{
    // A new press ends a separator drag that got no drop; otherwise MouseDrag would go on moving
    // the separator.
    separatordrag = 0;
    paintstates(*this);
    if (help.ProcessClick(x, y)) {
        help.Paint();
        showhelp(currentpage == kProjects ? kHelpProjects : kHelpOrganisms);
        return 1;
    }
    if (close.ProcessClick(x, y)) {
        close.Paint();
        if (dialogwindow)
            dialogwindow->CloseDialog(0);
        return 1;
    }
    // A click on the tab already shown gives 0, as nothing changes.
    if (const int tab = tabs->FindTabAtPos(x, y); tab >= 0)
        return SetSelectedTab(tab);
    unsigned long line = (unsigned long)-1;
    // This branch returns in every case, so the organism page's buttons further down are not
    // tested while they are hidden.
    if (currentpage == kProjects) {
        std::string path, name;
        if (exclude.ProcessClick(x, y)) {
            ExcludeExps();
            return 1;
        }
        if (editattributes.ProcessClick(x, y)) {
            if (SelectedDataset(path, name)) {
                if (datasettools().available())
                    Outside([&] { return datasettools().editattributes(*this, path.c_str(), name.c_str()); });
                else
                    ToolMissing("The attribute editor");
                // Reloads the details without listing the folder again, so the selection stays in
                // place.
                SelectProject();
            }
            return 1;
        }
        if (importdataset.ProcessClick(x, y)) {
            ImportData();
            return 1;
        }
        if (refresh.ProcessClick(x, y)) {
            RefreshProject();
            return 1;
        }
        if (reveal.ProcessClick(x, y)) {
            RevealProject();
            return 1;
        }
        if (filter.ProcessClick(x, y)) {
            if (SelectedDataset(path, name)) {
                // The name must be saved before the tool and the new listing, which clears the
                // selection; afterwards the file is looked up and its details are filled again.
                SaveCurProjectSelection();
                if (datasettools().available())
                    Outside([&] { return datasettools().filter(*this, path.c_str(), name.c_str()); });
                else
                    ToolMissing("The dataset filter");
                PrepareProjects(std::string(listing.Path()));
                LoadCurProjectSelection();
                SelectProject();
            }
            return 1;
        }
        if (merge.ProcessClick(x, y)) {
            // A merge needs no selected dataset. The folder is listed again if the tool reports a
            // result other than 0, and the selection is then left empty.
            if (!datasettools().available())
                ToolMissing("The dataset merger");
            else if (Outside([&] { return datasettools().merge(*this); }))
                PrepareProjects(std::string(listing.Path()));
            return 1;
        }
        const int press = projecttable->CheckClickOnTable(x, y, &line);
        // A click inside the table counts as used even where it hits nothing, so it does not reach
        // the widgets tested below.
        if (press != kTableNothing || projecttable->HasFocus(x, y)) {
            if (press == kTableSelection && line != (unsigned long)-1)
                SelectProject();
            return 1;
        }
        if (infotable->CheckClickOnTable(x, y, &line) != kTableNothing || infotable->HasFocus(x, y))
            return 1;
        if (viewascii.ProcessClick(x, y)) {
            if (ListedPath(SelectedFile(), path))
                ViewProjectASCII(path.c_str());
            return 1;
        }
        // The comma makes the result 1 even if nothing could be opened, because the button did
        // take the click.
        if (openproject.ProcessClick(x, y))
            return OpenSelectedFile(1, 1), 1;
        if (explore.ProcessClick(x, y))
            return OpenSelectedFile(1, 0), 1;
        if (back.ProcessClick(x, y)) {
            Back();
            return 1;
        }
        return 0;
    }
    const int press = organismtable->CheckClickOnTable(x, y, &line);
    if (press != kTableNothing || organismtable->HasFocus(x, y)) {
        if (press == kTableSelection && organismtable->selected >= 0) {
            const int n = organismtable->selected;
            SetSelectedOrganism(n, 0);
            SetLogLineColor(0x007F00);
            log.appendf(" Click on %d\n", n);
        }
        return 1;
    }
    if (refreshroot.ProcessClick(x, y)) {
        RefreshRoot();
        return 1;
    }
    if (editcomments.ProcessClick(x, y))
        return EditComments();
    if (revealroot.ProcessClick(x, y)) {
        BHRevealFile(root);
        return 1;
    }
    if (selectroot.ProcessClick(x, y)) {
        SelectRoot();
        return 1;
    }
    return 0;
}

int ChipDB::MouseOk4Drag(int x, int y, int)
{
    // Notes for MouseDrag and MouseDrop which table accepted the drag: 1 the projects, 2 the file
    // details, 3 the organisms, 0 none.
    dragtable = 0;
    if (currentpage == kProjects) {
        // The separator has its own flag and is tested before the tables.
        if (y >= separatorpos && y <= separatorpos + 6) {
            separatordrag = 1;
            return 1;
        }
        if (projecttable->OkDrag(x, y))
            dragtable = 1;
        else if (infotable->OkDrag(x, y))
            dragtable = 2;
    } else if (organismtable->OkDrag(x, y)) {
        dragtable = 3;
    }
    return dragtable != 0;
}

int ChipDB::MouseDrag(int x0, int y0, int x, int y)
{
    if (separatordrag) {
        // The raw mouse position may lie outside the window; Resize limits it and moves both
        // tables along.
        separatorpos = y;
        Resize(width, height);
        return 1;
    }
    switch (dragtable) {
    case 1: return projecttable->ProcessDrag(x0, y0, x, y);
    case 2: return infotable->ProcessDrag(x0, y0, x, y);
    case 3: return organismtable->ProcessDrag(x0, y0, x, y);
    default: return 0;
    }
}

int ChipDB::MouseDrop(int x0, int y0, int x, int y)
{
    if (separatordrag) {
        separatorpos = y;
        Resize(width, height);
        // Cleared once the last position is applied, so that later events go to the tables again.
        separatordrag = 0;
        return 1;
    }
    int used = 0;
    switch (dragtable) {
    case 1: used = projecttable->ProcessDrop(x0, y0, x, y); break;
    case 2: used = infotable->ProcessDrop(x0, y0, x, y); break;
    case 3: used = organismtable->ProcessDrop(x0, y0, x, y); break;
    default: break;
    }
    dragtable = 0;
    return used;
}

const char* ChipDB::MouseHint(int x, int y)
{
    // Static because the returned pointer outlives the call; the text holds until the next table
    // hint is asked for.
    static char hint[1024];
    auto table = [&](BHTable& t) -> const char* {
        t.FillHint(x, y, hint);
        return hint[0] ? hint : nullptr;
    };
    if (const char* h = ButtonHint({&close, &help}, x, y))
        return h;
    if (currentpage == kOrganisms) {
        if (const char* h = table(*organismtable))
            return h;
        return ButtonHint({&selectroot, &editcomments, &revealroot, &refreshroot}, x, y);
    }
    if (const char* h = table(*projecttable))
        return h;
    if (const char* h = table(*infotable))
        return h;
    return ButtonHint({&importdataset, &editattributes, &exclude, &viewascii, &openproject, &explore, &back, &merge,
                        &filter, &reveal, &refresh}, x, y);
}

int ChipDB::MouseWheel(int x, int y, int delta)
{
    BHTable* table = nullptr;
    if (currentpage == kOrganisms && organismtable->HasFocus(x, y))
        table = organismtable.get();
    else if (currentpage == kProjects && projecttable->HasFocus(x, y))
        table = projecttable.get();
    else if (currentpage == kProjects && infotable->HasFocus(x, y))
        table = infotable.get();
    // With no table of the current page under the pointer, the wheel turn is left unused.
    if (!table)
        return 0;
    table->HandWheelDelta(delta);
    return 1;
}

// --- comments ---

int ChipDB::EditComments()
{
    if (!rootlister)
        return 0;
    DirRootMember* organism = SelectedOrganism();
    if (!organism)
        return 1;
    // An organism without a comment starts with a sample text and the colour 0xFF0000 in the
    // editor.
    const bool has = !organism->comment.empty();
    Outside([&] {
        auto* editor = new BHGetTextAndColor("Comments", 400, 60, "Comments", has ? organism->comment.c_str() : "My comments",
                                             nullptr, has ? organism->colour : 0xFF0000);
        if (editor->ShowDialog()) {
            // Confirming an empty text removes the comment but keeps the colour; cancelling
            // changes neither.
            organism->comment.clear();
            if (editor->field.text[0]) {
                organism->comment = editor->field.text;
                organism->colour = editor->colour;
            }
        }
        delete editor;
        return 0;
    });
    SaveComments(selectedorganism);
    return 1;
}

void ChipDB::SaveComments(int n)
{
    const DirRootMember* organism = rootlister ? rootlister->GetOrganism(n) : nullptr;
    if (!organism)
        return;
    std::string path;
    // Counts the folder, one '/' and the file name together before joining them, so the full path
    // stays within kMaxDbPath.
    if (MemberPath(rootlister->path, organism->name.c_str(), path) != PathJoin::ok ||
        path.size() + 1 + strlen(kCommentFile) > kMaxDbPath) {
        message(-1, "Can't open %s%s/%s for writing.", rootlister->path.c_str(), organism->name.c_str(), kCommentFile);
        return;
    }
    path += std::string("/") + kCommentFile;
    SafeFile file;
    FILE* f = file.open(path.c_str());
    if (!f) {
        message(-1, "Can't open %s for writing.", path.c_str());
        return;
    }
    OpenTag(f, "OrganismComments");
    // An empty comment gets no entry, while the colour is written in either case. Passing the text
    // through "%s" keeps a '%' in it as it is.
    if (!organism->comment.empty())
        PutOneValue(f, "Comments", "%s", organism->comment.c_str());
    PutOneValue(f, "Color", "%d", int(organism->colour));
    CloseTag(f, "OrganismComments");
    // Writing errors show up here at the latest, so success may not be assumed before commit
    // returns true.
    if (!file.commit())
        message(-1, "Error while writing %s", path.c_str());
}
