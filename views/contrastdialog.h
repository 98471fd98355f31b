// The heat-map contrast dialog: a slider for the value at which the heat
// map reaches its outermost colours (smaller means more contrast), with the
// palette shown above it. Applying writes the instance's contrast and the
// two globals the heat maps draw with, and redraws the graphs.
#pragma once

#include "graphics/buttons.h"
#include "graphics/gadialog.h"
#include "graphics/slider.h"

class chipindi;
class chipinstance;

class ChooseContrast : public GADialogWindow {
public:
    // solution: the graphs to redraw after applying, null for none (the
    // class-marking window repaints its own page).
    ChooseContrast(const char* title, int width, int height, chipindi* solution, chipinstance* inst);

    void FormCreate() override;
    void KeyDown(char key, int modifiers, int x, int y) override;
    const char* MouseHint(int x, int y) override;
    void MouseDown(int x, int y, int secondary, int modifiers) override;
    char MouseOk4Drag(int x, int y, int modifiers) override;
    void MouseDrag(int x0, int y0, int x, int y) override;
    void MouseDrop(int x0, int y0, int x, int y) override;
    void MouseWheel(int x, int y, int delta) override;

    // Applies the slider's value.
    void ApplyChanges();
    void DrawHeatMapColors();
    // Asks a typed value for the slider (a press on its value box).
    void AskValue();

    BHButton applybutton, cancelbutton;
    chipindi* solution;
    chipinstance* inst;
    float current;
    float base;
    BHSlider slider;
};

// Opens the dialog for the instance and, when given, the solution whose
// graphs follow the new contrast; deletes it afterwards.
void showcontrastdialog(chipindi* solution, chipinstance* inst);

class Display3;
// The contrast control of a class-marking page: the dialog for the page's
// instance, without graphs to redraw (the page repaints itself).
void showcmcontrastdialog(Display3* page);
