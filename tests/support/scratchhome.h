// A fresh, empty home, configuration and data folder for one test process, so no test reads or writes
// the user's own settings and each passes when run alone. Removed when the process ends.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#ifdef QT_CORE_LIB
#include <QSettings>
#endif

namespace kvtest {

// Qt keeps the settings folder it first saw (the file chooser writes its
// state there): it follows the home of the test that runs, else a repeated
// test would make that folder again after its home was removed.
inline void followconfigfolder()
{
#ifdef QT_CORE_LIB
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, config);
#endif
}

// A new empty folder "<prefix>-XXXXXX" in the temporary folder, for a test to
// remove as a whole; empty when none could be made. Never named after the test:
// a parameterised test's name holds '/', which would make two folders of it.
inline std::filesystem::path scratchfolder(const std::string& prefix)
{
    std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (mkdtemp(tmpl.data()) == nullptr)
        return {};
    return tmpl;
}

// Whether this process is one gtest started again to run a death test in: it
// keeps the home of the test that started it, which removes that home (a
// home of its own would outlive its death).
inline bool deathtestchild(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]).starts_with("--gtest_internal_run_death_test"))
            return true;
    return false;
}

struct ScratchHome {
    std::string path;
    // None when `make` is false.
    explicit ScratchHome(bool make = true)
    {
        if (!make)
            return;
        std::string tmpl = (std::filesystem::temp_directory_path() / "kvtest-home-XXXXXX").string();
        if (mkdtemp(tmpl.data()) == nullptr) return;
        path = tmpl;
        const std::string config = path + "/.config";
        std::error_code ec;
        std::filesystem::create_directories(config, ec);
        setenv("HOME", path.c_str(), 1);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        // The project database's default root lies in the data folder.
        setenv("XDG_DATA_HOME", (path + "/.local/share").c_str(), 1);
        // Nor the user's runtime folder (the running program's socket); without
        // one Qt would make its own in the temporary folder and leave it there.
        const std::string runtime = path + "/run";
        std::filesystem::create_directories(runtime, ec);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all, ec);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        // Nor the user's proxy: the tests set their own.
        for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            unsetenv(name);
        followconfigfolder();
    }
    ~ScratchHome()
    {
        if (path.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    ScratchHome(const ScratchHome&) = delete;
    ScratchHome& operator=(const ScratchHome&) = delete;
};

// The tests of a suite share a process (tests/support/discover.cmake): each still starts with a fresh
// home of its own, and the process's own is back once it ends.
class ScratchHomeEachTest : public testing::EmptyTestEventListener {
public:
    // Installs one for the whole run; gtest owns it.
    static void install() { testing::UnitTest::GetInstance()->listeners().Append(new ScratchHomeEachTest); }

private:
    static constexpr const char* kNames[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"};
    void OnTestStart(const testing::TestInfo&) override
    {
        for (size_t i = 0; i < std::size(kNames); ++i) {
            const char* value = getenv(kNames[i]);
            saved[i] = value ? std::optional<std::string>(value) : std::nullopt;
        }
        home = std::make_unique<ScratchHome>();
    }
    void OnTestEnd(const testing::TestInfo&) override
    {
        home.reset();
        for (size_t i = 0; i < std::size(kNames); ++i) {
            if (saved[i])
                setenv(kNames[i], saved[i]->c_str(), 1);
            else
                unsetenv(kNames[i]);
        }
        followconfigfolder();
    }
    std::unique_ptr<ScratchHome> home;
    std::optional<std::string> saved[std::size(kNames)];
};

}  // namespace kvtest
