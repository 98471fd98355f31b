#pragma once
// Makes the publishing dialogs the program's: the web-site options, the 3-D
// page dialog and the cluster window's 3-D publish command.
namespace publish {
void installpublishing();
} // namespace publish
