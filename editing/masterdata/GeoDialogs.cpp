/*
 * Builds the property dialogs for places and for map display parameter sets from constant
 * descriptors plus hand-made controls, and a window that lists the display parameter sets. A
 * dialog copies its record into the controls in LoadFromRecord, and SaveToRecord writes them back;
 * overrides of these two also call the inherited version. Towns and geo objects share one base
 * that handles the coordinates and differ in whether these are required. In the parameter set
 * dialog, font and label colour live together in one text, FFontText, which the handlers rewrite
 * and ApplyFont shows. RegisterGeoDialogs ties descriptors to dialog classes.
 */
#include "masterdata/GeoDialogs.h"

#include "framework/NamedWidgets.h"
#include "masterdata/CoordinateEdits.h"
#include "framework/DialogRegistry.h"
#include "DlgSindSieSicher.h"
#include "Fortschrittanzeige.h"
#include "GloVar.h"
#include "MessageBoxes.h"
#include "OrvenaEdit.h"
#include "OrvenaLists.h"
#include "PrgConfig.h"
#include "Tools.h"
#include "database/DataBase.h"
#include "entities/Geo.h"
#include "entities/OrtePersonen.h"
#include "fields/Fields.h"
#include "records/ColumnTable.h"
#include "records/TableNumbers.h"
#include "records/Tables.h"
#include "entities/EntrySupport.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

using K = ZControlKind;
using columndata::tGeogroups;
using columndata::tGeoprojektionen;

// The constructor of TDlgLandEigenschaften finds this edit by its name string, so the name here
// and the one there have to change together.
const ZDialogDesc kLand{"0800", "DlgLandEigenschaften", "LAND",
                        {{K::Edit, "Edit_Laenderkennzeichen", "Länderkennzeichen", ZLand::FieldLaenderKennzeichen, 3,
                          0, 0, nullptr, 0, false, /*Untrimmed*/ true}}};

// An empty control list: the dialog has nothing beyond what the base class offers, and
// RegisterGeoDialogs therefore registers it without a maker of its own.
const ZDialogDesc kRegion{"0801", "DlgRegionEigenschaften", "REGION", {}};

const ZDialogDesc kStadt{"0802", "DlgStadtEigenschaften", "STADT",
                         {{K::RecordCombo, "GeoProjektionenCombo_", "Anzeigeparameter", ZStadt::FieldProjektion, 0, 0, 0,
                           "AddGeoProjektionButton", 40}}};

// Cb_GeoGroups_ is looked up by name when TDlgGeoObjektEigenschaften fills the combo and again
// when it saves.
const ZDialogDesc kGeoObjekt{"0037", "DlgGeoObjektEigenschaften", "GEOOBJEKT",
                             {{K::RecordCombo, "Cb_GeoGroups_", "GeoObjekt-Gruppe", ZGeoObjekt::FieldGeoGroup},
                              {K::RecordCombo, "GeoProjektionenCombo_", "Anzeigeparameter", ZGeoObjekt::FieldProjektion, 0,
                               0, 0, "AddGeoProjektionButton", 40}}};

const ZDialogDesc kGeoGroup{"0041", "DlgGeoGroupEigenschaften", "GEOGROUP",
                            {{K::RecordCombo, "GeoProjektionenCombo_", "Anzeigeparameter", ZGeoGroup::FieldProjektion, 0,
                              0, 0, "AddGeoProjektionButton", 40}}};

// The number 0040 is also what Action_NewExecute passes to create a new set. Cb_TextBkColor and
// Cb_TextBkNone are looked up by name to colour the sample label. Shape, font, label colour and
// position are missing from this list because the dialog class builds those controls itself.
const ZDialogDesc kGeoProjektion{"0040", "DlgGeoProjektionEigenschaften", "GEOPROJEKTION",
                                 {{K::Number, "Edit_SymbolSize", "Größe", ZGeoProjektion::FieldSymbolSize, 0, 4, 20},
                                  {K::Colour, "Cb_SymbolColor", "Farbe", ZGeoProjektion::FieldSymbolColor},
                                  {K::Colour, "Cb_TextBkColor", "Hintergrund", ZGeoProjektion::FieldTextBkColor},
                                  {K::Check, "Cb_TextBkNone", "Ohne", ZGeoProjektion::FieldTextBkNone},
                                  {K::Number, "Edit_TextMaxWidth", "Maximale Breite", ZGeoProjektion::FieldTextMaxWidth, 0,
                                   0, 999}}};

// Each instantiation gives a plain function whose address RegisterGeoDialogs hands over, so that a
// dialog of the right class can be made later from descriptor and parent alone.
template <class T> TDlgEigenschaften *MakeGeo(const ZDialogDesc &desc, QWidget *parent)
{
    return new T(desc, parent);
}

// The system's window-text colour, the label colour of a new display parameter set.
constexpr int32_t kWindowTextColour = -16777208;

// The index is the number stored in the symbol shape field, so the order of the names must stay as
// it is. Valid values are 0 to 4; the array is read without a range check, and the constructor's
// loop over five shapes keeps within it.
QString ShapeName(int shape)
{
    static const char *const names[] = {"Kreis", "Viereck", "Dreieck", "Raute", "Fahne"};
    return QString::fromUtf8(names[shape]);
}

} // namespace

// ---- towns and geo objects ----

TDlgPlaceWithCoordinates::TDlgPlaceWithCoordinates(const ZDialogDesc &desc, QWidget *parent, uint32_t latitudeField,
                                                   uint32_t longitudeField)
    : TDlgEigenschaften(desc, parent), FLatitudeField(latitudeField), FLongitudeField(longitudeField)
{
    // The group box is built by hand because each coordinate needs three edits side by side. Row 0
    // of the grid holds the column headings, row 1 the latitude and row 2 the longitude; the last
    // argument of each ZCoordinateEdits is that row.
    Gb_Koordinaten = new QGroupBox(QStringLiteral("Koordinaten"), Sheet_Allgemein);
    Gb_Koordinaten->setObjectName(QStringLiteral("Gb_Koordinaten"));
    auto *grid = new QGridLayout(Gb_Koordinaten);
    grid->addWidget(NewNamedLabel(Gb_Koordinaten, "Label_Grad", QStringLiteral("Grad")), 0, 1);
    grid->addWidget(NewNamedLabel(Gb_Koordinaten, "Label_Minute", QStringLiteral("Minute")), 0, 2);
    grid->addWidget(NewNamedLabel(Gb_Koordinaten, "Label_Sekunde", QStringLiteral("Sekunde")), 0, 3);
    grid->addWidget(NewNamedLabel(Gb_Koordinaten, "Label_Breitengrad", QStringLiteral("Breitengrad")), 1, 0);
    Latitude = std::make_unique<ZCoordinateEdits>(true, Gb_Koordinaten, grid, 1);
    grid->addWidget(NewNamedLabel(Gb_Koordinaten, "Label_Laengengrad", QStringLiteral("Längengrad")), 2, 0);
    Longitude = std::make_unique<ZCoordinateEdits>(false, Gb_Koordinaten, grid, 2);
    AddGeneralRow(nullptr, Gb_Koordinaten);
    // All six edits report a range error to the same inherited handler, so a value out of range is
    // treated alike wherever it is typed.
    for (TBDBFloatEdit *edit : {Latitude->Degrees, Latitude->Minutes, Latitude->Seconds, Longitude->Degrees,
                                Longitude->Minutes, Longitude->Seconds})
        connect(edit, &TBDBRangeEdit::OnMinMaxError, this, &TDlgEigenschaften::MinMaxError);
}

// Defined here and not in the header, where ZCoordinateEdits is only forward-declared: the
// unique_ptr members need the complete type to delete their objects.
TDlgPlaceWithCoordinates::~TDlgPlaceWithCoordinates() = default;

void TDlgPlaceWithCoordinates::LoadFromRecord()
{
    TDlgEigenschaften::LoadFromRecord();
    // A scratch field reads the stored text, so an unset coordinate shows as zeros.
    ZCoordField scratch(nullptr, QStringLiteral("coordinate"), 0);
    // One scratch field serves both coordinates, so Show has to run for the latitude before the
    // longitude's text replaces it.
    scratch.LoadStorageText(EditedRecord()->FieldByID(FLatitudeField)->AsStorageText());
    Latitude->Show(scratch);
    scratch.LoadStorageText(EditedRecord()->FieldByID(FLongitudeField)->AsStorageText());
    Longitude->Show(scratch);
}

// The field ids given to the constructor decide where the parts go, so the same code serves towns
// and geo objects.
void TDlgPlaceWithCoordinates::SaveToRecord()
{
    TDlgEigenschaften::SaveToRecord();
    Latitude->Save(*EditedRecord()->FieldByID(FLatitudeField));
    Longitude->Save(*EditedRecord()->FieldByID(FLongitudeField));
}

// Zero stands for "not entered" here. With latitude 0 and longitude 13, both modes report the
// missing latitude; with both at 0, only the strict mode complains. Each check shows its own
// message and ends the validation, so the user sees one error at a time.
bool TDlgPlaceWithCoordinates::ValidateCoordinates(bool bothRequired)
{
    if (!TDlgEigenschaften::ValidateInput())
        return false;
    const bool latitudeZero = Latitude->IsZero();
    const bool longitudeZero = Longitude->IsZero();
    auto fail = [](int text) {
        ShowLangError(text);
        return false;
    };
    // Only a value above the limit fails; degrees equal to the limit pass. This check comes first
    // in both modes.
    if (Latitude->TypedDegrees() > Latitude->Limit())
        return fail(kLatitudeAbove84Text);
    // In the strict mode the latitude is dealt with completely before the longitude is looked at,
    // so a missing latitude is reported ahead of a longitude that is too large.
    if (bothRequired) {
        if (latitudeZero)
            return fail(kLatitudeMissingText);
        if (Longitude->TypedDegrees() > Longitude->Limit())
            return fail(kLongitudeAbove180Text);
        if (longitudeZero)
            return fail(kLongitudeMissingText);
        return true;
    }
    // In the lenient mode both limits come before the missing parts: latitude 0 with a longitude
    // over the limit gives the limit message, not the one about the missing latitude.
    if (Longitude->TypedDegrees() > Longitude->Limit())
        return fail(kLongitudeAbove180Text);
    if (latitudeZero && !longitudeZero)
        return fail(kLatitudeMissingText);
    if (!latitudeZero && longitudeZero)
        return fail(kLongitudeMissingText);
    return true;
}

TDlgStadtEigenschaften::TDlgStadtEigenschaften(const ZDialogDesc &desc, QWidget *parent)
    : TDlgPlaceWithCoordinates(desc, parent, ZStadt::FieldLatitude, ZStadt::FieldLongitude)
{
}

bool TDlgStadtEigenschaften::ValidateInput()
{
    // A town may go without coordinates, but not with only one of them.
    return ValidateCoordinates(false);
}

TDlgGeoObjektEigenschaften::TDlgGeoObjektEigenschaften(const ZDialogDesc &desc, QWidget *parent)
    : TDlgPlaceWithCoordinates(desc, parent, ZGeoObjekt::FieldLatitude, ZGeoObjekt::FieldLongitude)
{
}

void TDlgGeoObjektEigenschaften::FillGeoGroupCombo()
{
    FillRecordCombo(Control<TRecordComboBox>(QStringLiteral("Cb_GeoGroups_")), tGeogroups);
}

// The group combo gets its entries before the inherited load runs, since a group can only be shown
// once it is in the list.
void TDlgGeoObjektEigenschaften::LoadFromRecord()
{
    FillGeoGroupCombo();
    const QString group = EditedRecord()->FieldByID(ZGeoObjekt::FieldGeoGroup)->AsString();
    // Remembers the group as it was on loading, with an empty field turned into "-", so
    // SaveToRecord needs to test just one spelling of "no group" to see that the object has left
    // its group.
    FFormerGroup = group.isEmpty() ? QStringLiteral("-") : group;
    TDlgPlaceWithCoordinates::LoadFromRecord();
}

// Unlike a town, a geo object must have both coordinates.
bool TDlgGeoObjektEigenschaften::ValidateInput()
{
    return ValidateCoordinates(true);
}

// Keeps the rule that either the group or the object itself holds country, region and town.
// Leaving group A copies A's three values into the object; joining or staying in a group sets the
// object's three to "-"; an object that had no group and gets none keeps what it has.
void TDlgGeoObjektEigenschaften::SaveToRecord()
{
    QString selected;
    GetComboKey(Control<TRecordComboBox>(QStringLiteral("Cb_GeoGroups_")), selected);
    ZEntry &object = *EditedRecord();
    // The combo can give an empty key or "-", and both mean that no group is chosen.
    const bool inGroup = !selected.isEmpty() && selected != QStringLiteral("-");
    // Taken out of its group, the object keeps the place the group gave it.
    if (!inGroup && FFormerGroup != QStringLiteral("-") && DataBase) {
        // If the former group can no longer be found, the three place fields stay as they are and
        // the save goes on.
        if (std::unique_ptr<ZDataRecord> former = DataBase->GetTable(tGeogroups)->FindByUkey(FFormerGroup)) {
            object.FieldByID(ZGeoObjekt::FieldLand)->SetAsString(former->FieldByID(ZGeoGroup::FieldLand)->AsString());
            object.FieldByID(ZGeoObjekt::FieldRegion)->SetAsString(former->FieldByID(ZGeoGroup::FieldRegion)->AsString());
            object.FieldByID(ZGeoObjekt::FieldStadt)->SetAsString(former->FieldByID(ZGeoGroup::FieldStadt)->AsString());
        }
    }
    // In a group, the group supplies the place.
    if (inGroup)
        for (uint32_t id : {ZGeoObjekt::FieldLand, ZGeoObjekt::FieldRegion, ZGeoObjekt::FieldStadt})
            object.FieldByID(id)->SetAsString(QStringLiteral("-"));
    TDlgPlaceWithCoordinates::SaveToRecord();
}

// ---- country ----

TDlgLandEigenschaften::TDlgLandEigenschaften(const ZDialogDesc &desc, QWidget *parent) : TDlgEigenschaften(desc, parent)
{
    // Qt emits textEdited for typing but not for setText, so rewriting the text here does not call
    // the handler again. setText moves the cursor to the end; putting it back lets the user type
    // in the middle of the code.
    auto *code = Control<QLineEdit>(QStringLiteral("Edit_Laenderkennzeichen"));
    connect(code, &QLineEdit::textEdited, code, [code](const QString &text) {
        const int cursor = code->cursorPosition();
        code->setText(text.toUpper());
        code->setCursorPosition(cursor);
    });
}

// The typing handler does not see text that was set by the program, so the stored value is
// converted once more: a code loaded as "de" and left untouched is saved as "DE". The inherited
// save must come first, or it would be converting the old field value.
void TDlgLandEigenschaften::SaveToRecord()
{
    TDlgEigenschaften::SaveToRecord();
    ZField *code = EditedRecord()->FieldByID(ZLand::FieldLaenderKennzeichen);
    code->SetAsString(code->AsString().toUpper());
}

// ---- display parameter set ----

std::function<bool(QFont &font, QWidget *parent)> TDlgGeoProjektionEigenschaften::FontDialog =
    [](QFont &font, QWidget *parent) {
        // The font is changed only when the user confirms, so a cancelled dialog leaves the
        // caller's font as it was.
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, font, parent);
        if (ok)
            font = chosen;
        return ok;
    };

TDlgGeoProjektionEigenschaften::TDlgGeoProjektionEigenschaften(const ZDialogDesc &desc, QWidget *parent)
    : TDlgEigenschaften(desc, parent)
{
    Rg_SymbolShape = new QGroupBox(QStringLiteral("Symbolanzeige"), Sheet_Allgemein);
    Rg_SymbolShape->setObjectName(QStringLiteral("Rg_SymbolShape"));
    FShapes = new QButtonGroup(Rg_SymbolShape);
    auto *shapes = new QGridLayout(Rg_SymbolShape);
    // The button id is the shape number that is loaded and saved. Three buttons go in a row: shape
    // 4 lands in row 4 / 3 = 1, column 4 % 3 = 1.
    for (int shape = 0; shape < 5; ++shape) {
        auto *radio = new QRadioButton(ShapeName(shape), Rg_SymbolShape);
        FShapes->addButton(radio, shape);
        shapes->addWidget(radio, shape / 3, shape % 3);
    }
    // One shape is checked from the start, so a record whose number matches no button still shows
    // a valid choice.
    FShapes->button(0)->setChecked(true);
    AddGeneralRow(nullptr, Rg_SymbolShape);

    Label_TextFont = NewNamedLabel(Sheet_Allgemein, "Label_TextFont", QStringLiteral("Schriftart"));
    Panel_TextFont = NewNamedLabel(Sheet_Allgemein, "Panel_TextFont", QString());
    // A QLabel does not paint its palette's Window colour by default; without this the background
    // chosen in Cb_TextBkColorChange would not appear.
    Panel_TextFont->setAutoFillBackground(true);
    Panel_TextFont->setFrameShape(QFrame::StyledPanel);
    Panel_TextFont->setMinimumHeight(32);
    Panel_TextFont->setAlignment(Qt::AlignCenter);
    Btn_TextFont = new QPushButton(QStringLiteral("..."), Sheet_Allgemein);
    Btn_TextFont->setObjectName(QStringLiteral("Btn_TextFont"));
    AddGeneralRow(Label_TextFont, Panel_TextFont, Btn_TextFont);
    Label_TextColor = NewNamedLabel(Sheet_Allgemein, "Label_TextColor", QStringLiteral("Schriftfarbe"));
    Cb_TextColor = new QComboBox(Sheet_Allgemein);
    Cb_TextColor->setObjectName(QStringLiteral("Cb_TextColor"));
    {
        // The extra entry carries the negative system colour number as its data, so choosing it
        // stores "window text" and not the colour that is valid on this computer at the moment.
        QPixmap swatch(16, 16);
        swatch.fill(palette().color(QPalette::WindowText));
        Cb_TextColor->addItem(swatch, QStringLiteral("Fenstertext"), QVariant::fromValue<qlonglong>(kWindowTextColour));
    }
    AddColourChoices(Cb_TextColor);
    AddGeneralRow(Label_TextColor, Cb_TextColor);

    Label_TextPosition = NewNamedLabel(Sheet_Allgemein, "Label_TextPosition", QStringLiteral("Position"));
    auto *positions = new QWidget(Sheet_Allgemein);
    auto *row = new QHBoxLayout(positions);
    row->setContentsMargins(0, 0, 0, 0);
    Cb_TextPosition_Horz = new QComboBox(positions);
    Cb_TextPosition_Horz->setObjectName(QStringLiteral("Cb_TextPosition_Horz"));
    Cb_TextPosition_Horz->addItems({QStringLiteral("Links"), QStringLiteral("Mitte"), QStringLiteral("Rechts")});
    Cb_TextPosition_Vert = new QComboBox(positions);
    Cb_TextPosition_Vert->setObjectName(QStringLiteral("Cb_TextPosition_Vert"));
    Cb_TextPosition_Vert->addItems({QStringLiteral("Oben"), QStringLiteral("Mitte"), QStringLiteral("Unten")});
    row->addWidget(Cb_TextPosition_Horz);
    row->addWidget(Cb_TextPosition_Vert);
    AddGeneralRow(Label_TextPosition, positions);

    // The signals are connected after the combo is filled. The first entry added to an empty combo
    // changes its current index, which would otherwise run Cb_TextColorChange and write a font
    // text before any record is loaded.
    connect(Edit_Bezeichnung, &QLineEdit::textChanged, this, &TDlgGeoProjektionEigenschaften::Edit_BezeichnungChange);
    connect(Btn_TextFont, &QPushButton::clicked, this, &TDlgGeoProjektionEigenschaften::Btn_TextFontClick);
    connect(Cb_TextColor, &QComboBox::currentIndexChanged, this, &TDlgGeoProjektionEigenschaften::Cb_TextColorChange);
    if (auto *colour = Control<QComboBox>(QStringLiteral("Cb_TextBkColor")))
        connect(colour, &QComboBox::currentIndexChanged, this, &TDlgGeoProjektionEigenschaften::Cb_TextBkColorChange);
    if (auto *none = Control<QCheckBox>(QStringLiteral("Cb_TextBkNone")))
        connect(none, &QCheckBox::toggled, this, &TDlgGeoProjektionEigenschaften::Cb_TextBkColorChange);
}

// Shows FFontText on the sample label. The label's own font and the window text colour are the
// starting values that FontFromText works on. Only the WindowText role changes in the label's
// palette, so the background set by Cb_TextBkColorChange survives.
void TDlgGeoProjektionEigenschaften::ApplyFont()
{
    QFont font = Panel_TextFont->font();
    int32_t colour = kWindowTextColour;
    FontFromText(FFontText, font, colour);
    Panel_TextFont->setFont(font);
    QPalette palette = Panel_TextFont->palette();
    // A negative number means the system colour and is taken from the dialog's palette. Otherwise
    // red is in the lowest byte: 255 gives pure red, 16711680 (0xFF0000) pure blue.
    palette.setColor(QPalette::WindowText, colour < 0 ? this->palette().color(QPalette::WindowText)
                                                      : QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
    Panel_TextFont->setPalette(palette);
}

void TDlgGeoProjektionEigenschaften::LoadFromRecord()
{
    TDlgEigenschaften::LoadFromRecord();
    ZEntry &set = *EditedRecord();
    const int shape = set.FieldByID(ZGeoProjektion::FieldSymbolShape)->AsInteger();
    // A stored number outside 0 to 4 has no button, and the shape checked before stays.
    if (QAbstractButton *button = FShapes->button(shape))
        button->setChecked(true);
    FFontText = set.FieldByID(ZGeoProjektion::FieldTextFont)->AsString();
    ApplyFont();
    {
        // Showing the stored colour is no choice: the font text stays as stored.
        QFont font;
        int32_t colour = kWindowTextColour;
        FontFromText(FFontText, font, colour);
        // Without the blocker, selecting the colour would run Cb_TextColorChange, which builds
        // FFontText anew from its parts.
        const QSignalBlocker quiet(Cb_TextColor);
        SelectColourNumber(Cb_TextColor, colour);
    }
    Panel_TextFont->setText(Edit_Bezeichnung->text());
    const QString position = set.FieldByID(ZGeoProjektion::FieldTextPosition)->AsString();
    // Reads one character of the position text, where 0 to 2 are valid. "21" selects "Rechts" and
    // "Unten"; for "2" the missing second digit counts as 0, "Oben"; a letter or a 7 also gives 0.
    auto digit = [&position](int i) {
        const int value = position.size() > i ? position.at(i).digitValue() : -1;
        return value >= 0 && value <= 2 ? value : 0;
    };
    Cb_TextPosition_Horz->setCurrentIndex(digit(0));
    Cb_TextPosition_Vert->setCurrentIndex(digit(1));
    // Called directly because the combo and the check box send no signal when loading leaves their
    // values unchanged.
    Cb_TextBkColorChange();
}

void TDlgGeoProjektionEigenschaften::SaveToRecord()
{
    TDlgEigenschaften::SaveToRecord();
    ZEntry &set = *EditedRecord();
    // checkedId is -1 when no button is checked; that is stored as shape 0.
    set.FieldByID(ZGeoProjektion::FieldSymbolShape)->SetAsInteger(std::max(0, FShapes->checkedId()));
    set.FieldByID(ZGeoProjektion::FieldTextFont)->SetAsString(FFontText);
    // Writes the two indexes as two digits, horizontal first, in the form that LoadFromRecord
    // reads: "Mitte" and "Unten" become "12".
    set.FieldByID(ZGeoProjektion::FieldTextPosition)
        ->SetAsString(QStringLiteral("%1%2").arg(Cb_TextPosition_Horz->currentIndex()).arg(Cb_TextPosition_Vert->currentIndex()));
}

void TDlgGeoProjektionEigenschaften::Edit_BezeichnungChange()
{
    Panel_TextFont->setText(Edit_Bezeichnung->text());
}

// The font dialog returns only a font. The colour is therefore taken out of the old text first and
// put into the new one, or choosing a font would reset the label colour. On cancel FFontText stays
// unchanged.
void TDlgGeoProjektionEigenschaften::Btn_TextFontClick()
{
    QFont font = Panel_TextFont->font();
    int32_t colour = kWindowTextColour;
    FontFromText(FFontText, font, colour);
    if (!FontDialog || !FontDialog(font, this))
        return;
    FFontText = FontToText(font, colour);
    ApplyFont();
}

// The counterpart of Btn_TextFontClick: here the font is taken over from the old text and the
// colour is replaced by the data of the chosen entry.
void TDlgGeoProjektionEigenschaften::Cb_TextColorChange()
{
    if (Cb_TextColor->currentIndex() < 0)
        return;
    QFont font = Panel_TextFont->font();
    int32_t colour = kWindowTextColour;
    FontFromText(FFontText, font, colour);
    FFontText = FontToText(font, static_cast<int32_t>(Cb_TextColor->currentData().toLongLong()));
    ApplyFont();
}

// Starts from the dialog's own window colour and replaces it only if "Ohne" is not ticked and an
// entry is selected. It serves as the handler for both controls, so the order in which they change
// does not matter.
void TDlgGeoProjektionEigenschaften::Cb_TextBkColorChange()
{
    auto *none = Control<QCheckBox>(QStringLiteral("Cb_TextBkNone"));
    auto *colour = Control<QComboBox>(QStringLiteral("Cb_TextBkColor"));
    QPalette palette = Panel_TextFont->palette();
    QColor background = this->palette().color(QPalette::Window);
    if (none && !none->isChecked() && colour && colour->currentIndex() >= 0) {
        const int64_t value = colour->currentData().toLongLong();
        // Negative numbers and those above 24 bits are no plain RGB value and keep the window
        // colour. 65535 (0x00FFFF) splits into red 255, green 255 and blue 0, which is yellow.
        if (value >= 0 && !(value & 0xFF000000))
            background = QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
    }
    palette.setColor(QPalette::Window, background);
    Panel_TextFont->setPalette(palette);
}

// ---- the list of display parameter sets ----

namespace {

// A list row that owns its record: clearing the tree or deleting the item frees the record too, so
// a pointer from Set() must not be kept beyond the item.
class ZProjectionItem : public QTreeWidgetItem
{
public:
    explicit ZProjectionItem(std::unique_ptr<ZDataRecord> set) : FSet(std::move(set))
    {
        setText(0, FSet->FieldByID(FieldIdCaption)->AsString());
    }
    ZDataRecord *Set() const { return FSet.get(); }
    // sortItems compares rows through this operator; the locale's order places umlauts where a
    // German reader expects them, not by character code.
    bool operator<(const QTreeWidgetItem &other) const override
    {
        return QString::localeAwareCompare(text(0), other.text(0)) < 0;
    }

private:
    std::unique_ptr<ZDataRecord> FSet;
};

} // namespace

TDlgProjektionsParameter::TDlgProjektionsParameter(QWidget *parent)
    : TDlgOrvena(QStringLiteral("DlgProjektionsParameter"), parent)
{
    setWindowTitle(QStringLiteral("Anzeigeparameter"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("dxBarManager"));
    Action_Edit = NewFormAction(this, "Action_Edit", QStringLiteral("Bearbeiten"), QStringLiteral("Bearbeiten"),
                                {QKeySequence(Qt::Key_F2)}, [this] { Action_EditExecute(); });
    Action_Delete = NewFormAction(this, "Action_Delete", QStringLiteral("Löschen"),
                                  QStringLiteral("Aus der Datenbank entfernen"), {QKeySequence(Qt::Key_Delete)},
                                  [this] { Action_DeleteExecute(); });
    Action_New = NewFormAction(this, "Action_New", QStringLiteral("Neu"), QStringLiteral("Neuer Anzeigeparameter"),
                               {QKeySequence(Qt::CTRL | Qt::Key_N)}, [this] { Action_NewExecute(); });
    Action_Close = NewFormAction(this, "Action_Close", QStringLiteral("Schließen"), QStringLiteral("Das Fenster schließen"),
                                 {QKeySequence(Qt::Key_Escape)}, [this] { close(); });
    bar->addAction(Action_Edit);
    bar->addAction(Action_Delete);
    bar->addAction(Action_New);
    auto *spacer = new QWidget(bar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(spacer);
    bar->addAction(Action_Close);
    layout->addWidget(bar);
    ListView = new QTreeWidget(this);
    ListView->setObjectName(QStringLiteral("ListView"));
    ListView->setRootIsDecorated(false);
    ListView->setHeaderLabels({QStringLiteral("Parameter")});
    ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(ListView, 1);
    connect(ListView, &QTreeWidget::itemSelectionChanged, this, &TDlgProjektionsParameter::SelectionChanged);
    // A double click does the same as the action, but a direct call bypasses the action's disabled
    // state, so it is tested here.
    connect(ListView, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (Action_Edit->isEnabled())
            Action_EditExecute();
    });
    SelectionChanged();
    resize(360, 420);
}

void TDlgProjektionsParameter::SelectionChanged()
{
    const bool selected = !ListView->selectedItems().isEmpty();
    Action_Edit->setEnabled(selected);
    Action_Delete->setEnabled(selected);
}

// Rebuilds the list from the table and selects the first row, so an earlier selection is lost.
// Without a database the list stays empty and both actions that need a row are disabled.
void TDlgProjektionsParameter::FillList()
{
    ListView->clear();
    if (DataBase) {
        std::unique_ptr<ZResultSet> rows = DataBase->GetTable(tGeoprojektionen)->SelectAll(false);
        rows->Reset();
        while (rows->Next())
            ListView->addTopLevelItem(new ZProjectionItem(std::unique_ptr<ZDataRecord>(rows->Current())));
    }
    ListView->sortItems(0, Qt::AscendingOrder);
    if (QTreeWidgetItem *first = ListView->topLevelItem(0)) {
        ListView->setCurrentItem(first);
        first->setSelected(true);
    }
    SelectionChanged();
}

// An empty key means that nothing was created, and the list with its selection is left alone.
void TDlgProjektionsParameter::Action_NewExecute()
{
    QString key;
    NewEntityOfType(QStringLiteral("0040"), key);
    if (!key.isEmpty())
        FillList();
}

// Edits a record read afresh by its key and not the one held by the row, which dates from the last
// FillList and may be out of date.
void TDlgProjektionsParameter::Action_EditExecute()
{
    auto *item = static_cast<ZProjectionItem *>(ListView->currentItem());
    if (!item || !DataBase)
        return;
    std::unique_ptr<ZDataRecord> fresh = DataBase->GetTable(tGeoprojektionen)->FindByUkey(item->Set()->Ukey());
    // The cast comes before release: if the record was not found or is no ZEntry, fresh still owns
    // whatever there is and frees it on return.
    auto *entry = dynamic_cast<ZEntry *>(fresh.get());
    if (!entry)
        return;
    fresh.release();
    if (!RunPropertyDialog(std::unique_ptr<ZEntry>(entry)).isEmpty())
        FillList();
}

// The record is deleted and committed before the row goes, since the row owns the record object.
// Deleting a QTreeWidgetItem also takes it out of its tree, so the list needs no refill.
void TDlgProjektionsParameter::Action_DeleteExecute()
{
    auto *item = static_cast<ZProjectionItem *>(ListView->currentItem());
    if (!item || !DataBase || !ConfirmAction(QStringLiteral("DELETE_GEO_DISPLAYPARAMETER")))
        return;
    {
        entrysupport::ZWriteLevel level(*DataBase);
        item->Set()->DeleteRecord();
        level.Commit();
    }
    delete item;
    SelectionChanged();
}

// Runs the list as a modal window. The QPointer becomes null if the owner form destroys the dialog
// during exec, and the delete then does nothing.
void ExecuteProjectionParameters()
{
    QPointer<TDlgProjektionsParameter> dialog = TDlgOrvena::create<TDlgProjektionsParameter>(ActiveOwnerForm());
    dialog->FillList();
    dialog->exec();
    delete dialog;
}

// Regions and geo-object groups are registered without a maker because their descriptors say all
// there is. The descriptors are constants of static lifetime and stay valid for as long as the
// program runs.
void RegisterGeoDialogs()
{
    RegisterPropertyDialog(kLand, &MakeGeo<TDlgLandEigenschaften>);
    RegisterPropertyDialog(kRegion);
    RegisterPropertyDialog(kStadt, &MakeGeo<TDlgStadtEigenschaften>);
    RegisterPropertyDialog(kGeoObjekt, &MakeGeo<TDlgGeoObjektEigenschaften>);
    RegisterPropertyDialog(kGeoGroup);
    RegisterPropertyDialog(kGeoProjektion, &MakeGeo<TDlgGeoProjektionEigenschaften>);
}
