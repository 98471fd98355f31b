// The tree pane of graph window 5: its header band of buttons, sliders and
// boxes, the three stacked views, the two separators between them, the
// footer, and the pane's clicks, drags, hints and wheel.
#include "engine/callbacks.h"
#include "engine/report.h"
#include "engine/seam.h"
#include "engine/shellhost.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"
#include "model/project/ksgproject.h"
#include "treecompare/exptree.h"
#include "treecompare/exptreedialogs.h"
#include "treecompare/exptreeprefs.h"
#include "treecompare/fisheye.h"
#include "treecompare/treedraw.h"
#include "views/clusterwindow.h"
#include "views/treepanesections.h"

#include <algorithm>
#include <cstdio>

namespace {
// Constant-initialised, so the seam already exists when dynamic initialisers run, including the
// enrolment object on the next line, which takes it by reference.
constinit Seam<TreePrefsHooks> treeprefsseam("tree preferences");
const SeamEnrolment treeprefsseamenrolment(treeprefsseam);
} // namespace

TreePrefsHooks& treeprefshooks() { return treeprefsseam.get(); }
void settreeprefshooks(TreePrefsHooks* hooks) { treeprefsseam.set(hooks); }

namespace {

// May be null. The constructor, FillPreferences and the fish eye click each test for that and fall
// back to built-in values or do nothing.
exptreeprefs* prefs() { return treepreferences(); }

// In the order of the sliders array, which TreeSliderArray and the placement table in
// ResizeComponents share. The first "Height" and "Width" belong to the experiment and the gene
// name, the second to the class and the gene description.
const char* const kSliderLabels[7] = {"Heat X", "Heat Y", "Tree H.", "Height", "Height", "Width", "Width"};

// A slider's remembered value, kept within its range.
void setfromprefs(BHSlider& s, int32_t value) { s.value = std::clamp(float(value), s.minimum, s.maximum); }

} // namespace

// Builds the controls at provisional places, loads the preferences into them, then derives the
// flags and sizes from the controls and lays out the frame. Nothing is painted here: the closing
// ResizeFrameTo is called with paint 0.
ExpTreeWindow::ExpTreeWindow(int device)
    : ExpTreePane(device),
      headerview(this, 0, 100, 200, 200), heatview(this, 0, 307, 200, 200), nameview(this, 0, 500, 200, 164),
      getalldata(5, 5, 80, 16, ButtonStyle::normal, "Get complete data set", "Get All Data"),
      savetree(5, 29, 80, 16, ButtonStyle::normal, "Save tree file (kst extension)", "Save Tree"),
      loadtree(5, 53, 80, 16, ButtonStyle::normal, "Load tree file (kst,ksg,ksp extensions)", "Load Tree"),
      fisheye(5, 77, 80, 16, ButtonStyle::normal, "View tree as a circular diagram", "Fish Eye"),
      publishtree(5, 0, 80, 16, ButtonStyle::normal, "Save tree as bitmap", "Publish Tree"),
      heatx(250, 4, 80, 16, 1, 100, 24, "Define heat map cell width in pixels"),
      heaty(250, 28, 80, 16, 1, 50, 12, "Define heat map cell height in pixels"),
      treeh(250, 52, 80, 16, 50, 800, 200, "Define tree height in pixels"),
      expheight(500, 76, 80, 16, 10, 200, 50, "Define the height of the experiment in pixels"),
      classheightslider(500, 28, 80, 16, 10, 200, 100, "Define the height of the class in pixels"),
      genenameslider(750, 28, 80, 16, 10, 200, 50, "Define the width of the gene name in pixels"),
      genedescslider(750, 76, 80, 16, 10, 800, 100, "Define the width of the gene description in pixels"),
      sliders{&heatx, &heaty, &treeh, &expheight, &classheightslider, &genenameslider, &genedescslider},
      classnamesbox(450, 4, 16, 16, 1, "Show / Hide class name", "Class Names"),
      experimentsbox(450, 52, 16, 16, 1, "Show / Hide Experiments", "Experiments"),
      gridbox(200, 76, 16, 16, 1, "Show / Hide Heat Map Grid", "Show grid"),
      genenamesbox(700, 4, 16, 16, 1, "Show / Hide Gene Names", "Gene Names"),
      genedescsbox(700, 52, 16, 16, 1, "Show / Hide Gene Description", "Gene Descriptions"),
      boxes{&classnamesbox, &experimentsbox, &gridbox, &genenamesbox, &genedescsbox}
{
    distancemeasure = 0;
    for (BHSlider* s : sliders) {
        s->SpecifyUnit("pxls");
        s->integerdisplay = 1;
    }
    const exptreeprefs* p = prefs();
    if (p) {
        // Slot i of the preferences belongs to sliders[i], the order in which FillPreferences
        // writes them. A stored Heat X of 500 comes back as 100, the slider's maximum.
        for (int i = 0; i < 7; ++i)
            setfromprefs(*sliders[i], p->TreeSliderArray[i]);
        classnamesbox.state = p->treeshowclassname ? 1 : 0;
        experimentsbox.state = p->treeshowname ? 1 : 0;
        gridbox.state = p->treeshowgrid ? 1 : 0;
        genenamesbox.state = p->treeshoworfname ? 1 : 0;
        genedescsbox.state = p->treeshoworfdesc ? 1 : 0;
        // A stored code outside 0 to 2 is ignored and leaves the measure at 0, Euclidean.
        if (p->treedistancemeasure >= 0 && p->treedistancemeasure <= 2)
            distancemeasure = uint8_t(p->treedistancemeasure);
    }
    int w = 0, h = 0;
    getwinhw(char(device), &w, &h);
    width = w;
    height = h;
    // The separators are stored as fractions of the window height, so they keep their proportion
    // when the window opens at another size: 150 of 600 is saved as 0.25 and becomes 225 in a
    // window of 900. Values out of bounds are corrected later by CheckOverHang.
    firstsep = p ? int(p->treehorzbar1 * float(height)) : 200;
    secondsep = p ? int(p->treehorzbar2 * float(height)) : 200;
    headerview.SetHorzScrollBarVisible(0);
    heatview.SetHorzScrollBarVisible(0);
    nameview.cornerplacard = 1;
    // The sliders first: the separators' limits depend on Tree H.
    CalcAllViewSize();
    // No label band chosen yet: one that shows the class and experiment names whole.
    if (p && p->treehorzbar2 <= 0.0f)
        secondsep = labelsheight() + 36;
    ResizeFrameTo(width, height, 0, 0);
}

// The settings are read from the sliders and boxes, which are members and so still exist while
// this body runs.
ExpTreeWindow::~ExpTreeWindow()
{
    FillPreferences();
    DesallocateTree();
}

// Saves the boxes' own state, not the show flags. Names hidden merely because the heat cells are
// too small are therefore still remembered as wanted.
void ExpTreeWindow::FillPreferences()
{
    exptreeprefs* p = prefs();
    if (!p)
        return;
    p->treeshowname = int8_t(experimentsbox.state);
    p->treeshowclassname = int8_t(classnamesbox.state);
    p->treeshowgrid = int8_t(gridbox.state);
    p->treeshoworfname = int8_t(genenamesbox.state);
    p->treeshoworfdesc = int8_t(genedescsbox.state);
    p->treedistancemeasure = int8_t(distancemeasure);
    for (int i = 0; i < 7; ++i)
        p->TreeSliderArray[i] = int32_t(sliders[i]->value);
    // Guards the division. With a height of zero the stored fractions stay as they were.
    if (height != 0) {
        p->treehorzbar1 = float(firstsep) / float(height);
        p->treehorzbar2 = float(secondsep) / float(height);
    }
}

// ---- layout --------------------------------------------------------------------------------

int ExpTreeWindow::labelsheight() const
{
    // Height of the label view's content: each shown name band plus a fixed 30 pixels. With bands
    // of 50 and 100 that is 180, and the constructor adds the 36 pixels that ResizeFrameTo takes
    // off again, giving a separator at 216.
    return (showexpnames ? expnameheight : 0) + (showclassnames ? classheight : 0) + 30;
}

// Brings both separators within their limits and returns a score: 1 for each simple correction, 2
// when the lower separator had to give way. Callers use 0 for "nothing moved" and more than 1 as
// the sign that the views on the other side need painting too. The tests run in this order because
// each works on the values the earlier ones left. Needs treeheight to be current, so
// CalcAllViewSize comes first.
int ExpTreeWindow::CheckOverHang()
{
    int corrections = 0;
    if (secondsep < 100) {
        secondsep = 100;
        ++corrections;
    }
    // The tree view is never made taller than the tree drawn in it; a lower Tree H. pulls the
    // separator up.
    if (firstsep > int(treeheight)) {
        firstsep = int(treeheight);
        ++corrections;
    }
    // Keeps at least 50 rows for the heat map, the 57 being those plus the 7 above the label view.
    // With height 600, firstsep 200 and secondsep 300, 243 is less than 307, so secondsep shrinks
    // to 236 and the heat view runs from 307 for 50 rows.
    if (height - (secondsep + 57) < firstsep + 107) {
        secondsep = std::max(height - 57 - (firstsep + 107), 100);
        corrections += 2;
    }
    if (firstsep < 50) {
        firstsep = 50;
        ++corrections;
    }
    // Comes last and so has the final word. It matters when secondsep is already at its floor of
    // 100 or firstsep was just raised to 50; in a short window it can push firstsep below 50, even
    // below zero, which is why ResizeFrameTo clamps the view sizes.
    if (firstsep + 150 > height - secondsep) {
        firstsep = height - secondsep - 150;
        ++corrections;
    }
    return corrections;
}

// Stores the size, corrects the separators and places views and controls accordingly. From top to
// bottom: 100 rows of header, the tree view of firstsep rows, a separator, the heat view, a
// separator, the label view, and 36 rows left for its lower margin and the footer.
void ExpTreeWindow::ResizeFrameTo(int w, int h, char fast, char paint)
{
    width = w;
    height = h;
    CheckOverHang();
    // A window too small for the limits still gets views of no negative size.
    const int vw = std::max(width - 16, 1);
    headerview.SetPositionAndSize(0, 100, vw, std::max(firstsep, 1));
    const int heattop = firstsep + 107;
    heatview.SetPositionAndSize(0, heattop, vw, std::max(height - 7 - secondsep - heattop, 1));
    nameview.SetPositionAndSize(0, height - secondsep, vw, std::max(secondsep - 36, 1));
    ResizeComponents();
    if (paint)
        PaintAll(fast);
}

// Spreads the controls over three equal columns to the right of the buttons. At width 1000 a
// column is 300 wide, so they start at 100, 400 and 700 and each slider is 170 long. Below a width
// of 670 the columns stay at 190 and no longer shrink with the window.
void ExpTreeWindow::ResizeComponents()
{
    const float c = std::max(float(width - 100) / 3.0f, 190.0f);
    columnx[0] = 100;
    columnx[1] = int(100.0f + c);
    columnx[2] = int(100.0f + 2.0f * c);
    const int sw = int(c - 130.0f);
    // Pairs of column and y, one for each entry of sliders; the box table below does the same for
    // boxes. Reordering either array means reordering its table.
    const int at[7][2] = {{0, 4}, {0, 28}, {0, 52}, {1, 76}, {1, 28}, {2, 28}, {2, 76}};
    for (int i = 0; i < 7; ++i) {
        BHSlider& s = *sliders[i];
        // The 50 pixels to the left are where PaintHeader writes the slider's label.
        s.x = columnx[at[i][0]] + 50;
        s.y = at[i][1];
        s.w = sw;
        s.h = 16;
        s.ResetSlide();
    }
    const int boxat[5][2] = {{1, 4}, {1, 52}, {0, 76}, {2, 4}, {2, 52}};
    for (int i = 0; i < 5; ++i) {
        boxes[i]->x = columnx[boxat[i][0]];
        boxes[i]->y = boxat[i][1];
    }
    publishtree.SetPositionAndSize(5, height - 17, 80, 16);
}

// Width of the scrolled content: 10 leaves at 24 pixels, gene names of 50 and descriptions of 100
// give 240 + 20 + 50 + 100 + 20 = 430. The last 20 is the gap between the two text columns, added
// only when both are shown.
int ExpTreeWindow::ContentWidth() const
{
    return L * heatcellwidth + 20 + (showgenenames ? genenamewidth : 0) + (showgenedescs ? genedescwidth : 0) +
           (showgenenames && showgenedescs ? 20 : 0);
}

// Turns the state of the sliders and boxes into the sizes and flags that layout and painting use,
// and greys the controls that have no effect. Call it after changing a control and before
// CheckOverHang, ResizeFrameTo or painting. Everything is enabled first, then disabled case by
// case, so a control recovers as soon as its reason is gone.
void ExpTreeWindow::CalcAllViewSize()
{
    for (BHSlider* s : sliders)
        s->enabled = 1;
    for (BHCheckBox* b : boxes)
        b->enabled = 1;

    genenamewidth = int(genenameslider.value);
    genedescwidth = int(genedescslider.value);
    showgenenames = genenamesbox.state ? 1 : 0;
    showgenedescs = genedescsbox.state ? 1 : 0;
    heatcellheight = int(heaty.value);
    // Rows under 11 pixels hide the gene texts. The boxes are greyed but keep their state, so the
    // texts return when the rows grow again.
    if (heatcellheight < 11) {
        showgenenames = showgenedescs = 0;
        genenamesbox.enabled = genedescsbox.enabled = 0;
    }
    genenameslider.enabled = genenamesbox.state && genenamesbox.enabled ? 1 : 0;
    genedescslider.enabled = genedescsbox.state && genedescsbox.enabled ? 1 : 0;

    showexpnames = experimentsbox.state ? 1 : 0;
    showclassnames = classnamesbox.state ? 1 : 0;
    showgrid = gridbox.state ? 1 : 0;
    heatcellwidth = int(heatx.value);
    // The same for columns: under 12 pixels the experiment and class names are hidden, which also
    // takes their heights out of labelsheight.
    if (heatcellwidth < 12) {
        showexpnames = showclassnames = 0;
        experimentsbox.enabled = classnamesbox.enabled = 0;
    }
    expheight.enabled = showexpnames;
    classheightslider.enabled = showclassnames;
    expnameheight = int(expheight.value);
    classheight = int(classheightslider.value);

    treeheight = treeh.value;

    if (heatcellwidth < 3 || heatcellheight < 3) {
        gridbox.enabled = 0;
        showgrid = 0;
    }

    // All three views get the same content width, so one horizontal offset means the same column
    // in each; followlabels relies on this.
    const int v = ContentWidth();
    headerview.SetViewSize(v, int(treeheight));
    heatview.SetViewSize(v, G * heatcellheight + 10);
    nameview.SetViewSize(v, labelsheight());

    // Placed last so that it overrides the enabling above: without nodes or genes no slider or box
    // can be used.
    if (N == 0 || G < 1) {
        for (BHSlider* s : sliders)
            s->enabled = 0;
        for (BHCheckBox* b : boxes)
            b->enabled = 0;
    }
    savetree.style = enabledstyle(N > 0 && G > 0);
}

// ---- painting --------------------------------------------------------------------------------

void ExpTreeWindow::setframes()
{
    // Frames are grey in normal use and not grey while whiteframes is set, which ProcessClick does
    // for as long as the publish dialog is open.
    headerview.greyframe = heatview.greyframe = nameview.greyframe = whiteframes ? 0 : 1;
}

void ExpTreeWindow::PaintHeader(char)
{
    MyDrawPlacard(0, 0, width, 100, 0);
    setcolor(0xB0B0B0);
    line(0, 98, width, 98);
    getalldata.Paint();
    loadtree.Paint();
    savetree.Paint();
    // Set at each painting, so the button follows the tree and data loaded at that moment. The
    // publish button in the footer is handled in the same way.
    fisheye.style = enabledstyle(L > 0 && G > 0);
    fisheye.Paint();
    for (BHSlider* s : sliders)
        s->PaintBody();
    for (BHCheckBox* b : boxes)
        b->Paint();
    for (int i = 0; i < 7; ++i)
        treeboldtext(sliders[i]->x - 50, sliders[i]->y + 5, kSliderLabels[i]);
}

void ExpTreeWindow::PaintFooter(char)
{
    MyDrawPlacard(0, height - 20, width, height, 0);
    // Indexed by the measure code, so the order must match TREEEUCLIDEAN, TREEPEARSON and
    // TREECORRELATION.
    static const char* const measures[3] = {"Euclidean", "Pearson", "Correlation"};
    char text[160];
    snprintf(text, sizeof text, "Measures %d Nodes %d Genes %d (%s)", L, N, G,
             distancemeasure <= 2 ? measures[distancemeasure] : "Unknown");
    treeboldtext(95, height - 14, text);
    publishtree.style = enabledstyle(L > 0 && G > 0);
    publishtree.Paint();
}

// Draws a dark bar and a lighter one inset by a row, leaving a dark edge above and below.
void ExpTreeWindow::DisplayHorzSeparator(int y)
{
    setcolor(0x7C4200);
    setfillstyle(0, 0x7C4200);
    bar(0, y, width, y + 5);
    setcolor(0xC0B674);
    setfillstyle(0, 0xFFD694);
    bar(0, y + 1, width, y + 4);
}

// Paints the whole pane from the current layout; it computes no sizes or positions, so callers do
// that first.
void ExpTreeWindow::PaintAll(char fast)
{
    ++paints;
    selectgrdevice((signed char)window);
    setframes();
    PaintHeader(fast);
    PaintFooter(fast);
    headerview.Paint(fast);
    heatview.Paint(fast);
    nameview.Paint(fast);
    DisplayHorzSeparator(firstsep + 101);
    DisplayHorzSeparator(height - secondsep - 6);
    repaint();
}

// Repaints the heat view alone, without the repaint() that ends PaintAll.
void ExpTreeWindow::PaintHeat()
{
    selectgrdevice((signed char)window);
    setframes();
    heatview.Paint(0);
}

// ---- clicks ----------------------------------------------------------------------------------

void ExpTreeWindow::askslidervalue(int s)
{
    BHSlider& slider = *sliders[s];
    const int lo = int(slider.minimum), hi = int(slider.maximum);
    char prompt[96], answer[64];
    snprintf(prompt, sizeof prompt, "Choose a value between %d and %d pixels.", lo, hi);
    snprintf(answer, sizeof answer, "%d", int(slider.value));
    if (!gettextcb || !gettextcb(prompt, answer, sizeof answer))
        return;
    long v = 0;
    if (!treewholenumber(answer, v) || v < lo || v > hi) {
        message(-1, "Value must be between %d and %d pixels.", lo, hi);
        return;
    }
    slider.value = float(v);
    // The order matters: the new sizes feed the separator limits in ResizeFrameTo, and the tree
    // positions must be current before painting.
    CalcAllViewSize();
    ResizeFrameTo(width, height, 0, 0);
    ComputeTreePositions(0);
    PaintAll(0);
}

// Describes the node under the point, or returns null when there is none or the point lies outside
// the tree view. The text is held in clicktext, so the pointer is good only until that string
// changes again.
const char* ExpTreeWindow::nodeinfo(int x, int y)
{
    const BHView& v = headerview;
    if (x < v.x || x >= v.x + v.width || y < v.y || y >= v.y + v.height)
        return nullptr;
    int start = 0, sx = 0, sy = 0, shown = 0;
    v.hbar->GetViewProperties(&start, &sx, &shown);
    v.vbar->GetViewProperties(&start, &sy, &shown);
    // Node positions are relative to the scrolled content; subtracting the scroll offsets from the
    // view's corner turns them into window positions.
    const int ox = v.x - sx, oy = v.y - sy;
    for (int32_t k = 0; k < N; ++k) {
        const ExpTreeNode& n = *nodes[size_t(k)];
        // A hit is within 3 pixels on both axes. When nodes overlap, the first in node order is
        // reported.
        if (std::abs(ox + n.x - x) >= 4 || std::abs(oy + n.y - y) >= 4)
            continue;
        clicktext = kv_format("Node %d / %d\n", k + 1, N);
        if (!n.name.empty())
            clicktext += kv_format("Name %s\n", n.name.c_str());
        if (!n.cls.empty())
            clicktext += kv_format("Class %s\n", n.cls.c_str());
        if (!n.leaf && n.children[0] && n.children[1]) {
            // The step from the higher child up to this node. For the two correlation measures it
            // is shown as one minus the step: a node at 0.5 over children at 0.3 and 0.1 has a
            // step of 0.2 and prints 0.80.
            const float d = n.height - std::max(n.children[0]->height, n.children[1]->height);
            if (distancemeasure == TREEEUCLIDEAN)
                clicktext += kv_format("Distance %.2f (EUC)\n", double(d));
            else if (distancemeasure == TREEPEARSON)
                clicktext += kv_format("Distance %.2f (PEA)\n", double(1.0f - d));
            else if (distancemeasure == TREECORRELATION)
                clicktext += kv_format("Distance %.2f (COR)\n", double(1.0f - d));
        }
        // Drops the final line break. The string cannot be empty here, as the node line is written
        // first.
        clicktext.pop_back();
        return clicktext.c_str();
    }
    return nullptr;
}

// Copies the label view's horizontal offset to the two views above it. It paints nothing, so
// callers repaint those views afterwards.
void ExpTreeWindow::followlabels()
{
    int start = 0, offset = 0, shown = 0;
    nameview.hbar->GetViewProperties(&start, &offset, &shown);
    headerview.hbar->SetThValue(float(offset));
    heatview.hbar->SetThValue(float(offset));
}

// Offers the click to the sliders, buttons, boxes and views in turn; the first taker ends it with
// null. Only a click nobody took reaches nodeinfo, whose text is the one result that is not null.
const char* ExpTreeWindow::ProcessClick(int x, int y)
{
    selectgrdevice((signed char)window);
    for (int s = 0; s < 7; ++s)
        if (sliders[s]->ProcessClick(x, y)) {
            askslidervalue(s);
            repaint();
            return nullptr;
        }
    if (publishtree.ProcessClick(x, y)) {
        whiteframes = 1;
        auto* d = new ChoosePublishTree("Save Experiment Tree As Bitmap", 270, 127, this);
        d->ShowDialog();
        delete d;
        whiteframes = 0;
        PaintAll(0);
        return nullptr;
    }
    if (fisheye.ProcessClick(x, y)) {
        const exptreeprefs* p = prefs();
        auto* d = new FishEyeWin("Circular Experiment Tree", p ? p->fishwinsizex : 750, p ? p->fishwinsizey : 550,
                                 this, fishselected, fishroot);
        d->ShowDialog();
        // The selection and root are read before the dialog is deleted and handed to the next one,
        // so the circular view reopens where it was left.
        fishselected = d->view->selected;
        fishroot = d->view->root;
        delete d;
        PaintAll(0);
        return nullptr;
    }
    if (savetree.ProcessClick(x, y)) {
        ProcessSaveTree2File(nullptr);
        PaintAll(0);
        return nullptr;
    }
    if (loadtree.ProcessClick(x, y)) {
        ProcessOpenTreeFromFile(nullptr);
        PaintAll(0);
        return nullptr;
    }
    if (getalldata.ProcessClick(x, y)) {
        GetAllData(1);
        PaintAll(0);
        return nullptr;
    }
    for (int b = 0; b < 5; ++b)
        if (boxes[b]->ProcessClick(x, y)) {
            // The flags must be renewed before the box's case paints anything, since the sliders
            // and views are drawn from them.
            CalcAllViewSize();
            boxes[b]->Paint();
            switch (b) {
            case 0:  // Class Names
                classheightslider.PaintBody();
                nameview.Paint(0);
                break;
            case 1:  // Experiments
                expheight.PaintBody();
                nameview.Paint(0);
                break;
            case 2:  // Show grid
                heatview.Paint(0);
                break;
            // The gene columns change the content width shared by the three views, so all of them
            // are repainted.
            default:  // Gene Names, Gene Descriptions
                (b == 3 ? genenameslider : genedescslider).PaintBody();
                headerview.Paint(0);
                heatview.Paint(0);
                nameview.Paint(0);
                break;
            }
            repaint();
            return nullptr;
        }
    if (headerview.ProcessClick(x, y) || heatview.ProcessClick(x, y)) {
        repaint();
        return nullptr;
    }
    int start = 0, before = 0, after = 0, shown = 0;
    // The offset is taken before and after the click, so the other two views are moved and
    // repainted only when the labels really scrolled.
    nameview.hbar->GetViewProperties(&start, &before, &shown);
    if (nameview.ProcessClick(x, y)) {
        nameview.hbar->GetViewProperties(&start, &after, &shown);
        if (after != before) {
            followlabels();
            headerview.Paint(0);
            heatview.Paint(0);
        }
        repaint();
        return nullptr;
    }
    return nodeinfo(x, y);
}

// ---- drags -----------------------------------------------------------------------------------

int ExpTreeWindow::OkDrag(int x, int y)
{
    dragmode = 0;
    dragslider = dragview = -1;
    if (y >= firstsep + 101 && y <= firstsep + 108) {
        dragmode = 1;
        return 1;
    }
    if (y >= height - secondsep - 6 && y <= height - secondsep + 1) {
        dragmode = 2;
        return 1;
    }
    for (int s = 0; s < 7; ++s)
        if (sliders[s]->OkDrag(x, y)) {
            dragslider = s;
            return 1;
        }
    BHView* views[3] = {&nameview, &headerview, &heatview};
    for (int v = 0; v < 3; ++v)
        if (views[v]->MouseOkDrag(x, y)) {
            dragview = v;
            return 1;
        }
    return 0;
}

// Moves one separator to the pointer, lays the frame out and repaints only what changed. For the
// upper one, y 303 gives firstsep 200, which draws the bar from 301.
void ExpTreeWindow::separatorsmoved(int mode, int y, char fast, bool drop)
{
    if (mode == 2)
        secondsep = height + 1 - y;
    else
        firstsep = y - 103;
    // ResizeFrameTo corrects the separators as well but does not return the score, so it is taken
    // here first.
    const int corrections = CheckOverHang();
    ResizeFrameTo(width, height, fast, 0);
    if (mode == 1) {
        headerview.Paint(fast);
        heatview.Paint(fast);
        DisplayHorzSeparator(firstsep + 101);
        // Dragging the upper separator down can push the lower one. At height 600 with secondsep
        // 300, a firstsep of 200 shrinks it to 236 and scores 2, so the label view is painted too.
        if (corrections > 1 || drop) {
            nameview.Paint(fast);
            DisplayHorzSeparator(height - secondsep - 6);
        }
    } else {
        heatview.Paint(fast);
        nameview.Paint(fast);
        DisplayHorzSeparator(height - secondsep - 6);
        if (corrections > 1) {
            headerview.Paint(fast);
            DisplayHorzSeparator(firstsep + 101);
        }
    }
}

// Applies slider s's new value. During the drag it paints just the views that show the effect; on
// the drop it paints more widely, so that views skipped meanwhile catch up.
void ExpTreeWindow::slidermoved(int s, char fast, bool drop)
{
    CalcAllViewSize();
    switch (s) {
    case 0:  // Heat X: the columns and the leaves' places
        ComputeTreePositions(0);
        if (drop) {
            PaintAll(0);
            return;
        }
        PaintHeader(fast);
        headerview.Paint(fast);
        heatview.Paint(fast);
        nameview.Paint(fast);
        break;
    case 1:  // Heat Y
        if (drop) {
            PaintAll(0);
            return;
        }
        // The header is painted whole because crossing the 11 pixel limit enables or greys other
        // controls.
        PaintHeader(fast);
        heatview.Paint(fast);
        break;
    case 2:  // Tree H.
        ComputeTreePositions(0);
        if (drop) {
            ResizeFrameTo(width, height, 0, 1);
            return;
        }
        // A shorter tree can pull the separators along; then every view may have moved and
        // painting the tree view alone would not do.
        if (CheckOverHang()) {
            ResizeFrameTo(width, height, fast, 0);
            PaintAll(fast);
            return;
        }
        treeh.PaintBody();
        headerview.Paint(fast);
        break;
    case 3:
    case 4:  // the label heights
        sliders[s]->PaintBody();
        nameview.Paint(fast);
        break;
    default:  // the gene column widths
        sliders[s]->PaintBody();
        if (drop) {
            headerview.Paint(0);
            heatview.Paint(0);
            nameview.Paint(0);
        } else {
            heatview.Paint(fast);
        }
        break;
    }
}

// Continues the drag that OkDrag recorded. Returns 0 when none was recorded.
int ExpTreeWindow::ProcessDrag(int x0, int y0, int x, int y)
{
    selectgrdevice((signed char)window);
    setframes();
    if (dragmode != 0) {
        separatorsmoved(dragmode, y, 1, false);
        repaint();
        return 1;
    }
    if (dragslider >= 0) {
        if (sliders[dragslider]->ProcessDrag(x0, y0, x, y))
            slidermoved(dragslider, 1, false);
        repaint();
        return 1;
    }
    if (dragview == 0) {
        // The label view leads: when it scrolls, the tree and heat map are set to its offset and
        // repainted in fast mode.
        if (nameview.ProcessDrag(x0, y0, x, y)) {
            followlabels();
            headerview.Paint(1);
            heatview.Paint(1);
        }
    } else if (dragview == 1) {
        headerview.ProcessDrag(x0, y0, x, y);
    } else if (dragview == 2) {
        heatview.ProcessDrag(x0, y0, x, y);
    } else {
        return 0;
    }
    repaint();
    return 1;
}

int ExpTreeWindow::ProcessDrop(int x0, int y0, int x, int y)
{
    selectgrdevice((signed char)window);
    setframes();
    // The drag state is copied and cleared before anything is handled, so every way out leaves no
    // drag pending.
    const int mode = dragmode, slider = dragslider, view = dragview;
    dragmode = 0;
    dragslider = dragview = -1;
    if (mode != 0) {
        separatorsmoved(mode, y, 0, true);
        repaint();
        return 1;
    }
    if (slider >= 0) {
        sliders[slider]->ProcessDrop(x0, y0, x, y);
        slidermoved(slider, 0, true);
        repaint();
        return 1;
    }
    if (view == 0) {
        nameview.ProcessDrop(x0, y0, x, y);
        followlabels();
        headerview.Paint(0);
        heatview.Paint(0);
        nameview.Paint(0);
    } else if (view == 1) {
        headerview.ProcessDrop(x0, y0, x, y);
    } else if (view == 2) {
        heatview.ProcessDrop(x0, y0, x, y);
    } else {
        return 0;
    }
    repaint();
    return 1;
}

// ---- wheel and hints -------------------------------------------------------------------------

int ExpTreeWindow::HandWheelDelta(int x, int y, int delta)
{
    selectgrdevice((signed char)window);
    setframes();
    for (int s = 0; s < 7; ++s) {
        if (!sliders[s]->HandWheelDelta(x, y, delta))
            continue;
        sliders[s]->PaintBody();
        // Tree H. sets the limit of the upper separator, so treeheight must be renewed before
        // CheckOverHang tests it.
        CalcAllViewSize();
        if (CheckOverHang() || s == 2) {
            ComputeTreePositions(0);
            ResizeFrameTo(width, height, 0, 0);
        }
        CalcAllViewSize();
        ComputeTreePositions(0);
        PaintAll(0);
        return 1;
    }
    if (headerview.MouseWheel(x, y, delta) || heatview.MouseWheel(x, y, delta) || nameview.MouseWheel(x, y, delta)) {
        repaint();
        return 1;
    }
    return 0;
}

// The first control that has a hint for the point wins: sliders, then boxes, then buttons.
const char* ExpTreeWindow::ProcessHint(int x, int y)
{
    for (BHSlider* s : sliders)
        if (const char* h = s->ProcessHint(x, y))
            return h;
    for (BHCheckBox* b : boxes)
        if (const char* h = b->ProcessHint(x, y))
            return h;
    return ButtonHint({&getalldata, &savetree, &loadtree, &publishtree, &fisheye}, x, y);
}

// Null when there is no tree pane or the current one is of another class.
ExpTreeWindow* exptreewindow() { return dynamic_cast<ExpTreeWindow*>(treewin); }

void installexperimenttree()
{
    struct Maker : TreePaneMaker {
        ExpTreePane* make(int window) override { return new ExpTreeWindow(window); }
    };
    struct Sections : TreePaneSections {
        bool takes() override { return true; }
    };
    // Static because settreepane receives them by reference and they must outlive this call.
    static Maker maker;
    static Sections sections;
    settreepane(maker, sections);
}
