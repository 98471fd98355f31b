/*
 * Builds the publishing dialogs on demand and hands their answers back as plain codes and filled
 * structures. installpublishing plugs both functions into the table from publishdialogs and sets
 * the hook that starts a 3-D page for a solution.
 */
#include "publish/publishinstall.h"

#include "publish/page3ddialog.h"
#include "publish/websiteoptions.h"
#include "publish/websitepublisher.h"
#include "views/viewhooks.h"

namespace publish {

namespace {

int showoptions(SiteOptions& options, bool hasnotes)
{
    PublishHTMLFull dialog("Save as website", 400, 232, hasnotes);
    if (dialog.ShowDialog() == 0)
        return 0;
    // A cancelled dialog returns before this and leaves options as the caller had them.
    options = dialog.Options();
    return dialog.action == 2 ? 2 : dialog.action == 1 ? 1 : 0;
}

int showpage3d(chipindi*, bool website, Page3DFields& fields, const PublishHTML3D::SaveFn& save,
               const PublishHTML3D::PreviewFn& preview)
{
    PublishHTML3D dialog("Generate 3D", 400, website ? 180 : 250, website, save, preview);
    const int code = dialog.ShowDialog();
    fields = dialog.Fields();
    return code;
}

} // namespace

void installpublishing()
{
    publishdialogs().websiteoptions = showoptions;
    publishdialogs().page3d = showpage3d;
    setpublish3dhook([](chipindi& solution) { return publish3dpage(solution); });
}

} // namespace publish
