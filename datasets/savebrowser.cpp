/*
 * Asks for a destination path in the project database and hands it back; the caller writes the
 * file. OrganismSave builds a SaveBrowser, runs it with ShowDialog and reads its size and
 * resultpath before deleting it. Buttons and name field get the first look at a click, DataBrowser
 * takes what is left, and FollowSelection then copies a newly chosen file's name into the field.
 * ProcessSave and ClassicSave are the two ways to fill resultpath, and ApplyChanges then stores
 * the preferences and closes with 1. The focus number steers keys, drags and painting alike, 2
 * being the name field.
 */
#include "datasets/savebrowser.h"

#include "datasets/listdrawing.h"
#include "engine/callbacks.h"
#include "engine/keys.h"
#include "engine/report.h"
#include "graphics/painting.h"

#include <cstring>
#include <filesystem>

// --- the call ---

int OrganismSave(char* name, const char* extension, const char* title, const char* caption)
{
    DirExpPrefs* prefs = ExplorerPreferences();
    auto* dialog = new SaveBrowser(title, prefs ? prefs->siosizex : 600, prefs ? prefs->siosizey : 300, caption, name,
                                   extension);
    // What the dialog opened on: a cancelled one leaves them as they were.
    const std::string root = prefs ? prefs->proexppathname : std::string();
    const std::string organism = prefs ? prefs->proexpselectedorganism : std::string();
    const int result = dialog->ShowDialog();
    // The new size is kept even after a cancel; only root and organism go back, as browsing may
    // have changed them in the shared preferences.
    if (prefs) {
        prefs->siosizex = dialog->width;
        prefs->siosizey = dialog->height;
        if (!result) {
            prefs->proexppathname = root;
            prefs->proexpselectedorganism = organism;
        }
    }
    // Copied before the delete, because resultpath goes with the dialog. On cancel the caller's
    // buffer is not touched.
    if (result && name)
        snprintf(name, kMaxDbPath + 1, "%s", dialog->resultpath.c_str());
    delete dialog;
    return result;
}

bool OrganismSave(std::string& name, const char* extension, const char* title, const char* caption)
{
    // The other overload writes up to kMaxDbPath + 1 bytes back, so the buffer needs that size
    // however short the default name is.
    char buffer[kMaxDbPath + 1];
    snprintf(buffer, sizeof buffer, "%s", name.c_str());
    if (!OrganismSave(buffer, extension, title, caption))
        return false;
    name = buffer;
    return true;
}

// --- the dialog ---

SaveBrowser::SaveBrowser(const char* title, int w, int h, const char* captiontext, const char* name,
                         const char* extension)
    : DataBrowser(title, w, h),
      namefield(10, 5, 200, 20, "Type a value"),
      caption(captiontext ? captiontext : "File to save"),
      defaultname(name ? name : "*.*"),
      savebutton(w - 95, h - 25, 80, 16, ButtonStyle::normal, "Save File", "Save"),
      systembutton(w - 185, h - 25, 80, 16, ButtonStyle::normal, "Save File using the system's\nregular dialog box",
                   "System Save"),
      cancelbutton(w - 275, h - 25, 80, 16, ButtonStyle::normal, "Close (ESC)", "Cancel"),
      helpbutton(10, h - 25, 80, 16, ButtonStyle::normal, "Help", "Help")
{
    tabletop = 77;
    if (extension)
        SetAllowedExtension(extension);
    namefield.focusable = 1;
    namefield.limit = kNameLength;
    if (name) {
        namefield.SetText(name);
        namefield.SelectAll();
    }
    // Focus starts on the field, where a default name is already fully selected and ready to be
    // typed over.
    SetFocus(2);
    UpdateSaveButton();
}

void SaveBrowser::SetFocus(int f)
{
    // focus and namefield.focused must agree, so focus changes go through here.
    focus = f;
    namefield.focused = f == 2;
}

void SaveBrowser::UpdateSaveButton()
{
    savebutton.style = enabledstyle(FolderListed() && namefield.text[0] && !savelocked);
}

// The 137 pixels are the 77 of tabletop plus 60 below the table. At height 300 the table is 163
// high and ends at 240, and the button strip painted from tabletop + tableheight + 25 covers 265
// to 300. Changing tabletop means changing this number too.
void SaveBrowser::ComputeTableHeight() { tableheight = height - 137; }

void SaveBrowser::Resize(int w, int h, char live)
{
    savebutton.SetPositionAndSize(w - 95, h - 25, 80, 16);
    systembutton.SetPositionAndSize(w - 185, h - 25, 80, 16);
    cancelbutton.SetPositionAndSize(w - 275, h - 25, 80, 16);
    helpbutton.SetPositionAndSize(10, h - 25, 80, 16);
    DataBrowser::Resize(w, h, live);
}

void SaveBrowser::SpendTime()
{
    BeginDraw();
    const char changed = namefield.SpendTime();
    EndDraw();
    if (changed)
        Repaint();
}

void SaveBrowser::Paint(char full)
{
    const int W = width, H = height;
    // Measured once, at the first paint, with -1 meaning not yet measured. The font style is set
    // first because the width depends on it.
    if (captionwidth < 0) {
        setfontstyle(0);
        captionwidth = getstringwidth(getgrdevice(), caption.c_str()) + 5;
    }
    // Centres the caption and the 200-pixel field as one block: with W 600 and captionwidth 100,
    // the caption starts at 150 and the field at 250.
    const int x0 = (W - (captionwidth + 200)) / 2;
    // The browser paints first, so that the two strips and their controls end up on top of it.
    DataBrowser::Paint(full);
    namefield.focused = focus == 2;
    namefield.x = x0 + captionwidth;
    namefield.y = 9;
    namefield.w = 200;
    namefield.h = 20;
    MyDrawPlacard(0, 0, W, tabletop - 20, 0);
    namefield.Paint();
    dbtext(caption.c_str(), x0, 15, 0x000000, 2);
    dbtext("File path :", 10, 38, 0x000000, 1);
    if (FolderListed() && !CurrentFolder().empty())
        dbtext(CurrentFolder().c_str(), 70, 38, 0x000000);
    MyDrawPlacard(0, tabletop + tableheight + 25, W, H, 0);
    // The listed folder can change without a key in the field, so the state of Save is worked out
    // again before the buttons are painted.
    UpdateSaveButton();
    for (BHButton* b : {&savebutton, &systembutton, &cancelbutton, &helpbutton})
        b->Paint();
}

void SaveBrowser::FollowSelection(int before)
{
    const DirProjectMember* file = SelectedFile();
    // A press on the line already selected (the list opens on its top line) chooses it too.
    const bool pressed = filetable->clickedline >= 0 && filetable->clickedline == filetable->selected;
    if ((filetable->selected != before || pressed) && file && !file->name.empty()) {
        const std::string name = file->name;
        DoubleClickValidFile(name.c_str());
    }
}

void SaveBrowser::DoubleClickValidFile(const char* name)
{
    const std::string whole = name ? name : "";
    // The last dot counts: "study.v2.csv" puts "study.v2" in the field, and ProcessSave adds the
    // expected extension again.
    const size_t dot = whole.rfind('.');
    // Not a file of the program's: the name stays, but Save waits for a key.
    savelocked = dot == std::string::npos;
    if (!savelocked) {
        namefield.SetText(whole.substr(0, dot).c_str());
        namefield.SelectAll();
    }
    Redraw();
}

char SaveBrowser::HandleReturnOnProject()
{
    // Unlike DoubleClickValidFile this keeps the extension and lifts the lock, so a file without a
    // dot can be chosen as it stands. With no file selected it returns 0 and KeyDown passes Return
    // on to the browser.
    const DirProjectMember* file = SelectedFile();
    if (!file || file->name.empty())
        return 0;
    namefield.SetText(file->name.c_str());
    namefield.SelectAll();
    savelocked = 0;
    SetFocus(2);
    Redraw();
    return 1;
}

char SaveBrowser::ProcessSave()
{
    const std::string text = namefield.text;
    if (text.empty() || !FolderListed())
        return 0;
    // Without separators the name can only be a file directly in the current folder. The doubled
    // percent sign prints as one, since message takes a printf format.
    if (text.find_first_of(":/\\%") != std::string::npos) {
        message(-1, "Characters : / \\ %% are not allowed");
        return 0;
    }
    if (text[0] == '.') {
        message(-1, "File name must not begin with '.'");
        return 0;
    }
    // A longer name (the caller's default) is not cut behind the user's back.
    if (text.size() > size_t(kNameLength)) {
        message(-1, "A file name has at most %d characters.", kNameLength);
        return 0;
    }
    std::string file = text;
    if (!allowedextension.empty()) {
        const std::string ext = "." + allowedextension;
        // Compares case-sensitively and needs at least one character before the extension. With
        // "csv" expected, "data.csv" stays, "data" becomes "data.csv" and "data.CSV" becomes
        // "data.CSV.csv".
        const bool has = text.size() > ext.size() && text.compare(text.size() - ext.size(), ext.size(), ext) == 0;
        if (!has)
            file += ext;
    }
    std::string path;
    if (MemberPath(CurrentFolder(), file.c_str(), path) != PathJoin::ok) {
        message(-1, "Path too long: %s%s", CurrentFolder().c_str(), file.c_str());
        return 0;
    }
    std::error_code error;
    // symlink_status looks at the link itself, so a link whose target is gone still counts as an
    // existing file. The error argument keeps a failed lookup from throwing.
    if (std::filesystem::exists(std::filesystem::symlink_status(path, error)) &&
        !yesno(-1, "File already exists. Overwrite ?"))
        return 0;
    resultpath = path;
    return 1;
}

char SaveBrowser::ClassicSave()
{
    // Starts from the name the caller gave, not from what has been typed since. The path comes
    // back as chosen, with no extension added here.
    std::string path = defaultname;
    if (!fname2write(path, allowedextension.empty() ? "*.*" : allowedextension.c_str()))
        return 0;
    if (path.empty())
        return 0;
    // OrganismSave copies into a buffer of kMaxDbPath + 1 bytes, where a longer path would be cut
    // into a different one.
    if (path.size() > kMaxDbPath) {
        message(-1, "Path too long: %s", path.c_str());
        return 0;
    }
    resultpath = path;
    return 1;
}

void SaveBrowser::ApplyChanges(int code)
{
    if (code != 1)
        return;
    if (DirExpPrefs* prefs = ExplorerPreferences())
        prefs->SaveDirExpPreferences();
    CloseDialog(1);
}

// --- events ---

void SaveBrowser::KeyDown(char key, int modifiers, int x, int y)
{
    if (key == KEYTAB) {
        // Tab walks 0, 1, 2 and round to 0; with any modifier held it walks 0, 2, 1.
        static const int forward[3] = {1, 2, 0}, backward[3] = {2, 0, 1};
        SetFocus(modifiers ? backward[focus] : forward[focus]);
        Redraw();
        return;
    }
    if (key == KEYRETURN && focus == 1 && HandleReturnOnProject())
        return;
    // The field keeps the keyboard while it has the focus: a key it does not use is dropped here
    // and never moves the selection in the lists.
    if (focus == 2) {
        if (key == KEYRETURN) {
            if (ProcessSave())
                ApplyChanges(1);
            return;
        }
        BeginDraw();
        const char used = namefield.HandleKeyDown(key, char(modifiers), x, y);
        if (used) {
            savelocked = 0;
            UpdateSaveButton();
            namefield.Paint();
            savebutton.Paint();
        }
        EndDraw();
        if (used)
            Repaint();
        return;
    }
    // A different lister after the call means the list was rebuilt, and the old line number says
    // nothing about the new one. Resetting clickedline keeps an earlier click from passing for a
    // new choice.
    const BHDirProjectExplorer* folder = listing.lister.get();
    const int before = filetable->selected;
    filetable->clickedline = -1;
    DataBrowser::KeyDown(key, modifiers, x, y);
    if (listing.lister.get() == folder)
        FollowSelection(before);
}

void SaveBrowser::MouseDown(int x, int y, int secondary, int modifiers)
{
    BeginDraw();
    if (HelpPressed(helpbutton, x, y, "ProjectExplorer/POSaveDialog.htm"))
        return;
    if (ButtonPressed(cancelbutton, x, y)) {
        CloseDialog(0);
        return;
    }
    if (ButtonPressed(systembutton, x, y)) {
        if (ClassicSave())
            ApplyChanges(1);
        return;
    }
    if (ButtonPressed(savebutton, x, y)) {
        if (ProcessSave())
            ApplyChanges(1);
        return;
    }
    if (namefield.ProcessFocus(x, y)) {
        SetFocus(2);
        Paint(1);
        EndDraw();
        Repaint();
        return;
    }
    if (namefield.ProcessClick(x, y)) {
        namefield.Paint();
        EndDraw();
        Repaint();
        return;
    }
    EndDraw();
    // A file chosen in the list names the save, unless the list itself changed.
    const BHDirProjectExplorer* folder = listing.lister.get();
    const int before = filetable->selected;
    filetable->clickedline = -1;  // the file table may not see this press at all
    DataBrowser::MouseDown(x, y, secondary, modifiers);
    if (listing.lister.get() == folder)
        FollowSelection(before);
}

char SaveBrowser::MouseOk4Drag(int x, int y, int modifiers)
{
    // Decided anew at the start of each drag; MouseDrag and MouseDrop follow this flag to the
    // field or to the browser.
    fielddrag = 0;
    if (focus == 2 && namefield.OkDrag(x, y)) {
        fielddrag = 1;
        return 1;
    }
    return DataBrowser::MouseOk4Drag(x, y, modifiers);
}

void SaveBrowser::MouseDrag(int x0, int y0, int x, int y)
{
    if (!fielddrag) {
        DataBrowser::MouseDrag(x0, y0, x, y);
        return;
    }
    BeginDraw();
    const char used = namefield.ProcessDrag(x0, y0, x, y);
    if (used)
        namefield.Paint();
    EndDraw();
    if (used)
        Repaint();
}

void SaveBrowser::MouseDrop(int x0, int y0, int x, int y)
{
    if (fielddrag) {
        fielddrag = 0;
        BeginDraw();
        namefield.ProcessDrop(x0, y0, x, y);
        EndDraw();
        Redraw();
        return;
    }
    DataBrowser::MouseDrop(x0, y0, x, y);
}

const char* SaveBrowser::MouseHint(int x, int y)
{
    if (const char* hint = ButtonHint({&helpbutton, &savebutton, &systembutton, &cancelbutton}, x, y))
        return hint;
    if (const char* hint = namefield.ProcessHint(x, y))
        return hint;
    return DataBrowser::MouseHint(x, y);
}
