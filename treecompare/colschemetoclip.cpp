/*
 * Asks which of two kinds of gene list a paste should be read as. The constructor places the
 * buttons by window size and mode, FormCreate draws two option sections with the texts for that
 * mode, and MouseDown turns a press into the close code that the caller gets from ShowDialog. The
 * clipboard itself is not read here; the dialog only reports the choice.
 */
#include "treecompare/colschemetoclip.h"

#include "engine/callbacks.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"

namespace {

// The array sizes 3 and 4 are repeated as line counts in FormCreate's drawoptionsection calls;
// change them together.
struct wording {
    const char* title1;
    const char* lines1[3];
    const char* title2;
    const char* lines2[4];
};

const wording kClassification = {
    "Create a binary classification",
    {"This option will generate a two clusters classification.", "Copy a list of genes in the clipboard and hit the",
     "'Create Scheme' button."},
    "Create a multiple clusters classification",
    {"This option will generate a multiple clusters classification.",
     "Copy a list of genes in the clipboard separate the list with", "a >>NAMEOFGROUP line and hit the",
     "'Create Scheme' button."}};

const wording kScheme = {
    "Create a binary coloring scheme",
    {"This option will generate a two colors sheme.", "Copy a list of genes in the clipboard and hit the",
     "'Create Scheme' button."},
    "Create a multiple coloring scheme",
    {"This option will generate a multiple group coloring", "scheme.Copy a list of genes in the clipboard separate",
     "the list with a >>NAMEOFGROUP line and hit the", "'Create Scheme' button."}};

}  // namespace

// The two create buttons end 10 pixels from the right edge in both modes: with a width of 300,
// mode 0 spans 200 to 290 and mode 1, with its longer caption, 160 to 290. Their heights 59 and
// 160 go with the sections that FormCreate draws at 10 and 95.
ColSchemeToClip::ColSchemeToClip(const char* title, int w, int h, chipindi* shown_, char mode_)
    : GADialogWindow(title, w, h), mode(mode_), shown(shown_),
      cancelbutton(w - 60, h - 24, 50, 16, ButtonStyle::normal, "Close the dialog (ESC)", " Cancel"),
      helpbutton(10, h - 24, 40, 16, ButtonStyle::normal, "Show Help", " Help"),
      plainbutton(mode_ ? w - 140 : w - 100, 59, mode_ ? 130 : 90, 16, ButtonStyle::normal,
                  mode_ ? "Create a binary classification" : "Create a binary color scheme",
                  mode_ ? "Create Classification" : "Create Scheme"),
      groupedbutton(mode_ ? w - 140 : w - 100, 160, mode_ ? 130 : 90, 16, ButtonStyle::normal,
                    mode_ ? "Create a multiple clusters classification" : "Create a multiple group color scheme",
                    mode_ ? "Create Classification" : "Create Scheme")
{
}

void ColSchemeToClip::FormCreate()
{
    const wording& t = mode ? kClassification : kScheme;
    BeginDraw();
    MyDrawPlacard(0, 0, width, height, 0);
    cancelbutton.Paint();
    helpbutton.Paint();
    drawoptionsection(10, t.title1, t.lines1, 3);
    plainbutton.Paint();
    drawoptionsection(95, t.title2, t.lines2, 4);
    groupedbutton.Paint();
    EndDraw();
    Repaint();
}

const char* ColSchemeToClip::MouseHint(int x, int y)
{
    return ButtonHint({&helpbutton, &cancelbutton, &plainbutton, &groupedbutton}, x, y);
}

// The buttons are tried in turn and the first one hit ends the handling; a press beside all of
// them just repaints.
void ColSchemeToClip::MouseDown(int x, int y, int, int)
{
    BeginDraw();
    if (HelpPressed(helpbutton, x, y, "HowTo/HowToCreateClass.htm"))
        return;
    if (ButtonPressed(cancelbutton, x, y)) {
        ApplyChanges();
        CloseDialog(0);
        return;
    }
    if (ButtonPressed(plainbutton, x, y)) {
        ApplyChanges();
        CloseDialog(1);
        return;
    }
    if (ButtonPressed(groupedbutton, x, y)) {
        ApplyChanges();
        CloseDialog(2);
        return;
    }
    EndDraw();
    Repaint();
}

void ColSchemeToClip::MouseDrag(int, int, int, int) { Repaint(); }

void ColSchemeToClip::MouseDrop(int, int, int, int) { Repaint(); }
