/*
 * Runs a two-table dialog for walking a database root and making folders in it. Choosing an
 * organism on the left, by click, arrow key or remembered name, goes through SetSelectedOrganism
 * to PrepareProjects, which relists and sorts the folder shown on the right. DoExplore, DoBack and
 * RefreshProject end in that same PrepareProjects, so the listing member is the shared state that
 * the drawing, the button states and the selection all read. The table classes hold a pointer back
 * to the browser and keep no listing of their own. Event handlers change that state first and then
 * paint the whole dialog, which also recomputes the buttons.
 */
#include "datasets/databrowser.h"

#include "datasets/listdrawing.h"
#include "engine/callbacks.h"
#include "engine/keys.h"
#include "engine/makefolder.h"
#include "engine/report.h"
#include "graphics/painting.h"

#include <cstring>
#include <filesystem>

namespace {

constexpr size_t kMaxFolderName = 20;

// The label and colour of a file kind in the save dialog's list.
struct Badge {
    const char* code;
    const char* label;
    unsigned colour;
};
constexpr Badge kBadges[] = {{"BKSP", "Class-Marking", 0x007F00},
                             {"BKSG", "Clustering", 0x7F0000},
                             {"BKSC", "Classification", 0xFF8000},
                             {"BCSV", "Input File", 0x0080FF},
                             {"BKST", "Tree File", 0x4040C0}};

// The code is compared exactly, case included, and must be a terminated string. Null means the
// kind has no badge, and the caller then leaves the type cell empty.
const Badge* badgeof(const char* code)
{
    for (const Badge& b : kBadges)
        if (!strcmp(b.code, code))
            return &b;
    return nullptr;
}

} // namespace

// --- the tables ---

OrganismTableBrowser::OrganismTableBrowser(int columns, int x, int y, int w, int h, DataBrowser* b)
    : BHTable(columns, x, y, w, h), browser(b)
{
}

int OrganismTableBrowser::DoubleClick(int, int) { return browser->selectedorganism >= 0 ? 1 : 0; }

void OrganismTableBrowser::DrawOneLine(int line, int x1, int y1, int x2, int y2)
{
    const DirRootMember* organism = browser->rootlister ? browser->rootlister->GetOrganism(line) : nullptr;
    if (!organism)
        return;
    const bool chosen = line == browser->selectedorganism;
    const unsigned ink = chosen ? 0xFFFFFF : 0x000000;
    const int c1 = int(ColumnLeft(1));
    // The name cell runs to c1 + 1 and the comment cell starts at c1, so the two overlap by one
    // pixel and share a border instead of showing a double one.
    for (int c = 0; c < 2; ++c) {
        const int left = c ? c1 : x1, right = c ? x2 : c1 + 1;
        if (chosen)
            dbcell(left, y1, right, y2 + 1, 0x007F00, 0x007F00);
        else
            dbcell(left, y1, right, y2 + 1, 0xB0B0B0, line % 2 ? 0xFFFFFF : 0xE0E0E0);
    }
    dbtext(organism->name.c_str(), x1 + 2, y1 + 3, ink, 1);
    // The colour dot belongs to the comment: an organism without one gets neither, whatever its
    // colour is.
    if (!organism->comment.empty()) {
        dbdot(c1 + 9, y1 + 7, organism->colour);
        dbtext(organism->comment.c_str(), c1 + 18, y1 + 3, ink);
    }
}

ProjectsTableBrowser::ProjectsTableBrowser(int columns, int x, int y, int w, int h, DataBrowser* b)
    : BHTable(columns, x, y, w, h), browser(b)
{
}

int ProjectsTableBrowser::DoubleClick(int, int)
{
    const FolderListing& l = browser->listing;
    if (const DirProjectMember* file = l.File(selected)) {
        // The handler is virtual and may list another folder, so it receives a copy of the name
        // that does not depend on the listing staying as it is.
        const std::string name = file->name;
        browser->DoubleClickValidFile(name.c_str());
        return 1;
    }
    if (l.Folder(selected)) {
        browser->DoExplore();
        return 1;
    }
    return 0;
}

void ProjectsTableBrowser::HandleClickOnHeader(int column, char)
{
    if (!browser->listing.Listed())
        return;
    const int was = selected;
    const int now = browser->listing.Sort(column == 1 ? projectextup : projectnameup, selected);
    if (was >= 0 && now != was) {
        SetSimpleSelection((unsigned long)now);
        CenterSelection();
    } else if (browser->listing.File(now)) {
        CenterSelection();
    }
}

void ProjectsTableBrowser::DrawOneLine(int line, int x1, int y1, int x2, int y2)
{
    const FolderListing& l = browser->listing;
    const bool chosen = line == selected;
    const int c1 = int(ColumnLeft(1));
    if (const DirProjectMember* file = l.File(line)) {
        const unsigned fill = chosen ? 0x007F00 : line % 2 ? 0xFFFFFF : 0xE0E0E0;
        dbcell(x1, y1, c1 + 1, y2 + 1, chosen ? 0x007F00 : 0xB0B0B0, fill);
        dbcell(c1, y1, x2, y2 + 1, chosen ? 0x007F00 : 0xB0B0B0, fill);
        unsigned ink = chosen ? 0xFFFFFF : 0x000000;
        const char* ext = file->GetExtension();
        const std::string& allowed = browser->allowedextension;
        // The comparison is exact, so with "csv" allowed a file ending in "CSV" is greyed. A file
        // whose extension is null keeps the normal ink. Greying affects the drawing here, not
        // whether the line can be selected.
        if (!allowed.empty() && ext && allowed != ext)
            ink = greyedink(chosen);
        dbtext(file->name.c_str(), x1 + 2, y1 + 3, ink);
        if (const Badge* b = badgeof(file->typecode))
            dbbadge(c1, y1 + 1, x2, y2 - 1, b->colour, b->label);
        return;
    }
    // File gave null, so the line is a sub-folder or lies outside the listing; in the second case
    // nothing is drawn.
    const DirMember* folder = l.Folder(line);
    if (!folder)
        return;
    const unsigned fill = chosen ? 0x007F00 : line % 2 ? 0xFFD0D0 : 0xE0C0C0;
    dbcell(x1, y1, c1 + 1, y2 + 1, chosen ? 0x007F00 : 0xFF8080, fill);
    dbcell(c1, y1, x2, y2 + 1, chosen ? 0x007F00 : 0xFF8080, fill);
    dbtext(folder->name.c_str(), x1 + 2, y1 + 3, chosen ? 0xFFFFFF : 0x000000, 1);
    dbbadge(c1, y1 + 1, x2, y2 - 1, 0xFF0000, "Directory");
}

// --- the dialog ---

DataBrowser::DataBrowser(const char* title, int w, int h)
    : GADialogWindow(title, w, h),
      explorebutton(w / 2 + 5, 170, 60, 16, ButtonStyle::normal, "Explore directory", "Explore"),
      backbutton(w / 2 + 65, 170, 60, 16, ButtonStyle::disabled, "Go back to the directory previous level", "Back"),
      newbutton(w - 70, 170, 60, 16, ButtonStyle::normal, "New directory", "New")
{
    DirExpPrefs* prefs = ExplorerPreferences();
    if (prefs)
        prefs->LoadDirExpPreferences();
    SetCanResize(1);
    // At the least width of 440 the Back button ends at 440 / 2 + 125 = 345 and New starts at 440
    // - 70 = 370, so the buttons still fit side by side. At height 200 the tables keep 100 pixels.
    SetMinSize(440, 200);
    organismtable = std::make_unique<OrganismTableBrowser>(2, 10, 50, 250, 100, this);
    organismtable->SetHeaderTitle(0, "Organism");
    organismtable->SetHeaderTitle(1, "Description");
    organismtable->widths = {0.305f, 0.7f};
    organismtable->selectionmode = 0;
    filetable = std::make_unique<ProjectsTableBrowser>(2, w / 2 + 5, 50, 250, 100, this);
    filetable->SetHeaderTitle(0, "File");
    filetable->SetHeaderTitle(1, "Project Type");
    filetable->widths = {0.7f, 0.305f};
    filetable->selectionmode = 0;
    filetable->SetCanSort(1);
    filetable->resort = 1;
    filetable->inverted = 1;
    // This has to come after both tables are made and set up: it sets their line counts and
    // selections, and may sort and centre the file table straight away.
    SetBasePath(ExplorerRoot().c_str());
}

DataBrowser::~DataBrowser() = default;

int DataBrowser::SetBasePath(const char* path)
{
    if (!path)
        return 1;
    rootpath = path;
    rootlister.reset();
    // The old index means nothing in the new root. Without this reset, a remembered organism at
    // the same index, say 2 in both roots, would meet the early return in SetSelectedOrganism and
    // its folder would not be listed. The remembered name in the preferences is untouched by -1,
    // so it can still be looked up below.
    SetSelectedOrganism(-1, 0);
    rootlister = std::make_unique<BHDirRootExplorer>(path, nullptr, nullptr, path);
    rootlister->AllocateAndCompute();
    organismtable->SetNofLines(rootlister->nbrvisibledirs);
    DirExpPrefs* prefs = ExplorerPreferences();
    if (!prefs)
        return 0;
    prefs->proexppathname = rootpath;
    prefs->SaveDirExpPreferences();
    if (prefs->proexpselectedorganism.empty())
        return 0;
    // The organism is remembered by name because its index can change between listings. The loop
    // ends at the first null; if no name matches, no organism is chosen.
    for (int i = 0; const DirRootMember* m = rootlister->GetOrganism(i); ++i)
        if (m->name == prefs->proexpselectedorganism) {
            SetSelectedOrganism(i, 1);
            break;
        }
    return 0;
}

// Choosing the current organism again does nothing, so a click on it leaves the user in the
// sub-folder being browsed. An index for which the lister has no organism is treated as -1. The
// new name is put into the preferences object but not saved here.
void DataBrowser::SetSelectedOrganism(int index, char recentre)
{
    if (index == selectedorganism)
        return;
    const DirRootMember* organism = index >= 0 && rootlister ? rootlister->GetOrganism(index) : nullptr;
    selectedorganism = organism ? index : -1;
    if (!organism) {
        filetable->SetSimpleSelection((unsigned long)-1);
    } else {
        if (DirExpPrefs* prefs = ExplorerPreferences())
            prefs->proexpselectedorganism = organism->name;
        std::string folder;
        // MemberPath yields the path without a final separator, while PrepareProjects expects one,
        // so it is added after the length check.
        if (MemberPath(rootpath, organism->name.c_str(), folder) == PathJoin::ok && folder.size() < kMaxDbPath)
            PrepareProjects(folder + separator);
        else
            message(-1, "Path too long: %s%s/", rootpath.c_str(), organism->name.c_str());
    }
    // Callers pass 0 when the click has already set the table's own selection, so the row does not
    // jump under the mouse. Keys and the remembered organism pass 1 to bring the table in step.
    if (recentre) {
        organismtable->SetSimpleSelection((unsigned long)(long)selectedorganism);
        organismtable->CenterSelection();
    }
    PrepareButtons(0);
}

int DataBrowser::PrepareProjects(const std::string& folder)
{
    listing.List(folder, nullptr);
    filetable->SetNofLines(listing.Lines());
    filetable->SetSimpleSelection((unsigned long)-1);
    // Applies the table's current sort column to the new listing. The selection was cleared just
    // before, so the handler has no line of the previous folder to carry over. For an empty folder
    // the selection set next is 0 - 1 = -1, which is none.
    filetable->HandleClickOnHeader(filetable->sortcolumn, 0);
    // The last line once sorted: the top row while the list is upside down.
    filetable->SetSimpleSelection((unsigned long)(long)(listing.Lines() - 1));
    filetable->CenterSelection();
    return 0;
}

void DataBrowser::SetAllowedExtension(const char* extension)
{
    // Both ".csv" and "csv" are stored as "csv", the form the file table compares with. Null, an
    // empty string and a lone "." all end up empty, which accepts any file.
    allowedextension = extension ? extension : "";
    if (!allowedextension.empty() && allowedextension[0] == '.')
        allowedextension.erase(0, 1);
}

DirProjectMember* DataBrowser::SelectedFile() const { return listing.File(filetable->selected); }

void DataBrowser::PrepareButtons(char paint)
{
    explorebutton.style = enabledstyle(listing.Folder(filetable->selected));
    // Depth is counted relative to the root: with root /db/, the folder /db/Yeast/ is 1 below and
    // leaves Back disabled, while /db/Yeast/run1/ is 2 below and enables it. DoBack repeats the
    // same test before it moves.
    const bool below = rootlister && listing.Listed() && FolderDepth(CurrentFolder()) - FolderDepth(rootpath) > 1;
    backbutton.style = enabledstyle(below);
    newbutton.style = enabledstyle(listing.Listed());
    if (paint) {
        explorebutton.Paint();
        backbutton.Paint();
        newbutton.Paint();
    }
}

void DataBrowser::DoExplore()
{
    const DirMember* folder = listing.Folder(filetable->selected);
    if (!folder)
        return;
    std::string path;
    if (MemberPath(CurrentFolder(), folder->name.c_str(), path) != PathJoin::ok || path.size() >= kMaxDbPath) {
        message(-1, "Path too long: %s%s/", CurrentFolder().c_str(), folder->name.c_str());
        return;
    }
    PrepareProjects(path + "/");
    PrepareButtons(0);
    Redraw();
}

void DataBrowser::DoBack()
{
    // Taken as a copy because CurrentFolder returns a reference into the listing, which
    // PrepareProjects replaces.
    const std::string folder = CurrentFolder();
    // Never above the organism folder.
    if (folder.size() < 2 || FolderDepth(folder) - FolderDepth(rootpath) <= 1)
        return;
    PrepareProjects(ParentFolder(folder));
    PrepareButtons(0);
    Redraw();
}

void DataBrowser::RefreshProject()
{
    // The explicit copy matters: CurrentFolder refers to the listing's own path, and List would
    // otherwise be given a reference to the string it is replacing. The selection afterwards is
    // the last line again, not the one chosen before.
    if (listing.Listed())
        PrepareProjects(std::string(CurrentFolder()));
}

void DataBrowser::HandleNewDir()
{
    if (!listing.Listed())
        return;
    char name[256] = "Directory";
    if (!gettextcb("Directory name", name, sizeof name) || !name[0])
        return;
    // Refusing dots and both slashes keeps the name a single level directly below the current
    // folder, so neither ".." nor "a/b" gets through.
    if (strpbrk(name, ".%\"'/\\")) {
        message(-1, "Directory name contains invalid character(s).");
        return;
    }
    // Longer names are cut without a message: of 25 characters the first 20 stay. The index lies
    // well inside the 256-byte buffer, and a shorter name already ends before it.
    name[kMaxFolderName] = 0;
    std::string path;
    if (MemberPath(CurrentFolder(), name, path) != PathJoin::ok) {
        message(-1, "Path too long: %s%s", CurrentFolder().c_str(), name);
        return;
    }
    std::error_code error;
    // symlink_status does not follow links, so a dangling link also counts as an existing path. If
    // the status can't be read, exists gives false and the failure shows up when the folder is
    // made.
    if (std::filesystem::exists(std::filesystem::symlink_status(path, error))) {
        message(-1, "Path already exist");
        return;
    }
    if (bhmkdirfull(path) != 0)
        message(-1, "Can't create directory %s", path.c_str());
    RefreshProject();
    PrepareButtons(0);
}

// --- events ---

void DataBrowser::ComputeTableHeight() { tableheight = height - 100; }

// The height argument is ignored; ComputeTableHeight works from the height member, which must be
// current. For 600 by 400 the tables are 285 wide, at x 10 to 295 and 305 to 590, and 300 high,
// which puts the buttons at y = 50 + 300 + 4 = 354.
void DataBrowser::Resize(int w, int, char)
{
    ComputeTableHeight();
    organismtable->Resize(10, tabletop, w / 2 - 15, tableheight);
    filetable->Resize(w / 2 + 5, tabletop, w / 2 - 15, tableheight);
    const int y = tabletop + tableheight + 4;
    explorebutton.SetPositionAndSize(w / 2 + 5, y, 60, 16);
    backbutton.SetPositionAndSize(w / 2 + 65, y, 60, 16);
    newbutton.SetPositionAndSize(w - 70, y, 60, 16);
    Redraw();
}

void DataBrowser::FormCreate()
{
    // The host shows the dialog without a resize: the layout is made here.
    Resize(width, height, 0);
    // The constructor centred the selection for its provisional table size, so it is centred again
    // now that the real height is set.
    organismtable->CenterSelection();
    Redraw();
}

void DataBrowser::Redraw()
{
    BeginDraw();
    Paint(1);
    EndDraw();
    Repaint();
}

// Must run inside an open drawing block. The placard goes first because it is the background of
// everything else, and the focus marks follow the tables they surround. With focus at 2 neither
// table is marked.
void DataBrowser::Paint(char)
{
    const int W = width;
    MyDrawPlacard(0, tabletop - 20, W, tabletop + tableheight + 25, 1);
    dbtext("Choose organism", 10, tabletop - 13, 0x000000, 2);
    organismtable->Paint();
    dbtext("Double click a file or choose a subfolder", W / 2 + 5, tabletop - 13, 0x000000, 2);
    filetable->Paint();
    organismtable->PaintFocus(focus == 0);
    filetable->PaintFocus(focus == 1);
    PrepareButtons(1);
}

void DataBrowser::DoubleClickValidFile(const char*) {}

void DataBrowser::KeyDown(char key, int, int, int)
{
    if (focus == 1) {
        switch (key) {
        case KEYBACKSPACE:
        case KEYLEFT:
            // Keys act by clicking inside the button, so they take the same path as the mouse.
            // Return on a file line therefore opens nothing, since DoExplore finds no folder
            // there.
            MouseDown(backbutton.x + 5, backbutton.y + 5, 0, 0);
            return;
        case KEYRETURN:
        case KEYRIGHT:
            MouseDown(explorebutton.x + 5, explorebutton.y + 5, 0, 0);
            return;
        case KEYUP:
        case KEYDOWN:
            if (!listing.Listed())
                return;
            // The inverted flag is passed along because this table is shown upside down, where
            // moving up on the screen means a higher line number.
            filetable->SetSimpleSelection(
                (unsigned long)(long)ArrowLine(filetable->selected, filetable->lines, key, filetable->inverted));
            filetable->CenterSelection();
            Redraw();
            return;
        default: return;
        }
    }
    if (focus == 0 && (key == KEYUP || key == KEYDOWN) && rootlister) {
        const int n = ArrowLine(selectedorganism, organismtable->lines, key, organismtable->inverted);
        if (n >= 0) {
            SetSelectedOrganism(n, 1);
            Redraw();
        }
    }
}

void DataBrowser::MouseDown(int x, int y, int, int)
{
    BeginDraw();
    unsigned long line = (unsigned long)-1;
    const int organism = organismtable->CheckClickOnTable(x, y, &line);
    // HasFocus also catches clicks on parts of the table that hold no line, so these still move
    // the keyboard focus. The organism changes just for a real line selection.
    if (organism != kTableNothing || organismtable->HasFocus(x, y)) {
        focus = 0;
        if (organism == kTableSelection && organismtable->selected >= 0)
            SetSelectedOrganism(organismtable->selected, 0);
        Paint(1);
        EndDraw();
        Repaint();
        return;
    }
    const int file = filetable->CheckClickOnTable(x, y, &line);
    if (file != kTableNothing || filetable->HasFocus(x, y)) {
        focus = 1;
        Paint(1);
        EndDraw();
        Repaint();
        return;
    }
    if (ButtonPressed(newbutton, x, y)) {
        HandleNewDir();
        Redraw();
        return;
    }
    if (ButtonPressed(backbutton, x, y)) {
        DoBack();
        return;
    }
    if (ButtonPressed(explorebutton, x, y)) {
        DoExplore();
        return;
    }
    EndDraw();
}

char DataBrowser::MouseOk4Drag(int x, int y, int)
{
    if (organismtable->OkDrag(x, y)) {
        focus = 0;
        return 1;
    }
    if (filetable->OkDrag(x, y)) {
        focus = 1;
        return 1;
    }
    return 0;
}

void DataBrowser::MouseDrag(int x0, int y0, int x, int y)
{
    BeginDraw();
    // Relies on the focus that MouseOk4Drag set when the drag began, so a drag stays with its
    // table even when the mouse leaves it.
    const char used = focus == 0   ? organismtable->ProcessDrag(x0, y0, x, y)
                      : focus == 1 ? filetable->ProcessDrag(x0, y0, x, y)
                                   : 0;
    EndDraw();
    if (used)
        Repaint();
}

void DataBrowser::MouseDrop(int x0, int y0, int x, int y)
{
    BeginDraw();
    // The drop is offered to the organism table first and reaches the file table if that one did
    // not use it.
    if (!organismtable->ProcessDrop(x0, y0, x, y))
        filetable->ProcessDrop(x0, y0, x, y);
    Paint(1);
    EndDraw();
    Repaint();
}

void DataBrowser::MouseWheel(int x, int y, int delta)
{
    // The wheel acts on the table under the mouse and leaves the keyboard focus as it is. The cast
    // gives the conditional a common type, as the two table classes are related just through
    // BHTable.
    BHTable* table = organismtable->HasFocus(x, y) ? static_cast<BHTable*>(organismtable.get())
                     : filetable->HasFocus(x, y)   ? filetable.get()
                                                   : nullptr;
    if (!table)
        return;
    BeginDraw();
    table->HandWheelDelta(delta);
    EndDraw();
    Repaint();
}

const char* DataBrowser::MouseHint(int x, int y)
{
    return ButtonHint({&backbutton, &explorebutton, &newbutton}, x, y);
}
