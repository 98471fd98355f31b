// The project notes pane of graph window 7: a placard with two lines of
// guidance over a multi-line editor holding the notes. The notes travel in
// the project files as their first section, "ProjectNotes", every line
// marked with '>' (PrepareText2Save, PrepareText2Load); the project list
// reads them back with ReadProjectNotes.
#pragma once

#include "graphics/texteditor.h"

#include <cstdio>
#include <memory>
#include <string>

class BHString;

// What an empty notes window shows, greyed; it is not part of the notes.
// Earlier versions held it as text and saved it so.
constexpr char kNotesPlaceholder[] = "Notes";
// True when the notes hold more than blanks and that placeholder.
bool noteswritten(const std::string& notes);

class ProjectNotesWin {
public:
    // The editor at (10, 10), 400 x 400, wrapping at 120 characters, empty
    // under its placeholder.
    explicit ProjectNotesWin(char window);
    ~ProjectNotesWin();
    ProjectNotesWin(const ProjectNotesWin&) = delete;
    ProjectNotesWin& operator=(const ProjectNotesWin&) = delete;

    // Draws the pane on its graph window; show: puts it on the screen.
    void PaintAll(char full, char show);
    // The editor fills the pane below the placard; painted and shown.
    void Resize(int w, int h, char full);

    // The graph window's events. Escape hides the window.
    void KeyDown(char key, int modifiers, int x, int y);
    void MouseDown(int x, int y, int secondary, int modifiers);
    char MouseOk4Drag(int x, int y, int modifiers);
    void MouseDrag(int x0, int y0, int x, int y);
    void MouseDrop(int x0, int y0, int x, int y);
    void MouseWheel(int x, int y, int delta);
    const char* MouseHint(int x, int y);

    // Replaces the notes and shows them.
    void SetNotes(const char* text);
    // The notes read from a project, unpainted: a saved placeholder (or
    // blanks) leaves the notes empty.
    void LoadNotes(const std::string& text);
    // The notes as the editor holds them (ending with a line feed).
    const std::string& text() const { return editor->Text(); }

    // The codec of the notes in a project file, in place: '>' before every
    // line, and off again. The pane is not used.
    static void PrepareText2Save(BHString* text);
    static void PrepareText2Load(BHString* text);

    static constexpr int kPlacardHeight = 36;

    std::unique_ptr<BHTextEditComponent> editor;
    char window;
    int width = 400;
    int height = 400;
};

// Reads the notes section that opens a project file (its first line must
// be the section's opening tag): true with the decoded notes, without the
// final line feed; false when there are none. With report, a section that
// never closes is told.
bool ReadProjectNotes(FILE* f, std::string& notes, char report = 1);
