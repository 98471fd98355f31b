/*
 * Keeps the cluster count only as text in one edit field and parses it afresh whenever a handler
 * needs the number. The constructor fills the field from the stored preference, or from the
 * proposed count when there are no preferences. Typing and the arrows then go through
 * ValidateInput, which matches the buttons to the text. Run or Return stores the count for the
 * next dialog and closes with 1, while Cancel closes with 0 and stores nothing. Without a drawing
 * device the form is bypassed and a text prompt fills the same field.
 */
#include "views/runparams.h"

#include "engine/callbacks.h"
#include "engine/keys.h"
#include "engine/report.h"
#include "engine/shellhost.h"
#include "engine/typednumber.h"
#include "graphics/dialoghost.h"
#include "graphics/painting.h"
#include "model/data/dataset.h"
#include "model/hooks/windowhooks.h"
#include "model/instance/chipinstance.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const char* const kCurrent = "The current number of clusters is %d";
const char* const kUseButtons = "Use the buttons to edit number of clusters.";

// The typed count; 0, which no run takes, for a text that is not a whole number.
int typedcount(const char* s)
{
    // The ceiling of 100000 keeps the narrowing to int lossless. A text of 12 gives 12, while -4
    // and 100001 both give 0.
    long long n = 0;
    return readtypedwhole(s, &n) && n > 0 && n <= 100000 ? int(n) : 0;
}

} // namespace

ChooseParameters::ChooseParameters(const char* title, int w, int h, chipinstance* inst, const char* help,
                                   char gaussian, char noiseallowed)
    : GADialogWindow(title, w, h, help),
      runbutton(w - 60, h - 24, 50, 16, ButtonStyle::normal, "Run the algorithm", "Run"),
      cancelbutton(w - 120, h - 24, 50, 16, ButtonStyle::normal, "Do not run the algorithm (ESC)", "Cancel"),
      helpbutton(10, h - 24, 40, 16, ButtonStyle::normal, "Show Help", "Help"), inst(inst),
      reduce(70, 64, 20, 16, ButtonStyle::normal, "Reduce the number of clusters", 0, 0),
      increase(150, 64, 20, 16, ButtonStyle::normal, "Increase the number of clusters", 1, 0),
      numberfield(100, 60, 40, 20, nullptr),
      gaussian(gaussian),
      noisebox(15, 84, 16, 16, char(usenoise ? 1 : 0),
               "When checked enable the noise detector of Kestrivale gaussian algorithm", "Use Noise Detection")
{
    numberfield.numeric = 1;
    // Shown and enabled are set separately: with noise allowed but gaussian off, the box is
    // visible yet greyed, and NoiseChoiceOffered answers false.
    noisebox.visible = noiseallowed ? 1 : 0;
    noisebox.enabled = gaussian ? 1 : 0;
    char text[32];
    snprintf(text, sizeof text, "%d", currentnumber());
    numberfield.SetText(text);
    numberfield.ValidatePosition();
    numberfield.SelectAll();
    // Must come after the buttons are built, because widening moves Run and Cancel to the new
    // right edge.
    fitwidth();
}

int ChooseParameters::currentnumber() const
{
    const clusterprefs* p = clusterpreferences();
    return p ? p->prclnbrofkmeans : int(proposednbrofkmeans());
}

void ChooseParameters::fitwidth()
{
    // A wider system font than the dialog was laid out for would cut its
    // texts: the dialog widens. The width is measured plain; bold text with
    // its halo takes about a tenth more.
    if (device < 0 || !getstringwidth)
        return;
    char first[80];
    snprintf(first, sizeof first, kCurrent, currentnumber());
    const int plain = std::max(getstringwidth(device, first), getstringwidth(device, kUseButtons));
    // Ten pixels of margin on both sides plus the tenth for bold: a plain width of 300 needs 10 +
    // 300 + 30 + 10 = 350, so a dialog 320 wide grows to 350.
    const int need = 10 + plain + plain / 10 + 10;
    auto* host = dynamic_cast<DialogHost*>(macApp->dialoghost);
    if (need <= width || !host)
        return;
    width = minwidth = need;
    // The drawing surface has to grow with the dialog, or the added strip on the right would have
    // nothing to be painted on. Help stays where it is, since it is placed from the left edge.
    host->DialogReallocateOffScreen(width, height);
    runbutton.SetPositionAndSize(width - 60, height - 24, 50, 16);
    cancelbutton.SetPositionAndSize(width - 120, height - 24, 50, 16);
}

int ChooseParameters::Number() const { return typedcount(numberfield.text); }

int ChooseParameters::ShowDialog()
{
    if (device >= 0)
        return GADialogWindow::ShowDialog();
    // No dialog window: the text prompt asks until the number is in range.
    std::string text = numberfield.text;
    if (!askclustercount(text))
        return 0;
    // The answer goes back into the field because callers read the count through Number or
    // GetText, whichever way it was asked.
    setnumber(typedcount(text.c_str()));
    return 1;
}

int ChooseParameters::ValidateInput()
{
    const int n = Number();
    const bool empty = numberfield.text[0] == 0;
    // Run takes 2 to 128, and an arrow is enabled only where its step is useful: at 2 only the
    // increase arrow is, at 128 only the reduce arrow. A typed 1 blocks Run but can be stepped up
    // to 2, and a typed 500 can only be stepped down.
    runbutton.style = enabledstyle(n >= 2 && n <= 128);
    reduce.style = enabledstyle(!empty && n >= 3);
    increase.style = enabledstyle(!empty && n >= 1 && n <= 127);
    runbutton.Paint();
    reduce.Paint();
    increase.Paint();
    return 1;
}

void ChooseParameters::FormCreate()
{
    BeginDraw();
    // The placard covers the whole dialog, so it goes down before anything else is painted.
    MyDrawPlacard(0, 0, width, height, 0);
    ValidateInput();
    char text[80];
    // This sentence shows the stored count, so it does not follow what is typed into the field.
    snprintf(text, sizeof text, kCurrent, currentnumber());
    outtextxyshaded(10, 15, text, 1);
    outtextxyshaded(10, 35, kUseButtons, 1);
    runbutton.Paint();
    cancelbutton.Paint();
    helpbutton.Paint();
    noisebox.Paint();
    reduce.Paint();
    increase.Paint();
    numberfield.Paint();
    EndDraw();
}

void ChooseParameters::SpendTime()
{
    BeginDraw();
    const char changed = numberfield.SpendTime();
    if (changed)
        numberfield.Paint();
    EndDraw();
    // The screen is refreshed only when the field reports a change, so idle calls cost no repaint.
    if (changed)
        Repaint();
}

void ChooseParameters::run()
{
    // The count is taken from the field before the dialog closes and is stored only on this path,
    // so a cancelled dialog leaves the preference as it was.
    const int n = Number();
    ApplyChanges();
    CloseDialog(1);
    if (clusterprefs* p = clusterpreferences())
        p->prclnbrofkmeans = n;
}

void ChooseParameters::setnumber(int n)
{
    char text[32];
    snprintf(text, sizeof text, "%d", n);
    numberfield.SetText(text);
    numberfield.ValidatePosition();
    numberfield.SelectAll();
}

void ChooseParameters::KeyDown(char key, int modifiers, int x, int y)
{
    // Return is caught before the field sees it, and does nothing while Run is disabled, so an
    // out-of-range count cannot be started from the keyboard.
    if (key == KEYRETURN) {
        if (runbutton.style != ButtonStyle::disabled)
            run();
        return;
    }
    BeginDraw();
    if (numberfield.HandleKeyDown(key, char(modifiers), x, y)) {
        numberfield.Paint();
        ValidateInput();
    }
    EndDraw();
    Repaint();
}

const char* ChooseParameters::MouseHint(int x, int y)
{
    if (noisebox.visible)
        if (const char* h = noisebox.ProcessHint(x, y))
            return h;
    return ButtonHint({&runbutton, &cancelbutton, static_cast<BHButton*>(&reduce),
                        static_cast<BHButton*>(&increase), &helpbutton}, x, y);
}

void ChooseParameters::MouseDown(int x, int y, int, int)
{
    BeginDraw();
    // The chain lets one control at most take a click. Run and Cancel leave at once, because the
    // dialog is closed by then.
    if (noisebox.visible && noisebox.ProcessClick(x, y)) {
        noisebox.Paint();
    } else if (helpbutton.ProcessClick(x, y)) {
        helpbutton.Paint();
        if (showhelp)
            showhelp("Dialogs/ChooseNumberClust.htm");
    } else if (ButtonPressed(runbutton, x, y)) {
        run();
        return;
    } else if (ButtonPressed(cancelbutton, x, y)) {
        ApplyChanges();
        CloseDialog(0);
        return;
    } else if (numberfield.ProcessClick(x, y)) {
        numberfield.Paint();
    } else if (reduce.ProcessClick(x, y)) {
        reduce.Paint();
        const int n = Number();
        // The step starts from whatever is typed now, and the limit is tested again here: 3
        // becomes 2, and 2 stays.
        if (n > 2) {
            setnumber(n - 1);
            numberfield.Paint();
            ValidateInput();
        }
    } else if (increase.ProcessClick(x, y)) {
        increase.Paint();
        const int n = Number();
        if (n < 128) {
            setnumber(n + 1);
            numberfield.Paint();
            ValidateInput();
        }
    }
    EndDraw();
    Repaint();
}

// MouseOk4Drag refuses drags, so this and MouseDrop change no state and only refresh the picture.
void ChooseParameters::MouseDrag(int, int, int, int)
{
    BeginDraw();
    EndDraw();
    Repaint();
}

void ChooseParameters::MouseDrop(int, int, int, int)
{
    BeginDraw();
    EndDraw();
    Repaint();
}
