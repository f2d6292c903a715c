// The order of a film's pictures: shown by position, moved by the buttons and as a dragged
// block, saved only where a position changed, and the command around the dialog.
#include "PropertyDialogTestSupport.h"

#include "DialogTestSupport.h"
#include "tools/FilmSortieren.h"
#include "OrvenaListView.h"
#include "database/Customising.h"
#include "entities/Bild.h"

#include <QAction>

using columndata::tBilder;
using columndata::tFilme;

namespace filmorderdialogtest {

// Exercises the dialog that reorders a film's pictures and the command that wraps it. The fixture
// writes a film and its pictures to the database, opens a dialog on them, and reads the order in
// two ways: from the dialog's rows and from the stored rows. Comparing the two shows whether a
// move is still pending or has been saved. Letters name the pictures and numbers their positions,
// so A5 is the first picture created, standing at position 5. AddFilm has to run before Dialog and
// StoredOrder, which both work on the film it last put into FFilm.
class FilmOrderDialog : public PropertyDialogTest
{
protected:
    // The thumbnails drawn in the list follow the store's settings.
    void SetUp() override
    {
        PropertyDialogTest::SetUp();
        // Without a database there is no store to build the settings on, so the global Customising
        // is not replaced.
        if (!FDb)
            return;
        FSettings = std::make_unique<ZCustomising>(FDb.get());
        FSettings->SetInteger(10007, 120); // thumbnail height
        FSettings->SetInteger(10008, 160); // and width
        FOldSettings = Customising;
        Customising = FSettings.get();
    }
    void TearDown() override
    {
        // FSettings owns the store and dies with the fixture, so the global has to be put back
        // first or it would point to a destroyed object.
        Customising = FOldSettings;
        PropertyDialogTest::TearDown();
    }

    // A film with pictures "A", "B", ... at the positions; their keys in that order.
    QStringList AddFilm(const QList<int> &positions)
    {
        FFilm = AddCaptionedRow(*FDb, tFilme, QStringLiteral("Rom"));
        QStringList keys;
        // Letters follow the order of creation, not the position: {5, 1, 9, 2} creates A5 B1 C9
        // D2, which reads B1 D2 A5 C9 by position.
        for (int i = 0; i < positions.size(); ++i)
            keys.append(AddCaptionedRow(*FDb, tBilder, QString(QChar(u'A' + i)), [&](ZDataRecord &r) {
                r.FieldByID(ZBild::FieldFilm)->SetAsString(FFilm);
                r.FieldByID(ZBild::FieldFilmPos)->SetAsInteger(positions[i]);
                r.FieldByID(ZBild::FieldWidth)->SetAsInteger(3000);
                r.FieldByID(ZBild::FieldHeight)->SetAsInteger(2000);
            }));
        return keys;
    }

    std::unique_ptr<TDlgFilmSortieren> Dialog()
    {
        auto dialog = std::unique_ptr<TDlgFilmSortieren>(TDlgOrvena::create<TDlgFilmSortieren>());
        dialog->LoadFilm(FFilm);
        return dialog;
    }

    // The captions in list order and their positions.
    static QString Order(const TDlgFilmSortieren &dialog)
    {
        QStringList nodes;
        for (int row = 0; row < dialog.NodeCount(); ++row)
            nodes.append(QStringLiteral("%1%2").arg(dialog.Picture(row)->FieldByID(FieldIdCaption)->AsString()).arg(dialog.Position(row)));
        return nodes.join(QLatin1Char(' '));
    }

    // The stored captions by position.
    QString StoredOrder()
    {
        QStringList nodes;
        std::unique_ptr<ZResultSet> rows = FDb->GetTable(tBilder)->SelectWhere(QStringLiteral("film = ?"), true, {FFilm});
        // The map sorts by position, so the query may return its rows in whatever order. Two
        // pictures at one position would collapse into one entry, so the positions of a film have
        // to be distinct here.
        QMap<int, QString> byPosition;
        while (rows->Next())
            byPosition.insert(rows->Current()->FieldByID(ZBild::FieldFilmPos)->AsInteger(),
                              rows->Current()->FieldByID(FieldIdCaption)->AsString());
        for (auto it = byPosition.cbegin(); it != byPosition.cend(); ++it)
            nodes.append(it.value() + QString::number(it.key()));
        return nodes.join(QLatin1Char(' '));
    }

    QString FFilm;
    std::unique_ptr<ZCustomising> FSettings;
    ZCustomising *FOldSettings = nullptr;
};

TEST_F(FilmOrderDialog, ThePicturesShowByPositionAndAnUnmovedSaveWritesNothing)
{
    AddFilm({5, 1, 9, 2});
    auto dialog = Dialog();
    EXPECT_EQ(Order(*dialog), QStringLiteral("B1 D2 A5 C9"));
    EXPECT_EQ(dialog->windowTitle(), GetLangText(112).replace(QLatin1String("%s"), QStringLiteral("Rom")));
    EXPECT_FALSE(dialog->Action_Aufwaerts->isEnabled()) << "the first node is selected";
    EXPECT_TRUE(dialog->Action_Abwaerts->isEnabled());
    // StoredOrder could not tell a skipped write from one that stores the same position again; an
    // unchanged "updated" value can.
    const QString stampBefore = Column(tBilder, dialog->Picture(0)->Ukey(), QStringLiteral("updated"));
    ZScriptedPrompter prompter({mrYes});
    dialog->Action_SaveExecute();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(StoredOrder(), QStringLiteral("B1 D2 A5 C9"));
    EXPECT_EQ(Column(tBilder, dialog->Picture(0)->Ukey(), QStringLiteral("updated")), stampBefore) << "nothing written";
}

TEST_F(FilmOrderDialog, ADroppedSelectionMovesAsABlockAndEverythingIsNumberedAgain)
{
    struct Case
    {
        const char *Name;
        QList<int> Selected;
        int Target;
        bool Below;
        QString After;
    };
    // Rows count from 0. In the first case rows 1 and 3 are B and D; put above A they give B D A C
    // E, numbered 1 to 5. The block keeps its inner order, and the gaps of 1, 2, 5, 9, 12
    // disappear.
    const Case cases[] = {
        {"second and fourth above the first", {1, 3}, 0, false, QStringLiteral("B1 D2 A3 C4 E5")},
        {"first below the last", {0}, 4, true, QStringLiteral("B1 C2 D3 E4 A5")},
        {"two below the second", {3, 4}, 1, true, QStringLiteral("A1 B2 D3 E4 C5")},
        {"above a middle node", {0}, 2, false, QStringLiteral("B1 A2 C3 D4 E5")},
    };
    AddFilm({1, 2, 5, 9, 12});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh dialog reads the stored positions again, so no case builds on the move of the
        // one before.
        auto dialog = Dialog();
        dialog->SelectRows(c.Selected);
        EXPECT_TRUE(dialog->DropOnto(c.Target, c.Below));
        EXPECT_EQ(Order(*dialog), c.After);
        EXPECT_EQ(StoredOrder(), QStringLiteral("A1 B2 C5 D9 E12")) << "nothing is stored before saving";
    }
    // Onto a selected node, or nowhere: refused.
    auto dialog = Dialog();
    dialog->SelectRows({1, 3});
    EXPECT_FALSE(dialog->Action_Aufwaerts->isEnabled()) << "two selected";
    EXPECT_FALSE(dialog->Action_Abwaerts->isEnabled());
    // Row 3 is part of the selection, and row 7 lies outside rows 0 to 4. The gaps in the numbers
    // remain afterwards, so a refused drop does not renumber either.
    EXPECT_FALSE(dialog->DropOnto(3, true));
    EXPECT_FALSE(dialog->DropOnto(7, true));
    EXPECT_EQ(Order(*dialog), QStringLiteral("A1 B2 C5 D9 E12"));

    // Saving after a drop writes the new numbers.
    ASSERT_TRUE(dialog->DropOnto(0, false));
    // Rows 1 and 3 were still selected after the refusals, so the drop above repeats the first
    // case, this time to be saved.
    ZScriptedPrompter prompter({mrYes});
    dialog->Action_SaveExecute();
    EXPECT_EQ(StoredOrder(), QStringLiteral("B1 D2 A3 C4 E5"));
}

TEST_F(FilmOrderDialog, UpAndDownExchangeWithTheNeighbourAndNoToTheQuestionSavesNothing)
{
    AddFilm({1, 2, 3});
    auto dialog = Dialog();
    dialog->SelectRows({1});
    dialog->Action_Aufwaerts->trigger();
    EXPECT_EQ(Order(*dialog), QStringLiteral("B1 A2 C3"));
    EXPECT_FALSE(dialog->Action_Aufwaerts->isEnabled()) << "B is first now and stays selected";
    // The selection travels with B: from B1 A2 C3 the first step gives A1 B2 C3, the second A1 C2
    // B3.
    dialog->Action_Abwaerts->trigger();
    dialog->Action_Abwaerts->trigger();
    EXPECT_EQ(Order(*dialog), QStringLiteral("A1 C2 B3"));
    EXPECT_FALSE(dialog->Action_Abwaerts->isEnabled());
    {
        ZScriptedPrompter prompter({mrNo});
        dialog->Action_SaveExecute();
    }
    EXPECT_EQ(dialog->result(), 0) << "the dialog stays open";
    EXPECT_EQ(StoredOrder(), QStringLiteral("A1 B2 C3"));
}

TEST_F(FilmOrderDialog, TheCommandCommitsOnlyASavedOrderAndOpensNothingForAnEmptyFilm)
{
    AddFilm({});
    {
        ZScriptedPrompter prompter;
        EXPECT_FALSE(SortFilmPictures(FFilm));
        EXPECT_EQ(prompter.Texts(), QStringList({GetLangText(111)}));
    }
    EXPECT_FALSE(FDb->InTransaction());

    AddFilm({1, 2});
    // Cancelling comes first because it leaves A1 B2 in the database, which the saving run needs
    // as its start.
    for (bool save : {false, true}) {
        SCOPED_TRACE(save ? "saved" : "cancelled");
        ZScriptedPrompter prompter(save ? QList<ZModalResult>{mrYes} : QList<ZModalResult>{});
        // Registered before the command is called, because SortFilmPictures returns after the
        // dialog has closed and these steps have to run in between.
        WhenShown<TDlgFilmSortieren>([&](TDlgFilmSortieren &dialog) {
            SaveScreenshot(dialog, QStringLiteral("film-order.png"));
            dialog.SelectRows({1});
            dialog.Action_Aufwaerts->trigger();
            (save ? dialog.Action_Save : dialog.Action_Cancel)->trigger();
        });
        EXPECT_EQ(SortFilmPictures(FFilm), save);
        EXPECT_FALSE(FDb->InTransaction());
        EXPECT_EQ(StoredOrder(), save ? QStringLiteral("B1 A2") : QStringLiteral("A1 B2"));
    }
}

} // namespace filmorderdialogtest
