// The place and map dialogs: the coordinate rules of towns and geo objects, the place a geo
// object takes from its group, the display parameter sets and their list, the country code.
#include "PropertyDialogTestSupport.h"

#include "masterdata/CoordinateEdits.h"
#include "masterdata/GeoDialogs.h"
#include "Language.h"
#include "OrvenaEdit.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QButtonGroup>
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QPushButton>
#include <QTest>

namespace geodialogstest {

using columndata::tGeogroups;
using columndata::tGeoobjekte;
using columndata::tGeoprojektionen;
using columndata::tLaender;
using columndata::tStaedte;

// Drives the property dialogs of towns, geo objects, display parameter sets and countries, and the
// list of parameter sets, against a test database. A script is registered first and works on the
// dialog while NewEntityOfType or RunPropertyDialog has it open; afterwards the test compares the
// stored columns and the messages the prompter collected. A script has to end its dialog by okay
// or cancel, since the opening call waits for that. Coordinates are passed as degrees, minutes,
// seconds and a direction, and Enter puts them into a dialog's controls.
struct Dms
{
    int degrees, minutes;
    double seconds;
    int direction; // 0 south / west, 1 north / east
};

// Degrees are given without a sign and the direction's index alone selects the hemisphere: 84 with
// index 0 in a latitude is 84 degrees south.
void Enter(ZCoordinateEdits &edits, Dms value)
{
    edits.Degrees->SetValue(value.degrees);
    edits.Minutes->SetValue(value.minutes);
    edits.Seconds->SetValue(value.seconds);
    edits.Direction->setCurrentIndex(value.direction);
}

// Changes the record in memory and does not store it. The tests call it inside the callback of
// AddCaptionedRow, so the value is part of the row being added.
void SetColumn(ZDataRecord &r, const char *column, const QString &value)
{
    r.Fields().FieldByName(QString::fromLatin1(column))->SetAsString(value);
}

} // namespace geodialogstest

using namespace geodialogstest;

TEST_F(PropertyDialogTest, TownCoordinatesAreRefusedAsTheFieldRulesSay)
{
    struct Case
    {
        const char *name;
        Dms latitude, longitude;
        int text; // 0: saved
        // A stored latitude has its degrees shifted by 90: 47 north becomes 90 + 47 = 137, 84
        // south becomes 90 - 84 = 6. Seconds are kept in hundredths, so 12.5 becomes 1250. Refused
        // cases have null here, as there is no row to compare.
        const char *storedLatitude;
    } cases[] = {
        {"no coordinates", {0, 0, 0, 1}, {0, 0, 0, 1}, 0, "000:00:0000:0"},
        {"both", {47, 22, 12.5, 1}, {8, 32, 0, 1}, 0, "137:22:1250:N"},
        {"84 degrees exactly", {84, 0, 0, 0}, {8, 32, 0, 0}, 0, "006:00:0000:S"},
        {"84 degrees and a second", {84, 0, 1, 1}, {8, 32, 0, 1}, 588, nullptr},
        {"longitude only", {0, 0, 0, 1}, {8, 32, 0, 1}, 593, nullptr},
        {"latitude only", {47, 0, 0, 1}, {0, 0, 0, 1}, 594, nullptr},
    };
    // Zero on both axes counts as no coordinates and may be saved. Zero on one axis alone counts
    // as that axis missing: 593 for the latitude, 594 for the longitude. Exactly 84 degrees of
    // latitude is still accepted, one second more brings 588.
    for (const Case &c : cases) {
        ZScriptedPrompter prompter;
        bool saved = false;
        ZDialogScript script([&](TDlgEigenschaften &dialog) {
            auto &town = dynamic_cast<TDlgStadtEigenschaften &>(dialog);
            dialog.Edit_Bezeichnung->setText(QString::fromLatin1(c.name));
            Enter(*town.Latitude, c.latitude);
            Enter(*town.Longitude, c.longitude);
            saved = dialog.Action_OkayExecute();
            // A refused okay leaves the dialog open, so it has to be cancelled or NewEntityOfType
            // would not return. The key then stays empty.
            if (!saved)
                dialog.Action_CancelExecute();
        });
        QString key;
        NewEntityOfType(QStringLiteral("0802"), key);
        EXPECT_EQ(saved, c.text == 0) << c.name;
        if (c.text) {
            EXPECT_EQ(prompter.Texts(), QStringList{GetLangText(c.text)}) << c.name;
            EXPECT_TRUE(key.isEmpty()) << c.name;
        } else {
            EXPECT_EQ(Column(tStaedte, key, QStringLiteral("latitude")), QString::fromLatin1(c.storedLatitude)) << c.name;
        }
    }
}

TEST_F(PropertyDialogTest, GeoObjectsNeedBothCoordinatesAndTakeTheirGroupsPlace)
{
    const QString land = AddCaptionedRow(*FDb, tLaender, QStringLiteral("Österreich"));
    const QString group = AddCaptionedRow(*FDb, tGeogroups, QStringLiteral("Gipfel"),
                                          [&](ZDataRecord &r) { SetColumn(r, "land", land); });
    {
        ZScriptedPrompter prompter;
        ZDialogScript script([&](TDlgEigenschaften &dialog) {
            auto &object = dynamic_cast<TDlgGeoObjektEigenschaften &>(dialog);
            dialog.Edit_Bezeichnung->setText(QStringLiteral("Großglockner"));
            // Three refusals in one dialog, which keeps its values between the attempts: with
            // nothing entered 593, with a latitude alone 594, with a longitude of 181 degrees 589.
            // Unlike a town, a geo object cannot be saved with both coordinates left out.
            EXPECT_FALSE(dialog.Action_OkayExecute());
            Enter(*object.Latitude, {47, 4, 30, 1});
            EXPECT_FALSE(dialog.Action_OkayExecute());
            Enter(*object.Longitude, {181, 0, 0, 1});
            EXPECT_FALSE(dialog.Action_OkayExecute());
            dialog.Action_CancelExecute();
        });
        QString key;
        NewEntityOfType(QStringLiteral("0037"), key);
        EXPECT_EQ(prompter.Texts(), (QStringList{GetLangText(593), GetLangText(594), GetLangText(589)}));
    }

    // Written directly to the table with a group but no land, so a land found later must have come
    // from the dialog's saving.
    const QString object = AddCaptionedRow(*FDb, tGeoobjekte, QStringLiteral("Großglockner"), [&](ZDataRecord &r) {
        SetColumn(r, "geogroup", group);
        SetColumn(r, "latitude", QStringLiteral("137:04:3000:N"));
        SetColumn(r, "longitude", QStringLiteral("192:41:3000:E"));
    });
    ZScriptedPrompter prompter;
    ZDialogScript out([](TDlgEigenschaften &dialog) {
        // Index -1 clears the choice and takes the object out of its group. Saving then gives the
        // object the group's land as its own, or it would lose its place along with the group.
        dialog.Control<QComboBox>(QStringLiteral("Cb_GeoGroups_"))->setCurrentIndex(-1);
        EXPECT_TRUE(dialog.Action_OkayExecute());
    });
    EXPECT_EQ(RunPropertyDialog(ReadEntry(tGeoobjekte, object)), object);
    EXPECT_EQ(Column(tGeoobjekte, object, QStringLiteral("geogroup")), QStringLiteral("-"));
    EXPECT_EQ(Column(tGeoobjekte, object, QStringLiteral("land")), land) << "taken out, it keeps the group's place";
    EXPECT_EQ(Column(tGeoobjekte, object, QStringLiteral("latitude")), QStringLiteral("137:04:3000:N"));

    ZDialogScript in([](TDlgEigenschaften &dialog) {
        // Index 0 is the group created above. This run depends on the state the first one left:
        // the object has its own land, and joining the group has to empty that column to "-"
        // again.
        dialog.Control<QComboBox>(QStringLiteral("Cb_GeoGroups_"))->setCurrentIndex(0);
        EXPECT_TRUE(dialog.Action_OkayExecute());
    });
    EXPECT_EQ(RunPropertyDialog(ReadEntry(tGeoobjekte, object)), object);
    EXPECT_EQ(Column(tGeoobjekte, object, QStringLiteral("geogroup")), group);
    EXPECT_EQ(Column(tGeoobjekte, object, QStringLiteral("land")), QStringLiteral("-")) << "the group supplies it";
    // One prompter spans both runs, so leaving the group and joining it again both have to pass
    // without a message.
    EXPECT_TRUE(prompter.Texts().isEmpty());
}

TEST_F(PropertyDialogTest, DisplayParameterSetsStoreShapeFontAndPosition)
{
    struct Case
    {
        const char *name;
        int shape, horizontal, vertical;
        // The horizontal index followed by the vertical one: 2 and 0 give "20", 0 and 2 give "02".
        // Swapping the digits would mirror the labels of stored sets.
        const char *position;
    } cases[] = {
        {"right above", 3, 2, 0, "20"},
        {"left below", 4, 0, 2, "02"},
    };
    for (const Case &c : cases) {
        ZScriptedPrompter prompter;
        QString panel;
        // Replaces the font dialog, which would wait for a user; true means the font was accepted.
        // The member is static, so it can be set before NewEntityOfType creates the property
        // dialog.
        TDlgGeoProjektionEigenschaften::FontDialog = [](QFont &font, QWidget *) {
            font = QFont(QStringLiteral("DejaVu Sans"), 11);
            font.setBold(true);
            return true;
        };
        ZDialogScript script([&](TDlgEigenschaften &dialog) {
            auto &set = dynamic_cast<TDlgGeoProjektionEigenschaften &>(dialog);
            dialog.Edit_Bezeichnung->setText(QString::fromLatin1(c.name));
            panel = set.Panel_TextFont->text();
            // The button ids in FShapes are the numbers stored in symbolshape: clicking button 3
            // stores "3". Renumbering the buttons would change what existing rows mean.
            set.FShapes->button(c.shape)->click();
            set.Cb_TextPosition_Horz->setCurrentIndex(c.horizontal);
            set.Cb_TextPosition_Vert->setCurrentIndex(c.vertical);
            set.Btn_TextFontClick();
            EXPECT_TRUE(dialog.Action_OkayExecute());
        });
        QString key;
        NewEntityOfType(QStringLiteral("0040"), key);
        EXPECT_EQ(panel, QString::fromLatin1(c.name)) << "the panel shows the name as typed";
        EXPECT_EQ(Column(tGeoprojektionen, key, QStringLiteral("textposition")), QString::fromLatin1(c.position)) << c.name;
        EXPECT_EQ(Column(tGeoprojektionen, key, QStringLiteral("symbolshape")), QString::number(c.shape)) << c.name;
        // The script does not touch the size, so 10 is the value a new set starts with.
        EXPECT_EQ(Column(tGeoprojektionen, key, QStringLiteral("symbolsize")), QStringLiteral("10")) << c.name;
        const QString font = Column(tGeoprojektionen, key, QStringLiteral("textfont"));
        EXPECT_TRUE(font.contains(QStringLiteral("DejaVu Sans"))) << font.toStdString();
        EXPECT_TRUE(font.contains(QStringLiteral("Size=11"))) << font.toStdString();
    }
}

// The label's colour is part of the font text; Qt's font dialog has no colour, so the box beside
// it chooses one, and the font dialog keeps it.
TEST_F(PropertyDialogTest, TheLabelColourIsChosenBesideTheFontAndKept)
{
    ZScriptedPrompter prompter;
    TDlgGeoProjektionEigenschaften::FontDialog = [](QFont &font, QWidget *) {
        font = QFont(QStringLiteral("DejaVu Sans"), 11);
        return true;
    };
    QString before;
    ZDialogScript script([&](TDlgEigenschaften &dialog) {
        auto &set = dynamic_cast<TDlgGeoProjektionEigenschaften &>(dialog);
        before = set.Cb_TextColor->currentText();
        dialog.Edit_Bezeichnung->setText(QStringLiteral("Rote Schrift"));
        // Down through the box as a user does: window text, the sixteen colours from black, red tenth.
        for (int i = 0; i < 10; ++i)
            QTest::keyClick(set.Cb_TextColor, Qt::Key_Down);
        EXPECT_EQ(set.Cb_TextColor->currentText(), QStringLiteral("Rot"));
        EXPECT_EQ(set.Panel_TextFont->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        // The order matters: a QFont carries no colour, so the font that arrives here after red
        // was chosen must not reset the colour.
        QTest::mouseClick(set.Btn_TextFont, Qt::LeftButton);
        EXPECT_TRUE(dialog.Action_OkayExecute());
    });
    QString key;
    NewEntityOfType(QStringLiteral("0040"), key);
    // The reads below need the key of the new row, so the test stops here if the set was not
    // saved.
    ASSERT_FALSE(key.isEmpty());
    EXPECT_EQ(before, QStringLiteral("Fenstertext")) << "a new set's label has the window text's colour";
    const QString font = Column(tGeoprojektionen, key, QStringLiteral("textfont"));
    // Pure red is stored as 255, so red is the lowest byte of the number. With red as the highest
    // of three bytes it would be 16711680.
    EXPECT_TRUE(font.contains(QStringLiteral("Color=255"))) << font.toStdString();
    EXPECT_TRUE(font.contains(QStringLiteral("Size=11"))) << font.toStdString();

    QString shown;
    QColor panel;
    QString untouched;
    // Reopens the stored set and cancels it. The font text is taken while the dialog is open, to
    // show that filling the colour box and the panel does not rewrite the text.
    ZDialogScript again([&](TDlgEigenschaften &dialog) {
        auto &set = dynamic_cast<TDlgGeoProjektionEigenschaften &>(dialog);
        shown = set.Cb_TextColor->currentText();
        panel = set.Panel_TextFont->palette().color(QPalette::WindowText);
        untouched = set.HeldFontText();
        dialog.Action_CancelExecute();
    });
    RunPropertyDialog(ReadEntry(tGeoprojektionen, key));
    EXPECT_EQ(shown, QStringLiteral("Rot"));
    EXPECT_EQ(panel, QColor(255, 0, 0));
    EXPECT_EQ(untouched, font) << "showing the stored colour changes nothing";
}

// A new set's label has no background: the colour box said so by the stored number.
TEST_F(PropertyDialogTest, ANewDisplayParameterSetsBackgroundReadsAsNoColourAndIsKept)
{
    ZScriptedPrompter prompter;
    QString shown;
    ZDialogScript script([&](TDlgEigenschaften &dialog) {
        auto *background = dialog.findChild<QComboBox *>(QStringLiteral("Cb_TextBkColor"));
        ASSERT_NE(background, nullptr);
        shown = background->currentText();
        dialog.Edit_Bezeichnung->setText(QStringLiteral("Ohne Hintergrund"));
        EXPECT_TRUE(dialog.Action_OkayExecute());
    });
    QString key;
    NewEntityOfType(QStringLiteral("0040"), key);
    EXPECT_EQ(shown, QStringLiteral("Keine Farbe"));
    // The script leaves the box alone, so the number behind "Keine Farbe" has to come through a
    // save unchanged. It is larger than 16777215, the highest value three colour bytes can hold,
    // so it cannot be mistaken for a real colour.
    EXPECT_EQ(Column(tGeoprojektionen, key, QStringLiteral("textbkcolor")), QStringLiteral("536870911"));
}

TEST_F(PropertyDialogTest, CountryCodeIsStoredInCapitals)
{
    ZDialogScript script([](TDlgEigenschaften &dialog) {
        dialog.Edit_Bezeichnung->setText(QStringLiteral("Schweiz"));
        // setText sends no key events, so the capitals cannot depend on how the code was typed.
        dialog.Control<QLineEdit>(QStringLiteral("Edit_Laenderkennzeichen"))->setText(QStringLiteral("ch"));
        EXPECT_TRUE(dialog.Action_OkayExecute());
    });
    QString key;
    NewEntityOfType(QStringLiteral("0800"), key);
    EXPECT_EQ(Column(tLaender, key, QStringLiteral("laenderkennzeichen")), QStringLiteral("CH"));
}

TEST_F(PropertyDialogTest, DeletingADisplayParameterSetAsksAndLeavesItsUsersWithout)
{
    const QString style = AddCaptionedRow(*FDb, tGeoprojektionen, QStringLiteral("Rot"));
    AddCaptionedRow(*FDb, tGeoprojektionen, QStringLiteral("Blau"));
    // The town uses the set that is deleted below, so its reference can be checked afterwards.
    const QString town = AddCaptionedRow(*FDb, tStaedte, QStringLiteral("Wien"),
                                         [&](ZDataRecord &r) { SetColumn(r, "projektion", style); });
    ZScriptedPrompter prompter;
    TDlgProjektionsParameter list;
    list.FillList();
    ASSERT_EQ(list.ListView->topLevelItemCount(), 2);
    // "Blau" was added second but is the current item at the start, so the list does not simply
    // follow the order of creation. The test moves on to item 1, which is "Rot", the set the town
    // uses.
    EXPECT_EQ(list.ListView->currentItem()->text(0), QStringLiteral("Blau"));
    list.ListView->setCurrentItem(list.ListView->topLevelItem(1));
    // The first attempt is declined and must leave both rows in place; the same item is still
    // current for the second attempt, which is confirmed.
    prompter.AnswerConfirm({mrNo});
    list.Action_DeleteExecute();
    EXPECT_EQ(Rows(tGeoprojektionen), 2);
    prompter.AnswerConfirm({mrYes});
    list.Action_DeleteExecute();
    EXPECT_EQ(Rows(tGeoprojektionen), 1);
    EXPECT_EQ(list.ListView->topLevelItemCount(), 1);
    // Deleting the set does not delete the town; its reference is emptied to "-".
    EXPECT_EQ(Column(tStaedte, town, QStringLiteral("projektion")), QStringLiteral("-"));
    ASSERT_EQ(prompter.Confirmations().size(), 2);
    EXPECT_EQ(prompter.Confirmations()[0].Key, QStringLiteral("DELETE_GEO_DISPLAYPARAMETER"));
    list.ListView->clearSelection();
    // With no current item there is nothing to edit, so the action has to be disabled.
    list.ListView->setCurrentItem(nullptr);
    EXPECT_FALSE(list.Action_Edit->isEnabled());
}

TEST_F(PropertyDialogTest, ScreenshotsOfThePlaceAndDisplayParameterDialogs)
{
    const QString shots = qEnvironmentVariable("ORVENA_SCREENSHOT_DIR");
    // The pictures are written to the directory named by the environment variable; without it the
    // test is skipped rather than passed.
    if (shots.isEmpty())
        GTEST_SKIP() << "screenshots only when asked for";
    for (const char *code : {"0802", "0037", "0040"}) {
        ZDialogScript script([&](TDlgEigenschaften &dialog) {
            dialog.Edit_Bezeichnung->setText(QStringLiteral("Beispiel"));
            // The pointer form of the cast gives null for a dialog without coordinates, which then
            // goes straight to the picture; a cast to a reference would throw.
            if (auto *place = dynamic_cast<TDlgPlaceWithCoordinates *>(&dialog)) {
                Enter(*place->Latitude, {47, 22, 12.5, 1});
                Enter(*place->Longitude, {8, 32, 0, 1});
            }
            // Lets pending layout and paint events run before the grab, so the picture shows the
            // values just entered. The dialog is then cancelled and no row is stored.
            QApplication::processEvents();
            dialog.grab().save(QDir(shots).filePath(QStringLiteral("geo-%1.png").arg(QString::fromLatin1(code))));
            dialog.Action_CancelExecute();
        });
        QString key;
        NewEntityOfType(QString::fromLatin1(code), key);
    }
}
