// Test entry point of a binary whose tests share testapp(): a scratch home,
// and the application deleted before the process exits.
#include <gtest/gtest.h>

#include "support/guiapp.h"
#include "support/scratchhome.h"

int main(int argc, char** argv)
{
    kvtest::ScratchHome home;
    testing::InitGoogleTest(&argc, argv);
    kvtest::ScratchHomeEachTest::install();
    const int status = RUN_ALL_TESTS();
    delete kvtest::testappslot();
    kvtest::testappslot() = nullptr;
    return status;
}
