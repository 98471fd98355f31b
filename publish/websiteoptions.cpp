/*
 * Lets the user choose the site's picture size, quality and parts, and remembers the choices. The
 * constructor fills the controls from the stored preferences, and each key or effective click then
 * changes them, rechecks the sizes and repaints the whole dialog. CheckValidity controls the style
 * of Save and Preview, and MouseDown tests that style before it stores the choices and closes.
 * Options reads the controls at any time, but its sizes are only sure to be in range once
 * CheckValidity has passed.
 */
#include "publish/websiteoptions.h"

#include "engine/callbacks.h"
#include "engine/keys.h"
#include "engine/shellhost.h"
#include "engine/typednumber.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"
#include "publish/websiteprefs.h"

#include <cstdlib>
#include <string>

namespace publish {

namespace {

void label(int x, int y, const char* s)
{
    setcolor(0);
    if (setfontstyle)
        setfontstyle(1);
    macApp->SecDrawString(s, x, y);
    if (setfontstyle)
        setfontstyle(0);
}

} // namespace

PublishHTMLFull::PublishHTMLFull(const char* title, int W, int H, bool hasnotes)
    : GADialogWindow(title, W, H),
      savebutton(W - 60, H - 24, 50, 16, ButtonStyle::normal, "Generate the html", "Save"),
      cancelbutton(W - 200, H - 24, 50, 16, ButtonStyle::normal, "Close the dialog (ESC)", "Cancel"),
      previewbutton(W - 120, H - 24, 50, 16, ButtonStyle::normal, "Preview html", "Preview"),
      helpbutton(10, H - 24, 50, 16, ButtonStyle::normal, "Help", "Help"), widthfield(120, 35, 50, 20, "Type a value"),
      heightfield(300, 35, 50, 20, "Type a value"),
      pictures(15, 10, 16, 16, 1, "Include / Do not include pictures\nin the website", "Include Pictures"),
      indexpictures(15, 100, 16, 16, 1, "Include / Do not include pictures\nin the main page", "Include index Pictures"),
      view3d(15, 133, 16, 16, 1, "Include / Do not include current 3D view\nin the website", "Include current 3D view"),
      notes(15, 165, 16, 16, 1, "Include / Do not include project notes\nin the website", "Include project notes"),
      quality{BHCheckBox(150, 65, 16, 16, 0, "Low", "Low"), BHCheckBox(230, 65, 16, 16, 0, "Medium", "Medium"),
              BHCheckBox(330, 65, 16, 16, 1, "High", "High")}
{
    for (BHCheckBox& q : quality)
        q.choicelook = 1;
    PublishPrefs prefs;
    const bool stored = loadpublishprefs(prefs);
    // Without stored preferences the boxes keep the states given in the initialiser list.
    if (stored)
        pictures.state = prefs.sfhtmlincludepict ? 1 : 0;
    widthfield.focusable = heightfield.focusable = 1;
    widthfield.numeric = heightfield.numeric = 1;
    widthfield.SetText(std::to_string(stored ? prefs.sfhtmlsizex : 800).c_str());
    heightfield.SetText(std::to_string(stored ? prefs.sfhtmlsizey : 400).c_str());
    if (stored) {
        // A stored quality outside 0 to 2 ticks none of the three boxes, and Options then reports
        // 0.
        for (int k = 0; k < 3; ++k)
            quality[k].state = prefs.sfhtmlquality == k ? 1 : 0;
        indexpictures.state = prefs.sfhtmlincludepictindex ? 1 : 0;
        view3d.state = prefs.sfhtmlinclude3dview ? 1 : 0;
        notes.state = prefs.sfhtmlincludenotes ? 1 : 0;
    }
    // Disabling the box as well as clearing it matters, because Options requires both the tick and
    // the enabled flag.
    if (!hasnotes)
        notes.state = 0, notes.enabled = 0;
    // These calls come after the stored values are in place: the first reads the pictures box and
    // CheckValidity reads the text of both fields.
    EnablePictureWidgets();
    SetFocus(0);
    CheckValidity();
}

// Only the quality boxes and size fields follow the pictures box; the index pictures and the 3D
// view can still be chosen without it. Disabled sizes are still checked by CheckValidity.
void PublishHTMLFull::EnablePictureWidgets()
{
    const char on = pictures.state ? 1 : 0;
    for (BHCheckBox& q : quality)
        q.enabled = on;
    widthfield.enabled = heightfield.enabled = on;
}

bool PublishHTMLFull::CheckValidity()
{
    // Whatever the pictures box says, as the sizes are remembered.
    const long long w = typedwhole(widthfield.text, 0), h = typedwhole(heightfield.text, 0);
    // Both ends are included: 200 and 1200 pass, 199 and 1201 do not. Text that is no whole number
    // counts as 0 and so fails the same test.
    const bool wideok = w >= 200 && w <= 1200, highok = h >= 200 && h <= 1200;
    // A size out of range or no whole number shows red.
    widthfield.textcolour = wideok ? 0 : 0x0000FF;
    heightfield.textcolour = highok ? 0 : 0x0000FF;
    const bool valid = wideok && highok;
    // MouseDown looks at these styles before accepting a click, so one bad size blocks both Save
    // and Preview.
    savebutton.style = previewbutton.style = enabledstyle(valid);
    return valid;
}

// The save flag is left at its default of false; the dialog's action field is what tells Save from
// Preview.
SiteOptions PublishHTMLFull::Options() const
{
    SiteOptions o;
    o.pictures = pictures.state != 0;
    o.indexpictures = indexpictures.state != 0;
    o.view3d = view3d.state != 0;
    o.notes = notes.state != 0 && notes.enabled;
    o.width = int(typedwhole(widthfield.text, 0));
    o.height = int(typedwhole(heightfield.text, 0));
    // The first ticked box decides, giving 0 for Low, 1 for Medium and 2 for High.
    o.quality = quality[0].state ? 0 : quality[1].state ? 1 : quality[2].state ? 2 : 0;
    return o;
}

void PublishHTMLFull::ApplyChanges()
{
    PublishPrefs prefs;
    // Loading first keeps the 3D page's settings, which share the structure but are not edited
    // here; storing a fresh structure would reset them to their defaults. If nothing can be
    // loaded, the defaults are used.
    loadpublishprefs(prefs);
    const SiteOptions o = Options();
    prefs.sfhtmlsizex = o.width;
    prefs.sfhtmlsizey = o.height;
    prefs.sfhtmlquality = o.quality;
    prefs.sfhtmlincludepict = o.pictures;
    prefs.sfhtmlincludepictindex = o.indexpictures;
    prefs.sfhtmlinclude3dview = o.view3d;
    prefs.sfhtmlincludenotes = notes.state;
    storepublishprefs(prefs);
}

// Field 0 is the width and 1 the height. KeyDown switches with 1 - focus, so no other value may be
// kept in focus.
void PublishHTMLFull::SetFocus(int field)
{
    focus = field;
    widthfield.focused = field == 0;
    heightfield.focused = field == 1;
    (field == 0 ? widthfield : heightfield).SelectAll();
}

void PublishHTMLFull::PaintAll()
{
    MyDrawPlacard(0, 0, width, height, 0);
    for (BHButton* b : {&savebutton, &cancelbutton, &previewbutton, &helpbutton})
        b->Paint();
    for (BHCheckBox* b : {&pictures, &indexpictures, &view3d, &notes, &quality[0], &quality[1], &quality[2]})
        b->Paint();
    widthfield.Paint();
    heightfield.Paint();
    label(40, 41, "Picture size x");
    label(210, 41, "Picture size y");
    label(40, 69, "Picture quality");
}

void PublishHTMLFull::FormCreate()
{
    BeginDraw();
    PaintAll();
    EndDraw();
}

void PublishHTMLFull::Resize(int, int, char)
{
    BeginDraw();
    PaintAll();
    EndDraw();
    Repaint();
}

void PublishHTMLFull::SpendTime()
{
    BeginDraw();
    // The bitwise or runs SpendTime on both fields; a logical or would skip the height field
    // whenever the width field reported a change.
    const char changed = char(widthfield.SpendTime() | heightfield.SpendTime());
    EndDraw();
    if (changed)
        Repaint();
}

void PublishHTMLFull::KeyDown(char key, int modifiers, int x, int y)
{
    // Return and Enter are dropped before any drawing starts, so they neither edit a field nor
    // press a button.
    if (key == KEYRETURN || key == KEYENTER)
        return;
    BeginDraw();
    if (key == KEYTAB)
        SetFocus(1 - focus);
    else if (!widthfield.HandleKeyDown(key, char(modifiers), x, y))
        heightfield.HandleKeyDown(key, char(modifiers), x, y);
    // The check comes before the painting, which shows the text colours and button styles it sets.
    CheckValidity();
    PaintAll();
    EndDraw();
    Repaint();
}

const char* PublishHTMLFull::MouseHint(int x, int y)
{
    if (const char* h = ButtonHint({&savebutton, &cancelbutton, &previewbutton, &helpbutton}, x, y))
        return h;
    for (BHCheckBox* b : {&pictures, &indexpictures, &view3d, &notes, &quality[0], &quality[1], &quality[2]})
        if (const char* h = b->ProcessHint(x, y))
            return h;
    if (const char* h = widthfield.ProcessHint(x, y))
        return h;
    return heightfield.ProcessHint(x, y);
}

void PublishHTMLFull::MouseDown(int x, int y, int, int)
{
    BeginDraw();
    if (savebutton.style != ButtonStyle::disabled && ButtonPressed(savebutton, x, y)) {
        // The two codes run in opposite directions: Save is action 1 but closes with 2, while
        // Preview is action 2 but closes with 1. Cancel closes with 0 and leaves action at -1. The
        // choices are stored before closing, so Cancel stores nothing.
        action = 1;
        ApplyChanges();
        CloseDialog(2);
        return;
    }
    if (previewbutton.style != ButtonStyle::disabled && ButtonPressed(previewbutton, x, y)) {
        action = 2;
        ApplyChanges();
        CloseDialog(1);
        return;
    }
    if (ButtonPressed(cancelbutton, x, y)) {
        CloseDialog(0);
        return;
    }
    if (HelpPressed(helpbutton, x, y, "Dialogs/SaveClustersInHTML.htm"))
        return;
    bool changed = false;
    if (pictures.ProcessClick(x, y)) {
        EnablePictureWidgets();
        changed = true;
    } else if (indexpictures.ProcessClick(x, y) || view3d.ProcessClick(x, y) || notes.ProcessClick(x, y)) {
        changed = true;
    } else {
        for (int k = 0; k < 3; ++k)
            if (quality[k].ProcessClick(x, y)) {
                // The three boxes act as one choice: a click on Medium leaves the states 0, 1, 0.
                // Setting all of them also keeps a box ticked when it is clicked again.
                for (int j = 0; j < 3; ++j)
                    quality[j].state = j == k;
                changed = true;
            }
        // A click that moves the focus selects the field's whole text through SetFocus. Only if
        // neither field takes the focus is it handled as an ordinary click in the text.
        if (!changed && widthfield.ProcessFocus(x, y))
            SetFocus(0), changed = true;
        else if (!changed && heightfield.ProcessFocus(x, y))
            SetFocus(1), changed = true;
        else if (!changed)
            changed = widthfield.ProcessClick(x, y) || heightfield.ProcessClick(x, y);
    }
    if (changed) {
        CheckValidity();
        PaintAll();
    }
    EndDraw();
    if (changed)
        Repaint();
}

char PublishHTMLFull::MouseOk4Drag(int x, int y, int)
{
    // The field is fixed when the drag starts, so the later drag events go to it even if the
    // pointer wanders over the other one. The value -1 refuses the drag.
    dragfield = widthfield.OkDrag(x, y) ? 0 : heightfield.OkDrag(x, y) ? 1 : -1;
    return dragfield >= 0;
}

void PublishHTMLFull::MouseDrag(int x0, int y0, int x, int y)
{
    if (dragfield < 0)
        return;
    BHEditFieldJust& f = dragfield ? heightfield : widthfield;
    BeginDraw();
    const char used = f.ProcessDrag(x0, y0, x, y);
    if (used)
        f.Paint();
    EndDraw();
    if (used)
        Repaint();
}

void PublishHTMLFull::MouseDrop(int x0, int y0, int x, int y)
{
    if (dragfield < 0)
        return;
    BHEditFieldJust& f = dragfield ? heightfield : widthfield;
    BeginDraw();
    f.ProcessDrop(x0, y0, x, y);
    f.Paint();
    EndDraw();
    Repaint();
    // Forgetting the field makes further drag and drop calls return at once until MouseOk4Drag
    // picks one again.
    dragfield = -1;
}

} // namespace publish
