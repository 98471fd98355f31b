/*
 * Lets the user edit four numbers in text fields and leaves the result in `values`, closing with 1
 * on Apply and 0 on Cancel. Each key that a field takes leads to CheckValidity, which parses all
 * four texts, colours the bad ones and decides whether Apply can be pressed. ApplyChanges parses
 * the texts once more just before the close. The mouse methods offer an event to the fields in
 * turn and stop at the first that takes it. `initialvalues` stays as constructed, and a change is
 * measured against it.
 */
#include "views/classmarking/cmfilterdialog.h"

#include "classmarker/cmparams.h"
#include "engine/callbacks.h"
#include "engine/keys.h"
#include "engine/shellhost.h"
#include "engine/typednumber.h"
#include "graphics/buttons.h"
#include "graphics/editfield.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The index is shared with `valuefields`, `initialvalues` and `values`. CheckValidity relies on 0
// being the maximum, 1 the minimum, and 2 and 3 the two changes, so a new order here has to be
// carried through there too.
const char* const kLabels[ChooseFilterParam::kFields] = {"Threshold maximum", "Threshold minimum", "Min fold change",
                                                        "Min absolute change"};

// Colours hold red in the lowest byte, then green, then blue.
constexpr unsigned kRed = 0x0000FF;

// A value as its field shows it: two decimals where they keep it, else the
// digits that do, so that a field left alone applies the value it opened with.
std::string fieldtext(float v) { return shownfloat(v, 2); }

} // namespace

// Apply starts disabled because nothing differs yet. `formed` is still false, so the SetFocus at
// the end marks the field and selects its text without painting. The fields stand 22 pixels apart:
// field 2 has its top at 3 + 22 * 2 = 47.
ChooseFilterParam::ChooseFilterParam(const char* title, int w, int h, Display3* page, float maximum, float minimum,
                                     float foldchange, float absolutechange, int focus)
    : GADialogWindow(title, w, h), display(page), initialvalues{maximum, minimum, foldchange, absolutechange},
      values{maximum, minimum, foldchange, absolutechange}
{
    applybutton = new BHButton(w - 80, h - 24, 70, 16, ButtonStyle::disabled, "Apply changes (Return)", "Apply");
    cancelbutton = new BHButton(w - 160, h - 24, 70, 16, ButtonStyle::normal, "Close and discard (ESC)", "Cancel");
    helpbutton = new BHButton(10, h - 24, 40, 16, ButtonStyle::normal, "Show help", "Help");
    for (int i = 0; i < kFields; ++i) {
        BHEditFieldJust* f = new BHEditFieldJust(150, 3 + 22 * i, 100, 20, "Type a value");
        f->focusable = 1;
        f->enabled = 1;
        f->numeric = 1;
        f->SetText(fieldtext(initialvalues[i]).c_str());
        valuefields[i] = f;
    }
    SetFocus(focus < 0 || focus >= kFields ? 0 : focus);
}

// The buttons and fields belong to the dialog; `display` is only borrowed and stays alive.
ChooseFilterParam::~ChooseFilterParam()
{
    delete applybutton;
    delete cancelbutton;
    delete helpbutton;
    for (BHEditFieldJust*& f : valuefields) {
        delete f;
        f = nullptr;
    }
}

// On false `*value` keeps what it held, so while a field is mistyped its entry in `values` stays
// at the last number that could be read.
bool ChooseFilterParam::ReadValue(const char* text, float* value)
{
    double v = 0;
    // The run of leading spaces is as long as the text both for an empty text (0 and 0) and for
    // one of spaces only. The null test has to come first, since strspn and strlen need a string.
    if (!text || strspn(text, " ") == strlen(text)) {
        *value = 0.0f;
        return true;
    }
    if (!readtypednumber(text, &v))
        return false;
    // Past single precision, as the parameter file takes it: no limit.
    *value = cmthresholdvalue(v);
    return true;
}

int ChooseFilterParam::focused() const
{
    for (int i = 0; i < kFields; ++i)
        if (valuefields[i]->focused)
            return i;
    return -1;
}

// Clears all fields before setting one, so at most one has the focus; an index out of range leaves
// none focused and paints nothing.
void ChooseFilterParam::SetFocus(int index)
{
    for (BHEditFieldJust* f : valuefields)
        f->focused = 0;
    if (index < 0 || index >= kFields)
        return;
    valuefields[index]->focused = 1;
    valuefields[index]->SelectAll();
    if (formed) {
        BeginDraw();
        PaintFields();
        EndDraw();
        Repaint();
    }
}

// Starts from black for each field, because an edit in one can cure another: maximum 2 with
// minimum 3 marks the minimum, and raising the maximum to 4 clears it. An unreadable field does
// not count as changed. Only colours and the button style are set here; the caller paints.
int ChooseFilterParam::CheckValidity()
{
    int changed = 0;
    bool valid[kFields];
    for (int i = 0; i < kFields; ++i) {
        BHEditFieldJust* f = valuefields[i];
        f->textcolour = 0;
        valid[i] = ReadValue(f->text, &values[i]);
        if (!valid[i])
            f->textcolour = kRed;
        else if (values[i] != initialvalues[i])
            ++changed;
    }
    bool error = !(valid[0] && valid[1] && valid[2] && valid[3]);
    // Equal thresholds are an error too: 5 and 5 marks the minimum. The pair is compared only when
    // both texts could be read.
    if (valid[0] && valid[1] && !(values[0] > values[1])) {
        valuefields[1]->textcolour = kRed;
        error = true;
    }
    for (int i : {2, 3})
        if (valid[i] && values[i] < 0) {
            valuefields[i]->textcolour = kRed;
            error = true;
        }
    // Typing the opening number back in brings the count to 0 and disables Apply again.
    applybutton->style = enabledstyle(changed > 0 && !error);
    return changed;
}

void ChooseFilterParam::ApplyChanges()
{
    for (int i = 0; i < kFields; ++i)
        ReadValue(valuefields[i]->text, &values[i]);
}

void ChooseFilterParam::PaintFields()
{
    for (BHEditFieldJust* f : valuefields)
        f->Paint();
}

void ChooseFilterParam::FormCreate()
{
    formed = true;
    BeginDraw();
    MyDrawPlacard(0, 0, width, height, 0);
    applybutton->Paint();
    cancelbutton->Paint();
    helpbutton->Paint();
    PaintFields();
    setfontstyle(1);
    setcolor(0x000000);
    for (int i = 0; i < kFields; ++i)
        macApp->SecDrawString(kLabels[i], 10, 8 + 22 * i);
    setfontstyle(0);
    EndDraw();
}

void ChooseFilterParam::KeyDown(char key, int modifiers, int x, int y)
{
    if (key == KEYRETURN || key == KEYENTER) {
        if (applybutton->style != ButtonStyle::disabled) {
            ApplyChanges();
            CloseDialog(1);
        }
        return;
    }
    if (key == KEYTAB) {
        const int f = focused();
        // Tab with a modifier goes backwards; adding 3 instead of subtracting 1 keeps the
        // remainder from going negative, so field 0 leads to (0 + 3) % 4 = 3.
        if (f >= 0)
            SetFocus(modifiers ? (f + kFields - 1) % kFields : (f + 1) % kFields);
        return;
    }
    // Every typed character goes to the fields, which refuse those no number
    // holds visibly.
    const unsigned char c = (unsigned char)key;
    const bool fieldkey = (c >= 32 && c <= 126) || key == KEYHOME || key == KEYEND || (key >= KEYLEFT && key <= KEYDOWN) ||
                          key == KEYDELETE || key == KEYBACKSPACE;
    if (!fieldkey)
        return;
    BeginDraw();
    bool taken = false;
    for (BHEditFieldJust* f : valuefields)
        if (f->HandleKeyDown(key, char(modifiers), x, y)) {
            taken = true;
            break;
        }
    // An edit in one field can recolour another, so all four are painted again and not just the
    // one that took the key.
    if (taken) {
        CheckValidity();
        PaintFields();
    }
    applybutton->Paint();
    EndDraw();
    Repaint();
}

void ChooseFilterParam::MouseDown(int x, int y, int, int)
{
    BeginDraw();
    if (applybutton->style != ButtonStyle::disabled && ButtonPressed(*applybutton, x, y)) {
        ApplyChanges();
        CloseDialog(1);
        return;
    }
    if (ButtonPressed(*helpbutton, x, y)) {
        showhelp("Interface/CMFilter.htm");
        return;
    }
    if (ButtonPressed(*cancelbutton, x, y)) {
        CloseDialog(0);
        return;
    }
    // SetFocus opens its own drawing, so this one is ended first. A press that moves the focus
    // stops there, with the whole text selected, and does not reach ProcessClick.
    EndDraw();
    for (int i = 0; i < kFields; ++i)
        if (valuefields[i]->ProcessFocus(x, y)) {
            SetFocus(i);
            return;
        }
    BeginDraw();
    for (BHEditFieldJust* f : valuefields)
        if (f->ProcessClick(x, y)) {
            f->Paint();
            break;
        }
    EndDraw();
    Repaint();
}

char ChooseFilterParam::MouseOk4Drag(int x, int y, int)
{
    for (BHEditFieldJust* f : valuefields)
        if (f->OkDrag(x, y))
            return 1;
    return 0;
}

void ChooseFilterParam::MouseDrag(int x0, int y0, int x, int y)
{
    BeginDraw();
    for (BHEditFieldJust* f : valuefields)
        if (f->ProcessDrag(x0, y0, x, y)) {
            f->Paint();
            break;
        }
    EndDraw();
    Repaint();
}

void ChooseFilterParam::MouseDrop(int x0, int y0, int x, int y)
{
    BeginDraw();
    for (BHEditFieldJust* f : valuefields)
        if (f->ProcessDrop(x0, y0, x, y)) {
            f->Paint();
            break;
        }
    EndDraw();
    Repaint();
}

const char* ChooseFilterParam::MouseHint(int x, int y)
{
    if (const char* h = applybutton->ProcessHint(x, y))
        return h;
    if (const char* h = cancelbutton->ProcessHint(x, y))
        return h;
    return nullptr;
}

void ChooseFilterParam::SpendTime()
{
    bool changed = false;
    BeginDraw();
    for (BHEditFieldJust* f : valuefields)
        if (f->SpendTime()) {
            f->Paint();
            changed = true;
        }
    EndDraw();
    // Idle passes in which no field changed leave the window alone.
    if (changed)
        Repaint();
}
