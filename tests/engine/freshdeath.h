// Deaths in a process started afresh for them: a child forked from the test
// process would run the exit handlers of threads it does not have (the work
// pool's helpers, which earlier tests started) and crash there instead.
#pragma once

#include <gtest/gtest.h>

#include <string>

class FreshProcessDeaths {
public:
    FreshProcessDeaths() : was(GTEST_FLAG_GET(death_test_style)) { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
    ~FreshProcessDeaths() { GTEST_FLAG_SET(death_test_style, was); }
    FreshProcessDeaths(const FreshProcessDeaths&) = delete;
    FreshProcessDeaths& operator=(const FreshProcessDeaths&) = delete;

private:
    std::string was;
};
