#pragma once
// The preview folder: the program's own PreviewHTML/ may be read-only, so
// previews go to a per-user copy in the configuration folder, made on first
// use and refreshed file by file when the shipped files are newer.
#include <string>

namespace publish {

// The installed folder: "PreviewHTML/" beside the program.
std::string installedpreview();
// The per-user copy of installed (ending with '/'), brought up to date;
// empty after a message when it cannot be made.
std::string previewfolder(const std::string& installed);
std::string previewfolder();

} // namespace publish
