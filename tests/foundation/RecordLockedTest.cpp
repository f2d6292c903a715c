/*
 * Exercises the wrappers that take a record's row lock and the box that names the record when the
 * lock is refused. A fake record stands in for the database side, and the fixture builds and loads
 * a language file so that type names and labels have texts. The outcome is then observed at three
 * depths: boxes noted by a scripted prompter, the real modal dialog, and the plain message a
 * simpler prompter gets instead. Where a prompter is used, it is constructed before the lock call.
 */
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "DlgDatensatzGesperrt.h"
#include "Language.h"
#include "LanguageSource.h"
#include "ObjectTypes.h"
#include "ScriptedPrompter.h"

namespace {

// A record whose locks the test grants or refuses, as a server's row locks would.
class FakeLockable final : public ZLockable
{
public:
    FakeLockable(QString code, QString caption) : FCode(std::move(code)), FCaption(std::move(caption)) {}

    ZLockResult LockRowForEdit() override
    {
        // Counted on refusal too, so a test can tell which of the two locks was asked for and how
        // often.
        ++EditCalls;
        return result(GrantEdit);
    }
    ZLockResult LockRowForDelete() override
    {
        ++DeleteCalls;
        return result(GrantDelete);
    }
    QString LockTypeCode() const override { return FCode; }
    QString LockCaption() const override { return FCaption; }

    bool GrantEdit = true;
    bool GrantDelete = true;
    int EditCalls = 0;
    int DeleteCalls = 0;

private:
    // A holder is filled in only on refusal; a granted result keeps the default one.
    static ZLockResult result(bool granted)
    {
        ZLockResult r;
        r.Granted = granted;
        if (!granted)
            r.Holder = {QStringLiteral("0123456789ABCDEF0123456789ABCDEF"), QStringLiteral("MK"), QStringLiteral("ATELIER")};
        return r;
    }
    QString FCode;
    QString FCaption;
};

// The shipped texts, with the picture type's name in front (the object-type texts are not
// part of the shipped file yet).
class RecordLocked : public ::testing::Test
{
protected:
    // An ASSERT that fails here keeps the test body from running, so no test goes on without its
    // texts.
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        TGlobalObjectData picture;
        GetObjectTypeData(QStringLiteral("1000"), picture);
        // The number keys the line built below, so the type must be known and have a text number.
        ASSERT_NE(picture.TypeText, 0);
        QFile source(QStringLiteral(ORVENA_SOURCE_DIR "/resources/orvena.de.txt"));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        // The number is padded with zeros to five digits: a text number of 812 would give
        // "constant,00812,Bild".
        const QByteArray text = QStringLiteral("constant,%1,Bild\n").arg(picture.TypeText, 5, 10, QLatin1Char('0')).toUtf8()
                                + source.readAll();
        QByteArray lng;
        QString error;
        ASSERT_TRUE(BuildLanguageFile(text, lng, error)) << error.toStdString();
        QFile file(FDir.filePath(QStringLiteral("orvena.lng")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lng);
        // Closing flushes the bytes to disk before the loader opens the file by its name.
        file.close();
        ASSERT_TRUE(LoadLanguageFileFrom(file.fileName()));
    }
    // The loaded texts are shared by the whole process and must not reach the next test.
    void TearDown() override { FreeLanguageFile(); }

    QTemporaryDir FDir;
};

// Prompts only by message: what the default of the record-locked box makes of it.
class MessageOnlyPrompter final : public ZPrompter
{
public:
    // Registers itself for its own lifetime. The destructor sets no prompter rather than an
    // earlier one, so two prompters must not be nested.
    MessageOnlyPrompter() { SetPrompter(this); }
    ~MessageOnlyPrompter() override { SetPrompter(nullptr); }
    // Each call overwrites the last, so a test sees the latest message and not a list.
    ZModalResult message(ZMessageKind kind, const QString &text, int buttons) override
    {
        Kind = kind;
        Text = text;
        Buttons = buttons;
        return mrOk;
    }
    // Starts as Information, so a later check for Warning can pass only if message() was called.
    ZMessageKind Kind = ZMessageKind::Information;
    QString Text;
    int Buttons = 0;
};

} // namespace

TEST_F(RecordLocked, WrappersTakeTheirLockAndNameTheRecordWhenRefused)
{
    struct Case
    {
        const char *name;
        bool forDelete;
        bool granted;
    };
    const Case cases[] = {
        // A local database file grants every lock: no box, ever.
        {"edit granted", false, true},
        {"edit refused", false, false},
        {"delete granted", true, true},
        {"delete refused", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZScriptedPrompter prompter;
        FakeLockable picture(QStringLiteral("1000"), QStringLiteral("Sonnenuntergang am Meer"));
        // Both flags are set alike, so the result alone could not show a wrapper taking the wrong
        // lock; the two counters do.
        picture.GrantEdit = picture.GrantDelete = c.granted;
        const bool locked = c.forDelete ? TryLockForDelete(picture) : TryLockForEdit(picture);
        EXPECT_EQ(locked, c.granted);
        EXPECT_EQ(picture.EditCalls, c.forDelete ? 0 : 1);
        EXPECT_EQ(picture.DeleteCalls, c.forDelete ? 1 : 0);
        if (c.granted) {
            EXPECT_TRUE(prompter.RecordLockedBoxes().isEmpty());
        } else {
            // Fatal, because the next checks index the first box.
            ASSERT_EQ(prompter.RecordLockedBoxes().size(), 1);
            EXPECT_EQ(prompter.RecordLockedBoxes()[0].TypeName, QStringLiteral("Bild"));
            EXPECT_EQ(prompter.RecordLockedBoxes()[0].Caption, QStringLiteral("Sonnenuntergang am Meer"));
        }
        // The box has its own way to the prompter and must not come as a plain message as well.
        EXPECT_TRUE(prompter.Messages().isEmpty());
    }
}

// A type code without a name leaves the type empty but keeps the caption. ShowRecordLocked() has
// no record to name, so both stay empty.
TEST_F(RecordLocked, UnknownTypeAndShowRecordLockedLeaveLabelsEmpty)
{
    ZScriptedPrompter prompter;
    FakeLockable odd(QStringLiteral("9999"), QStringLiteral("Etwas"));
    odd.GrantEdit = false;
    EXPECT_FALSE(TryLockForEdit(odd));
    ShowRecordLocked();
    ASSERT_EQ(prompter.RecordLockedBoxes().size(), 2);
    EXPECT_EQ(prompter.RecordLockedBoxes()[0].TypeName, QString());
    EXPECT_EQ(prompter.RecordLockedBoxes()[0].Caption, QStringLiteral("Etwas"));
    EXPECT_EQ(prompter.RecordLockedBoxes()[1].TypeName, QString());
    EXPECT_EQ(prompter.RecordLockedBoxes()[1].Caption, QString());
}

TEST_F(RecordLocked, TheRealBoxShowsTypeAndDesignation)
{
    bool shown = false;
    // The lock call below blocks in the box's own event loop. The timer is queued first and fires
    // inside that loop, where the box is the active modal widget.
    QTimer::singleShot(0, [&shown] {
        auto *box = qobject_cast<TDlgDatensatzGesperrt *>(QApplication::activeModalWidget());
        if (!box) {
            ADD_FAILURE() << "no box shown";
            return;
        }
        shown = true;
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Datensatz gesperrt"));
        EXPECT_TRUE(box->Label1->text().startsWith(QStringLiteral("Dieser Datensatz wird gerade")));
        EXPECT_EQ(box->Lbl_Objekttyp->text(), QStringLiteral("Objekttyp:"));
        EXPECT_EQ(box->Lbl_Caption->text(), QStringLiteral("Bezeichnung:"));
        EXPECT_EQ(box->Lbl_Objekttyp_->text(), QStringLiteral("Bild"));
        EXPECT_EQ(box->Lbl_Caption_->text(), QStringLiteral("Sonnenuntergang am Meer"));
        EXPECT_FALSE(box->Image1->pixmap().isNull());
        EXPECT_EQ(box->Btn_Abbrechen->text(), QStringLiteral("Abbrechen"));
        // Ends the modal loop; without the click the lock call below would never return.
        box->Btn_Abbrechen->click();
    });
    FakeLockable picture(QStringLiteral("1000"), QStringLiteral("Sonnenuntergang am Meer"));
    picture.GrantEdit = false;
    EXPECT_FALSE(TryLockForEdit(picture));
    // Proves the checks above ran before the call came back.
    EXPECT_TRUE(shown);
}

TEST_F(RecordLocked, APrompterWithoutTheBoxShowsItsTextsAsWarning)
{
    MessageOnlyPrompter prompter;
    FakeLockable picture(QStringLiteral("1000"), QStringLiteral("Leuchtturm"));
    picture.GrantDelete = false;
    EXPECT_FALSE(TryLockForDelete(picture));
    EXPECT_EQ(prompter.Kind, ZMessageKind::Warning);
    EXPECT_EQ(prompter.Buttons, mbOK);
    EXPECT_TRUE(prompter.Text.startsWith(GetFormText(QStringLiteral("DlgDatensatzGesperrt"), QStringLiteral("Label1"))));
    EXPECT_TRUE(prompter.Text.contains(QStringLiteral("Objekttyp: Bild")));
    EXPECT_TRUE(prompter.Text.contains(QStringLiteral("Bezeichnung: Leuchtturm")));

    // With no record the text is the bare label, without the type and designation lines.
    ShowRecordLocked();
    EXPECT_EQ(prompter.Text, GetFormText(QStringLiteral("DlgDatensatzGesperrt"), QStringLiteral("Label1")));
}
