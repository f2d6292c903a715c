/*
 * Shows the camera, lens, focal length, aperture and exposure time that the chosen pictures have
 * in common and writes the ticked ones back. The constructor builds each input with a save box of
 * its own; FormShowPictures then fills the two lists and merges the values over the pictures. On
 * confirming, Action_OkayExecute hands SavePictures a callback that reads the inputs again for
 * each picture. ExecuteShootingData ties this together inside the edit transaction, where the keys
 * must be set before the values are loaded.
 */
#include "pictures/Aufnahmetechnik.h"

#include "framework/Eigenschaften.h"
#include "Fortschrittanzeige.h"
#include "MessageBoxes.h"
#include "OrvenaEdit.h"
#include "OrvenaLists.h"
#include "pictures/PictureEditing.h"
#include "entities/Bild.h"
#include "entities/Film.h"
#include "entities/Stammdaten.h"
#include "fields/Fields.h"
#include "records/TableNumbers.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>

using columndata::tHardware;

namespace aufnahmetechnik {

constexpr int kComboRows = 15;
constexpr int kComboWidth = 240;
// The lowest shown exposure code: 1/16000 second.
constexpr double kShortestExposure = -16000;

// The field starts out empty, and empty is a valid state: it stays blank when the pictures differ,
// and a blank field whose box is ticked is saved as it is.
TBDBFloatEdit *NewNumberEdit(const char *name, int decimals, double minimum, double maximum, QWidget *parent)
{
    auto *edit = new TBDBFloatEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->SetNullable(true);
    edit->SetDecimals(decimals);
    edit->SetRange(minimum, maximum);
    edit->SetValue(QVariant());
    return edit;
}

// Hardware of the predefined type only.
std::function<bool(ZDataRecord &)> OfHardwareType(int predefinedType)
{
    // A row that is not a ZHardware fails the cast and is filtered out. The type is captured by
    // value, so the returned filter does not depend on this call's argument.
    return [predefinedType](ZDataRecord &row) {
        auto *hardware = dynamic_cast<ZHardware *>(&row);
        return hardware && hardware->PredefinedType() == predefinedType;
    };
}

// The key "-" stands for no reference, just like an empty one, so both give false and any other
// text gives true.
bool IsKey(const QString &key)
{
    return !key.isEmpty() && key != QLatin1String("-");
}

} // namespace aufnahmetechnik

TDlgAufnahmetechnik::TDlgAufnahmetechnik(QWidget *parent)
    : TDlgPictureForm(QStringLiteral("DlgAufnahmetechnik"), parent)
{
    setWindowTitle(QStringLiteral("Aufnahmetechnik"));
    // Both panel pointers are null until NewInputRow is given them, so this has to come before
    // they are used as parents below.
    layout()->addWidget(NewInputRow(QStringLiteral("Panel_InputFields"), QStringLiteral("Panel_CheckBoxes"),
                                    Panel_InputFields, Panel_CheckBoxes, this));

    QWidget *in = Panel_InputFields;
    auto *grid = new QGridLayout(in);
    Label_Kamera = NewLabel("Label_Kamera", QStringLiteral("Kamera"), in);
    Cb_Kamera_ = NewRecordCombo("Cb_Kamera_", aufnahmetechnik::kComboRows, in);
    Label_Objektiv = NewLabel("Label_Objektiv", QStringLiteral("Objektiv"), in);
    Cb_Objektiv_ = NewRecordCombo("Cb_Objektiv_", aufnahmetechnik::kComboRows, in);
    for (TRecordComboBox *combo : {Cb_Kamera_, Cb_Objektiv_})
        combo->setMinimumWidth(aufnahmetechnik::kComboWidth);
    Label_Brennweite = NewLabel("Label_Brennweite", QStringLiteral("Brennweite"), in);
    Edit_Brennweite = aufnahmetechnik::NewNumberEdit("Edit_Brennweite", 0, 1, 9999, in);
    Label_Brennweite_Einheit = NewLabel("Label_Brennweite_Einheit", QStringLiteral("mm"), in);
    Label_Blende = NewLabel("Label_Blende", QStringLiteral("Blende"), in);
    Label_Blende_Vorsatz = NewLabel("Label_Blende_Vorsatz", QStringLiteral("1 /"), in);
    Edit_Blende = aufnahmetechnik::NewNumberEdit("Edit_Blende", 1, 1, 92, in);
    Label_Belichtungszeit = NewLabel("Label_Belichtungszeit", QStringLiteral("Belichtungszeit"), in);
    Edit_Belichtungszeit = new TBDBExposureTimeEdit(in);
    Edit_Belichtungszeit->setObjectName(QStringLiteral("Edit_Belichtungszeit"));
    Edit_Belichtungszeit->SetNullable(true);
    // Fractions of a second are negative codes and whole seconds positive ones, so the range runs
    // from 1/16000 second up to 3600 seconds, one hour.
    Edit_Belichtungszeit->SetRange(aufnahmetechnik::kShortestExposure, 3600);
    Edit_Belichtungszeit->SetValue(QVariant());
    Label_Belichtungszeit_Einheit = NewLabel("Label_Belichtungszeit_Einheit", QStringLiteral("Sekunde(n)"), in);

    // Label, the prefix before a number, the field, its unit.
    grid->addWidget(Label_Kamera, 0, 0);
    // The combos span columns 1 to 3, while the numbers sit in column 2. That leaves column 1 for
    // the "1 /" prefix and column 3 for the units.
    grid->addWidget(Cb_Kamera_, 0, 1, 1, 3);
    grid->addWidget(Label_Objektiv, 1, 0);
    grid->addWidget(Cb_Objektiv_, 1, 1, 1, 3);
    grid->addWidget(Label_Brennweite, 2, 0);
    grid->addWidget(Edit_Brennweite, 2, 2);
    grid->addWidget(Label_Brennweite_Einheit, 2, 3);
    grid->addWidget(Label_Blende, 3, 0);
    grid->addWidget(Label_Blende_Vorsatz, 3, 1, Qt::AlignRight);
    grid->addWidget(Edit_Blende, 3, 2);
    grid->addWidget(Label_Belichtungszeit, 4, 0);
    grid->addWidget(Edit_Belichtungszeit, 4, 2);
    grid->addWidget(Label_Belichtungszeit_Einheit, 4, 3);
    grid->setColumnStretch(3, 1);

    QWidget *boxes = Panel_CheckBoxes;
    Chk_Save_Kamera = NewSaveBox(QStringLiteral("Chk_Save_Kamera"), Cb_Kamera_, boxes);
    Chk_Save_Objektiv = NewSaveBox(QStringLiteral("Chk_Save_Objektiv"), Cb_Objektiv_, boxes);
    Chk_Save_Brennweite = NewSaveBox(QStringLiteral("Chk_Save_Brennweite"), Edit_Brennweite, boxes);
    Chk_Save_Blende = NewSaveBox(QStringLiteral("Chk_Save_Blende"), Edit_Blende, boxes);
    Chk_Save_Belichtungszeit = NewSaveBox(QStringLiteral("Chk_Save_Belichtungszeit"), Edit_Belichtungszeit, boxes);

    for (TRecordComboBox *combo : {Cb_Kamera_, Cb_Objektiv_})
        ClearOnDelete(combo);
    // The casts are needed because a braced list in a range loop must have one element type, and
    // the edits are of two classes.
    for (TBDBRangeEdit *edit : {static_cast<TBDBRangeEdit *>(Edit_Brennweite), static_cast<TBDBRangeEdit *>(Edit_Blende),
                                static_cast<TBDBRangeEdit *>(Edit_Belichtungszeit)})
        connect(edit, &TBDBRangeEdit::OnMinMaxError, this, &TDlgAufnahmetechnik::MinMaxError);

    ApplyPictureEditRight({Panel_InputFields}, {Panel_CheckBoxes});
}

void TDlgAufnahmetechnik::FillCameras()
{
    FillComboFromTable(Cb_Kamera_, tHardware, QString(), {}, aufnahmetechnik::OfHardwareType(ZHardwareTyp::TypeCamera));
}

void TDlgAufnahmetechnik::FillLenses()
{
    FillComboFromTable(Cb_Objektiv_, tHardware, QString(), {}, aufnahmetechnik::OfHardwareType(ZHardwareTyp::TypeLens));
}

// The lists must be filled first, because LoadFromPictures selects a camera and a lens by key
// among the entries already present.
void TDlgAufnahmetechnik::FormShowPictures()
{
    FillCameras();
    FillLenses();
    LoadFromPictures();
}

// Each field has its own accumulator, which folds in the value of one picture after another. Two
// pictures with 50 mm show 50, while 50 and 85 leave the field blank. Nothing clears a number
// field here, so it is blank only because the constructor left it so.
void TDlgAufnahmetechnik::LoadFromPictures()
{
    ZMergedText camera, lens;
    ZMergedNumber focalLength, aperture, exposure;
    ForEachPicture([&](ZBild &picture) {
        camera.Fold(MergeTextOf(picture, ZBild::FieldKamera));
        lens.Fold(MergeTextOf(picture, ZBild::FieldObjektiv));
        focalLength.Fold(MergeNumberOf(picture, ZBild::FieldBrennweite));
        aperture.Fold(MergeNumberOf(picture, ZBild::FieldBlende));
        exposure.Fold(MergeNumberOf(picture, ZBild::FieldBelichtungszeit));
    });
    // A key no listed camera or lens has selects nothing.
    if (camera.Shared())
        SelectComboKey(Cb_Kamera_, camera.Value());
    // The box is unticked after the value is set, so confirming an untouched dialog leaves the
    // field alone in the pictures.
    Chk_Save_Kamera->setChecked(false);
    if (lens.Shared())
        SelectComboKey(Cb_Objektiv_, lens.Value());
    Chk_Save_Objektiv->setChecked(false);
    // Builds the test for a shared number: a missing value or one below the floor is not shown.
    // With a floor of 1, a stored 0 stays blank and 50 appears. The test also guarantees that the
    // optional holds a value when it is dereferenced below.
    auto atLeast = [](double floor) {
        return [floor](const std::optional<double> &value) { return value && *value >= floor; };
    };
    if (Shows(focalLength, atLeast(1)))
        Edit_Brennweite->SetValue(*focalLength.Value());
    Chk_Save_Brennweite->setChecked(false);
    if (Shows(aperture, atLeast(1.0)))
        Edit_Blende->SetValue(*aperture.Value());
    Chk_Save_Blende->setChecked(false);
    // The floor is negative here because of the fraction codes: -250, for 1/250 second, passes,
    // whereas a floor of 1 would hide it.
    if (Shows(exposure, atLeast(aufnahmetechnik::kShortestExposure)))
        Edit_Belichtungszeit->SetValue(*exposure.Value());
    Chk_Save_Belichtungszeit->setChecked(false);
}

void TDlgAufnahmetechnik::Action_OkayExecute()
{
    SavePictures(Panel_InputFields, QStringLiteral("PICTURE_SHOOTING_SAVE"), false, [this](ZBild &picture) {
        if (Chk_Save_Kamera->isChecked()) {
            // The film's camera holds for its pictures; a picture without film takes the choice.
            const ZFilm *film = picture.SharedFilm();
            // With a film whose camera is set, the picture's own camera stays unchanged even
            // though the box is ticked; a film with an empty or "-" camera does not block it. The
            // other ticked fields are written in either case.
            if (!film || !aufnahmetechnik::IsKey(film->FieldByID(ZFilm::FieldKamera)->AsString()))
                picture.FieldByID(ZBild::FieldKamera)->SetAsDataRecord(SelectedComboRecord(Cb_Kamera_));
        }
        if (Chk_Save_Objektiv->isChecked())
            picture.FieldByID(ZBild::FieldObjektiv)->SetAsDataRecord(SelectedComboRecord(Cb_Objektiv_));
        if (Chk_Save_Brennweite->isChecked())
            picture.FieldByID(ZBild::FieldBrennweite)->SetAsVariant(Edit_Brennweite->GetValue());
        if (Chk_Save_Blende->isChecked())
            picture.FieldByID(ZBild::FieldBlende)->SetAsVariant(Edit_Blende->GetValue());
        if (Chk_Save_Belichtungszeit->isChecked())
            picture.FieldByID(ZBild::FieldBelichtungszeit)->SetAsVariant(Edit_Belichtungszeit->GetValue());
    });
}

// The dialog works on the keys the transaction passes in, not on the ones requested. The
// unique_ptr owns the dialog while it loads, and ownership then moves to RunPictureEditDialog as a
// plain QDialog.
void ExecuteShootingData(const QStringList &keys)
{
    RunPictureEditDialog(keys, [](const QStringList &locked) {
        std::unique_ptr<TDlgAufnahmetechnik> dialog(TDlgOrvena::create<TDlgAufnahmetechnik>(ActiveOwnerForm()));
        dialog->SetPictureKeys(locked);
        dialog->FormShowPictures();
        return std::unique_ptr<QDialog>(dialog.release());
    });
}
