// A clustering-instance core with its own object count, a scripted host, a
// scratch folder for data files and the configuration folder.
#pragma once

#include "engine/configfolder.h"
#include "engine/ks3main.h"
#include "engine/rvrandom.h"
#include "model/distance/distance.h"
#include "model/instance/chipcore.h"
#include "support/testhost.h"
#include "support/scratchhome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <unistd.h>

// The whole contents of a file ("" when there is none).
inline std::string slurp(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Whether the texts occur in the text in this order.
inline ::testing::AssertionResult inorder(const std::string& text, std::initializer_list<const char*> parts)
{
    size_t at = 0;
    for (const char* p : parts) {
        const size_t found = text.find(p, at);
        if (found == std::string::npos)
            return ::testing::AssertionFailure() << "\"" << p << "\" missing (in order) from:\n" << text;
        // The next search starts where this match began, not after it, so the parts "ab", "ab" are
        // satisfied by a single "ab".
        at = found;
    }
    return ::testing::AssertionSuccess();
}

struct testchip : chipcore {
    uint32_t NBROBJ = 0;
    void setobjcount(uint32_t n) override { NBROBJ = n; }
    uint32_t objcount() const override { return NBROBJ; }
};

class ModelTest : public ::testing::Test {
protected:
    // Gives the test a configuration folder inside its own scratch folder and clears the globals
    // that steer a read, since a previous test in the same process may have left them set.
    ModelTest()
    {
        dir = kvtest::scratchfolder("kv-model");
        std::filesystem::create_directories(dir);
        setconfigfolder((dir / "config").string());
        paramfilename.clear();
        statoutfilename.clear();
        gspcalling = 0;
        instgmixcorr = instgmixasin = instgmixcost = instgmixfast = clusteringtype = 0;
        noisetype = false;
        classmarker = sum1norm = 0;
        nbrofkmeans = 0;
        nounknownvalues = 0;
        gspnofclasses = 0;
    }
    ~ModelTest() override
    {
        setconfigfolder("");
        // The error_code form does not throw on a file system error, which matters because an
        // exception leaving a destructor ends the program.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    std::string writefile(const std::string& name, const std::string& text)
    {
        const std::string path = (dir / name).string();
        std::filesystem::create_directories((dir / name).parent_path());
        // The temporary stream is closed at the end of this statement, so the text is in the file
        // before the path is returned; an existing file is overwritten.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Parameter file lines for the next read.
    void params(const std::string& lines) { writefile("config/bchipprm.txt", lines); }
    bool logged(const std::string& text) const { return host.log.find(text) != std::string::npos; }
    size_t count(const std::string& text) const
    {
        size_t n = 0;
        // Moving on by one character counts overlapping matches: "aa" occurs twice in "aaa".
        for (size_t p = host.log.find(text); p != std::string::npos; p = host.log.find(text, p + 1))
            ++n;
        return n;
    }
    // With the default empty text, an entry of the right kind is enough.
    bool asked(const std::string& kind, const std::string& text = "") const
    {
        for (const auto& a : host.asked)
            if (a.kind == kind && a.text.find(text) != std::string::npos)
                return true;
        return false;
    }

    // Being a member, it is in place before the constructor body runs and stays until the
    // destructor body has finished.
    ScopedTestHost host;
    std::filesystem::path dir;
};
