/*
 * Edits one add-on descriptor in a dialog with three tabs, for its definition, its input and its
 * output. Edits go into copy, a private duplicate, while stored, the registry's own object, serves
 * only for comparison until Apply. Typed text reaches the copy through FillDuplicate, while boxes,
 * colour and table ticks are written when clicked. After an edit SetOKButton compares the two
 * objects and enables Apply if they differ. ApplyChanges then assigns the copy to stored and saves
 * it, whereas closing without Apply leaves stored as it was.
 */
#include "addons/editaddons.h"

#include "addons/addons.h"
#include "addons/addonswindow.h"
#include "engine/callbacks.h"
#include "engine/keys.h"
#include "engine/report.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"
#include "views/drawhelp.h"

#include <cstring>

namespace {

// The keyword is what goes into the descriptor's input string, and the label is only shown. A
// label may be reworded freely, but a changed keyword no longer matches the strings of existing
// descriptors.
struct Keyword {
    const char* keyword;
    const char* label;
};

// The order here is the order of the table lines and of the keywords in the joined string. The
// constructor adds the entries one by one, up to kMaxInputs.
constexpr Keyword kClustering[] = {
    {"CLORGDATA", "Add a table with all the original data"},
    {"CLNORMDATA", "Add a table with all the normalized data"},
    {"CLORF", "Add an ORF table"},
    {"CLDESCR", "Add a description table"},
    {"CLATTRIBUTES", "Add the attributes table"},
    {"CLRESULTID", "Add a cluster ID table"},
    {"CLCOLOR", "Add the Kestrivale color table"},
    {"CLNAME", "Add the Kestrivale cluster name table"},
    {"CLSELECTEDCLUSTER", "Add the currently selected cluster name"},
    {"CLSELECTEDCLUSTERID", "Add the currently selected cluster ID"},
    {"CLSELECTEDCLUSTERGENEORF", "Add the ORFs ot the selected cluster"},
    {"CLSELECTEDCLUSTERGENEID", "Add the IDs ot the selected cluster"},
    {"CLSELECTEDGENENAME", "Add the currently selected gene ORF"},
    {"CLSELECTEDGENEID", "Add the currently selected gene ID"},
    {"CLALLCLUSTERAVERAGES", "Add all cluster means table"},
    {"CLALLGENESINFO", "Add for each gene, the In, Out and Fit values"},
    {"CLRUNPARAMETERS", "Add the global clustering parameters"},
    {"CLPROJECTNOTES", "Add the project notes"},
    {"CLCSVFILE", "Add the original csv file"},
    {"CLALGVERS", "Add the algo version"},
};

// The keywords offered when inputtype is 1. Both tables are loaded at the start, so a change of
// context only switches between the lists.
constexpr Keyword kClassMarking[] = {
    {"CMORGDATA", "Add a table with all the original data"},
    {"CMVIEWDATA", "Add a table with all the view data"},
    {"CMUSEDDATA", "Add a table with all the used data"},
    {"CMORF", "Add an ORF table"},
    {"CMREJECTORF", "Add an ORF/ Reject table"},
    {"CMDESCR", "Add a description table"},
    {"CMATTRIBUTES", "Add the original attribute table"},
    {"CMSELECTEDGENENAME", "Add the currently selected gene ORF"},
    {"CMSELECTEDGENEID", "Add the currently selected gene ID"},
    {"CMCOLOR", "Add the Kestrivale color table"},
    {"CMMASTERFILTER", "Add the master filter values"},
    {"CMMASTERATTRIBUTES", "Add the master experiment attributes"},
    {"CMSELECTATTRIBUTES", "Add the selected tab experiment attributes and classes"},
    {"CMPROJECTNOTES", "Add the project notes"},
    {"CMCSVFILE", "Add the original csv file"},
    {"CMSELECTEDTAB", "Add the selected tab name"},
    {"CMSELTABMARKERS", "Add the selected tab markers"},
    {"CMSELTABPARAMETERS", "Add the selected tab parameters"},
    {"CMSELTABVALUES", "Add the selected markers original data"},
    {"CMALGVERS", "Add the algo version"},
};

// Indexed by field. The jump from 110 to 176 leaves room for the colour box and the row of check
// boxes at 154, and the last two places are the fields used only with Java.
constexpr int kFieldY[EditAddOnsWindow::kFields] = {44, 66, 88, 110, 176, 198};
struct Label {
    const char* text;
    int x, y;
};
// A label stands 6 below the top of its field, as 50 for the field at 44 and 204 for the one at
// 198. A field moved in kFieldY needs its label moved as well.
constexpr Label kLabels[] = {
    {"Description", 20, 50}, {"Vendor", 20, 72},     {"Executable", 20, 94}, {"Parameters", 20, 116},
    {"Color", 20, 138},      {"Class Path", 40, 182}, {"Parameters", 40, 204},
};
// The position is the value stored in outputtype, so the order must stay that of the marks in the
// launcher's table.
constexpr const char* kOutputLabels[5] = {"Input File (.csv)", "Input File (.ksg)", "Input File (.ksp)",
                                          "Write to log", "Write to project notes"};
constexpr const char* kInputLabels[2] = {"Clustering Context", "Class-Marking Context"};
constexpr int kInputX[2] = {20, 170};

// Returns a reference to the pointer itself, so that settext can replace the text in the
// descriptor. The default case is JavaParameters, which a newly added field would also get until
// it has its own case.
char*& fieldtext(OneAddOn& a, int field)
{
    switch (field) {
    case EditAddOnsWindow::Description: return a.Description;
    case EditAddOnsWindow::Vendor: return a.Vendor;
    case EditAddOnsWindow::Executable: return a.Executable;
    case EditAddOnsWindow::Parameters: return a.Parameters;
    case EditAddOnsWindow::ClassPath: return a.ClassPath;
    default: return a.JavaParameters;
    }
}

bool isset(const char* text) { return text && *text; }

// Joins the ticked keywords in list order. With CLORF and CLDESCR ticked the loop gives
// "CLORF+CLDESCR+", 14 characters, of which the first 13 are kept. With nothing ticked the string
// stays as reset left it.
void rebuild(BHString& out, const std::vector<EditAddOnsWindow::InputEntry>& list)
{
    out.reset();
    for (const auto& e : list)
        if (e.ticked) {
            out.append(e.keyword.c_str());
            out.append("+");
        }
    // No "+" after the last keyword.
    if (out.length() > 0) {
        // The shortened text is copied out first, because reset clears the very string it is read
        // from.
        std::string s(out.getText(), size_t(out.length() - 1));
        out.reset();
        out.append(s.c_str());
    }
}

} // namespace

// --- EditInputTable ---

EditInputTable::EditInputTable(int columns, int x, int y, int w, int h, EditAddOnsWindow* o)
    : BHTable(columns, x, y, w, h), owner(o), tick(0, 0, 16, 16, 0, "Select Unselect Experiment", nullptr)
{
    const char* titles[3] = {"Tag", "Description", "On / Off"};
    const float shares[3] = {0.2f, 0.7f, 0.105f};
    for (int c = 0; c < columns && c < 3; ++c) {
        SetHeaderTitle(short(c), titles[c]);
        widths[size_t(c)] = shares[c];
    }
    selectionmode = 0;
    SetIsTransparent(0);
}

int EditInputTable::CheckClickOnTable(int px, int py, unsigned long* line)
{
    // The base class goes first because it moves the selection, so that selected below is the line
    // just clicked.
    const int r = BHTable::CheckClickOnTable(px, py, line);
    // Only the On / Off column changes a tick. A double click counts as well, so quick repeated
    // clicks go on toggling.
    if ((r == kTableSelection || r == kTableDoubleClick) && GetClickedCol(px) == 2) {
        auto& list = owner->CurrentList();
        if (selected >= 0 && size_t(selected) < list.size()) {
            list[size_t(selected)].ticked = !list[size_t(selected)].ticked;
            // SetOKButton compares descriptors and knows nothing of the ticks, so the strings in
            // the copy must be rebuilt before it is called.
            owner->ComputeAddOnInputString();
            owner->SetOKButton();
        }
    }
    return r;
}

void EditInputTable::DrawOneLine(int line, int x1, int y1, int x2, int y2)
{
    // With Has Input off the lines are left out, even if the table is asked to draw.
    if (!owner->InputShown())
        return;
    const auto& list = owner->CurrentList();
    if (line < 0 || size_t(line) >= list.size())
        return;
    const auto& e = list[size_t(line)];
    const unsigned back = addonlineback(line, selected);
    float left = float(x1);
    for (int c = 0; c < columns; ++c) {
        const float cw = widths[size_t(c)] * float(x2 - x1 - 1);
        // A cell's right edge is computed like the next cell's left edge, so the cells meet
        // without a gap.
        const int cx = int(left), cr = int(left + cw);
        left += cw;
        addoncell(cx, y1, cr, y2, back);
        setcolor(0x000000);
        if (c == 0) {
            views::drawbold(cx + 2, y1 + 3, e.keyword.c_str());
        } else if (c == 1) {
            views::drawtext(cx + 2, y1 + 3, e.label.c_str());
        } else if (c == 2) {
            // One check box serves all lines: it is given the state and place of each line just
            // before it is painted. Its own state is therefore that of the last line drawn, and
            // the real tick is in the list.
            tick.state = e.ticked;
            // Centres the box, 16 wide, in the cell: in a cell 48 wide it starts 16 from the left.
            tick.x = cx + (int(cw) - 16) / 2;
            tick.y = y1 - 2;
            tick.Paint();
        }
    }
}

// --- EditAddOnsWindow ---

EditAddOnsWindow::EditAddOnsWindow(const char* title, int w, int h, OneAddOn* s, AddOnsWindow* o)
    : GADialogWindow(title, w, h, kAddOnEditorHelp), stored(s), copy(std::make_unique<OneAddOn>(*s)), owner(o),
      applybutton(w - 70, h - 24, 50, 16, ButtonStyle::disabled, "Apply the changes", "Apply"),
      closebutton(w - 130, h - 24, 50, 16, ButtonStyle::normal, "Close the dialog (ESC)", "Close"),
      helpbutton(10, h - 24, 50, 16, ButtonStyle::normal, "Show Help", "Help"),
      cmdbutton((w - 200) / 2, 230, 200, 16, ButtonStyle::normal, "Copy Command into the clipboard",
                "Command to Clipboard")
{
    tabs = std::make_unique<BHTabControl>(char(device), 3, 0, 0, w, 24);
    tabs->SetTabName(0, "Definition");
    tabs->SetTabName(1, "Input");
    tabs->SetTabName(2, "Output");
    // The dialog draws the strip inside its own drawing blocks and shows it.
    tabs->selectdevice = 0;
    tabs->repaintafter = 0;

    javabox = std::make_unique<BHCheckBox>(20, 154, 16, 16, copy->Java ? 1 : 0, "External Program is Java (.class,.jar)",
                                           "External Program is Java (.class,.jar)");
    forcebox = std::make_unique<BHCheckBox>(250, 154, 16, 16, copy->ForceUserDir ? 1 : 0, "Force User Dir",
                                            "Force User Dir");
    // A text that is null or empty leaves its field as it was created.
    for (int f = 0; f < kFields; ++f) {
        fields[f] = std::make_unique<BHEditFieldJust>(140, kFieldY[f], w - 150, 18, "Type a value");
        fields[f]->focusable = 1;
        if (const char* t = fieldtext(*copy, f); isset(t))
            fields[f]->SetText(t);
    }
    // Must follow the filling of the fields, because it records what each one really holds.
    // FillDuplicate needs that record to tell an edited field from an untouched one.
    RememberFields();
    hasinputbox = std::make_unique<BHCheckBox>(10, 35, 16, 16, copy->hasinput ? 1 : 0, "Has Input",
                                               "External Program needs input.");
    for (int i = 0; i < 2; ++i) {
        inputboxes[i] = std::make_unique<BHCheckBox>(kInputX[i], 55, 16, 16, 0, "Type", kInputLabels[i]);
        inputboxes[i]->choicelook = 1;
    }
    hasoutputbox = std::make_unique<BHCheckBox>(10, 35, 16, 16, copy->hasoutput ? 1 : 0, "Has Output",
                                                "External Program generates output.");
    for (int i = 0; i < 5; ++i) {
        outputboxes[i] = std::make_unique<BHCheckBox>(20, 55 + 20 * i, 16, 16, 0, "Type", kOutputLabels[i]);
        outputboxes[i]->choicelook = 1;
    }
    table = std::make_unique<EditInputTable>(3, 10, 80, w - 20, h - 130, this);

    // SetFocus touches every field, so all of them must exist by now. It also sets focus, which
    // EnableJava reads further down.
    SetFocus(Description);
    for (const Keyword& k : kClustering)
        AddOneCLInput(k.keyword, k.label);
    for (const Keyword& k : kClassMarking)
        AddOneCMInput(k.keyword, k.label);
    // Painting is off in both calls, as the whole dialog is painted later.
    SetSelectedOutput(copy->outputtype, 0);
    SetSelectedInput(copy->inputtype, 0);
    PrepareTabInput();
    PrepareTabOutput();
    EnableJava();
    SetOKButton();
    // The lists have to be filled and inputtype known before the lines can be counted.
    table->SetNofLines(int(CurrentList().size()));
    // Sets the ticks from the copy's strings. This has to come before any click in the table,
    // since a rebuild writes the strings from the ticks alone.
    PrepareInputTables();
}

EditAddOnsWindow::~EditAddOnsWindow() = default;

void EditAddOnsWindow::AddOneCLInput(const char* keyword, const char* label)
{
    // An entry beyond kMaxInputs is dropped without a message.
    if (cllist.size() < size_t(kMaxInputs))
        cllist.push_back(InputEntry{keyword, label, 0});
}

void EditAddOnsWindow::AddOneCMInput(const char* keyword, const char* label)
{
    if (cmlist.size() < size_t(kMaxInputs))
        cmlist.push_back(InputEntry{keyword, label, 0});
}

std::vector<EditAddOnsWindow::InputEntry>& EditAddOnsWindow::CurrentList()
{
    // A type other than 1 gets the clustering list. The result is a reference, so a tick set
    // through it changes the list itself.
    return copy->inputtype == 1 ? cmlist : cllist;
}

bool EditAddOnsWindow::InputShown() const { return hasinputbox->state != 0; }

void EditAddOnsWindow::PrepareInputTables()
{
    const char* cl = copy->CLInputStr.getText() ? copy->CLInputStr.getText() : "";
    const char* cm = copy->CMInputStr.getText() ? copy->CMInputStr.getText() : "";
    for (auto& e : cllist)
        e.ticked = strstr(cl, e.keyword.c_str()) ? 1 : 0;
    for (auto& e : cmlist)
        e.ticked = strstr(cm, e.keyword.c_str()) ? 1 : 0;
}

void EditAddOnsWindow::ComputeAddOnInputString()
{
    // Both strings are rebuilt whichever context is chosen, so the ticks of the other one are kept
    // when the user switches.
    rebuild(copy->CLInputStr, cllist);
    rebuild(copy->CMInputStr, cmlist);
}

// The objects are compared instead of keeping a changed flag, so a box set back to its old state
// turns Apply off again.
void EditAddOnsWindow::SetOKButton() { applybutton.style = enabledstyle(!(*copy == *stored)); }

void EditAddOnsWindow::SetSelectedInput(int type, char paint)
{
    // Switches on the box whose index equals type and the other off, so a type that is neither 0
    // nor 1 leaves both off. Callers that repaint the dialog anyway pass 0 for paint.
    for (int i = 0; i < 2; ++i) {
        inputboxes[i]->state = i == type ? 1 : 0;
        if (paint)
            inputboxes[i]->Paint();
    }
}

void EditAddOnsWindow::SetSelectedOutput(int type, char paint)
{
    for (int i = 0; i < 5; ++i) {
        outputboxes[i]->state = i == type ? 1 : 0;
        if (paint)
            outputboxes[i]->Paint();
    }
}

void EditAddOnsWindow::PrepareTabInput()
{
    // Only the boxes are disabled. The chosen type stays in the copy and is there again when Has
    // Input is ticked once more.
    for (auto& b : inputboxes)
        b->enabled = hasinputbox->state ? 1 : 0;
}

void EditAddOnsWindow::PrepareTabOutput()
{
    for (auto& b : outputboxes)
        b->enabled = hasoutputbox->state ? 1 : 0;
}

void EditAddOnsWindow::EnableJava()
{
    // The Java fields and Force User Dir depend on the Java box, so this must run whenever that
    // box changes. Their contents are not cleared.
    const char on = javabox->state ? 1 : 0;
    forcebox->enabled = on;
    fields[ClassPath]->enabled = on;
    fields[JavaParameters]->enabled = on;
    // The focus never stays in a field that cannot take keys.
    if (!on && focus >= ClassPath)
        SetFocus(Description);
}

// ClassPath is the first of the Java fields, so its index is also the number of fields before it:
// 4 without Java, 6 with it. New fields that do not depend on Java must therefore come before
// ClassPath.
int EditAddOnsWindow::FieldCount() const { return javabox->state ? kFields : ClassPath; }

void EditAddOnsWindow::FillDuplicate()
{
    copy->Java = javabox->state ? 1 : 0;
    // Runs over all fields, even the disabled ones, so the Java texts are not lost when the Java
    // box is unticked.
    for (int f = 0; f < kFields; ++f) {
        const char* t = fields[f]->text;
        // A field as it was filled keeps the copy's whole text (a field holds
        // only so much); an empty one leaves the text absent. A value is one
        // line: a pasted line break ends it, as the descriptor file does.
        if (shown[f] == t) {
            // This also serves a field that was edited and then typed back to its first content:
            // the full text returns, not the part that fitted into the field.
            OneAddOn::settext(fieldtext(*copy, f), fullset[f] ? full[f].c_str() : nullptr);
            continue;
        }
        const std::string line(t, strcspn(t, "\r\n"));
        OneAddOn::settext(fieldtext(*copy, f), line.empty() ? nullptr : line.c_str());
    }
    // An add-on needs an executable to be valid, so clearing that field takes the mark away.
    copy->valid = isset(copy->Executable) ? 1 : 0;
}

void EditAddOnsWindow::RememberFields()
{
    // shown is the text as the field holds it, full the text of the copy, and fullset tells an
    // absent text from an empty one, which full alone could not. All three must be renewed
    // together.
    for (int f = 0; f < kFields; ++f) {
        shown[f] = fields[f]->text;
        const char* t = fieldtext(*copy, f);
        fullset[f] = t ? 1 : 0;
        full[f] = t ? t : "";
    }
}

void EditAddOnsWindow::SetFocus(int field)
{
    // A field out of range leaves the focus where it was. Otherwise exactly one field has it
    // afterwards, and focus names the same one.
    if (field < 0 || field >= kFields)
        return;
    for (int f = 0; f < kFields; ++f)
        fields[f]->focused = f == field ? 1 : 0;
    focus = field;
    fields[field]->SelectAll();
}

bool EditAddOnsWindow::ApplyChanges(char apply)
{
    if (apply != 1)
        return false;
    // The editor can work without a launcher. There is then no registry, and an empty context is
    // used below.
    ExtAddOns* registry = owner ? owner->registry : nullptr;
    // The registry's descriptor takes the copy in place: the launcher's line
    // and the last launch keep pointing at it.
    *stored = *copy;
    const bool written = stored->SaveIt() == 0;
    // A written file holds the section: valid is what the reader would find.
    if (written)
        stored->loaded = 1;
    stored->valid = (written || stored->valid) && isset(stored->Executable) ? 1 : 0;
    stored->ComputeIsOk4Context(registry ? registry->context.getText() : "");
    // These flags were worked out on stored. Taking them back into the copy keeps them from
    // counting as a difference in SetOKButton.
    copy->valid = stored->valid, copy->loaded = stored->loaded, copy->usable = stored->usable;
    // The applied texts become the new starting point against which FillDuplicate compares the
    // fields.
    RememberFields();
    SetOKButton();
    Paint(1);
    return true;
}

// --- painting ---

void EditAddOnsWindow::PaintDefinition()
{
    javabox->Paint();
    forcebox->Paint();
    cmdbutton.Paint();
    setcolor(0x000000);
    for (const Label& l : kLabels)
        views::drawtext(l.x, l.y, l.text);
    for (auto& f : fields)
        f->Paint();
    // The colour box. MouseDown tests for a click one pixel inside these edges, from 141 to 157
    // and from 135 to 151, so the two places must be changed together.
    views::framedbar(140, 134, 158, 152, 0x000000, unsigned(copy->Color));
    bar3d(140, 134, 158, 152);
}

void EditAddOnsWindow::PaintInput()
{
    hasinputbox->Paint();
    for (auto& b : inputboxes)
        b->Paint();
    // The table takes no part while Has Input is off, and the key and mouse handlers make the same
    // test.
    if (InputShown())
        table->Paint();
}

void EditAddOnsWindow::PaintOutput()
{
    hasoutputbox->Paint();
    for (auto& b : outputboxes)
        b->Paint();
}

void EditAddOnsWindow::Paint(char)
{
    BeginDraw();
    MyDrawPlacard(0, 24, width, height - 36, 0);
    MyDrawPlacard(0, height - 36, width, height, 1);
    for (BHButton* b : {&applybutton, &closebutton, &helpbutton})
        b->Paint();
    tabs->pending = 1;
    tabs->Paint(1);
    // Only the current tab is painted, over the placard that has just covered the previous one.
    switch (Tab()) {
    case 0: PaintDefinition(); break;
    case 1: PaintInput(); break;
    default: PaintOutput(); break;
    }
    EndDraw();
    Repaint();
}

// Lays everything out once for the size the window starts with, and paints it.
void EditAddOnsWindow::FormCreate() { Resize(width, height, 0); }

void EditAddOnsWindow::Resize(int w, int h, char)
{
    helpbutton.SetPositionAndSize(10, h - 24, 50, 16);
    applybutton.SetPositionAndSize(w - 70, h - 24, 50, 16);
    closebutton.SetPositionAndSize(w - 130, h - 24, 50, 16);
    cmdbutton.SetPositionAndSize((w - 200) / 2, 230, 200, 16);
    tabs->Resize(w, 24);
    // Only the width follows the window: 140 on the left and 10 on the right stay free, so a
    // window 500 wide has fields of 350.
    for (int f = 0; f < kFields; ++f)
        fields[f]->w = w - 150;
    // The table starts at 80 and leaves 50 below it. In a window 300 high it is 170 high and ends
    // at 250, above the button strip that begins at 264.
    table->Resize(10, 80, w - 20, h - 130);
    Paint(1);
}

void EditAddOnsWindow::SpendTime()
{
    // Only the first tab has edit fields, so the others have nothing to do here.
    if (Tab() != 0)
        return;
    BeginDraw();
    bool changed = false;
    // Every field gets its turn, even after one has reported a change, and the window is shown
    // again at most once.
    for (auto& f : fields)
        if (f->SpendTime())
            changed = true;
    EndDraw();
    if (changed)
        Repaint();
}

// --- events ---

void EditAddOnsWindow::KeyDown(char key, int modifiers, int x, int y)
{
    // Return means Apply on every tab and is used up even when there is nothing to apply, so no
    // field or table gets it.
    if (key == KEYRETURN) {
        if (applybutton.style != ButtonStyle::disabled)
            ApplyChanges(1);
        return;
    }
    if (Tab() == 0) {
        if (key == KEYTAB) {
            const int n = FieldCount();
            const int at = focus < n ? focus : 0;
            // Any modifier goes backwards. Without Java n is 4: from field 3 forwards gives 4 % 4
            // = 0, and from field 0 backwards gives 3 % 4 = 3. Adding n first keeps the value from
            // becoming negative.
            SetFocus(modifiers ? (at + n - 1) % n : (at + 1) % n);
            Paint(1);
            return;
        }
        BeginDraw();
        bool used = false;
        for (auto& f : fields)
            if (f->HandleKeyDown(key, char(modifiers), x, y))
                used = true;
        EndDraw();
        if (used) {
            // The typed text must be in the copy before SetOKButton compares it with stored.
            FillDuplicate();
            SetOKButton();
            Paint(1);
        }
        return;
    }
    if (Tab() == 1 && InputShown()) {
        BeginDraw();
        const char used = table->HandleKeyDown(key, char(modifiers), x, y);
        EndDraw();
        if (used)
            Paint(1);
    }
}

const char* EditAddOnsWindow::MouseHint(int x, int y)
{
    return ButtonHint({&applybutton, &closebutton, &helpbutton}, x, y);
}

void EditAddOnsWindow::CommandToClipboard()
{
    ExtAddOns* registry = owner ? owner->registry : nullptr;
    if (!registry)
        return;
    // The command is built from the copy, so changes not yet applied are included. The result is
    // left in the registry's cmdline, which this overwrites.
    switch (registry->CreateCmdLine(copy.get())) {
    case 0: {
        const std::string command = registry->cmdline.getText() ? registry->cmdline.getText() : "";
        txt2clipboard(command.c_str());
        message(-1, "CMD:%s", command.c_str());
        return;
    }
    case 1: message(-1, "There is no command: the program has no executable."); return;
    default:
        message(-1, "A quote is left open in the parameters of %s.", copy->filename ? copy->filename : "this program");
        return;
    }
}

void EditAddOnsWindow::MouseDown(int x, int y, int, int)
{
    BeginDraw();
    if (ButtonPressed(applybutton, x, y)) {
        ApplyChanges(1);
        return;
    }
    if (ButtonPressed(closebutton, x, y)) {
        ApplyChanges(0);
        CloseDialog(0);
        return;
    }
    if (HelpPressed(helpbutton, x, y, kAddOnEditorHelp))
        return;
    const int before = Tab();
    // A result of 2 ends the handling here, so a click on the strip does not reach the controls of
    // a tab. Only a real change of tab needs painting.
    if (tabs->ProcessClick(x, y) == 2) {
        EndDraw();
        if (Tab() != before)
            Paint(1);
        return;
    }
    switch (Tab()) {
    case 0: {
        if (x >= 141 && x <= 157 && y >= 135 && y <= 151) {
            // The drawing block is closed before the colour dialog runs, and Paint opens a new one
            // afterwards.
            EndDraw();
            uint32_t chosen = 0;
            // The choice goes to a separate variable, so the copy keeps its colour when the dialog
            // is cancelled.
            if (Ask4Color(uint32_t(copy->Color), &chosen)) {
                copy->Color = int32_t(chosen);
                SetOKButton();
            }
            Paint(1);
            return;
        }
        if (ButtonPressed(cmdbutton, x, y)) {
            CommandToClipboard();
            return;
        }
        if (forcebox->ProcessClick(x, y)) {
            copy->ForceUserDir = forcebox->state ? 1 : 0;
        } else if (javabox->ProcessClick(x, y)) {
            copy->Java = javabox->state ? 1 : 0;
            EnableJava();
        } else {
            for (int f = 0; f < kFields; ++f) {
                // The first field that takes the focus ends the search, and SetFocus takes it away
                // from the others.
                if (fields[f]->ProcessFocus(x, y)) {
                    SetFocus(f);
                    break;
                }
                if (fields[f]->ProcessClick(x, y))
                    break;
            }
        }
        break;
    }
    case 1:
        if (hasinputbox->ProcessClick(x, y)) {
            copy->hasinput = hasinputbox->state ? 1 : 0;
            // Has Input decides whether the two type boxes can be used, so they are updated at
            // once.
            PrepareTabInput();
            break;
        }
        // The second box is asked only if the first did not take the click, and -1 means that
        // neither did.
        if (const int type = inputboxes[0]->ProcessClick(x, y) ? 0 : inputboxes[1]->ProcessClick(x, y) ? 1 : -1;
            type >= 0) {
            // Sets both boxes anew, so a click on the one already chosen does not leave the pair
            // without a choice.
            SetSelectedInput(type, 0);
            copy->inputtype = type;
            // The other list is current from here on, so the table must be told its number of
            // lines.
            table->SetNofLines(int(CurrentList().size()));
        } else if (InputShown()) {
            unsigned long line = 0;
            // The table's own version of this call changes the tick and brings the copy's string
            // up to date.
            table->CheckClickOnTable(x, y, &line);
        }
        break;
    default:
        if (hasoutputbox->ProcessClick(x, y)) {
            copy->hasoutput = hasoutputbox->state ? 1 : 0;
            PrepareTabOutput();
        } else {
            for (int i = 0; i < 5; ++i)
                if (outputboxes[i]->ProcessClick(x, y)) {
                    // As with the input types, all five boxes are set again so that just the
                    // clicked one is on.
                    SetSelectedOutput(i, 0);
                    copy->outputtype = i;
                    break;
                }
        }
        break;
    }
    // Shared end of the branches that left the switch by break. The copy is up to date by now, so
    // Apply can be set before it is painted.
    EndDraw();
    SetOKButton();
    Paint(1);
}

char EditAddOnsWindow::MouseOk4Drag(int x, int y, int)
{
    if (Tab() == 1 && InputShown())
        return table->OkDrag(x, y);
    if (Tab() == 0)
        for (auto& f : fields)
            if (f->OkDrag(x, y))
                return 1;
    // No drag can start on the Output tab, nor on the Input tab while its table is hidden.
    return 0;
}

void EditAddOnsWindow::MouseDrag(int x0, int y0, int x, int y)
{
    BeginDraw();
    bool used = false;
    if (Tab() == 1 && InputShown())
        used = table->ProcessDrag(x0, y0, x, y);
    else if (Tab() == 0)
        for (auto& f : fields)
            used = f->ProcessDrag(x0, y0, x, y) || used;
    EndDraw();
    if (used)
        Paint(1);
}

void EditAddOnsWindow::MouseDrop(int x0, int y0, int x, int y)
{
    BeginDraw();
    if (Tab() == 1 && InputShown())
        table->ProcessDrop(x0, y0, x, y);
    else if (Tab() == 0)
        for (auto& f : fields)
            f->ProcessDrop(x0, y0, x, y);
    EndDraw();
    // A drop ends the drag, so the dialog is painted whether or not anything took it.
    Paint(1);
}

void EditAddOnsWindow::MouseWheel(int x, int y, int delta)
{
    // The wheel moves only the input table, and only when it is shown and has the focus at this
    // point.
    if (Tab() != 1 || !InputShown() || !table->HasFocus(x, y))
        return;
    BeginDraw();
    table->HandWheelDelta(delta);
    EndDraw();
    Paint(1);
}
