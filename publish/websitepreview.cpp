/*
 * Keeps a writable per-user copy of the shipped preview files. It walks the installed tree,
 * recreates its folders and copies the files that are missing or older, leaving other files alone.
 * A failure gives a message and an empty path, which callers must test.
 */
#include "publish/websitepreview.h"

#include "engine/configfolder.h"
#include "engine/report.h"
#include "engine/shellhost.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace publish {

std::string installedpreview()
{
    return macApp->appfolder + "PreviewHTML/";
}

std::string previewfolder(const std::string& installed)
{
    const std::string config = configfolder();
    if (config.empty() || !makeconfigfolder()) {
        message(0, "Can't create %s", (config + "PreviewHTML/").c_str());
        return {};
    }
    const fs::path to = fs::path(config) / "PreviewHTML";
    std::error_code ec;
    fs::create_directories(to, ec);
    if (ec || !fs::is_directory(to)) {
        message(0, "Can't create %s", (to.string() + "/").c_str());
        return {};
    }
    const fs::path from(installed);
    for (fs::recursive_directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path target = to / fs::relative(it->path(), from, ec);
        if (it->is_directory(ec)) {
            fs::create_directories(target, ec);
            continue;
        }
        // A missing copy is normal, so its error goes into a separate code; in ec it would end the
        // walk.
        std::error_code missing;
        const auto shipped = fs::last_write_time(it->path(), ec);
        const auto copied = fs::last_write_time(target, missing);
        // Copies are stamped with the shipped file's time, so equal times mean nothing has
        // changed.
        if (!missing && copied >= shipped)
            continue;
        // A read-only copy could not be overwritten. The permission is added again afterwards
        // because copying can carry over the shipped file's read-only mode.
        if (!missing)
            fs::permissions(target, fs::perms::owner_write, fs::perm_options::add, ec);
        fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing, ec);
        if (!ec)
            fs::permissions(target, fs::perms::owner_write, fs::perm_options::add, ec);
        if (!ec)
            fs::last_write_time(target, shipped, ec);  // newer shipped files are seen by their time
    }
    if (ec) {
        message(0, "Can't create %s", (to.string() + "/").c_str());
        return {};
    }
    return to.string() + "/";
}

std::string previewfolder() { return previewfolder(installedpreview()); }

} // namespace publish
