#pragma once
// Makes the publishing dialogs the program's: the web-site options and the
// 3-D page dialog.
namespace publish {
void installpublishing();
} // namespace publish
