#include "FileDialogs.h"

#include "DialogTestSupport.h"
#include "Prompter.h"
#include "ScopedEnv.h"
#include "Tools.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLocale>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace FileDialogsTest {

// A file of the name and content in the folder; its path.
QString MakeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
}

} // namespace FileDialogsTest

TEST(FileDialogs, StartFolderIsTheRememberedOneWhileItExists)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A home of the test's own: the expectation must not come from the code's own helper, nor
    // from whatever the user running the tests has at home.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("home/Documents")));
    ScopedEnv home("HOME", dir.filePath(QStringLiteral("home")));
    ScopedEnv userDirs("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("home/.config")));
    const QString documents = dir.filePath(QStringLiteral("home/Documents"));
    EXPECT_EQ(FileDialogStartFolder(dir.path()), dir.path());
    EXPECT_EQ(FileDialogStartFolder(dir.filePath(QStringLiteral("gone"))), documents);
    EXPECT_EQ(FileDialogStartFolder(QString()), documents);
}

TEST(FileDialogs, OnAHomeWithoutDocumentsTheStartIsTheHomeFolder)
{
    QTemporaryDir home;
    ScopedEnv homeEnv("HOME", home.path());
    ScopedEnv userDirs("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")));
    EXPECT_EQ(FileDialogStartFolder(QString()), home.path());
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Documents")));
    EXPECT_EQ(FileDialogStartFolder(QString()), home.path() + QStringLiteral("/Documents"));
}

// Qt's file model writes its dates in the system locale; the dialog has to show them the German way.
TEST(FileDialogs, DateColumnUsesTheProgramsLocale)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = FileDialogsTest::MakeFile(dir, QStringLiteral("bild.jpg"), "x");
    QFile file(path);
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

// The detail columns fit what they show: a folder's type name and a date are not cut.
TEST(FileDialogs, TheDetailColumnsAreWideEnoughForWhatTheyShow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Bilder vom Urlaub")));
    FileDialogsTest::MakeFile(dir, QStringLiteral("archiv.fdb"), "x");
    QFileDialog dialog;
    PrepareFileDialog(dialog, dir.path());
    dialog.setViewMode(QFileDialog::Detail);
    dialog.show();
    auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) == 2; }, 5000));
    QCoreApplication::processEvents();
    SaveScreenshot(dialog, QStringLiteral("file-dialog-details.png"));
    const QModelIndex root = view->rootIndex();
    for (int column = 0; column < view->header()->count(); ++column)
        for (int row = 0; row < view->model()->rowCount(root); ++row) {
            const QString text = view->model()->index(row, column, root).data().toString();
            EXPECT_GT(view->header()->sectionSize(column), view->fontMetrics().horizontalAdvance(text))
                << column << " " << text.toStdString();
        }
}

// The Qt prompter's open chooser for one file, driven as a user would: the form name the
// translation keys on, the read-only box only where asked for, and its state in the answer.
TEST(FileDialogs, TheOpenChooserForOneFileGivesTheFileAndItsReadOnlyBox)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = FileDialogsTest::MakeFile(dir, QStringLiteral("archiv.fdb"), QByteArray());
    struct Case
    {
        const char *Name;
        bool ShowReadOnly;
        bool Tick;
        bool Accept;
        ZOpenFileAnswer Expected;
    };
    const Case cases[] = {
        {"ticked", true, true, true, {path, true}},
        {"not ticked", true, false, true, {path, false}},
        {"no box", false, false, true, {path, false}},
        {"cancelled", true, true, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ZOpenFileRequest request;
        request.FormName = QStringLiteral("DlgOpenDataBase");
        request.Filter = QStringLiteral("Alle|*.fdb;*.fbc|Firebird|*.fdb");
        request.StartFolder = dir.path();
        request.ShowReadOnly = c.ShowReadOnly;
        bool hasBox = false;
        QString name, directory;
        QStringList filters;
        WhenShown<QFileDialog>([&](QFileDialog &dialog) {
            name = dialog.objectName();
            directory = dialog.directory().path();
            filters = dialog.nameFilters();
            auto *box = dialog.findChild<QCheckBox *>(QStringLiteral("Chk_ReadOnly"));
            hasBox = box && box->isVisible();
            if (box) {
                box->setChecked(c.Tick);
                SaveScreenshot(dialog, QStringLiteral("open-one-file.png"));
            }
            dialog.selectFile(path);
            if (c.Accept)
                QMetaObject::invokeMethod(&dialog, "accept");
        });
        const ZOpenFileAnswer answer = Prompter().openFile(request);
        EXPECT_EQ(name, QStringLiteral("DlgOpenDataBase"));
        EXPECT_EQ(QDir(directory).canonicalPath(), QDir(dir.path()).canonicalPath());
        EXPECT_EQ(filters, (QStringList{QStringLiteral("Alle (*.fdb *.fbc)"), QStringLiteral("Firebird (*.fdb)")}));
        EXPECT_EQ(hasBox, c.ShowReadOnly);
        EXPECT_EQ(answer.FileName, c.Expected.FileName);
        EXPECT_EQ(answer.ReadOnly, c.Expected.ReadOnly);
    }
}
