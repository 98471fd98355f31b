// The whole of a file as text, for tests that compare what the program wrote.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace kvtest {

// A file of no name, gone when closed, as tmpfile() makes but in the
// temporary folder TMPDIR names (tmpfile() takes /tmp whatever it says);
// null when none could be made.
inline FILE* scratchstream()
{
    std::string path = (std::filesystem::temp_directory_path() / "kvstreamXXXXXX").string();
    const int fd = mkstemp(path.data());
    if (fd < 0)
        return nullptr;
    ::unlink(path.c_str());
    FILE* f = fdopen(fd, "w+b");
    if (!f)
        ::close(fd);
    return f;
}

// Empty when the file cannot be read.
inline std::string readtext(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The lines of a text, without their ends.
inline std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::stringstream s(text);
    for (std::string l; std::getline(s, l);)
        out.push_back(l);
    return out;
}

} // namespace kvtest
