// A scratch folder of files for the dataset and database tests, and the
// messages the code under test showed (through a headless host, or a host
// that runs dialogs too).
#pragma once

#include "support/testhost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

template <class Host>
class DbTestT : public ::testing::Test {
protected:
    DbTestT()
    {
        std::string t = (std::filesystem::temp_directory_path() / "kv-datasets-XXXXXX").string();
        if (mkdtemp(t.data()))
            dir = t + "/";
    }
    ~DbTestT() override
    {
        std::error_code ec;
        if (!dir.empty())
            std::filesystem::remove_all(dir, ec);
    }

    // Writes a file under the scratch folder (folders made); its full path.
    std::string put(const std::string& name, const std::string& text = "")
    {
        const std::filesystem::path p = dir + name;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    std::string folder(const std::string& name)
    {
        std::filesystem::create_directories(dir + name);
        return dir + name;
    }
    static std::string slurp(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::vector<std::string> messages() const
    {
        std::vector<std::string> m;
        for (const auto& a : host.asked)
            if (a.kind == "message")
                m.push_back(a.text);
        return m;
    }

    Host host;
    std::string dir;  // ends with '/'
};
using DbTest = DbTestT<ScopedTestHost>;
