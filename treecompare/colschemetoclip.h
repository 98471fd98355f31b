// The small dialog that asks, before a paste, which kind of gene list the
// clipboard holds: a plain list (the listed genes against all others) or a
// grouped list (groups headed by ">>NAME" lines). Close codes: 0 cancelled,
// 1 plain, 2 grouped. Mode 1 words it for a classification of the
// comparator, mode 0 for a colouring scheme.
#pragma once

#include "graphics/buttons.h"
#include "graphics/gadialog.h"

class chipindi;

class ColSchemeToClip : public GADialogWindow {
public:
    // shown: the solution of the cluster window (kept, not used).
    ColSchemeToClip(const char* title, int width, int height, chipindi* shown, char mode);

    void FormCreate() override;
    const char* MouseHint(int x, int y) override;
    void MouseDown(int x, int y, int secondary, int modifiers) override;
    void MouseDrag(int x0, int y0, int x, int y) override;
    void MouseDrop(int x0, int y0, int x, int y) override;
    void ApplyChanges() {}

    char mode;
    chipindi* shown;
    BHButton cancelbutton, helpbutton, plainbutton, groupedbutton;
};
