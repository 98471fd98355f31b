// The window of the project explorer: a resizable dialog that hosts one
// ChipDB, hands it the window's events inside drawing blocks and repaints
// when the explorer used them. Ctrl-L shows the explorer's log.
#pragma once

#include "graphics/gadialog.h"

#include <string>

class ChipDB;

class ChipDatabaseViewer : public GADialogWindow {
public:
    // Resizable, at least 600 x 450; the explorer takes the window's size.
    ChipDatabaseViewer(const char* title, int width, int height, ChipDB* explorer);
    // Saves the explorer preferences.
    ~ChipDatabaseViewer() override;

    void Resize(int w, int h, char live) override;
    void FormCreate() override;
    void KeyDown(char key, int modifiers, int x, int y) override;
    const char* MouseHint(int x, int y) override;
    void MouseDown(int x, int y, int secondary, int modifiers) override;
    char MouseOk4Drag(int x, int y, int modifiers) override;
    void MouseDrag(int x0, int y0, int x, int y) override;
    void MouseDrop(int x0, int y0, int x, int y) override;
    void MouseWheel(int x, int y, int delta) override;
    void ApplyChanges() {}

    ChipDB* explorer;

private:
    // Runs an event of the explorer inside a drawing block; repaints when it was used (or always).
    template <class F>
    void Forward(F f, bool always);
};

// The project explorer, modal, on the root the preferences remember (else
// on root): the path of the file the user chose to open, or empty.
std::string RunProjectExplorer(const std::string& root);
