/*
 * Shows an experiment tree as a circle in a dialog: leaves on the rim, merges closer to the centre
 * the higher they lie, and optional labels in a column on either side. The dialog's sliders and
 * boxes hold the settings; ComputeAll copies them into the view and works out the positions, which
 * painting and hit testing then read. A change of setting, root or visibility therefore needs
 * ComputeAll before the next Paint. ChangeSelection keeps the root buttons in step with the view's
 * selection and root. The settings are read from the tree preferences when the dialog opens and
 * written back by ApplyChanges.
 */
#include "treecompare/fisheye.h"

#include "engine/callbacks.h"
#include "engine/keys.h"
#include "engine/report.h"
#include "engine/shellhost.h"
#include "graphics/graphwindows.h"
#include "graphics/clipline.h"
#include "graphics/grlink.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"
#include "treecompare/exptree.h"
#include "treecompare/exptreeprefs.h"
#include "treecompare/treedraw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// A full turn in radians, used both to convert the slider's degrees and to spread the leaves.
constexpr float kTurn = 6.28318f;

exptreeprefs* prefs() { return treepreferences(); }

// A node's array position, or -1 when the pointer is not the tree's.
int indexof(const ExpTreeWindow& t, const ExpTreeNode* n)
{
    if (!n)
        return -1;
    // The stored index counts only if it lies in range and that slot holds this very node, so a
    // wrong index yields -1 and not another node's place.
    const int k = n->displayindex;
    return k >= 0 && k < t.N && t.nodes[size_t(k)].get() == n ? k : -1;
}

} // namespace

// ---- the view ----------------------------------------------------------------------------------

FishEyeView::FishEyeView(FishEyeWin* o, ExpTreeWindow* t, int x, int y, int w, int h)
    : BHView(x, y, w, h), owner(o), tree(t), N(t ? t->N : 0), L(t ? t->L : 0), root(N - 1)
{
    // Places share their index with the tree's nodes and keep plain pointers to them, so the tree
    // must outlive the view and keep its order.
    places.resize(size_t(std::max(N, 0)));
    for (int k = 0; k < N; ++k)
        places[size_t(k)].node = t->nodes[size_t(k)].get();
    SetViewSize(contentw, contenth);
    // Reads the owner's sliders and boxes, so the dialog has to fill those in before it creates
    // the view.
    ComputeAll();
}

void FishEyeView::Project(float angle, float r)
{
    // The result lands in projx and projy, cut to whole pixels, and lasts only until the next
    // call.
    projx = int(r * std::cos(angle) + float(centrex));
    projy = int(r * std::sin(angle) + float(centrey));
}

void FishEyeView::ComputeAll()
{
    FishEyeWin& d = *owner;
    angleoffset = d.angle.value * kTurn / 360.0f;
    R = d.radius.value;
    namewidth = int(d.namewidth.value);
    classwidth = int(d.classwidth.value);
    shownames = d.names.state ? 1 : 0;
    showclasses = d.classes.state ? 1 : 0;
    // A width slider is usable only while its column is shown.
    d.namewidth.enabled = shownames;
    d.classwidth.enabled = showclasses;

    // V counts the visible leaves. With none the function stops here, keeping the earlier
    // positions, as V is a divisor further down.
    V = 0;
    for (int i = 0; i < L && i < N; ++i)
        V += places[size_t(i)].visible ? 1 : 0;
    if (V == 0)
        return;

    if (!shownames && !showclasses) {
        // Without labels the content is the circle's diameter plus 10 pixels on each side: a
        // radius of 200 gives 420.
        contentw = contenth = int(2.0f * R + 20.0f);
    } else {
        // Each side needs 30 pixels to the label's bend, 30 more to its box, the box itself and a
        // margin of 10; twice the fixed 70 is the 140.
        const int E = (shownames ? namewidth : 0) + (showclasses ? classwidth : 0);
        contentw = int(2.0f * R + 140.0f + 2.0f * float(E));
        contenth = int(3.0f * R);
        // The height grows when half the leaves at 18 pixels a row need more than three radii.
        // With 100 leaves that is 51 * 18 = 918, against 600 for a radius of 200.
        const float rows = float(V / 2 + 1) * 18.0f;
        if (rows >= 3.0f * R)
            contenth = int(rows);
    }
    centrex = contentw >> 1;
    centrey = contenth >> 1;
    SetViewSize(contentw, contenth);

    for (int i = 0; i < L; ++i) {
        place& p = places[size_t(i)];
        // The index runs over all leaves but the step is a full turn divided by V, so neighbouring
        // visible leaves fill the circle. With V at 4, leaves 10 to 13 stand a quarter turn apart.
        p.angle = angleoffset + kTurn * float(i) / float(V);
        p.x = R * std::cos(p.angle) + float(centrex);
        p.y = R * std::sin(p.angle) + float(centrey);
        p.placed = 1;
    }
    // The highest visible node sets the scale, so a chosen subtree spreads over the whole radius.
    // The merges lose their placed mark here because the walk below relies on it.
    float top = 0.0f;
    for (int k = 0; k < N; ++k) {
        place& p = places[size_t(k)];
        if (k >= L)
            p.placed = 0;
        if (p.visible)
            top = std::max(top, p.node->height);
    }
    // If every visible height is 0, a scale of 1 avoids a division by zero and puts the merges on
    // the rim.
    if (top == 0.0f)
        top = 1.0f;

    // Children before their parent, by an explicit walk: a chained tree of
    // thousands of leaves is that deep.
    std::vector<int> stack;
    // onstack keeps a node that is its own descendant from being pushed forever; failed keeps a
    // hopeless node from being tried again.
    std::vector<uint8_t> onstack(size_t(N), 0), failed(size_t(N), 0);
    for (int k = L; k < N; ++k) {
        if (places[size_t(k)].placed || failed[size_t(k)])
            continue;
        stack.assign(1, k);
        onstack[size_t(k)] = 1;
        while (!stack.empty()) {
            const int n = stack.back();
            place& p = places[size_t(n)];
            const int a = indexof(*tree, p.node->children[0]), b = indexof(*tree, p.node->children[1]);
            // One unplaced child is pushed at a time and the parent stays below it, to be looked
            // at again once that child is done.
            bool pushed = false;
            for (int c : {a, b})
                if (c >= L && !places[size_t(c)].placed && !onstack[size_t(c)] && !failed[size_t(c)]) {
                    onstack[size_t(c)] = 1;
                    stack.push_back(c);
                    pushed = true;
                    break;
                }
            if (pushed)
                continue;
            stack.pop_back();
            onstack[size_t(n)] = 0;
            // A node without two placed children (a damaged tree) is never drawn.
            if (a < 0 || b < 0 || !places[size_t(a)].placed || !places[size_t(b)].placed) {
                // The node stays unplaced, so its ancestors fail the same test in turn.
                failed[size_t(n)] = 1;
                continue;
            }
            // A merge takes the mean angle of its children and a radius that shrinks with its
            // height. With R 200, top 0.8 and height 0.6 it lies 200 * 0.2 / 0.8 = 50 pixels from
            // the centre; the top itself lies at 0.
            p.angle = (places[size_t(a)].angle + places[size_t(b)].angle) / 2.0f;
            p.radius = R * (top - p.node->height) / top;
            p.placed = 1;
        }
    }
    for (int k = L; k < N; ++k) {
        place& p = places[size_t(k)];
        p.x = p.radius * std::cos(p.angle) + float(centrex);
        p.y = p.radius * std::sin(p.angle) + float(centrey);
    }

    // The rest places labels only.
    if (!shownames && !showclasses)
        return;
    int vl = 0, vr = 0;
    for (int i = 0; i < L; ++i) {
        place& p = places[size_t(i)];
        // A negative cosine means left of the centre, and that side's column takes the label.
        p.left = std::cos(p.angle) < 0.0f ? 1 : 0;
        if (p.visible)
            ++(p.left ? vl : vr);
    }
    // Left column: from the lowest visible left leaf, upwards.
    float spacing = vl ? float(contenth) / float(vl) : float(contenth);
    int from = -1;
    // Lies below any sine, so the first visible left leaf always replaces it. Screen y grows
    // downwards, which makes the largest sine the lowest leaf.
    float best = -2.0f;
    for (int i = 0; i < L; ++i) {
        const place& p = places[size_t(i)];
        if (p.visible && p.left && std::sin(p.angle) > best) {
            best = std::sin(p.angle);
            from = i;
        }
    }
    // With no leaf on this side the index would be negative in the remainder below; from 0 the
    // loop just skips every leaf.
    from = std::max(from, 0);
    // Labels sit in the middle of equal slots. Four of them in a height of 600 are 150 apart, at
    // 525, 375, 225 and 75.
    float at = float(contenth) - spacing / 2.0f;
    for (int s = 0; s < L; ++s) {
        // Growing angles climb the left side of the screen, so walking the leaves in order,
        // wrapping at L, hands out the slots in the order of the leaves.
        place& p = places[size_t((from + s) % L)];
        if (!p.visible || !p.left)
            continue;
        p.labelx = p.x - 30.0f;
        p.labely = at;
        at -= spacing;
    }
    // Right column: from the highest visible right leaf, downwards.
    spacing = vr ? float(contenth) / float(vr) : float(contenth);
    from = -1;
    // Above any sine, as the smallest one is wanted here: the highest leaf on the right.
    best = 2.0f;
    for (int i = 0; i < L; ++i) {
        const place& p = places[size_t(i)];
        if (p.visible && !p.left && std::sin(p.angle) < best) {
            best = std::sin(p.angle);
            from = i;
        }
    }
    from = std::max(from, 0);
    at = spacing / 2.0f;
    for (int s = 0; s < L; ++s) {
        // On the right side growing angles run down the screen, so the same walk fills the slots
        // from the top.
        place& p = places[size_t((from + s) % L)];
        if (!p.visible || p.left)
            continue;
        p.labelx = p.x + 30.0f;
        p.labely = at;
        at += spacing;
    }
}

void FishEyeView::SetNodeVisibleRecurs(int node)
{
    // An explicit stack keeps a deep, chained tree from using up the call stack.
    std::vector<int> stack{node};
    while (!stack.empty()) {
        const int n = stack.back();
        stack.pop_back();
        // Drops the -1 that indexof gives for an unknown child. A node already visible ends the
        // descent as well, so the flags must be cleared beforehand, as SetNewRoot does.
        if (n < 0 || n >= N || places[size_t(n)].visible)
            continue;
        places[size_t(n)].visible = 1;
        if (n >= L)
            for (const ExpTreeNode* c : places[size_t(n)].node->children)
                stack.push_back(indexof(*tree, c));
    }
}

void FishEyeView::SetNewRoot()
{
    if (selected < 0 || selected >= N)
        return;
    // The root is set before ChangeSelection, which compares the selection with it to enable the
    // buttons. Positions are not recomputed here: the caller must run ComputeAll.
    root = selected;
    for (place& p : places)
        p.visible = 0;
    owner->ChangeSelection(selected);
    SetNodeVisibleRecurs(selected);
}

void FishEyeView::ShowAll()
{
    for (place& p : places)
        p.visible = 1;
    // Back to the last node, the root of the whole tree. The selection stays, but the buttons have
    // to be worked out again for the new root.
    root = N - 1;
    owner->ChangeSelection(selected);
}

void FishEyeView::segment(int x1, int y1, int x2, int y2, int ox, int oy, char fast) const
{
    // Takes content coordinates and shifts them into the window, then drops whatever lies wholly
    // on one side of the frame. PaintComponent must have set that frame.
    x1 += ox, x2 += ox, y1 += oy, y2 += oy;
    if (std::max(x1, x2) < visx1 || std::min(x1, x2) > visx2 || std::max(y1, y2) < visy1 ||
        std::min(y1, y2) > visy2)
        return;
    // A label's connector can run across the whole content, thousands of
    // pixels long: only its part in the frame is handed on.
    const int reach = 2 * ((visx2 - visx1) + (visy2 - visy1));
    // Only lines much longer than the frame are cut. The cut gives the visible part as two
    // fractions of the line, or nothing when the line misses the frame.
    if (std::abs(x2 - x1) > reach || std::abs(y2 - y1) > reach) {
        const double dx = double(x2 - x1), dy = double(y2 - y1);
        double t0, t1;
        if (!clipfractions(x1, y1, dx, dy, visx1, visy1, visx2, visy2, t0, t1))
            return;
        // The new start waits in ax and ay, because the end on the next line is still measured
        // from the old x1 and y1.
        const int ax = int(std::lround(x1 + t0 * dx)), ay = int(std::lround(y1 + t0 * dy));
        x2 = int(std::lround(x1 + t1 * dx)), y2 = int(std::lround(y1 + t1 * dy));
        x1 = ax, y1 = ay;
    }
    if (fast)
        line(x1, y1, x2, y2);
    else
        antiline(x1, y1, x2, y2, 1);
}

void FishEyeView::DrawArc(float a1, float a2, float r, int ox, int oy, char fast)
{
    // The arc is drawn as chords of 0.1 radian with a last, shorter one that ends exactly at the
    // larger angle: from 1.0 to 1.25 the points are 1.1, 1.2 and 1.25.
    const float lo = std::min(a1, a2), hi = std::max(a1, a2);
    Project(lo, r);
    // Copied, since the next Project overwrites the members.
    int px = projx, py = projy;
    for (float a = lo + 0.1f; a < hi; a += 0.1f) {
        Project(a, r);
        segment(px, py, projx, projy, ox, oy, fast);
        px = projx, py = projy;
    }
    Project(hi, r);
    segment(px, py, projx, projy, ox, oy, fast);
}

void FishEyeView::PaintComponent(int x, int y, int w, int h, int scrollX, int scrollY, char fast)
{
    if (N <= 0)
        return;
    const int ox = x - scrollX, oy = y - scrollY;
    // The frame in window coordinates, one pixel larger on each side; segment and the node loop
    // test against it, so it is set before anything is drawn.
    visx1 = x - 1, visy1 = y - 1, visx2 = x + w + 1, visy2 = y + h + 1;

    // A grey disc at the centre tells that only a subtree is shown. It is drawn first, so the
    // branches and nodes come out on top.
    if (root != N - 1) {
        setcolor(0xB0B0B0);
        setfillstyle(0, 0xB0B0B0);
        circle(ox + centrex, oy + centrey, 12);
    }

    for (int k = L; k < N; ++k) {
        const place& p = places[size_t(k)];
        if (!p.visible || !p.placed)
            continue;
        setcolor(p.node->colour);
        for (const ExpTreeNode* c : p.node->children) {
            const int ci = indexof(*tree, c);
            if (ci < 0)
                continue;
            const place& q = places[size_t(ci)];
            // Each child is joined by a spoke at its own angle to the parent's radius, then by an
            // arc along that radius to the parent's angle.
            Project(q.angle, p.radius);
            segment(int(q.x), int(q.y), projx, projy, ox, oy, fast);
            DrawArc(q.angle, p.angle, p.radius, ox, oy, fast);
        }
    }

    if (shownames || showclasses) {
        const int E = (shownames ? namewidth : 0) + (showclasses ? classwidth : 0);
        for (int i = 0; i < L; ++i) {
            const place& p = places[size_t(i)];
            if (!p.visible)
                continue;
            const int lx = int(p.labelx), ly = int(p.labely);
            // The connector bends at the label's position and runs 30 pixels further out, level
            // with the box.
            const int tick = p.left ? lx - 30 : lx + 30;
            setcolor(0xB0B0B0);
            // Connectors are plain lines even in a full paint, hence the fixed 1.
            segment(int(p.x), int(p.y), lx, ly, ox, oy, 1);
            segment(lx, ly, tick, ly, ox, oy, 1);
            // A left box ends at the tick and a right one begins there, so both grow away from the
            // circle.
            const int bx1 = p.left ? tick - E : tick, bx2 = bx1 + E;
            // Tested only after the connector is drawn, because a line can cross the frame while
            // its box lies outside.
            if (oy + ly + 7 < y || oy + ly - 7 > y + h || (!p.left && ox + bx1 > x + w))
                continue;
            setcolor(0x000000);
            setfillstyle(0, p.node->colour);
            bar(ox + bx1, oy + ly - 7, ox + bx2, oy + ly + 7);
            int cx = ox + bx1;
            // Moves cx on even when the text is empty, so a name stays in its own column beside a
            // leaf without a class.
            const auto cell = [&](int cw, const std::string& text) {
                if (!text.empty()) {
                    NarrowClip clip(cx, oy + ly - 7, cx + cw, oy + ly + 7);
                    outtextxyshaded(cx + 2, oy + ly - 4, text.c_str(), 0);
                }
                cx += cw;
            };
            if (showclasses)
                cell(classwidth, p.node->cls);
            if (shownames)
                cell(namewidth, p.node->name);
        }
    }

    // The discs follow the lines and labels so that they cover the branch ends.
    setcolor(0xFFFFFF);
    for (int k = 0; k < N; ++k) {
        const place& p = places[size_t(k)];
        if (!p.visible || !p.placed)
            continue;
        const int nx = ox + int(p.x), ny = oy + int(p.y);
        if (nx < visx1 - 3 || nx > visx2 + 3 || ny < visy1 - 3 || ny > visy2 + 3)
            continue;
        setfillstyle(0, p.node->colour);
        circle(nx, ny, 5);
    }

    if (selected < 0 || selected >= N)
        return;
    const place& s = places[size_t(selected)];
    const int sx = ox + int(s.x), sy = oy + int(s.y);
    setcolor(0x0000FF);
    setfillstyle(1, 0x0000FF);
    bar(sx - 6, sy - 6, sx + 6, sy + 6);
    char text[128];
    const ExpTreeNode& n = *s.node;
    // The measure also indexes the three codes below, so a larger value falls through to the plain
    // text.
    const uint8_t m = tree->distancemeasure;
    if (selected >= L && n.children[0] && n.children[1] && m <= 2) {
        // The figure is the step in height from the higher child to this node, shown as it is for
        // measure 0 and taken from 1 otherwise: a node at 0.5 over children at 0.2 and 0.3 gives
        // 0.20 or 0.80.
        const float d = n.height - std::max(n.children[0]->height, n.children[1]->height);
        static const char* const codes[3] = {"EUC", "PEA", "COR"};
        snprintf(text, sizeof text, "Node %d / %d Similarity %.2f (%s)", selected + 1, N,
                 double(m == 0 ? d : 1.0f - d), codes[m]);
    } else {
        snprintf(text, sizeof text, "Node %d / %d", selected + 1, V);
    }
    setcolor(0x0000FF);
    macApp->SecDrawString(text, x + 3, y + h - 14);
}

int FishEyeView::NodeAt(int px, int py) const
{
    // Only the two scroll offsets are used; they undo the shift that painting applies, so the
    // click is compared in window coordinates.
    int start = 0, sx = 0, sy = 0, shown = 0;
    hbar->GetViewProperties(&start, &sx, &shown);
    vbar->GetViewProperties(&start, &sy, &shown);
    const int ox = x - sx, oy = y - sy;
    // The first match wins, so a leaf is preferred to a merge on the same spot. A hit may be up to
    // 5 pixels off in either direction.
    for (int k = 0; k < N; ++k) {
        const place& p = places[size_t(k)];
        if (p.visible && p.placed && std::abs(ox + int(p.x) - px) < 6 && std::abs(oy + int(p.y) - py) < 6)
            return k;
    }
    return -1;
}

void FishEyeView::Publish()
{
    const int W = contentw, H = contenth;
    int start = 0, keptx = 0, kepty = 0, shown = 0;
    // The scroll positions are kept because the view is about to be resized to its whole content.
    hbar->GetViewProperties(&start, &keptx, &shown);
    vbar->GetViewProperties(&start, &kepty, &shown);
    GrOffScreenAlloc(0, unsigned(W + 30), unsigned(H + 30));
    const SecWin* image = graphwindow(0);
    // A buffer smaller than asked for means the allocation fell short; giving up here leaves the
    // view's position and size untouched.
    if (image && (image->ImageWidth() < W || image->ImageHeight() < H)) {
        GrOffScreenFree(0);
        message(-1, "Not enough memory for a picture of %d x %d pixels.", W, H);
        return;
    }
    selectgrdevice(0);
    // At the content's full size the single Paint covers the whole diagram, not just the scrolled
    // part.
    SetPositionAndSize(0, 0, W, H);
    Paint(0);
    savegrwinarea(0, 0, 0, W, H);
    GrOffScreenFree(0);
    // Back where the dialog's layout puts it (not at the content's size), at
    // the scroll position it had.
    SetPositionAndSize(0, 52, owner->width - 16, owner->height - 100);
    hbar->SetThValue(float(keptx));
    vbar->SetThValue(float(kepty));
}

// ---- the dialog --------------------------------------------------------------------------------

FishEyeWin::FishEyeWin(const char* title, int w, int h, ExpTreeWindow* t, int selectednode, int rootnode)
    : GADialogWindow(title, std::max(w, 400), std::max(h, 200)), tree(t),
      closebutton(0, 0, 50, 16, ButtonStyle::normal, "Close the dialog", "Close"),
      helpbutton(10, 0, 50, 16, ButtonStyle::normal, "Help on this window", "Help"),
      rootbutton(10, 0, 80, 16, ButtonStyle::normal, "Set as root\n(Double click)", "Set as root"),
      showallbutton(120, 0, 80, 16, ButtonStyle::normal, "Show all experiments\n(A shortcut)", "Show All"),
      publishbutton(230, 0, 80, 16, ButtonStyle::normal, "Save diagram as bitmap", "Publish"),
      angle(60, 4, 110, 16, 0, 360, 0, "Choose diagram angle"),
      radius(60, 28, 110, 16, 50, 1000, 200, "Choose diagram radius"),
      namewidth(440, 4, 110, 16, 20, 200, 50, "Choose experiment name size"),
      classwidth(440, 28, 110, 16, 20, 200, 50, "Choose experiment class size"),
      names(250, 4, 16, 16, 1, "This option will \nshow/hide experiment names", "Show experiment names"),
      classes(250, 28, 16, 16, 1, "This option will \nshow/hide class names", "Show class names"),
      sliders{&angle, &radius, &namewidth, &classwidth}
{
    angle.SpecifyUnit("\xC2\xB0");
    for (BHSlider* s : {&radius, &namewidth, &classwidth}) {
        s->SpecifyUnit("pxls");
        s->integerdisplay = 1;
    }
    // Without preferences the sliders and boxes keep the defaults they were built with.
    if (const exptreeprefs* p = prefs()) {
        // Listed in the order of the sliders array; the loop pairs them by index.
        const int32_t values[4] = {p->fishslideglobalangle, p->fishslideglobdistance, p->fishslidesizename,
                                   p->fishslidesizeclass};
        // A stored value outside the slider's range is pulled to its nearest end.
        for (int i = 0; i < 4; ++i)
            sliders[i]->value = std::clamp(float(values[i]), sliders[i]->minimum, sliders[i]->maximum);
        names.state = p->fishshownamecb ? 1 : 0;
        classes.state = p->fishshowclasscb ? 1 : 0;
    }
    SetCanResize(1);
    SetMinSize(400, 200);
    // Created after the stored settings are in place, because the view's constructor computes its
    // layout from them.
    view = std::make_unique<FishEyeView>(this, tree, 0, 52, width - 16, height - 100);
    layout(width, height);
    if (rootnode >= 0 && rootnode < view->N) {
        // SetNewRoot works from the selection, so the wanted root is selected first; the real
        // selection follows below.
        view->selected = rootnode;
        view->SetNewRoot();
        view->ComputeAll();
    }
    // Any node out of range becomes -1, no selection. The call also sets the state of the root
    // buttons.
    ChangeSelection(selectednode >= 0 && selectednode < view->N ? selectednode : -1);
}

FishEyeWin::~FishEyeWin()
{
    // Only the window's size is saved here, however the dialog ends; the other settings are stored
    // by ApplyChanges.
    if (exptreeprefs* p = prefs()) {
        p->fishwinsizex = width;
        p->fishwinsizey = height;
    }
}

int FishEyeWin::ApplyChanges()
{
    if (exptreeprefs* p = prefs()) {
        // Slider values are cut to whole numbers when stored.
        p->fishslideglobalangle = int32_t(angle.value);
        p->fishslideglobdistance = int32_t(radius.value);
        p->fishslidesizename = int32_t(namewidth.value);
        p->fishslidesizeclass = int32_t(classwidth.value);
        p->fishshownamecb = int8_t(names.state);
        p->fishshowclasscb = int8_t(classes.state);
    }
    return 1;
}

char FishEyeWin::CanAutoClose()
{
    ApplyChanges();
    return 1;
}

void FishEyeWin::ChangeSelection(int node)
{
    view->selected = node;
    // Only a merge that isn't already the root can become one; leaves and an empty selection
    // disable the button. Callers that move the root must do so before this call, and must repaint
    // afterwards.
    rootbutton.style = enabledstyle(node >= view->L && node < view->N && node != view->root);
    showallbutton.style = enabledstyle(view->root != view->N - 1);
}

void FishEyeWin::layout(int w, int h)
{
    helpbutton.SetPositionAndSize(10, h - 24, 50, 16);
    rootbutton.SetPositionAndSize(65, h - 24, 80, 16);
    showallbutton.SetPositionAndSize(150, h - 24, 80, 16);
    publishbutton.SetPositionAndSize(235, h - 24, 80, 16);
    closebutton.SetPositionAndSize(w - 70, h - 24, 50, 16);
    // The 100 is the 52 pixels of the top band, the 32 of the bottom one and 16 for the scroll
    // bar. The constructor and Publish repeat these numbers, so they have to change together.
    if (view)
        view->SetPositionAndSize(0, 52, w - 16, h - 100);
}

void FishEyeWin::Resize(int w, int h, char)
{
    layout(w, h);
    // Without a device there is nothing to draw on yet; the new layout is kept all the same.
    if (device >= 0)
        repaintall();
}

void FishEyeWin::repaintall()
{
    BeginDraw();
    PaintAll();
    EndDraw();
    Repaint();
}

void FishEyeWin::rootchanged()
{
    // Positions first, as Paint only reads them. Of the controls just the two buttons that depend
    // on the root are redrawn.
    view->ComputeAll();
    BeginDraw();
    view->Paint(0);
    rootbutton.Paint();
    showallbutton.Paint();
    EndDraw();
    Repaint();
}

void FishEyeWin::PaintAll()
{
    MyDrawPlacard(0, 0, width, 52, 0);
    MyDrawPlacard(0, height - 32, width, height, 0);
    for (BHButton* b : {&closebutton, &helpbutton, &rootbutton, &showallbutton, &publishbutton})
        b->Paint();
    names.Paint();
    classes.Paint();
    for (BHSlider* s : sliders)
        s->PaintBody();
    setfontstyle(1);
    setcolor(0x000000);
    macApp->SecDrawString("Angle", angle.x - 50, angle.y + 5);
    macApp->SecDrawString("Radius", radius.x - 50, radius.y + 5);
    macApp->SecDrawString("Width", namewidth.x - 40, namewidth.y + 5);
    macApp->SecDrawString("Width", classwidth.x - 40, classwidth.y + 5);
    setfontstyle(0);
    view->Paint(0);
}

void FishEyeWin::FormCreate()
{
    BeginDraw();
    PaintAll();
    EndDraw();
}

void FishEyeWin::asktyped(int s)
{
    // The index is that of the sliders array, where 0 is the angle; this also picks degrees or
    // pixels for the prompt.
    BHSlider& slider = *sliders[s];
    const int lo = int(slider.minimum), hi = int(slider.maximum);
    char prompt[96], answer[64];
    snprintf(prompt, sizeof prompt, s == 0 ? "Choose a value between %d and %d degrees." :
                                             "Choose a value between %d and %d pixels.", lo, hi);
    snprintf(answer, sizeof answer, "%d", int(slider.value));
    // With no input callback, or when the prompt is cancelled, the slider keeps its value.
    if (!gettextcb || !gettextcb(prompt, answer, sizeof answer))
        return;
    long v = 0;
    // Text that isn't a whole number or lies out of range is refused with a message, not pulled
    // into range.
    if (!treewholenumber(answer, v) || v < lo || v > hi) {
        message(-1, "Value must be between %d and %d.", lo, hi);
        return;
    }
    slider.value = float(v);
    view->ComputeAll();
    repaintall();
}

void FishEyeWin::MouseDown(int x, int y, int, int)
{
    BeginDraw();
    if (HelpPressed(helpbutton, x, y, "Interface/InterExpFishEye.htm"))
        return;
    if (ButtonPressed(closebutton, x, y)) {
        ApplyChanges();
        CloseDialog(1);
        return;
    }
    // The view has the first claim on the click; only what it doesn't take goes on to the buttons
    // and nodes.
    if (view->ProcessClick(x, y)) {
        EndDraw();
        Repaint();
        return;
    }
    if (ButtonPressed(rootbutton, x, y)) {
        view->SetNewRoot();
        rootchanged();
        return;
    }
    if (ButtonPressed(publishbutton, x, y)) {
        view->Publish();
        repaintall();
        return;
    }
    if (ButtonPressed(showallbutton, x, y)) {
        view->ShowAll();
        rootchanged();
        return;
    }
    const BHView& v = *view;
    // The 16 pixels added to the view's size take in the strip beside it, but clicks in the
    // window's last 16 columns are left out.
    if (x > v.x && x < v.x + v.width + 16 && y > v.y && y < v.y + v.height + 16 && x < width - 16) {
        const int node = view->NodeAt(x, y);
        // A second press on the selected node within 30 ticks counts as a double click and makes
        // it the root. The unsigned difference stays right when the counter wraps round.
        const uint32_t now = grapplink().TickCount();
        if (node < 0) {
            if (view->selected >= 0) {
                // A click on empty ground clears the selection, and the full repaint also updates
                // the root button.
                ChangeSelection(-1);
                PaintAll();
            }
        } else if (node != view->selected) {
            ChangeSelection(node);
            PaintAll();
        } else if (now - lastnodepress < 30 && rootbutton.style == ButtonStyle::normal) {
            view->SetNewRoot();
            view->ComputeAll();
            PaintAll();
        }
        // Presses on empty ground don't restart the double-click time.
        if (node >= 0)
            lastnodepress = now;
        EndDraw();
        Repaint();
        return;
    }
    BHCheckBox* boxes[2] = {&names, &classes};
    BHSlider* widths[2] = {&namewidth, &classwidth};
    for (int b = 0; b < 2; ++b)
        if (boxes[b]->ProcessClick(x, y)) {
            // Comes before the painting because it also switches the matching width slider on or
            // off, which PaintBody then shows.
            view->ComputeAll();
            boxes[b]->Paint();
            view->Paint(0);
            widths[b]->PaintBody();
            EndDraw();
            Repaint();
            return;
        }
    // Drawing ends before the sliders are tried, since asktyped waits for input and does its own
    // repaint.
    EndDraw();
    for (int s = 0; s < 4; ++s)
        if (sliders[s]->ProcessClick(x, y)) {
            asktyped(s);
            return;
        }
    Repaint();
}

void FishEyeWin::KeyDown(char key, int, int, int)
{
    // The key works only while the button does, that is while a subtree is shown.
    if ((key == 'A' || key == 'a') && showallbutton.style == ButtonStyle::normal) {
        view->ShowAll();
        rootchanged();
    } else if (key == KEYRETURN && closebutton.style != ButtonStyle::disabled) {
        // Return stores the settings before closing, just as the Close button does.
        ApplyChanges();
        CloseDialog(1);
    }
}

const char* FishEyeWin::MouseHint(int x, int y)
{
    if (const char* h = ButtonHint({&closebutton, &publishbutton, &rootbutton, &showallbutton, &helpbutton}, x, y))
        return h;
    for (BHCheckBox* b : {&names, &classes})
        if (const char* h = b->ProcessHint(x, y))
            return h;
    for (BHSlider* s : sliders)
        if (const char* h = s->ProcessHint(x, y))
            return h;
    return nullptr;
}

char FishEyeWin::MouseOk4Drag(int x, int y, int)
{
    // Decides what the whole drag will act on: MouseDrag and MouseDrop go by dragview and
    // dragslider alone. The view is asked first, and a return of 0 means there is nothing to drag.
    dragslider = -1;
    dragview = view->MouseOkDrag(x, y);
    if (dragview)
        return 1;
    for (int s = 0; s < 4; ++s)
        if (sliders[s]->OkDrag(x, y)) {
            dragslider = s;
            return 1;
        }
    return 0;
}

void FishEyeWin::MouseDrag(int x0, int y0, int x, int y)
{
    BeginDraw();
    if (dragview) {
        view->ProcessDrag(x0, y0, x, y);
    } else if (dragslider >= 0 && sliders[dragslider]->ProcessDrag(x0, y0, x, y)) {
        // The layout follows the slider during the drag, painted in the fast mode with plain
        // lines; MouseDrop replaces it with a full paint.
        view->ComputeAll();
        view->Paint(1);
    }
    EndDraw();
    Repaint();
}

void FishEyeWin::MouseDrop(int x0, int y0, int x, int y)
{
    BeginDraw();
    if (dragview) {
        // The view is painted once more in full, to replace what the fast mode left.
        view->ProcessDrop(x0, y0, x, y);
        view->Paint(0);
    } else if (dragslider >= 0) {
        sliders[dragslider]->ProcessDrop(x0, y0, x, y);
        sliders[dragslider]->PaintBody();
        view->ComputeAll();
        view->Paint(0);
    }
    // Forgets the target, so a stray drag event afterwards changes nothing.
    dragview = 0;
    dragslider = -1;
    EndDraw();
    Repaint();
}

void FishEyeWin::MouseWheel(int x, int y, int delta)
{
    BeginDraw();
    // The order sets who gets the wheel first: the two label widths, then the view, then angle and
    // radius. The first taker ends the loop.
    BHSlider* order[4] = {&classwidth, &namewidth, &angle, &radius};
    for (int i = 0; i < 4; ++i) {
        if (i == 2 && view->MouseWheel(x, y, delta))
            break;
        if (order[i]->HandWheelDelta(x, y, delta)) {
            order[i]->PaintBody();
            // A wheel step changes a setting like a drag does, so the positions are worked out
            // again before the view is painted.
            view->ComputeAll();
            view->Paint(0);
            break;
        }
    }
    EndDraw();
    Repaint();
}
