/*
 * Checks the program path and version helpers against the running test executable itself, so the
 * expected file name is the name of this test binary.
 */
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "ProgramFile.h"

TEST(ProgramFile, FolderHoldsTheRunningExecutable)
{
    const QString folder = ProgramFolder();
    ASSERT_TRUE(folder.endsWith(QLatin1Char('/')));
    EXPECT_TRUE(QFileInfo::exists(folder + QFileInfo(ProgramFilePath()).fileName()));
    EXPECT_EQ(QFileInfo(ProgramFilePath()).fileName(), QStringLiteral("platform_tests"));
}

TEST(ProgramFile, VersionHasFourNumbers)
{
    EXPECT_EQ(ProgramFileVersion().split(QLatin1Char('.')).size(), 4);
}
