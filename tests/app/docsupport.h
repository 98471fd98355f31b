// The help pages and the README as the tests read them from the source tree.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kvdocs {

namespace fs = std::filesystem;

inline fs::path sourcedir() { return fs::path(KV_SOURCE_DIR); }
inline fs::path helpdir() { return sourcedir() / "app" / "Help"; }

inline std::string readtext(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every page of the help, as paths relative to the help folder ("Dialogs/PCAWindow.htm"), sorted.
inline std::vector<std::string> helppages()
{
    std::vector<std::string> pages;
    std::error_code error;
    for (fs::recursive_directory_iterator it(helpdir(), error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file() && it->path().extension() == ".htm")
            pages.push_back(it->path().lexically_relative(helpdir()).generic_string());
    std::sort(pages.begin(), pages.end());
    return pages;
}

} // namespace kvdocs
