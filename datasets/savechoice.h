// Where a dataset tool's new dataset goes: the clipboard, a named file in the
// current organism folder, or anywhere in the database (OrganismSave). The
// merger's wording; ExpFilteredSaveDialog says "filtered" instead.
#pragma once

#include "graphics/buttons.h"
#include "graphics/gadialog.h"

class BHString;

class ExpMergerSaveDialog : public GADialogWindow {
public:
    // The text and the folder (ending with '/') belong to the caller; name null: "Merged.csv".
    ExpMergerSaveDialog(const char* title, int width, int height, BHString* text, const char* organismfolder,
                        const char* name);

    void Resize(int w, int h, char live) override;
    void FormCreate() override;
    void KeyDown(char, int, int, int) override {}
    const char* MouseHint(int x, int y) override;
    void MouseDown(int x, int y, int secondary, int modifiers) override;
    char MouseOk4Drag(int, int, int) override { return 0; }
    void MouseDrag(int, int, int, int) override {}
    void MouseDrop(int, int, int, int) override {}
    void MouseWheel(int, int, int) override {}
    virtual void PaintAll();
    void ApplyChanges(int) {}

    // Writes the text through a temporary file: 0, or 1 (told) when it could not.
    int SaveFile(const char* path);

    BHButton closebutton, clipboardbutton, organismbutton, csvbutton;
    BHString* text;
    const char* organismfolder;
    const char* name;

protected:
    // The three options' titles and lines.
    void PaintOptions(const char* const lines[9]);
};

class ExpFilteredSaveDialog : public ExpMergerSaveDialog {
public:
    using ExpMergerSaveDialog::ExpMergerSaveDialog;
    void PaintAll() override;
};
