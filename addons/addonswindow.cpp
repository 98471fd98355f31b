/*
 * Shows the registry's add-ons as a striped table in a dialog whose buttons launch, edit, delete
 * or add one. Dialog and table share the registry, and a table line is the index of the entry in
 * registry->addons. Clicks and keys that move the selection are followed by SetOKButton, so that
 * the button styles match the selected entry, and then by Paint. A launch goes through
 * ApplyChanges, and the dialog closes with 1 only when that returns true. Adding and deleting deal
 * with the descriptor file first and change the registry only if that did not fail.
 */
#include "addons/addonswindow.h"

#include "addons/addoncommand.h"
#include "addons/addons.h"
#include "addons/editaddons.h"
#include "engine/callbacks.h"
#include "engine/keys.h"
#include "engine/report.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"
#include "views/drawhelp.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kTitles[6] = {"Description", "Vendor", "Java", "Output", "Input", "File Name"};
// Shares of the line width, in the order of kTitles and of the cases in DrawOneLine. They add up
// to 1, so a share made larger must be taken from another column.
constexpr float kWidths[6] = {0.4f, 0.1f, 0.1f, 0.1f, 0.1f, 0.2f};

struct OutputMark {
    const char* text;
    unsigned colour;
};
// Indexed directly by outputtype, 0 to 4, so the order must stay that of the output choices in the
// editor.
constexpr OutputMark kOutputs[5] = {
    {"CSV", 0x007F00}, {"KSG", 0x7F0000}, {"KSP", 0x0000FF}, {"LOG", 0x000000}, {"NOTES", 0x404040},
};

// A descriptor text may be null, which neither a std::string nor a %s may be given.
const char* orempty(const char* text) { return text ? text : ""; }

// The part of a descriptor's path after its last '/'.
std::string filenameof(const OneAddOn& a)
{
    const std::string p = orempty(a.path);
    const size_t slash = p.rfind('/');
    // Without a slash the whole path is the name. For "dir/x.ksext" slash is 3, and the text from
    // 4 on, "x.ksext", is returned.
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

} // namespace

unsigned addonlineback(int line, int selected) { return line == selected ? 0x68E8B7 : line % 2 ? 0xE0E0E0 : 0xF0F0F0; }

void addoncell(int x1, int y1, int x2, int y2, unsigned back)
{
    views::framedbar(x1, y1, x2, y2, 0xB0B0B0, back);
    setcolor(0xB0B0B0);
    ::line(x1, y1, x1, y2);
}

// --- AddOnsTable ---

AddOnsTable::AddOnsTable(int columns, int x, int y, int w, int h, AddOnsWindow* o) : BHTable(columns, x, y, w, h), owner(o)
{
    // Six is the length of kTitles and kWidths, so a table with more columns does not read past
    // them.
    for (int c = 0; c < columns && c < 6; ++c) {
        SetHeaderTitle(short(c), kTitles[c]);
        widths[size_t(c)] = kWidths[c];
    }
    selectionmode = 0;
    SetIsTransparent(0);
}

int AddOnsTable::DoubleClick(int, int)
{
    // The button's style already says whether the add-on is valid and usable, so a double click
    // launches nothing that the button would refuse.
    if (owner->launchbutton.style == ButtonStyle::disabled)
        return 0;
    if (owner->ApplyChanges(1))
        owner->CloseDialog(1);
    return 0;
}

void AddOnsTable::PaintYesNo(const char* text, unsigned colour, int x, int y, int w, int h)
{
    const int tw = getstringwidth(getgrdevice(), text);
    // The box is 6 wider than the text. With a text 20 wide in a cell 60 wide, bx is x + 17 and
    // the box runs from x + 15 to x + 41.
    const int bx = x + (w - (tw + 6)) / 2;
    views::framedbar(bx - 2, y + 1, bx + tw + 4, y + h, 0x000000, colour);
    setcolor(0xFFFFFF);
    views::drawbold(bx, y + 3, text);
}

void AddOnsTable::DrawOneLine(int line, int x1, int y1, int x2, int y2)
{
    const ExtAddOns* r = owner->registry;
    // A line with no entry behind it draws nothing, and every access below relies on this check.
    if (!r || line < 0 || line >= r->count || !r->addons[line])
        return;
    const OneAddOn& a = *r->addons[line];
    // An add-on that is merely not usable now is greyed. One not loaded or not valid is struck
    // through, whatever its ink.
    const unsigned ink = a.usable ? 0x000000 : 0x707070;
    const unsigned back = addonlineback(line, selected);
    const bool struck = !a.loaded || !a.valid;
    // The running edge stays a float so that rounding does not add up. For a line from 0 to 500
    // the first cell ends at 199.6, drawn as 199, and the second starts at the same 199 and ends
    // at 249, which leaves no gap between cells.
    float left = float(x1);
    for (int c = 0; c < columns; ++c) {
        const float cw = widths[size_t(c)] * float(x2 - x1 - 1);
        const int cx = int(left), cr = int(left + cw);
        left += cw;
        addoncell(cx, y1, cr, y2, back);
        switch (c) {
        case 0:
            setcolor(unsigned(a.Color));
            setfillstyle(0, unsigned(a.Color));
            circle(cx + 8, y1 + 7, 6);
            setcolor(ink);
            views::drawtext(cx + 16, y1 + 3, orempty(a.Description));
            break;
        case 1:
            setcolor(ink);
            views::drawbold(cx + 2, y1 + 3, orempty(a.Vendor));
            break;
        case 2:
            if (a.Java)
                PaintYesNo("Yes", 0x007F00, cx, y1, cr - cx, y2 - y1);
            break;
        case 3:
            // The range test guards the index into kOutputs. A type outside 0 to 4 leaves the cell
            // empty.
            if (a.hasoutput && a.outputtype >= 0 && a.outputtype < 5)
                PaintYesNo(kOutputs[a.outputtype].text, kOutputs[a.outputtype].colour, cx, y1, cr - cx, y2 - y1);
            break;
        case 4:
            if (a.hasinput && a.inputtype == 0)
                PaintYesNo("CL", 0x007F00, cx, y1, cr - cx, y2 - y1);
            else if (a.hasinput && a.inputtype == 1)
                PaintYesNo("CM", 0x0000FF, cx, y1, cr - cx, y2 - y1);
            break;
        case 5:
            setcolor(ink);
            views::drawtext(cx + 2, y1 + 3, orempty(a.filename));
            break;
        default: break;
        }
        if (struck) {
            // An unreadable or invalid descriptor: the whole line struck through.
            setcolor(0x0000FF);
            ::line(cx, y1, cr - 1, y2 - 1);
        }
    }
}

// --- AddOnsWindow ---

AddOnsWindow::AddOnsWindow(const char* title, int w, int h, ExtAddOns* r)
    : GADialogWindow(title, w, h, kAddOnsHelp),
      launchbutton(w - 70, h - 24, 50, 16, ButtonStyle::normal, "Launch Selected Program Interface", "Launch"),
      closebutton(w - 130, h - 24, 50, 16, ButtonStyle::normal, "Close the dialog (ESC)", "Close"),
      editbutton(w - 210, h - 24, 50, 16, ButtonStyle::normal, "Edit the selected Program", "Edit"),
      deletebutton(w - 265, h - 24, 50, 16, ButtonStyle::normal, "Delete the selected Program", "Delete"),
      addbutton(w - 320, h - 24, 50, 16, ButtonStyle::normal, "Add a Program Interface", "Add"),
      helpbutton(10, h - 24, 50, 16, ButtonStyle::normal, "Show Help", "Help"), registry(r)
{
    // Made before SetOKButton is called, because that reads the selection from the table through
    // Selected.
    table = std::make_unique<AddOnsTable>(6, 10, 30, w - 20, 198, this);
    const int n = registry ? registry->count : 0;
    table->SetNofLines(n);
    // The first line starts out selected. An empty or absent registry gives -1 converted to
    // unsigned long, which means no line.
    table->SetSimpleSelection(n > 0 ? 0ul : (unsigned long)-1);
    SetOKButton();
}

AddOnsWindow::~AddOnsWindow() = default;

int AddOnsWindow::Selected() const
{
    // Checked against the registry and the table, so a caller may use a result of 0 or more as an
    // index into registry->addons without testing the registry for null again.
    const int s = table->selected;
    return registry && s >= 0 && s < registry->count && s < table->lines ? s : -1;
}

void AddOnsWindow::SetOKButton()
{
    // To be called after a change of the selection, the list or a descriptor's flags, since
    // KeyDown and DoubleClick go by launchbutton.style. Edit and Delete need only a selection, so
    // a descriptor that can't be launched can still be corrected or removed.
    const int s = Selected();
    const OneAddOn* a = s >= 0 ? registry->addons[s] : nullptr;
    launchbutton.style = enabledstyle(a && a->valid && a->usable);
    editbutton.style = deletebutton.style = enabledstyle(s >= 0);
    addbutton.style = enabledstyle(registry && registry->count < ExtAddOns::MAXADDONS);
}

void AddOnsWindow::Paint(char)
{
    BeginDraw();
    MyDrawPlacard(0, 0, width, 50, 0);
    MyDrawPlacard(0, height - 80, width, height, 0);
    outtextxyshaded(10, 6, "Choose an external program.", 1);
    char context[300];
    // A long context is cut to the buffer, which holds 299 characters and the closing zero.
    snprintf(context, sizeof context, "Context=%s", registry ? orempty(registry->context.getText()) : "");
    setcolor(0x000000);
    views::drawbold(200, 6, context);
    for (BHButton* b : {&launchbutton, &closebutton, &editbutton, &deletebutton, &addbutton, &helpbutton})
        b->Paint();
    table->Paint();
    EndDraw();
    Repaint();
}

void AddOnsWindow::FormCreate()
{
    // The window may take its size without a resize event: the layout is made here too.
    Resize(width, height, 0);
}

void AddOnsWindow::Resize(int w, int h, char)
{
    // The same offsets from the right and bottom edges stand in the constructor, so a moved button
    // has to be changed in both places.
    launchbutton.SetPositionAndSize(w - 70, h - 24, 50, 16);
    closebutton.SetPositionAndSize(w - 130, h - 24, 50, 16);
    editbutton.SetPositionAndSize(w - 210, h - 24, 50, 16);
    deletebutton.SetPositionAndSize(w - 265, h - 24, 50, 16);
    addbutton.SetPositionAndSize(w - 320, h - 24, 50, 16);
    helpbutton.SetPositionAndSize(10, h - 24, 50, 16);
    table->Resize(0, 20, w, h - 50);
    table->CenterSelection();
    Paint(1);
}

bool AddOnsWindow::ApplyChanges(char launch)
{
    if (launch != 1)
        return false;
    // Only the selection is tested here. Whether the add-on is valid and usable is settled
    // beforehand by the style of the launch button.
    const int s = Selected();
    if (s < 0)
        return false;
    OneAddOn* a = registry->addons[s];
    registry->LaunchAddOn(a);
    // This tells about output, not about the launch: an add-on without output has been handed to
    // LaunchAddOn too, but the result is false and the dialog stays open.
    return a->hasoutput && registry->output.length() > 0;
}

void AddOnsWindow::KeyDown(char key, int modifiers, int x, int y)
{
    // Return stands for the Launch button and is used up even when that is disabled, so the table
    // does not get it.
    if (key == KEYRETURN) {
        if (launchbutton.style != ButtonStyle::disabled && ApplyChanges(1))
            CloseDialog(1);
        return;
    }
    BeginDraw();
    const char used = table->HandleKeyDown(key, char(modifiers), x, y);
    // Paint opens a drawing block of its own, so this one is closed first.
    EndDraw();
    if (used) {
        SetOKButton();
        Paint(1);
    }
}

const char* AddOnsWindow::MouseHint(int x, int y)
{
    return ButtonHint({&launchbutton, &closebutton, &editbutton, &deletebutton, &addbutton, &helpbutton}, x, y);
}

void AddOnsWindow::MouseDown(int x, int y, int, int)
{
    BeginDraw();
    if (ButtonPressed(launchbutton, x, y)) {
        if (ApplyChanges(1))
            CloseDialog(1);
        return;
    }
    if (ButtonPressed(deletebutton, x, y)) {
        DelOneExt();
        return;
    }
    if (ButtonPressed(addbutton, x, y)) {
        AddOneExt();
        return;
    }
    if (ButtonPressed(closebutton, x, y)) {
        ApplyChanges(0);
        CloseDialog(0);
        return;
    }
    if (HelpPressed(helpbutton, x, y, kAddOnsHelp))
        return;
    if (ButtonPressed(editbutton, x, y)) {
        EditOneExt();
        return;
    }
    unsigned long line = 0;
    const int hit = table->CheckClickOnTable(x, y, &line);
    EndDraw();
    // A click that hit the table may have moved the selection, so the styles are renewed before
    // the buttons are painted.
    if (hit != kTableNothing) {
        SetOKButton();
        Paint(1);
    }
}

char AddOnsWindow::MouseOk4Drag(int x, int y, int) { return table->OkDrag(x, y); }

void AddOnsWindow::MouseDrag(int x0, int y0, int x, int y)
{
    BeginDraw();
    const char used = table->ProcessDrag(x0, y0, x, y);
    EndDraw();
    if (used)
        Paint(1);
}

void AddOnsWindow::MouseDrop(int x0, int y0, int x, int y)
{
    BeginDraw();
    table->ProcessDrop(x0, y0, x, y);
    EndDraw();
    Paint(1);
}

void AddOnsWindow::MouseWheel(int x, int y, int delta)
{
    if (!table->HasFocus(x, y))
        return;
    BeginDraw();
    table->HandWheelDelta(delta);
    EndDraw();
    Paint(1);
}

void AddOnsWindow::EditOneExt()
{
    const int s = Selected();
    if (s < 0)
        return;
    {
        // The editor gets the registry's own object and changes it in place on Apply, so nothing
        // has to be put back into the list. The inner block ends the editor's life before
        // SelectGrDevice returns drawing to this window.
        EditAddOnsWindow editor("Edit Program Properties", 500, 300, registry->addons[s], this);
        editor.SetMinSize(400, 300);
        editor.SetCanResize(1);
        editor.ShowDialog();
    }
    SelectGrDevice();
    // Apply in the editor may have changed the valid and usable flags of the selected entry.
    SetOKButton();
    Paint(1);
}

void AddOnsWindow::DelOneExt()
{
    const int s = Selected();
    if (s < 0)
        return;
    if (!yesno(-1, "Are you sure to want to delete the selected program interface ?"))
        return;
    // An entry without a path, or whose file is already gone (ENOENT), is still removed from the
    // list.
    OneAddOn* a = registry->addons[s];
    // A file that stays would come back at the next start: the entry stays as well.
    if (a->path && unlink(a->path) != 0 && errno != ENOENT) {
        message(-1, "Can't delete %s.", a->path);
        return;
    }
    // The registry would otherwise keep a pointer to the object deleted next.
    if (registry->lastlaunched == a)
        registry->lastlaunched = nullptr;
    delete a;
    // Closes the gap so that lines and indices still agree. With 4 entries and s = 1, entries 2
    // and 3 move to 1 and 2, then slot 3 becomes null and count 3.
    for (int32_t i = s; i + 1 < registry->count; ++i)
        registry->addons[i] = registry->addons[i + 1];
    registry->addons[--registry->count] = nullptr;
    table->SetNofLines(registry->count);
    // After the last line is deleted the selection moves up to the new last one, or to none when
    // the list is empty.
    if (table->selected >= registry->count)
        table->SetSimpleSelection(registry->count > 0 ? (unsigned long)(registry->count - 1) : (unsigned long)-1);
    table->CenterSelection();
    SetOKButton();
    Paint(1);
}

void AddOnsWindow::AddOneExt()
{
    if (!registry || registry->count >= ExtAddOns::MAXADDONS)
        return;
    char typed[256] = "newfilter";
    std::string name, path;
    for (;;) {
        if (!gettextcb("Choose a file name for this external program :", typed, sizeof typed) || !typed[0])
            return;
        name = typed;
        const std::string ext = ".ksext";
        // "newfilter" becomes "newfilter.ksext" and "a.ksext" stays as it is. A bare ".ksext" is
        // not longer than the ending, so it gets a second one.
        if (!(name.size() > ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0))
            name += ext;
        // Only a plain name of the add-ons folder: a descriptor elsewhere is never read back.
        std::string why;
        if (!pathinfolder(registry->folder, name, path, why)) {
            message(-1, "This name is not a valid file name.");
            continue;
        }
        bool used = false;
        // The name is taken from each entry's path, so an entry whose file has vanished still
        // keeps its name reserved.
        for (int32_t i = 0; i < registry->count && !used; ++i)
            used = filenameof(*registry->addons[i]) == name;
        // A file there that the registry does not hold is not replaced either.
        struct stat st;
        // lstat does not follow links, so a link that points nowhere counts as used as well.
        if (used || lstat(path.c_str(), &st) == 0) {
            message(-1, "This name is already used.");
            continue;
        }
        break;
    }
    OneAddOn fresh;
    OneAddOn::settext(fresh.path, path.c_str());
    OneAddOn::settext(fresh.filename, name.c_str());
    OneAddOn::settext(fresh.Description, "New Program");
    OneAddOn::settext(fresh.Executable, "$KSEXTHOME/Ext Add Ons/MyApp");
    // Not written: SaveIt has said so, and nothing is listed.
    if (fresh.SaveIt() != 0)
        return;
    // fresh served only to write the file. The listed entry is a second object on the heap, which
    // DelOneExt later deletes.
    OneAddOn* a = new OneAddOn(path.c_str(), name.c_str());
    // Sets whether it can be used in the current context, which SetOKButton needs below for the
    // Launch button.
    a->ComputeIsOk4Context(registry->context.getText());
    registry->addons[registry->count++] = a;
    table->SetNofLines(registry->count);
    table->SetSimpleSelection((unsigned long)(registry->count - 1));
    table->CenterSelection();
    SetOKButton();
    Paint(1);
}
