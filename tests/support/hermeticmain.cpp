// Test entry point of every test binary without a main of its own.
#include <gtest/gtest.h>

#include "support/scratchhome.h"

int main(int argc, char** argv)
{
    kvtest::ScratchHome home;
    testing::InitGoogleTest(&argc, argv);
    kvtest::ScratchHomeEachTest::install();
    return RUN_ALL_TESTS();
}
