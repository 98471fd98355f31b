// The 3-D mode of window 0: the genes as points in a cube whose axes are
// three experiments (or principal axes), turned and seen in perspective,
// drawn back to front with the cube's far walls, the axes, cluster centres,
// names, spreads, lines to the centres, unassigned genes and hulls. In scene
// mode the same pass writes the 3-D viewer page's scene text.
#include "engine/keys.h"
#include "views/panehooks.h"
#include "views/scatter.h"
#include "views/cube3d.h"

#include "engine/bhstring.h"
#include "engine/callbacks.h"
#include "engine/report.h"
#include "engine/shellhost.h"
#include "graphics/grlink.h"
#include "graphics/painting.h"
#include "graphics/primitives.h"
#include "graphics/render3d.h"
#include "model/data/dataset.h"
#include "model/distance/chipindi.h"
#include "model/instance/chipinstance.h"
#include "model/instance/criterion.h"
#include "views/clusterframe.h"
#include "views/clusterwindow.h"
#include "views/drawhelp.h"
#include "views/solutionview.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

std::unique_ptr<Render3D> lastrenderer;

// The drawing state of one 3-D view.
struct view3d {
    chipindi& x;
    chipinstance& ci;
    Render3D& r;
    int yoff;
    bool pca;
    float scale, offset;

    // The cube position of a value: scale x value + offset.
    float cube(float v) const { return scale * v + offset; }

    // A gene's values on the three axes; a missing one takes the mean's and then 0.
    void genepos(uint32_t o, const float* mean, const short* axes, float* p)
    {
        const float* v = pca ? objdata[o]->pcadata : x.getdrawdata(o);
        for (int k = 0; k < 3; ++k) {
            float value = v ? v[axes[k]] : MISSINGVALUE;
            if (value == MISSINGVALUE)
                value = mean && mean[axes[k]] != MISSINGVALUE ? mean[axes[k]] : 0.0f;
            p[k] = cube(value);
        }
    }

    // A cluster's centre; a missing mean value puts it at the offset.
    void centrepos(const chipinfo& info, const short* axes, float* p)
    {
        const float* m = pca ? info.mean.extra1 : info.mean.mean;
        for (int k = 0; k < 3; ++k)
            p[k] = m && m[axes[k]] != MISSINGVALUE ? cube(m[axes[k]]) : offset;
    }

    float depth(const float* p) const { return r.GetZValue(p[0] - 300.0f, p[1] - 300.0f, p[2] + 500.0f); }
};

const char* axiscaption(bool pca, short axis, char* buf, size_t n)
{
    if (pca) {
        snprintf(buf, n, "PCA %d", int(axis));
        return buf;
    }
    return attribname[axis] ? attribname[axis] : "";
}

// The text appended so far, or what it was before when a line could not grow.
struct scenetext {
    BHString* out;
    int32_t start;
    bool ok = true;
    explicit scenetext(BHString* o) : out(o), start(o ? o->length() : 0) {}
    template <typename... A>
    void f(const char* format, A... args)
    {
        if (out && ok)
            ok = out->appendf(format, args...) != 0;
    }
    void q(const char* text)
    {
        if (out && ok)
            ok = views::appendquoted(*out, text) != 0;
    }
};

// The drawing buffers of this solution; false, said in the log, without them.
bool drawingbuffers(chipindi& self)
{
    self.acquirethreaddata();  // false when this solution holds them already
    if (self.threaddata && self.threaddata->zbuff && self.threaddata->zbuffpts && self.threaddata->zbuffpts2 &&
        self.threaddata->zbufferlabels)
        return true;
    cwritef(loglevel::error, "Cannot draw the 3-D view: no drawing buffers.\n");
    return false;
}

// White, with a light grid while a colour strip is open; clipped to the view.
void paintbackground(const chipindi& self, int H, int W)
{
    setgrclipping(0, H, W, winsizeh - 20);
    setcolor(0xFFFFFF);
    setfillstyle(0, 0xFFFFFF);
    bar(0, H, W, winsizeh);
    if (self.colourstrip || schemehooks().StripOpen()) {
        setcolor(0xB0B0B0);
        setfillstyle(0, 0xF0F0F0);
        bar(0, H, W, H + 2000);
        setcolor(0xFFFFFF);
        for (int k = 100; k < W; k += 100) {
            line(1, H + k, W, H + k);
            line(k, H + 1, k, 2000);
        }
    } else {
        bar(0, H, W, H + 2000);
    }
}

// One drawing of the 3-D view: the depth records of clusters, genes and
// labels, drawn back to front, and in scene mode the scene text.
struct pass3d {
    chipindi& self;
    chipinstance& ci;
    view3d& v;
    const short* axes;
    char fast, labels;
    bool scene;
    float rmin, rmax;
    const int32_t* scheme;      // the colouring scheme's group of each gene, or null
    clickposstr* positions;     // where each gene was drawn, or null
    const long* fitcolours;     // fit colours of the genes, or null
    const int* fitramp;
    BHString* out;              // the scene text, or null

    // Scene text: renumbered clusters (by cluster number) and genes.
    scenetext text{nullptr}, ltext{nullptr};
    BHString labeltext{};
    std::vector<int> grpmap{}, genemap{};
    std::vector<const zbufferpts*> bygene{};
    uint32_t npoints = 0;

    zbuffertype* order = nullptr;  // clusters, farthest first
    zbufferpts* unass = nullptr;   // unassigned genes, farthest first, ended by gene -1
    int nunass = 0;
    zbufferpts* genes = nullptr;   // the clusters' genes
    int ngenes = 0;
    zbufferlabels* labelrecs = nullptr;
    int nlabels = 0;
    int mode = 0;                  // point style
    char level = 1;
    int32_t selected = -1;

    void startscene();
    void sortclusters();
    void drawwalls();
    void sortunassigned();
    void drawclusters();
    bool recordgenes(const group& g, const chipinfo& info, unsigned c, const float* cw);
    void drawcentre(const group& g, const chipinfo& info, uint32_t colour, unsigned c, const float* centre,
                    const float* cw);
    void drawpoints();
    void drawgene(const zbufferpts& rec, bool unassigned, bool onlyunassigned);
    void drawhulls();
    void writescene();
};

// The scene's header: colours, axes and its minimum; out of memory, no scene.
void pass3d::startscene()
{
    text = scenetext(out);
    ltext = scenetext(out ? &labeltext : nullptr);
    if (!out)
        return;
    try {
        grpmap.assign(self.groupslots + 1, -1);
        genemap.assign(self.nbrobj, -1);
        bygene.assign(self.nbrobj, nullptr);
    } catch (const std::bad_alloc&) {
        cwritef(loglevel::error, "Cannot write the 3-D scene: out of memory.\n");
        out = nullptr;
        text.out = ltext.out = nullptr;
        return;
    }
    int shownclusters = 0;
    for (uint32_t p = 0; p < self.nbrgroups; ++p)
        if (self.infoat(p).visible) {
            grpmap[self.groupat(p).grpnumber] = shownclusters++;
            npoints += self.groupat(p).grpsize;
        }
    if (ci.showunass)
        npoints += self.phantom().grpsize;
    text.f("NBRCOLORS %d\n", shownclusters);
    for (uint32_t p = 0; p < self.nbrgroups; ++p)
        if (self.infoat(p).visible) {
            const uint32_t c = bgipalette[p % 15];
            text.f("COLOR %d %u %u %u\n", grpmap[self.groupat(p).grpnumber], c & 0xFF, (c >> 8) & 0xFF,
                   (c >> 16) & 0xFF);
        }
    int next = 0;
    for (uint32_t o = 0; o < self.nbrobj; ++o) {
        const uint32_t g = self.objgroup[o];
        const bool kept = g < self.groupslots ? self.infoof(g).visible != 0 : ci.showunass != 0;
        genemap[o] = kept ? next++ : -1;
    }
    ltext.f("NBRLABELS %d\n", shownclusters);
    char buf[32];
    for (int k = 0; k < 3; ++k) {
        ltext.f("A %d %.2f", k, double(rmax));
        ltext.q(axiscaption(v.pca, axes[2 - k], buf, sizeof buf));
        ltext.f("\n");
    }
    ltext.f("MIN %.2f\n", double(rmin));
}

// Clusters by the depth of their centres, farthest first.
void pass3d::sortclusters()
{
    order = self.threaddata->zbuff;
    for (uint32_t p = 0; p < self.nbrgroups; ++p) {
        float c[3];
        v.centrepos(self.infoat(p), axes, c);
        order[p] = zbuffertype{p, v.depth(c)};
    }
    qsort(order, self.nbrgroups, sizeof(zbuffertype), zbufferascend);
}

// The far walls and the axes they make visible, with the range's ends.
void pass3d::drawwalls()
{
    Render3D& r = v.r;
    const int enabled = views::drawcubewalls(r, v.yoff);
    char buf[64];
    for (int k = 0; k < 3; ++k) {
        if (!(enabled & views::cubeaxisenable(k)) && !scene)
            continue;
        int ax, ay;
        views::drawcubeaxis(r, v.yoff, k, &ax, &ay);
        const short axis = axes[2 - k];
        outtextxyshaded(ax - 10, ay - 20, axiscaption(v.pca, axis, buf, sizeof buf), 0);
        snprintf(buf, sizeof buf, "[ %.2f ]", double(rmax));
        setcolor(0);
        views::drawbold(ax - 10, ay - 36, buf);
        setcolor(0xB0B0B0);
    }
    if (enabled) {
        int mx, my;
        views::scatterproject(r, -290.0f, -290.0f, 510.0f, 0, &mx, &my);
        snprintf(buf, sizeof buf, "[ %.2f ]", double(rmin));
        setcolor(rmin < 0.0f ? 0x0000FF : 0);
        views::drawbold(mx - 10, my + v.yoff - 16, buf);
        setcolor(0xB0B0B0);
    }
}

// Unassigned genes, farthest first, ended by gene -1.
void pass3d::sortunassigned()
{
    unass = self.threaddata->zbuffpts2;
    nunass = 0;
    if (ci.showunass && !fast) {
        const group& pool = self.phantom();
        for (uint32_t k = 0; k < pool.grpsize; ++k) {
            const uint32_t o = pool.slice[k];
            float p[3];
            v.genepos(o, nullptr, axes, p);
            unass[nunass++] = zbufferpts{int32_t(o), v.depth(p), p[0], p[1], p[2], 0, 1};
        }
        qsort(unass, size_t(nunass), sizeof(zbufferpts), zbufferptsascend);
    }
    unass[nunass] = zbufferpts{-1, 0.0f, 0.0f, 0.0f, 0.0f, 0, 0};
}

// Clusters, farthest first: gene records, lines to the centres, centres, names, spreads.
void pass3d::drawclusters()
{
    genes = self.threaddata->zbuffpts;
    ngenes = 0;
    labelrecs = reinterpret_cast<zbufferlabels*>(self.threaddata->zbufferlabels);
    nlabels = 0;
    for (uint32_t i = 0; i < self.nbrgroups; ++i) {
        const uint32_t p = order[i].cluster;
        const group& g = self.groupat(p);
        chipinfo& info = self.infoat(p);
        const uint32_t n = g.grpsize;
        const unsigned c = n < 2 ? 15u : g.grpnumber % 15;
        const uint32_t colour = bgipalette[c];
        const bool shown = info.visible != 0;
        float centre[3];
        v.centrepos(info, axes, centre);
        const float cw[3] = {centre[0] - 300.0f, centre[1] - 300.0f, centre[2] + 500.0f};
        if (!recordgenes(g, info, c, cw))
            continue;
        if (shown && ci.showcenters && n >= 2)
            drawcentre(g, info, colour, c, centre, cw);
        if (shown && ci.showvariances) {
            if (!info.varvalid)
                info.getvariance();
            setcolor(colour);
            const float scale = v.scale;
            if (clusteringcriterion::of(self).mixture())
                v.r.DrawTripleVariance(cw[0], cw[1], cw[2], scale * float(info.GetVarianceInd(axes[0])),
                                       scale * float(info.GetVarianceInd(axes[1])),
                                       scale * float(info.GetVarianceInd(axes[2])), short(v.yoff));
            else
                v.r.DrawOneVariance(cw[0], cw[1], cw[2], scale * info.sigma, short(v.yoff));
        }
    }
}

// A cluster's genes: their lines to the centre (cw) now, their depth records
// for the points. False when opaque hulls hide the whole cluster.
bool pass3d::recordgenes(const group& g, const chipinfo& info, unsigned c, const float* cw)
{
    if (!ci.showpoints && !ci.showlines)
        return true;
    const bool opaquehulls = ci.showhulls && translucent3D == 0;
    const uint32_t n = g.grpsize;
    // Opaque hulls hide the genes of their clusters.
    if (opaquehulls && !ci.showcenters && n >= 3)
        return false;
    const bool visit = !opaquehulls || (n < 3 && !ci.showcenters);
    const uint32_t colour = bgipalette[c];
    const bool shown = info.visible != 0;
    const float* mean = v.pca ? info.mean.extra1 : info.mean.mean;
    for (uint32_t k = 0; visit && !fast && k < n; ++k) {
        const uint32_t o = g.slice[k];
        setcolor(colour);
        setfillstyle(0, colour);
        int16_t index = int16_t(c);
        if (fitcolours) {
            if (n < 2) {
                setcolor(0x555555);
                setfillstyle(0, 0xFFFFFF);
            } else {
                setfillstyle(0, unsigned(fitcolours[o]));
                index = int16_t(fitramp[o] < 16 ? 16 : fitramp[o] > 47 ? 47 : fitramp[o]);
            }
        }
        float q[3];
        v.genepos(o, mean, axes, q);
        if (shown && ci.showlines) {
            if (n < 20)
                v.r.DrawOneLine3D(q[0] - 300.0f, q[1] - 300.0f, q[2] + 500.0f, cw[0], cw[1], cw[2], short(v.yoff),
                                  65, colour);
            else
                v.r.DrawOneLine3D(q[0] - 300.0f, q[1] - 300.0f, q[2] + 500.0f, cw[0], cw[1], cw[2], short(v.yoff),
                                  0, 0);
        }
        if (ci.showpoints)
            genes[ngenes++] = zbufferpts{int32_t(o), v.depth(q), q[0], q[1], q[2], index, uint8_t(shown)};
    }
    return true;
}

// A cluster's centre, and its label's record with the line to it.
void pass3d::drawcentre(const group& g, const chipinfo& info, uint32_t colour, unsigned c, const float* centre,
                        const float* cw)
{
    Render3D& r = v.r;
    const int yoff = v.yoff;
    const uint32_t n = g.grpsize;
    setcolor(colour);
    r.DrawOnePoint3D(cw[0], cw[1], cw[2], c, short(yoff), 0, nullptr, nullptr, 1);
    const float anchor[3] = {1.4f * cw[0], 1.4f * cw[1], 1.4f * (centre[2] - 300.0f) + 800.0f};
    int ax, ay, cx, cy;
    views::scatterproject(r, anchor[0], anchor[1], anchor[2], 0, &ax, &ay);
    const int32_t count = ci.showclustersize ? int32_t(n) : -1;
    const int maxlabels = int(ZBUFFERLABELBYTES / sizeof(zbufferlabels));
    if (nlabels < maxlabels)
        labelrecs[nlabels++] = zbufferlabels{r.GetZValue(anchor[0], anchor[1], anchor[2]), float(ax - 40),
                                             float(ay + yoff), colour, info.name, count};
    if (info.name || count >= 0) {
        views::scatterproject(r, cw[0], cw[1], cw[2], yoff, &cx, &cy);
        setcolor(colour);
        antiline(ax, ay + yoff, cx, cy, 1);
    }
    if (out) {
        ltext.f("L %d %.1f %.1f %.1f %.1f %.1f %.1f", grpmap[g.grpnumber], double(cw[0]), double(cw[1]),
                double(cw[2]), double(anchor[0]), double(anchor[1]), double(anchor[2]));
        if (info.name) {
            const std::string sized = "(" + std::to_string(n) + ") " + info.name;
            ltext.q(sized.c_str());
        } else {
            ltext.f(" \"Size %u\"", n);
        }
        ltext.f("\n");
    }
}

// One gene's point, in its cluster's colour or the scheme's, and where it went.
void pass3d::drawgene(const zbufferpts& rec, bool unassigned, bool onlyunassigned)
{
    const float wx = rec.x - 300.0f, wy = rec.y - 300.0f, wz = rec.z + 500.0f;
    const uint32_t o = uint32_t(rec.id);
    unsigned index = unsigned(rec.color);
    int shape;
    char lv = 1;
    if (unassigned) {
        if (mode < 3) {
            shape = 4;
            setcolor(scheme ? bgipalette[uint32_t(scheme[o]) & 15] : 0x0000FF);
        } else {
            shape = scheme && !onlyunassigned ? 6 : 5;
            lv = level;
        }
    } else if (self.grouptab[self.objgroup[o]].grpsize < 2) {
        shape = 4;
        setcolor(scheme ? 0x0000FF : 0);
    } else if (mode < 3) {
        shape = mode;
    } else {
        shape = 6;
        lv = level;
    }
    if (scheme)
        index = uint32_t(scheme[o]) & 15;
    v.r.DrawOnePoint3D(wx, wy, wz, index, short(v.yoff), char(shape), nullptr, nullptr, lv);
    int sx, sy;
    views::scatterproject(v.r, wx, wy, wz, v.yoff, &sx, &sy);
    if (positions)
        positions[o] = clickposstr{int16_t(sx), int16_t(sy)};
    if (rec.id == selected)
        drawselectionmark(sx, sy, objdata[o]->name);
}

// Points farthest first, with the unassigned genes and the labels between them.
void pass3d::drawpoints()
{
    mode = views::pointmode(ci.simplepoints);
    level = char(mode >= 3 ? mode - 3 : 1);
    selected = ci.selectedgene;
    int uc = 0, lc = 0;
    const bool interleave = !ci.showhulls;
    const bool drawunass = ci.showunass && !ci.showhulls && !fast;
    if (ci.showpoints && !fast) {
        qsort(genes, size_t(ngenes), sizeof(zbufferpts), zbufferptsascend);
        for (int k = 0; k < ngenes; ++k) {
            const zbufferpts& rec = genes[k];
            if (!rec.visible)
                continue;
            while (drawunass && uc < nunass && unass[uc].depth > rec.depth)
                drawgene(unass[uc++], true, false);
            while (interleave && lc < nlabels && labelrecs[lc].depth > rec.depth)
                DrawOneLabel(&labelrecs[lc++]);
            drawgene(rec, false, false);
        }
        while (drawunass && uc < nunass)
            drawgene(unass[uc++], true, false);
    } else {
        while (drawunass && uc < nunass)
            drawgene(unass[uc++], true, true);
    }
    while (interleave && lc < nlabels)
        DrawOneLabel(&labelrecs[lc++]);
}

// Hulls, computed once and then reused until marked stale.
void pass3d::drawhulls()
{
    if (!thehull3D)
        return;
    thehull3D->drawedges = drawhulledges;
    if (!ci.showhulls && !fast)
        return;
    if (!thehull3D->IsOk()) {
        for (uint32_t p = 0; p < self.nbrgroups; ++p) {
            chipinfo& info = self.infoat(p);
            if (!info.visible)
                continue;
            const group& g = self.groupat(p);
            const float* mean = v.pca ? info.mean.extra1 : info.mean.mean;
            for (uint32_t k = 0; k < g.grpsize; ++k) {
                float q[3];
                v.genepos(g.slice[k], mean, axes, q);
                thehull3D->PushOnePoint(q[0], q[1], q[2], int(g.grpnumber), int(g.slice[k]));
            }
            float c[3];
            v.centrepos(info, axes, c);
            thehull3D->PushOneCenter(c[0], c[1], c[2], int(g.grpsize < 2 ? 15 : g.grpnumber % 15));
        }
    }
    const char light = fast && (ci.showpoints || ci.showlines);
    thehull3D->DrawHulls(light, unass, nunass, labelrecs, nlabels, positions, mode, selected);
}

// The scene's points, facets and labels after its header; out of memory,
// the text as it was before the scene.
void pass3d::writescene()
{
    if (!out)
        return;
    for (int k = 0; k < ngenes; ++k)
        bygene[uint32_t(genes[k].id)] = &genes[k];
    for (int k = 0; k < nunass; ++k)
        bygene[uint32_t(unass[k].id)] = &unass[k];
    text.f("NBRPOINTS %u\n", npoints);
    for (uint32_t o = 0; o < self.nbrobj && text.ok; ++o) {
        const zbufferpts* rec = bygene[o];
        if (!rec || genemap[o] < 0)
            continue;
        const uint32_t g = self.objgroup[o];
        text.f("P %d %.1f %.1f %.1f", g < self.groupslots ? grpmap[g] : -1, double(rec->x - 300.0f),
               double(rec->y - 300.0f), double(rec->z + 500.0f));
        if (labels >= 1)
            text.q(objdata[o]->name);
        if (labels >= 2 && objdata[o]->description && *objdata[o]->description)
            text.q(objdata[o]->description);
        text.f("\n");
    }
    if (thehull3D && text.ok) {
        thehull3D->GenerateJavaCode(out, 0, genemap.data(), grpmap.data());
    } else {
        text.f("NBRFACETS 0\n");
    }
    if (text.ok && ltext.ok)
        text.ok = out->append(labeltext.getText(), size_t(labeltext.length())) != 0;
    if (!text.ok || !ltext.ok) {
        out->truncate(text.start);
        cwritef(loglevel::error, "Cannot write the 3-D scene: out of memory.\n");
    }
}

}  // namespace

Render3D* views::scatterrenderer() { return lastrenderer.get(); }

void views::display3Dgroup(chipindi& self, short xaxis, short yaxis, short zaxis, char fast, char scene,
                           BHString* out, char labels)
{
    chipinstance* ci = self.chipinst();
    if (!ci || !self.nbrobj || !objdata)
        return;
    const uint32_t started = grapplink().TickCount();
    const int32_t* scheme = schemehooks().IsOn() ? schemehooks().Groups() : nullptr;
    if (!scene)
        out = nullptr;
    if (fast && macApp->GetModificator(0) == (MODSHIFT | MODALT))
        fast = 0;
    if (!drawingbuffers(self))
        return;
    const short axes[3] = {short(xaxis >= 0 && uint32_t(xaxis) < nbrmeasures ? xaxis : 0),
                           short(yaxis >= 0 && uint32_t(yaxis) < nbrmeasures ? yaxis : 0),
                           short(zaxis >= 0 && uint32_t(zaxis) < nbrmeasures ? zaxis : 0)};
    const bool pca = ci->showpca && objdata[0]->pcadata;
    if (pca)
        self.updatepcamean();
    const float scale = pca ? ci->pcascalex : ci->datascalex, offset = pca ? ci->pcaoffsetx : ci->dataoffsetx;
    if (ci->dscreen <= 120.0f)
        ci->dscreen = 120.0f;
    else if (ci->dscreen > 3600.0f)
        ci->dscreen = 3600.0f;

    clickposstr* positions = views::pointpositions(*ci);
    if (positions)
        memset(positions, 0, sizeof(clickposstr) * self.nbrobj);
    const bool fit = ci->showvalactivities && valcol && valcol2;
    if (fit)
        setvalcolor(self, static_cast<long*>(valcol), static_cast<int*>(valcol2));

    const int H = frameheaderheight(), W = winsizew;
    paintbackground(self, H, W);
    std::unique_ptr<Render3D> made(new (std::nothrow) Render3D);
    if (!made) {
        cwritef(loglevel::error, "Cannot draw the 3-D view: out of memory.\n");
        setgrclipping(0, 0, 0, 0);
        return;
    }
    Render3D& r = *made;
    views::aimcamera(r, *ci, ci->deltax + 300.0f + float(((W - 600) >> 1)));
    const int yoff = views::scatteryoffset(H, winsizeh);
    // Always this drawing's renderer: the hull picking uses it until the next drawing.
    if (thehull3D)
        thehull3D->SetRenderAndHeader(&r, yoff);
    view3d v{self, *ci, r, yoff, pca, scale, offset};

    pass3d pass{self, *ci, v, axes, fast, labels, scene != 0,
                pca ? ci->pcamin : ci->datamin, pca ? ci->pcamax : ci->datamax, scheme, positions,
                fit ? static_cast<const long*>(valcol) : nullptr, fit ? static_cast<const int*>(valcol2) : nullptr,
                out};
    pass.startscene();
    pass.sortclusters();
    pass.drawwalls();
    pass.sortunassigned();
    pass.drawclusters();
    pass.drawpoints();
    pass.drawhulls();
    pass.writescene();

    // The renderer stays for the hit tests until the next drawing.
    lastrenderer = std::move(made);
    setgrclipping(0, 0, 0, 0);
    schemehooks().Paint();
    displaystripmove(self);
    self.lastdrawticks = grapplink().TickCount() - started;
}
