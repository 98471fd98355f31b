/*
 * Follows one shipped folder through its copy in the configuration folder: the first call copies
 * it, a later call refreshes files that have become newer and keeps pages written beside them, and
 * a call that can't make the folder returns an empty path after one message. The steps share the
 * same folders and build on each other, so their order matters.
 */
#include "publish/websitepreview.h"

#include "engine/configfolder.h"
#include "support/testhost.h"
#include "support/textfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {


} // namespace

TEST(PreviewFolder, CopiedOnFirstUseAndRefreshedWhenNewer)
{
    ScopedTestHost host;
    const fs::path root = fs::temp_directory_path() / ("kvpreview-" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path shipped = root / "app" / "PreviewHTML";
    fs::create_directories(shipped / "Java Classes" / "KSJava3DViewer");
    std::ofstream(shipped / "Java Classes" / "KSJava3DViewer" / "viewer3d.js") << "one";
    std::ofstream(shipped / "Images.txt") << "x";
    fs::permissions(shipped / "Images.txt", fs::perms::owner_read, fs::perm_options::replace);
    setconfigfolder((root / "config").string() + "/");

    const std::string copy = publish::previewfolder(shipped.string() + "/");
    ASSERT_EQ(copy, (root / "config" / "PreviewHTML").string() + "/");
    EXPECT_EQ(kvtest::readtext(copy + "Java Classes/KSJava3DViewer/viewer3d.js"), "one");

    // A newer shipped file replaces the copy, a read-only one too.
    std::ofstream(shipped / "Java Classes" / "KSJava3DViewer" / "viewer3d.js") << "two";
    // An hour ahead makes the files newer than the copy even where file times are coarse.
    const auto later = fs::file_time_type::clock::now() + std::chrono::hours(1);
    fs::last_write_time(shipped / "Java Classes" / "KSJava3DViewer" / "viewer3d.js", later);
    fs::last_write_time(shipped / "Images.txt", later);
    EXPECT_EQ(publish::previewfolder(shipped.string() + "/"), copy);
    EXPECT_EQ(kvtest::readtext(copy + "Java Classes/KSJava3DViewer/viewer3d.js"), "two");
    EXPECT_TRUE(host.asked.empty());

    // Pages written there stay.
    std::ofstream(copy + "temphtml0.htm") << "page";
    EXPECT_EQ(publish::previewfolder(shipped.string() + "/"), copy);
    EXPECT_TRUE(fs::exists(copy + "temphtml0.htm"));

    // The configuration folder cannot be made.
    std::ofstream(root / "blocked") << "x";
    setconfigfolder((root / "blocked" / "config").string() + "/");
    EXPECT_EQ(publish::previewfolder(shipped.string() + "/"), "");
    ASSERT_EQ(host.asked.size(), 1u);
    EXPECT_EQ(host.asked[0].text.rfind("Can't create ", 0), 0u);
    // The setting outlives the test, so it is reset before its folder is removed.
    setconfigfolder("");
    fs::remove_all(root);
}
