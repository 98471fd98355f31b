/*
 * Runs a publishing dialog for the caller and returns its answer as a small code. The site options
 * are copied out only when the dialog was not cancelled, while the 3-D page's fields come back
 * whatever the code.
 */
#include "publish/sitedialogs.h"

#include "publish/cmpublish.h"
#include "publish/page3ddialog.h"
#include "publish/websiteoptions.h"
#include "publish/websitepublisher.h"
#include "views/viewhooks.h"

#include <memory>

namespace publish {

int websiteoptionsdialog(SiteOptions& options, bool hasnotes)
{
    PublishHTMLFull dialog("Save as website", 400, 232, hasnotes);
    if (dialog.ShowDialog() == 0)
        return 0;
    options = dialog.Options();
    return dialog.action == 2 ? 2 : dialog.action == 1 ? 1 : 0;
}

int page3ddialog(bool classmarking, bool website, Page3DFields& fields,
                 const std::function<bool(const Page3DFields&)>& save,
                 const std::function<void(const Page3DFields&)>& preview)
{
    // Class marking takes precedence: with it set, website is ignored and the height is 250 either
    // way.
    const std::unique_ptr<PublishHTML3D> dialog =
        classmarking ? std::make_unique<PublishHTML3DCM>("Generate 3D", 400, 250, save, preview)
                     : std::make_unique<PublishHTML3D>("Generate 3D", 400, website ? 180 : 250, website, save, preview);
    const int code = dialog->ShowDialog();
    fields = dialog->Fields();
    return code;
}

} // namespace publish
