// The convex hulls of the groups of a 3-D point cloud (the clusters of the
// 3-D scatter view, the classes of the class-marker 3-D tab): the owner
// pushes the points group after group; the first drawing grows each group's
// hull from a seed triangle into one shared buffer of triangular faces, and
// later drawings reuse the faces until the owner empties the object. The
// drawing is a painter's algorithm: faces sorted by depth, the owner's
// points and labels (sorted the same way) merged in, farthest first.
//
// Points are in cube coordinates (0 to 600 on each axis, centre 300) and
// drawn at the view coordinates (x - 300, y - 300, z - 300 + 800).
#pragma once

#include "graphics/render3d.h"

#include <cstdint>
#include <vector>

class BHString;

// One pushed point.
struct cv3Dptsstr {
    float x, y, z;
    int group;  // the owner's group number
    int id;     // the owner's point number
    char used;  // a vertex of its group's hull in the current computation
};

struct hullgroupstr {
    int firstpoint;
    int nbrpoints;
    int colorindex;  // bgipalette entry of the group
};

// A triangular face; its outward normal runs along (P3 - P1) x (P2 - P1).
struct facestr {
    int p1, p2, p3;       // positions in the point buffer
    uint32_t fillcolor;   // set at each drawing
    int edgecolor;        // the group's palette colour
    char valid;           // 0 once the computation removed it
    float depth;          // turned depth of the centre, set at each drawing
    float facing;         // > 0 when the face looks toward the viewer
    int group;            // group record number
    float visibility;     // perspective back-face value (< 0: turned away)
    int cx, cy, cz;       // centre in view coordinates
    float nx, ny, nz;     // outward normal, 30 units long

    // Centre and normal in view coordinates.
    void ComputeOrtho(const cv3Dptsstr* points);
    // Turned depth and visibility (`points` is not read).
    void ComputeVisibility(const Render3D* render, const cv3Dptsstr* points);
};

// Depth orders of the faces: farthest first (drawing), nearest first (picking).
bool zbufferfaceascend(const facestr& a, const facestr& b);
bool zbufferfacedescend(const facestr& a, const facestr& b);

// Records the owner lends to a drawing.
struct zbufferpts {  // one point, in a list sorted farthest first and ended by id -1
    int32_t id;      // the owner's point (gene) number
    float depth;     // GetZValue of its view coordinates
    float x, y, z;   // cube coordinates
    int16_t color;   // bgipalette index 0-15 (the fit ramp 16-47 in the owner's own drawing)
    uint8_t visible; // the owner's: its cluster is shown
};
struct zbufferlabels {  // one label, in a list sorted farthest first
    float depth;        // turned depth of the anchor
    float x, y;         // the label's left end, screen pixels
    uint32_t colour;
    const char* name;   // or null
    int32_t count;      // items, or -1
};
struct clickposstr {  // where a point was drawn, at the point's id in the owner's table
    int16_t x, y;
};

// What the hull drawing reads of the view around it: the translucency of the
// hulls (0 opaque, 1-3 the level), the colouring scheme's per-point groups
// when a scheme is on, the names of the points and the labels' drawing. The
// cluster window installs its own; the neutral one is opaque, without scheme,
// names or labels.
class Hull3DView {
public:
    virtual ~Hull3DView() = default;
    virtual unsigned char Translucency() { return 0; }
    virtual const int32_t* SchemeGroups() { return nullptr; }
    virtual const char* PointName(int id) { (void)id; return nullptr; }
    virtual void DrawLabel(zbufferlabels* label) { (void)label; }
};
// Never null; null puts the neutral one back.
Hull3DView& hull3dview();
void sethull3dview(Hull3DView* view);

// Whether (px, py) lies in the triangle, either orientation; a triangle of
// no area contains nothing.
char ClickInTriangle(int px, int py, int x1, int y1, int x2, int y2, int x3, int y3);

class ConvexHull3D {
public:
    static constexpr int MAXFACES = 5000;
    static constexpr int MAXVISIBLE = 60;  // faces replaced in one growth step
    static constexpr int MAXREGION = 50;   // distinct corners of those faces
    static constexpr int MAXLEVEL = 50;    // depth of the growth recursion

    ConvexHull3D(int maxpoints, int maxgroups, Render3D* render, int yoffset);
    ~ConvexHull3D() = default;
    ConvexHull3D(const ConvexHull3D&) = delete;
    ConvexHull3D& operator=(const ConvexHull3D&) = delete;

    void SetRenderAndHeader(Render3D* r, int offset)
    {
        render = r;
        yoffset = offset;
    }
    // No points, groups or faces; renderer, offset, drawedges and labels stay.
    void ResetOk();
    char IsOk() const { return hullsok; }
    // A group number other than the last opens a new group record. Refused
    // beyond maxpoints points or maxgroups groups.
    void PushOnePoint(float x, float y, float z, int group, int id);
    // The colour index of the group opened last (the coordinates are not kept).
    void PushOneCenter(float x, float y, float z, int colorindex);
    void SimplePushOnePoint(float x, float y, float z, int group, int id);

    // --- computation ---
    void ResetUsed(int g);
    void CalcIt(int g);
    // One growth step from face (a, b, c) of group record g.
    void CalcOneFace(int a, int b, int c, int g, int level, int n);
    // Creates face (p1, p2, p3) with its shade and facing (draws nothing);
    // false when the buffer is full.
    bool DrawOneFace(int p1, int p2, int p3, int g);
    bool AddOneFace(int p1, int p2, int p3, uint32_t fill, int edge, float depth, int g, float facing);
    // Whether q lies strictly outside the plane through a with inward normal
    // n; *dist receives its distance outward.
    bool IsOnGoodSide(int a, int b, int c, int q, double nx, double ny, double nz, int g, double* dist) const;
    void AddOnePtList(int* list, int* count, int p);
    void PurgeFaceBuffer();

    // --- drawing, picking and scene lines ---
    // Computes the hulls when needed, then DrawAllFaces. pts: the owner's
    // points or null; clicks: the owner's click table or null; pointmode
    // below 3 crosses, 3-5 squares of level 0-2; selected: a point id or -1.
    void DrawHulls(char opaque, zbufferpts* pts, int npts, zbufferlabels* labels, int nlabels, clickposstr* clicks,
                   int pointmode, int selected);
    void DrawAllFaces(char opaque, zbufferpts* pts, int npts, clickposstr* clicks, int pointmode, int selected);
    // The owner's group number of the nearest front face under the point, or -1.
    int CheckAllFaces(int x, int y);
    // "NBRFACETS" and "F" lines of the 3-D scene text through the owner's
    // tables, or (asarrays) array initialisers with the raw ids.
    void GenerateJavaCode(BHString* text, char asarrays, const int* ptmap, const int* grpmap) const;
    // The scene lines with raw group numbers.
    void GenerateJavaCodeCM(BHString* text, char asarrays, const int* ptmap, const int* grpmap) const;
    // Diagnostics: one group's points as octahedra; a frame drawn and shown.
    void DrawOneGroup(int g);
    void Interrupt();

    int maxpoints, maxgroups;
    int nbrpoints = 0;
    cv3Dptsstr* nextpoint = nullptr;
    std::vector<cv3Dptsstr> points;
    int curgroup = -1;
    std::vector<hullgroupstr> groups;
    int nbrgroups = 0;
    Render3D* render;
    int yoffset;
    zbufferlabels* labels = nullptr;
    int nbrlabels = 0;
    std::vector<facestr> faces;  // MAXFACES records
    int16_t nbrfaces = 0;
    char hullsok = 0;
    char drawedges = 1;

private:
    // The faces in depth order (stable), without allocating per frame.
    void SortFaces(bool farthestfirst);
    void Corners(const facestr& f, int* xs, int* ys) const;
    void DrawOnePoint(const zbufferpts& p, const int32_t* scheme, clickposstr* clicks, int pointmode, int selected);

    struct facekey {
        float depth;
        int16_t index;
    };
    std::vector<facekey> keys;
    std::vector<facestr> sorted;
};
