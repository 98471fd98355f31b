// The dialog shown before every clustering run: the number of clusters
// (2 to 128) with arrows to step it and, when the user may switch it, noise
// detection. The instance's run check creates it, shows it, reads the field
// and the box and deletes it.
#pragma once

#include "graphics/buttons.h"
#include "graphics/editfield.h"
#include "graphics/gadialog.h"

class chipinstance;

class ChooseParameters : public GADialogWindow {
public:
    // gaussian: the mixture criterion is in force (the noise box is enabled
    // only then); noiseallowed: the noise box is shown.
    ChooseParameters(const char* title, int width, int height, chipinstance* inst, const char* helpname,
                     char gaussian, char noiseallowed);

    void FormCreate() override;
    void SpendTime() override;
    void KeyDown(char key, int modifiers, int x, int y) override;
    const char* MouseHint(int x, int y) override;
    void MouseDown(int x, int y, int secondary, int modifiers) override;
    char MouseOk4Drag(int, int, int) override { return 0; }
    void MouseDrag(int x0, int y0, int x, int y) override;
    void MouseDrop(int x0, int y0, int x, int y) override;

    // 1 after Run (button or Return), 0 after Cancel or Escape. Without a
    // dialog window (headless) the number is asked through the text prompt.
    int ShowDialog() override;

    void ApplyChanges() {}
    // Enables the buttons that apply to the typed number; 1.
    int ValidateInput();
    // The number the field's leading digits give, 0 when there are none.
    int Number() const;
    // The typed number of clusters.
    const char* GetText() const { return numberfield.text; }
    // Whether the noise box decides noise detection (shown and enabled).
    bool NoiseChoiceOffered() const { return noisebox.visible && noisebox.enabled; }

    BHButton runbutton, cancelbutton, helpbutton;
    chipinstance* inst;
    BHButtonArrow reduce, increase;
    BHEditField numberfield;
    char gaussian;
    BHCheckBox noisebox;

private:
    void run();
    void setnumber(int n);
};
