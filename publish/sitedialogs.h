#pragma once
// The publishing dialogs as the program shows them: the web-site options and
// the 3-D page dialog (publish/websitepublisher.h PublishDialogs says what
// each answers).
#include "publish/websitepublisher.h"

namespace publish {
int websiteoptionsdialog(SiteOptions& options, bool hasnotes);
int page3ddialog(bool classmarking, bool website, Page3DFields& fields,
                 const std::function<bool(const Page3DFields&)>& save,
                 const std::function<void(const Page3DFields&)>& preview);
} // namespace publish
