// Test entry point of a binary that drives Qt widgets: a scratch home, then
// one Qt application on the stack, so that Qt's own statics outlive it.
#include <gtest/gtest.h>

#include <QApplication>

#include "support/scratchhome.h"

int main(int argc, char** argv)
{
    const bool deathchild = kvtest::deathtestchild(argc, argv);
    kvtest::ScratchHome home(!deathchild);
    // Headless unless a platform is asked for (test discovery runs without one).
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (!deathchild)
        kvtest::ScratchHomeEachTest::install();
    return RUN_ALL_TESTS();
}
