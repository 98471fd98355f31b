// The circular view of the experiment tree: the leaves evenly spaced on a
// circle, each internal node inside it at a radius that shrinks as its
// height grows, joined to its children by arcs and radial segments, with the
// experiment and class names in two columns beside the circle. A node can be
// made the root (its subtree alone is shown) and the diagram saved as a
// picture. The view only reads the tree.
#pragma once

#include "graphics/buttons.h"
#include "graphics/gadialog.h"
#include "graphics/slider.h"
#include "graphics/view.h"

#include <cstdint>
#include <memory>
#include <vector>

class ExpTreeWindow;
struct ExpTreeNode;
class FishEyeWin;

class FishEyeView : public BHView {
public:
    FishEyeView(FishEyeWin* owner, ExpTreeWindow* tree, int x, int y, int w, int h);

    void PaintComponent(int x, int y, int w, int h, int scrollX, int scrollY, char fast) override;

    // The layout from the dialog's widgets; nothing changes when no leaf is visible.
    void ComputeAll();
    // The selected node becomes the root: only its subtree is visible.
    void SetNewRoot();
    // Every node visible again, the whole tree's root the root.
    void ShowAll();
    void SetNodeVisibleRecurs(int node);
    // (r cos angle + centre x, r sin angle + centre y), truncated, into the projected point.
    void Project(float angle, float r);
    // The arc of radius r between two angles as a polyline, offset by (ox, oy).
    void DrawArc(float a1, float a2, float r, int ox, int oy, char fast);
    // Saves the whole diagram as a picture.
    void Publish();
    // The visible node whose drawn centre lies within 6 pixels of (x, y), or -1.
    int NodeAt(int x, int y) const;

    struct place {
        float x = 0, y = 0;            // position in content coordinates
        float labelx = 0, labely = 0;  // a leaf's label anchor
        float angle = 0, radius = 200;
        uint8_t placed = 0, left = 0, visible = 1;
        const ExpTreeNode* node = nullptr;
    };

    FishEyeWin* owner;
    ExpTreeWindow* tree;
    int N, L;
    float angleoffset = 0, R = 200;
    int namewidth = 100, classwidth = 100;
    uint8_t shownames = 1, showclasses = 1;
    int centrex = 250, centrey = 250;
    int projx = 0, projy = 0;
    int selected = -1, root = 0, V = 0;
    int contentw = 500, contenth = 500;
    std::vector<place> places;

private:
    // A line in content coordinates offset by (ox, oy), left out when it
    // lies wholly outside the visible rectangle.
    void segment(int x1, int y1, int x2, int y2, int ox, int oy, char fast) const;
    int visx1 = 0, visy1 = 0, visx2 = 0, visy2 = 0;  // the frame while painting
};

class FishEyeWin : public GADialogWindow {
public:
    // selected and root: the pane's kept node numbers, -1 (or any number
    // outside the tree) for none.
    FishEyeWin(const char* title, int width, int height, ExpTreeWindow* tree, int selected, int root);
    ~FishEyeWin() override;

    void Resize(int w, int h, char live) override;
    char CanAutoClose() override;
    void FormCreate() override;
    void KeyDown(char key, int modifiers, int x, int y) override;
    const char* MouseHint(int x, int y) override;
    void MouseDown(int x, int y, int secondary, int modifiers) override;
    char MouseOk4Drag(int x, int y, int modifiers) override;
    void MouseDrag(int x0, int y0, int x, int y) override;
    void MouseDrop(int x0, int y0, int x, int y) override;
    void MouseWheel(int x, int y, int delta) override;

    // Stores the six remembered values; 1.
    int ApplyChanges();
    void ChangeSelection(int node);
    void PaintAll();

    ExpTreeWindow* tree;
    BHButton closebutton, helpbutton, rootbutton, showallbutton, publishbutton;
    BHSlider angle, radius, namewidth, classwidth;
    BHCheckBox names, classes;
    std::unique_ptr<FishEyeView> view;
    uint32_t lastnodepress = 0;  // ticks of the last press on a node
    int dragslider = -1;         // the slider being dragged, or -1
    char dragview = 0;           // the view's bars are dragged

private:
    BHSlider* sliders[4];
    void asktyped(int s);
    // Places the widgets and the view for a dialog of w x h.
    void layout(int w, int h);
    void repaintall();
    // The root or the visibility changed: the layout again, the view and the two root buttons.
    void rootchanged();
};
