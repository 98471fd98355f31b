// Test entry point of every test binary without a main of its own.
#include <gtest/gtest.h>

#include "support/scratchhome.h"

int main(int argc, char** argv)
{
    const bool deathchild = kvtest::deathtestchild(argc, argv);
    kvtest::ScratchHome home(!deathchild);
    testing::InitGoogleTest(&argc, argv);
    if (!deathchild)
        kvtest::ScratchHomeEachTest::install();
    return RUN_ALL_TESTS();
}
