#pragma once
// The 3-D page dialog: a static picture of the view (the caller makes it) or
// an interactive web page. In web-site mode it has no picture part and its
// buttons are Ok, Cancel and Help.
#include "graphics/buttons.h"
#include "graphics/editfield.h"
#include "graphics/gadialog.h"
#include "publish/page3d.h"

#include <functional>

namespace publish {

class PublishHTML3D : public GADialogWindow {
public:
    using SaveFn = std::function<bool(const Page3DFields&)>;
    using PreviewFn = std::function<void(const Page3DFields&)>;
    // ShowDialog: 0 cancelled, 1 save a picture, 2 page written.
    PublishHTML3D(const char* title, int width, int height, bool website, SaveFn save, PreviewFn preview);

    void Resize(int w, int h, char live) override;
    void FormCreate() override;
    void SpendTime() override;
    void KeyDown(char key, int modifiers, int x, int y) override;
    const char* MouseHint(int x, int y) override;
    void MouseDown(int x, int y, int secondary, int modifiers) override;
    char MouseOk4Drag(int x, int y, int modifiers) override;
    void MouseDrag(int x0, int y0, int x, int y) override;
    void MouseDrop(int x0, int y0, int x, int y) override;

    // The fields as the page needs them.
    Page3DFields Fields() const;
    // Enables Save and Preview as the fields allow; whether they do.
    bool CheckValidity();
    void SavePrefs();
    void SetFocus(int field);
    void PaintAll();

    BHButton htmlsave, cancel, previewbutton, picturesave, help;
    BHEditFieldJust fields[4];  // page title, applet title, data file name, size
    BHCheckBox geneids, annotations, animate;
    int focus = 0;
    int party;  // height of the picture part
    bool website;
    // Class-marking variant: the box names experiments and there are no annotations.
    void MakeClassMarking();
    bool classmarking = false;

private:
    SaveFn save;
    PreviewFn preview;
    int dragfield = -1;
};

} // namespace publish
