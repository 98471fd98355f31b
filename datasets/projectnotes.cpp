/*
 * Runs the notes editor in a graph window and moves its text to and from the project file. Events
 * select the window's drawing device and go to the editor; the key, drag, drop and wheel handlers
 * repaint only when the editor reports a need. Coming back from a file, ReadProjectNotes takes the
 * notes section, has the line marks removed, cuts off the closing tag and lets noteswritten decide
 * whether anything was noted; LoadNotes applies the same test before filling the editor.
 */
#include "datasets/projectnotes.h"

#include "engine/bhstring.h"
#include "engine/callbacks.h"
#include "engine/keys.h"
#include "engine/lineio.h"
#include "engine/report.h"
#include "engine/shellhost.h"
#include "engine/tagtext.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"
#include "model/project/notestext.h"

#include <cstring>

namespace {

constexpr char kSection[] = "ProjectNotes";
// What follows the last notes line in a section read back: its line feed,
// "</ProjectNotes>" and the closing line's line feed.
constexpr size_t kSectionTail = 17;

void drawtext(int x, int y, const char* s)
{
    macApp->SecDrawString(s, x, y);
}

// The text is emptied before s is copied in, so s must not point into it; the two codecs below
// pass a string already built from the old contents.
void replacewith(BHString* text, const std::string& s)
{
    text->reset();
    text->append(s.data(), s.size());
}

} // namespace

// Compares what lies between the outer blanks with the whole placeholder: two blanks, "Notes" and
// a line feed give first 2 and last 6, five characters that match, so false; "Notes 2" is longer
// and counts as written.
bool noteswritten(const std::string& notes)
{
    const size_t first = notes.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return false;
    const size_t last = notes.find_last_not_of(" \t\r\n");
    return notes.compare(first, last + 1 - first, kNotesPlaceholder) != 0;
}

ProjectNotesWin::ProjectNotesWin(char win) : editor(std::make_unique<BHTextEditComponent>(10, 10, 400, 400)), window(win)
{
    editor->wrap = 120;
    editor->placeholder = kNotesPlaceholder;
    editor->cornerplacard = 1;
}

ProjectNotesWin::~ProjectNotesWin() = default;

void ProjectNotesWin::PaintAll(char, char show)
{
    selectgrdevice(window);
    MyDrawPlacard(0, 0, width, kPlacardHeight, 0);
    setcolor(0x000000);
    drawtext(5, 6, "Use this window to add notes to the current project.");
    // The same sentence one pixel further right thickens the strokes, so it stands out as bold.
    drawtext(6, 6, "Use this window to add notes to the current project.");
    setcolor(0x00007F);
    drawtext(5, 20, "The notes will only be saved if you use a project file format (.ksg or .ksp) in the save dialog.");
    editor->Paint(0);
    if (show)
        repaint();
}

void ProjectNotesWin::Resize(int w, int h, char full)
{
    width = w;
    height = h;
    // The 52 is the placard's 36 plus 16 left free at the bottom, like the 16 at the right: a 400
    // x 400 pane gets an editor of 384 x 348.
    editor->SetPositionAndSize(0, kPlacardHeight, w - 16, h - 52);
    PaintAll(full, 1);
}

void ProjectNotesWin::KeyDown(char key, int modifiers, int x, int y)
{
    // Escape is taken before the editor sees it, so it hides the window and leaves the text as it
    // was.
    if (key == KEYESCAPE) {
        setwinstate(window, 0, 0);
        return;
    }
    selectgrdevice(window);
    if (editor->KeyDown(key, modifiers, x, y)) {
        editor->Paint(0);
        repaint();
    }
}

void ProjectNotesWin::MouseDown(int x, int y, int, int modifiers)
{
    selectgrdevice(window);
    if (editor->ProcessClickWithMod(x, y, modifiers) == 2)
        editor->Paint(0);
    repaint();
}

char ProjectNotesWin::MouseOk4Drag(int x, int y, int) { return editor->MouseOkDrag(x, y) ? 1 : 0; }

void ProjectNotesWin::MouseDrag(int x0, int y0, int x, int y)
{
    selectgrdevice(window);
    if (editor->ProcessDrag(x0, y0, x, y))
        repaint();
}

void ProjectNotesWin::MouseDrop(int x0, int y0, int x, int y)
{
    selectgrdevice(window);
    if (editor->ProcessDrop(x0, y0, x, y))
        repaint();
}

void ProjectNotesWin::MouseWheel(int x, int y, int delta)
{
    selectgrdevice(window);
    if (editor->MouseWheel(x, y, delta))
        repaint();
}

const char* ProjectNotesWin::MouseHint(int, int) { return nullptr; }

void ProjectNotesWin::SetNotes(const char* text)
{
    editor->ReplaceText(text ? text : "");
    PaintAll(0, 1);
}

void ProjectNotesWin::LoadNotes(const std::string& text)
{
    // Earlier versions saved the untouched placeholder as the notes.
    editor->ReplaceText(noteswritten(text) ? text.c_str() : "");
}

void ProjectNotesWin::PrepareText2Save(BHString* text)
{
    if (text)
        replacewith(text, notestext2save(std::string_view(text->getText() ? text->getText() : "", size_t(text->length()))));
}

void ProjectNotesWin::PrepareText2Load(BHString* text)
{
    if (text)
        replacewith(text, notestext2load(std::string_view(text->getText() ? text->getText() : "", size_t(text->length()))));
}

bool ReadProjectNotes(FILE* f, std::string& notes, char report)
{
    notes.clear();
    BHString section;
    if (!f)
        return false;
    // An empty file has no first line to hold the tag: no notes, and nothing to tell.
    rewind(f);
    const int first = fgetc(f);
    // A new file: no line end of another one is pending.
    macfgets_reset();
    if (first == EOF || OpenSectionTagDirect(f, kSection, section, report, 0) != 0)
        return false;
    ProjectNotesWin::PrepareText2Load(&section);
    // A section no longer than its tail holds no notes, and the test keeps the unsigned
    // subtraction below from wrapping. A length of 19 leaves 2 characters.
    if (size_t(section.length()) <= kSectionTail)
        return false;
    notes.assign(section.getText(), size_t(section.length()) - kSectionTail);
    if (noteswritten(notes))
        return true;
    // The placeholder that earlier versions saved is no one's notes.
    notes.clear();
    return false;
}
