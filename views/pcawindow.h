// The PCA axes window: each principal axis of the loaded data drawn like a
// profile over the experiments with its share of the total eigenvalue; one
// axis at a time, or every axis above a threshold, with their inverses if
// asked; copied as a table and saved as a picture.
#pragma once

#include "graphics/buttons.h"
#include "graphics/gadialog.h"
#include "graphics/slider.h"

#include <string>

class chipinstance;
class population;

class ShowPCAWindow : public GADialogWindow {
public:
    ShowPCAWindow(const char* title, int width, int height, chipinstance* inst, population* pop);

    void FormCreate() override;
    void KeyDown(char, int, int, int) override {}
    const char* MouseHint(int x, int y) override;
    void MouseDown(int x, int y, int secondary, int modifiers) override;
    char MouseOk4Drag(int x, int y, int modifiers) override;
    void MouseDrag(int x0, int y0, int x, int y) override;
    void MouseDrop(int x0, int y0, int x, int y) override;
    void MouseWheel(int x, int y, int delta) override;

    // The plot in (x, y, w, h) on the current device, its title box below.
    void PaintPCAAxis(int x, int y, int w, int h, char withbuttons);
    // The table the Copy button puts on the clipboard.
    std::string CopyText() const;
    // Asks a typed threshold (a press on the slider's value box).
    void AskThreshold();
    void SaveImage();

    chipinstance* inst;
    population* pop;
    BHButton previous, next, closebutton, copybutton, savebutton, helpbutton;
    BHCheckBox inversebox, showallbox;
    BHSlider slider;
    int current = 0;

private:
    void paintplot();
    void enablecontrols();
};
