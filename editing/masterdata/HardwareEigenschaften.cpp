/*
 * Implements the dialogs for a piece of hardware and for a hardware type, plus the chooser that
 * asks for the type of new hardware. The predefined kind stored in the type drives everything:
 * loading reads it into FKind, which decides what sheets are shown and which columns are checked,
 * loaded and saved. A record without a type first goes through ChooseHardwareType, and cancelling
 * there aborts the load. A camera can borrow the lens sheet for its built-in lens. EXIF
 * identifiers come from a reader that SetExifPictureReader installs.
 */
#include "masterdata/HardwareEigenschaften.h"

#include "framework/ChoiceList.h"
#include "framework/DialogRegistry.h"
#include "Fortschrittanzeige.h"
#include "GloVar.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "framework/NamedWidgets.h"
#include "Tools.h"
#include "ObjectTypes.h"
#include "OrvenaEdit.h"
#include "OrvenaListView.h"
#include "database/DataBase.h"
#include "entities/EntrySupport.h"
#include "entities/Stammdaten.h"
#include "records/ColumnTable.h"
#include "records/TableNumbers.h"

#include <QToolButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

using columndata::tHardwaretypen;

constexpr int kHardwareDateText = 121;
constexpr int kDigitalFocalText = 135;
constexpr int kExposureRangeText = 137;
constexpr int kZoomEqualText = 138;
constexpr int kFocalLengthText = 139;
constexpr int kApertureText = 141;
constexpr int kBuiltInLensText = 142;
constexpr int kNoExifText = 331;
constexpr int kHardwareTypeRightCreate = 1;

// Hardware columns beyond those the entity names.
constexpr uint32_t fFestBrennweite = 200;
// For a fixed focal length the first of the two focal columns holds the value that counts.
constexpr uint32_t fBrennweiteVon = 201;
constexpr uint32_t fBrennweiteBis = 202;
constexpr uint32_t fBlendeVon = 203;
constexpr uint32_t fBlendeBis = 204;
constexpr uint32_t fHeight = 250;
constexpr uint32_t fWidth = 251;
constexpr uint32_t fSurface = 252;
constexpr uint32_t fTyp = 253;
constexpr uint32_t fDigital = 300;
constexpr uint32_t fFlash = 301;
constexpr uint32_t fExternalFlash = 302;
constexpr uint32_t fExternalLense = 303;
// The two focal lengths from which the crop factor is worked out; the factor itself is not stored,
// only shown.
constexpr uint32_t fBrennweiteDigital = 306;
constexpr uint32_t fBrennweiteKleinbild = 307;
constexpr uint32_t fBelichtungszeitVon = 308;
constexpr uint32_t fBelichtungszeitBis = 309;

// Both control lists are empty because the dialog classes create their controls in their
// constructors. The number 0401 appears again where the chooser tests the right to create a type
// and makes the new record.
const ZDialogDesc kHardware{"0400", "DlgHardwareEigenschaften", "HARDWARE", {}};
const ZDialogDesc kHardwaretyp{"0401", "DlgHardwaretypEigenschaften", "HARDWARETYP", {}};

// The position in this list is the number that TDlgHardwaretypEigenschaften stores as the
// predefined kind. Reordering the entries would give existing types another kind; a new kind
// belongs at the end.
const char *const kKinds[] = {"<Ohne>", "Fotoapparat", "Blitz", "Objektiv", "Fotopapier"};

// Returns a reference to the static pointer, so the same function serves for reading and for
// installing. The pointer is null until a reader is installed, and being local to the function it
// does not depend on the order in which globals are initialised.
ZExifPictureReader *&InstalledReader()
{
    static ZExifPictureReader *reader = nullptr;
    return reader;
}

template <class T> TDlgEigenschaften *MakeHardwareDialog(const ZDialogDesc &desc, QWidget *parent)
{
    return new T(desc, parent);
}

// Holds the number below the line in "1 / x", with one decimal, so 2.8 can be entered. The range
// is set before the value so that the start value meets the final limits.
TBDBFloatEdit *NewAperture(const char *name, double value, QWidget *parent)
{
    auto *edit = Named(new TBDBFloatEdit(parent), name);
    edit->SetDecimals(1);
    edit->SetRange(1, 92);
    edit->SetValue(value);
    return edit;
}

// The limits are also the start values of the camera's two exposure edits, -16000 for the shortest
// and 3600 for the longest time.
TBDBExposureTimeEdit *NewExposure(const char *name, double value, QWidget *parent)
{
    auto *edit = Named(new TBDBExposureTimeEdit(parent), name);
    edit->SetRange(-16000, 3600);
    edit->SetValue(value);
    return edit;
}

// Turns typed text into capitals at once, the form in which EXIF identifiers are stored. setText
// does not emit textEdited, so the handler does not call itself; it does move the caret to the
// end, hence the restore.
QLineEdit *NewUpperEdit(const char *name, QWidget *parent)
{
    auto *edit = Named(new QLineEdit(parent), name);
    edit->setMaxLength(200);
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &typed) {
        const int caret = edit->cursorPosition();
        edit->setText(typed.toUpper());
        edit->setCursorPosition(caret);
    });
    return edit;
}

double Value(TBDBRangeEdit *edit)
{
    return edit->GetValue().toDouble();
}

// Searches entries of the form "name=value" and returns the first match, trimmed and in capitals:
// "make= abc " asked for "Make" gives "ABC". The "=" belongs to the prefix, so asking for "Model"
// does not hit an entry such as "ModelName=x". An absent name gives an empty text.
QString ExifValue(const QStringList &list, const QString &name)
{
    const QString prefix = name + QLatin1Char('=');
    for (const QString &entry : list)
        if (entry.startsWith(prefix, Qt::CaseInsensitive))
            return entry.mid(prefix.size()).trimmed().toUpper();
    return QString();
}

} // namespace

// Only the pointer is kept and ownership stays with the caller, so the reader must live as long as
// it is installed. Passing null uninstalls it.
void SetExifPictureReader(ZExifPictureReader *reader)
{
    InstalledReader() = reader;
}

// ---- hardware ----

TDlgHardwareEigenschaften::TDlgHardwareEigenschaften(const ZDialogDesc &desc, QWidget *parent)
    : TDlgEigenschaften(desc, parent)
{
    // Builds the sheets for all kinds at once, since the kind is known only when a record is
    // loaded; LoadFromRecord then shows those that fit. The start values matter as well, because
    // new hardware keeps them.
    QWidget *general = Sheet_Allgemein;
    Lbl_Hardwaretyp_ = Named(new QLabel(general), "Lbl_Hardwaretyp_");
    AddGeneralRow(NewNamedLabel(general, "Label_Hardwaretyp", "Hardwaretyp"), Lbl_Hardwaretyp_);
    HawaHerstCombo_ = Named(new TRecordComboBox(general), "HawaHerstCombo_");
    auto *makerButton = Named(new QToolButton(general), "AddHawaHerstButton");
    makerButton->setText(QStringLiteral("..."));
    AddGeneralRow(NewNamedLabel(general, "Label_HawaHerst", "Hersteller"), HawaHerstCombo_, makerButton);
    PersonenCombo_ = Named(new TRecordComboBox(general), "PersonenCombo_");
    auto *ownerButton = Named(new QToolButton(general), "AddPersonButton");
    ownerButton->setText(QStringLiteral("..."));
    ownerButton->setProperty("tag", 500);
    AddGeneralRow(NewNamedLabel(general, "Label_Personen", "Besitzer"), PersonenCombo_, ownerButton);
    Edit_Gekauft = Named(new QLineEdit(general), "Edit_Gekauft");
    AddGeneralRow(NewNamedLabel(general, "Label_Gekauft", "Gekauft am"), Edit_Gekauft);
    // Maker and owner can only be picked from the list, as what gets saved is the key of an entry
    // and not free text.
    for (TRecordComboBox *combo : {HawaHerstCombo_, PersonenCombo_}) {
        combo->setEditable(false);
        combo->setMinimumContentsLength(20);
    }

    // Camera.
    Sheet_Kamera = AddSheet(QStringLiteral("Sheet_Kamera"), QStringLiteral("Kamera"));
    auto *camera = new QVBoxLayout(Sheet_Kamera);
    Chk_Kamera_Digitial = Named(new QCheckBox(QStringLiteral("Ist eine Digitialkamera"), Sheet_Kamera), "Chk_Kamera_Digitial");
    camera->addWidget(Chk_Kamera_Digitial);
    Grp_Brennweitenverlaengerung =
        Named(new QGroupBox(QStringLiteral("Brennweitenverlängerung"), Sheet_Kamera), "Grp_Brennweitenverlaengerung");
    auto *focal = new QGridLayout(Grp_Brennweitenverlaengerung);
    // Zero is allowed in both edits as the sign that no crop factor was entered; ValidateInput
    // decides which combinations with zero are accepted.
    Edit_Kamera_BrennweiteDigital = NewNamedSpin(Grp_Brennweitenverlaengerung, "Edit_Kamera_BrennweiteDigital", 0, 1000);
    Edit_Kamera_BrennweiteKleinbild = NewNamedSpin(Grp_Brennweitenverlaengerung, "Edit_Kamera_BrennweiteKleinbild", 0, 1000);
    Lbl_Faktor = Named(new QLabel(Grp_Brennweitenverlaengerung), "Lbl_Faktor");
    focal->addWidget(Edit_Kamera_BrennweiteDigital, 0, 0);
    focal->addWidget(NewNamedLabel(Grp_Brennweitenverlaengerung, "Label_BrennweiteDigital", "mm entsprechen"), 0, 1);
    focal->addWidget(Edit_Kamera_BrennweiteKleinbild, 0, 2);
    focal->addWidget(NewNamedLabel(Grp_Brennweitenverlaengerung, "Label_BrennweiteKleinbild", "mm im Kleinbildformat"), 0, 3);
    focal->addWidget(NewNamedLabel(Grp_Brennweitenverlaengerung, "Label_Faktor", "Faktor"), 1, 0);
    focal->addWidget(Lbl_Faktor, 1, 1);
    camera->addWidget(Grp_Brennweitenverlaengerung);
    Grp_ExifKennungen = Named(new QGroupBox(QStringLiteral("EXIF - Kennungen"), Sheet_Kamera), "Grp_ExifKennungen");
    auto *exif = new QGridLayout(Grp_ExifKennungen);
    Edit_Kamera_EXIFMake = NewUpperEdit("Edit_Kamera_EXIFMake", Grp_ExifKennungen);
    Edit_Kamera_EXIFModel = NewUpperEdit("Edit_Kamera_EXIFModel", Grp_ExifKennungen);
    Btn_LoadExifFromPix = Named(new QPushButton(QStringLiteral("..."), Grp_ExifKennungen), "Btn_LoadExifFromPix");
    Btn_LoadExifFromPix->setToolTip(QStringLiteral("Aus den EXIF-Daten eines Bildes holen"));
    Btn_LoadExifFromPix->setAutoDefault(false);
    exif->addWidget(NewNamedLabel(Grp_ExifKennungen, "Label_EXIFMake", "Marke"), 0, 0);
    exif->addWidget(Edit_Kamera_EXIFMake, 0, 1);
    exif->addWidget(Btn_LoadExifFromPix, 0, 2);
    exif->addWidget(NewNamedLabel(Grp_ExifKennungen, "Label_EXIFModel", "Modell"), 1, 0);
    exif->addWidget(Edit_Kamera_EXIFModel, 1, 1);
    camera->addWidget(Grp_ExifKennungen);
    Chk_Kamera_Flash = Named(new QCheckBox(QStringLiteral("Hat einen eingebauten Blitz"), Sheet_Kamera), "Chk_Kamera_Flash");
    Chk_Kamera_ExternalFlash =
        Named(new QCheckBox(QStringLiteral("Externer Blitz ist möglich"), Sheet_Kamera), "Chk_Kamera_ExternalFlash");
    Chk_Kamera_ExternalLense =
        Named(new QCheckBox(QStringLiteral("Benötigt ein externes Objektiv"), Sheet_Kamera), "Chk_Kamera_ExternalLense");
    for (QCheckBox *box : {Chk_Kamera_Flash, Chk_Kamera_ExternalFlash, Chk_Kamera_ExternalLense})
        camera->addWidget(box);
    auto *times = Named(new QGroupBox(QStringLiteral("Belichtungszeit"), Sheet_Kamera), "Grp_Belichtungszeit");
    auto *timeGrid = new QGridLayout(times);
    // The times start at the widest range, so a new camera passes the exposure check without any
    // input.
    Edit_Kamera_BelZeit_Von = NewExposure("Edit_Kamera_BelZeit_Von", -16000, times);
    Edit_Kamera_BelZeit_Bis = NewExposure("Edit_Kamera_BelZeit_Bis", 3600, times);
    timeGrid->addWidget(NewNamedLabel(times, "Label_BelZeit_Von", "Kürzeste Zeit"), 0, 0);
    timeGrid->addWidget(Edit_Kamera_BelZeit_Von, 0, 1);
    timeGrid->addWidget(NewNamedLabel(times, "Label_BelZeit_Bis", "Längste Zeit"), 1, 0);
    timeGrid->addWidget(Edit_Kamera_BelZeit_Bis, 1, 1);
    camera->addWidget(times);
    camera->addStretch(1);

    // Lens.
    Sheet_Objektiv = AddSheet(QStringLiteral("Sheet_Objektiv"), QStringLiteral("Objektiv"));
    auto *lens = new QGridLayout(Sheet_Objektiv);
    Chk_Objektiv_FestBrennweite = Named(new QCheckBox(QStringLiteral("Festbrennweite"), Sheet_Objektiv), "Chk_Objektiv_FestBrennweite");
    lens->addWidget(Chk_Objektiv_FestBrennweite, 0, 0, 1, 2);
    auto *focalRow = new QHBoxLayout;
    // Zero can be entered but is refused by ValidateInput. The start values 1 and 9999 form a
    // valid zoom range, so an untouched lens sheet passes.
    Edit_Objektiv_BrennweiteVon = NewNamedSpin(Sheet_Objektiv, "Edit_Objektiv_BrennweiteVon", 0, 9999);
    Edit_Objektiv_BrennweiteVon->setValue(1);
    Label_Bis = NewNamedLabel(Sheet_Objektiv, "Label_Bis", "bis");
    Edit_Objektiv_BrennweiteBis = NewNamedSpin(Sheet_Objektiv, "Edit_Objektiv_BrennweiteBis", 0, 9999);
    Edit_Objektiv_BrennweiteBis->setValue(9999);
    focalRow->addWidget(Edit_Objektiv_BrennweiteVon);
    focalRow->addWidget(Label_Bis);
    focalRow->addWidget(Edit_Objektiv_BrennweiteBis);
    // The layout keeps "mm" next to the last visible focal length.
    focalRow->addWidget(NewNamedLabel(Sheet_Objektiv, "Label_mm", "mm"));
    focalRow->addStretch(1);
    lens->addWidget(NewNamedLabel(Sheet_Objektiv, "Label_Brennweite", "Brennweite"), 1, 0);
    lens->addLayout(focalRow, 1, 1);
    Edit_Objektiv_BlendeVon = NewAperture("Edit_Objektiv_BlendeVon", 1.0, Sheet_Objektiv);
    Edit_Objektiv_BlendeBis = NewAperture("Edit_Objektiv_BlendeBis", 92.0, Sheet_Objektiv);
    lens->addWidget(NewNamedLabel(Sheet_Objektiv, "Label_BlendeVon", "Anfangsblende 1 /"), 2, 0);
    lens->addWidget(Edit_Objektiv_BlendeVon, 2, 1, Qt::AlignLeft);
    lens->addWidget(NewNamedLabel(Sheet_Objektiv, "Label_BlendeBis", "Kleinste Blende 1 /"), 3, 0);
    lens->addWidget(Edit_Objektiv_BlendeBis, 3, 1, Qt::AlignLeft);
    lens->setRowStretch(4, 1);

    // Photo paper.
    Sheet_Fotopapier = AddSheet(QStringLiteral("Sheet_Fotopapier"), QStringLiteral("Fotopapier"));
    auto *paper = new QGridLayout(Sheet_Fotopapier);
    Edit_Fotopapier_Width = NewNamedSpin(Sheet_Fotopapier, "Edit_Fotopapier_Width", 0, 2000);
    Edit_Fotopapier_Height = NewNamedSpin(Sheet_Fotopapier, "Edit_Fotopapier_Height", 0, 2000);
    Edit_Fotopapier_Typ = Named(new QLineEdit(Sheet_Fotopapier), "Edit_Fotopapier_Typ");
    Edit_Fotopapier_Surface = Named(new QLineEdit(Sheet_Fotopapier), "Edit_Fotopapier_Surface");
    Edit_Fotopapier_Typ->setMaxLength(50);
    Edit_Fotopapier_Surface->setMaxLength(50);
    paper->addWidget(NewNamedLabel(Sheet_Fotopapier, "Label_Fotopapier_Width", "Breite"), 0, 0);
    paper->addWidget(Edit_Fotopapier_Width, 0, 1);
    paper->addWidget(NewNamedLabel(Sheet_Fotopapier, "Label_Fotopapier_Height", "Höhe"), 1, 0);
    paper->addWidget(Edit_Fotopapier_Height, 1, 1);
    paper->addWidget(NewNamedLabel(Sheet_Fotopapier, "Label_Fotopapier_Typ", "Typ"), 2, 0);
    paper->addWidget(Edit_Fotopapier_Typ, 2, 1);
    paper->addWidget(NewNamedLabel(Sheet_Fotopapier, "Label_Fotopapier_Surface", "Oberfläche"), 3, 0);
    paper->addWidget(Edit_Fotopapier_Surface, 3, 1);
    paper->setRowStretch(4, 1);

    // toggled also fires when the program sets the box, clicked only when the user does. Loading
    // therefore has to call Chk_Kamera_ExternalLenseClick itself after setting that box.
    connect(Chk_Kamera_Digitial, &QCheckBox::toggled, this, &TDlgHardwareEigenschaften::Chk_Kamera_DigitialClick);
    connect(Chk_Kamera_ExternalLense, &QCheckBox::clicked, this, &TDlgHardwareEigenschaften::Chk_Kamera_ExternalLenseClick);
    connect(Chk_Objektiv_FestBrennweite, &QCheckBox::toggled, this,
            &TDlgHardwareEigenschaften::Chk_Objektiv_FestBrennweiteClick);
    for (QSpinBox *spin : {Edit_Kamera_BrennweiteDigital, Edit_Kamera_BrennweiteKleinbild})
        connect(spin, &QSpinBox::valueChanged, this, &TDlgHardwareEigenschaften::CalcutaleValue);
    connect(Btn_LoadExifFromPix, &QPushButton::clicked, this, &TDlgHardwareEigenschaften::Btn_LoadExifFromPixClick);
    // The casts bring the exposure and the aperture edits to their common base class, as the
    // elements of the braced list must have one type.
    for (TBDBRangeEdit *edit : {static_cast<TBDBRangeEdit *>(Edit_Kamera_BelZeit_Von),
                                static_cast<TBDBRangeEdit *>(Edit_Kamera_BelZeit_Bis),
                                static_cast<TBDBRangeEdit *>(Edit_Objektiv_BlendeVon),
                                static_cast<TBDBRangeEdit *>(Edit_Objektiv_BlendeBis)})
        connect(edit, &TBDBRangeEdit::OnMinMaxError, this, &TDlgHardwareEigenschaften::MinMaxError);
    // The box starts unticked without any signal, so the two groups that need a digital camera are
    // disabled by this call.
    Chk_Kamera_DigitialClick();
}

// Hiding a tab keeps the sheet in the page control, so indexOf still finds it later, when its
// title is set or it is shown again.
void TDlgHardwareEigenschaften::SetSheetVisible(QWidget *sheet, bool visible)
{
    MainPageControl->setTabVisible(MainPageControl->indexOf(sheet), visible);
}

// Does not call the inherited load but fills every control itself. The order matters: type first,
// then kind and visible sheets, then the values for that kind.
void TDlgHardwareEigenschaften::LoadFromRecord()
{
    ZEntry &hardware = *EditedRecord();
    ZField *typeField = hardware.FieldByID(ZHardware::FieldHardwareTyp);
    // Hardware cannot be edited without a type, as its kind would be unknown. The chosen key goes
    // straight into the record because SaveToRecord does not write the type; cancelling the
    // chooser ends the load before any control is filled.
    if (!entrysupport::IsKey(typeField->AsString())) {
        QString typeKey;
        if (!ChooseHardwareType(typeKey)) {
            AbortLoad();
            return;
        }
        typeField->SetAsString(typeKey);
    }
    const std::unique_ptr<ZDataRecord> type = DataBase->GetTable(tHardwaretypen)->FindByUkey(typeField->AsString());
    Lbl_Hardwaretyp_->setText(type ? type->FieldByID(FieldIdCaption)->AsString() : QString());
    // If the type record is not found, the kind is 0, the "<Ohne>" of kKinds, and the type label
    // stays empty.
    FKind = type ? type->FieldByID(ZHardwareTyp::FieldPredefinedTyp)->AsInteger() : 0;
    const bool camera = FKind == ZHardwareTyp::TypeCamera;
    SetSheetVisible(Sheet_Kamera, camera);
    // A new camera starts without the tick for an external lens, so its lens sheet is shown for
    // the built-in one. For a stored camera the sheet is hidden here, and
    // Chk_Kamera_ExternalLenseClick decides further down.
    SetSheetVisible(Sheet_Objektiv, FKind == ZHardwareTyp::TypeLens || (camera && IsNewRecord()));
    SetSheetVisible(Sheet_Fotopapier, FKind == ZHardwareTyp::TypePhotoPaper);
    if (camera)
        MainPageControl->setTabText(MainPageControl->indexOf(Sheet_Objektiv), GetLangText(kBuiltInLensText));
    // The selection is cleared before the key is looked up, so the choice starts from nothing and
    // not from the combo's first entry.
    HawaHerstCombo_->setCurrentIndex(-1);
    SelectComboKey(HawaHerstCombo_, hardware.FieldByID(ZHardware::FieldHersteller)->AsString());
    PersonenCombo_->setCurrentIndex(-1);
    SelectComboKey(PersonenCombo_, hardware.FieldByID(ZHardware::FieldBesitzer)->AsString());
    Edit_Bezeichnung->setFocus();
    // New hardware keeps the constructor's start values: reading the still empty columns would
    // replace ranges such as 1 to 9999. A copy is new as well but already holds values, so it goes
    // on.
    if (IsNewRecord() && !hardware.IsCopy())
        return;

    // Shared by the lens kind and by cameras with a built-in lens, as both use the same sheet and
    // the same columns.
    auto loadLens = [&] {
        Chk_Objektiv_FestBrennweite->setChecked(hardware.FieldByID(fFestBrennweite)->AsBoolean());
        Edit_Objektiv_BrennweiteVon->setValue(hardware.FieldByID(fBrennweiteVon)->AsInteger());
        Edit_Objektiv_BrennweiteBis->setValue(hardware.FieldByID(fBrennweiteBis)->AsInteger());
        Edit_Objektiv_BlendeVon->SetValue(hardware.FieldByID(fBlendeVon)->AsFloat());
        Edit_Objektiv_BlendeBis->SetValue(hardware.FieldByID(fBlendeBis)->AsFloat());
    };
    Edit_Bezeichnung->setText(hardware.FieldByID(FieldIdCaption)->AsString());
    const QDate bought = hardware.FieldByID(ZHardware::FieldGekauft)->AsDate();
    // A missing or invalid date is shown as an empty edit. The format is the one that
    // ValidateInput and SaveToRecord use for parsing, so an unchanged date reads back as the same
    // day.
    Edit_Gekauft->setText(hardware.FieldByID(ZHardware::FieldGekauft)->IsNull() || !bought.isValid()
                              ? QString()
                              : bought.toString(TBDBDateEdit::DateFormat()));
    if (camera) {
        const bool digital = hardware.FieldByID(fDigital)->AsBoolean();
        Chk_Kamera_Digitial->setChecked(digital);
        Chk_Kamera_Flash->setChecked(hardware.FieldByID(fFlash)->AsBoolean());
        Chk_Kamera_ExternalFlash->setChecked(hardware.FieldByID(fExternalFlash)->AsBoolean());
        Chk_Kamera_ExternalLense->setChecked(hardware.FieldByID(fExternalLense)->AsBoolean());
        Edit_Kamera_BelZeit_Von->SetValue(hardware.FieldByID(fBelichtungszeitVon)->AsFloat());
        Edit_Kamera_BelZeit_Bis->SetValue(hardware.FieldByID(fBelichtungszeitBis)->AsFloat());
        // For an analog camera these edits keep their start values, zero and empty, which is also
        // what SaveToRecord writes for it.
        if (digital) {
            Edit_Kamera_BrennweiteDigital->setValue(hardware.FieldByID(fBrennweiteDigital)->AsInteger());
            Edit_Kamera_BrennweiteKleinbild->setValue(hardware.FieldByID(fBrennweiteKleinbild)->AsInteger());
            Edit_Kamera_EXIFMake->setText(hardware.FieldByID(ZHardware::FieldExifMake)->AsString());
            Edit_Kamera_EXIFModel->setText(hardware.FieldByID(ZHardware::FieldExifModel)->AsString());
        }
        // With an external lens the lens columns are not read. If the user then removes the tick,
        // the sheet appears with the start values.
        if (!Chk_Kamera_ExternalLense->isChecked())
            loadLens();
        Chk_Kamera_ExternalLenseClick();
        Chk_Kamera_DigitialClick();
    } else if (FKind == ZHardwareTyp::TypeLens) {
        loadLens();
    } else if (FKind == ZHardwareTyp::TypePhotoPaper) {
        Edit_Fotopapier_Width->setValue(hardware.FieldByID(fWidth)->AsInteger());
        Edit_Fotopapier_Height->setValue(hardware.FieldByID(fHeight)->AsInteger());
        Edit_Fotopapier_Typ->setText(hardware.FieldByID(fTyp)->AsString());
        Edit_Fotopapier_Surface->setText(hardware.FieldByID(fSurface)->AsString());
    }
    // setChecked sends no signal if the box already has that state, so the upper focal length is
    // shown or hidden by a direct call.
    Chk_Objektiv_FestBrennweiteClick();
}

// The groups are only disabled, not emptied: removing the tick and setting it again brings the
// typed values back. They are dropped at saving if the camera is still analog then.
void TDlgHardwareEigenschaften::Chk_Kamera_DigitialClick()
{
    Grp_Brennweitenverlaengerung->setEnabled(Chk_Kamera_Digitial->isChecked());
    Grp_ExifKennungen->setEnabled(Chk_Kamera_Digitial->isChecked());
}

// Ticking the box hides the lens sheet, as the lens is then a piece of hardware of its own. The
// title is set along with it, so the sheet reads as the built-in lens whenever it appears for a
// camera.
void TDlgHardwareEigenschaften::Chk_Kamera_ExternalLenseClick()
{
    SetSheetVisible(Sheet_Objektiv, !Chk_Kamera_ExternalLense->isChecked());
    MainPageControl->setTabText(MainPageControl->indexOf(Sheet_Objektiv), GetLangText(kBuiltInLensText));
}

// The hidden upper value keeps its number and is still saved, but ValidateInput ignores it for a
// fixed focal length.
void TDlgHardwareEigenschaften::Chk_Objektiv_FestBrennweiteClick()
{
    const bool fixed = Chk_Objektiv_FestBrennweite->isChecked();
    Label_Bis->setVisible(!fixed);
    Edit_Objektiv_BrennweiteBis->setVisible(!fixed);
}

// Shows small-format focal length divided by digital focal length: 50 and 75 give 1.5, written
// with the locale's decimal sign. As long as the dialog is not visible, changes leave the label
// alone.
void TDlgHardwareEigenschaften::CalcutaleValue()
{
    if (!isVisible())
        return;
    const int digital = Edit_Kamera_BrennweiteDigital->value();
    const int smallFormat = Edit_Kamera_BrennweiteKleinbild->value();
    // Two zeros mean that nothing was entered, so the factor is 1. A zero on the digital side
    // alone would be a division by zero and shows "#Error"; ValidateInput refuses that pair for a
    // digital camera.
    if (digital == 0 && smallFormat == 0)
        Lbl_Faktor->setText(QStringLiteral("1"));
    else if (digital == 0)
        Lbl_Faktor->setText(QStringLiteral("#Error"));
    else
        Lbl_Faktor->setText(QLocale().toString(double(smallFormat) / digital, 'g', 15));
}

// Fills make and model from a picture that the user picks. Without an installed reader the file
// dialog still opens, with an empty filter, and any picture leads to the same warning as one
// without EXIF data.
void TDlgHardwareEigenschaften::Btn_LoadExifFromPixClick()
{
    ZExifPictureReader *reader = InstalledReader();
    ZOpenFileRequest request;
    request.FormName = QStringLiteral("OpenImageDialog");
    request.Filter = reader ? reader->PictureFilter() : QString();
    const QString fileName = Prompter().openFile(request).FileName;
    if (fileName.isEmpty())
        return;
    QStringList tags;
    if (!reader || !reader->ReadExifData(fileName, tags)) {
        ShowLangWarning(kNoExifText);
        return;
    }
    const QString make = ExifValue(tags, QStringLiteral("Make"));
    const QString model = ExifValue(tags, QStringLiteral("Model"));
    // An identifier that the picture lacks does not erase what is in the edit. ExifValue has
    // already converted the text to capitals, which is needed because setText does not run the
    // typing handler.
    if (!make.isEmpty())
        Edit_Kamera_EXIFMake->setText(make);
    if (!model.isEmpty())
        Edit_Kamera_EXIFModel->setText(model);
}

// Shows the message, then leads the user to the control in question. The sheet must come to the
// front before the focus is set, since a control on a hidden page cannot receive it. The constant
// false lets ValidateInput write each failed check as a single return.
bool TDlgHardwareEigenschaften::Fail(int text, QWidget *sheet, QWidget *control, const QVariantList &args)
{
    if (args.isEmpty())
        ShowLangError(text);
    else
        ShowLangErrorFmt(text, args);
    MainPageControl->setCurrentWidget(sheet);
    control->setFocus();
    return false;
}

// Stops at the first failure: name, purchase date, camera values, then lens values. Photo paper
// and the other kinds have no checks beyond name and date.
bool TDlgHardwareEigenschaften::ValidateInput()
{
    if (!CheckRequiredEdit(Edit_Bezeichnung))
        return false;
    const QString bought = Edit_Gekauft->text().trimmed();
    // An empty date is allowed. The check parses the trimmed text, just as SaveToRecord does,
    // while the message quotes the text as typed.
    if (!bought.isEmpty() && !QDate::fromString(bought, TBDBDateEdit::DateFormat()).isValid())
        return Fail(kHardwareDateText, Sheet_Allgemein, Edit_Gekauft, {Edit_Gekauft->text()});
    const bool camera = FKind == ZHardwareTyp::TypeCamera;
    if (camera) {
        // Two zeros pass, meaning no factor; 0 mm digital against 50 mm small format is refused
        // because no factor can be worked out from it.
        if (Chk_Kamera_Digitial->isChecked() && Edit_Kamera_BrennweiteDigital->value() == 0
            && Edit_Kamera_BrennweiteKleinbild->value() != 0)
            return Fail(kDigitalFocalText, Sheet_Kamera, Edit_Kamera_BrennweiteDigital);
        const double shortest = Value(Edit_Kamera_BelZeit_Von);
        const double longest = Value(Edit_Kamera_BelZeit_Bis);
        // Zero on either side counts as no time. Equal times are accepted, as only a shortest time
        // greater than the longest fails.
        if (shortest == 0 || longest == 0 || shortest > longest)
            return Fail(kExposureRangeText, Sheet_Kamera, Edit_Kamera_BelZeit_Von);
    }
    // The condition matches the cases in which the lens sheet is visible, so Fail can always bring
    // that sheet to the front.
    if (FKind == ZHardwareTyp::TypeLens || (camera && !Chk_Kamera_ExternalLense->isChecked())) {
        const int from = Edit_Objektiv_BrennweiteVon->value();
        const int to = Edit_Objektiv_BrennweiteBis->value();
        // For a fixed focal length just the first value counts. For a zoom, 200 to 70 or 0 to 0
        // gives the range message, while 50 to 50 gets its own message, since equal ends suggest
        // that the tick for a fixed focal length was forgotten.
        if (Chk_Objektiv_FestBrennweite->isChecked()) {
            if (from < 1)
                return Fail(kFocalLengthText, Sheet_Objektiv, Edit_Objektiv_BrennweiteVon);
        } else if (from > to || from < 1 || to < 1) {
            return Fail(kFocalLengthText, Sheet_Objektiv, Edit_Objektiv_BrennweiteVon);
        } else if (from == to) {
            return Fail(kZoomEqualText, Sheet_Objektiv, Edit_Objektiv_BrennweiteVon);
        }
        // The numbers stand below "1 /", so the wider opening has the smaller one: 2.8 to 22
        // passes, 22 to 2.8 fails, and equal values are accepted.
        if (Value(Edit_Objektiv_BlendeVon) > Value(Edit_Objektiv_BlendeBis))
            return Fail(kApertureText, Sheet_Objektiv, Edit_Objektiv_BlendeVon);
    }
    return true;
}

// Writes every field itself without calling the inherited save. It relies on ValidateInput having
// passed, above all for the date, which is parsed here without another check.
void TDlgHardwareEigenschaften::SaveToRecord()
{
    ZEntry &hardware = *EditedRecord();
    QString key;
    GetComboKey(HawaHerstCombo_, key);
    hardware.FieldByID(ZHardware::FieldHersteller)->SetAsString(key);
    GetComboKey(PersonenCombo_, key);
    hardware.FieldByID(ZHardware::FieldBesitzer)->SetAsString(key);
    hardware.FieldByID(FieldIdCaption)->SetAsString(Edit_Bezeichnung->text().trimmed());
    const QString bought = Edit_Gekauft->text().trimmed();
    // A cleared date is stored as null, which LoadFromRecord shows as an empty edit again.
    ZField *boughtField = hardware.FieldByID(ZHardware::FieldGekauft);
    if (bought.isEmpty())
        boughtField->SetAsVariant(QVariant());
    else
        boughtField->SetAsDate(QDate::fromString(bought, TBDBDateEdit::DateFormat()));

    auto saveLens = [&] {
        hardware.FieldByID(fFestBrennweite)->SetAsBoolean(Chk_Objektiv_FestBrennweite->isChecked());
        hardware.FieldByID(fBrennweiteVon)->SetAsInteger(Edit_Objektiv_BrennweiteVon->value());
        hardware.FieldByID(fBrennweiteBis)->SetAsInteger(Edit_Objektiv_BrennweiteBis->value());
        hardware.FieldByID(fBlendeVon)->SetAsFloat(Value(Edit_Objektiv_BlendeVon));
        hardware.FieldByID(fBlendeBis)->SetAsFloat(Value(Edit_Objektiv_BlendeBis));
    };
    if (FKind == ZHardwareTyp::TypeCamera) {
        const bool digital = Chk_Kamera_Digitial->isChecked();
        hardware.FieldByID(fDigital)->SetAsBoolean(digital);
        hardware.FieldByID(fFlash)->SetAsBoolean(Chk_Kamera_Flash->isChecked());
        hardware.FieldByID(fExternalFlash)->SetAsBoolean(Chk_Kamera_ExternalFlash->isChecked());
        hardware.FieldByID(fExternalLense)->SetAsBoolean(Chk_Kamera_ExternalLense->isChecked());
        hardware.FieldByID(fBelichtungszeitVon)->SetAsFloat(Value(Edit_Kamera_BelZeit_Von));
        hardware.FieldByID(fBelichtungszeitBis)->SetAsFloat(Value(Edit_Kamera_BelZeit_Bis));
        // With an external lens nothing is written to the lens columns; the record keeps what they
        // held, and loading skips them as long as the tick is set.
        if (!Chk_Kamera_ExternalLense->isChecked())
            saveLens();
        // An analog camera has neither a crop factor nor EXIF identifiers.
        hardware.FieldByID(fBrennweiteDigital)->SetAsInteger(digital ? Edit_Kamera_BrennweiteDigital->value() : 0);
        hardware.FieldByID(fBrennweiteKleinbild)->SetAsInteger(digital ? Edit_Kamera_BrennweiteKleinbild->value() : 0);
        // Capitals are applied again because a value set by loading did not pass through the
        // typing handler.
        hardware.FieldByID(ZHardware::FieldExifMake)
            ->SetAsString(digital ? Edit_Kamera_EXIFMake->text().trimmed().toUpper() : QString());
        hardware.FieldByID(ZHardware::FieldExifModel)
            ->SetAsString(digital ? Edit_Kamera_EXIFModel->text().trimmed().toUpper() : QString());
    } else if (FKind == ZHardwareTyp::TypeLens) {
        saveLens();
    } else if (FKind == ZHardwareTyp::TypePhotoPaper) {
        hardware.FieldByID(fWidth)->SetAsInteger(Edit_Fotopapier_Width->value());
        hardware.FieldByID(fHeight)->SetAsInteger(Edit_Fotopapier_Height->value());
        hardware.FieldByID(fTyp)->SetAsString(Edit_Fotopapier_Typ->text());
        hardware.FieldByID(fSurface)->SetAsString(Edit_Fotopapier_Surface->text());
    }
}

// ---- hardware type ----

TDlgHardwaretypEigenschaften::TDlgHardwaretypEigenschaften(const ZDialogDesc &desc, QWidget *parent)
    : TDlgEigenschaften(desc, parent)
{
    // The list index equals the kind number, so the combo can be loaded and saved without a lookup
    // table.
    Cb_PredefinedTyp = Named(new QComboBox(Sheet_Allgemein), "Cb_PredefinedTyp");
    for (const char *kind : kKinds)
        Cb_PredefinedTyp->addItem(QString::fromUtf8(kind));
    AddGeneralRow(NewNamedLabel(Sheet_Allgemein, "Label_PredefinedTyp", "Vordefinierter Typ"), Cb_PredefinedTyp);
}

// The kind can be chosen only while the type is new. Hardware of a stored type takes its sheets
// and columns from this number, so changing it would make that hardware load and save other
// columns.
void TDlgHardwaretypEigenschaften::LoadFromRecord()
{
    TDlgEigenschaften::LoadFromRecord();
    const int kind = IsNewRecord() ? 0 : EditedRecord()->FieldByID(ZHardwareTyp::FieldPredefinedTyp)->AsInteger();
    // A number with no entry in the list falls back to "<Ohne>", so the combo is never left
    // without a selection.
    Cb_PredefinedTyp->setCurrentIndex(kind >= 0 && kind < Cb_PredefinedTyp->count() ? kind : 0);
    const bool stored = !IsNewRecord();
    Cb_PredefinedTyp->setEnabled(!stored);
    findChild<QLabel *>(QStringLiteral("Label_PredefinedTyp"))->setEnabled(!stored);
}

void TDlgHardwaretypEigenschaften::SaveToRecord()
{
    TDlgEigenschaften::SaveToRecord();
    EditedRecord()->FieldByID(ZHardwareTyp::FieldPredefinedTyp)->SetAsInteger(Cb_PredefinedTyp->currentIndex());
}

// ---- the type chooser ----

TDlgHardwaretypAuswaehlen::TDlgHardwaretypAuswaehlen(QWidget *parent)
    : TDlgOrvena(QStringLiteral("DlgHardwaretypAuswaehlen"), parent)
{
    // A modal list whose OK action depends on the selection. NewChoiceList has to come before the
    // connections below, which use the model and the selection model of the view it creates.
    setWindowTitle(QStringLiteral("Hardwaretyp auswählen"));
    auto *layout = new QVBoxLayout(this);
    ListView = NewChoiceList(this, QStringLiteral("Hardwaretyp"), FModel);
    layout->addWidget(ListView);
    Action_Neu = NewChoiceAction(this, "Action_Neu", QStringLiteral("Neuer Hardwaretyp"), {QKeySequence(Qt::CTRL | Qt::Key_N)});
    Action_Neu->setToolTip(QStringLiteral("Neuen Hardwaretypen erfassen"));
    // Qt treats Return on the main keyboard and Enter on the number pad as different keys, so both
    // are listed.
    Action_Okay = NewChoiceAction(this, "Action_Okay", QStringLiteral("OK"),
                                  {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Action_Okay->setToolTip(QStringLiteral("Auswahl übernehmen"));
    Action_Cancel = NewChoiceAction(this, "Action_Cancel", QStringLiteral("Abbrechen"), {QKeySequence(Qt::Key_Escape)});
    Action_Cancel->setToolTip(QStringLiteral("Auswahl abbrechen"));
    AddChoiceButtons(this, layout, {Action_Neu, Action_Okay, Action_Cancel});
    // Only users with the right to create hardware types can start a new one from here.
    Action_Neu->setEnabled(HasRight(QStringLiteral("0401"), kHardwareTypeRightCreate));
    resize(420, 360);

    connect(Action_Neu, &QAction::triggered, this, &TDlgHardwaretypAuswaehlen::Action_NeuExecute);
    // Accepting needs a selected type, so callers that see Accepted can ask for the key.
    connect(Action_Okay, &QAction::triggered, this, [this] {
        if (!SelectedKey().isEmpty())
            accept();
    });
    connect(Action_Cancel, &QAction::triggered, this, &QDialog::reject);
    // A double click goes through the action and not straight to accept: trigger does nothing
    // while the action is disabled.
    connect(ListView, &QAbstractItemView::doubleClicked, Action_Okay, &QAction::trigger);
    // SelectedKey depends on the current row as well as on the selection, and either can change
    // without the other, so both signals refresh the OK action.
    connect(ListView->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TDlgHardwaretypAuswaehlen::UpdateActions);
    connect(ListView->selectionModel(), &QItemSelectionModel::currentChanged, this, &TDlgHardwaretypAuswaehlen::UpdateActions);
    UpdateActions();
}

void TDlgHardwaretypAuswaehlen::UpdateActions()
{
    Action_Okay->setEnabled(!SelectedKey().isEmpty());
}

// Removes the rows instead of clearing the model, because clear would also drop the column
// heading.
void TDlgHardwaretypAuswaehlen::FillTypes()
{
    FModel->removeRows(0, FModel->rowCount());
    const std::unique_ptr<ZResultSet> rows = DataBase->GetTable(tHardwaretypen)->SelectAll(false);
    rows->Reset();
    while (rows->Next()) {
        // Takes over the record from the result set; the list item then owns it, and removing the
        // row frees it.
        std::unique_ptr<ZDataRecord> type(rows->Current());
        // The caption is read into a variable of its own before the record is moved: within one
        // call the order in which arguments are evaluated is not fixed, and the pointer might
        // already be empty.
        const QString caption = type->FieldByID(FieldIdCaption)->AsString();
        FModel->appendRow(new ZRecordListItem(std::move(type), caption));
    }
    // Sorting comes first, so that the row selected next is the one at the top of the sorted list.
    FModel->sort(0);
    SelectFirstListItem(ListView);
    ListView->setFocus();
    UpdateActions();
}

QString TDlgHardwaretypAuswaehlen::SelectedKey() const
{
    const QModelIndex current = ListView->currentIndex();
    // A row can remain current after it was deselected, for example by a click with Ctrl, so both
    // conditions are needed. Otherwise OK would accept a row that does not look chosen.
    if (!current.isValid() || !ListView->selectionModel()->isSelected(current))
        return QString();
    // The record belongs to the item in column 0, whichever column is current.
    const ZDataRecord *type = RecordOfRow(FModel->item(current.row(), 0));
    return type ? type->Ukey() : QString();
}

// The order is that of the model, which sort(0) arranges by caption.
QStringList TDlgHardwaretypAuswaehlen::ListedCaptions() const
{
    QStringList captions;
    for (int row = 0; row < FModel->rowCount(); ++row)
        captions.append(FModel->item(row, 0)->text());
    return captions;
}

// Creates a type without leaving the chooser. The record is read back by its key, added to the
// list and sorted in; then the first row is selected, which need not be the new type. An empty key
// means that the dialog was cancelled, and the list stays as it is.
void TDlgHardwaretypAuswaehlen::Action_NeuExecute()
{
    const QString key = RunPropertyDialog(NewEntityRecord(QStringLiteral("0401")));
    if (!key.isEmpty())
        if (std::unique_ptr<ZDataRecord> type = DataBase->GetTable(tHardwaretypen)->FindByUkey(key)) {
            const QString caption = type->FieldByID(FieldIdCaption)->AsString();
            FModel->appendRow(new ZRecordListItem(std::move(type), caption));
            FModel->sort(0);
            SelectFirstListItem(ListView);
        }
    ListView->setFocus();
    UpdateActions();
}

// The key is cleared at the start, so it is empty whenever the result is false.
bool ChooseHardwareType(QString &key)
{
    key.clear();
    QPointer<TDlgHardwaretypAuswaehlen> dialog = TDlgOrvena::create<TDlgHardwaretypAuswaehlen>(ActiveOwnerForm());
    dialog->FillTypes();
    const int result = dialog->exec();
    // The owner form may be destroyed while the dialog runs and take the dialog with it; the
    // QPointer is null then and there is nothing left to read or delete.
    if (!dialog)
        return false;
    // Ownership is taken only after exec, when the dialog is known to exist, so it is not deleted
    // twice. It stays alive until the return, which the SelectedKey call needs.
    const std::unique_ptr<TDlgHardwaretypAuswaehlen> owned(dialog.data());
    if (result != QDialog::Accepted)
        return false;
    key = owned->SelectedKey();
    return !key.isEmpty();
}

// Both kinds need a maker, since their descriptors list no controls and the classes build them.
void RegisterHardwareDialogs()
{
    RegisterPropertyDialog(kHardware, &MakeHardwareDialog<TDlgHardwareEigenschaften>);
    RegisterPropertyDialog(kHardwaretyp, &MakeHardwareDialog<TDlgHardwaretypEigenschaften>);
}
