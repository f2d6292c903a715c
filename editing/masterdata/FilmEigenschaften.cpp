/*
 * Implements the property dialogs of a film and of a film type and registers both with their
 * descriptors. The film dialog builds its controls by hand, because its lists depend on each
 * other: the camera governs the film type, and the film type governs the negative processes.
 * Loading therefore fills and selects in a fixed order, and the change handlers run the same steps
 * when the user chooses. Validation shows the first failure and stops; saving copies the controls
 * into the record and then resets the storage of the film's pictures. The film type dialog takes
 * its controls from its descriptor and adds only the button that creates a maker.
 */
#include "masterdata/FilmEigenschaften.h"

#include "framework/DialogRegistry.h"
#include "GloVar.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "framework/NamedWidgets.h"
#include "ObjectTypes.h"
#include "Tools.h"
#include "OrvenaEdit.h"
#include "WaitCursor.h"
#include "database/Customising.h"
#include "database/CustomisingLoad.h"
#include "database/DataBase.h"
#include "entities/Bild.h"
#include "entities/EntrySupport.h"
#include "entities/Film.h"
#include "entities/OrtePersonen.h"
#include "entities/Stammdaten.h"
#include "entities/Volume.h"
#include "records/ColumnTable.h"
#include "records/TableNumbers.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>

namespace {

using columndata::tBilder;
using columndata::tFilmgroups;
using columndata::tHersteller;
using columndata::tPersonen;
using columndata::tProzesse;
using columndata::tVolumes;

constexpr int kFilmNumberUsedText = 108;
constexpr int kMakerMakesNoFilmsText = 109;
constexpr int kFilmNeedsVolumeText = 434;
constexpr int kFilmFolderMissingText = 239;
constexpr int kFilmDateText = 121;
constexpr int kFilmNeedsVolumeFlag = 25;
constexpr int kFilmTypeRightCreate = 1;
// Read from the camera's record by number in KamerasCombo_Change, where a camera without this
// field counts as not digital.
constexpr uint32_t kFieldDigital = 300;

// The control list is empty because the constructor of TDlgFilmEigenschaften creates the film's
// own controls.
const ZDialogDesc kFilm{"0100", "DlgFilmEigenschaften", "FILM", {}};

using K = ZControlKind;
// The names FilmHerstCombo_ and AddFilmHerstButton are looked up as strings in
// TDlgFilmtypEigenschaften, so a rename here must be made there too.
const ZDialogDesc kFilmtyp{
    "0102", "DlgFilmtypEigenschaften", "FILMTYP",
    {{K::RecordCombo, "FilmHerstCombo_", "Hersteller", ZFilmTyp::FieldHersteller, 0, 0, 0, "AddFilmHerstButton", 0},
     {K::RecordCombo, "FilmartenCombo_", "Art des Filmes", ZFilmTyp::FieldFilmArt, 0, 0, 0, "AddFilmartButton", 101},
     {K::Number, "Edit_Iso", "ASA Leitzahl", ZFilmTyp::FieldIso, 0, 1, 3200},
     {K::Number, "Edit_Fotos", "Anzahl Fotos", ZFilmTyp::FieldFotos, 0, 1, 99}}};

// Gives each dialog class a plain function that RegisterPropertyDialog can take as a pointer,
// since a constructor's address cannot be taken.
template <class T> TDlgEigenschaften *MakeFilmDialog(const ZDialogDesc &desc, QWidget *parent)
{
    return new T(desc, parent);
}

// A person listed by the text the copyright lines print.
class ZCopyrightItem : public ZRecordItem
{
public:
    using ZRecordItem::ZRecordItem;
    QString ItemText() const override
    {
        // A record that is not a ZPerson falls back to the text of the base item, so an entry is
        // shown in either case.
        auto *person = dynamic_cast<ZPerson *>(Record());
        return person ? person->GetCopyrightText()->AsString() : ZRecordItem::ItemText();
    }
};

TRecordComboBox *NewCombo(const char *name, QWidget *parent)
{
    auto *combo = new TRecordComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setEditable(false);
    combo->setMinimumContentsLength(20);
    return combo;
}

TBDBDateEdit *NewDateEdit(const char *name, QWidget *parent)
{
    auto *edit = new TBDBDateEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    // An empty date must stay possible: KamerasCombo_Change clears two of these edits with an
    // empty QVariant, and SaveToRecord writes what the edit holds.
    edit->SetNullable(true);
    return edit;
}

QString KeyOf(const ZEntry &record, uint32_t fieldId)
{
    // The record must have the field, because the result of FieldByID is used unchecked.
    return record.FieldByID(fieldId)->AsString();
}

QString ComboKey(const TRecordComboBox *combo)
{
    QString key;
    GetComboKey(combo, key);
    return key;
}

// Nothing selected first: a key the list does not hold leaves it so.
void SelectKey(TRecordComboBox *combo, const QString &key)
{
    combo->setCurrentIndex(-1);
    SelectComboKey(combo, key);
}

// The listed rows in the database's order, as the process lists keep them.
void FillUnsorted(TRecordComboBox *combo, int table, const QString &condition, const QVariantList &values)
{
    ClearComboRecords(combo);
    // With false as the second argument, each row from Current() is taken over by a list item,
    // which owns it from then on. The picture loop in FillVolumeCombo passes true and only looks
    // at its rows, so keep the argument and the handling of the rows together.
    const std::unique_ptr<ZResultSet> rows = DataBase->GetTable(table)->SelectWhere(condition, false, values);
    rows->Reset();
    while (rows->Next())
        combo->AddRecord(std::make_unique<ZRecordItem>(std::unique_ptr<ZDataRecord>(rows->Current())));
    // A combo box selects its first entry by itself when it is filled, so the selection is taken
    // away again; otherwise a film without a process would appear to have one.
    combo->setCurrentIndex(-1);
}

QString FolderOf(const QString &fileName)
{
    // Keeps the closing slash and ignores case: "D:/Fotos/a.jpg" gives "D:/FOTOS/". A name without
    // a slash gives an empty text, because lastIndexOf returns -1 and left(0) takes nothing.
    return fileName.left(fileName.lastIndexOf(QLatin1Char('/')) + 1).toUpper();
}

} // namespace

// ---- film ----

TDlgFilmEigenschaften::TDlgFilmEigenschaften(const ZDialogDesc &desc, QWidget *parent)
    : TDlgEigenschaften(desc, parent)
{
    QWidget *general = Sheet_Allgemein;
    Edit_Nummer = new QSpinBox(general);
    Edit_Nummer->setObjectName(QStringLiteral("Edit_Nummer"));
    // The spin box clamps to this range, so a film number below 1 can neither be typed nor loaded.
    Edit_Nummer->setRange(1, 999999999);
    AddGeneralRow(NewNamedLabel(general, "Label_Nummer", "Nummer"), Edit_Nummer);
    Cb_Filmgroups_ = NewCombo("Cb_Filmgroups_", general);
    AddGeneralRow(NewNamedLabel(general, "Label_Filmgroups", "Filmgruppe"), Cb_Filmgroups_);
    Cb_Copyright_ = NewCombo("Cb_Copyright_", general);
    AddGeneralRow(NewNamedLabel(general, "Label_Copyright", "Copyright"), Cb_Copyright_);
    KamerasCombo_ = NewCombo("KamerasCombo_", general);
    AddGeneralRow(NewNamedLabel(general, "Label_Kameras", "Aufgenommen mit"), KamerasCombo_);
    FilmtypenCombo_ = NewCombo("FilmtypenCombo_", general);
    AddFilmtypButton = new QToolButton(general);
    AddFilmtypButton->setObjectName(QStringLiteral("AddFilmtypButton"));
    AddFilmtypButton->setText(QStringLiteral("..."));
    AddFilmtypButton->setProperty("tag", 102);
    AddGeneralRow(NewNamedLabel(general, "Label_Filmtypen", "Filmtyp"), FilmtypenCombo_, AddFilmtypButton);
    Edit_Gekauft = NewDateEdit("Edit_Gekauft", general);
    AddGeneralRow(NewNamedLabel(general, "Label_Gekauft", "Gekauft am"), Edit_Gekauft);
    Edit_Eingelegt = NewDateEdit("Edit_Eingelegt", general);
    AddGeneralRow(NewNamedLabel(general, "Label_Eingelegt", "Eingelegt am"), Edit_Eingelegt);
    Chk_NoImport = new QCheckBox(QStringLiteral("Kein Bilderimport"), general);
    Chk_NoImport->setObjectName(QStringLiteral("Chk_NoImport"));
    AddGeneralRow(nullptr, Chk_NoImport);
    Cb_Volumes_ = NewCombo("Cb_Volumes_", general);
    AddGeneralRow(NewNamedLabel(general, "Label_Volumes", "Volume"), Cb_Volumes_);
    LagerOrtCombo_ = NewCombo("LagerOrtCombo_", general);
    AddGeneralRow(NewNamedLabel(general, "Label_LagerOrt", "Lagerort"), LagerOrtCombo_);
    LagerPlatzCombo_ = NewCombo("LagerPlatzCombo_", general);
    AddGeneralRow(NewNamedLabel(general, "Label_LagerPlatz", "Lagerplatz"), LagerPlatzCombo_);

    Sheet_Labordaten = AddSheet(QStringLiteral("Sheet_Labordaten"), QStringLiteral("Labordaten"));
    auto *lab = new QGridLayout(Sheet_Labordaten);
    Cb_NegProzess_ = NewCombo("Cb_NegProzess_", Sheet_Labordaten);
    Edit_Entwickelt = NewDateEdit("Edit_Entwickelt", Sheet_Labordaten);
    Cb_PosProzess_ = NewCombo("Cb_PosProzess_", Sheet_Labordaten);
    lab->addWidget(NewNamedLabel(Sheet_Labordaten, "Label_NegProzess", "Negativprozess"), 0, 0);
    lab->addWidget(Cb_NegProzess_, 0, 1);
    lab->addWidget(NewNamedLabel(Sheet_Labordaten, "Label_Entwickelt", "Entwickelt am"), 1, 0);
    lab->addWidget(Edit_Entwickelt, 1, 1);
    lab->addWidget(NewNamedLabel(Sheet_Labordaten, "Label_PosProzess", "Positivprozess"), 2, 0);
    lab->addWidget(Cb_PosProzess_, 2, 1);
    lab->setRowStretch(3, 1);

    connect(FilmtypenCombo_, &TRecordComboBox::OnChange, this, &TDlgFilmEigenschaften::FilmtypenCombo_Change);
    connect(KamerasCombo_, &TRecordComboBox::OnChange, this, &TDlgFilmEigenschaften::KamerasCombo_Change);
    // The three date edits share one message text, into which the rejected input is put.
    for (TBDBDateEdit *edit : {Edit_Gekauft, Edit_Eingelegt, Edit_Entwickelt})
        connect(edit, &TBDBEdit::OnInputError, this,
                [](TBDBEdit *, const QString &text) { ShowLangErrorFmt(kFilmDateText, {text}); });
}

void TDlgFilmEigenschaften::FillFilmGroupCombo(const QString &groupKey)
{
    // The film's own group is listed even when it is marked as holding no films. Without the
    // second condition SelectKey would not find it, and the next save would drop the reference.
    FillRecordCombo(Cb_Filmgroups_, tFilmgroups, QStringLiteral("nofilms = '0' or ukey = ?"), {groupKey});
}

void TDlgFilmEigenschaften::FillCopyrightCombo(const QString &personKey)
{
    ClearComboRecords(Cb_Copyright_);
    const std::unique_ptr<ZResultSet> rows = DataBase->GetTable(tPersonen)->SelectWhere(
        QStringLiteral("forcopyright = '1' or ukey = ?"), false, {personKey});
    rows->Reset();
    while (rows->Next())
        Cb_Copyright_->AddRecord(std::make_unique<ZCopyrightItem>(std::unique_ptr<ZDataRecord>(rows->Current())));
    Cb_Copyright_->model()->sort(0);
    Cb_Copyright_->setCurrentIndex(-1);
}

void TDlgFilmEigenschaften::FillVolumeCombo()
{
    // Ends in one of three states: an empty, disabled list when the pictures of a stored film
    // share no folder; one fixed volume for a new film that already names one; or a free choice,
    // narrowed to the pictures' folder where one was found.
    ClearComboRecords(Cb_Volumes_);
    // Enabled first, because the early returns below leave the list disabled and an earlier call
    // may have done so.
    Cb_Volumes_->setEnabled(true);
    ZEntry &film = *EditedRecord();
    const QString volumeKey = KeyOf(film, ZFilm::FieldVolume);
    QString commonFolder;
    // Only a stored film without a volume is checked against its pictures. In the other cases
    // commonFolder stays empty, which the filter at the end takes as no restriction.
    if (!entrysupport::IsKey(volumeKey) && !IsNewRecord()) {
        // The pictures keep absolute names: only a volume that holds their one folder fits.
        const std::unique_ptr<ZResultSet> pictures =
            DataBase->GetTable(tBilder)->SelectWhere(QStringLiteral("film = ?"), true, {film.Ukey()});
        pictures->Reset();
        bool first = true;
        while (pictures->Next()) {
            const auto *picture = dynamic_cast<const ZBild *>(pictures->Current());
            const QString name = picture ? picture->GetFullFileName() : QString();
            if (first)
                commonFolder = FolderOf(name);
            first = false;
            // The first picture sets the folder and can fail only by an empty name. "D:/A/1.jpg"
            // and "d:/a/2.jpg" agree on "D:/A/"; a third in "D:/A/B/" ends the search with a
            // disabled, empty list.
            if (name.isEmpty() || FolderOf(name) != commonFolder) {
                Cb_Volumes_->setEnabled(false);
                return;
            }
        }
    }
    ZTable *volumes = DataBase->GetTable(tVolumes);
    if (IsNewRecord() && entrysupport::IsKey(volumeKey)) {
        // A film made for a volume stays on it.
        if (std::unique_ptr<ZDataRecord> volume = volumes->FindByUkey(volumeKey))
            Cb_Volumes_->AddRecord(std::make_unique<ZRecordItem>(std::move(volume)));
        Cb_Volumes_->setCurrentIndex(-1);
        // Disabling stops only the user: LoadFromRecord still selects this entry afterwards, and
        // SaveToRecord stores it.
        Cb_Volumes_->setEnabled(false);
        return;
    }
    // A volume that is hidden or marked as holding no films is still listed if the film already
    // uses it. Without a valid key "-" is passed, the same mark that SaveToRecord writes for an
    // empty storage reference.
    FillRecordCombo(Cb_Volumes_, tVolumes, QStringLiteral("(nofilms = '0' and hidden = '0') or ukey = ?"),
                    {entrysupport::IsKey(volumeKey) ? volumeKey : QStringLiteral("-")}, [&commonFolder](ZDataRecord &row) {
                        if (commonFolder.isEmpty())
                            return true;
                        auto *volume = dynamic_cast<ZVolume *>(&row);
                        try {
                            // The volume fits when the pictures' folder lies at or below its path:
                            // "D:/Fotos/" accepts "D:/FOTOS/ROLL1/". Both sides must be upper
                            // case, as FolderOf already delivers it.
                            return volume && commonFolder.startsWith(volume->ResolveVolumePath().toUpper());
                        } catch (const std::exception &) {
                            // A volume whose path cannot be resolved is left out of the list
                            // instead of breaking off the whole fill.
                            return false;
                        }
                    });
}

void TDlgFilmEigenschaften::FillNegativeProcessCombo()
{
    ZWaitCursor cursor;
    // Cleared before the type is looked at, so that without a film type no processes of the
    // previous one remain.
    ClearComboRecords(Cb_NegProzess_);
    if (const ZDataRecord *type = SelectedComboRecord(FilmtypenCombo_))
        FillUnsorted(Cb_NegProzess_, tProzesse, QStringLiteral("prozesstyp = 0 and filmtyp = ?"), {type->Ukey()});
}

void TDlgFilmEigenschaften::FillPositiveProcessCombo()
{
    ZWaitCursor cursor;
    // Positive processes do not depend on the film type, so this list is filled once per load and
    // not by FilmtypenCombo_Change.
    FillUnsorted(Cb_PosProzess_, tProzesse, QStringLiteral("prozesstyp = 1"), {});
}

void TDlgFilmEigenschaften::FilmtypenCombo_Change()
{
    FillNegativeProcessCombo();
    Cb_NegProzess_->setEnabled(SelectedComboRecord(FilmtypenCombo_) != nullptr);
}

void TDlgFilmEigenschaften::KamerasCombo_Change()
{
    const ZDataRecord *camera = SelectedComboRecord(KamerasCombo_);
    const ZField *digital = camera ? camera->FieldByID(kFieldDigital) : nullptr;
    const bool isDigital = digital && digital->AsBoolean();
    // The casts give the list one element type, which the loop needs because the controls are of
    // different classes.
    for (QWidget *control : {static_cast<QWidget *>(AddFilmtypButton), static_cast<QWidget *>(FilmtypenCombo_),
                             static_cast<QWidget *>(Edit_Gekauft), static_cast<QWidget *>(Edit_Eingelegt)})
        control->setEnabled(!isDigital);
    // Going back to a film camera only enables the controls again; a type or date cleared by a
    // digital camera in between does not return.
    if (!isDigital)
        return;
    // A digital camera takes no film: no type, no development, no dates.
    FilmtypenCombo_->setCurrentIndex(-1);
    // Called directly so that the negative processes of the removed type go too and their list is
    // disabled.
    FilmtypenCombo_Change();
    Edit_Gekauft->SetValue(QVariant());
    Edit_Eingelegt->SetValue(QVariant());
}

void TDlgFilmEigenschaften::LoadFromRecord()
{
    ZEntry &film = *EditedRecord();
    if (IsNewRecord()) {
        // Only a proposal: with 41 as the highest number, 42 is shown. The user may change it, and
        // ValidateInput checks it again.
        Edit_Nummer->setValue(DataBase->MaxFilmNumber() + 1);
        Chk_NoImport->setEnabled(false);
        Chk_NoImport->setChecked(false);
    } else {
        Edit_Nummer->setValue(film.FieldByID(ZFilm::FieldNummer)->AsInteger());
        Chk_NoImport->setEnabled(true);
    }
    FillFilmGroupCombo(KeyOf(film, ZFilm::FieldFilmGroup));
    SelectKey(Cb_Filmgroups_, KeyOf(film, ZFilm::FieldFilmGroup));
    FillCopyrightCombo(KeyOf(film, ZFilm::FieldCopyright));
    SelectKey(Cb_Copyright_, KeyOf(film, ZFilm::FieldCopyright));
    SelectKey(FilmtypenCombo_, KeyOf(film, ZFilm::FieldFilmTyp));
    // Must run before Cb_NegProzess_ is selected further down, since it fills that list for the
    // film's type.
    FilmtypenCombo_Change();
    SelectKey(KamerasCombo_, KeyOf(film, ZFilm::FieldKamera));
    // Comes after the film type is selected, so that a digital camera can clear the type again.
    KamerasCombo_Change();
    Edit_Bezeichnung->setText(film.FieldByID(FieldIdCaption)->AsString());
    if (!IsNewRecord())
        Chk_NoImport->setChecked(film.FieldByID(ZFilm::FieldNoImport)->AsBoolean());
    Edit_Gekauft->SetValue(film.FieldByID(ZFilm::FieldGekauft)->AsVariant());
    Edit_Eingelegt->SetValue(film.FieldByID(ZFilm::FieldEingelegt)->AsVariant());
    FillVolumeCombo();
    SelectKey(Cb_Volumes_, KeyOf(film, ZFilm::FieldVolume));
    SelectKey(LagerOrtCombo_, KeyOf(film, ZFilm::FieldLagerOrt));
    // Stands between the two selections because the storage place is chosen under the storage
    // location just selected.
    LagerOrtComboChange();
    SelectKey(LagerPlatzCombo_, KeyOf(film, ZFilm::FieldLagerPlatz));
    SelectKey(Cb_NegProzess_, KeyOf(film, ZFilm::FieldNegativProzess));
    Edit_Entwickelt->SetValue(film.FieldByID(ZFilm::FieldEntwickelt)->AsVariant());
    // The list must be filled before the next line looks for the film's process in it.
    FillPositiveProcessCombo();
    SelectKey(Cb_PosProzess_, KeyOf(film, ZFilm::FieldPositivProzess));
    Edit_Nummer->setFocus();
}

bool TDlgFilmEigenschaften::ValidateInput()
{
    // Finding the edited film itself under its own number is no conflict. For a new film any hit
    // is one, so its key is not compared.
    if (std::unique_ptr<ZEntry> other = DataBase->FindFilmByNumber(Edit_Nummer->value());
        other && (IsNewRecord() || other->Ukey() != EditedRecord()->Ukey())) {
        ShowLangError(kFilmNumberUsedText);
        Edit_Nummer->setFocus();
        return false;
    }
    auto *volume = dynamic_cast<ZVolume *>(SelectedComboRecord(Cb_Volumes_));
    // A stored film with an empty volume list passes even when a volume is demanded:
    // FillVolumeCombo leaves the list empty when the pictures lie in different folders, and the
    // user could not choose anything. A new film gets no such exception.
    if (Customising && Customising->GetBool1Flag(kFilmNeedsVolumeFlag) && !volume
        && (IsNewRecord() || Cb_Volumes_->count() > 0)) {
        ShowLangError(kFilmNeedsVolumeText);
        Cb_Volumes_->setFocus();
        return false;
    }
    if (volume) {
        QString path;
        try {
            // Resolving the path can throw. That refuses the input with a message, whereas a path
            // that resolves but is no existing folder only leads to a question.
            path = volume->ResolveVolumePath();
        } catch (const std::exception &error) {
            constexpr int kFilmVolumePathText = 9266;
            ShowLangLibraryError(kFilmVolumePathText, ErrorDetail(error));
            return false;
        }
        // Any answer other than yes, including closing the question, keeps the film from being
        // saved.
        if (!QFileInfo(path).isDir() && AskYesNoLangFmt(kFilmFolderMissingText, {QDir::toNativeSeparators(path)}) != mrYes)
            return false;
    }
    return CheckRequiredEdit(Edit_Bezeichnung);
}

void TDlgFilmEigenschaften::SaveToRecord()
{
    ZEntry &film = *EditedRecord();
    const std::pair<uint32_t, TRecordComboBox *> references[] = {
        {ZFilm::FieldFilmGroup, Cb_Filmgroups_}, {ZFilm::FieldFilmTyp, FilmtypenCombo_},
        {ZFilm::FieldKamera, KamerasCombo_},     {ZFilm::FieldCopyright, Cb_Copyright_},
        {ZFilm::FieldVolume, Cb_Volumes_},       {ZFilm::FieldLagerOrt, LagerOrtCombo_},
        {ZFilm::FieldLagerPlatz, LagerPlatzCombo_}, {ZFilm::FieldNegativProzess, Cb_NegProzess_},
    };
    // Disabled lists are written as well. This stores the fixed volume of a new film, and also the
    // film type that a digital camera has cleared.
    for (const auto &[fieldId, combo] : references)
        film.FieldByID(fieldId)->SetAsString(ComboKey(combo));
    film.FieldByID(ZFilm::FieldEntwickelt)->SetAsVariant(Edit_Entwickelt->GetValue());
    film.FieldByID(ZFilm::FieldPositivProzess)->SetAsString(ComboKey(Cb_PosProzess_));
    film.FieldByID(ZFilm::FieldNummer)->SetAsInteger(Edit_Nummer->value());
    film.FieldByID(FieldIdCaption)->SetAsString(Edit_Bezeichnung->text().trimmed());
    film.FieldByID(ZFilm::FieldNoImport)->SetAsBoolean(Chk_NoImport->isChecked());
    film.FieldByID(ZFilm::FieldGekauft)->SetAsVariant(Edit_Gekauft->GetValue());
    film.FieldByID(ZFilm::FieldEingelegt)->SetAsVariant(Edit_Eingelegt->GetValue());
    // The film's storage is in force for its pictures now; this runs inside the save's
    // transaction, so a failed save leaves them as they were.
    if (SelectedComboRecord(LagerOrtCombo_))
        DataBase->ExecSql(QStringLiteral("update bilder set lagerort = '-', lagerplatz = '-' "
                                         "where film = ? and lagerort <> '-'"),
                          {}, {film.Ukey()});
}

// ---- film type ----

TDlgFilmtypEigenschaften::TDlgFilmtypEigenschaften(const ZDialogDesc &desc, QWidget *parent)
    : TDlgEigenschaften(desc, parent)
{
    auto *button = findChild<QToolButton *>(QStringLiteral("AddFilmHerstButton"));
    // Makers are objects of kind "0001", the same kind the click handler creates, so the button
    // follows the right to create those.
    button->setEnabled(HasRight(QStringLiteral("0001"), kFilmTypeRightCreate));
    connect(button, &QToolButton::clicked, this, &TDlgFilmtypEigenschaften::AddFilmHerstButtonClick);
}

void TDlgFilmtypEigenschaften::AddFilmHerstButtonClick()
{
    std::unique_ptr<ZDataRecord> saved = NewSavedEntity(QStringLiteral("0001"));
    if (!saved)
        return;
    // The maker is already stored at this point. Refusing it only keeps it out of this list and
    // does not delete it; either of the two flags is enough to be accepted.
    if (!saved->FieldByID(ZHersteller::FieldAuchFilme)->AsBoolean() && !saved->FieldByID(ZHersteller::FieldNurFilme)->AsBoolean()) {
        ShowLangError(kMakerMakesNoFilmsText);
        return;
    }
    auto *combo = Control<TRecordComboBox>(QStringLiteral("FilmHerstCombo_"));
    // The key is copied first because the record moves into the list on the next line and saved is
    // empty afterwards.
    const QString savedKey = saved->Ukey();
    combo->AddRecord(std::make_unique<ZRecordItem>(std::move(saved)));
    combo->model()->sort(0);
    // Selected by key after sorting, since the sort may move the new entry away from the end of
    // the list.
    SelectComboKey(combo, savedKey);
    combo->setFocus();
}

void RegisterFilmDialogs()
{
    // Each descriptor must be paired with its own class, as the constructors rely on the controls
    // that their descriptor does or does not list.
    RegisterPropertyDialog(kFilm, &MakeFilmDialog<TDlgFilmEigenschaften>);
    RegisterPropertyDialog(kFilmtyp, &MakeFilmDialog<TDlgFilmtypEigenschaften>);
}
