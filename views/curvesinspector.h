// The profile inspector: the expression profiles of a set of genes over the
// experiments, in grey, with their average and the band between their
// per-experiment minimum and maximum, and a kept cluster for comparison.
// A press picks a profile or an experiment; Keep keeps the current average
// and spread for later inspectors; Publish saves the panel as a picture.
// The curve panel (PaintCurves and the profile primitives) draws and
// hit-tests; the dialog around it handles the boxes and buttons.
#pragma once

#include "graphics/buttons.h"
#include "graphics/gadialog.h"

#include <cstdint>
#include <vector>

class CurvesInspector : public GADialogWindow {
public:
    // genes and caption belong to the opener and must outlive the dialog.
    CurvesInspector(const char* title, int width, int height, unsigned long* genes, int count, const char* caption);
    // Keeps the size for the next inspector.
    ~CurvesInspector() override;

    void Resize(int w, int h, char quick) override;
    char CanAutoClose() override;
    void FormCreate() override;
    void KeyDown(char key, int modifiers, int x, int y) override;
    const char* MouseHint(int x, int y) override;
    void MouseDown(int x, int y, int secondary, int modifiers) override;
    char MouseOk4Drag(int, int, int) override { return 0; }

    void PaintAll(char quick);
    void PrepareXPosition();
    // The panel between top and bottom across the dialog's width; quick
    // leaves out the kept cluster, the band, the profiles and the picked one.
    void PaintCurves(int top, int bottom, char quick);
    void CalcMinMax();
    // The profile primitives: values from m to M run from the plot's top
    // to top + height; the rectangle is passed along.
    void DrawOneProfile(int x1, int y1, int x2, int y2, const float* values, float m, float M, float top,
                        float height, char thick);
    void DrawBetweenProfiles(int x1, int y1, int x2, int y2, const float* first, const float* second, float m,
                             float M, float top, float height, unsigned colour, char translucent);
    bool CheckOneProfile(int x1, int y1, int x2, int y2, const float* values, float m, float M, float top,
                         float height, int mousex, int mousey);
    // Keeps the box states in the preferences.
    void ApplyChanges(int);
    void Publish();

    // The series shown of gene i of the list (original or working values).
    const float* Series(int i) const;
    // A press at (x, y) in the panel: picks or clears; whether it changed anything.
    bool PickAt(int x, int y);

    std::vector<float> xpos;
    BHButton keepbutton, closebutton, helpbutton, publishbutton;
    BHCheckBox originalbox, averagebox, keptbox, minmaxbox, profilesbox;
    int count;
    unsigned long* genes;
    const char* caption;
    float orgmin = 0, orgmax = 0, normmin = 0, normmax = 0;
    std::vector<float> normavg, orgavg, normmins, normmaxs, orgmins, orgmaxs;
    char originalshown;
    int pickedexp = -1;
    int pickedgene = -1;

private:
    void layout(int w, int h);
    // y of value v on a plot from t, H high, for the range m to M.
    static float valuey(float v, float t, float H, float m, float M) { return t + H * (M - v) / (M - m); }
};

// The grey of the i-th profile drawn: 0xC0C0C0 darkening by 0x101010 and
// starting over after 0x101010.
unsigned profilegrey(int i);

// The size the last profile inspector was left at (600 x 400 without preferences).
void keptprofilesize(int& w, int& h);
// A profile inspector of the genes at that size, through the view hooks.
void inspectprofiles(const char* title, const uint32_t* genes, uint32_t n, const char* name);
// The profiles of the genes similar to a search ("View profiles" of the
// search panel).
void viewsimilarcurves(const std::vector<uint32_t>& genes, const char* text);
