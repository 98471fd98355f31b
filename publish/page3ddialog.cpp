/*
 * Runs the dialog that collects the settings of the 3-D web page and hands them to the save and
 * preview functions given at construction. The widgets hold the state: Fields gathers them into
 * one record, and CheckValidity turns that record into enabled or disabled buttons, whose style
 * MouseDown then tests before acting. Settings are loaded in the constructor and stored after a
 * successful save or a preview. Used for a website, the dialog drops the picture section and the
 * preview button, and the rest moves up by the height of that section.
 */
#include "publish/page3ddialog.h"

#include "engine/callbacks.h"
#include "engine/keys.h"
#include "engine/shellhost.h"
#include "engine/typednumber.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"
#include "publish/websiteprefs.h"

#include <cstdio>
#include <cstdlib>

namespace publish {

namespace {

// The font style hook may be unset, so it is tested before each call. It is put back to 0
// afterwards so that bold does not carry over into later text.
void plaintext(int x, int y, const char* s, char bold = 0)
{
    setcolor(0);
    if (setfontstyle)
        setfontstyle(bold);
    if (s)
        macApp->SecDrawString(s, x, y);
    if (setfontstyle)
        setfontstyle(0);
}

void section(int y, const char* title, const char* text)
{
    setcolor(0);
    setfillstyle(1, 0);
    circle(10, y + 9, 5);
    outtextxyshaded(20, y + 5, title, 1);
    plaintext(30, y + 21, text);
}

} // namespace

// The form starts at party, 70 below the top when the picture section is shown and 0 for a
// website, so the page title field sits at y 110 or 40. The final SetFocus and CheckValidity need
// the field texts loaded first, or the buttons would reflect empty fields.
PublishHTML3D::PublishHTML3D(const char* title, int w, int h, bool site, SaveFn s, PreviewFn p)
    : GADialogWindow(title, w, h),
      htmlsave(w - 60, h - 24, 50, 16, ButtonStyle::normal, "Generate the html", site ? "Ok" : "Save"),
      cancel(site ? w - 120 : w - 200, h - 24, 50, 16, ButtonStyle::normal, "Close the dialog (ESC)", "Cancel"),
      previewbutton(w - 120, h - 24, 50, 16, ButtonStyle::normal, "Preview html", "Preview"),
      picturesave(w - 60, 70 - 24, 50, 16, ButtonStyle::normal, "Generate the bitmap", "Save"),
      help(10, h - 24, 50, 16, ButtonStyle::normal, "Help", "Help"),
      fields{BHEditFieldJust(100, (site ? 0 : 70) + 40, 290, 20, "Type a value"),
             BHEditFieldJust(100, (site ? 0 : 70) + 62, 290, 20, "Type a value"),
             BHEditFieldJust(100, (site ? 0 : 70) + 84, 90, 20, "Type a value"),
             BHEditFieldJust(300, (site ? 0 : 70) + 84, 40, 20, "Type a value")},
      geneids(10, (site ? 0 : 70) + 110, 16, 16, 0, "Include / Do not include gene IDs", "Include gene IDs"),
      annotations(10, (site ? 0 : 70) + 132, 16, 16, 0, "Include / Do not include gene annotations",
                  "Include annotations"),
      animate(210, (site ? 0 : 70) + 110, 16, 16, 0, "When checked will start rotating\nthe cube when the page is loaded.",
              "Animate view at startup"),
      party(site ? 0 : 70), website(site), save(std::move(s)), preview(std::move(p))
{
    if (website)
        previewbutton.visible = picturesave.visible = 0;
    PublishPrefs prefs;
    loadpublishprefs(prefs);
    fields[0].SetText(prefs.sh3dpagetitle.c_str());
    fields[1].SetText(prefs.sh3dapplettitle.c_str());
    fields[2].SetText(prefs.sh3ddatafilename.c_str());
    fields[3].SetText(std::to_string(prefs.sh3dappletsize).c_str());
    geneids.state = prefs.sh3dincludegeneID ? 1 : 0;
    annotations.state = prefs.sh3dincludeannot ? 1 : 0;
    animate.state = prefs.sh3dautorotate ? 1 : 0;
    // The stored annotation tick is kept even while the box is disabled; Fields ignores it until
    // gene IDs are included.
    annotations.enabled = geneids.state;
    for (BHEditFieldJust& f : fields)
        f.focusable = 1;
    fields[3].numeric = 1;
    SetFocus(0);
    CheckValidity();
}

// Switches the finished dialog to experiment names. The annotation box is only hidden, so its
// stored state goes back unchanged in SavePrefs, while Fields reports it as off.
void PublishHTML3D::MakeClassMarking()
{
    classmarking = true;
    geneids.label = "Include experiment name";
    geneids.hint = "Include / exclude experiment name";
    geneids.measured = 0;
    annotations.visible = 0;
}

Page3DFields PublishHTML3D::Fields() const
{
    Page3DFields f;
    f.pagetitle = fields[0].text;
    f.applettitle = fields[1].text;
    f.datafile = fields[2].text;
    f.size = fields[3].text;
    f.geneids = geneids.state != 0;
    f.annotations = !classmarking && geneids.state && annotations.state;
    f.animate = animate.state != 0;
    return f;
}

// Has to run after each change to a field's text, as the button styles are not worked out anywhere
// else. An empty title disables saving and preview but leaves a size of 600 black; 349 turns red
// and disables them as well.
bool PublishHTML3D::CheckValidity()
{
    const bool valid = page3dvalid(Fields());
    // A size out of range or no whole number shows red.
    const long long size = typedwhole(fields[3].text, 0);
    fields[3].textcolour = size >= 350 && size <= 2000 ? 0 : 0x0000FF;
    htmlsave.style = previewbutton.style = enabledstyle(valid);
    return valid;
}

// Loads the stored record first and replaces only the sh3d entries, so that anything else in it is
// written back as it was. The raw annotation tick is stored, not the masked value from Fields.
void PublishHTML3D::SavePrefs()
{
    PublishPrefs prefs;
    loadpublishprefs(prefs);
    prefs.sh3dpagetitle = fields[0].text;
    prefs.sh3dapplettitle = fields[1].text;
    prefs.sh3ddatafilename = fields[2].text;
    // MouseDown gets here only through buttons that CheckValidity enables for sizes from 350 to
    // 2000, so the cast to int loses nothing.
    prefs.sh3dappletsize = int(typedwhole(fields[3].text, 0));
    prefs.sh3dincludegeneID = geneids.state;
    prefs.sh3dincludeannot = annotations.state;
    prefs.sh3dautorotate = animate.state;
    storepublishprefs(prefs);
}

// The index must be 0 to 3, as it is used unchecked. Exactly one field ends up focused, with its
// whole text selected.
void PublishHTML3D::SetFocus(int field)
{
    focus = field;
    for (int k = 0; k < 4; ++k)
        fields[k].focused = k == field;
    fields[field].SelectAll();
}

// The placards go down first because they would cover anything painted before them. Callers wrap
// this in BeginDraw and EndDraw.
void PublishHTML3D::PaintAll()
{
    const int W = width, H = height;
    MyDrawPlacard(0, party, W, H, 0);
    if (!website) {
        MyDrawPlacard(0, 0, W, party, 0);
        section(0, "Save as Picture", "This option will generate a static picture of the current 3D view.");
        // A black line with a white one just below it makes the border between the two sections
        // look engraved.
        setcolor(0);
        line(0, party, W, party);
        setcolor(0xFFFFFF);
        line(0, party + 1, W, party + 1);
        picturesave.Paint();
    }
    section(party, "Save as an interactive web page", "This option will generate a page with the current 3D view.");
    for (BHButton* b : {&htmlsave, &cancel, &previewbutton, &help})
        if (b->visible)
            b->Paint();
    geneids.Paint();
    if (annotations.visible)
        annotations.Paint();
    animate.Paint();
    for (BHEditFieldJust& f : fields)
        f.Paint();
    plaintext(10, fields[0].y + 6, "Page Title", 1);
    plaintext(10, fields[1].y + 6, "Applet Title", 1);
    plaintext(10, fields[2].y + 6, "Data Filename", 1);
    plaintext(210, fields[3].y + 6, "Applet Size", 1);
}

void PublishHTML3D::FormCreate()
{
    BeginDraw();
    PaintAll();
    EndDraw();
}

void PublishHTML3D::Resize(int, int, char)
{
    BeginDraw();
    PaintAll();
    EndDraw();
    Repaint();
}

// Every field gets its turn, even after one has reported a change; the window is repainted only if
// at least one did.
void PublishHTML3D::SpendTime()
{
    BeginDraw();
    char changed = 0;
    for (BHEditFieldJust& f : fields)
        changed |= f.SpendTime();
    EndDraw();
    if (changed)
        Repaint();
}

void PublishHTML3D::KeyDown(char key, int modifiers, int x, int y)
{
    if (key == KEYRETURN || key == KEYENTER)
        return;  // Return does nothing: the page is written with the button only
    BeginDraw();
    if (key == KEYTAB) {
        // Adding 3 modulo 4 is one step back: Shift+Tab goes from field 0 to 3, and Tab from 3 to
        // 0.
        SetFocus((focus + ((modifiers & MODSHIFT) ? 3 : 1)) % 4);
    } else {
        for (BHEditFieldJust& f : fields)
            if (f.HandleKeyDown(key, char(modifiers), x, y))
                break;
        CheckValidity();
    }
    PaintAll();
    EndDraw();
    Repaint();
}

// Hidden buttons and boxes are skipped, so they give no hint where they would have been; the first
// widget with a hint wins.
const char* PublishHTML3D::MouseHint(int x, int y)
{
    for (BHButton* b : {&htmlsave, &cancel, &previewbutton, &picturesave, &help})
        if (b->visible)
            if (const char* h = b->ProcessHint(x, y))
                return h;
    for (BHCheckBox* b : {&geneids, &annotations, &animate})
        if (b->visible)
            if (const char* h = b->ProcessHint(x, y))
                return h;
    for (const BHEditFieldJust& f : fields)
        if (const char* h = f.ProcessHint(x, y))
            return h;
    return nullptr;
}

// The dialog closes with 2 after a saved page, 1 when the picture is asked for and 0 on cancel. No
// picture is written here, and neither 1 nor 0 stores the settings.
void PublishHTML3D::MouseDown(int x, int y, int, int)
{
    BeginDraw();
    if (htmlsave.style != ButtonStyle::disabled && ButtonPressed(htmlsave, x, y)) {
        // A cancelled choice or a failed write keeps the dialog open.
        if (save && save(Fields())) {
            SavePrefs();
            CloseDialog(2);
        }
        return;
    }
    if (HelpPressed(help, x, y, "Dialogs/Save3D.htm"))
        return;
    if (picturesave.visible && ButtonPressed(picturesave, x, y)) {
        CloseDialog(1);
        return;
    }
    if (previewbutton.visible && previewbutton.style != ButtonStyle::disabled && ButtonPressed(previewbutton, x, y)) {
        // Previewing stores the settings whatever the outcome and leaves the dialog open.
        if (preview) {
            preview(Fields());
            SavePrefs();
        }
        return;
    }
    if (ButtonPressed(cancel, x, y)) {
        CloseDialog(0);
        return;
    }
    bool changed = false;
    if (geneids.ProcessClick(x, y)) {
        // The annotation box has to follow each click on the ID box, just as the constructor set
        // it.
        annotations.enabled = geneids.state;
        changed = true;
    } else if ((annotations.visible && annotations.ProcessClick(x, y)) || animate.ProcessClick(x, y)) {
        changed = true;
    } else {
        for (int k = 0; k < 4; ++k)
            if (fields[k].ProcessFocus(x, y)) {
                SetFocus(k);
                changed = true;
                break;
            } else if (fields[k].ProcessClick(x, y)) {
                changed = true;
                break;
            }
    }
    if (changed)
        PaintAll();
    EndDraw();
    if (changed)
        Repaint();
}

// Remembers which field the drag began in; -1 means none, and MouseDrag and MouseDrop then do
// nothing.
char PublishHTML3D::MouseOk4Drag(int x, int y, int)
{
    dragfield = -1;
    for (int k = 0; k < 4; ++k)
        if (fields[k].OkDrag(x, y)) {
            dragfield = k;
            return 1;
        }
    return 0;
}

void PublishHTML3D::MouseDrag(int x0, int y0, int x, int y)
{
    if (dragfield < 0)
        return;
    BeginDraw();
    const char used = fields[dragfield].ProcessDrag(x0, y0, x, y);
    if (used)
        fields[dragfield].Paint();
    EndDraw();
    if (used)
        Repaint();
}

void PublishHTML3D::MouseDrop(int x0, int y0, int x, int y)
{
    if (dragfield < 0)
        return;
    BeginDraw();
    fields[dragfield].ProcessDrop(x0, y0, x, y);
    fields[dragfield].Paint();
    EndDraw();
    Repaint();
    dragfield = -1;
}

} // namespace publish
