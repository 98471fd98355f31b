// The four thresholds of the class-marking data filter in a small modal
// dialog, opened from the filter view's value boxes with the pressed box's
// field focused. Apply is enabled once a value changed and all are valid.
#pragma once

#include "graphics/gadialog.h"

class BHButton;
class BHEditFieldJust;
class Display3;

class ChooseFilterParam : public GADialogWindow {
public:
    static constexpr int kFields = 4;
    // focus: the pressed box's field, -1 as 0.
    ChooseFilterParam(const char* title, int width, int height, Display3* page, float maximum, float minimum,
                      float foldchange, float absolutechange, int focus);
    ~ChooseFilterParam() override;

    void FormCreate() override;
    void KeyDown(char key, int modifiers, int x, int y) override;
    void MouseDown(int x, int y, int secondary, int modifiers) override;
    char MouseOk4Drag(int x, int y, int modifiers) override;
    void MouseDrag(int x0, int y0, int x, int y) override;
    void MouseDrop(int x0, int y0, int x, int y) override;
    const char* MouseHint(int x, int y) override;
    void SpendTime() override;

    void SetFocus(int index);
    // Reads the fields, marks the invalid ones red and enables Apply when at
    // least one value changed and none is in error; the changed values.
    int CheckValidity();
    void ApplyChanges();
    // A field's text as a number, read as every number field reads it (','
    // a decimal point, an exponent taken), an empty text 0, a number past
    // single precision the largest float of its sign; false for a text that
    // is not one number.
    static bool ReadValue(const char* text, float* value);

    BHButton* applybutton = nullptr;
    BHButton* cancelbutton = nullptr;
    BHButton* helpbutton = nullptr;
    Display3* display = nullptr;
    BHEditFieldJust* valuefields[kFields] = {};
    float initialvalues[kFields] = {};
    float values[kFields] = {};

private:
    bool formed = false;  // shown: changes are painted
    void PaintFields();
    int focused() const;
};
