// The publish menu of a class-marking page ("Choose an option": the page's
// picture and its tables on the clipboard) and the page's 3-D web page.
#pragma once

#include "graphics/buttons.h"
#include "graphics/gadialog.h"
#include "publish/page3d.h"
#include "publish/page3ddialog.h"

#include <string>

class Display3;

class ChooseCMPublish : public GADialogWindow {
public:
    ChooseCMPublish(const char* title, int width, int height, Display3* page);

    void FormCreate() override;
    void KeyDown(char key, int modifiers, int x, int y) override;
    const char* MouseHint(int x, int y) override;
    void MouseDown(int x, int y, int secondary, int modifiers) override;

    BHButton closebutton, picturebutton, expbutton, genebutton;
    Display3* page;
};

namespace publish {

// The 3-D page dialog of a class-marking page: experiment names in place of
// gene IDs, no annotations.
class PublishHTML3DCM : public PublishHTML3D {
public:
    PublishHTML3DCM(const char* title, int width, int height, SaveFn save, PreviewFn preview)
        : PublishHTML3D(title, width, height, false, std::move(save), std::move(preview))
    {
        MakeClassMarking();
    }
};

// The page's 3-D view as the web page carries it (hulls as the user left them).
Page3DView cmpage3dview(const Display3& page);
// The model: INCLUDEIDS when experiment names are asked, then the scene,
// exported with points, hulls and legend on; the page's settings are put
// back and its view drawn again.
std::string cmpage3dscene(Display3& page, const Page3DFields& fields);
// The page's 3-D publish command: 1 when the caller saves the picture,
// 2 page written, 0 cancelled.
int publishcm3dpage(Display3& page);

} // namespace publish
