/*
 * Lets the user set country, region, town, viewpoint, coordinates and projection for many pictures
 * at once. ExecutePictureLocation enters through RunPictureEditDialog; FormShowPictures fills the
 * lists and shows the values the pictures share. The place combos form a chain held in FCountry
 * and FRegion: a change empties what lies below it and refills the next list, and their save boxes
 * act as one. OK first checks both coordinates, then passes SavePictures a callback that writes
 * the ticked fields into each picture. Coordinates are edited as unsigned parts with a direction
 * box and converted by ZCoordField.
 */
#include "pictures/Standort.h"

#include "framework/Eigenschaften.h"
#include "Fortschrittanzeige.h"
#include "MessageBoxes.h"
#include "OrvenaEdit.h"
#include "OrvenaLists.h"
#include "pictures/PictureEditing.h"
#include "entities/Bild.h"
#include "fields/Fields.h"
#include "records/TableNumbers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

using columndata::tGeoprojektionen;
using columndata::tLaender;
using columndata::tRegionen;
using columndata::tStaedte;

namespace standort {

constexpr int kLatitudeTooLargeText = 588;
constexpr int kLongitudeTooLargeText = 589;
// Limits for degrees, minutes and seconds taken together; the edits themselves only bound each
// part.
constexpr double kMaxLatitude = 84.0;
constexpr double kMaxLongitude = 180.0;
// The direction boxes list south and west first; north and east are chosen at start.
constexpr int kSouthItem = 0;
constexpr int kWestItem = 0;
constexpr int kNorthOrEastItem = 1;
constexpr int kComboRows = 20;
constexpr int kComboWidth = 260;

TBDBFloatEdit *NewCoordinateEdit(const char *name, int decimals, double maximum, QWidget *parent)
{
    auto *edit = new TBDBFloatEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->SetNullable(false);
    edit->SetDecimals(decimals);
    // Starts at 0 because the side of the equator or meridian lies in the direction box, not in a
    // sign.
    edit->SetRange(0, maximum);
    edit->SetValue(0.0);
    return edit;
}

QComboBox *NewDirection(const char *name, const QString &first, const QString &second, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->addItems({first, second});
    combo->setCurrentIndex(kNorthOrEastItem);
    return combo;
}

int Whole(TBDBFloatEdit *edit)
{
    return edit->GetAsInteger();
}

double Seconds(TBDBFloatEdit *edit)
{
    return edit->GetValue().toDouble();
}

} // namespace standort

// FLatitude and FLongitude are scratch fields of no picture, used to convert between stored text
// and degrees, minutes and seconds. The order in the body matters: the controls are made before
// the save boxes that follow them, and the edit right is applied last, when both panels are
// filled.
TDlgStandort::TDlgStandort(QWidget *parent)
    : TDlgPictureForm(QStringLiteral("DlgStandort"), parent),
      FLatitude(std::make_unique<ZCoordField>(nullptr, QStringLiteral("latitude"), ZBild::FieldLatitude)),
      FLongitude(std::make_unique<ZCoordField>(nullptr, QStringLiteral("longitude"), ZBild::FieldLongitude))
{
    setWindowTitle(QStringLiteral("Standort"));
    layout()->addWidget(NewInputRow(QStringLiteral("Panel_InputFields"), QStringLiteral("Panel_CheckBoxes"),
                                    Panel_InputFields, Panel_CheckBoxes, this));

    QWidget *in = Panel_InputFields;
    auto *grid = new QGridLayout(in);
    Label_Land = NewLabel("Label_Land", QStringLiteral("Land"), in);
    Cb_Land_ = NewRecordCombo("Cb_Land_", standort::kComboRows, in);
    Label_Region = NewLabel("Label_Region", QStringLiteral("Region"), in);
    Cb_Region_ = NewRecordCombo("Cb_Region_", standort::kComboRows, in);
    Label_Stadt = NewLabel("Label_Stadt", QStringLiteral("Stadt"), in);
    Cb_Stadt_ = NewRecordCombo("Cb_Stadt_", standort::kComboRows, in);
    Label_Standpunkt = NewLabel("Label_Standpunkt", QStringLiteral("Standpunkt"), in);
    Edit_Standpunkt = new QLineEdit(in);
    Edit_Standpunkt->setObjectName(QStringLiteral("Edit_Standpunkt"));
    Edit_Standpunkt->setMaxLength(200);

    Grp_Koordinaten = new QGroupBox(QStringLiteral("Koordinaten"), in);
    Grp_Koordinaten->setObjectName(QStringLiteral("Grp_Koordinaten"));
    QWidget *co = Grp_Koordinaten;
    auto *coordinates = new QGridLayout(co);
    Label_Grad = NewLabel("Label_Grad", QStringLiteral("Grad"), co);
    Label_Minute = NewLabel("Label_Minute", QStringLiteral("Minute"), co);
    Label_Sekunde = NewLabel("Label_Sekunde", QStringLiteral("Sekunde"), co);
    Label_Breitengrad = NewLabel("Label_Breitengrad", QStringLiteral("Breitengrad"), co);
    Edit_Lat_Deg = standort::NewCoordinateEdit("Edit_Lat_Deg", 0, 84, co);
    Edit_Lat_Min = standort::NewCoordinateEdit("Edit_Lat_Min", 0, 59, co);
    Edit_Lat_Sec = standort::NewCoordinateEdit("Edit_Lat_Sec", 2, 59.99, co);
    Chk_Lat_Direction = standort::NewDirection("Chk_Lat_Direction", QStringLiteral("Süd"), QStringLiteral("Nord"), co);
    Label_Laengengrad = NewLabel("Label_Laengengrad", QStringLiteral("Längengrad"), co);
    Edit_Long_Deg = standort::NewCoordinateEdit("Edit_Long_Deg", 0, 180, co);
    Edit_Long_Min = standort::NewCoordinateEdit("Edit_Long_Min", 0, 59, co);
    Edit_Long_Sec = standort::NewCoordinateEdit("Edit_Long_Sec", 2, 59.99, co);
    Chk_Long_Direction = standort::NewDirection("Chk_Long_Direction", QStringLiteral("West"), QStringLiteral("Ost"), co);
    coordinates->addWidget(Label_Grad, 0, 1);
    coordinates->addWidget(Label_Minute, 0, 2);
    coordinates->addWidget(Label_Sekunde, 0, 3);
    coordinates->addWidget(Label_Breitengrad, 1, 0);
    coordinates->addWidget(Edit_Lat_Deg, 1, 1);
    coordinates->addWidget(Edit_Lat_Min, 1, 2);
    coordinates->addWidget(Edit_Lat_Sec, 1, 3);
    coordinates->addWidget(Chk_Lat_Direction, 1, 4);
    coordinates->addWidget(Label_Laengengrad, 2, 0);
    coordinates->addWidget(Edit_Long_Deg, 2, 1);
    coordinates->addWidget(Edit_Long_Min, 2, 2);
    coordinates->addWidget(Edit_Long_Sec, 2, 3);
    coordinates->addWidget(Chk_Long_Direction, 2, 4);

    Label_Projektion = NewLabel("Label_Projektion", QStringLiteral("Anzeigeparameter"), in);
    Cb_GeoProjektionen_ = NewRecordCombo("Cb_GeoProjektionen_", standort::kComboRows, in);
    for (TRecordComboBox *combo : {Cb_Land_, Cb_Region_, Cb_Stadt_, Cb_GeoProjektionen_})
        combo->setMinimumWidth(standort::kComboWidth);

    // Rows 0 to 3 hold the pairs of label and field; line is then 4 for the coordinates over both
    // columns and 5 for the projection.
    int line = 0;
    for (const auto &[label, field] : {std::pair<QWidget *, QWidget *>{Label_Land, Cb_Land_},
                                       {Label_Region, Cb_Region_},
                                       {Label_Stadt, Cb_Stadt_},
                                       {Label_Standpunkt, Edit_Standpunkt}}) {
        grid->addWidget(label, line, 0);
        grid->addWidget(field, line++, 1);
    }
    grid->addWidget(Grp_Koordinaten, line++, 0, 1, 2);
    grid->addWidget(Label_Projektion, line, 0);
    grid->addWidget(Cb_GeoProjektionen_, line, 1);

    QWidget *boxes = Panel_CheckBoxes;
    Chk_Save_Land = NewSaveBox(QStringLiteral("Chk_Save_Land"), Cb_Land_, boxes);
    Chk_Save_Region = NewSaveBox(QStringLiteral("Chk_Save_Region"), Cb_Region_, boxes);
    Chk_Save_Stadt = NewSaveBox(QStringLiteral("Chk_Save_Stadt"), Cb_Stadt_, boxes);
    Chk_Save_Standpunkt = NewSaveBox(QStringLiteral("Chk_Save_Standpunkt"), Edit_Standpunkt, boxes);
    // One box stands for the whole latitude: it lines up with the degrees edit, and the loop ties
    // minutes, seconds and direction to it as well, since the parts are written together.
    Chk_Save_Latitude = NewSaveBox(QStringLiteral("Chk_Save_Latitude"), Edit_Lat_Deg, boxes);
    for (QWidget *part : {static_cast<QWidget *>(Edit_Lat_Min), static_cast<QWidget *>(Edit_Lat_Sec),
                          static_cast<QWidget *>(Chk_Lat_Direction)})
        TickOnChange(part, Chk_Save_Latitude);
    Chk_Save_Longitude = NewSaveBox(QStringLiteral("Chk_Save_Longitude"), Edit_Long_Deg, boxes);
    for (QWidget *part : {static_cast<QWidget *>(Edit_Long_Min), static_cast<QWidget *>(Edit_Long_Sec),
                          static_cast<QWidget *>(Chk_Long_Direction)})
        TickOnChange(part, Chk_Save_Longitude);
    Chk_Save_Projektion = NewSaveBox(QStringLiteral("Chk_Save_Projektion"), Cb_GeoProjektionen_, boxes);

    // The place boxes tick together in the change handlers below, not each by its own combo.
    connect(Cb_Land_, &TRecordComboBox::OnChange, this, &TDlgStandort::Cb_Land_Change);
    connect(Cb_Region_, &TRecordComboBox::OnChange, this, &TDlgStandort::Cb_Region_Change);
    connect(Cb_Stadt_, &TRecordComboBox::OnChange, this, &TDlgStandort::Cb_Stadt_Change);
    // The clicked signal comes from the user's clicks and not from setChecked, so SaveStandort can
    // set all three boxes without being called again.
    for (QCheckBox *box : {Chk_Save_Land, Chk_Save_Region, Chk_Save_Stadt})
        connect(box, &QCheckBox::clicked, this, [this, box] { SaveStandort(box); });
    // Delete in a place combo runs the same change handler as a choice, so clearing the country
    // empties the regions and towns too.
    for (TRecordComboBox *combo : {Cb_Land_, Cb_Region_, Cb_Stadt_, Cb_GeoProjektionen_})
        ClearOnDelete(combo);
    for (TBDBFloatEdit *edit : {Edit_Lat_Deg, Edit_Lat_Min, Edit_Lat_Sec, Edit_Long_Deg, Edit_Long_Min, Edit_Long_Sec})
        connect(edit, &TBDBRangeEdit::OnMinMaxError, this, &TDlgStandort::MinMaxError);

    ApplyPictureEditRight({Panel_InputFields}, {Panel_CheckBoxes});
}

// Defined here, where ZCoordField is a complete type, as deleting the two owned scratch fields
// requires.
TDlgStandort::~TDlgStandort() = default;

// ---- lists ----

void TDlgStandort::FillCountries()
{
    FillComboFromTable(Cb_Land_, tLaender);
}

void TDlgStandort::FillRegions()
{
    FillComboFromTable(Cb_Region_, tRegionen, QStringLiteral("land = ?"), {FCountry->Ukey()});
}

void TDlgStandort::FillTowns()
{
    // Needs both FCountry and FRegion set, which Cb_Region_Change checks first; the two values
    // follow the order of the question marks.
    FillComboFromTable(Cb_Stadt_, tStaedte, QStringLiteral("(land = ?) and (region = ?)"),
                         {FCountry->Ukey(), FRegion->Ukey()});
}

void TDlgStandort::FillProjections()
{
    FillComboFromTable(Cb_GeoProjektionen_, tGeoprojektionen);
}

void TDlgStandort::ClearRegions()
{
    // The country is forgotten along with its regions: while it is null, Cb_Region_Change clears
    // the towns instead of filling them.
    FCountry = nullptr;
    ClearComboRecords(Cb_Region_);
    Cb_Region_->setEnabled(false);
}

void TDlgStandort::ClearTowns()
{
    FRegion = nullptr;
    ClearComboRecords(Cb_Stadt_);
    Cb_Stadt_->setEnabled(false);
}

// ---- opening ----

void TDlgStandort::FormShowPictures()
{
    // Has to run after SetPictureKeys and before the dialog is shown: LoadFromPictures walks the
    // keys, and only a form not yet visible takes values without ticking the save boxes. The lists
    // come first, because a key can only be selected among entries that are there.
    FillCountries();
    ClearRegions();
    ClearTowns();
    FillProjections();
    LoadFromPictures();
}

void TDlgStandort::LoadFromPictures()
{
    // One pass over the pictures folds all seven values. Two pictures with the same country but
    // regions 3 and 5 end with the country shared and the region differing, so the country is
    // shown and no region is selected from them. Without pictures nothing is shared and the form
    // keeps its initial state.
    ZMergedText country, region, town, viewpoint, latitude, longitude, projection;
    ForEachPicture([&](ZBild &picture) {
        country.Fold(MergeTextOf(picture, ZBild::FieldLand));
        region.Fold(MergeTextOf(picture, ZBild::FieldRegion));
        town.Fold(MergeTextOf(picture, ZBild::FieldStadt));
        viewpoint.Fold(MergeTextOf(picture, ZBild::FieldStandpunkt));
        latitude.Fold(MergeTextOf(picture, ZBild::FieldLatitude));
        longitude.Fold(MergeTextOf(picture, ZBild::FieldLongitude));
        projection.Fold(MergeTextOf(picture, ZBild::FieldProjektion));
    });
    // A key no entry has selects nothing, so "shared" is the whole display test of a reference.
    auto shared = [](const QString &) { return true; };
    if (Shows(country, shared))
        SelectComboKey(Cb_Land_, country.Value());
    // Cleared after each value whatever the filling did, so that OK writes nothing the user has
    // not touched.
    Chk_Save_Land->setChecked(false);
    if (Shows(region, shared))
        SelectComboKey(Cb_Region_, region.Value());
    Chk_Save_Region->setChecked(false);
    if (Shows(town, shared))
        SelectComboKey(Cb_Stadt_, town.Value());
    Chk_Save_Stadt->setChecked(false);
    if (Shows(viewpoint, shared))
        Edit_Standpunkt->setText(viewpoint.Value());
    Chk_Save_Standpunkt->setChecked(false);
    // The stored text goes through the scratch field, which splits it into the parts shown.
    // firstHemisphere is the one listed at item 0, hsSouth or hsWest, so a single lambda serves
    // both coordinates.
    auto show = [](ZCoordField &scratch, const QString &text, TBDBFloatEdit *degrees, TBDBFloatEdit *minutes,
                   TBDBFloatEdit *seconds, QComboBox *direction, int firstHemisphere) {
        scratch.LoadStorageText(text);
        degrees->SetValue(scratch.GetDegrees());
        minutes->SetValue(scratch.GetMinutes());
        seconds->SetValue(scratch.GetSeconds());
        // South and west are the first items; no hemisphere (an empty value) shows north and east.
        direction->setCurrentIndex(scratch.GetHemisphere() == firstHemisphere ? 0 : standort::kNorthOrEastItem);
    };
    if (Shows(latitude, shared))
        show(*FLatitude, latitude.Value(), Edit_Lat_Deg, Edit_Lat_Min, Edit_Lat_Sec, Chk_Lat_Direction, hsSouth);
    Chk_Save_Latitude->setChecked(false);
    if (Shows(longitude, shared))
        show(*FLongitude, longitude.Value(), Edit_Long_Deg, Edit_Long_Min, Edit_Long_Sec, Chk_Long_Direction, hsWest);
    Chk_Save_Longitude->setChecked(false);
    if (Shows(projection, shared))
        SelectComboKey(Cb_GeoProjektionen_, projection.Value());
    Chk_Save_Projektion->setChecked(false);
}

// ---- editing ----

void TDlgStandort::TickPlaces()
{
    // The three boxes are set together because OK writes the places as a set. While the form is
    // being filled it is not visible, and nothing is ticked.
    if (!isVisible())
        return;
    for (QCheckBox *box : {Chk_Save_Land, Chk_Save_Region, Chk_Save_Stadt})
        box->setChecked(true);
}

void TDlgStandort::Cb_Land_Change()
{
    TickPlaces();
    FCountry = SelectedComboRecord(Cb_Land_);
    if (!FCountry) {
        ClearRegions();
        ClearTowns();
        return;
    }
    FillRegions();
    Cb_Region_->setEnabled(true);
    // Also forgets FRegion, which was chosen among the former country's regions; the towns stay
    // disabled until a region of the new country is picked.
    ClearTowns();
}

void TDlgStandort::Cb_Region_Change()
{
    TickPlaces();
    FRegion = SelectedComboRecord(Cb_Region_);
    if (!FRegion || !FCountry) {
        ClearTowns();
        return;
    }
    FillTowns();
    Cb_Stadt_->setEnabled(true);
}

void TDlgStandort::Cb_Stadt_Change()
{
    TickPlaces();
}

void TDlgStandort::SaveStandort(QCheckBox *clicked)
{
    for (QCheckBox *box : {Chk_Save_Land, Chk_Save_Region, Chk_Save_Stadt})
        box->setChecked(clicked->isChecked());
}

// ---- saving ----

bool TDlgStandort::TakeCoordinate(bool latitude)
{
    TBDBFloatEdit *degrees = latitude ? Edit_Lat_Deg : Edit_Long_Deg;
    TBDBFloatEdit *minutes = latitude ? Edit_Lat_Min : Edit_Long_Min;
    TBDBFloatEdit *seconds = latitude ? Edit_Lat_Sec : Edit_Long_Sec;
    QComboBox *direction = latitude ? Chk_Lat_Direction : Chk_Long_Direction;
    ZCoordField &scratch = latitude ? *FLatitude : *FLongitude;
    const int hemisphere = latitude ? (direction->currentIndex() == standort::kSouthItem ? hsSouth : hsNorth)
                                    : (direction->currentIndex() == standort::kWestItem ? hsWest : hsEast);
    scratch.SetDms(standort::Whole(degrees), standort::Whole(minutes), hemisphere, standort::Seconds(seconds));
    // Judged on the typed parts: the field keeps a value inside its hemisphere, so 180 degrees
    // 30 minutes would reach it as 180 degrees and pass.
    const double value = ZCoordField::DmsToDegrees(standort::Whole(degrees), standort::Whole(minutes), standort::Seconds(seconds));
    // Each edit checks only its own range, so 84 degrees with 30 minutes can be typed and is
    // caught only here: 84 + 30 / 60 = 84.5 is above 84.0. Exactly 84 degrees passes, as only a
    // greater value is refused. For the longitude 180 passes and 180.5 does not.
    if (value > (latitude ? standort::kMaxLatitude : standort::kMaxLongitude)) {
        ShowLangWarning(latitude ? standort::kLatitudeTooLargeText : standort::kLongitudeTooLargeText);
        return false;
    }
    return true;
}

void TDlgStandort::Action_OkayExecute()
{
    // The coordinates are checked before anything else, whatever the boxes say; the focus must
    // leave a pending edit first so its value counts.
    if (!MoveFocusFromEdit(this, Panel_InputFields))
        return;
    // If the latitude is refused, the longitude is not looked at and only one warning appears.
    // Returning leaves the dialog open with its entries.
    if (!TakeCoordinate(true) || !TakeCoordinate(false))
        return;
    // A single ticked box is enough to write all three places. A combo without a selection then
    // writes an empty reference into each picture, also where the pictures differed before.
    const bool places = Chk_Save_Land->isChecked() || Chk_Save_Region->isChecked() || Chk_Save_Stadt->isChecked();
    auto writeCoordinate = [](ZBild &picture, uint32_t fieldId, TBDBFloatEdit *degrees, TBDBFloatEdit *minutes,
                              TBDBFloatEdit *seconds, int hemisphere) {
        // The cast gives null for a missing field as well as for one of another type; the
        // picture's coordinate is then left alone.
        auto *field = dynamic_cast<ZCoordField *>(picture.FieldByID(fieldId));
        if (!field)
            return;
        // Three zeros stand for no coordinate and are written as null, whatever the direction box
        // says; 0 degrees 0 minutes 0.01 seconds is already a value.
        if (standort::Whole(degrees) == 0 && standort::Whole(minutes) == 0 && standort::Seconds(seconds) == 0.0)
            field->SetAsVariant(QVariant());
        else
            field->SetDms(standort::Whole(degrees), standort::Whole(minutes), hemisphere, standort::Seconds(seconds));
    };
    // The callback runs while SavePictures is still on the stack, so it may hold references to
    // this function's locals; apart from places it reads the boxes and edits anew for each
    // picture. On a false result the dialog stays open, since only a full save ends it.
    SavePictures(Panel_InputFields, QStringLiteral("PICTURE_LOCATION_SAVE"), true, [&](ZBild &picture) {
        if (places) {
            // Country first: each place drops the ones below it that do not belong to it.
            picture.FieldByID(ZBild::FieldLand)->SetAsDataRecord(SelectedComboRecord(Cb_Land_));
            picture.FieldByID(ZBild::FieldRegion)->SetAsDataRecord(SelectedComboRecord(Cb_Region_));
            picture.FieldByID(ZBild::FieldStadt)->SetAsDataRecord(SelectedComboRecord(Cb_Stadt_));
        }
        // From here each box decides for its own field alone, and an unticked one leaves the
        // pictures' values as they are, differing or not.
        if (Chk_Save_Standpunkt->isChecked())
            picture.FieldByID(ZBild::FieldStandpunkt)->SetAsString(Edit_Standpunkt->text());
        if (Chk_Save_Latitude->isChecked())
            writeCoordinate(picture, ZBild::FieldLatitude, Edit_Lat_Deg, Edit_Lat_Min, Edit_Lat_Sec,
                            Chk_Lat_Direction->currentIndex() == standort::kSouthItem ? hsSouth : hsNorth);
        if (Chk_Save_Longitude->isChecked())
            writeCoordinate(picture, ZBild::FieldLongitude, Edit_Long_Deg, Edit_Long_Min, Edit_Long_Sec,
                            Chk_Long_Direction->currentIndex() == standort::kWestItem ? hsWest : hsEast);
        if (Chk_Save_Projektion->isChecked())
            picture.FieldByID(ZBild::FieldProjektion)->SetAsDataRecord(SelectedComboRecord(Cb_GeoProjektionen_));
    });
}

void ExecutePictureLocation(const QStringList &keys)
{
    RunPictureEditDialog(keys, [](const QStringList &locked) {
        std::unique_ptr<TDlgStandort> dialog(TDlgOrvena::create<TDlgStandort>(ActiveOwnerForm()));
        // These are the pictures that could be locked, or all of them without the edit right, and
        // they must be set before FormShowPictures reads them. If that throws, the unique_ptr
        // frees the half-filled dialog and RunPictureEditDialog rolls back the transaction it
        // opened.
        dialog->SetPictureKeys(locked);
        dialog->FormShowPictures();
        return std::unique_ptr<QDialog>(dialog.release());
    });
}
