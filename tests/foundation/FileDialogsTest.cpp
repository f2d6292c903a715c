#include "FileDialogs.h"

#include "SpecialFolders.h"
#include "Tools.h"

#include <QFileDialog>
#include <QLocale>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

TEST(FileDialogs, StartFolderIsTheRememberedOneWhileItExists)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString documents = GetSpecialFolder(CSIDL_PERSONAL);
    EXPECT_EQ(FileDialogStartFolder(dir.path()), dir.path());
    EXPECT_EQ(FileDialogStartFolder(dir.filePath(QStringLiteral("gone"))), documents);
    EXPECT_EQ(FileDialogStartFolder(QString()), documents);
}

// Qt's file model writes its dates in the system locale; the dialog has to show them the German way.
TEST(FileDialogs, DateColumnUsesTheProgramsLocale)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("bild.jpg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QDateTime stamp(QDate(2026, 12, 15), QTime(10, 30));
    ASSERT_TRUE(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    file.close();

    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QFileDialog dialog;
    PrepareFileDialog(dialog, dir.path());
    dialog.setViewMode(QFileDialog::Detail);
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(QDir(dialog.directory()).canonicalPath(), QDir(dir.path()).canonicalPath());

    auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    ASSERT_NE(view, nullptr);
    QAbstractItemModel *model = view->model();
    // The file model lists the folder in a thread of its own.
    EXPECT_TRUE(QTest::qWaitFor([&] { return model->rowCount(view->rootIndex()) == 1; }, 5000));
    const QString shown = model->index(0, 3, view->rootIndex()).data().toString();
    QLocale::setDefault(saved);

    EXPECT_EQ(shown, QStringLiteral("15.12.26 10:30"));
}
