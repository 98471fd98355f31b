// The in-database save dialog: the one way the program saves a file into the
// project database. The database browser (organisms on the left, the
// current folder on the right) under a strip with a file-name field and the
// buttons Save, System Save (the desktop's own save dialog), Cancel and
// Help. It checks the typed name, adds the expected extension, asks before
// overwriting and hands the chosen full path back; the caller writes the
// file itself.
#pragma once

#include "datasets/databrowser.h"
#include "graphics/editfield.h"

#include <string>

// Asks where to save a file into the database.
//   name       on entry the default file name (with or without its
//              extension); on success the chosen full path. The buffer holds
//              kMaxDbPath + 1 (1,024) bytes; it is left as it was on cancel.
//   extension  the expected extension without its dot, added to a typed
//              name that lacks it ("ksp", "csv"...); null: any, nothing added.
//   title      the dialog's title.
//   caption    the text before the name field; null: "File to save".
// Returns nonzero when a path was chosen. The dialog opens at the size it
// last closed with, on the root and organism of the explorer preferences,
// and a confirmed save remembers them there.
int OrganismSave(char* name, const char* extension, const char* title, const char* caption);
// The same with a string: the default name in, the chosen path out.
bool OrganismSave(std::string& name, const char* extension, const char* title, const char* caption);

class SaveBrowser : public DataBrowser {
public:
    static constexpr int kNameLength = 26;

    SaveBrowser(const char* title, int width, int height, const char* caption, const char* name,
                const char* extension);

    void Resize(int w, int h, char live) override;
    void SpendTime() override;
    void KeyDown(char key, int modifiers, int x, int y) override;
    const char* MouseHint(int x, int y) override;
    void MouseDown(int x, int y, int secondary, int modifiers) override;
    char MouseOk4Drag(int x, int y, int modifiers) override;
    void MouseDrag(int x0, int y0, int x, int y) override;
    void MouseDrop(int x0, int y0, int x, int y) override;
    void Paint(char full) override;
    // Copies a chosen file's name without its extension into the field.
    void DoubleClickValidFile(const char* name) override;
    void ComputeTableHeight() override;

    // Checks the typed name and forms the result path: nonzero when the save may go on.
    char ProcessSave();
    // The desktop's save dialog on the caller's default name: nonzero when a path was chosen.
    char ClassicSave();
    // Return on a file line: its whole name into the field; nonzero when it acted.
    char HandleReturnOnProject();
    // 1 confirms: remembers root and organism, closes with 1.
    void ApplyChanges(int code);

    // Save is on with a folder listed and a name typed (and no lock).
    void UpdateSaveButton();

    BHEditFieldJust namefield;
    std::string caption;
    std::string defaultname;
    int captionwidth = -1;
    std::string resultpath;      // at most kMaxDbPath bytes; empty until chosen
    BHButton savebutton;
    BHButton systembutton;
    BHButton cancelbutton;
    BHButton helpbutton;
    char fielddrag = 0;          // the drag under way selects text in the field
    char savelocked = 0;         // a file without extension was chosen: Save waits for a key

private:
    // After an event the browser handled: a newly selected file's name goes to the field.
    void FollowSelection(int before);
    void SetFocus(int f);
};
