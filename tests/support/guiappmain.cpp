// Test entry point of a binary whose tests share testapp(): a scratch home,
// and the application deleted before the process exits.
#include <gtest/gtest.h>

#include "support/guiapp.h"
#include "support/scratchhome.h"

int main(int argc, char** argv)
{
    const bool deathchild = kvtest::deathtestchild(argc, argv);
    kvtest::ScratchHome home(!deathchild);
    testing::InitGoogleTest(&argc, argv);
    if (!deathchild)
        kvtest::ScratchHomeEachTest::install();
    const int status = RUN_ALL_TESTS();
    delete kvtest::testappslot();
    kvtest::testappslot() = nullptr;
    return status;
}
