#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "BilddateienUmbenennen.h"
#include "ScriptedPrompter.h"
#include "ShellOps.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

namespace {

void Touch(const QDir &dir, const QString &name, const QByteArray &content = {})
{
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content.isEmpty() ? name.toUtf8() : content);
}

QString ContentOf(const QDir &dir, const QString &name)
{
    QFile f(dir.filePath(name));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
}

QStringList Names(const QDir &dir)
{
    return dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QList<ZRenumberEntry> Entries(const QStringList &names)
{
    QList<ZRenumberEntry> entries;
    for (const QString &n : names)
        entries.append({n, QString()});
    return entries;
}

} // namespace

TEST(Renumbering, TheNameTable)
{
    const struct
    {
        const char *name;
        const char *prefix;
        qint64 counter;
        int digits;
        const char *suffix;
        const char *file;
        const char *expected;
    } cases[] = {
        {"the example", "Urlaub_", 7, 3, "", "IMG_4711.JPG", "Urlaub_007.jpg"},
        {"a suffix", "", 12, 2, "_b", "x.Tif", "12_b.tif"},
        {"a counter wider than the digits", "p", 1000, 3, "", "a.jpg", "p1000.jpg"},
        {"no extension", "n", 5, 1, "", "README", "n5"},
        {"ten digits", "", 1, 10, "", "a.png", "0000000001.png"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BuildRenumberName(QString::fromUtf8(c.prefix), c.counter, c.digits, QString::fromUtf8(c.suffix),
                                    QString::fromUtf8(c.file)),
                  QString::fromUtf8(c.expected))
            << c.name;
}

TEST(Renumbering, DefaultDigitsCountTheLastNumber)
{
    const struct
    {
        int count;
        qint64 start;
        qint64 interval;
        int digits;
    } cases[] = {{30, 1, 1, 2}, {5, 1, 2, 2}, {9, 1, 1, 1}, {10, 1, 1, 2}, {0, 1, 1, 1}, {3, 998, 1, 4},
                 {2, 100000000, 100000000, 9}};
    for (const auto &c : cases)
        EXPECT_EQ(DefaultRenumberDigits(c.count, c.start, c.interval), c.digits)
            << c.count << " files from " << c.start << " by " << c.interval;
}

TEST(Renumbering, NamesAreBuiltInListOrderAndUnsafeOnesRefused)
{
    QList<ZRenumberEntry> entries = Entries({QStringLiteral("a.JPG"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")});
    QString error;
    ASSERT_TRUE(BuildRenumberNames(entries, QStringLiteral("x"), QString(), 1, 2, 2, error));
    EXPECT_EQ(entries[0].NewName, QStringLiteral("x01.jpg"));
    EXPECT_EQ(entries[1].NewName, QStringLiteral("x03.jpg"));
    EXPECT_EQ(entries[2].NewName, QStringLiteral("x05.jpg"));

    // An interval of 0 would give all files one name; a separator or ".." would leave the folder.
    const struct
    {
        const char *name;
        const char *prefix;
        const char *suffix;
        qint64 interval;
    } refused[] = {{"interval 0", "x", "", 0}, {"slash", "../up/", "", 1}, {"backslash", "a\\b", "", 1},
                   {"dots in the suffix", "", "..", 1}};
    for (const auto &r : refused) {
        QList<ZRenumberEntry> before = Entries({QStringLiteral("a.jpg")});
        QString message;
        EXPECT_FALSE(BuildRenumberNames(before, QString::fromUtf8(r.prefix), QString::fromUtf8(r.suffix), 1, r.interval,
                                        2, message))
            << r.name;
        EXPECT_TRUE(before[0].NewName.isEmpty()) << r.name;
    }
}

TEST(Renumbering, ListingFollowsTheMasks)
{
    QTemporaryDir tmp;
    QDir dir(tmp.path());
    for (const char *n : {"b.JPG", "a.jpeg", ".hidden.jpg", "c.png", "notes.txt"})
        Touch(dir, QString::fromLatin1(n));
    dir.mkdir(QStringLiteral("folder.jpg"));
    EXPECT_EQ(ListRenumberFiles(dir.path(), QStringLiteral("*.jpg;*.jpeg;")),
              (QStringList{QStringLiteral(".hidden.jpg"), QStringLiteral("a.jpeg"), QStringLiteral("b.JPG")}));
    EXPECT_EQ(ListRenumberFiles(dir.path(), QStringLiteral("*.*;")).size(), 5);
}

// Thirty files get 01 to 30; names of the list handed round among its files (the second file's
// new name is the third file's old one) go through, because every file first leaves its name.
TEST(Renumbering, RenamesGoThroughTemporaryNamesAndNeverReplace)
{
    QTemporaryDir tmp;
    QDir dir(tmp.path());
    // 02.jpg and 03.jpg are listed files whose names other listed files are to get.
    const QStringList names = {QStringLiteral("01.jpg"), QStringLiteral("02.jpg"), QStringLiteral("03.jpg"),
                               QStringLiteral("04.jpg")};
    for (const QString &n : names)
        Touch(dir, n);
    QList<ZRenumberEntry> entries = Entries(names);
    QString error;
    // 01 -> 02, 02 -> 03, 03 -> 04, 04 -> 05.
    ASSERT_TRUE(BuildRenumberNames(entries, QString(), QString(), 2, 1, 2, error));
    EXPECT_TRUE(RenumberFiles(dir.path(), entries).isEmpty());
    EXPECT_EQ(Names(dir), (QStringList{QStringLiteral("02.jpg"), QStringLiteral("03.jpg"), QStringLiteral("04.jpg"),
                                       QStringLiteral("05.jpg")}));
    EXPECT_EQ(ContentOf(dir, QStringLiteral("05.jpg")), QStringLiteral("04.jpg"));
    EXPECT_EQ(ContentOf(dir, QStringLiteral("02.jpg")), QStringLiteral("01.jpg"));
}

// A new name held by a file outside the list is not replaced: that file keeps its content and
// the listed file its old name; a file held back that way holds back the one wanting its name.
TEST(Renumbering, ACollisionWithAFileOutsideTheListKeepsBoth)
{
    QTemporaryDir tmp;
    QDir dir(tmp.path());
    Touch(dir, QStringLiteral("a.jpg"));
    Touch(dir, QStringLiteral("b.jpg"));
    Touch(dir, QStringLiteral("c.jpg"));
    Touch(dir, QStringLiteral("p2.jpg"), "outside the list");
    QList<ZRenumberEntry> entries = {{QStringLiteral("a.jpg"), QStringLiteral("p1.jpg")},
                                     {QStringLiteral("b.jpg"), QStringLiteral("p2.jpg")},
                                     {QStringLiteral("c.jpg"), QStringLiteral("b.jpg")}};
    const QStringList failed = RenumberFiles(dir.path(), entries);
    EXPECT_EQ(failed, (QStringList{QStringLiteral("b.jpg"), QStringLiteral("c.jpg")}));
    EXPECT_EQ(ContentOf(dir, QStringLiteral("p1.jpg")), QStringLiteral("a.jpg"));
    EXPECT_EQ(ContentOf(dir, QStringLiteral("p2.jpg")), QStringLiteral("outside the list"));
    EXPECT_EQ(ContentOf(dir, QStringLiteral("b.jpg")), QStringLiteral("b.jpg"));
    EXPECT_EQ(ContentOf(dir, QStringLiteral("c.jpg")), QStringLiteral("c.jpg"));
    EXPECT_EQ(Names(dir).size(), 4);
}

// A rename failing at any point of either phase: every file is still there under its old or its
// new name with its own content, and no temporary name is left.
TEST(Renumbering, AFailingRenameAtEachStepLosesNoFile)
{
    const QStringList names = {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")};
    // Two phases of three renames each, and the way back.
    for (int failing = 1; failing <= 6; ++failing) {
        QTemporaryDir tmp;
        QDir dir(tmp.path());
        for (const QString &n : names)
            Touch(dir, n);
        QList<ZRenumberEntry> entries = {{names[0], QStringLiteral("b.jpg")},
                                         {names[1], QStringLiteral("c.jpg")},
                                         {names[2], QStringLiteral("d.jpg")}};
        int calls = 0;
        const QStringList failed = RenumberFiles(dir.path(), entries, [&](const QString &from, const QString &to) {
            return ++calls != failing && ShellRename(from, to).Ok();
        });
        EXPECT_FALSE(failed.isEmpty()) << "failing rename " << failing;
        QStringList contents;
        for (const QString &n : Names(dir)) {
            // A file under neither of its names stands beside its old name and is reported.
            if (!QStringList{"a.jpg", "b.jpg", "c.jpg", "d.jpg"}.contains(n)) {
                EXPECT_TRUE(failed.contains(n)) << "failing rename " << failing << ": " << n.toStdString();
                EXPECT_TRUE(n.startsWith(ContentOf(dir, n) + QStringLiteral(".renumber-"))) << n.toStdString();
            }
            contents.append(ContentOf(dir, n));
        }
        contents.sort();
        EXPECT_EQ(contents, names) << "failing rename " << failing;
    }
}

// The dialog's road: the folder's pictures of the chosen type are listed, the default digits
// follow their count, the names are built and, after the question, given.
TEST(Renumbering, TheDialogListsBuildsAndRenames)
{
    QTemporaryDir tmp;
    QDir dir(tmp.path());
    for (int i = 0; i < 12; ++i)
        Touch(dir, QStringLiteral("IMG_%1.JPG").arg(i + 100));
    Touch(dir, QStringLiteral("notes.txt"));
    TDlgBilddateienUmbenennen dialog;
    dialog.FillFileTypes();
    // The first entry holds every picture format's masks.
    dialog.Cb_FileTypes->setCurrentIndex(0);
    dialog.SetFolder(dir.path());
    ASSERT_EQ(dialog.Entries().size(), 12);
    EXPECT_EQ(dialog.Edit_Stellen->value(), 2);
    dialog.Edit_Praefix->setText(QStringLiteral("Urlaub_"));
    dialog.Action_NamenBildenExecute();
    EXPECT_EQ(dialog.Entries()[0].NewName, QStringLiteral("Urlaub_01.jpg"));
    {
        ZScriptedPrompter prompter({mrNo});
        dialog.Action_UmbenennenExecute();
    }
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("IMG_100.JPG"))));
    {
        ZScriptedPrompter prompter({mrYes});
        dialog.Action_UmbenennenExecute();
    }
    EXPECT_EQ(ContentOf(dir, QStringLiteral("Urlaub_12.jpg")), QStringLiteral("IMG_111.JPG"));
    EXPECT_EQ(Names(dir).size(), 13);
    // Listed again afterwards: the new names, nothing built yet.
    EXPECT_EQ(dialog.Entries()[0].FileName, QStringLiteral("Urlaub_01.jpg"));
    EXPECT_TRUE(dialog.Entries()[0].NewName.isEmpty());
}
