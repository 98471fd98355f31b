// Outside programs started with an argument list, awaited in the wait
// window (offscreen) or started detached.
#include "platform/externalprogram.h"
#include "support/guiapp.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Whether a process of the group still lives (zombies waiting to be reaped do not).
bool groupalive(long group)
{
    for (const auto& e : fs::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.empty() || name[0] < '0' || name[0] > '9')
            continue;
        std::ifstream in(e.path() / "stat");
        std::string line;
        std::getline(in, line);
        const size_t close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(line.substr(close + 1));
        char state = 0;
        long parent = 0, pgrp = 0;
        if (rest >> state >> parent >> pgrp && pgrp == group && state != 'Z' && state != 'X')
            return true;
    }
    return false;
}

class ExternalProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        testapp();
        // Blanks, quotes and shell syntax in the folder's name: they must never matter.
        folder = maketempdir("kvprog") + "a b'\"; & | $(touch pwned) `x` >c/";
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(fs::path(folder).parent_path().parent_path()); }
    std::string script(const std::string& name, const std::string& body)
    {
        const std::string path = folder + name;
        std::ofstream(path) << "#!/bin/sh\n" << body;
        fs::permissions(path, fs::perms::owner_all);
        return path;
    }
    static std::string slurp(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Runs the program in the folder and presses the wait window's Stop once
    // it has written `ready` there (its traps set), from inside the wait;
    // `pressed`: the moment it did.
    kvp::ProgramOutcome runandstop(const std::string& program, std::chrono::steady_clock::time_point& pressed)
    {
        kvp::ProgramLaunch l;
        l.program = program;
        l.folder = folder;
        l.output = folder + "out.txt";
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [this, &poll, &pressed] {
            if (!fs::exists(folder + "ready"))
                return;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == "externalprogramwait" && w->isVisible())
                    if (auto* stop = w->findChild<QPushButton*>("stopButton")) {
                        EXPECT_EQ(stop->text(), "Stop");
                        poll.stop();
                        pressed = std::chrono::steady_clock::now();
                        stop->click();
                    }
        });
        poll.start();
        return kvp::runProgramAndWait(l, "Waiting");
    }
    // A sleep as long as a test waits for anything: a program still in it was never stopped.
    static std::string sleepforever() { return "sleep " + std::to_string(kvtest::kEventWaitSeconds); }
    std::string folder;
};

TEST_F(ExternalProgram, ArgumentsStreamsAndFolderAsGiven)
{
    kvp::ProgramLaunch l;
    l.program = script("run me", "for a in \"$@\"; do echo \"[$a]\"; done\ntr a-z A-Z\npwd\necho local > rel.txt\n");
    l.arguments = {"-x", "a b", "'q'", "\"d\"", ";", "&", "|", ">", "$HOME", "$(touch pwned)", "`touch pwned`", ""};
    l.folder = folder;
    std::ofstream(folder + "in.txt") << "abc\n";
    l.input = folder + "in.txt";
    l.output = folder + "out.txt";
    const kvp::ProgramOutcome o = kvp::runProgramAndWait(l, "test");
    EXPECT_EQ(o.how, kvp::ProgramOutcome::How::ended);
    EXPECT_EQ(o.status, 0);
    std::string expected;
    for (const std::string& a : l.arguments)
        expected += "[" + a + "]\n";
    expected += "ABC\n" + fs::canonical(folder).string() + "\n";
    EXPECT_EQ(slurp(folder + "out.txt"), expected);
    // A relative name lands in the working folder; nothing ran the arguments.
    EXPECT_EQ(slurp(folder + "rel.txt"), "local\n");
    for (const auto& e : fs::recursive_directory_iterator(fs::path(folder).parent_path().parent_path()))
        EXPECT_NE(e.path().filename(), "pwned") << e.path();
    EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(ExternalProgram, StatusErrorsAndMissingPrograms)
{
    kvp::ProgramLaunch l;
    l.program = script("fail", "i=0\nwhile [ $i -lt 300 ]; do echo \"noise $i\" >&2; i=$((i+1)); done\n"
                               "echo 'the last line' >&2\nexit 3\n");
    l.folder = folder;
    l.output = folder + "out.txt";
    kvp::ProgramOutcome o = kvp::runProgramAndWait(l, "test");
    EXPECT_EQ(o.how, kvp::ProgramOutcome::How::ended);
    EXPECT_EQ(o.status, 3);
    EXPECT_LE(o.errortail.size(), 2048u);
    EXPECT_EQ(o.errortail.substr(o.errortail.size() - 13), "the last line");
    EXPECT_EQ(o.errortail.find("noise 0\n"), std::string::npos);

    l.program = folder + "no such program";
    o = kvp::runProgramAndWait(l, "test");
    EXPECT_EQ(o.how, kvp::ProgramOutcome::How::notstarted);
    std::string why;
    EXPECT_FALSE(kvp::startProgramDetached(l, why));
    EXPECT_FALSE(why.empty());

    l.program = script("crash", "kill -SEGV $$\n");
    o = kvp::runProgramAndWait(l, "test");
    EXPECT_EQ(o.how, kvp::ProgramOutcome::How::crashed);
}

// The wait window's button ends the program and all it started, at once:
// each of them is sent SIGTERM.
TEST_F(ExternalProgram, TheStopButtonEndsTheWholeGroup)
{
    std::chrono::steady_clock::time_point pressed{};
    const kvp::ProgramOutcome o = runandstop(
        script("slow", "trap 'echo > term.main; exit 0' TERM\n"
                       "sh -c 'trap \"echo > term.child; exit 0\" TERM; echo > ready; " + sleepforever() + " & wait' &\n" +
                           sleepforever() + " & wait $!\necho done\n"),
        pressed);
    EXPECT_NE(pressed, std::chrono::steady_clock::time_point{}) << "Stop was pressed";
    EXPECT_EQ(o.how, kvp::ProgramOutcome::How::stopped);
    EXPECT_TRUE(fs::exists(folder + "term.main"));
    EXPECT_TRUE(fs::exists(folder + "term.child")) << "what it started";
    ASSERT_GT(o.processgroup, 0);
    EXPECT_FALSE(groupalive(o.processgroup));
    EXPECT_EQ(slurp(folder + "out.txt"), "");
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == "externalprogramwait") {
            EXPECT_FALSE(w->isVisible());
        }
    }
}

// What the program starts as it ends on SIGTERM, deaf to it, is gone too
// when Stop returns: killed after the grace, and waited for.
TEST_F(ExternalProgram, WhatItStartsAsItStopsIsEndedAndWaitedFor)
{
    script("linger", "trap '' TERM\necho > late\n" + sleepforever() + "\n");
    std::chrono::steady_clock::time_point pressed{};
    const kvp::ProgramOutcome o =
        runandstop(script("cleanup", "trap './linger & while [ ! -e late ]; do sleep 0.01; done; exit 0' TERM\n"
                                     "echo > ready\n" + sleepforever() + " & wait $!\n"),
                   pressed);
    ASSERT_NE(pressed, std::chrono::steady_clock::time_point{}) << "Stop was pressed";
    EXPECT_EQ(o.how, kvp::ProgramOutcome::How::stopped);
    EXPECT_FALSE(groupalive(o.processgroup));
}

// A program that ignores SIGTERM is killed two seconds later.
TEST_F(ExternalProgram, AStubbornProgramIsKilled)
{
    std::chrono::steady_clock::time_point pressed{};
    const kvp::ProgramOutcome o =
        runandstop(script("stubborn", "trap '' TERM\necho > ready\n" + sleepforever() + "\necho > survived\n"), pressed);
    const auto ended = std::chrono::steady_clock::now();
    ASSERT_NE(pressed, std::chrono::steady_clock::time_point{}) << "Stop was pressed";
    EXPECT_EQ(o.how, kvp::ProgramOutcome::How::stopped);
    // The grace is counted from after the press, on the same clock: a bound the wait keeps.
    EXPECT_GE(ended - pressed, std::chrono::seconds(2)) << "killed before its grace";
    EXPECT_FALSE(fs::exists(folder + "survived"));
    EXPECT_FALSE(groupalive(o.processgroup));
}

TEST_F(ExternalProgram, DetachedProgramsRunOnTheirOwn)
{
    kvp::ProgramLaunch l;
    l.program = script("bg", "cat > got.txt\n");
    l.arguments = {"$(touch pwned)"};
    l.folder = folder;
    std::ofstream(folder + "in.txt") << "input\n";
    l.input = folder + "in.txt";
    std::string why;
    ASSERT_TRUE(kvp::startProgramDetached(l, why)) << why;
    EXPECT_TRUE(kvtest::waitforevent([&] { return slurp(folder + "got.txt") == "input\n"; },
                                     [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }))
        << slurp(folder + "got.txt");
    EXPECT_FALSE(fs::exists(folder + "pwned"));
}

} // namespace
