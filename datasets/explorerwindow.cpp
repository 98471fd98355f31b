/*
 * Hosts a ChipDB in a modal dialog. Mouse, resize and most key events go to the explorer through
 * Forward, which opens a drawing block, lets the explorer handle the event and repaints if
 * something changed. RunProjectExplorer keeps the explorer on its own stack and lends it to the
 * viewer, so the explorer outlives the window and its chosenpath can still be read after the
 * viewer is deleted.
 */
#include "datasets/explorerwindow.h"

#include "datasets/chipdb.h"
#include "datasets/savebrowser.h"

ChipDatabaseViewer::ChipDatabaseViewer(const char* title, int w, int h, ChipDB* db)
    : GADialogWindow(title, w, h), explorer(db)
{
    SetCanResize(1);
    SetMinSize(600, 450);
    explorer->Resize(w, h);
}

ChipDatabaseViewer::~ChipDatabaseViewer()
{
    // Runs at the delete in RunProjectExplorer. The preferences pointer can be null, in which case
    // nothing is saved.
    if (DirExpPrefs* prefs = ExplorerPreferences())
        prefs->SaveDirExpPreferences();
}

// f must return non-zero when it changed something. Paint has to run before EndDraw closes the
// drawing block, and Repaint follows once the block is closed.
template <class F>
void ChipDatabaseViewer::Forward(F f, bool always)
{
    BeginDraw();
    const bool used = f() != 0;
    if (used || always)
        explorer->Paint(1);
    EndDraw();
    if (used || always)
        Repaint();
}

void ChipDatabaseViewer::Resize(int w, int h, char)
{
    Forward(
        [&] {
            explorer->Resize(w, h);
            return 1;
        },
        true);
}

void ChipDatabaseViewer::FormCreate()
{
    BeginDraw();
    explorer->Paint(1);
    EndDraw();
}

void ChipDatabaseViewer::KeyDown(char key, int modifiers, int x, int y)
{
    // Modifier keys other than shift alone.
    const bool command = modifiers > 2;
    if ((key == 'l' || key == 'L') && command) {
        explorer->ShowLog();
        return;
    }
    if (key == '%' && command) {
        char name[kMaxDbPath + 1] = "Myfile";
        OrganismSave(name, "csv", "Save Input File", "File name");
    }
    Forward([&] { return explorer->KeyDown(key, modifiers, x, y); }, false);
}

const char* ChipDatabaseViewer::MouseHint(int x, int y) { return explorer->MouseHint(x, y); }

void ChipDatabaseViewer::MouseDown(int x, int y, int secondary, int modifiers)
{
    Forward([&] { return explorer->MouseDown(x, y, secondary, modifiers); }, false);
}

char ChipDatabaseViewer::MouseOk4Drag(int x, int y, int modifiers) { return char(explorer->MouseOk4Drag(x, y, modifiers)); }

void ChipDatabaseViewer::MouseDrag(int x0, int y0, int x, int y)
{
    // The result of a drag is ignored here: with always set, the window is redrawn even if the
    // explorer returns 0.
    Forward([&] { return explorer->MouseDrag(x0, y0, x, y); }, true);
}

void ChipDatabaseViewer::MouseDrop(int x0, int y0, int x, int y)
{
    Forward([&] { return explorer->MouseDrop(x0, y0, x, y); }, true);
}

void ChipDatabaseViewer::MouseWheel(int x, int y, int delta)
{
    Forward([&] { return explorer->MouseWheel(x, y, delta); }, false);
}

std::string RunProjectExplorer(const std::string& root)
{
    ChipDB explorer;
    const DirExpPrefs* prefs = ExplorerPreferences();
    // The remembered folder wins over root; root is used when there are no preferences or their
    // path is empty.
    const std::string start = prefs && !prefs->proexppathname.empty() ? prefs->proexppathname : root;
    explorer.SetBasePath(start.c_str());
    auto* viewer = new ChipDatabaseViewer("Project Explorer", 800, 600, &explorer);
    explorer.dialogwindow = viewer;
    viewer->ShowDialog();
    delete viewer;
    explorer.dialogwindow = nullptr;
    return explorer.chosenpath;
}
