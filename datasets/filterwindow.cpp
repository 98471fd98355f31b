/*
 * Lets the user build a chain of filter steps for one dataset, run it and save the genes that are
 * left. FilterDataset owns the pipeline, the table of built-in kinds, the table of saved scenarios
 * and the view that draws the steps. A change to the steps goes through InvalidateSteps, which
 * blocks saving until Preview has run the pipeline again. The step view has one set of Up, Down,
 * Remove and Edit buttons, moved onto each step for painting and again for click tests, so both
 * must use the same geometry. Smaller dialogs list genes, name scenarios and edit gene lists;
 * RunFilterDataset opens the main window and reports whether something was saved.
 */
#include "datasets/filterwindow.h"

#include "datasets/chipdb.h"
#include "datasets/savechoice.h"
#include "engine/callbacks.h"
#include "engine/appendwatch.h"
#include "engine/keys.h"
#include "engine/report.h"
#include "engine/shellhost.h"
#include "engine/typednumber.h"
#include "graphics/clipscope.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

void fill(int x1, int y1, int x2, int y2, unsigned pen, unsigned colour)
{
    setcolor(pen);
    setfillstyle(0, colour);
    bar(x1, y1, x2, y2);
}

// A null string sets the colour and draws nothing, so callers may pass optional texts such as a
// field left null.
void text(int x, int y, const char* s, unsigned colour = 0)
{
    setcolor(colour);
    if (s)
        macApp->SecDrawString(s, x, y);
}

// The text is drawn twice, the second time one pixel to the right, so it takes one pixel more than
// the plain text.
void bold(int x, int y, const char* s, unsigned colour = 0)
{
    text(x, y, s, colour);
    text(x + 1, y, s, colour);
}

// The program's table line: selected, marked, or alternating grey; ink out.
unsigned linecolour(const BHTable& t, int line, unsigned selectedcolour, unsigned& ink)
{
    ink = 0;
    // Selection wins over a mark: a line that is both gets the selection colour. A line number
    // beyond lineflags counts as unmarked, so the flags may be shorter than the table.
    if (line == t.selected) {
        ink = 0xFFFFFF;
        return selectedcolour;
    }
    if (line >= 0 && size_t(line) < t.lineflags.size() && t.lineflags[size_t(line)]) {
        ink = 0xFFFFFF;
        return 0xA08080;
    }
    return line % 2 == 0 ? 0xF0F0F0 : 0xE0E0E0;
}

// Cell c of a line from x1 to x2: its left and right edges.
void cellspan(const BHTable& t, int c, int x1, int x2, int& left, int& right)
{
    float l = float(x1);
    for (int i = 0; i < c; ++i)
        l += t.widths[size_t(i)] * float(x2 - x1 - 1);
    left = int(l);
    right = int(l + t.widths[size_t(c)] * float(x2 - x1 - 1));
}

// Draws the cells of a table line: texts[c] per column, column 0 filled with first colour (if any).
void drawcells(const BHTable& t, int line, int x1, int y1, int x2, int y2, unsigned selectedcolour,
               const std::vector<std::string>& texts, const unsigned* firstcolour)
{
    unsigned ink;
    const unsigned back = linecolour(t, line, selectedcolour, ink);
    for (int c = 0; c < t.columns; ++c) {
        int l, r;
        cellspan(t, c, x1, x2, l, r);
        fill(l, y1, r, y2, back, back);
        // The separator is drawn with ::line because the parameter named line hides the graphics
        // function here.
        setcolor(0xB0B0B0);
        ::line(l, y1, l, y2);
        // The conditional makes a temporary string, a copy of the cell or an empty one, and
        // binding it to the reference keeps it alive to the end of the iteration. A row with fewer
        // texts than columns gets blank cells.
        const std::string& s = size_t(c) < texts.size() ? texts[size_t(c)] : std::string();
        // The clip lives until the end of the iteration and keeps a long text from running into
        // the next column.
        ClipScope clip(l, y1, r, y2);
        if (c == 0 && firstcolour) {
            // The fill starts one pixel in so that the separator line at l stays visible.
            fill(l + 1, y1, r, y2, *firstcolour, *firstcolour);
            outtextxyshaded(l + 2, y1 + 3, s.c_str(), 0);
        } else {
            text(l + 2, y1 + 3, s.c_str(), ink);
        }
    }
}

// The result ends in a slash, so a file name can be put straight behind it: "a/b/c.csv" gives
// "a/b/", "/c.csv" gives "/", and a bare "c.csv" gives "./".
std::string folderof(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

} // namespace

// --- the two tables ---

BHFilterTable::BHFilterTable(FilterDataset* o, int x, int y, int w, int h) : BHTable(2, x, y, w, h), owner(o)
{
    SetHeaderTitle(0, "Name");
    SetHeaderTitle(1, "Description");
    widths = {0.2f, 0.805f};
    selectionmode = 0;
    SetCanSort(0);
    SetIsTransparent(0);
}

// The name column is fitted after the base class has taken the new size, using the widest kind
// name in bold. Kinds without a name are skipped.
void BHFilterTable::Resize(int x_, int y_, int w_, int h_)
{
    BHTable::Resize(x_, y_, w_, h_);
    int widest = 0;
    for (int k = 0; k < owner->pipeline.nbrkinds; ++k)
        if (const FilterClass* kind = owner->pipeline.kinds[k].get(); kind && kind->name)
            widest = std::max(widest, boldwidth(kind->name));
    // The shaded name starts 2 pixels in; its halo takes one more on each side.
    WidenColumn(0, widest + 6, 1);
}

void BHFilterTable::DrawOneLine(int line, int x1, int y1, int x2, int y2)
{
    if (line < 0 || line >= owner->pipeline.nbrkinds)
        return;
    // Name and description may be null, and a std::string cannot be built from a null pointer,
    // hence the empty strings.
    const FilterClass& k = *owner->pipeline.kinds[line];
    drawcells(*this, line, x1, y1, x2, y2, 0x007F00, {k.name ? k.name : "", k.description ? k.description : ""},
              &k.colour);
}

// The arguments are not used: the step added is the kind on the selected line. The buttons follow
// the view because a new step changes which of them are enabled.
int BHFilterTable::DoubleClick(int, int)
{
    owner->AddOneFilterStep();
    owner->BeginDraw();
    owner->view->Paint(1);
    owner->SetButtonEnabled(1);
    owner->EndDraw();
    return 1;
}

BHUserFilterTable::BHUserFilterTable(FilterDataset* o, int x, int y, int w, int h)
    : BHTable(3, x, y, w, h), owner(o)
{
    SetHeaderTitle(0, "Name");
    SetHeaderTitle(1, "Description");
    SetHeaderTitle(2, "Steps");
    widths = {0.2f, 0.705f, 0.105f};
    selectionmode = 0;
    SetCanSort(0);
    SetIsTransparent(0);
}

void BHUserFilterTable::DrawOneLine(int line, int x1, int y1, int x2, int y2)
{
    // The lister may not exist yet and may have no scenario for this line; in both cases the line
    // stays undrawn.
    const FilterDirProjectMember* m = owner->lister ? owner->lister->Scenario(line) : nullptr;
    if (!m)
        return;
    drawcells(*this, line, x1, y1, x2, y2, 0x007F00, {m->filtername, m->description, std::to_string(m->steps)},
              &m->colour);
}

int BHUserFilterTable::DoubleClick(int, int)
{
    owner->AddOneFilterUser();
    owner->BeginDraw();
    owner->view->Paint(1);
    owner->SetButtonEnabled(1);
    owner->EndDraw();
    return 1;
}

// --- the pipeline view ---

KSFilterView::KSFilterView(int x, int y, int w, int h, FilterDataset* o) : BHView(x, y, w, h), owner(o) {}

// The stem of the first arrow is 21 pixels high and the others 31: the first starts at the dataset
// box, while a later one has to reach from the lower edge of the step above. The head ends 30
// pixels below ay, where the next box begins.
void KSFilterView::DrawArrowPart(int ax, int ay, const char* label, unsigned colour, char first)
{
    fill(ax - 1, ay, ax + 2, ay + (first ? 21 : 31), colour, colour);
    if (label && *label)
        text(ax + 10, ay + 12, label);
    drawvertarrow(ax, ay + 30, ax, ay + 20, 11, colour);
}

// Paints the 60 pixel high box of step i with its left edge taken from bx and its top at by. The
// shared buttons are moved here, painted and left behind, so after a full paint they sit on the
// last step drawn. ProcessInsideClick therefore places them again with the same offsets before it
// tests a click.
void KSFilterView::PaintStep(int i, int bx, int by)
{
    FilterDataset& o = *owner;
    const FilterClass& k = *o.pipeline.steps[i]->kind;
    const int right = x + 240;
    fill(bx + 10, by + 16, right, by + 60, 0, 0xB0B0B0);
    fill(bx + 10, by, right, by + 17, 0, k.colour);
    bar3d(bx + 10, by, right, by + 17);
    outtextxyshaded(bx + 13, by + 4, k.name ? k.name : "", 0);
    o.upbutton.SetPositionAndSize(bx + 15, by + 20, 50, 16);
    // The first step cannot go up and the last cannot go down; with a single step both buttons are
    // disabled.
    o.upbutton.style = i == 0 ? ButtonStyle::disabled : ButtonStyle::normal;
    o.upbutton.Paint();
    o.downbutton.SetPositionAndSize(bx + 15, by + 40, 50, 16);
    o.downbutton.style = i + 1 == o.pipeline.nbrsteps ? ButtonStyle::disabled : ButtonStyle::normal;
    o.downbutton.Paint();
    o.removebutton.SetPositionAndSize(bx + 72, by + 20, 55, 16);
    o.removebutton.Paint();
    // Kinds without a parameter end here with no Edit button. Gene-list and pattern kinds must
    // have hasparameter set too, or neither their button nor their text would show.
    if (!k.hasparameter)
        return;
    o.editbutton.SetPositionAndSize(bx + 72, by + 40, 55, 16);
    o.editbutton.Paint();
    char value[64] = "";
    const char* label = nullptr;
    const float p = k.param0;
    // The parameter as the fields show it: its value, whatever its scale.
    const auto shown = [&value](float v, int decimals) {
        snprintf(value, sizeof value, "%s", shownfloat(v, decimals).c_str());
    };
    // In these cases the comma runs two expressions in turn: the label is set, then the value is
    // written into the buffer. The two counts, REJE and SIGN, are shown as whole numbers, so 2.0
    // reads "2".
    switch (k.id) {
    case FilterId("FRNA"): label = "Replace NA by", shown(p, 1); break;
    case FilterId("FRVA"): label = "Value to replace", shown(p, 1); break;
    case FilterId("FLOW"):
    case FilterId("FHIG"):
    case FilterId("RLOW"):
    case FilterId("RHIG"): label = "Threshold", shown(p, -1); break;
    case FilterId("ADDI"): label = "Value to add", shown(p, 2); break;
    case FilterId("MULT"): label = "Multiply by", shown(p, 2); break;
    case FilterId("REJE"): label = "Max NAs", snprintf(value, sizeof value, "%d", int(p)); break;
    case FilterId("FOLA"): label = "Fold Change", shown(p, -1); break;
    case FilterId("FOLR"): label = "Fold Change", shown(p, 2); break;
    case FilterId("SIGN"): label = "Sign changes", snprintf(value, sizeof value, "%d", int(p)); break;
    default: break;
    }
    if (k.IsGeneList()) {
        // A list that was never given is reported in red (255 is red in 0x00BBGGRR) and ends the
        // painting of this box.
        if (!k.text) {
            bold(bx + 130, by + 23, "No gene list", 255);
            return;
        }
        label = "Number of genes";
        // genecount stays negative until the step has run, so the number of genes is not known
        // before a preview.
        if (k.genecount < 0)
            snprintf(value, sizeof value, "N/A");
        else
            snprintf(value, sizeof value, "%d", k.genecount);
    }
    if (k.IsText()) {
        if (!k.text) {
            bold(bx + 130, by + 23, "No string pattern", 255);
            return;
        }
        bold(bx + 130, by + 23, "String Pattern");
        // A pattern can be longer than the box is wide; the clip cuts it at the right edge.
        ClipScope clip(bx + 130, by, right, by + 60);
        text(bx + 130, by + 43, k.text->length() > 0 ? k.text->getText() : "N/A");
        return;
    }
    if (label) {
        bold(bx + 130, by + 23, label);
        text(bx + 130, by + 43, value);
    }
}

// The drawing is a column: the dataset box, then 90 pixels for each step (a 30 pixel arrow and a
// 60 pixel box), then a last arrow and the box of genes left. Arrow i starts at y0 + 58 + 90 * i
// and box i at y0 + 88 + 90 * i, so step 2 has its arrow at y0 + 238 and its box at y0 + 268.
void KSFilterView::PaintComponent(int, int, int, int, int, int scrollY, char)
{
    FilterDataset& o = *owner;
    FilterPipeline& p = o.pipeline;
    // y0 is where the top of the whole drawing lies on screen; it moves above the view as the user
    // scrolls down.
    const int y0 = y - scrollY;
    const int bottom = y + height;
    ClipScope clip(x + 1, y + 1, x + width - 1, y + height - 1);
    fill(x + 1, y + 1, x + width, y + height, 0xFFFFFF, 0xFFFFFF);
    fill(x + 20, y0 + 5, x + 240, y0 + 58, 0x308080, 0xC0FFFF);
    bold(x + 25, y0 + 11, "Name");
    bold(x + 25, y0 + 27, "Genes");
    bold(x + 25, y0 + 43, "Experiments");
    {
        ClipScope inner(x + 105, y0 + 5, x + 239, y0 + 58);
        text(x + 105, y0 + 11, p.datasetname.c_str());
    }
    char buffer[64];
    // The dataset is read by the first preview, so before that its size cannot be shown.
    if (p.view) {
        snprintf(buffer, sizeof buffer, "%d", p.view->nbrgenes);
        text(x + 105, y0 + 27, buffer);
        snprintf(buffer, sizeof buffer, "%d", p.view->Experiments());
        text(x + 105, y0 + 43, buffer);
    } else {
        text(x + 105, y0 + 27, "Click on preview");
        text(x + 105, y0 + 43, "Click on preview");
    }
    // The first arrow: genes out before any step, those without any value.
    auto firstarrow = [&]() -> std::string {
        if (!p.view)
            return "N/A";
        if (p.view->nbremptygenes > 0)
            return std::to_string(p.view->nbremptygenes) + " rejected";
        return {};
    };
    // The count for the arrow below step i. A negative count means the step has no current run and
    // gives "N/A"; zero gives no label, 1 gives "1 rejected gene" and 5 gives "5 rejected genes".
    auto steparrow = [&](int i) -> std::string {
        const int r = p.steps[i]->rejected;
        if (r < 0)
            return "N/A";
        return r == 0 ? std::string() : std::to_string(r) + (r == 1 ? " rejected gene" : " rejected genes");
    };
    const int n = p.nbrsteps;
    bool reachedall = true;
    for (int i = 0; i < n; ++i) {
        const int ay = y0 + 58 + 90 * i;
        // Steps are drawn from top to bottom, so once an arrow starts below the view nothing after
        // it can be visible, the closing box included.
        if (ay > bottom) {
            reachedall = false;
            break;
        }
        // The arrow leading into step i carries the result of step i - 1, as the genes are lost
        // between the two; the arrow into step 0 shows the genes without values.
        if (ay + 30 >= y)
            DrawArrowPart(x + 100, ay, (i == 0 ? firstarrow() : steparrow(i - 1)).c_str(), 0xB0B0B0, i == 0);
        const int by = y0 + 88 + 90 * i;
        if (by + 60 >= y)
            PaintStep(i, x, by);
    }
    if (reachedall) {
        // After the loop the last arrow has the same role: it shows what the last step rejected
        // or, with no steps at all, the genes without values.
        const int ay = y0 + 58 + 90 * n;
        DrawArrowPart(x + 100, ay, (n == 0 ? firstarrow() : steparrow(n - 1)).c_str(), 0xB0B0B0, n == 0);
        const int top = y0 + 88 + 90 * n;
        // The closing box is green while the counts belong to the present steps and red once the
        // steps have changed since the last preview.
        const bool current = p.Current();
        fill(x + 20, top, x + 240, top + 40, current ? 0x007F00 : 0x00007F, current ? 0xC0FFC0 : 0xC0C0FF);
        bold(x + 25, top + 6, "Genes left");
        o.validbutton.SetPositionAndSize(x + 25, top + 21, 100, 16);
        o.rejectedbutton.SetPositionAndSize(x + 135, top + 21, 100, 16);
        o.validbutton.style = enabledstyle(current && p.Kept() > 0);
        // The order of the test matters: p.view may be null before the first preview and is read
        // here only after current has been found true. ProcessInsideClick relies on the two styles
        // set here to ignore clicks on disabled buttons.
        o.rejectedbutton.style = enabledstyle(current && p.view->nbrrejected > 0);
        if (current) {
            // Kept and rejected genes together, for example "950 (-50)".
            snprintf(buffer, sizeof buffer, "%d (-%d)", p.Kept(), p.view->nbrrejected);
            text(x + 105, top + 6, buffer);
        }
        o.validbutton.Paint();
        o.rejectedbutton.Paint();
    }
}

// Finds the button under the click by repeating the geometry of PaintComponent for each step.
// Returns 1 when a button acted and 0 when the click hit nothing.
int KSFilterView::ProcessInsideClick(int cx, int cy)
{
    FilterDataset& o = *owner;
    FilterPipeline& p = o.pipeline;
    int start = 0, scrolled = 0, shown = 0;
    // Without a vertical bar the offset stays 0, which means the view is not scrolled.
    if (vbar)
        vbar->GetViewProperties(&start, &scrolled, &shown);
    const int y0 = y - scrolled;
    ClipScope clip(x + 1, y + 1, x + width - 1, y + height - 1);
    for (int i = 0; i < p.nbrsteps; ++i) {
        const int b = y0 + 88 + 90 * i;
        o.upbutton.SetPositionAndSize(x + 15, b + 20, 50, 16);
        o.upbutton.style = i == 0 ? ButtonStyle::disabled : ButtonStyle::normal;
        o.downbutton.SetPositionAndSize(x + 15, b + 40, 50, 16);
        o.downbutton.style = i + 1 == p.nbrsteps ? ButtonStyle::disabled : ButtonStyle::normal;
        o.removebutton.SetPositionAndSize(x + 72, b + 20, 55, 16);
        o.editbutton.SetPositionAndSize(x + 72, b + 40, 55, 16);
        bool acted = false;
        // The button is tested only where the move is possible, so SwapSteps never gets an index
        // of -1 or one past the last step.
        if (i > 0 && o.upbutton.ProcessClick(cx, cy)) {
            p.SwapSteps(i - 1, i);
            acted = true;
        } else if (i + 1 < p.nbrsteps && o.downbutton.ProcessClick(cx, cy)) {
            p.SwapSteps(i, i + 1);
            acted = true;
        } else if (o.removebutton.ProcessClick(cx, cy)) {
            p.RemoveStep(i);
            acted = true;
        } else if (p.steps[i]->kind->hasparameter && o.editbutton.ProcessClick(cx, cy)) {
            // The editor opens a window of its own, so the drawing begun by the caller is ended
            // first and begun again afterwards, which leaves the caller's BeginDraw and EndDraw in
            // balance.
            o.EndDraw();
            p.steps[i]->kind->EditFilter();
            o.BeginDraw();
            acted = true;
        }
        if (acted) {
            // EditFilter returns 0 whatever the user did, so an edit counts as a change even if it
            // was cancelled. The steps are invalidated before painting because that also sets the
            // new height of the view.
            o.InvalidateSteps();
            Paint(1);
            o.savebutton.Paint();
            // Leave at once: after a swap or a removal the step indexes of this loop no longer fit
            // the pipeline.
            return 1;
        }
    }
    // The two list buttons sit 21 pixels below the top of the closing box, which is at 88 + 90 per
    // step; 88 + 21 gives the 109.
    const int top = y0 + 109 + 90 * p.nbrsteps;
    o.validbutton.SetPositionAndSize(x + 25, top, 100, 16);
    o.rejectedbutton.SetPositionAndSize(x + 135, top, 100, 16);
    for (int which = 0; which < 2; ++which) {
        BHButton& b = which ? o.rejectedbutton : o.validbutton;
        if (b.style == ButtonStyle::disabled || !b.ProcessClick(cx, cy))
            continue;
        o.EndDraw();
        // The loop index doubles as the choice of list: 0 for the valid genes, 1 for the rejected
        // ones.
        FilterListInspector list("List inspector", 600, 400, &o, char(which));
        list.ShowDialog();
        o.BeginDraw();
        return 1;
    }
    return 0;
}

// --- the progress window ---

FilterProgressWin::FilterProgressWin(FilterDataset* o) : StdProgressWin("Preview", "Working", 200, 50, o) {}

// The work runs inside the progress dialog; its result is kept in status, where
// FilterDataset::Preview picks it up after ShowDialog returns.
void FilterProgressWin::LaunchFunction() { status = static_cast<FilterDataset*>(owner)->RunPreview(this); }

// --- the window ---

FilterDataset::FilterDataset(const char* title, int w, int h, const char* path, const char* name, ChipDB* o,
                             const std::string& folder)
    : GADialogWindow(title, w, h), owner(o), organismfolder(folder),
      savebutton(0, 0, 70, 16, ButtonStyle::disabled, "Save results to file", "Save"),
      closebutton(0, 0, 70, 16, ButtonStyle::normal, "Close the dialog (ESC)", "Close"),
      addkind(0, 0, 50, 16, ButtonStyle::normal, "Add selected filter", "<< Add"),
      addscenariofile(0, 0, 50, 16, ButtonStyle::normal, "Save current filter scenario\nin user filters", "Add >>"),
      addscenario(0, 0, 50, 16, ButtonStyle::normal, "Add selected filter scenario", "<< Add"),
      helpbutton(0, 0, 50, 16, ButtonStyle::normal, "Help", "Help"),
      editscenario(0, 0, 55, 16, ButtonStyle::normal, "Edit selected filter", "Edit"),
      deletescenario(0, 0, 55, 16, ButtonStyle::normal, "Delete selected filter", "Delete"),
      upbutton(0, 0, 50, 16, ButtonStyle::normal, nullptr, "Up"),
      downbutton(0, 0, 50, 16, ButtonStyle::normal, nullptr, "Down"),
      removebutton(0, 0, 55, 16, ButtonStyle::normal, nullptr, "Remove"),
      editbutton(0, 0, 55, 16, ButtonStyle::normal, nullptr, "Edit"),
      previewbutton(0, 0, 70, 16, ButtonStyle::chosen, "Apply filtering", "Preview"),
      validbutton(0, 0, 100, 16, ButtonStyle::disabled, nullptr, "Valid genes"),
      rejectedbutton(0, 0, 100, 16, ButtonStyle::disabled, nullptr, "Rejected genes")
{
    pipeline.datasetpath = path ? path : "";
    pipeline.datasetname = name ? name : "";
    // The order below matters: InvalidateSteps sizes the view, and PrepareUserFilter needs both
    // the user table and the scenario folder, so these must exist before the calls at the end.
    view = std::make_unique<KSFilterView>(10, 10, 240, h - 40, this);
    view->SetHorzScrollBarVisible(0);
    view->SetViewSize(400, 100);
    kindtable = std::make_unique<BHFilterTable>(this, 330, 20, w - 340, h / 2 - 40);
    kindtable->SetNofLines(pipeline.nbrkinds);
    kindtable->SetSimpleSelection(0);
    usertable = std::make_unique<BHUserFilterTable>(this, 330, h / 2 + 5, w - 340, h / 2 - 50);
    SetMinSize(500, 300);
    scenariofolder = FilterScenarioFolder();
    std::error_code ec;
    // The error_code form does not throw when the folder cannot be made; a folder that exists
    // already is no error.
    std::filesystem::create_directories(scenariofolder, ec);
    PrepareUserFilter();
    usertable->SetSimpleSelection(0);
    InvalidateSteps();
    // Styles only, without painting: the first paint comes from FormCreate through Resize.
    SetButtonEnabled(0);
}

FilterDataset::~FilterDataset() = default;

void FilterDataset::Resize(int w, int h, char)
{
    helpbutton.SetPositionAndSize(10, h - 20, 50, 16);
    previewbutton.SetPositionAndSize(95, h - 20, 70, 16);
    closebutton.SetPositionAndSize(w - 170, h - 20, 70, 16);
    savebutton.SetPositionAndSize(w - 90, h - 20, 70, 16);
    view->SetPositionAndSize(10, 10, 240, h - 40);
    kindtable->Resize(330, 20, w - 340, h / 2 - 40);
    addkind.SetPositionAndSize(270, (h / 2 - 50) / 2 + 20, 50, 16);
    addscenariofile.SetPositionAndSize(270, h / 2 + (h / 2 - 50) / 2 + 5, 50, 16);
    addscenario.SetPositionAndSize(270, (h / 2 - 50) / 2 + h / 2 - 15, 50, 16);
    usertable->Resize(330, h / 2 + 5, w - 340, h / 2 - 50);
    // The buttons go one pixel below the user table, whose bottom is 2 * (h / 2) - 45. Writing h -
    // 44 would differ for odd heights: with h = 581 the table ends at 535 and the buttons start at
    // 536.
    editscenario.SetPositionAndSize(330, 2 * (h / 2) - 44, 55, 16);
    deletescenario.SetPositionAndSize(385, 2 * (h / 2) - 44, 55, 16);
    BeginDraw();
    PaintAll();
    EndDraw();
    Repaint();
}

void FilterDataset::FormCreate() { Resize(width, height, 0); }

void FilterDataset::PaintAll()
{
    MyDrawPlacard(0, 0, width, height, 0);
    outtextxyshaded(330, 6, "Internal Filters", 1);
    outtextxyshaded(330, height / 2 - 7, "User Filters", 1);
    savebutton.Paint();
    closebutton.Paint();
    kindtable->Paint();
    usertable->Paint();
    addkind.Paint();
    SetButtonEnabled(1);
    view->Paint(1);
    previewbutton.Paint();
    helpbutton.Paint();
}

// Derives the styles from the pipeline and the selection; call it after either has changed. With
// repaint 0 it sets the styles without drawing.
void FilterDataset::SetButtonEnabled(char repaint)
{
    // A selected line number is not enough, since the list is rebuilt without touching the
    // selection; the line must also still give a scenario.
    const bool selection = usertable && usertable->selected >= 0 && SelectedScenario();
    addscenariofile.style = enabledstyle(pipeline.nbrsteps > 0);
    addscenario.style = enabledstyle(selection);
    editscenario.style = enabledstyle(selection);
    deletescenario.style = enabledstyle(selection);
    savebutton.style = pipeline.CanSave() ? ButtonStyle::chosen : ButtonStyle::disabled;
    if (!repaint)
        return;
    for (BHButton* b : {&addscenariofile, &addscenario, &editscenario, &deletescenario, &previewbutton, &savebutton})
        b->Paint();
}

// Marks the last results as out of date. Save is disabled, and Preview gets the chosen style to
// show that it is the next thing to do. Call it after the steps have changed, because the view
// height is worked out from their number.
void FilterDataset::InvalidateSteps()
{
    savebutton.style = ButtonStyle::disabled;
    previewbutton.style = ButtonStyle::chosen;
    const int n = pipeline.nbrsteps;
    if (view)
        view->SetViewSize(400, 60 * n + 30 * (n + 1) + 108);
    pipeline.InvalidateSteps();
}

// Returns 1 without changing anything when no kind is selected, otherwise what the pipeline
// returned.
int FilterDataset::AddOneFilterStep()
{
    const int k = kindtable->selected;
    if (k < 0 || k >= pipeline.nbrkinds)
        return 1;
    const int r = pipeline.AddOneFilterStep(k);
    InvalidateSteps();
    return r;
}

int FilterDataset::Preview()
{
    FilterProgressWin progress(this);
    progress.ShowDialog();
    return progress.status;
}

int FilterDataset::RunPreview(FilterProgressWin* progress)
{
    savebutton.style = ButtonStyle::disabled;
    previewbutton.style = ButtonStyle::normal;
    // Reading the dataset is done when the pipeline holds no view of it; while one exists, a
    // further preview goes straight to the steps.
    if (!pipeline.view) {
        progress->UpdateProgress();
        pipeline.ReadDataset();
        progress->UpdateProgress();
    }
    const int n = pipeline.nbrsteps;
    const int status = pipeline.Preview([&](int i) { progress->UpdateProgress(i, n, 0); });
    // Save follows from the pipeline's own answer and not from status.
    savebutton.style = pipeline.CanSave() ? ButtonStyle::chosen : ButtonStyle::disabled;
    return status;
}

// Builds the filtered dataset as text and hands it to the save dialog. Any code but 1, or results
// that are out of date, end it without a message.
void FilterDataset::ApplyChanges(int code)
{
    if (code != 1 || !pipeline.CanSave())
        return;
    BHString filtered;
    // The watch has to exist before the text is built, so that an append lost for want of memory
    // is noticed and an incomplete dataset is not offered for saving.
    const AppendWatch watch;
    pipeline.FilteredText(filtered);
    if (watch.lost()) {
        message(-1, "Out of memory: the filtered dataset was not made.");
        return;
    }
    ExpFilteredSaveDialog choice("Save Filtered Dataset Option", 360, 220, &filtered, organismfolder.c_str(),
                                 "Filtered.csv");
    // Shown every time: a save before this one must not stop it.
    const bool written = choice.ShowDialog() == 1;
    // Once set, saved stays set: a later save that is cancelled does not undo the earlier one.
    saved = saved || written;
}

// The result can be null and must be tested. It comes from the present lister, which
// PrepareUserFilter replaces, so do not keep it across that call.
FilterDirProjectMember* FilterDataset::SelectedScenario() const
{
    return lister && usertable ? lister->Scenario(usertable->selected) : nullptr;
}

// Reads the scenario folder again with a new lister. The selected line is left as it was, so
// callers that add, edit or delete a scenario have to put it right themselves.
int FilterDataset::PrepareUserFilter()
{
    lister = std::make_unique<FilterBHDirProjectExplorer>(scenariofolder.c_str(), nullptr);
    lister->AllocateAndCompute();
    usertable->SetNofLines(lister->nbrvisiblefiles);
    return 0;
}

int FilterDataset::SaveFilter(const char* name, const char* description, unsigned colour)
{
    const int r = pipeline.SaveFilter(scenariofolder, name, description, colour);
    PrepareUserFilter();
    // The first scenario saved is selected, ready to be added again.
    if (usertable->selected < 0 && usertable->lines > 0)
        usertable->SetSimpleSelection(0);
    return r;
}

int FilterDataset::AddOneFilterUser()
{
    FilterDirProjectMember* m = SelectedScenario();
    if (!m) {
        InvalidateSteps();
        message(-1, "Internal Error FD-AOFU");
        return 1;
    }
    // A null path is passed on as an empty one, because the std::string made from it cannot take
    // null.
    const char* path = lister->CreatePath2Member(m);
    const int r = pipeline.AddOneFilterUser(path ? path : "");
    InvalidateSteps();
    return r;
}

int FilterDataset::EditUserFilter()
{
    FilterDirProjectMember* m = SelectedScenario();
    if (!m) {
        InvalidateSteps();
        message(-1, "Internal Error FD-EUF");
        return 1;
    }
    char title[300];
    snprintf(title, sizeof title, "Edit User Filter (%s)", m->name.c_str());
    // The window keeps the pointer m, so the list must not be rebuilt before ShowDialog has
    // returned.
    EditUserFilterWin edit(title, 450, 100, this, -1, m);
    if (edit.ShowDialog()) {
        // The selection goes back by line number, because the old member pointers belong to the
        // lister that is being replaced.
        const int selected = usertable->selected;
        PrepareUserFilter();
        usertable->SetSimpleSelection(unsigned(selected));
    }
    return 0;
}

int FilterDataset::DeleteUserFilter()
{
    FilterDirProjectMember* m = SelectedScenario();
    if (!m) {
        InvalidateSteps();
        message(-1, "Internal Error FD-DUF");
        return 1;
    }
    const char* path = lister->CreatePath2Member(m);
    if (path)
        std::remove(path);
    // The deleted line must not stay selected, or the next scenario to move into its place could
    // be edited or deleted by mistake.
    usertable->selected = -1;
    PrepareUserFilter();
    return 0;
}

void FilterDataset::KeyDown(char key, int modifiers, int x, int y)
{
    // Return means Save in this window; while Save is disabled the key is dropped and does not
    // reach the tables.
    if (key == KEYRETURN) {
        if (savebutton.style != ButtonStyle::disabled)
            ApplyChanges(1);
        return;
    }
    // Keys go to the table clicked last: activetable is 1 for the user filters and 0 for the
    // built-in kinds. The casts give both branches the common base type that the conditional
    // needs.
    BHTable& t = activetable ? static_cast<BHTable&>(*usertable) : static_cast<BHTable&>(*kindtable);
    BeginDraw();
    const char used = t.HandleKeyDown(key, char(modifiers), x, y);
    if (used) {
        t.Paint();
        SetButtonEnabled(1);
    }
    EndDraw();
    if (used)
        Repaint();
}

const char* FilterDataset::MouseHint(int x, int y)
{
    return ButtonHint({&savebutton, &closebutton, &addkind, &addscenariofile, &addscenario, &previewbutton,
                        &editscenario, &deletescenario, &helpbutton}, x, y);
}

// The buttons are tested first, then the two tables, then the view's own controls and last the
// steps drawn inside the view. The first one that takes the click ends the search.
void FilterDataset::MouseDown(int x, int y, int, int)
{
    BeginDraw();
    // Used after actions that change the steps or their results: the view is drawn first, then the
    // buttons that depend on it.
    auto repaintpipeline = [&] {
        BeginDraw();
        view->Paint(1);
        SetButtonEnabled(1);
        EndDraw();
        Repaint();
    };
    if (HelpPressed(helpbutton, x, y, "ProjectExplorer/FilterDataset.htm"))
        return;
    if (deletescenario.style != ButtonStyle::disabled && ButtonPressed(deletescenario, x, y)) {
        if (yesno(-1, "Are you sure to want to delete the selected filter ?")) {
            DeleteUserFilter();
            BeginDraw();
            PaintAll();
            EndDraw();
            Repaint();
        }
        return;
    }
    if (editscenario.style != ButtonStyle::disabled && ButtonPressed(editscenario, x, y)) {
        EditUserFilter();
        BeginDraw();
        PaintAll();
        EndDraw();
        Repaint();
        return;
    }
    if (ButtonPressed(previewbutton, x, y)) {
        Preview();
        repaintpipeline();
        return;
    }
    if (ButtonPressed(addkind, x, y)) {
        AddOneFilterStep();
        repaintpipeline();
        return;
    }
    if (addscenario.style != ButtonStyle::disabled && ButtonPressed(addscenario, x, y)) {
        AddOneFilterUser();
        repaintpipeline();
        return;
    }
    if (addscenariofile.style != ButtonStyle::disabled && ButtonPressed(addscenariofile, x, y)) {
        // The new scenario is saved by the dialog itself through SaveFilter, which also refreshes
        // the list, so here the table and the buttons need no more than painting.
        NewUserFilter dialog("New User Filter", 450, 100, this, 0);
        if (dialog.ShowDialog()) {
            BeginDraw();
            usertable->Paint();
            SetButtonEnabled(1);
            EndDraw();
            Repaint();
        }
        return;
    }
    if (savebutton.style != ButtonStyle::disabled && ButtonPressed(savebutton, x, y)) {
        ApplyChanges(1);
        return;
    }
    if (ButtonPressed(closebutton, x, y)) {
        CloseDialog(0);
        return;
    }
    unsigned long line = 0;
    if (kindtable->HasFocus(x, y)) {
        activetable = 0;
        // After a double click the kind has already been added and the view painted by
        // DoubleClick, so the table is not painted again here.
        if (kindtable->CheckClickOnTable(x, y, &line) != kTableDoubleClick)
            kindtable->Paint();
        EndDraw();
        Repaint();
        return;
    }
    if (usertable->HasFocus(x, y)) {
        activetable = 1;
        if (usertable->CheckClickOnTable(x, y, &line) != kTableDoubleClick)
            usertable->Paint();
        SetButtonEnabled(1);
        EndDraw();
        Repaint();
        return;
    }
    if (view->ProcessClick(x, y)) {
        view->Paint(1);
        EndDraw();
        Repaint();
        return;
    }
    // The borders and the 16 pixels at the right edge are left out. With the view at x = 10 and
    // 240 wide, clicks from 11 to 233 count as inside.
    if (x > view->x && x < view->x + view->width - 16 && y > view->y && y < view->y + view->height) {
        view->ProcessInsideClick(x, y);
        SetButtonEnabled(1);
        EndDraw();
        Repaint();
        return;
    }
    EndDraw();
}

char FilterDataset::MouseOk4Drag(int x, int y, int)
{
    if (usertable->HasFocus(x, y))
        return usertable->OkDrag(x, y);
    if (kindtable->HasFocus(x, y))
        return kindtable->OkDrag(x, y);
    return view->MouseOkDrag(x, y);
}

// The point where the drag began decides which part gets it, so a drag that leaves a table still
// belongs to that table. MouseDrop goes by the same point.
void FilterDataset::MouseDrag(int x0, int y0, int x, int y)
{
    BeginDraw();
    if (usertable->HasFocus(x0, y0)) {
        if (usertable->ProcessDrag(x0, y0, x, y))
            usertable->Paint();
    } else if (kindtable->HasFocus(x0, y0)) {
        if (kindtable->ProcessDrag(x0, y0, x, y))
            kindtable->Paint();
    } else if (view->ProcessDrag(x0, y0, x, y)) {
        view->Paint(1);
    }
    EndDraw();
    Repaint();
}

void FilterDataset::MouseDrop(int x0, int y0, int x, int y)
{
    BeginDraw();
    if (usertable->HasFocus(x0, y0))
        usertable->ProcessDrop(x0, y0, x, y);
    else if (kindtable->HasFocus(x0, y0))
        kindtable->ProcessDrop(x0, y0, x, y);
    else
        view->ProcessDrop(x0, y0, x, y);
    PaintAll();
    EndDraw();
    Repaint();
}

// The wheel acts on whatever lies under the pointer, not on the table that gets the keys.
void FilterDataset::MouseWheel(int x, int y, int delta)
{
    BeginDraw();
    if (usertable->HasFocus(x, y)) {
        usertable->HandWheelDelta(delta);
        usertable->Paint();
    } else if (kindtable->HasFocus(x, y)) {
        kindtable->HandWheelDelta(delta);
        kindtable->Paint();
    } else if (view->MouseWheel(x, y, delta)) {
        view->Paint(1);
    }
    EndDraw();
    Repaint();
}

// --- the lists ---

BHFilterListTable::BHFilterListTable(int columns, int x, int y, int w, int h, FilterListInspector* o)
    : BHTable(columns, x, y, w, h), owner(o)
{
    SetHeaderTitle(0, "Num");
    SetHeaderTitle(1, "Orf");
    SetHeaderTitle(2, "Description");
    widths = {0.1f, 0.3f, 0.605f};
    selectionmode = 0;
    SetCanSort(0);
    SetIsTransparent(0);
}

void BHFilterListTable::DrawOneLine(int line, int x1, int y1, int x2, int y2)
{
    if (line < 0 || size_t(line) >= owner->genes.size())
        return;
    // The table line is a position in the inspector's list, and the list holds gene indexes into
    // the pipeline's view. That view must therefore stay unchanged while the inspector is open.
    const int g = owner->genes[size_t(line)];
    const FilterPipeline& p = owner->owner->pipeline;
    const DatasetLine* l = p.view->genes[size_t(g)].line;
    unsigned ink;
    const unsigned back = linecolour(*this, line, 0xA06060, ink);
    char number[32];
    snprintf(number, sizeof number, "%3d", line + 1);
    // Column 0 is the running number on the list's colour, column 1 the first cell of the dataset
    // line in bold, column 2 the description. A line without a first cell leaves column 1 blank.
    for (int c = 0; c < columns; ++c) {
        int left, right;
        cellspan(*this, c, x1, x2, left, right);
        fill(left, y1, right, y2, back, back);
        setcolor(0xB0B0B0);
        ::line(left, y1, left, y2);
        ClipScope clip(left, y1, right, y2);
        if (c == 0) {
            fill(left + 1, y1, right, y2, owner->colour, owner->colour);
            // Centres the number by an estimate of its width. A cell 58 pixels wide with the three
            // characters of "  1" gives (58 - 8 - 9) / 2 = 20 pixels from the left.
            outtextxyshaded(left + (right - left - 8 - 3 * int(strlen(number))) / 2, y1 + 3, number, 0);
        } else if (c == 1 && l->firstcell) {
            text(left + 2, y1 + 3, l->firstcell, ink);
            text(left + 3, y1 + 3, l->firstcell, ink);
        } else if (c == 2) {
            text(left + 2, y1 + 3, p.ListDescription(g).c_str(), ink);
        }
    }
}

FilterListInspector::FilterListInspector(const char* title, int w, int h, FilterDataset* o, char list)
    : GADialogWindow(title, w, h),
      copybutton(w - 240, h - 24, 160, 16, ButtonStyle::normal, "Copy data into clipboard", "Copy list into clipboard"),
      closebutton(w - 70, h - 24, 50, 16, ButtonStyle::normal, "Close the dialog (ESC)", " Close"),
      helpbutton(10, h - 24, 50, 16, ButtonStyle::normal, "Display help about thi window", "Help"), owner(o),
      colour(list ? 0x00007F : 0x007F00), which(list)
{
    // The indexes are taken once, when the window is made, and have to be there before the table
    // is told its number of lines.
    genes = owner->pipeline.GeneIndexes(list);
    table = std::make_unique<BHFilterListTable>(3, 10, 30, w - 20, h - 64, this);
    table->SetNofLines(int(genes.size()));
    SetCanResize(1);
}

void FilterListInspector::PaintAll()
{
    MyDrawPlacard(0, 0, width, height, 0);
    outtextxyshaded(20, 10, which ? "List of rejected genes." : "List of valid genes.", 1);
    char size[32];
    snprintf(size, sizeof size, "Size %d", int(genes.size()));
    // A longer size text starts further left, 8 pixels for each character beyond 7: in a window
    // 600 wide "Size 12" starts at 540 and "Size 950" at 532.
    bold(width - 60 - 8 * int(strlen(size) > 7 ? strlen(size) - 7 : 0), 10, size);
    copybutton.Paint();
    closebutton.Paint();
    helpbutton.Paint();
    table->Paint();
}

void FilterListInspector::FormCreate() { Resize(width, height, 0); }

void FilterListInspector::Resize(int w, int h, char)
{
    table->Resize(10, 30, w - 20, h - 64);
    copybutton.SetPositionAndSize(w - 240, h - 24, 160, 16);
    closebutton.SetPositionAndSize(w - 70, h - 24, 50, 16);
    helpbutton.SetPositionAndSize(10, h - 24, 50, 16);
    BeginDraw();
    PaintAll();
    EndDraw();
    Repaint();
}

void FilterListInspector::CopyIntoClipboard()
{
    BHString list;
    owner->pipeline.ListText(genes, list);
    // The clipboard function is a hook that may not be set, and it is given an empty string where
    // the list has no text.
    if (txt2clipboard)
        txt2clipboard(list.getText() ? list.getText() : "");
    message(-1, "Clipboard filled");
}

void FilterListInspector::KeyDown(char key, int modifiers, int x, int y)
{
    if (key == KEYRETURN) {
        CloseDialog(0);
        return;
    }
    BeginDraw();
    const char used = table->HandleKeyDown(key, char(modifiers), x, y);
    if (used)
        table->Paint();
    EndDraw();
    if (used)
        Repaint();
}

const char* FilterListInspector::MouseHint(int x, int y)
{
    return ButtonHint({&copybutton, &closebutton, &helpbutton}, x, y);
}

void FilterListInspector::MouseDown(int x, int y, int, int)
{
    BeginDraw();
    if (ButtonPressed(copybutton, x, y)) {
        CopyIntoClipboard();
        return;
    }
    if (ButtonPressed(closebutton, x, y)) {
        CloseDialog(0);
        return;
    }
    if (HelpPressed(helpbutton, x, y, "HowTo/HowToLoadDataFromClip.htm"))
        return;
    unsigned long line = 0;
    if (table->CheckClickOnTable(x, y, &line))
        table->Paint();
    EndDraw();
    Repaint();
}

char FilterListInspector::MouseOk4Drag(int x, int y, int) { return table->OkDrag(x, y); }

void FilterListInspector::MouseDrag(int x0, int y0, int x, int y)
{
    BeginDraw();
    if (table->ProcessDrag(x0, y0, x, y))
        table->Paint();
    EndDraw();
    Repaint();
}

void FilterListInspector::MouseDrop(int x0, int y0, int x, int y)
{
    BeginDraw();
    table->ProcessDrop(x0, y0, x, y);
    table->Paint();
    EndDraw();
    Repaint();
}

void FilterListInspector::MouseWheel(int, int, int delta)
{
    BeginDraw();
    table->HandWheelDelta(delta);
    table->Paint();
    EndDraw();
    Repaint();
}

// --- naming a scenario ---

NewUserFilter::NewUserFilter(const char* title, int w, int h, FilterDataset* o, int f)
    : GADialogWindow(title, w, h),
      savebutton(w - 80, h - 24, 70, 16, ButtonStyle::normal, "Apply changes (Return)", "Save"),
      cancelbutton(w - 160, h - 24, 70, 16, ButtonStyle::normal, "Close and discard (ESC)", "Cancel"),
      helpbutton(10, h - 24, 40, 16, ButtonStyle::normal, "Show help", "Help"),
      namefield(120, 3, 320, 20, "Type a string"),
      descriptionfield(120, 25, 320, 20, "Type a string"), owner(o), focus(f < 0 ? 0 : f)
{
    namefield.SetText("My filter");
    descriptionfield.SetText("My description");
    namefield.focusable = descriptionfield.focusable = 1;
}

// Exactly one field has the focus: 0 is the name, 1 the description. The whole text of that field
// is selected, so typing replaces the default.
void NewUserFilter::SetFocus(int f)
{
    focus = f;
    namefield.focused = f == 0;
    descriptionfield.focused = f == 1;
    (f == 0 ? namefield : descriptionfield).SelectAll();
}

// Both name and description must be filled in. It has to run after every change of text, as Save
// and the Return key go by the button's style.
void NewUserFilter::CheckValidity()
{
    savebutton.style = enabledstyle(namefield.text[0] && descriptionfield.text[0]);
}

void NewUserFilter::PaintAll()
{
    MyDrawPlacard(0, 0, width, height, 0);
    bold(10, 8, "Filter Name");
    bold(10, 30, "Filter Description");
    bold(10, 52, "Filter Color");
    fill(120, 52, 136, 68, 0, colour);
    bar3d(120, 52, 136, 68);
    namefield.Paint();
    descriptionfield.Paint();
    savebutton.Paint();
    cancelbutton.Paint();
    helpbutton.Paint();
}

void NewUserFilter::FormCreate()
{
    SetFocus(focus);
    CheckValidity();
    BeginDraw();
    PaintAll();
    EndDraw();
}

// Called to keep the cursor blinking; the window is refreshed only when the field reports that
// something changed.
void NewUserFilter::SpendTime()
{
    BeginDraw();
    const char blink = (focus == 0 ? namefield : descriptionfield).SpendTime();
    if (blink)
        (focus == 0 ? namefield : descriptionfield).Paint();
    EndDraw();
    if (blink)
        Repaint();
}

// Saves the present steps as a new scenario. The result is 1, which lets the caller close the
// dialog.
int NewUserFilter::ApplyChanges(int)
{
    owner->SaveFilter(namefield.text, descriptionfield.text, colour);
    return 1;
}

void NewUserFilter::KeyDown(char key, int modifiers, int x, int y)
{
    if (key == KEYRETURN) {
        // The dialog closes only if ApplyChanges gives a non-zero result; otherwise it stays open
        // with the texts as typed.
        if (savebutton.style != ButtonStyle::disabled && ApplyChanges(1))
            CloseDialog(1);
        return;
    }
    if (key == KEYLINEFEED)
        return;
    BeginDraw();
    if (key == KEYTAB) {
        // There are two fields, so 1 - focus switches between 0 and 1.
        SetFocus(1 - focus);
    } else {
        (focus == 0 ? namefield : descriptionfield).HandleKeyDown(key, char(modifiers), x, y);
        CheckValidity();
    }
    PaintAll();
    EndDraw();
    Repaint();
}

const char* NewUserFilter::MouseHint(int x, int y)
{
    return ButtonHint({&savebutton, &cancelbutton}, x, y);
}

void NewUserFilter::MouseDown(int x, int y, int, int)
{
    BeginDraw();
    if (savebutton.style != ButtonStyle::disabled && ButtonPressed(savebutton, x, y)) {
        if (ApplyChanges(1))
            CloseDialog(1);
        return;
    }
    if (ButtonPressed(cancelbutton, x, y)) {
        CloseDialog(0);
        return;
    }
    if (HelpPressed(helpbutton, x, y, "Interface/CMFilter.htm"))
        return;
    // The inside of the colour square that PaintAll draws from 120, 52 to 136, 68, without its
    // frame.
    if (x >= 121 && x <= 135 && y >= 53 && y <= 67) {
        EndDraw();
        // The choice goes into a copy, so cancelling the colour dialog leaves the scenario's
        // colour as it was.
        uint32_t chosen = colour;
        if (Ask4Color && Ask4Color(colour, &chosen))
            colour = chosen;
        BeginDraw();
        PaintAll();
        EndDraw();
        Repaint();
        return;
    }
    for (int f = 0; f < 2; ++f) {
        BHEditFieldJust& field = f == 0 ? namefield : descriptionfield;
        if (field.ProcessFocus(x, y)) {
            // The focus is set before the click is handled: SetFocus selects the whole text, and
            // the click must have the last word on the cursor.
            SetFocus(f);
            field.ProcessClick(x, y);
            dragfield = f;
            break;
        }
    }
    PaintAll();
    EndDraw();
    Repaint();
}

// Drags belong to the field that has the focus, wherever the pointer is.
char NewUserFilter::MouseOk4Drag(int x, int y, int)
{
    return (focus == 0 ? namefield : descriptionfield).OkDrag(x, y);
}

void NewUserFilter::MouseDrag(int x0, int y0, int x, int y)
{
    BeginDraw();
    BHEditFieldJust& field = focus == 0 ? namefield : descriptionfield;
    if (field.ProcessDrag(x0, y0, x, y))
        field.Paint();
    EndDraw();
    Repaint();
}

void NewUserFilter::MouseDrop(int x0, int y0, int x, int y)
{
    BeginDraw();
    BHEditFieldJust& field = focus == 0 ? namefield : descriptionfield;
    field.ProcessDrop(x0, y0, x, y);
    field.Paint();
    EndDraw();
    Repaint();
}

EditUserFilterWin::EditUserFilterWin(const char* title, int w, int h, FilterDataset* o, int f,
                                     FilterDirProjectMember* m)
    : NewUserFilter(title, w, h, o, f), scenario(m)
{
    // The base constructor has filled in the default texts; these lines replace them with those of
    // the scenario being edited.
    namefield.SetText(m->filtername.c_str());
    descriptionfield.SetText(m->description.c_str());
    colour = m->colour;
}

// Changes the name, description and colour in the scenario's file. The step count is passed on as
// it was read, since this dialog does not edit steps. A result of zero keeps the dialog open.
int EditUserFilterWin::ApplyChanges(int)
{
    const char* path = owner->lister->CreatePath2Member(scenario);
    return FilterPipeline::RewriteFilterHeader(path ? path : "", namefield.text, descriptionfield.text, colour,
                                               scenario->steps);
}

// --- the gene-list editor ---

EditGeneMatcher::EditGeneMatcher(const char* title, int w, int h, BHString* list)
    : BHStringViewer(title, w, h, list),
      cancelbutton(w - 170, h - 22, 70, 16, ButtonStyle::normal, "Cancel (ESC)", "Cancel"),
      pastebutton(70, h - 22, 70, 16, ButtonStyle::normal, "Paste (ctrl-V)", "Paste"),
      helpbutton(10, h - 22, 50, 16, ButtonStyle::normal, "Help", "Help")
{
    // The viewer's own Close button serves as Apply here; Cancel is a button added by this class.
    closebutton.label = "Apply";
    closebutton.measured = 0;
    SetMinSize(350, 200);
    SetCanResize(1);
}

void EditGeneMatcher::Resize(int w, int h, char)
{
    closebutton.SetPositionAndSize(w - 90, h - 22, 70, 16);
    cancelbutton.SetPositionAndSize(w - 170, h - 22, 70, 16);
    pastebutton.SetPositionAndSize(70, h - 22, 70, 16);
    helpbutton.SetPositionAndSize(10, h - 22, 50, 16);
    table.Resize(0, 0, w, h - 30);
    BeginDraw();
    PaintAll();
    EndDraw();
    Repaint();
}

void EditGeneMatcher::PaintAll()
{
    BHStringViewer::PaintAll();
    cancelbutton.Paint();
    pastebutton.Paint();
    helpbutton.Paint();
}

// Replaces the whole list with the clipboard text; nothing is inserted or merged. When there is no
// usable text the old list stays as it is.
void EditGeneMatcher::Paste()
{
    static constexpr long kSize = 1000000;
    std::vector<char> buffer(size_t(kSize), 0);
    const long got = clipboard2txt ? clipboard2txt(buffer.data(), kSize) : 0;
    // The length is counted up to the first zero byte and never beyond the buffer, so it does not
    // depend on the number the hook returned.
    const long n = got > 0 ? long(strnlen(buffer.data(), size_t(kSize))) : 0;
    // From 1 to 999998 characters are accepted. A longer text nearly fills the buffer and may have
    // been cut off, so it is refused as a whole.
    if (n < 1 || n > 999998) {
        message(-1, "Too many or no data in clipboard");
        return;
    }
    text->reset();
    text->append(buffer.data(), size_t(n));
    // The table shows lines worked out from the text, so it has to be prepared again before it is
    // painted.
    PrepareTable();
    BeginDraw();
    PaintAll();
    EndDraw();
    Repaint();
}

void EditGeneMatcher::KeyDown(char key, int modifiers, int x, int y)
{
    if (key == KEYRETURN) {
        CloseDialog(1);
        return;
    }
    // Control and the Meta key both count, so the usual paste shortcut works on either kind of
    // keyboard.
    if ((key == 'v' || key == 'V') && (modifiers & (MODCONTROL | MODMETA))) {
        Paste();
        return;
    }
    BHStringViewer::KeyDown(key, modifiers, x, y);
}

const char* EditGeneMatcher::MouseHint(int x, int y)
{
    if (const char* h = BHStringViewer::MouseHint(x, y))
        return h;
    return ButtonHint({&helpbutton, &pastebutton, &cancelbutton}, x, y);
}

void EditGeneMatcher::MouseDown(int x, int y, int secondary, int modifiers)
{
    BeginDraw();
    // Apply is handled here, before the viewer's own handler can see the click, so that the dialog
    // closes with 1. The editor in installgenelisteditor takes any non-zero result as accepted.
    if (ButtonPressed(closebutton, x, y)) {
        CloseDialog(1);
        return;
    }
    if (ButtonPressed(cancelbutton, x, y)) {
        CloseDialog(0);
        return;
    }
    if (ButtonPressed(pastebutton, x, y)) {
        Paste();
        return;
    }
    if (HelpPressed(helpbutton, x, y, "ProjectExplorer/FilterListEdit.htm"))
        return;
    EndDraw();
    BHStringViewer::MouseDown(x, y, secondary, modifiers);
}

// Makes this dialog the editor used for the gene-list kinds. Until it has been called, editing
// such a list just says that the editor is not available.
void installgenelisteditor()
{
    struct Editor : GeneListEditor {
        bool edit(BHString& list) override
        {
            EditGeneMatcher editor("Gene List to Match", 500, 260, &list);
            return editor.ShowDialog() != 0;
        }
    };
    // The object is static because its address is handed over and must stay valid after this
    // function returns.
    static Editor editor;
    setgenelisteditor(&editor);
}

// Runs the window until it is closed. Returns 1 if at least one save was made, otherwise 0. With
// no organism folder the save dialog gets the folder of the dataset file, or "./" when path is
// null.
int RunFilterDataset(ChipDB* explorer, const char* path, const char* name, const std::string& organismfolder)
{
    FilterDataset window("Dataset Filtering Window", 750, 580, path, name, explorer,
                         organismfolder.empty() ? folderof(path ? path : "") : organismfolder);
    window.SetCanResize(1);
    window.ShowDialog();
    return window.saved ? 1 : 0;
}

int RunFilterDataset(ChipDB& explorer, const char* path, const char* name)
{
    std::string folder;
    // No slash is put between root and name, so root must end in one: "data/" and "yeast" give
    // "data/yeast/". With no organism selected or no root, the folder stays empty and the other
    // overload falls back to that of the dataset.
    if (const DirRootMember* organism = explorer.SelectedOrganism(); organism && !explorer.root.empty())
        folder = explorer.root + organism->name + "/";
    return RunFilterDataset(&explorer, path, name, folder);
}
