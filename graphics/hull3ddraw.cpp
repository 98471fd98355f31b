// Drawing the hulls with the owner's points and labels, picking a hull by a
// click, and the hull lines of the 3-D scene text.
#include "engine/bhstring.h"
#include "engine/report.h"
#include "engine/runflags.h"
#include "engine/shellhost.h"
#include "graphics/graphwindows.h"
#include "graphics/hull3d.h"
#include "graphics/hull3dmath.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"

#include <algorithm>
#include <cmath>

namespace {

// Stands in while no owner has set a view, so hull3dview() can hand out a reference and its
// callers need no null test.
Hull3DView neutralview;
Hull3DView* currentview = nullptr;

// Cube coordinates to view coordinates.
constexpr float kViewShiftXY = -300.0f, kViewShiftZ = 500.0f;

} // namespace

Hull3DView& hull3dview() { return currentview ? *currentview : neutralview; }
// Only the address is kept. The view must stay alive until another one, or null, is set here; null
// brings back the neutral view.
void sethull3dview(Hull3DView* view) { currentview = view; }

// The larger depth comes first here, in spite of the name; zbufferfacedescend puts the smaller
// depth first.
bool zbufferfaceascend(const facestr& a, const facestr& b) { return a.depth > b.depth; }
bool zbufferfacedescend(const facestr& a, const facestr& b) { return a.depth < b.depth; }

// Fills in the centre and normal that ComputeVisibility reads. The centre is the mean of the three
// shifted corners, cut toward zero: an x sum of -301 gives -100. The shift cancels out of the
// differences, so it does not affect the normal.
void facestr::ComputeOrtho(const cv3Dptsstr* points)
{
    using namespace hull3dmath;
    const vec shift{kViewShiftXY, kViewShiftXY, kViewShiftZ};
    const vec q1 = pos(points[p1]) + shift, q2 = pos(points[p2]) + shift, q3 = pos(points[p3]) + shift;
    cx = int((q1.x + q2.x + q3.x) / 3.0);
    cy = int((q1.y + q2.y + q3.y) / 3.0);
    cz = int((q1.z + q2.z + q3.z) / 3.0);
    // The operand order matches hull3dmath::outwardnormal, so the normal points out of the hull;
    // swapping it would turn every visibility sign. The length is 30 units, or 0 for a face
    // without area.
    const vec n = unit(cross(q3 - q1, q2 - q1)) * 30.0;
    nx = float(n.x), ny = float(n.y), nz = float(n.z);
}

// Needs the centre and normal from ComputeOrtho. Both the centre c and the normal's tip n are
// projected, and visibility is c . (c - n) / |c|, positive when the tip lies nearer the origin
// along the line of sight. With c = (0, 0, 600) and n = (0, 0, 570) it is 600 * 30 / 600 = 30.
void facestr::ComputeVisibility(const Render3D* render, const cv3Dptsstr*)
{
    float cx2, cy2, cz2, nx2, ny2, nz2;
    render->Get3DRealProject(float(cx), float(cy), float(cz), &cx2, &cy2, &cz2);
    render->Get3DRealProject(float(cx) + nx, float(cy) + ny, float(cz) + nz, &nx2, &ny2, &nz2);
    depth = cz2;
    float length = std::sqrt(cx2 * cx2 + cy2 * cy2 + cz2 * cz2);
    // Only guards the division: with c at the origin every term of the sum is 0 as well.
    if (length == 0.0f)
        length = 1.0f;
    visibility = (cx2 * (cx2 - nx2) + cy2 * (cy2 - ny2) + cz2 * (cz2 - nz2)) / length;
}

// The point is inside when it lies on the same side of all three edges, whichever way the corners
// run. For (0,0), (10,0), (0,10) the point (2,2) gives 60, 20 and 20, so k is 3; the point (20,20)
// gives -300, 200 and 200, so k is 2 and it is outside.
char ClickInTriangle(int px, int py, int x1, int y1, int x2, int y2, int x3, int y3)
{
    // A triangle without area would count every point as inside.
    if ((int64_t(x2) - x1) * (int64_t(y3) - y1) - (int64_t(y2) - y1) * (int64_t(x3) - x1) == 0)
        return 0;
    // Twice the signed area of the triangle formed by the point and one edge. The 64-bit products
    // keep large projected coordinates from overflowing.
    auto side = [px, py](int ax, int ay, int bx, int by) {
        return (int64_t(ax) - px) * (int64_t(by) - py) - (int64_t(ay) - py) * (int64_t(bx) - px);
    };
    const int k = (side(x2, y2, x3, y3) > 0) + (side(x1, y1, x2, y2) > 0) + (side(x3, y3, x1, y1) > 0);
    return k == 3 || k == 0;
}

void ConvexHull3D::SortFaces(bool farthestfirst)
{
    // A stable order: equal depths keep their buffer order.
    keys.resize(size_t(nbrfaces));
    // Small keys are sorted instead of whole faces. A NaN depth fails d == d and becomes
    // -HUGE_VALF, because NaN would break the strict ordering std::sort requires. The index is
    // 16-bit, so nbrfaces must fit in that.
    for (int f = 0; f < nbrfaces; ++f) {
        const float d = faces[size_t(f)].depth;
        keys[size_t(f)] = facekey{d == d ? d : -HUGE_VALF, int16_t(f)};
    }
    std::sort(keys.begin(), keys.end(), [farthestfirst](const facekey& a, const facekey& b) {
        if (a.depth != b.depth)
            return farthestfirst ? a.depth > b.depth : a.depth < b.depth;
        return a.index < b.index;
    });
    // The faces are gathered in key order into a second buffer and the two are swapped, so later
    // sorts can reuse the storage. Faces change place here: an index into faces does not survive a
    // sort, and only the first nbrfaces entries are carried over.
    sorted.resize(faces.size());
    for (int f = 0; f < nbrfaces; ++f)
        sorted[size_t(f)] = faces[size_t(keys[size_t(f)].index)];
    faces.swap(sorted);
}

// Drawing and picking both project through here, so a click is tested against the same triangle
// that was painted.
void ConvexHull3D::Corners(const facestr& f, int* xs, int* ys) const
{
    const int corner[3] = {f.p1, f.p2, f.p3};
    for (int k = 0; k < 3; ++k) {
        const cv3Dptsstr& p = points[size_t(corner[k])];
        render->Project(p.x + kViewShiftXY, p.y + kViewShiftXY, p.z + kViewShiftZ, yoffset, &xs[k], &ys[k]);
    }
}

// Keeps the label pointer without copying the labels; DrawAllFaces reads it, also when called from
// Interrupt, so the array must outlive those calls. The hulls are calculated on the first call and
// reused while hullsok is set.
void ConvexHull3D::DrawHulls(char opaque, zbufferpts* pts, int npts, zbufferlabels* lab, int nlab,
                             clickposstr* clicks, int pointmode, int selected)
{
    labels = lab;
    nbrlabels = lab ? std::max(nlab, 0) : 0;
    if (Fastabortrequested)
        return;
    if (!hullsok) {
        for (int g = 0; g < nbrgroups; ++g) {
            CalcIt(g);
            PurgeFaceBuffer();
        }
        // Leaving before hullsok is set makes the next call calculate all groups again instead of
        // drawing a partial result.
        if (Fastabortrequested)
            return;
        hullsok = 1;
    }
    DrawAllFaces(opaque, pts, npts, clicks, pointmode, selected);
}

// Draws a point in its own colour, or, with a scheme, in the palette colour found under its id.
// The id indexes both scheme and clicks, so it must be valid for each array passed.
void ConvexHull3D::DrawOnePoint(const zbufferpts& p, const int32_t* scheme, clickposstr* clicks, int pointmode,
                                int selected)
{
    const float x = p.x + kViewShiftXY, y = p.y + kViewShiftXY, z = p.z + kViewShiftZ;
    // Modes 3, 4 and 5 give levels 0, 1 and 2, and higher modes stay at 2. Modes below 3 do not
    // use the level.
    const char level = char(std::clamp(pointmode - 3, 0, 2));
    const unsigned long colour = p.color < 0 ? 0ul : (unsigned long)p.color;
    short sx = 0, sy = 0;
    bool drawn;
    if (!scheme) {
        if (pointmode < 3) {
            setcolor(0x0000FF);
            setfillstyle(0, render->BaseColour(colour));
            drawn = render->DrawOnePoint3D(x, y, z, colour, short(yoffset), 4, &sx, &sy, 1);
        } else {
            drawn = render->DrawOnePoint3D(x, y, z, colour, short(yoffset), 5, &sx, &sy, level);
        }
    } else {
        const unsigned c = unsigned(scheme[p.id]) & 15u;
        setcolor(bgipalette[c]);
        setfillstyle(0, bgipalette[c]);
        drawn = pointmode < 3 ? render->DrawOnePoint3D(x, y, z, c, short(yoffset), 4, &sx, &sy, 1)
                              : render->DrawOnePoint3D(x, y, z, c, short(yoffset), 6, &sx, &sy, level);
    }
    if (!drawn || !clicks)
        return;
    // Only a drawn point updates its click position. The selection mark also depends on this step,
    // so without a clicks array no point is marked.
    clicks[p.id] = clickposstr{sx, sy};
    if (p.id != selected)
        return;
    drawselectionmark(sx, sy, hull3dview().PointName(p.id));
}

// Paints from back to front: nearer faces cover farther ones, and points and labels are merged in
// by depth. Both lists must already run from the largest depth to the smallest, and a point id of
// -1 ends the point list early.
void ConvexHull3D::DrawAllFaces(char opaque, zbufferpts* pts, int npts, clickposstr* clicks, int pointmode,
                                int selected)
{
    if (!render || Fastabortrequested)
        return;
    for (int f = 0; f < nbrfaces; ++f) {
        facestr& face = faces[size_t(f)];
        if (!face.valid)
            continue;
        float facing;
        uint32_t shade;
        hull3dmath::shade(render, points[size_t(face.p1)], points[size_t(face.p2)], points[size_t(face.p3)],
                          &facing, &shade);
        // The order matters, since visibility is worked out from the centre and normal just
        // computed, and the sort below needs the depth it stores.
        face.ComputeOrtho(points.data());
        face.ComputeVisibility(render, points.data());
        // Half the shade sets the lightening: facing 1 gives shade 255 and a step of 127, facing
        // 0.8 gives 163 and 81.
        face.fillcolor = lightercolour(bgipalette[groups[size_t(face.group)].colorindex & 15], (shade >> 1) & 255);
        face.facing = facing;
    }
    SortFaces(true);

    Hull3DView& view = hull3dview();
    const int32_t* scheme = view.SchemeGroups();
    const unsigned char translucency = view.Translucency();
    const int pointcount = pts ? std::max(npts, 0) : 0;
    int pc = 0, lc = 0;
    // Draws the points strictly deeper than the face about to be painted, so that it can cover
    // them. With a face at 500, a point at 620 goes first, while one at 500 waits for a nearer
    // face or the final loop.
    auto pointsbefore = [&](float depth) {
        while (pc < pointcount && pts[pc].id != -1 && pts[pc].depth > depth)
            DrawOnePoint(pts[pc++], scheme, clicks, pointmode, selected);
    };
    auto labelsbefore = [&](float depth) {
        while (labels && lc < nbrlabels && labels[lc].depth > depth)
            view.DrawLabel(&labels[lc++]);
    };

    for (int f = 0; f < nbrfaces; ++f) {
        const facestr& face = faces[size_t(f)];
        // A skipped face does not advance the points or labels; the next painted face or the loops
        // at the end pick them up.
        if (!face.valid || face.visibility < 0.0f)
            continue;
        int xs[3], ys[3];
        Corners(face, xs, ys);
        pointsbefore(face.depth);
        labelsbefore(face.depth);
        setcolor(face.fillcolor);
        setfillstyle(0, face.fillcolor);
        const short sx[3] = {short(xs[0]), short(xs[1]), short(xs[2])};
        const short sy[3] = {short(ys[0]), short(ys[1]), short(ys[2])};
        if (!opaque && translucency)
            polygontrans(sx, sy, 3, char(translucency));
        else
            polygon(sx, sy, 3);
        if (drawedges) {
            const uint32_t edge = uint32_t(face.edgecolor);
            uint32_t pen = edge;
            // Moves each colour channel halfway to white so edges stay light on translucent faces:
            // 0x40 becomes (64 + 255) / 2 = 159. The result never exceeds 255, so no channel
            // spills into the next.
            if (translucency >= 2 && !opaque) {
                pen = 0;
                for (int shift = 0; shift <= 16; shift += 8)
                    pen |= ((((edge >> shift) & 0xFF) + 255) / 2) << shift;
            }
            setcolor(pen);
            // The corners are already projected: the edges are these lines.
            line(xs[0], ys[0], xs[1], ys[1]);
            line(xs[0], ys[0], xs[2], ys[2]);
            line(xs[1], ys[1], xs[2], ys[2]);
        }
    }
    // What remains lies no deeper than the last painted face, so it goes on top. If no face was
    // painted, the whole list is drawn here.
    while (pc < pointcount && pts[pc].id != -1)
        DrawOnePoint(pts[pc++], scheme, clicks, pointmode, selected);
    while (labels && lc < nbrlabels)
        view.DrawLabel(&labels[lc++]);
}

// Returns the group of the nearest face under the click, or -1. It relies on the depth and facing
// stored by the last DrawAllFaces, and reorders the shared face buffer nearest first; DrawAllFaces
// sorts it again before painting.
int ConvexHull3D::CheckAllFaces(int x, int y)
{
    if (!render)
        return -1;
    SortFaces(false);
    for (int f = 0; f < nbrfaces; ++f) {
        const facestr& face = faces[size_t(f)];
        // The small negative limit still lets faces seen almost edge-on be picked.
        if (!face.valid || face.facing < -0.1f)
            continue;
        int xs[3], ys[3];
        Corners(face, xs, ys);
        if (ClickInTriangle(x, y, xs[0], ys[0], xs[1], ys[1], xs[2], ys[2]))
            return points[size_t(face.p1)].group;
    }
    return -1;
}

// Writes either "F group p1 p2 p3" lines or, with asarrays, Java array assignments. The maps,
// indexed by group number and point id, apply to the line form only. Without maps, a face of group
// 1 with ids 4, 7 and 9 becomes "F 1 4 7 9".
void ConvexHull3D::GenerateJavaCode(BHString* text, char asarrays, const int* ptmap, const int* grpmap) const
{
    if (!text)
        return;
    if (!asarrays) {
        text->appendf("NBRFACETS %d\n", int(nbrfaces));
        for (int f = 0; f < nbrfaces; ++f) {
            const facestr& face = faces[size_t(f)];
            const int g = points[size_t(face.p3)].group;
            auto pt = [&](int p) { return ptmap ? ptmap[points[size_t(p)].id] : points[size_t(p)].id; };
            text->appendf("F %d %d %d %d\n", grpmap ? grpmap[g] : g, pt(face.p1), pt(face.p2), pt(face.p3));
        }
        return;
    }
    text->appendf("    nbrfaces=%d;\n", int(nbrfaces));
    text->append("    p0=new int[nbrfaces];\n    p1=new int[nbrfaces];\n    p2=new int[nbrfaces];\n"
                 "    fcoli=new int[nbrfaces];\n\n");
    for (int f = 0; f < nbrfaces; ++f) {
        const facestr& face = faces[size_t(f)];
        text->appendf("p0[%d]=%d;\np1[%d]=%d;\np2[%d]=%d;\nfcoli[%d]=%d;\n", f, points[size_t(face.p1)].id, f,
                      points[size_t(face.p2)].id, f, points[size_t(face.p3)].id, f, points[size_t(face.p3)].group);
    }
}

void ConvexHull3D::GenerateJavaCodeCM(BHString* text, char, const int* ptmap, const int*) const
{
    // The 0 selects the line form, and the null map leaves group numbers as they are.
    GenerateJavaCode(text, 0, ptmap, nullptr);
}

// A group's points lie next to each other in points, so firstpoint and nbrpoints describe them
// all.
void ConvexHull3D::DrawOneGroup(int g)
{
    if (g < 0 || g >= nbrgroups || !render)
        return;
    const hullgroupstr& gr = groups[size_t(g)];
    const uint32_t colour = bgipalette[gr.colorindex & 15];
    cwritef(loglevel::note, "Grp %d Color %d=%d\n", g, gr.colorindex, int(colour));
    setcolor(colour);
    for (int i = gr.firstpoint; i < gr.firstpoint + gr.nbrpoints; ++i) {
        const cv3Dptsstr& p = points[size_t(i)];
        render->DrawOnePoint3D(p.x + kViewShiftXY, p.y + kViewShiftXY, p.z + kViewShiftZ, unsigned(gr.colorindex & 15),
                               short(yoffset), 0, nullptr, nullptr, 0);
    }
}

void ConvexHull3D::Interrupt()
{
    // No points are passed, but labels kept from the last DrawHulls are still drawn.
    DrawAllFaces(0, nullptr, 0, nullptr, 0, -1);
    if (SecWin* w = graphwindow(0))
        w->WRepaint();
    for (int k = 0; k < 7; ++k)
        macApp->PerformEvent(1);
    message(0, "Error: Ok4obj called.");
}
