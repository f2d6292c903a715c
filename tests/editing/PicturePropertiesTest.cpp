// The picture properties dialog on a real catalogue: one picture and several merged into one
// form, what OK writes by the save boxes, the copyright a film holds, the edit right, and the
// error boxes of invalid entries.
#include "PropertyDialogTestSupport.h"

#include "pictures/BildEigenschaften.h"
#include "DialogTestSupport.h"
#include "FormTexts.h"
#include "Language.h"
#include "OrvenaEdit.h"
#include "OrvenaLists.h"
#include "QtPrinters.h"
#include "entities/Bild.h"

#include <QAction>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>

using columndata::tBilder;
using columndata::tFilme;
using columndata::tUserdata;

namespace picturepropertiestest {

// Sets a column by its name, for fields the tests do not reach by an ID. The variant lets one
// helper take numbers, texts and keys. A wrong name fails with that name, but only this helper is
// left; the caller's row is still added.
void SetColumn(ZDataRecord &r, const char *column, const QVariant &value)
{
    ZField *field = r.Fields().FieldByName(QString::fromLatin1(column));
    ASSERT_NE(field, nullptr) << column;
    field->SetAsVariant(value);
}

// The texts come in list order, so comparing them checks the sorting as well as the entries.
QStringList ComboTexts(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts.append(combo->itemText(i));
    return texts;
}

// The boxes stand in the order of the columns read by Stored. A new save box belongs here too, or
// the tests that expect no ticked box would overlook it.
QList<QCheckBox *> SaveBoxes(TDlgBildEigenschaften &dialog)
{
    return {dialog.Chk_Save_Caption,   dialog.Chk_Save_CaptionExport, dialog.Chk_Save_Qualitaet,
            dialog.Chk_Save_MakeDate,  dialog.Chk_Save_MakeTime,      dialog.Chk_Save_Copyright,
            dialog.Chk_Save_Gruppe,    dialog.Chk_Save_LangText,      dialog.Chk_Save_SortOrder1,
            dialog.Chk_Save_SortOrder2, dialog.Chk_Save_SortOrder3};
}

// Returns object names rather than a count, so that a failure says which boxes were ticked.
QStringList TickedBoxes(TDlgBildEigenschaften &dialog)
{
    QStringList ticked;
    for (QCheckBox *box : SaveBoxes(dialog))
        if (box->isChecked())
            ticked.append(box->objectName());
    return ticked;
}

// Adds films, persons, qualities and pictures, runs the dialog on chosen pictures and reads the
// rows back, so that a test can compare them before and after.
class PictureProperties : public PropertyDialogTest
{
protected:
    void SetUp() override
    {
        PropertyDialogTest::SetUp();
        FFilm = AddFilm(QString());
    }

    // A film, with a copyright holder when the key is given.
    QString AddFilm(const QString &copyright)
    {
        return AddCaptionedRow(*FDb, tFilme, QStringLiteral("Film"), [&](ZDataRecord &r) {
            // The column is left alone for an empty key, so the film keeps what a new row has
            // there.
            if (!copyright.isEmpty())
                SetColumn(r, "copyright", copyright);
        });
    }

    // An empty film key stands for FFilm. The fill function is optional and runs after the film is
    // set, so it sees a picture that already belongs to a film.
    QString AddPicture(const QString &caption, const std::function<void(ZDataRecord &)> &fill = {}, QString film = {})
    {
        // The film is handed over as a record and not as a key. It has to live until
        // AddCaptionedRow returns, since the callback refers to it.
        std::unique_ptr<ZDataRecord> filmRecord = FDb->GetTable(tFilme)->FindByUkey(film.isEmpty() ? FFilm : film);
        return AddCaptionedRow(*FDb, tBilder, caption, [&](ZDataRecord &r) {
            r.FieldByID(ZBild::FieldFilm)->SetAsDataRecord(filmRecord.get());
            // Calling an empty std::function would throw, hence the test.
            if (fill)
                fill(r);
        });
    }

    QString AddPerson(const QString &name, bool forCopyright, const QString &copyrightText = {})
    {
        return AddCaptionedRow(*FDb, tPersonen, name, [&](ZDataRecord &r) {
            SetColumn(r, "forcopyright", forCopyright ? 1 : 0);
            SetColumn(r, "copyright", copyrightText);
        });
    }

    // The level gives the place in the dialog's list, the lowest first.
    QString AddQuality(const QString &caption, int level)
    {
        return AddCaptionedRow(*FDb, tQualitaeten, caption, [&](ZDataRecord &r) { SetColumn(r, "stufe", level); });
    }

    std::unique_ptr<ZBild> Read(const QString &key)
    {
        std::unique_ptr<ZDataRecord> record = FDb->GetTable(tBilder)->FindByUkey(key);
        // The typed pointer takes over the ownership: release lets go of the record so that it is
        // not freed twice.
        return std::unique_ptr<ZBild>(dynamic_cast<ZBild *>(record.release()));
    }

    // The columns the dialog edits as their stored texts, the description by its lines.
    QStringList Stored(const QString &key)
    {
        // Builds one entry per column in the form "caption=Alpen". Two rows, or one row before and
        // after a save, can then be compared as lists, and a failure names the column.
        std::unique_ptr<ZBild> picture = Read(key);
        QStringList values;
        for (const char *column : {"caption", "captionexport", "qualitaet", "makedate", "maketime", "copyright", "gruppe",
                                   "langtext", "sortorder1", "sortorder2", "sortorder3"}) {
            ZField *field = picture->Fields().FieldByName(QString::fromLatin1(column));
            const QString text = qstrcmp(column, "langtext") == 0 ? field->AsStrings().join(QLatin1Char('\n'))
                                                                  : field->AsStorageText();
            // The name with its equals sign is also what the test of the ticked fields searches
            // for, so the form must not change in one place alone.
            values.append(QString::fromLatin1(column) + QLatin1Char('=') + text);
        }
        return values;
    }

    // A snapshot of several pictures by key, taken before the dialog runs and compared with the
    // rows afterwards.
    QMap<QString, QStringList> Stored(const QStringList &keys)
    {
        QMap<QString, QStringList> rows;
        for (const QString &key : keys)
            rows.insert(key, Stored(key));
        return rows;
    }

    // Runs the entry routine with the action on the dialog once it shows; shown tells whether it did.
    bool Run(const QStringList &keys, const std::function<void(TDlgBildEigenschaften &)> &act, bool *shown = nullptr)
    {
        // The script has to exist before the entry routine is called, since the dialog opens and
        // ends within that call.
        ZModalScript<TDlgBildEigenschaften> script(act);
        // True after a confirmed OK. Cancel gives false, and so do keys without a picture, which
        // is why shown is reported separately.
        const bool result = ExecutePictureProperties(keys);
        if (shown)
            *shown = script.Fired();
        // However the dialog ended, its transaction must be closed before a test reads the rows.
        EXPECT_FALSE(FDb->InTransaction());
        return result;
    }

    QString FFilm;
};

TEST_F(PictureProperties, OnePictureShowsEveryValueWithItsBoxesUntickedAndItsUserFields)
{
    // Defines a field of the user's own. Its number 901 returns in three places: the field ID 901,
    // the column user901 and the edit named UD901.
    std::unique_ptr<ZDataRecord> definition = FDb->GetTable(tUserdata)->CreateRecord();
    definition->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
    SetColumn(*definition, "caption", QStringLiteral("Archivnummer"));
    SetColumn(*definition, "nummer", 901);
    SetColumn(*definition, "objekt", QStringLiteral("1000"));
    SetColumn(*definition, "datatyp", 0);
    SetColumn(*definition, "groesse", 20);
    // Row, column and definition are in place before the picture is added, because the picture
    // fills field 901 while it is being created.
    definition->InsertRecord();
    FDb->AddUserColumn(*definition);
    FDb->AddUserDataDef(*definition);

    // The levels are added as 2, 1, 3, so the expected list Beste, Gut, Mittel cannot be the order
    // of adding.
    const QString good = AddQuality(QStringLiteral("Gut"), 2);
    AddQuality(QStringLiteral("Beste"), 1);
    AddQuality(QStringLiteral("Mittel"), 3);
    const QString owner = AddPerson(QStringLiteral("Anna Berg"), true, QStringLiteral("Berg, Anna"));
    AddPerson(QStringLiteral("Carl Dorn"), true);
    AddPerson(QStringLiteral("Nicht Gelistet"), false);
    const QString key = AddPicture(QStringLiteral("Gipfel"), [&](ZDataRecord &r) {
        r.FieldByID(ZBild::FieldCaptionExport)->SetAsString(QStringLiteral("Gipfel im Nebel"));
        r.FieldByID(ZBild::FieldQualitaet)->SetAsString(good);
        r.FieldByID(ZBild::FieldMakeDate)->SetAsDate(QDate(2019, 7, 14));
        r.FieldByID(ZBild::FieldMakeTime)->SetAsTime(QTime(14, 30, 5));
        r.FieldByID(ZBild::FieldCopyright)->SetAsString(owner);
        r.FieldByID(ZBild::FieldGruppe)->SetAsString(QStringLiteral("berge"));
        r.FieldByID(ZBild::FieldLangText)->SetAsStrings({QStringLiteral("Erste Zeile"), QStringLiteral("Zweite Zeile")});
        r.FieldByID(ZBild::FieldSortOrder1)->SetAsInteger(5);
        // The second sort key is left out on purpose. It stays 0, which the form shows as an empty
        // edit.
        r.FieldByID(ZBild::FieldSortOrder3)->SetAsInteger(7);
        r.FieldByID(901)->SetAsString(QStringLiteral("A-17"));
    });
    // Taken before the dialog opens, as the measure for the columns that must not change.
    const QStringList before = Stored(key);

    ZScriptedPrompter prompter;
    prompter.AnswerConfirm({mrYes, false, false});
    const bool accepted = Run({key}, [&](TDlgBildEigenschaften &dialog) {
        // A single picture uses text 8519 for the noun; the title for several uses text 62.
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Eigenschaften (1 %1)").arg(GetLangText(8519)));
        EXPECT_EQ(dialog.Edit_Caption->text(), QStringLiteral("Gipfel"));
        EXPECT_EQ(dialog.Edit_CaptionExport->text(), QStringLiteral("Gipfel im Nebel"));
        // By level, not by name.
        EXPECT_EQ(ComboTexts(dialog.Cb_Qualitaet_),
                  (QStringList{QStringLiteral("Beste"), QStringLiteral("Gut"), QStringLiteral("Mittel")}));
        EXPECT_EQ(dialog.Cb_Qualitaet_->currentText(), QStringLiteral("Gut"));
        EXPECT_EQ(dialog.Edit_MakeDate->GetDate(), QDate(2019, 7, 14));
        EXPECT_EQ(dialog.Edit_MakeTime->GetValue(), QTime(14, 30, 5));
        // The holders marked for copyright, by the text they sign with.
        EXPECT_EQ(ComboTexts(dialog.Cb_Copyright_), (QStringList{QStringLiteral("Berg, Anna"), QStringLiteral("Carl Dorn")}));
        EXPECT_EQ(dialog.Cb_Copyright_->currentText(), QStringLiteral("Berg, Anna"));
        EXPECT_EQ(dialog.Edit_Gruppe->text(), QStringLiteral("berge"));
        EXPECT_EQ(dialog.Memo_LangText->toPlainText(), QStringLiteral("Erste Zeile\nZweite Zeile"));
        EXPECT_EQ(dialog.Edit_SortOrder1->text(), QStringLiteral("5"));
        EXPECT_TRUE(dialog.Edit_SortOrder2->text().isEmpty()) << "a sort key of 0 is not shown";
        EXPECT_EQ(dialog.Edit_SortOrder3->text(), QStringLiteral("7"));
        EXPECT_TRUE(TickedBoxes(dialog).isEmpty()) << TickedBoxes(dialog).join(QLatin1Char(' ')).toStdString();
        // The sheet shows because a user field is defined; the test with three pictures has none
        // and expects it hidden.
        EXPECT_TRUE(dialog.PageControl->isTabVisible(dialog.PageControl->indexOf(dialog.Sheet_Benutzerdaten)));
        // The edit is not a member of the form, so it is looked up by name among the children of
        // the sheet.
        auto *number = dialog.Sheet_Benutzerdaten->findChild<TBDBStringEdit *>(QStringLiteral("UD901"));
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->text(), QStringLiteral("A-17"));
        SaveScreenshot(dialog, QStringLiteral("DlgBildEigenschaften-one.png"));
        // A sheet has to be the current one to appear in the picture taken of the dialog.
        dialog.PageControl->setCurrentWidget(dialog.Sheet_Sorting);
        SaveScreenshot(dialog, QStringLiteral("DlgBildEigenschaften-sorting.png"));
        dialog.PageControl->setCurrentWidget(dialog.Sheet_Benutzerdaten);
        SaveScreenshot(dialog, QStringLiteral("DlgBildEigenschaften-userdata.png"));
        // None of the save boxes belongs to this field: the changed text is enough to have it
        // written.
        number->setText(QStringLiteral("A-18"));
        dialog.Action_OkayExecute();
    });
    EXPECT_TRUE(accepted);
    // No box ticked: only the user-defined field is written.
    EXPECT_EQ(Stored(key), before);
    EXPECT_EQ(Column(tBilder, key, QStringLiteral("user901")), QStringLiteral("A-18"));
    ASSERT_EQ(prompter.Confirmations().size(), 1);
    EXPECT_EQ(prompter.Confirmations()[0].Key, QStringLiteral("PICTURE_PROPERTIES_SAVE"));
    // Takes back AddUserDataDef while the definition still exists; the record goes away at the end
    // of the test.
    FDb->RemoveUserDataDef(*definition);
}

TEST_F(PictureProperties, SeveralPicturesShowOnlyWhatTheyAllShare)
{
    const QString good = AddQuality(QStringLiteral("Gut"), 1);
    const QString sameForAll = QStringLiteral("gleich");
    QStringList keys;
    // The pictures agree in title, quality, group and second sort key. They differ in export
    // caption, in the time, 10:00, 10:01 and 10:02, and in the third sort key, 1, 2 and 3. The
    // description departs only in the last picture, so comparing the first two would not be
    // enough.
    for (int i = 0; i < 3; ++i)
        keys.append(AddPicture(QStringLiteral("Alpen"), [&](ZDataRecord &r) {
            r.FieldByID(ZBild::FieldCaptionExport)->SetAsString(QStringLiteral("Export %1").arg(i));
            r.FieldByID(ZBild::FieldQualitaet)->SetAsString(good);
            r.FieldByID(ZBild::FieldMakeTime)->SetAsTime(QTime(10, i, 0));
            r.FieldByID(ZBild::FieldGruppe)->SetAsString(sameForAll);
            r.FieldByID(ZBild::FieldLangText)->SetAsStrings({i == 2 ? QStringLiteral("anders") : QStringLiteral("Text")});
            r.FieldByID(ZBild::FieldSortOrder2)->SetAsInteger(4);
            r.FieldByID(ZBild::FieldSortOrder3)->SetAsInteger(i + 1);
        }));
    const QMap<QString, QStringList> before = Stored(keys);

    ZScriptedPrompter prompter;
    prompter.AnswerConfirm({mrYes, false, false});
    const bool accepted = Run(keys, [&](TDlgBildEigenschaften &dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Eigenschaften (3 %1)").arg(GetLangText(62)));
        struct Shown
        {
            const char *Name;
            QString Text;
            QString Expected;
        };
        // An empty field has two reasons that look alike on the form: the pictures share an empty
        // value, or their values differ. Both kinds are listed, and the save boxes are what keeps
        // OK from writing the empty text over differing values.
        const Shown shown[] = {
            {"shared caption", dialog.Edit_Caption->text(), QStringLiteral("Alpen")},
            {"differing export caption", dialog.Edit_CaptionExport->text(), QString()},
            {"shared quality", dialog.Cb_Qualitaet_->currentText(), QStringLiteral("Gut")},
            {"shared empty date", dialog.Edit_MakeDate->text(), QString()},
            {"differing time", dialog.Edit_MakeTime->text(), QString()},
            {"shared empty copyright", dialog.Cb_Copyright_->currentText(), QString()},
            {"shared group", dialog.Edit_Gruppe->text(), sameForAll},
            {"differing description", dialog.Memo_LangText->toPlainText(), QString()},
            {"shared sort key 0", dialog.Edit_SortOrder1->text(), QString()},
            {"shared sort key", dialog.Edit_SortOrder2->text(), QStringLiteral("4")},
            {"differing sort key", dialog.Edit_SortOrder3->text(), QString()},
        };
        for (const Shown &s : shown)
            EXPECT_EQ(s.Text, s.Expected) << s.Name;
        EXPECT_TRUE(TickedBoxes(dialog).isEmpty()) << TickedBoxes(dialog).join(QLatin1Char(' ')).toStdString();
        // No user field is defined in this test, so the sheet has nothing to show.
        EXPECT_FALSE(dialog.PageControl->isTabVisible(dialog.PageControl->indexOf(dialog.Sheet_Benutzerdaten)));
        SaveScreenshot(dialog, QStringLiteral("DlgBildEigenschaften-three.png"));
        dialog.Action_OkayExecute();
    });
    EXPECT_TRUE(accepted);
    // The fields with differing values opened empty. Had OK written them, the export captions,
    // times and descriptions would now be gone.
    for (const QString &key : keys)
        EXPECT_EQ(Stored(key), before.value(key)) << "OK without a ticked box writes nothing";
}

TEST_F(PictureProperties, OkWritesTheTickedFieldsIntoEveryPicture)
{
    const QString good = AddQuality(QStringLiteral("Gut"), 1);
    const QString best = AddQuality(QStringLiteral("Beste"), 2);
    const QString person = AddPerson(QStringLiteral("Anna Berg"), true);
    // Each case changes one column and names it; the expected row is derived from the snapshot, so
    // the other columns are checked as well.
    struct Case
    {
        const char *Name;
        std::function<void(TDlgBildEigenschaften &)> Act;
        QString Column;
        QString Expected; // in every picture
    };
    // The expected values are storage texts, not what the form shows: 4 March 2021 is 20210304,
    // half a minute past 8:15 is 081530, and an empty date is 00000000. A cleared quality is "-",
    // an empty sort key 0, and a group typed as "Urlaub" is stored in small letters.
    const Case cases[] = {
        {"typing a title", [](TDlgBildEigenschaften &d) { QTest::keyClicks(d.Edit_Caption, QStringLiteral("Neu")); },
         QStringLiteral("caption"), QStringLiteral("Neu")},
        // The titles differ, so the field opens empty; its box alone writes the empty text.
        {"ticking the empty differing title", [](TDlgBildEigenschaften &d) { d.Chk_Save_Caption->setChecked(true); },
         QStringLiteral("caption"), QString()},
        {"Delete in the quality", [](TDlgBildEigenschaften &d) {
             // The box takes the focus first, as it would when a user presses the key in it.
             d.Cb_Qualitaet_->setFocus();
             QTest::keyClick(d.Cb_Qualitaet_, Qt::Key_Delete);
         },
         QStringLiteral("qualitaet"), QStringLiteral("-")},
        {"another quality", [&](TDlgBildEigenschaften &d) { SelectComboKey(d.Cb_Qualitaet_, best); },
         QStringLiteral("qualitaet"), best},
        {"a copyright holder", [&](TDlgBildEigenschaften &d) { SelectComboKey(d.Cb_Copyright_, person); },
         QStringLiteral("copyright"), person},
        {"a date", [](TDlgBildEigenschaften &d) { d.Edit_MakeDate->SetValue(QDate(2021, 3, 4)); },
         QStringLiteral("makedate"), QStringLiteral("20210304")},
        {"the date's box on an empty date", [](TDlgBildEigenschaften &d) { d.Chk_Save_MakeDate->setChecked(true); },
         QStringLiteral("makedate"), QStringLiteral("00000000")},
        {"a time", [](TDlgBildEigenschaften &d) { d.Edit_MakeTime->SetValue(QTime(8, 15, 30)); },
         QStringLiteral("maketime"), QStringLiteral("081530")},
        {"a group", [](TDlgBildEigenschaften &d) { QTest::keyClicks(d.Edit_Gruppe, QStringLiteral("Urlaub")); },
         QStringLiteral("gruppe"), QStringLiteral("urlaub")},
        {"a description of two lines", [](TDlgBildEigenschaften &d) { d.Memo_LangText->setPlainText(QStringLiteral("eins\nzwei")); },
         QStringLiteral("langtext"), QStringLiteral("eins\nzwei")},
        {"a sort key", [](TDlgBildEigenschaften &d) { d.Edit_SortOrder2->SetValue(42); },
         QStringLiteral("sortorder2"), QStringLiteral("42")},
        {"the sort key's box on an empty edit", [](TDlgBildEigenschaften &d) { d.Chk_Save_SortOrder1->setChecked(true); },
         QStringLiteral("sortorder1"), QStringLiteral("0")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        QStringList keys;
        // The second picture has another title, and dates and first sort keys run from 2000 to
        // 2002 and from 1 to 3. Those fields open empty, so ticking their boxes must overwrite
        // three different values. The quality is shared and opens filled.
        for (int i = 0; i < 3; ++i)
            keys.append(AddPicture(i == 1 ? QStringLiteral("Meer") : QStringLiteral("Alpen"), [&](ZDataRecord &r) {
                r.FieldByID(ZBild::FieldQualitaet)->SetAsString(good);
                r.FieldByID(ZBild::FieldMakeDate)->SetAsDate(QDate(2000 + i, 1, 1));
                r.FieldByID(ZBild::FieldSortOrder1)->SetAsInteger(i + 1);
            }));
        const QMap<QString, QStringList> before = Stored(keys);
        ZScriptedPrompter prompter;
        // Queued before the dialog runs, as OK asks its question from inside that call.
        prompter.AnswerConfirm({mrYes, false, false});
        const bool accepted = Run(keys, [&](TDlgBildEigenschaften &dialog) {
            // Qt gives the keyboard focus only within the active window, and some of the cases set
            // the focus and press keys.
            QApplication::setActiveWindow(&dialog);
            c.Act(dialog);
            dialog.Action_OkayExecute();
        });
        EXPECT_TRUE(accepted);
        for (const QString &key : keys) {
            QStringList expected = before.value(key);
            // Replaces the one entry of the changed column. The equals sign is needed in the
            // search: "caption" alone would also match the entry of captionexport.
            for (QString &value : expected)
                if (value.startsWith(c.Column + QLatin1Char('=')))
                    value = c.Column + QLatin1Char('=') + c.Expected;
            EXPECT_EQ(Stored(key), expected);
        }
    }
}

TEST_F(PictureProperties, APictureOnAFilmWithACopyrightHolderKeepsItsOwn)
{
    const QString filmHolder = AddPerson(QStringLiteral("Film Halter"), false);
    const QString own = AddPerson(QStringLiteral("Eigene"), true);
    const QString chosen = AddPerson(QStringLiteral("Neue Halterin"), true);
    const QString heldFilm = AddFilm(filmHolder);
    // The picture has a holder of its own, but the film's holder comes before it.
    const QString onHeldFilm = AddPicture(QStringLiteral("a"), [&](ZDataRecord &r) {
        r.FieldByID(ZBild::FieldCopyright)->SetAsString(own);
    }, heldFilm);
    // The same own holder on the film without one, so here it is in force. The two pictures
    // therefore agree in the column and still differ in what the dialog shows.
    const QString onFreeFilm = AddPicture(QStringLiteral("b"), [&](ZDataRecord &r) {
        r.FieldByID(ZBild::FieldCopyright)->SetAsString(own);
    });

    // The holder in force shows, listed although not marked for copyright.
    ZScriptedPrompter prompter;
    Run({onHeldFilm}, [&](TDlgBildEigenschaften &dialog) {
        EXPECT_EQ(dialog.Cb_Copyright_->currentText(), QStringLiteral("Film Halter"));
        EXPECT_EQ(ComboTexts(dialog.Cb_Copyright_).size(), 3);
        dialog.Action_CancelExecute();
    });

    prompter.AnswerConfirm({mrYes, false, false});
    const bool accepted = Run({onHeldFilm, onFreeFilm}, [&](TDlgBildEigenschaften &dialog) {
        // Film Halter holds for the first picture and Eigene for the second, so no entry is
        // selected although both rows store Eigene.
        EXPECT_EQ(dialog.Cb_Copyright_->currentIndex(), -1) << "the holders in force differ";
        SelectComboKey(dialog.Cb_Copyright_, chosen);
        EXPECT_TRUE(dialog.Chk_Save_Copyright->isChecked());
        dialog.Action_OkayExecute();
    });
    EXPECT_TRUE(accepted);
    // The new holder goes only into the picture whose film has none. The other keeps its own
    // entry, which would count again if the film lost its holder.
    EXPECT_EQ(Column(tBilder, onHeldFilm, QStringLiteral("copyright")), own);
    EXPECT_EQ(Column(tBilder, onFreeFilm, QStringLiteral("copyright")), chosen);
}

TEST_F(PictureProperties, WithoutTheEditRightTheValuesOnlyShow)
{
    const QString key = AddPicture(QStringLiteral("Alpen"));
    // Measured while the save boxes are still there, for the comparison with the narrower form
    // below.
    int widthWithRight = 0;
    Run({key}, [&](TDlgBildEigenschaften &dialog) {
        widthWithRight = dialog.width();
        dialog.Action_CancelExecute();
    });
    // Has to follow the first run, which needs the edit right.
    GrantOnly(QStringLiteral("1000"), true, false, false);
    bool shown = false;
    const bool result = Run({key}, [&](TDlgBildEigenschaften &dialog) {
        EXPECT_EQ(dialog.Edit_Caption->text(), QStringLiteral("Alpen"));
        EXPECT_FALSE(dialog.Action_Okay->isEnabled());
        EXPECT_FALSE(dialog.Panel_InputFields1->isEnabled());
        EXPECT_FALSE(dialog.Panel_InputFields2->isEnabled());
        EXPECT_FALSE(dialog.Panel_CheckBoxes1->isVisible());
        EXPECT_FALSE(dialog.Panel_CheckBoxes2->isVisibleTo(&dialog));
        EXPECT_LT(dialog.width(), widthWithRight);
        SaveScreenshot(dialog, QStringLiteral("DlgBildEigenschaften-readonly.png"));
        // A program can set the text of a disabled edit. This leaves a changed title on the form,
        // so an OK that got through would be seen in the row.
        dialog.Edit_Caption->setText(QStringLiteral("Neu"));
        // Qt ignores the trigger of a disabled action, so the dialog must still be open
        // afterwards.
        dialog.Action_Okay->trigger();
        EXPECT_TRUE(dialog.isVisible());
        dialog.Action_CancelExecute();
    }, &shown);
    // Tells a dialog that showed and saved nothing from one that did not show, since Run returns
    // false for both.
    EXPECT_TRUE(shown);
    EXPECT_FALSE(result);
    EXPECT_EQ(Column(tBilder, key, QStringLiteral("caption")), QStringLiteral("Alpen"));
}

TEST_F(PictureProperties, CancelWritesNothing)
{
    const QString key = AddPicture(QStringLiteral("Alpen"));
    ZScriptedPrompter prompter;
    const bool result = Run({key}, [](TDlgBildEigenschaften &dialog) {
        QTest::keyClicks(dialog.Edit_Caption, QStringLiteral("Neu"));
        // The typed title has ticked its box, so there was something to write and Cancel is what
        // prevented it.
        EXPECT_TRUE(dialog.Chk_Save_Caption->isChecked());
        dialog.Action_Cancel->trigger();
    });
    EXPECT_FALSE(result);
    // Cancel closes without asking, even with a changed field.
    EXPECT_TRUE(prompter.Confirmations().isEmpty());
    EXPECT_EQ(Column(tBilder, key, QStringLiteral("caption")), QStringLiteral("Alpen"));
}

TEST_F(PictureProperties, AnInvalidEntryIsReportedAndKeepsOkFromWriting)
{
    const QString key = AddPicture(QStringLiteral("Alpen"));
    struct Case
    {
        const char *Name;
        // The edits are of different classes. The lambdas name the common base as their return
        // type, so that one loop can treat them alike.
        std::function<TBDBEdit *(TDlgBildEigenschaften &)> Edit;
        QString Typed;
        QString Message;
    };
    // The expected messages carry the typed text or the limits. For the sort key these are 1 and
    // 99999998: a typed 0 is refused, although an empty edit is stored as 0.
    const Case cases[] = {
        {"date", [](TDlgBildEigenschaften &d) -> TBDBEdit * { return d.Edit_MakeDate; }, QStringLiteral("99.99.9999"),
         FormatLangText(121, {QStringLiteral("99.99.9999")})},
        {"time", [](TDlgBildEigenschaften &d) -> TBDBEdit * { return d.Edit_MakeTime; }, QStringLiteral("99:99:99"),
         FormatLangText(122, {QStringLiteral("99:99:99")})},
        {"sort key below its range", [](TDlgBildEigenschaften &d) -> TBDBEdit * { return d.Edit_SortOrder1; },
         QStringLiteral("0"), FormatLangText(288, {QStringLiteral("1"), QStringLiteral("99999998")})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ZScriptedPrompter prompter;
        bool stayed = false;
        Run({key}, [&](TDlgBildEigenschaften &dialog) {
            QApplication::setActiveWindow(&dialog);
            // A valid change beside the invalid entry. The row keeps "Alpen" only if the error
            // stops the whole save.
            dialog.Edit_Caption->setText(QStringLiteral("Neu"));
            TBDBEdit *edit = c.Edit(dialog);
            // A widget on a hidden sheet cannot take the focus, so its sheet is brought to the
            // front first. The sheet is found as the grandparent of the edit, which holds as long
            // as one panel lies between them.
            dialog.PageControl->setCurrentWidget(edit->parentWidget()->parentWidget());
            edit->setFocus();
            // Without the focus the rest would test something else, so the action ends here. It
            // leaves the lambda only, and stayed then remains false.
            ASSERT_EQ(QApplication::focusWidget(), edit);
            edit->setText(c.Typed);
            dialog.Action_OkayExecute();
            // Recorded before Cancel. The dialog must be open and the focus still in the faulty
            // edit, so that the user can correct it at once.
            stayed = dialog.isVisible() && QApplication::focusWidget() == edit;
            dialog.Action_CancelExecute();
        });
        EXPECT_TRUE(stayed);
        // The whole list is compared: one message and no second one, neither from OK nor from the
        // Cancel that follows with the bad text still in the edit.
        EXPECT_EQ(prompter.Texts(), QStringList{c.Message});
        EXPECT_TRUE(prompter.Confirmations().isEmpty());
        EXPECT_EQ(Column(tBilder, key, QStringLiteral("caption")), QStringLiteral("Alpen"));
    }
}

TEST_F(PictureProperties, EnterMakesANewLineInTheDescriptionAndConfirmsElsewhere)
{
    const QString key = AddPicture(QStringLiteral("Alpen"));
    Run({key}, [](TDlgBildEigenschaften &dialog) {
        QApplication::setActiveWindow(&dialog);
        // Remembered before the description gets the focus, since that takes the keys away from
        // the action.
        const QList<QKeySequence> enter = dialog.Action_Okay->shortcuts();
        ASSERT_FALSE(enter.isEmpty());
        dialog.Memo_LangText->setFocus();
        // With the shortcuts in place, Return would confirm the dialog instead of reaching the
        // description.
        EXPECT_TRUE(dialog.Action_Okay->shortcuts().isEmpty());
        QTest::keyClicks(dialog.Memo_LangText, QStringLiteral("a"));
        QTest::keyClick(dialog.Memo_LangText, Qt::Key_Return);
        QTest::keyClicks(dialog.Memo_LangText, QStringLiteral("b"));
        EXPECT_EQ(dialog.Memo_LangText->toPlainText(), QStringLiteral("a\nb"));
        // Leaving the description has to bring back the very same keys, or Enter would no longer
        // confirm.
        dialog.Edit_Caption->setFocus();
        EXPECT_EQ(dialog.Action_Okay->shortcuts(), enter);
        // The description holds at most 1900 characters.
        dialog.Memo_LangText->setPlainText(QString(2000, QLatin1Char('x')));
        // The limit applies to a text set as a whole, not just to typing: of 2000 characters the
        // first check must find 1900 left.
        EXPECT_EQ(dialog.Memo_LangText->toPlainText().size(), 1900);
        dialog.Action_CancelExecute();
    });
}

TEST_F(PictureProperties, NoPictureLeftShowsNoDialog)
{
    // Starts as true, so that the false expected below must have been set by Run.
    bool shown = true;
    // A new key that was not given to a row stands for a picture that is gone by the time the
    // dialog is asked for.
    EXPECT_FALSE(Run({NewRecordKey()}, [](TDlgBildEigenschaften &) {}, &shown));
    EXPECT_FALSE(shown);
}

TEST_F(PictureProperties, EveryTextTheFormShowsComesFromTheLanguageFile)
{
    ExpectFormTextsOf<TDlgBildEigenschaften>();
    // The messages for an invalid date and time are not on the form, so the check above does not
    // reach them. An empty text would also make the comparison of the error messages say little.
    for (int number : {121, 122})
        EXPECT_FALSE(GetLangText(number).isEmpty()) << number;
}

} // namespace picturepropertiestest
