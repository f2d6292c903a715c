// The location of pictures on a real catalogue with the shipped texts: what the dialog shows of
// one or many pictures, what OK writes, the coordinate checks and the edit right.
#include "PropertyDialogTestSupport.h"

#include "DialogTestSupport.h"
#include "FormTexts.h"
#include "Language.h"
#include "OrvenaEdit.h"
#include "OrvenaLists.h"
#include "pictures/Standort.h"
#include "entities/Bild.h"
#include "entities/OrtePersonen.h"
#include "fields/Fields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

using columndata::tBilder;
using columndata::tFilme;
using columndata::tGeoprojektionen;
using columndata::tLaender;
using columndata::tRegionen;
using columndata::tStaedte;

namespace picturelocationtest {

// The seven location columns of a picture, in the dialog's order.
struct ZLocation
{
    // Land, Region, Stadt and Projektion hold row keys, Standpunkt and the two coordinates hold
    // texts. Stored and Munich fill the struct by position, and since the members share one type,
    // a changed order here would compile and put values into the wrong columns.
    QString Land, Region, Stadt, Standpunkt, Latitude, Longitude, Projektion;
    // The comparison covers the whole struct, so a test that expects one changed column also
    // proves that the others kept their values.
    bool operator==(const ZLocation &) const = default;
};

// GoogleTest finds this operator through the namespace of ZLocation and prints a failed comparison
// as readable text. Empty members stay visible as two bars side by side.
std::ostream &operator<<(std::ostream &out, const ZLocation &l)
{
    return out << QStringList{l.Land, l.Region, l.Stadt, l.Standpunkt, l.Latitude, l.Longitude, l.Projektion}
                      .join(QLatin1Char('|'))
                      .toStdString();
}

// Expected coordinates go through the field's own builder, so the tests do not repeat the storage
// format. The hemisphere stands before the seconds: Coord(48, 8, hsNorth, 12.5) is 48 degrees, 8
// minutes, 12.5 seconds north.
QString Coord(int degrees, int minutes, int hemisphere, double seconds)
{
    return ZCoordField::BuildCoordText(degrees, minutes, hemisphere, seconds);
}

// The user picks the entry of the text, as a click in the list does.
void Choose(TRecordComboBox *combo, const QString &text)
{
    // findText gives -1 for a text that is not in the list. The assertion then leaves this helper,
    // but the caller goes on with the old selection.
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
    // Qt emits activated for a choice by the user and not for setCurrentIndex, so the signal has
    // to be sent by hand to make the choice count as a click.
    emit combo->activated(index);
}

// Gives each test a small catalogue of places and projections, helpers that add and read back
// pictures, and a way to act on the open dialog.
class PictureLocation : public PropertyDialogTest
{
protected:
    void SetUp() override
    {
        PropertyDialogTest::SetUp();
        // A fatal failure in the base only returns from the base's own SetUp. Without this check
        // the rows below would be added to a catalogue that may not be ready.
        if (HasFatalFailure())
            return;
        FFilm = AddCaptionedRow(*FDb, tFilme, QStringLiteral("Film 1"));
        FGermany = AddCaptionedRow(*FDb, tLaender, QStringLiteral("Deutschland"));
        FFrance = AddCaptionedRow(*FDb, tLaender, QStringLiteral("Frankreich"));
        // The order runs from the top down, because a region needs the key of its country and a
        // town the keys of both. Munich and Nuremberg share a region, Frankfurt lies in the other
        // German one, and Brittany has no town, so a French picture here carries "-" as its town.
        FBavaria = AddRegion(QStringLiteral("Bayern"), FGermany);
        FHesse = AddRegion(QStringLiteral("Hessen"), FGermany);
        FBrittany = AddRegion(QStringLiteral("Bretagne"), FFrance);
        FMunich = AddTown(QStringLiteral("München"), FGermany, FBavaria);
        FNuremberg = AddTown(QStringLiteral("Nürnberg"), FGermany, FBavaria);
        FFrankfurt = AddTown(QStringLiteral("Frankfurt"), FGermany, FHesse);
        // Two projections are needed: Mercator is what the pictures start with, Lambert is what a
        // test changes them to.
        FMercator = AddCaptionedRow(*FDb, tGeoprojektionen, QStringLiteral("Mercator"));
        FLambert = AddCaptionedRow(*FDb, tGeoprojektionen, QStringLiteral("Lambert"));
    }

    // The link to the country decides in which country's list the region appears: Hessen is
    // offered under Deutschland, Bretagne is not.
    QString AddRegion(const QString &caption, const QString &country)
    {
        return AddCaptionedRow(*FDb, tRegionen, caption, [&](ZDataRecord &r) {
            r.FieldByID(ZRegion::FieldLand)->LoadStorageText(country);
        });
    }

    // A town stores its country beside its region. Nothing here compares the two, so the caller
    // has to pass a region that belongs to the country.
    QString AddTown(const QString &caption, const QString &country, const QString &region)
    {
        return AddCaptionedRow(*FDb, tStaedte, caption, [&](ZDataRecord &r) {
            r.FieldByID(ZStadt::FieldLand)->LoadStorageText(country);
            r.FieldByID(ZStadt::FieldRegion)->LoadStorageText(region);
        });
    }

    // A picture of the film at the location; empty texts leave a column as a new row has it.
    QString AddPicture(const ZLocation &at)
    {
        return AddCaptionedRow(*FDb, tBilder, QStringLiteral("Bild"), [&](ZDataRecord &r) {
            r.FieldByID(ZBild::FieldFilm)->LoadStorageText(FFilm);
            const std::pair<uint32_t, QString> values[] = {
                {ZBild::FieldLand, at.Land},           {ZBild::FieldRegion, at.Region},
                {ZBild::FieldStadt, at.Stadt},         {ZBild::FieldStandpunkt, at.Standpunkt},
                {ZBild::FieldLatitude, at.Latitude},   {ZBild::FieldLongitude, at.Longitude},
                {ZBild::FieldProjektion, at.Projektion}};
            // A "-" is not empty and is therefore loaded like a key, which is how a picture
            // without a town is made on purpose.
            for (const auto &[id, value] : values)
                if (!value.isEmpty())
                    r.FieldByID(id)->LoadStorageText(value);
        });
    }

    ZLocation Stored(const QString &key)
    {
        // The row is read from the table again after the dialog has ended, so the result is what
        // was stored and not what a form still held. The key has to be that of a picture added
        // before, as the record is used straight away.
        std::unique_ptr<ZDataRecord> r = FDb->GetTable(tBilder)->FindByUkey(key);
        auto text = [&r](uint32_t id) { return r->FieldByID(id)->AsString(); };
        return {text(ZBild::FieldLand),      text(ZBild::FieldRegion),   text(ZBild::FieldStadt),
                text(ZBild::FieldStandpunkt), text(ZBild::FieldLatitude), text(ZBild::FieldLongitude),
                text(ZBild::FieldProjektion)};
    }

    // A picture in Munich with a viewpoint, a position in the north-east and a projection.
    ZLocation Munich() const
    {
        // Each column has a value, so a save that empties or changes a column by mistake shows up
        // in the comparison. The keys come from SetUp, so this can be called from a test body but
        // not before the rows exist.
        return {FGermany, FBavaria, FMunich, QStringLiteral("Marienplatz"), Coord(48, 8, hsNorth, 12.5),
                Coord(11, 34, hsEast, 30), FMercator};
    }

    // Runs the entry routine with the action on the dialog once it shows; a failure when it
    // did not show.
    void RunShown(const QStringList &keys, const std::function<void(TDlgStandort &)> &act)
    {
        // A soft expectation, so that the test goes on to look at the stored rows even when the
        // dialog stayed away.
        EXPECT_TRUE(Run(keys, act)) << "the dialog did not show";
    }

    // The action is registered first, because ExecutePictureLocation returns only after the dialog
    // has been dealt with. The lambda refers to shown and act, which live until that call is over.
    // The result tells whether the action ran at all.
    bool Run(const QStringList &keys, const std::function<void(TDlgStandort &)> &act)
    {
        bool shown = false;
        WhenShown<TDlgStandort>([&](TDlgStandort &dialog) {
            shown = true;
            act(dialog);
        });
        ExecutePictureLocation(keys);
        // Checked after each run, however the dialog ended: by OK, by Cancel, after a refused
        // value or without the edit right.
        EXPECT_FALSE(FDb->InTransaction()) << "the dialog's transaction was left open";
        return shown;
    }

    // The boxes in the order of the location columns. A further save box has to be added here, or
    // the check that the dialog opens unticked would miss it.
    static QList<QCheckBox *> Boxes(TDlgStandort &d)
    {
        return {d.Chk_Save_Land,     d.Chk_Save_Region,    d.Chk_Save_Stadt,     d.Chk_Save_Standpunkt,
                d.Chk_Save_Latitude, d.Chk_Save_Longitude, d.Chk_Save_Projektion};
    }

    // These are row keys. Stored locations are compared with them, while the dialog is compared
    // with the captions, such as "Deutschland".
    QString FFilm, FGermany, FFrance, FBavaria, FHesse, FBrittany, FMunich, FNuremberg, FFrankfurt, FMercator, FLambert;
};

TEST_F(PictureLocation, TheDialogShowsWhatThePicturesShareWithEveryBoxUnticked)
{
    struct Shown
    {
        // The places and the projection are the captions the boxes show, not keys. An empty text
        // means that no entry is selected.
        QString Land, Region, Stadt;
        bool RegionEnabled, StadtEnabled;
        QString Standpunkt;
        // Degrees, minutes and seconds, in that order; the direction is compared apart from them.
        double Lat[3];
        QString LatDirection;
        double Long[3];
        QString LongDirection;
        QString Projektion;
    };
    struct Case
    {
        const char *Name;
        // Called twice for a case: once to add the pictures, and again after the dialog to compare
        // the stored countries with what was put in.
        std::function<QList<ZLocation>()> Pictures;
        Shown Expected;
    };
    const ZLocation munich = Munich();
    // 33 degrees 52 minutes 4.56 seconds south and 70 degrees 40 minutes west. The dialog has to
    // show positive numbers with the direction in words.
    ZLocation south = munich;
    south.Latitude = Coord(33, 52, hsSouth, 4.56);
    south.Longitude = Coord(70, 40, hsWest, 0);
    // Differs from Munich in the three places alone, so viewpoint, coordinates and projection are
    // still shared when both are shown together.
    ZLocation france = munich;
    france.Land = FFrance;
    france.Region = FBrittany;
    france.Stadt = QStringLiteral("-");
    // Country and region stay the same while the town changes. The latitude is off by half a
    // second, 13 against 12.5, which is enough to count as differing although degrees and minutes
    // agree.
    ZLocation otherViewpoint = munich;
    otherViewpoint.Standpunkt = QStringLiteral("Rathaus");
    otherViewpoint.Latitude = Coord(48, 8, hsNorth, 13);
    otherViewpoint.Stadt = FNuremberg;
    const Case cases[] = {
        {"one picture shows each value",
         [&] { return QList<ZLocation>{munich}; },
         {QStringLiteral("Deutschland"), QStringLiteral("Bayern"), QStringLiteral("München"), true, true,
          QStringLiteral("Marienplatz"), {48, 8, 12.5}, QStringLiteral("Nord"), {11, 34, 30}, QStringLiteral("Ost"),
          QStringLiteral("Mercator")}},
        {"no coordinates open as zeros in the north and east",
         [] { return QList<ZLocation>{{}}; },
         {QString(), QString(), QString(), false, false, QString(), {0, 0, 0}, QStringLiteral("Nord"), {0, 0, 0},
          QStringLiteral("Ost"), QString()}},
        {"south and west are shown as such",
         [&] { return QList<ZLocation>{south, south}; },
         {QStringLiteral("Deutschland"), QStringLiteral("Bayern"), QStringLiteral("München"), true, true,
          QStringLiteral("Marienplatz"), {33, 52, 4.56}, QStringLiteral("Süd"), {70, 40, 0}, QStringLiteral("West"),
          QStringLiteral("Mercator")}},
        // Three pictures in two countries: no place shown, the lower two disabled.
        {"differing countries leave the places empty",
         [&] { return QList<ZLocation>{munich, france, munich}; },
         {QString(), QString(), QString(), false, false, QStringLiteral("Marienplatz"), {48, 8, 12.5},
          QStringLiteral("Nord"), {11, 34, 30}, QStringLiteral("Ost"), QStringLiteral("Mercator")}},
        // A differing coordinate keeps the edits' start values.
        {"differing town, viewpoint and latitude are left empty",
         [&] { return QList<ZLocation>{munich, otherViewpoint}; },
         {QStringLiteral("Deutschland"), QStringLiteral("Bayern"), QString(), true, true, QString(), {0, 0, 0},
          QStringLiteral("Nord"), {11, 34, 30}, QStringLiteral("Ost"), QStringLiteral("Mercator")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case works on pictures of its own. Those of earlier cases stay in the catalogue but
        // are not among the keys handed to the dialog.
        QStringList keys;
        for (const ZLocation &at : c.Pictures())
            keys.append(AddPicture(at));
        const Shown &e = c.Expected;
        RunShown(keys, [&](TDlgStandort &d) {
            // The noun follows the number: one key gives "Standort (1 Bild)", three give "Standort
            // (3 Bilder)".
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Standort (%1 %2)").arg(keys.size()).arg(keys.size() == 1 ? QStringLiteral("Bild") : QStringLiteral("Bilder")));
            EXPECT_EQ(d.Cb_Land_->currentText(), e.Land);
            EXPECT_EQ(d.Cb_Region_->currentText(), e.Region);
            EXPECT_EQ(d.Cb_Stadt_->currentText(), e.Stadt);
            // Whether a lower place can be chosen depends on the one above it and not on its own
            // value: in the last case the town is empty because it differs, yet its box stays
            // enabled under the shared region.
            EXPECT_EQ(d.Cb_Region_->isEnabled(), e.RegionEnabled);
            EXPECT_EQ(d.Cb_Stadt_->isEnabled(), e.StadtEnabled);
            EXPECT_EQ(d.Edit_Standpunkt->text(), e.Standpunkt);
            // The values are compared with the small tolerance of EXPECT_DOUBLE_EQ, since a number
            // such as 4.56 has no exact binary form.
            EXPECT_DOUBLE_EQ(d.Edit_Lat_Deg->GetValue().toDouble(), e.Lat[0]);
            EXPECT_DOUBLE_EQ(d.Edit_Lat_Min->GetValue().toDouble(), e.Lat[1]);
            EXPECT_DOUBLE_EQ(d.Edit_Lat_Sec->GetValue().toDouble(), e.Lat[2]);
            EXPECT_EQ(d.Chk_Lat_Direction->currentText(), e.LatDirection);
            EXPECT_DOUBLE_EQ(d.Edit_Long_Deg->GetValue().toDouble(), e.Long[0]);
            EXPECT_DOUBLE_EQ(d.Edit_Long_Min->GetValue().toDouble(), e.Long[1]);
            EXPECT_DOUBLE_EQ(d.Edit_Long_Sec->GetValue().toDouble(), e.Long[2]);
            EXPECT_EQ(d.Chk_Long_Direction->currentText(), e.LongDirection);
            EXPECT_EQ(d.Cb_GeoProjektionen_->currentText(), e.Projektion);
            // Filling the form must not count as an edit. Edits tick their boxes by themselves, so
            // a ticked box here would make OK write a value the user had not touched.
            for (QCheckBox *box : Boxes(d))
                EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
            // The lists: every country, the chosen country's regions, sorted.
            QStringList countries, regions;
            for (int i = 0; i < d.Cb_Land_->count(); ++i)
                countries.append(d.Cb_Land_->itemText(i));
            for (int i = 0; i < d.Cb_Region_->count(); ++i)
                regions.append(d.Cb_Region_->itemText(i));
            EXPECT_EQ(countries, (QStringList{QStringLiteral("Deutschland"), QStringLiteral("Frankreich")}));
            const QStringList germanRegions{QStringLiteral("Bayern"), QStringLiteral("Hessen")};
            // Without a shared country the list has to be empty and not just disabled. With
            // Germany chosen, an entry "Bretagne" would mean that the list is not limited to the
            // country.
            EXPECT_EQ(regions, e.RegionEnabled ? germanRegions : QStringList());
            d.Action_Cancel->trigger();
        });
        // OK never pressed: nothing changed.
        const QList<ZLocation> pictures = c.Pictures();
        // A country that was left out reads back as "-", so the empty text of the second case is
        // translated before the comparison.
        for (int i = 0; i < keys.size(); ++i)
            EXPECT_EQ(Stored(keys[i]).Land, pictures[i].Land.isEmpty() ? QStringLiteral("-") : pictures[i].Land);
    }
}

TEST_F(PictureLocation, OkWritesTheTickedFieldsIntoEveryPictureAndLeavesTheOthers)
{
    const ZLocation munich = Munich();
    struct Case
    {
        const char *Name;
        // Runs on the open dialog just before OK, and may hold expectations of its own about what
        // the edit does to the boxes and lists.
        std::function<void(TDlgStandort &)> Edit;
        std::function<ZLocation(ZLocation)> Expected; // from the picture as it was
    };
    const Case cases[] = {
        {"nothing changed writes nothing", [](TDlgStandort &) {}, [](ZLocation l) { return l; }},
        {"a new region ticks all places: the country stays and the town empties",
         [&](TDlgStandort &d) {
             Choose(d.Cb_Region_, QStringLiteral("Hessen"));
             // Only the region was chosen, yet the boxes of country and town are ticked too.
             // Munich does not lie in Hessen, so the town loses its selection, index -1, and is
             // stored as "-".
             EXPECT_TRUE(d.Chk_Save_Land->isChecked());
             EXPECT_TRUE(d.Chk_Save_Stadt->isChecked());
             EXPECT_TRUE(d.Cb_Stadt_->isEnabled());
             EXPECT_EQ(d.Cb_Stadt_->currentIndex(), -1);
         },
         [&](ZLocation l) {
             l.Region = FHesse;
             l.Stadt = QStringLiteral("-");
             return l;
         }},
        {"a town of another region is chosen after its region",
         [&](TDlgStandort &d) {
             // The region has to come first: choosing a region empties the town, so a town picked
             // before it would be lost.
             Choose(d.Cb_Region_, QStringLiteral("Hessen"));
             Choose(d.Cb_Stadt_, QStringLiteral("Frankfurt"));
         },
         [&](ZLocation l) {
             l.Region = FHesse;
             l.Stadt = FFrankfurt;
             return l;
         }},
        {"Delete in the country empties all three places",
         [](TDlgStandort &d) {
             // The key goes straight to the country box. A region or town cannot stand without a
             // country, so both are disabled and the three places are stored as "-".
             QTest::keyClick(d.Cb_Land_, Qt::Key_Delete);
             EXPECT_FALSE(d.Cb_Region_->isEnabled());
             EXPECT_FALSE(d.Cb_Stadt_->isEnabled());
         },
         [](ZLocation l) {
             l.Land = l.Region = l.Stadt = QStringLiteral("-");
             return l;
         }},
        // The three place boxes go together, so a region can never be written without its country.
        {"unticking one place box unticks all three",
         [&](TDlgStandort &d) {
             Choose(d.Cb_Region_, QStringLiteral("Hessen"));
             // The choice of Hessen has ticked the boxes, and click, unlike setChecked, unticks
             // one the way a user does. The dialog still shows the new region, but OK must leave
             // the stored places alone.
             d.Chk_Save_Region->click();
             EXPECT_FALSE(d.Chk_Save_Land->isChecked());
             EXPECT_FALSE(d.Chk_Save_Stadt->isChecked());
         },
         [](ZLocation l) { return l; }},
        {"viewpoint and projection",
         [](TDlgStandort &d) {
             // No box is ticked here. The new values reach the pictures only if the two edits tick
             // their boxes themselves.
             d.Edit_Standpunkt->setText(QStringLiteral("Turm"));
             Choose(d.Cb_GeoProjektionen_, QStringLiteral("Lambert"));
         },
         [&](ZLocation l) {
             l.Standpunkt = QStringLiteral("Turm");
             l.Projektion = FLambert;
             return l;
         }},
        {"a latitude in the south, the longitude untouched",
         [](TDlgStandort &d) {
             d.Edit_Lat_Deg->SetValue(33);
             d.Edit_Lat_Min->SetValue(52);
             d.Edit_Lat_Sec->SetValue(4.56);
             // Entry 0 is the south. The dialog opened with the north of the Munich picture, so
             // the direction has to be switched as well.
             d.Chk_Lat_Direction->setCurrentIndex(0);
             EXPECT_FALSE(d.Chk_Save_Longitude->isChecked());
         },
         [](ZLocation l) {
             l.Latitude = Coord(33, 52, hsSouth, 4.56);
             return l;
         }},
        {"only the direction of the longitude",
         [](TDlgStandort &d) { d.Chk_Long_Direction->setCurrentIndex(0); },
         [](ZLocation l) {
             // Entry 0 is the west. Degrees, minutes and seconds keep the loaded 11, 34 and 30, so
             // the changed direction alone makes the dialog store the whole coordinate anew.
             l.Longitude = Coord(11, 34, hsWest, 30);
             return l;
         }},
        // The equator cannot be stored: all zeros empty the latitude.
        {"zero degrees, minutes and seconds empty the latitude",
         [](TDlgStandort &d) {
             d.Edit_Lat_Deg->SetValue(0);
             d.Edit_Lat_Min->SetValue(0);
             d.Edit_Lat_Sec->SetValue(0);
         },
         [](ZLocation l) {
             // This agrees with the way back: a picture without coordinates opens with zeros, so
             // what is stored here looks the same the next time.
             l.Latitude = ZCoordField::EmptyText;
             return l;
         }},
        {"180 degrees east is the largest longitude",
         [](TDlgStandort &d) {
             // Minutes and seconds must be cleared too, since the picture opens with 34 and 30.
             // Together with 180 degrees they would go beyond the limit and be refused.
             d.Edit_Long_Deg->SetValue(180);
             d.Edit_Long_Min->SetValue(0);
             d.Edit_Long_Sec->SetValue(0);
         },
         [](ZLocation l) {
             l.Longitude = Coord(180, 0, hsEast, 0);
             return l;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Two equal pictures per case show that the value goes into both and not just the first.
        // They are new for each case, so no change carries over from the one before.
        const QStringList keys{AddPicture(munich), AddPicture(munich)};
        ZScriptedPrompter prompter;
        // The answer has to wait in the prompter before RunShown, because OK asks its question
        // while the dialog is still running.
        prompter.AnswerConfirm({mrYes, false, false});
        RunShown(keys, [&](TDlgStandort &d) {
            c.Edit(d);
            d.Action_Okay->trigger();
            EXPECT_FALSE(d.isVisible()) << "OK did not close the dialog";
        });
        // One question for the whole set, however many pictures it holds, and also when nothing
        // was changed. The assertion guards the access to the first entry below.
        ASSERT_EQ(prompter.Confirmations().size(), 1);
        EXPECT_EQ(prompter.Confirmations()[0].Key, QStringLiteral("PICTURE_LOCATION_SAVE"));
        EXPECT_TRUE(prompter.Messages().isEmpty()) << prompter.Texts().join(QLatin1Char('|')).toStdString();
        for (const QString &key : keys)
            EXPECT_EQ(Stored(key), c.Expected(munich));
    }
}

// Three pictures in two countries: OK with the places untouched keeps each picture's own.
TEST_F(PictureLocation, DifferingPlacesStayEachPicturesOwnUnlessTheUserChoosesOne)
{
    ZLocation france = Munich();
    france.Land = FFrance;
    france.Region = FBrittany;
    france.Stadt = QStringLiteral("-");
    // The odd one stands in the middle, so a dialog that compared just the first and last picture
    // would wrongly show Munich as shared.
    const QStringList keys{AddPicture(Munich()), AddPicture(france), AddPicture(Munich())};
    ZScriptedPrompter prompter;
    prompter.AnswerConfirm({mrYes, false, false});
    RunShown(keys, [](TDlgStandort &d) {
        d.Edit_Standpunkt->setText(QStringLiteral("Ufer"));
        d.Action_Okay->trigger();
    });
    ZLocation expectedMunich = Munich(), expectedFrance = france;
    // The viewpoint is shared by the three pictures and is the one field edited, so it is the one
    // difference expected in each row.
    expectedMunich.Standpunkt = expectedFrance.Standpunkt = QStringLiteral("Ufer");
    EXPECT_EQ(Stored(keys[0]), expectedMunich);
    EXPECT_EQ(Stored(keys[1]), expectedFrance);
    EXPECT_EQ(Stored(keys[2]), expectedMunich);

    // The second run works on the rows the first one left behind and needs an answer of its own.
    prompter.AnswerConfirm({mrYes, false, false});
    RunShown(keys, [](TDlgStandort &d) {
        // The pictures share no country, so the region box opens disabled and empty. The country
        // has to be chosen before "Bretagne" can be found in its list.
        Choose(d.Cb_Land_, QStringLiteral("Frankreich"));
        Choose(d.Cb_Region_, QStringLiteral("Bretagne"));
        d.Action_Okay->trigger();
    });
    // The two Munich pictures now take over country and region and lose their town to "-". As the
    // other columns already agreed, the three rows end up equal.
    for (const QString &key : keys)
        EXPECT_EQ(Stored(key), expectedFrance);
}

// The coordinate checks run before the question and whatever the boxes say; a refused value
// writes nothing and leaves the dialog open.
TEST_F(PictureLocation, CoordinatesBeyondTheLimitsAreRefusedBeforeAnythingIsAsked)
{
    struct Case
    {
        const char *Name;
        std::function<void(TDlgStandort &)> Edit;
        // The number of the language text the warning must carry; latitude and longitude have one
        // each.
        int Text;
    };
    const Case cases[] = {
        {"84 degrees and a hundredth of a second north",
         [](TDlgStandort &d) {
             d.Edit_Lat_Deg->SetValue(84);
             d.Edit_Lat_Sec->SetValue(0.01);
             // This comes last, because the edits above tick the box themselves. The value is
             // refused although it would not be written.
             d.Chk_Save_Latitude->setChecked(false);
         },
         588},
        {"84 degrees 1 minute south with its box ticked",
         [](TDlgStandort &d) {
             d.Edit_Lat_Deg->SetValue(84);
             d.Edit_Lat_Min->SetValue(1);
             // The limit applies to the south as to the north.
             d.Chk_Lat_Direction->setCurrentIndex(0);
         },
         588},
        // The field would hold it as 180 degrees: the check is on what was typed.
        {"180 degrees 30 minutes west",
         [](TDlgStandort &d) {
             d.Edit_Long_Deg->SetValue(180);
             d.Edit_Long_Min->SetValue(30);
             d.Chk_Long_Direction->setCurrentIndex(0);
         },
         589},
    };
    // One picture serves the cases in turn. That works because a refused value writes nothing,
    // which the last check of the loop confirms each time.
    const QString key = AddPicture(Munich());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ZScriptedPrompter prompter;
        RunShown({key}, [&](TDlgStandort &d) {
            // A valid edit beside the refused one. If the viewpoint stayed "Marienplatz", the
            // refusal stopped the whole save and not just the coordinate.
            d.Edit_Standpunkt->setText(QStringLiteral("Gipfel"));
            c.Edit(d);
            d.Action_Okay->trigger();
            EXPECT_TRUE(d.isVisible()) << "a refused coordinate closed the dialog";
            d.Action_Cancel->trigger();
        });
        EXPECT_TRUE(prompter.Confirmations().isEmpty());
        ASSERT_EQ(prompter.Messages().size(), 1);
        EXPECT_EQ(prompter.Messages()[0].Kind, ZMessageKind::Warning);
        EXPECT_EQ(prompter.Messages()[0].Text, GetLangText(c.Text));
        EXPECT_EQ(Stored(key), Munich());
    }
    // An empty text on both sides would satisfy the comparison above, so the two warnings are
    // checked to have words at all.
    EXPECT_FALSE(GetLangText(588).isEmpty());
    EXPECT_FALSE(GetLangText(589).isEmpty());
}

TEST_F(PictureLocation, CancelADeclinedQuestionAndARangeErrorWriteNothing)
{
    struct Case
    {
        const char *Name;
        std::function<void(TDlgStandort &)> Finish;
        // The answers to queue before the dialog opens; the list is empty where no question is
        // expected.
        QList<ZConfirmAnswer> Confirm;
        bool StaysOpen;
        // An empty text means that messages are not looked at in this case.
        QString Message;
    };
    const Case cases[] = {
        {"cancel", [](TDlgStandort &d) { d.Action_Cancel->trigger(); }, {}, false, QString()},
        {"the question declined", [](TDlgStandort &d) { d.Action_Okay->trigger(); }, {{mrNo, false, false}}, true,
         QString()},
        {"minutes beyond 59 in the edit",
         [](TDlgStandort &d) {
             // The typed keys and the check of the edit depend on the keyboard focus, which needs
             // an active window.
             d.activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
             d.Edit_Lat_Min->setFocus(Qt::TabFocusReason);
             // The edit opens with 8 minutes. Selecting it first lets the typed 75 replace the 8
             // instead of being added to it.
             d.Edit_Lat_Min->selectAll();
             QTest::keyClicks(d.Edit_Lat_Min, QStringLiteral("75"));
             d.Action_Okay->trigger();
         },
         {}, true, QStringLiteral("Der Wert muss zwischen 0 und 59 liegen.")},
    };
    const QString key = AddPicture(Munich());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ZScriptedPrompter prompter;
        for (const ZConfirmAnswer &answer : c.Confirm)
            prompter.AnswerConfirm(answer);
        RunShown({key}, [&](TDlgStandort &d) {
            d.Edit_Standpunkt->setText(QStringLiteral("Gipfel"));
            c.Finish(d);
            // Asked right after the last action, while the dialog still exists.
            EXPECT_EQ(d.isVisible(), c.StaysOpen);
        });
        if (!c.Message.isEmpty()) {
            ASSERT_FALSE(prompter.Messages().isEmpty());
            // Just the first message is compared, so a further one would not fail the case.
            EXPECT_EQ(prompter.Messages()[0].Text, c.Message);
        }
        EXPECT_EQ(Stored(key), Munich());
    }
}

TEST_F(PictureLocation, WithoutTheEditRightTheValuesOnlyShow)
{
    const QString key = AddPicture(Munich());
    // The width with the save boxes showing, kept as the measure for the narrower form in the
    // second run.
    int fullWidth = 0;
    RunShown({key}, [&](TDlgStandort &d) {
        fullWidth = d.width();
        EXPECT_TRUE(d.Action_Okay->isEnabled());
        EXPECT_TRUE(d.Panel_CheckBoxes->isVisible());
        // Each box sits level with its field.
        const std::pair<QCheckBox *, QWidget *> rows[] = {{d.Chk_Save_Land, d.Cb_Land_},
                                                          {d.Chk_Save_Standpunkt, d.Edit_Standpunkt},
                                                          {d.Chk_Save_Latitude, d.Edit_Lat_Deg},
                                                          {d.Chk_Save_Longitude, d.Edit_Long_Deg},
                                                          {d.Chk_Save_Projektion, d.Cb_GeoProjektionen_}};
        for (const auto &[box, field] : rows) {
            // Box and field lie in different panels, so their centres are mapped to the dialog
            // before the heights are compared. Two pixels of difference are allowed.
            const int boxMiddle = box->mapTo(&d, box->rect().center()).y();
            const int fieldMiddle = field->mapTo(&d, field->rect().center()).y();
            EXPECT_NEAR(boxMiddle, fieldMiddle, 2) << box->objectName().toStdString();
        }
        SaveScreenshot(d, QStringLiteral("DlgStandort.png"));
        d.Action_Cancel->trigger();
    });
    // Must stand between the two runs: the first one needs the edit right to measure the full
    // form.
    GrantOnly(QStringLiteral("1000"), true, false, false);
    RunShown({key}, [&](TDlgStandort &d) {
        EXPECT_FALSE(d.Action_Okay->isEnabled());
        EXPECT_FALSE(d.Panel_InputFields->isEnabled());
        EXPECT_FALSE(d.Panel_CheckBoxes->isVisible());
        EXPECT_LT(d.width(), fullWidth);
        EXPECT_EQ(d.Cb_Land_->currentText(), QStringLiteral("Deutschland"));
        SaveScreenshot(d, QStringLiteral("DlgStandort-readonly.png"));
        // Triggering a disabled action does nothing in Qt, so the dialog has to stay open and the
        // row unchanged.
        d.Action_Okay->trigger();
        EXPECT_TRUE(d.isVisible()) << "the disabled OK saved";
        d.Action_Cancel->trigger();
    });
    EXPECT_EQ(Stored(key), Munich());
}

TEST_F(PictureLocation, EveryTextTheFormShowsComesFromTheLanguageFile)
{
    ExpectFormTextsOf<TDlgStandort>();
}

} // namespace picturelocationtest
