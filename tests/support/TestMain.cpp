// Test entry point shared by all subsystem test binaries: a QApplication exists for the
// whole run, because widgets and many Qt services need one.
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>

namespace {

// CTest counts a suite, not its tests: a skip inside a passing suite would go unseen. Each
// process leaves its own counts and skipped names where scripts/test sums them.
void WriteRunResults(const QString &folder)
{
    const ::testing::UnitTest &run = *::testing::UnitTest::GetInstance();
    QDir().mkpath(folder);
    QFile out(QDir(folder).filePath(QStringLiteral("%1-%2.txt")
                                        .arg(QCoreApplication::applicationName())
                                        .arg(QCoreApplication::applicationPid())));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    QByteArray text = "passed " + QByteArray::number(run.successful_test_count()) + "\nfailed " +
                      QByteArray::number(run.failed_test_count()) + "\nskipped " +
                      QByteArray::number(run.skipped_test_count()) + "\n";
    for (int s = 0; s < run.total_test_suite_count(); ++s) {
        const ::testing::TestSuite &suite = *run.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const ::testing::TestInfo &test = *suite.GetTestInfo(t);
            if (test.should_run() && test.result()->Skipped())
                text += "skip " + QByteArray(suite.name()) + "." + test.name() + "\n";
        }
    }
    out.write(text);
}

} // namespace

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
    // CTest lists the tests to register them; a listing runs none, though gtest counts them.
    const QString results = qEnvironmentVariable("ORVENA_TEST_RESULTS_DIR");
    if (!results.isEmpty() && !GTEST_FLAG_GET(list_tests))
        WriteRunResults(results);
    return result;
}
