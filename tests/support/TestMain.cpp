// Test entry point shared by all subsystem test binaries: a QApplication exists for the
// whole run, because widgets and many Qt services need one.
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // Window places, layouts and options that tests save go to a settings folder of the run's
    // own, never into the settings of the user who runs the tests.
    QTemporaryDir settings;
    if (settings.isValid())
        qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // CTest runs a whole suite in one process and counts it as skipped by this line.
    const ::testing::UnitTest &run = *::testing::UnitTest::GetInstance();
    if (run.skipped_test_count() > 0 && run.successful_test_count() == 0 && run.failed_test_count() == 0)
        std::printf("Every test of this run was skipped.\n");
    return result;
}
