// The shooting data of pictures on a real catalogue with the shipped texts: the camera and lens
// lists, what the dialog shows of several pictures, what OK writes, the film's camera and the
// edit right.
#include "PropertyDialogTestSupport.h"

#include "pictures/Aufnahmetechnik.h"
#include "DialogTestSupport.h"
#include "FormTexts.h"
#include "Language.h"
#include "OrvenaEdit.h"
#include "OrvenaLists.h"
#include "entities/Bild.h"
#include "entities/Film.h"
#include "entities/Stammdaten.h"

#include <QCheckBox>
#include <QTest>

using columndata::tBilder;
using columndata::tFilme;
using columndata::tHardware;
using columndata::tHardwaretypen;

namespace shootingdatatest {

// The five shooting columns of a picture: camera and lens keys, the numbers as stored ("" null).
struct ZShooting
{
    // All five are text, so equality compares spelling: "8" and "8.0" would count as different.
    // Expected values therefore go through Normalised before they meet what Stored read. Exposure
    // is kept as a signed number: "-250" is shown as 1/250, "2" as 2.0 seconds.
    QString Kamera, Objektiv, Brennweite, Blende, Belichtungszeit;
    bool operator==(const ZShooting &) const = default;
};

// GoogleTest uses this to print both sides of a failed comparison. It has to stay in the namespace
// of ZShooting, because argument-dependent lookup finds it there.
std::ostream &operator<<(std::ostream &out, const ZShooting &s)
{
    return out << QStringList{s.Kamera, s.Objektiv, s.Brennweite, s.Blende, s.Belichtungszeit}
                      .join(QLatin1Char('|'))
                      .toStdString();
}

// Stands in for a user's pick. QComboBox does not emit activated when the index is set from code,
// so the signal is emitted by hand for whatever listens to it. The ASSERT needs a void function
// and leaves only this one; the caller runs on after a missing text.
void Choose(TRecordComboBox *combo, const QString &text)
{
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// The texts keep their display order, so comparing the result with a list checks the sorting as
// well as the contents.
QStringList Items(const TRecordComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items.append(combo->itemText(i));
    return items;
}

class ShootingData : public PropertyDialogTest
{
protected:
    void SetUp() override
    {
        // The ASSERT on the open database returns from the base SetUp only. Without the check that
        // follows, the rows below would be added through a null FDb.
        PropertyDialogTest::SetUp();
        if (HasFatalFailure())
            return;
        // The types come first because each piece of hardware stores the key of its type, and the
        // hardware comes before the films because one film stores the key of the Leica.
        const QString cameraType = AddType(QStringLiteral("Kamera"), ZHardwareTyp::TypeCamera);
        const QString lensType = AddType(QStringLiteral("Objektiv"), ZHardwareTyp::TypeLens);
        const QString flashType = AddType(QStringLiteral("Blitz"), 2);
        FNikon = AddHardware(QStringLiteral("Nikon F3"), cameraType);
        FLeica = AddHardware(QStringLiteral("Leica M6"), cameraType);
        FWide = AddHardware(QStringLiteral("Weitwinkel 24"), lensType);
        FTele = AddHardware(QStringLiteral("Tele 200"), lensType);
        // The flash belongs to a third type. It must turn up in neither combo box, which shows
        // that the lists filter by type and don't just take all hardware.
        AddHardware(QStringLiteral("Blitz SB-24"), flashType);
        FPlainFilm = AddCaptionedRow(*FDb, tFilme, QStringLiteral("Film ohne Kamera"));
        FCameraFilm = AddCaptionedRow(*FDb, tFilme, QStringLiteral("Film mit Kamera"), [&](ZDataRecord &r) {
            r.FieldByID(ZFilm::FieldKamera)->LoadStorageText(FLeica);
        });
    }

    QString AddType(const QString &caption, int predefined)
    {
        return AddCaptionedRow(*FDb, tHardwaretypen, caption, [&](ZDataRecord &r) {
            r.FieldByID(ZHardwareTyp::FieldPredefinedTyp)->SetAsInteger(predefined);
        });
    }

    QString AddHardware(const QString &caption, const QString &type)
    {
        return AddCaptionedRow(*FDb, tHardware, caption, [&](ZDataRecord &r) {
            r.FieldByID(ZHardware::FieldHardwareTyp)->LoadStorageText(type);
        });
    }

    // A picture of the film with the shooting data; empty texts leave a column as a new row has it.
    QString AddPicture(const ZShooting &with, const QString &film = QString())
    {
        return AddCaptionedRow(*FDb, tBilder, QStringLiteral("Bild"), [&](ZDataRecord &r) {
            // A picture without a given film goes to the film that has no camera, so the film
            // cannot interfere with the camera a test writes.
            r.FieldByID(ZBild::FieldFilm)->LoadStorageText(film.isEmpty() ? FPlainFilm : film);
            const std::pair<uint32_t, QString> values[] = {{ZBild::FieldKamera, with.Kamera},
                                                           {ZBild::FieldObjektiv, with.Objektiv},
                                                           {ZBild::FieldBrennweite, with.Brennweite},
                                                           {ZBild::FieldBlende, with.Blende},
                                                           {ZBild::FieldBelichtungszeit, with.Belichtungszeit}};
            // Empty text is skipped and the column stays as it was, while "0" is loaded as a real
            // zero. The case with the common zero aperture depends on that difference.
            for (const auto &[id, value] : values)
                if (!value.isEmpty())
                    r.FieldByID(id)->LoadStorageText(value);
        });
    }

    // Reads the row from the table again instead of asking the dialog, so it shows what was really
    // written. The key must belong to an existing picture.
    ZShooting Stored(const QString &key)
    {
        std::unique_ptr<ZDataRecord> r = FDb->GetTable(tBilder)->FindByUkey(key);
        // A null number becomes empty text before it can be read as a value, so an emptied field
        // and a stored 0 stay distinguishable.
        auto number = [&r](uint32_t id) {
            const ZField *field = r->FieldByID(id);
            return field->IsNull() ? QString() : field->AsStorageText();
        };
        return {r->FieldByID(ZBild::FieldKamera)->AsString(), r->FieldByID(ZBild::FieldObjektiv)->AsString(),
                number(ZBild::FieldBrennweite), number(ZBild::FieldBlende), number(ZBild::FieldBelichtungszeit)};
    }

    // The data as the catalogue stores them after a write: numbers in their storage text.
    ZShooting Normalised(const ZShooting &s)
    {
        // Writes the values into a new picture and reads them back, so expected and actual text
        // pass through the same conversion. Each call leaves one more picture in the catalogue, so
        // tests here should not count picture rows.
        const QString key = AddPicture(s);
        return Stored(key);
    }

    void RunShown(const QStringList &keys, const std::function<void(TDlgAufnahmetechnik &)> &act)
    {
        // The checks in act run only if the dialog appears. Without this flag a dialog that never
        // opened would let the test pass with nothing checked.
        bool shown = false;
        // Registered before ExecuteShootingData, because that call runs the modal dialog and the
        // script has to be waiting by then.
        WhenShown<TDlgAufnahmetechnik>([&](TDlgAufnahmetechnik &dialog) {
            shown = true;
            act(dialog);
        });
        ExecuteShootingData(keys);
        EXPECT_TRUE(shown) << "the dialog did not show";
        EXPECT_FALSE(FDb->InTransaction()) << "the dialog's transaction was left open";
    }

    // Same order as the columns in ZShooting.
    static QList<QCheckBox *> Boxes(TDlgAufnahmetechnik &d)
    {
        return {d.Chk_Save_Kamera, d.Chk_Save_Objektiv, d.Chk_Save_Brennweite, d.Chk_Save_Blende,
                d.Chk_Save_Belichtungszeit};
    }

    QString FNikon, FLeica, FWide, FTele, FPlainFilm, FCameraFilm;
};

TEST_F(ShootingData, TheDialogShowsWhatThePicturesShareAndListsCamerasAndLensesApart)
{
    struct Case
    {
        const char *Name;
        QList<ZShooting> Pictures;
        // A value that differs between the pictures is expected as empty text. In the second case
        // the lenses and the focal lengths 50 and 35 differ, so both open empty, while the shared
        // aperture "8" shows as 8.0 and the exposure "2" as 2.0.
        QString Kamera, Objektiv, Brennweite, Blende, Belichtungszeit; // as shown
    };
    const Case cases[] = {
        {"one picture shows each value",
         {{FNikon, FWide, QStringLiteral("24"), QStringLiteral("5.6"), QStringLiteral("-250")}},
         QStringLiteral("Nikon F3"), QStringLiteral("Weitwinkel 24"), QStringLiteral("24"), QStringLiteral("5.6"),
         QStringLiteral("1/250")},
        {"differing focal lengths open empty",
         {{FNikon, FWide, QStringLiteral("50"), QStringLiteral("8"), QStringLiteral("2")},
          {FNikon, FTele, QStringLiteral("35"), QStringLiteral("8"), QStringLiteral("2")}},
         QStringLiteral("Nikon F3"), QString(), QString(), QStringLiteral("8.0"), QStringLiteral("2.0")},
        // 0 means not set for aperture and focal length.
        {"a common zero aperture and focal length are not shown",
         {{QString(), QString(), QStringLiteral("0"), QStringLiteral("0"), QString()},
          {QString(), QString(), QStringLiteral("0"), QStringLiteral("0"), QString()}},
         QString(), QString(), QString(), QString(), QString()},
        {"a long exposure in seconds",
         {{QString(), QString(), QString(), QString(), QStringLiteral("30")}},
         QString(), QString(), QString(), QString(), QStringLiteral("30.0")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        QStringList keys;
        for (const ZShooting &with : c.Pictures)
            keys.append(AddPicture(with));
        RunShown(keys, [&](TDlgAufnahmetechnik &d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Aufnahmetechnik (%1 %2)").arg(keys.size()).arg(keys.size() == 1 ? QStringLiteral("Bild") : QStringLiteral("Bilder")));
            // The Nikon was added first, so this order also shows that the list is sorted by
            // caption.
            EXPECT_EQ(Items(d.Cb_Kamera_), (QStringList{QStringLiteral("Leica M6"), QStringLiteral("Nikon F3")}));
            EXPECT_EQ(Items(d.Cb_Objektiv_), (QStringList{QStringLiteral("Tele 200"), QStringLiteral("Weitwinkel 24")}));
            EXPECT_EQ(d.Cb_Kamera_->currentText(), c.Kamera);
            EXPECT_EQ(d.Cb_Objektiv_->currentText(), c.Objektiv);
            EXPECT_EQ(d.Edit_Brennweite->text(), c.Brennweite);
            EXPECT_EQ(d.Edit_Blende->text(), c.Blende);
            EXPECT_EQ(d.Edit_Belichtungszeit->text(), c.Belichtungszeit);
            // Filling the fields on opening must not count as an edit. A box ticked here would
            // mark its field for writing although the user changed nothing.
            for (QCheckBox *box : Boxes(d))
                EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
            d.Action_Cancel->trigger();
        });
        for (int i = 0; i < keys.size(); ++i)
            EXPECT_EQ(Stored(keys[i]), Normalised(c.Pictures[i])) << "cancelled";
    }
}

TEST_F(ShootingData, OkWritesTheTickedFieldsIntoEveryPicture)
{
    const ZShooting start{FNikon, FWide, QStringLiteral("50"), QStringLiteral("8"), QStringLiteral("-125")};
    struct Case
    {
        const char *Name;
        std::function<void(TDlgAufnahmetechnik &)> Edit;
        // Takes the starting values by copy and returns them changed, so start stays the same for
        // the next case.
        std::function<ZShooting(ZShooting)> Expected;
    };
    const Case cases[] = {
        {"nothing changed writes nothing", [](TDlgAufnahmetechnik &) {}, [](ZShooting s) { return s; }},
        {"another lens and focal length",
         [](TDlgAufnahmetechnik &d) {
             Choose(d.Cb_Objektiv_, QStringLiteral("Tele 200"));
             d.Edit_Brennweite->setText(QStringLiteral("200"));
             EXPECT_FALSE(d.Chk_Save_Blende->isChecked());
         },
         [&](ZShooting s) {
             s.Objektiv = FTele;
             s.Brennweite = QStringLiteral("200");
             return s;
         }},
        {"Delete in the lens writes no lens",
         [](TDlgAufnahmetechnik &d) { QTest::keyClick(d.Cb_Objektiv_, Qt::Key_Delete); },
         [](ZShooting s) {
             // Deleting the lens leaves "-" in the key column, not empty text. Normalised loads
             // that "-" like any other key.
             s.Objektiv = QStringLiteral("-");
             return s;
         }},
        {"a ticked empty aperture empties the field",
         [](TDlgAufnahmetechnik &d) {
             // The field opens with 8.0, so clearing it is a change and ticks its box by itself.
             // The tick is what separates "write empty" from "leave alone", and the column ends up
             // null.
             d.Edit_Blende->setText(QString());
             EXPECT_TRUE(d.Chk_Save_Blende->isChecked());
         },
         [](ZShooting s) {
             s.Blende.clear();
             return s;
         }},
        {"an exposure typed as a fraction",
         [](TDlgAufnahmetechnik &d) { d.Edit_Belichtungszeit->setText(QStringLiteral("1/1000")); },
         [](ZShooting s) {
             // A fraction is stored as its negated denominator: 1/1000 becomes -1000.
             s.Belichtungszeit = QStringLiteral("-1000");
             return s;
         }},
        {"another camera",
         [](TDlgAufnahmetechnik &d) { Choose(d.Cb_Kamera_, QStringLiteral("Leica M6")); },
         [&](ZShooting s) {
             s.Kamera = FLeica;
             return s;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // New pictures for each case, so no case starts from what an earlier one wrote. Two of
        // them show that the write reaches more than the first.
        const QStringList keys{AddPicture(start), AddPicture(start)};
        ZScriptedPrompter prompter;
        // The answer is queued before the dialog runs, because the question comes up while OK is
        // being handled inside the modal loop.
        prompter.AnswerConfirm({mrYes, false, false});
        RunShown(keys, [&](TDlgAufnahmetechnik &d) {
            c.Edit(d);
            d.Action_Okay->trigger();
            EXPECT_FALSE(d.isVisible()) << "OK did not close the dialog";
        });
        // One question covers both pictures, and it is asked even in the case where nothing was
        // changed. The ASSERT protects the access to the first entry below.
        ASSERT_EQ(prompter.Confirmations().size(), 1);
        EXPECT_EQ(prompter.Confirmations()[0].Key, QStringLiteral("PICTURE_SHOOTING_SAVE"));
        // No progress window and no other box.
        EXPECT_TRUE(prompter.Messages().isEmpty()) << prompter.Texts().join(QLatin1Char('|')).toStdString();
        for (const QString &key : keys)
            EXPECT_EQ(Stored(key), Normalised(c.Expected(start)));
    }
}

// The film's camera holds for its pictures: they keep theirs, the others take the new one.
TEST_F(ShootingData, AFilmsCameraKeepsItsPicturesCamera)
{
    // Both pictures hold the Leica, so the dialog opens with it as the common camera. They differ
    // only in whether their film has a camera of its own.
    const QString onCameraFilm = AddPicture({FLeica, QString(), QString(), QString(), QString()}, FCameraFilm);
    const QString onPlainFilm = AddPicture({FLeica, QString(), QString(), QString(), QString()});
    ZScriptedPrompter prompter;
    prompter.AnswerConfirm({mrYes, false, false});
    RunShown({onCameraFilm, onPlainFilm}, [](TDlgAufnahmetechnik &d) {
        EXPECT_EQ(d.Cb_Kamera_->currentText(), QStringLiteral("Leica M6"));
        Choose(d.Cb_Kamera_, QStringLiteral("Nikon F3"));
        Choose(d.Cb_Objektiv_, QStringLiteral("Tele 200"));
        d.Action_Okay->trigger();
    });
    EXPECT_EQ(Stored(onCameraFilm).Kamera, FLeica);
    EXPECT_EQ(Stored(onCameraFilm).Objektiv, FTele) << "the lens is the picture's own";
    EXPECT_EQ(Stored(onPlainFilm).Kamera, FNikon);
}

TEST_F(ShootingData, CancelADeclinedQuestionAndARangeErrorWriteNothing)
{
    struct Case
    {
        const char *Name;
        std::function<void(TDlgAufnahmetechnik &)> Finish;
        QList<ZConfirmAnswer> Confirm;
        bool StaysOpen;
        QString Message;
    };
    const Case cases[] = {
        {"cancel", [](TDlgAufnahmetechnik &d) { d.Action_Cancel->trigger(); }, {}, false, QString()},
        {"the question declined", [](TDlgAufnahmetechnik &d) { d.Action_Okay->trigger(); }, {{mrNo, false, false}},
         true, QString()},
        {"an aperture beyond 92",
         [](TDlgAufnahmetechnik &d) {
             // The value is typed with key events, which need an active window and a focused
             // field. Selecting everything first makes 95 replace the 8.0 shown instead of being
             // added to it.
             d.activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
             d.Edit_Blende->setFocus(Qt::TabFocusReason);
             d.Edit_Blende->selectAll();
             QTest::keyClicks(d.Edit_Blende, QStringLiteral("95"));
             d.Action_Okay->trigger();
         },
         {}, true, QStringLiteral("Der Wert muss zwischen 1.0 und 92.0 liegen.")},
    };
    const ZShooting start{FNikon, FWide, QStringLiteral("50"), QStringLiteral("8"), QStringLiteral("-125")};
    // One picture serves all cases, since each of them must leave it as it was.
    const QString key = AddPicture(start);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ZScriptedPrompter prompter;
        for (const ZConfirmAnswer &answer : c.Confirm)
            prompter.AnswerConfirm(answer);
        RunShown({key}, [&](TDlgAufnahmetechnik &d) {
            // Gives every case a pending change. If anything were written, the stored focal length
            // would be 85 instead of 50.
            d.Edit_Brennweite->setText(QStringLiteral("85"));
            c.Finish(d);
            EXPECT_EQ(d.isVisible(), c.StaysOpen);
        });
        if (!c.Message.isEmpty()) {
            ASSERT_EQ(prompter.Messages().size(), 1);
            EXPECT_EQ(prompter.Messages()[0].Text, c.Message);
            // The range error must stop OK before the question is asked.
            EXPECT_TRUE(prompter.Confirmations().isEmpty());
        }
        EXPECT_EQ(Stored(key), Normalised(start));
    }
}

TEST_F(ShootingData, WithoutTheEditRightTheValuesOnlyShow)
{
    const QString key = AddPicture({FNikon, FWide, QStringLiteral("24"), QStringLiteral("5.6"), QStringLiteral("-250")});
    int fullWidth = 0;
    RunShown({key}, [&](TDlgAufnahmetechnik &d) {
        // Measured while the session still has all rights, as the reference for the narrower
        // read-only dialog. GrantOnly switches those rights off, so this run has to come first.
        fullWidth = d.width();
        const std::pair<QCheckBox *, QWidget *> rows[] = {{d.Chk_Save_Kamera, d.Cb_Kamera_},
                                                          {d.Chk_Save_Blende, d.Edit_Blende},
                                                          {d.Chk_Save_Belichtungszeit, d.Edit_Belichtungszeit}};
        // Box and field centres are mapped into dialog coordinates to make them comparable, with
        // two pixels of tolerance for each row.
        for (const auto &[box, field] : rows)
            EXPECT_NEAR(box->mapTo(&d, box->rect().center()).y(), field->mapTo(&d, field->rect().center()).y(), 2)
                << box->objectName().toStdString();
        SaveScreenshot(d, QStringLiteral("DlgAufnahmetechnik.png"));
        d.Action_Cancel->trigger();
    });
    GrantOnly(QStringLiteral("1000"), true, false, false);
    RunShown({key}, [&](TDlgAufnahmetechnik &d) {
        EXPECT_FALSE(d.Action_Okay->isEnabled());
        EXPECT_FALSE(d.Panel_InputFields->isEnabled());
        EXPECT_FALSE(d.Panel_CheckBoxes->isVisible());
        EXPECT_LT(d.width(), fullWidth);
        // The disabled fields must still be filled: the stored -250 shows as 1/250 here too.
        EXPECT_EQ(d.Edit_Belichtungszeit->text(), QStringLiteral("1/250"));
        SaveScreenshot(d, QStringLiteral("DlgAufnahmetechnik-readonly.png"));
        d.Action_Cancel->trigger();
    });
}

TEST_F(ShootingData, EveryTextTheFormShowsComesFromTheLanguageFile)
{
    ExpectFormTextsOf<TDlgAufnahmetechnik>();
}

} // namespace shootingdatatest
