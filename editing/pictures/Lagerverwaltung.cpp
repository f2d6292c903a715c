/*
 * Shows and changes where pictures are stored, for several pictures at once. EffectiveStorage
 * finds the level that decides a picture's storage; loading merges these results into the form,
 * and saving asks again for each picture to see what may be written to it. The place combo depends
 * on the location combo: choosing a location refills it, and having none empties and disables it.
 * ExecuteStorageData therefore fills the locations before it loads the pictures.
 */
#include "pictures/Lagerverwaltung.h"

#include "framework/Eigenschaften.h"
#include "Fortschrittanzeige.h"
#include "GloVar.h"
#include "ObjectTypes.h"
#include "OrvenaLists.h"
#include "pictures/PictureEditing.h"
#include "WaitCursor.h"
#include "database/DataBase.h"
#include "entities/Bild.h"
#include "entities/Diamagazine.h"
#include "entities/Film.h"
#include "entities/Volume.h"
#include "fields/Fields.h"
#include "records/TableNumbers.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using columndata::tDiamagazine;
using columndata::tLagerorte;
using columndata::tLagerplaetze;

namespace lagerverwaltung {

// A field the record lacks gives "-", the mark for no key, so callers can treat it like a field
// without a reference.
QString KeyOf(const ZDataRecord &record, uint32_t fieldId)
{
    const ZField *field = record.FieldByID(fieldId);
    return field ? field->AsString() : QStringLiteral("-");
}

// The key is tested first, which spares the query for "-" or an empty field. The record found is
// released at once, as just its existence matters.
bool RowExists(int table, const QString &key)
{
    return IsRecordKey(key) && DataBase->GetTable(table)->FindByUkey(key) != nullptr;
}

} // namespace lagerverwaltung

// Tries tray, film and picture in turn and takes location and place from the same level, so the
// two are not mixed. For example, a tray without a location is passed over, and a film with an
// existing one then decides, whatever the picture's own fields hold.
ZPictureStorage EffectiveStorage(const ZBild &picture)
{
    using lagerverwaltung::KeyOf;
    const QString trayKey = KeyOf(picture, ZBild::FieldDiaMagazin);
    if (IsRecordKey(trayKey))
        if (std::unique_ptr<ZDataRecord> tray = DataBase->GetTable(tDiamagazine)->FindByUkey(trayKey))
            if (IsRecordKey(KeyOf(*tray, ZDiaMagazin::FieldLagerOrt)))
                return {ZPictureStorage::Source::Tray, KeyOf(*tray, ZDiaMagazin::FieldLagerOrt),
                        KeyOf(*tray, ZDiaMagazin::FieldLagerPlatz)};
    // A film whose location key has no row in the table does not count, and the picture's own
    // storage applies.
    if (const ZFilm *film = picture.SharedFilm())
        if (lagerverwaltung::RowExists(tLagerorte, KeyOf(*film, ZFilm::FieldLagerOrt)))
            return {ZPictureStorage::Source::Film, KeyOf(*film, ZFilm::FieldLagerOrt),
                    KeyOf(*film, ZFilm::FieldLagerPlatz)};
    // The last level is returned untested, so Location may be "-" here.
    return {ZPictureStorage::Source::Picture, KeyOf(picture, ZBild::FieldLagerOrt), KeyOf(picture, ZBild::FieldLagerPlatz)};
}

TDlgLagerverwaltung::TDlgLagerverwaltung(QWidget *parent) : TDlgPictureForm(QStringLiteral("DlgLagerverwaltung"), parent)
{
    setWindowTitle(QStringLiteral("Lagerverwaltung"));
    // Sets the two panel members that the rest of the constructor uses as parents.
    layout()->addWidget(NewInputRow(QStringLiteral("Panel_InputFields"), QStringLiteral("Panel_CheckBoxes"),
                                    Panel_InputFields, Panel_CheckBoxes, this));
    auto *fields = new QGridLayout(Panel_InputFields);

    auto newCombo = [this](const char *name) {
        auto *combo = new TRecordComboBox(Panel_InputFields);
        combo->setObjectName(QString::fromLatin1(name));
        combo->setMaxVisibleItems(15);
        combo->setMinimumContentsLength(28);
        return combo;
    };
    Cb_LagerOrt_ = newCombo("Cb_LagerOrt_");
    Cb_LagerPlatz_ = newCombo("Cb_LagerPlatz_");
    Edit_Ablage = new QLineEdit(Panel_InputFields);
    Edit_Ablage->setObjectName(QStringLiteral("Edit_Ablage"));
    // Limits typed filing marks to 50 characters.
    Edit_Ablage->setMaxLength(50);
    const std::pair<const char *, QString> labels[] = {{"Label_LagerOrt", QStringLiteral("Lagerort")},
                                                       {"Label_LagerPlatz", QStringLiteral("Lagerplatz")},
                                                       {"Label_Ablage", QStringLiteral("Ablage")}};
    QWidget *const inputs[] = {Cb_LagerOrt_, Cb_LagerPlatz_, Edit_Ablage};
    for (int row = 0; row < 3; ++row) {
        auto *label = new QLabel(labels[row].second, Panel_InputFields);
        label->setObjectName(QString::fromLatin1(labels[row].first));
        fields->addWidget(label, row, 0);
        fields->addWidget(inputs[row], row, 1);
    }

    Chk_Save_LagerOrt = NewSaveBox(QStringLiteral("Chk_Save_LagerOrt"), Cb_LagerOrt_, Panel_CheckBoxes);
    Chk_Save_LagerPlatz = NewSaveBox(QStringLiteral("Chk_Save_LagerPlatz"), Cb_LagerPlatz_, Panel_CheckBoxes);
    Chk_Save_Ablage = NewSaveBox(QStringLiteral("Chk_Save_Ablage"), Edit_Ablage, Panel_CheckBoxes);

    // A place belongs to its location: the two are saved together or not at all.
    connect(Chk_Save_LagerOrt, &QCheckBox::toggled, Chk_Save_LagerPlatz, &QCheckBox::setChecked);
    // The two connections do not run in circles, since toggled is emitted on a real change of
    // state. Ticking the place ticks the location, whose signal then finds the place already
    // ticked.
    connect(Chk_Save_LagerPlatz, &QCheckBox::toggled, Chk_Save_LagerOrt, &QCheckBox::setChecked);
    connect(Cb_LagerOrt_, &TRecordComboBox::OnChange, this, &TDlgLagerverwaltung::Cb_LagerOrt_Change);
    ClearOnDelete(Cb_LagerOrt_);
    // Starts with an empty, disabled place combo until a location is chosen.
    ClearStoragePlaces();

    ApplyPictureEditRight({Panel_InputFields}, {Panel_CheckBoxes});
}

// Reads the table without a condition and lets HasStoragePlaces decide which locations are
// offered.
void TDlgLagerverwaltung::FillStorageLocations()
{
    FillComboFromTable(Cb_LagerOrt_, tLagerorte, QString(), {}, HasStoragePlaces);
}

// Needs FStorageLocation to be set, since its key is the query's parameter; Cb_LagerOrt_Change
// sees to that. The first place is chosen so that a location comes with a place when it has any.
void TDlgLagerverwaltung::FillStoragePlaces()
{
    FillComboFromTable(Cb_LagerPlatz_, tLagerplaetze, QStringLiteral("lagerort = ?"), {FStorageLocation->Ukey()});
    if (Cb_LagerPlatz_->count() > 0)
        Cb_LagerPlatz_->setCurrentIndex(0);
}

void TDlgLagerverwaltung::ClearStoragePlaces()
{
    // The pointer is borrowed from the location combo's item, so it is dropped once no location is
    // selected.
    FStorageLocation = nullptr;
    ClearComboRecords(Cb_LagerPlatz_);
    Cb_LagerPlatz_->setEnabled(false);
}

void TDlgLagerverwaltung::Cb_LagerOrt_Change()
{
    ZDataRecord *location = SelectedComboRecord(Cb_LagerOrt_);
    if (!location) {
        ClearStoragePlaces();
        return;
    }
    // Set before the places are filled, because FillStoragePlaces reads it.
    FStorageLocation = location;
    FillStoragePlaces();
    Cb_LagerPlatz_->setEnabled(true);
}

// Merges the storage in force, not the pictures' own fields, so pictures of one film show the
// film's location. If they share the location but lie in places A and B, the combo keeps the first
// place in the list.
void TDlgLagerverwaltung::LoadFromPictures()
{
    ZMergedText location, place, filing;
    ForEachPicture([&](ZBild &picture) {
        const ZPictureStorage storage = EffectiveStorage(picture);
        location.Fold(storage.Location);
        place.Fold(storage.Place);
        filing.Fold(MergeTextOf(picture, ZBild::FieldAblage));
    });
    // Selecting the location lists its places with the first one chosen; the shared place, when
    // it is one of them, replaces that.
    if (location.Shared()) {
        SelectComboKey(Cb_LagerOrt_, location.Value());
        // A shared location that is not in the combo, such as "-", leaves no location selected and
        // so no places to choose from.
        if (FStorageLocation && place.Shared())
            SelectComboKey(Cb_LagerPlatz_, place.Value());
    }
    // Unticked after the selections above, so that filling the combos does not count as a change
    // by the user.
    Chk_Save_LagerOrt->setChecked(false);
    Chk_Save_LagerPlatz->setChecked(false);
    if (filing.Shared())
        Edit_Ablage->setText(filing.Value());
    Chk_Save_Ablage->setChecked(false);
}

// Decides anew for each picture, as a selection can mix all three levels. Location and place go to
// pictures that carry their own storage. The filing mark is written more widely: a picture on a
// film with a location still takes it, one governed by its tray does not.
void TDlgLagerverwaltung::Action_OkayExecute()
{
    SavePictures(Panel_InputFields, QStringLiteral("PICTURE_STORAGE_SAVE"), true, [this](ZBild &picture) {
        const ZPictureStorage::Source from = EffectiveStorage(picture).From;
        if ((Chk_Save_LagerOrt->isChecked() || Chk_Save_LagerPlatz->isChecked())
            && from == ZPictureStorage::Source::Picture) {
            QString location, place;
            GetComboKey(Cb_LagerOrt_, location);
            GetComboKey(Cb_LagerPlatz_, place);
            picture.FieldByID(ZBild::FieldLagerOrt)->SetAsString(location);
            picture.FieldByID(ZBild::FieldLagerPlatz)->SetAsString(place);
        }
        if (Chk_Save_Ablage->isChecked() && from != ZPictureStorage::Source::Tray)
            picture.FieldByID(ZBild::FieldAblage)->SetAsString(Edit_Ablage->text());
    });
}

// Loading selects among the filled locations and runs over the locked keys, so both steps come
// before it. The caller takes over the dialog.
void ExecuteStorageData(const QStringList &keys)
{
    RunPictureEditDialog(keys, [](const QStringList &locked) {
        std::unique_ptr<TDlgLagerverwaltung> dialog(TDlgOrvena::create<TDlgLagerverwaltung>(ActiveOwnerForm()));
        dialog->SetPictureKeys(locked);
        dialog->FillStorageLocations();
        dialog->LoadFromPictures();
        return std::unique_ptr<QDialog>(std::move(dialog));
    });
}
