// The three small dialogs of the experiment tree: the progress dialog inside
// whose first idle call the tree is computed (Cancel stops it), the choice
// of the distance measure before a tree is built, and the saving of the
// pane's dendrogram, heat map and labels as one bitmap.
#pragma once

#include "graphics/buttons.h"
#include "graphics/gadialog.h"

#include <cstdint>

class ExpTreeWindow;

class ExpTreeUnderway : public GADialogWindow {
public:
    // Made by the pane's computation with "Computing tree", 200 x 100.
    ExpTreeUnderway(const char* title, int width, int height, ExpTreeWindow* pane);

    char CanAutoClose() override;
    void FormCreate() override;
    // The first call computes the tree; the dialog then closes itself with 1.
    void SpendTime() override;
    void CloseBoxHit() override;
    void KeyDown(char key, int modifiers, int x, int y) override;
    const char* MouseHint(int x, int y) override;
    void MouseDown(int x, int y, int secondary, int modifiers) override;
    char MouseOk4Drag(int x, int y, int modifiers) override;
    void MouseDrag(int x0, int y0, int x, int y) override;
    void MouseDrop(int x0, int y0, int x, int y) override;

    // The progress bar and the elapsed time; the merge loop calls it too.
    void PaintProgress();
    // accepted 0 while the computation runs: the pane stops at its next test.
    void ApplyChanges(int accepted);
    // No window could be made (no dialog host): the computation runs at once.
    void RunWithoutWindow();

    BHButton okbutton, cancelbutton;
    ExpTreeWindow* pane;
    uint8_t started = 0, done = 0;
    uint32_t start = 0;    // ticks when the computation began
    int lastmodifiers = 0;
    int paints = 0;        // progress paintings, drawn or not

private:
    void compute();
};

// The distance measure chosen before a tree is built: three exclusive boxes.
class ChooseTreeParam : public GADialogWindow {
public:
    // Made by the builders with "Choose distance measure", 250 x 120.
    ChooseTreeParam(const char* title, int width, int height, ExpTreeWindow* pane);

    void FormCreate() override;
    void KeyDown(char key, int modifiers, int x, int y) override;
    const char* MouseHint(int x, int y) override;
    void MouseDown(int x, int y, int secondary, int modifiers) override;
    void MouseDrag(int x0, int y0, int x, int y) override;
    void MouseDrop(int x0, int y0, int x, int y) override;

    // 0 Euclidean, 1 Pearson, 2 Correlation, -1 none on; read after the
    // dialog closed, accepted or not.
    int GetCoeff() const;
    void ApplyChanges() {}

    BHButton computebutton, cancelbutton;
    BHCheckBox euclidean, pearson, correlation;
    ExpTreeWindow* pane;

private:
    void choose(int box);
};

// The pane's dendrogram, heat map and labels saved as one bitmap.
class ChoosePublishTree : public GADialogWindow {
public:
    // Made by the pane's Publish Tree button with "Save Experiment Tree As Bitmap", 270 x 127.
    ChoosePublishTree(const char* title, int width, int height, ExpTreeWindow* pane);

    void FormCreate() override;
    void KeyDown(char key, int modifiers, int x, int y) override;
    const char* MouseHint(int x, int y) override;
    void MouseDown(int x, int y, int secondary, int modifiers) override;
    void MouseDrag(int x0, int y0, int x, int y) override;
    void MouseDrop(int x0, int y0, int x, int y) override;

    void PaintAll();
    // Renders and saves the bitmap: 1 when done, 0 when the user declined the clipping.
    int ApplyChanges();
    void FillPreferences();

    // The bitmap's width, its height with the dendrogram's 3-pixel margin,
    // and the sum of the chosen views' content heights without it.
    int BitmapWidth() const;
    int BitmapHeight() const;
    int ContentHeight() const;

    BHButton savebutton, cancelbutton;
    BHCheckBox treebox, heatbox, namebox;
    ExpTreeWindow* pane;
};
