/*
 * Offers three destinations for a finished text: the clipboard, a named file in the organism
 * folder, or a path chosen in the database. MouseDown does the work, and both file routes end in
 * SaveFile, closing with 1 only once the file is written. Copying to the clipboard leaves the
 * dialog open, and Close ends it with 0. The two dialog classes differ only in the wording their
 * PaintAll passes to PaintOptions.
 */
#include "datasets/savechoice.h"

#include "datasets/direxplorer.h"
#include "engine/bhstring.h"
#include "engine/callbacks.h"
#include "engine/report.h"
#include "engine/safefile.h"
#include "engine/shellhost.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"
#include "model/hooks/windowhooks.h"

#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {
// Sets black itself, so it does not depend on the colour left by earlier drawing, and draws
// nothing for a null line.
void plaintext(int x, int y, const char* s)
{
    setcolor(0);
    if (s)
        macApp->SecDrawString(s, x, y);
}
} // namespace

// Text, folder and proposed name are kept as pointers, so they must outlive the dialog. The button
// rows at 38, 98 and 158 follow the 60-pixel step of PaintOptions.
ExpMergerSaveDialog::ExpMergerSaveDialog(const char* title, int w, int h, BHString* t, const char* folder,
                                         const char* proposed)
    : GADialogWindow(title, w, h),
      closebutton((w - 70) / 2, h - 24, 70, 16, ButtonStyle::normal, "Close (ESC)", "Close"),
      clipboardbutton(w - 80, 38, 70, 16, ButtonStyle::normal, "Copy the results to clipboard", "Clipboard"),
      organismbutton(w - 80, 98, 70, 16, ButtonStyle::normal, "Create a new Dataset in \nthe current organism",
                     "Organism"),
      csvbutton(w - 80, 158, 70, 16, ButtonStyle::normal, "Create a new Dataset", "CSV File"), text(t),
      organismfolder(folder),
      name(proposed)
{
}

void ExpMergerSaveDialog::PaintOptions(const char* const lines[9])
{
    setcolor(0xFFFFFF);
    setfillstyle(0, 0xFFFFFF);
    bar(0, 0, width, height - 35);
    BHButton* buttons[3] = {&clipboardbutton, &organismbutton, &csvbutton};
    for (int i = 0; i < 3; ++i) {
        const int y = 10 + 60 * i;
        setcolor(0);
        setfillstyle(0, 0);
        circle(12, y + 6, 5);
        outtextxyshaded(20, y, lines[3 * i], 1);
        plaintext(30, y + 16, lines[3 * i + 1]);
        plaintext(30, y + 32, lines[3 * i + 2]);
        buttons[i]->Paint();
    }
    MyDrawPlacard(0, height - 35, width, height, 0);
    closebutton.Paint();
}

void ExpMergerSaveDialog::PaintAll()
{
    static const char* const lines[9] = {
        "Copy results to clipboard", "This option will copy the merged dataset into", "the clipboard.",
        "Save merged dataset in the current organism", "This option will save the merged dataset as",
        "a new dataset in the current organism directory.", "Save merged dataset",
        "This option will save the merged dataset as", "a new dataset."};
    PaintOptions(lines);
}

void ExpFilteredSaveDialog::PaintAll()
{
    static const char* const lines[9] = {
        "Copy results to clipboard", "This option will copy the filtered dataset into", "the clipboard.",
        "Save filtered dataset in the current organism", "This option will save the filtered dataset as",
        "a new dataset in the current organism directory.", "Save filtered dataset",
        "This option will save the filtered dataset as", "a new dataset."};
    PaintOptions(lines);
}

void ExpMergerSaveDialog::FormCreate()
{
    BeginDraw();
    PaintAll();
    EndDraw();
}

void ExpMergerSaveDialog::Resize(int, int, char)
{
    // The arguments are ignored because PaintOptions reads the window's own width and height.
    BeginDraw();
    PaintAll();
    EndDraw();
    Repaint();
}

const char* ExpMergerSaveDialog::MouseHint(int x, int y)
{
    return ButtonHint({&closebutton, &clipboardbutton, &organismbutton, &csvbutton}, x, y);
}

int ExpMergerSaveDialog::SaveFile(const char* path)
{
    // A BHString that never received an append has a null buffer; it is written as an empty file.
    const char* s = text && text->getText() ? text->getText() : "";
    if (!writefileatomically(path, s, strlen(s))) {
        message(-1, "Can't open %s for writing.", path);
        return 1;
    }
    return 0;
}

void ExpMergerSaveDialog::MouseDown(int x, int y, int, int)
{
    const char* proposed = name ? name : "Merged.csv";
    BeginDraw();
    if (ButtonPressed(closebutton, x, y)) {
        CloseDialog(0);
        return;
    }
    if (ButtonPressed(organismbutton, x, y)) {
        char answer[256];
        snprintf(answer, sizeof answer, "%s", proposed);
        // Cancel and an empty answer both return with the dialog still open. The proposed name is
        // cut to 255 characters to fit the buffer.
        if (!gettextcb || !gettextcb("Choose the dataset name", answer, sizeof answer) || !answer[0])
            return;
        std::string path;
        // The name is a file of the organism folder, never a path elsewhere.
        if (MemberPath(organismfolder ? organismfolder : "", answer, path) != PathJoin::ok) {
            message(-1, "%s is not a valid file name", answer);
            return;
        }
        struct stat st;
        // stat succeeding means that something already has this name; refusing to overwrite goes
        // back to the open dialog.
        if (stat(path.c_str(), &st) == 0 && !yesno(-1, "File already exists. Overwrite ?"))
            return;
        // A failed write leaves the dialog open, so that the user can choose again.
        if (SaveFile(path.c_str()) == 0)
            CloseDialog(1);
        return;
    }
    if (ButtonPressed(csvbutton, x, y)) {
        // The string carries the proposed name in and the chosen path out, so SaveFile must use it
        // and not proposed.
        std::string path = proposed;
        // The database's save dialog (OrganismSave) as the program installs it.
        if (!asksavetodatabase(path, "csv", "Save data as csv dataset", nullptr))
            return;
        if (SaveFile(path.c_str()) == 0)
            CloseDialog(1);
        return;
    }
    if (ButtonPressed(clipboardbutton, x, y)) {
        if (txt2clipboard)
            txt2clipboard(text && text->getText() ? text->getText() : "");
        message(-1, "Clipboard filled");
        return;
    }
    EndDraw();
}
