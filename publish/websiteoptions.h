#pragma once
// The web-site options dialog: picture size and quality, and which parts the
// site includes. It ends with Save, Preview or Cancel.
#include "graphics/buttons.h"
#include "graphics/editfield.h"
#include "graphics/gadialog.h"
#include "publish/website.h"

namespace publish {

class PublishHTMLFull : public GADialogWindow {
public:
    // hasnotes: the project notes hold at least 2 characters.
    PublishHTMLFull(const char* title, int width, int height, bool hasnotes);

    void Resize(int w, int h, char live) override;
    void FormCreate() override;
    void SpendTime() override;
    void KeyDown(char key, int modifiers, int x, int y) override;
    const char* MouseHint(int x, int y) override;
    void MouseDown(int x, int y, int secondary, int modifiers) override;
    char MouseOk4Drag(int x, int y, int modifiers) override;
    void MouseDrag(int x0, int y0, int x, int y) override;
    void MouseDrop(int x0, int y0, int x, int y) override;

    // Both sizes from 200 to 1200 enable Save and Preview.
    bool CheckValidity();
    // The choices, and storing them in the preferences.
    SiteOptions Options() const;
    void ApplyChanges();
    void SetFocus(int field);
    void PaintAll();

    BHButton savebutton, cancelbutton, previewbutton, helpbutton;
    BHEditFieldJust widthfield, heightfield;
    BHCheckBox pictures, indexpictures, view3d, notes;
    BHCheckBox quality[3];
    int action = -1;  // 1 Save, 2 Preview
    int focus = 0;

private:
    void EnablePictureWidgets();
    int dragfield = -1;
};

} // namespace publish
