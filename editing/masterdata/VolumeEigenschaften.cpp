/*
 * Edits the path, limits and flags of a volume record: where its folder lies, what that path is
 * relative to, and how full it is. LoadFromRecord fills the controls from the record, the click
 * handlers keep the dependent controls in step, ValidateInput normalises and checks the path, and
 * SaveToRecord writes everything back. The chosen path type is held only in the radio buttons;
 * PathType reads it for browsing, checking and saving alike. ValidateInput has to run before
 * SaveToRecord, which stores the path text as the check left it. The used space is read once on
 * loading and shared with the occupancy bar.
 */
#include "masterdata/VolumeEigenschaften.h"

#include "framework/DialogRegistry.h"
#include "DirectoryBrowser.h"
#include "masterdata/DriveInfo.h"
#include "GloVar.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "framework/NamedWidgets.h"
#include "Tools.h"
#include "database/DataBase.h"
#include "entities/EntrySupport.h"
#include "entities/Volume.h"
#include "fields/Fields.h"
#include "records/ColumnTable.h"
#include "records/TableNumbers.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

using columndata::tVolumes;

// The constants ending in Text are numbers of language texts, passed to GetLangText and the
// message functions; the two ending in Length are character limits for stored strings.
constexpr int kRelativePathText = 237;
constexpr int kNoBaseVolumeText = 238;
constexpr int kVolumeFolderMissingText = 239;
constexpr int kPathTooLongText = 8300;
constexpr int kBaseVolumeLoopText = 8301;
constexpr int kChooseFolderText = 8302;
constexpr int kPathRequiredText = 8303;
constexpr int kDriveLabelLength = 24;
constexpr int kChosenPathLength = 1000;
constexpr int kVolumePathFailedText = 9266;
constexpr int kBrowseFolderText = 9271;
constexpr int kPathIsFileText = 9272;

const ZDialogDesc kVolume{"2100", "DlgVolumeEigenschaften", "VOLUME", {}};

// Record keys that FormActivate looks up to lock most controls. They are compared exactly, so they
// must stay in the spelling the records use.
const char *const kBuiltInVolumes[] = {
    "7A978426F09D44B2ADDAB097855AB8B3", // stored picture copies
    "CE8DFB05CE724E72849B78819D9BB495", // previews
    "88195DFC13384A789AFF3BE3D74402D8", // thumbnails
    "F25FCEC136814D1F92A74E4222D6516D", // map pictures
};

TDlgEigenschaften *MakeVolumeDialog(const ZDialogDesc &desc, QWidget *parent)
{
    return new TDlgVolumeEigenschaften(desc, parent);
}

// Cuts the database file name after its last slash and keeps the slash, so that a relative path
// can be appended directly: "/data/cat.db" gives "/data/". A name without a slash gives an empty
// string, since -1 + 1 takes no characters, and so does a missing database.
QString CatalogueFolder()
{
    const QString fileName = DataBase ? DataBase->DatabaseFileName() : QString();
    return fileName.left(fileName.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

// Builds the rows on the general sheet and connects the handlers. The buttons and boxes are
// connected by clicked, which Qt does not emit for setChecked, so code that sets a control has to
// call its handler itself. The size box is connected by valueChanged, which setValue does emit.
TDlgVolumeEigenschaften::TDlgVolumeEigenschaften(const ZDialogDesc &desc, QWidget *parent)
    : TDlgEigenschaften(desc, parent)
{
    QWidget *general = Sheet_Allgemein;
    auto *pathRow = new QWidget(general);
    auto *pathLayout = new QHBoxLayout(pathRow);
    pathLayout->setContentsMargins(0, 0, 0, 0);
    Edit_Path = Named(new QLineEdit(pathRow), "Edit_Path");
    // A typed path is taken as well as a chosen one; the check on OK tells what is wrong with it.
    Edit_Path->setMinimumWidth(320);
    Btn_GetPath = Named(new QPushButton(GetLangText(kBrowseFolderText), pathRow), "Btn_GetPath");
    // Keeps Enter in the path field from pressing the browse button, as an auto-default button in
    // a dialog would.
    Btn_GetPath->setAutoDefault(false);
    pathLayout->addWidget(Edit_Path, 1);
    pathLayout->addWidget(Btn_GetPath);
    AddGeneralRow(NewNamedLabel(general, "Label_Path", "Pfad"), pathRow);

    // The four radio buttons share this parent, which is what makes Qt treat them as exclusive;
    // PathType relies on at most one being checked.
    auto *types = new QWidget(general);
    auto *typeLayout = new QVBoxLayout(types);
    typeLayout->setContentsMargins(0, 0, 0, 0);
    Rb_Absolut = Named(new QRadioButton(QStringLiteral("Pfadangabe ist Absolut"), types), "Rb_Absolut");
    Rb_RelativAnwendung = Named(new QRadioButton(QStringLiteral("Pfadangabe ist Relativ zur Anwendung"), types),
                                "Rb_RelativAnwendung");
    Rb_RelativDatenbank = Named(new QRadioButton(QStringLiteral("Pfadangabe ist Relativ zur Datenbank"), types),
                                "Rb_RelativDatenbank");
    Rb_RelativVolume = Named(new QRadioButton(QStringLiteral("Pfadangabe ist Relativ zu einem anderen Volume"), types),
                             "Rb_RelativVolume");
    for (QRadioButton *radio : {Rb_Absolut, Rb_RelativAnwendung, Rb_RelativDatenbank, Rb_RelativVolume})
        typeLayout->addWidget(radio);
    AddGeneralRow(nullptr, types);
    Cb_BaseVolume_ = Named(new TRecordComboBox(general), "Cb_BaseVolume_");
    Cb_BaseVolume_->setEditable(false);
    AddGeneralRow(NewNamedLabel(general, "Label_BaseVolume", "Basis-Volume"), Cb_BaseVolume_);
    Chk_UNCNotation = Named(new QCheckBox(QStringLiteral("Pfadangaben in UNC-Schreibweise"), general), "Chk_UNCNotation");
    AddGeneralRow(nullptr, Chk_UNCNotation);
    Chk_IsRemovable = Named(new QCheckBox(QStringLiteral("Wechselmedium"), general), "Chk_IsRemovable");
    AddGeneralRow(nullptr, Chk_IsRemovable);
    Chk_Demand = Named(new QCheckBox(QStringLiteral("Medium anfordern"), general), "Chk_Demand");
    AddGeneralRow(nullptr, Chk_Demand);

    auto *sizeRow = new QWidget(general);
    auto *sizeLayout = new QHBoxLayout(sizeRow);
    sizeLayout->setContentsMargins(0, 0, 0, 0);
    Edit_MaxSize = Named(new QSpinBox(sizeRow), "Edit_MaxSize");
    // Zero is a valid entry and has its own branch in ShowOccupancy. A value set from outside this
    // range is clamped by the spin box.
    Edit_MaxSize->setRange(0, 10000);
    sizeLayout->addWidget(Edit_MaxSize);
    sizeLayout->addWidget(NewNamedLabel(sizeRow, "Label_MB", "MB"));
    sizeLayout->addStretch(1);
    AddGeneralRow(NewNamedLabel(general, "Label_MaxSize", "Maximale Größe"), sizeRow);
    auto *occupancyRow = new QWidget(general);
    auto *occupancyLayout = new QHBoxLayout(occupancyRow);
    occupancyLayout->setContentsMargins(0, 0, 0, 0);
    Pb_Belegung = Named(new QProgressBar(occupancyRow), "Pb_Belegung");
    // The percentage is shown in Label_Belegung_ beside the bar instead.
    Pb_Belegung->setTextVisible(false);
    Label_Belegung_ = Named(new QLabel(occupancyRow), "Label_Belegung_");
    Label_Belegung_->setMinimumWidth(40);
    occupancyLayout->addWidget(Pb_Belegung, 1);
    occupancyLayout->addWidget(Label_Belegung_);
    AddGeneralRow(NewNamedLabel(general, "Label_Belegung", "Belegung"), occupancyRow);
    Chk_NoFilms = Named(new QCheckBox(QStringLiteral("Keine Zuweisung an Filme"), general), "Chk_NoFilms");
    AddGeneralRow(nullptr, Chk_NoFilms);
    Chk_NoVolumes = Named(new QCheckBox(QStringLiteral("Keine Zuweisung an Volumes"), general), "Chk_NoVolumes");
    AddGeneralRow(nullptr, Chk_NoVolumes);

    connect(Btn_GetPath, &QPushButton::clicked, this, &TDlgVolumeEigenschaften::Btn_GetPathClick);
    // These three share one handler, which tells them apart by whether Rb_Absolut is checked; only
    // the base volume type needs different rules.
    for (QRadioButton *radio : {Rb_Absolut, Rb_RelativAnwendung, Rb_RelativDatenbank})
        connect(radio, &QRadioButton::clicked, this, &TDlgVolumeEigenschaften::Rb_AbsolutClick);
    connect(Rb_RelativVolume, &QRadioButton::clicked, this, &TDlgVolumeEigenschaften::Rb_RelativVolumeClick);
    connect(Chk_IsRemovable, &QCheckBox::clicked, this, &TDlgVolumeEigenschaften::Chk_IsRemovableClick);
    connect(Chk_UNCNotation, &QCheckBox::clicked, this, &TDlgVolumeEigenschaften::Chk_UNCNotationClick);
    connect(Edit_MaxSize, &QSpinBox::valueChanged, this, &TDlgVolumeEigenschaften::ShowOccupancy);
}

bool TDlgVolumeEigenschaften::IsBuiltInVolume(const QString &key)
{
    for (const char *builtIn : kBuiltInVolumes)
        if (key == QLatin1String(builtIn))
            return true;
    return false;
}

// Turns the checked radio button into the number stored in the path type field. With none of the
// relative ones checked the path counts as absolute.
int TDlgVolumeEigenschaften::PathType() const
{
    if (Rb_RelativAnwendung->isChecked())
        return ZVolume::PathProgramFolder;
    if (Rb_RelativDatenbank->isChecked())
        return ZVolume::PathDatabaseFolder;
    if (Rb_RelativVolume->isChecked())
        return ZVolume::PathBaseVolume;
    return ZVolume::PathAbsolute;
}

// Offers the volumes that may serve as a base: not hidden, not this one, and not barred from
// carrying volumes. The base already stored is offered even if it has been barred since, so that
// opening the dialog does not lose it.
void TDlgVolumeEigenschaften::FillBaseVolumeCombo()
{
    ZEntry &volume = *EditedRecord();
    // The dash stands in for a missing key in both query parameters: a new record has no row of
    // its own to leave out, and without a stored base there is none to let through.
    const QString ownKey = IsNewRecord() ? QStringLiteral("-") : volume.Ukey();
    const QString baseKey = volume.FieldByID(ZVolume::FieldBaseVolume)->AsString();
    // A volume that builds on this one, however far up, would close a loop as its base.
    FillRecordCombo(Cb_BaseVolume_, tVolumes, QStringLiteral("hidden = '0' and ukey <> ? and (novolumes = '0' or ukey = ?)"),
                    {ownKey, entrysupport::IsKey(baseKey) ? baseKey : QStringLiteral("-")}, [&](ZDataRecord &row) {
                        auto *candidate = dynamic_cast<ZVolume *>(&row);
                        return candidate && (IsNewRecord() || !candidate->HasAncestor(volume));
                    });
}

// Gives the folder a relative path hangs on, and an empty string for an absolute path or when no
// base is selected. Resolving a base volume may throw, so callers that allow this type have to
// catch.
QString TDlgVolumeEigenschaften::RootFolder() const
{
    switch (PathType()) {
    case ZVolume::PathProgramFolder: return ProgramDir;
    case ZVolume::PathDatabaseFolder: return CatalogueFolder();
    case ZVolume::PathBaseVolume: {
        auto *base = dynamic_cast<ZVolume *>(SelectedComboRecord(Cb_BaseVolume_));
        return base ? base->ResolveVolumePath() : QString();
    }
    default: return QString();
    }
}

// Order matters here: the base and path type come first, because their handlers clear and lock
// other controls, then the flags, and the locks for built-in volumes last.
void TDlgVolumeEigenschaften::LoadFromRecord()
{
    ZEntry &volume = *EditedRecord();
    FillBaseVolumeCombo();
    const bool bases = Cb_BaseVolume_->count() > 0;
    // With no volume to offer as a base, the type that needs one cannot be chosen.
    Rb_RelativVolume->setEnabled(bases);
    Cb_BaseVolume_->setEnabled(bases);
    if (!bases) {
        Rb_Absolut->setChecked(true);
        Rb_AbsolutClick();
    }
    Cb_BaseVolume_->setCurrentIndex(-1);
    // Selected before the path type is applied: Rb_AbsolutClick clears the selection again for the
    // other types, while Rb_RelativVolumeClick leaves it.
    SelectComboKey(Cb_BaseVolume_, volume.FieldByID(ZVolume::FieldBaseVolume)->AsString());
    switch (volume.FieldByID(ZVolume::FieldPathType)->AsInteger()) {
    case ZVolume::PathProgramFolder:
        Rb_RelativAnwendung->setChecked(true);
        Rb_AbsolutClick();
        break;
    case ZVolume::PathDatabaseFolder:
        Rb_RelativDatenbank->setChecked(true);
        Rb_AbsolutClick();
        break;
    case ZVolume::PathBaseVolume:
        // A stored base type with no base to offer falls through and is shown as an absolute path.
        if (bases) {
            Rb_RelativVolume->setChecked(true);
            Rb_RelativVolumeClick();
            break;
        }
        [[fallthrough]];
    default:
        // Setting the box by code does not run Chk_UNCNotationClick, so the stored path is not
        // converted again. Rb_AbsolutClick keeps the tick because Rb_Absolut is already checked by
        // then.
        Chk_UNCNotation->setChecked(volume.FieldByID(ZVolume::FieldUncNotation)->AsBoolean());
        Rb_Absolut->setChecked(true);
        Rb_AbsolutClick();
        break;
    }
    Edit_Bezeichnung->setText(volume.FieldByID(FieldIdCaption)->AsString());
    Edit_MaxSize->setValue(volume.FieldByID(ZVolume::FieldMaxSize)->AsInteger());
    Edit_Path->setText(volume.FieldByID(ZVolume::FieldPath)->AsString());
    Chk_NoFilms->setChecked(volume.FieldByID(ZVolume::FieldNoFilms)->AsBoolean());
    Chk_NoVolumes->setChecked(volume.FieldByID(ZVolume::FieldNoVolumes)->AsBoolean());
    // The box is disabled here when the path hangs on a base volume; it then stays unticked,
    // whatever the record holds.
    if (Chk_IsRemovable->isEnabled())
        Chk_IsRemovable->setChecked(volume.FieldByID(ZVolume::FieldIsRemovable)->AsBoolean());
    if (Chk_IsRemovable->isEnabled() && Chk_IsRemovable->isChecked())
        Chk_Demand->setChecked(volume.FieldByID(ZVolume::FieldDemand)->AsBoolean());
    Chk_IsRemovableClick();
    auto *entity = dynamic_cast<ZVolume *>(&volume);
    // Kept in a member because ShowOccupancy runs on every change of the size box. The setValue
    // above may already have drawn the bar with the earlier figure, hence the explicit call that
    // follows.
    FUsedSpace = entity && !IsNewRecord() ? entity->UsedSpace() : 0;
    ShowOccupancy();
    // Must stay last. Were the name locked earlier, Rb_AbsolutClick would disable the removable
    // box and its stored flag would not be loaded.
    FormActivate();
}

// Locks the name, size and flags of a stored built-in volume. Path and path type stay open, so
// such a volume can still be moved.
void TDlgVolumeEigenschaften::FormActivate()
{
    if (IsNewRecord() || !IsBuiltInVolume(EditedRecord()->Ukey()))
        return;
    for (QWidget *control : {static_cast<QWidget *>(Edit_Bezeichnung), static_cast<QWidget *>(Edit_MaxSize),
                             static_cast<QWidget *>(Chk_IsRemovable), static_cast<QWidget *>(Chk_Demand),
                             static_cast<QWidget *>(Chk_NoFilms), static_cast<QWidget *>(Chk_NoVolumes)})
        control->setEnabled(false);
}

// Serves the absolute, program and database types. It drops the base, so that none is saved along
// with a type that does not use it, and allows UNC notation for absolute paths only.
void TDlgVolumeEigenschaften::Rb_AbsolutClick()
{
    Cb_BaseVolume_->setCurrentIndex(-1);
    Cb_BaseVolume_->setEnabled(false);
    // The built-in volumes keep their name locked, and with it these.
    Chk_IsRemovable->setEnabled(Edit_Bezeichnung->isEnabled());
    Chk_Demand->setEnabled(Edit_Bezeichnung->isEnabled());
    Chk_UNCNotation->setEnabled(Rb_Absolut->isChecked());
    if (!Rb_Absolut->isChecked())
        Chk_UNCNotation->setChecked(false);
    // Enabling the demand box above ignored whether the medium is removable; this call disables it
    // again if it is not.
    Chk_IsRemovableClick();
}

// A volume based on another gets no removable, demand or UNC setting of its own: the three are
// cleared and locked until another type is chosen.
void TDlgVolumeEigenschaften::Rb_RelativVolumeClick()
{
    Cb_BaseVolume_->setEnabled(true);
    Chk_IsRemovable->setChecked(false);
    Chk_IsRemovableClick();
    Chk_IsRemovable->setEnabled(false);
    Chk_Demand->setChecked(false);
    Chk_Demand->setEnabled(false);
    Chk_UNCNotation->setChecked(false);
    Chk_UNCNotation->setEnabled(false);
}

// Ties the demand box to the removable one: it can be ticked only while the removable box is both
// ticked and enabled, and loses its tick otherwise.
void TDlgVolumeEigenschaften::Chk_IsRemovableClick()
{
    Chk_Demand->setEnabled(Chk_IsRemovable->isChecked() && Chk_IsRemovable->isEnabled());
    if (!Chk_Demand->isEnabled())
        Chk_Demand->setChecked(false);
}

// Converts the path only when the box is ticked; unticking leaves the text as it is.
// Btn_GetPathClick calls this too, to convert a freshly chosen folder.
void TDlgVolumeEigenschaften::Chk_UNCNotationClick()
{
    if (Chk_UNCNotation->isChecked())
        Edit_Path->setText(DriveInfo().UncPath(Edit_Path->text()));
}

// Lets the user pick a folder and stores it relative to the root of the chosen path type. With the
// root "/srv/cat/", the choice "/srv/cat/pics/" becomes "pics/".
void TDlgVolumeEigenschaften::Btn_GetPathClick()
{
    QString root;
    if (Rb_RelativVolume->isChecked()) {
        // Checked before browsing because RootFolder answers an unselected base with an empty
        // root, and every folder would pass as lying below it.
        if (!SelectedComboRecord(Cb_BaseVolume_)) {
            ShowLangError(kNoBaseVolumeText);
            return;
        }
        try {
            root = RootFolder();
        } catch (const std::exception &error) {
            ShowLangLibraryError(kVolumePathFailedText, ErrorDetail(error));
            return;
        }
    } else {
        root = RootFolder();
    }
    const QString chosen = BrowseForFolder(GetLangText(kChooseFolderText), root + Edit_Path->text(), root);
    const bool absolute = Rb_Absolut->isChecked();
    // A cancelled choice or a folder outside the root leaves the path unchanged, without a
    // message. For an absolute path the root is empty, so any folder passes and is kept whole.
    if (chosen.isEmpty() || !chosen.startsWith(root))
        return;
    if (absolute && DriveInfo().IsRemovable(chosen)) {
        Chk_IsRemovable->setChecked(true);
        Chk_IsRemovableClick();
    }
    // Relative types keep only the part below their root.
    Edit_Path->setText(chosen.mid(root.size()).left(kChosenPathLength));
    // Runs after the text is set, since the handler converts what stands in Edit_Path.
    if (absolute)
        Chk_UNCNotationClick();
}

// Shows the first failure and returns false. The path is checked in steps: present, short enough
// for its column, then composed to a full path by its type and looked up on disk.
bool TDlgVolumeEigenschaften::ValidateInput()
{
    if (!CheckRequiredEdit(Edit_Bezeichnung))
        return false;
    QString typed = Edit_Path->text().trimmed();
    // A chosen folder ends in a separator; a typed one gets it, so that the paths of volumes
    // based on this one are composed right.
    if (!typed.isEmpty() && !typed.endsWith(QLatin1Char('/')) && !typed.endsWith(QLatin1Char('\\')))
        typed += QLatin1Char('/');
    // Written back because SaveToRecord reads the edit: " pics " is stored as "pics/". Blanks
    // alone become empty and are refused below.
    Edit_Path->setText(typed);
    const QString path = Edit_Path->text();
    if (path.isEmpty()) {
        ShowLangError(kPathRequiredText);
        Edit_Path->setFocus();
        return false;
    }
    // The column would cut a longer path, and the volume would point elsewhere.
    const auto *column = dynamic_cast<const ZStringField *>(EditedRecord()->FieldByID(ZVolume::FieldPath));
    // The added separator counts: with a limit of 100, a typed path of 100 characters without one
    // is refused as 101. A limit of zero or less is taken as none.
    if (column && column->MaxLength() > 0 && path.size() > column->MaxLength()) {
        ShowLangErrorFmt(kPathTooLongText, {column->MaxLength(), path.size()});
        return false;
    }
    QString fullPath;
    switch (PathType()) {
    case ZVolume::PathBaseVolume: {
        // A colon or a doubled separator marks a drive or network path, such as "D:/pics", which
        // cannot be appended to the base's folder.
        if (path.contains(QLatin1Char(':')) || path.contains(QLatin1String("\\\\")) || path.contains(QLatin1String("//"))) {
            ShowLangError(kRelativePathText);
            return false;
        }
        auto *base = dynamic_cast<ZVolume *>(SelectedComboRecord(Cb_BaseVolume_));
        if (!base) {
            ShowLangError(kNoBaseVolumeText);
            return false;
        }
        // The list left such volumes out; another session may have changed the chain since.
        const std::unique_ptr<ZDataRecord> stored = DataBase->GetTable(tVolumes)->FindByUkey(base->Ukey());
        auto *current = dynamic_cast<ZVolume *>(stored.get());
        // A new record skips this test, since no stored volume can build on it yet.
        if (!IsNewRecord() && (!current || current->HasAncestor(*EditedRecord()))) {
            ShowLangErrorFmt(kBaseVolumeLoopText, {base->FieldByID(FieldIdCaption)->AsString()});
            return false;
        }
        try {
            fullPath = (current ? current->ResolveVolumePath() : base->ResolveVolumePath()) + path;
        } catch (const std::exception &error) {
            ShowLangLibraryError(kVolumePathFailedText, ErrorDetail(error));
            return false;
        }
        break;
    }
    case ZVolume::PathProgramFolder: fullPath = ProgramDir + path; break;
    case ZVolume::PathDatabaseFolder: fullPath = CatalogueFolder() + path; break;
    default: fullPath = path; break;
    }
    // Without its separator, or a file would read as missing rather than as no folder.
    QString bare = fullPath;
    // Strips repeated separators too, so "/srv/pics//" becomes "/srv/pics". The size test leaves a
    // lone "/" standing, as the root folder would otherwise turn into an empty name.
    while (bare.size() > 1 && (bare.endsWith(QLatin1Char('/')) || bare.endsWith(QLatin1Char('\\'))))
        bare.chop(1);
    const QFileInfo target(bare);
    if (target.exists() && !target.isDir()) {
        ShowLangErrorFmt(kPathIsFileText, {QDir::toNativeSeparators(target.absoluteFilePath())});
        Edit_Path->setFocus();
        return false;
    }
    // A missing folder is no error: the user is asked, and only a Yes accepts the path. An
    // existing folder passes without the question.
    return target.isDir() || AskYesNoLangFmt(kVolumeFolderMissingText, {QDir::toNativeSeparators(fullPath)}) == mrYes;
}

// Writes the controls to the record's fields. The drive name has no control of its own and is
// derived at the end, once the path, type and base fields have been set.
void TDlgVolumeEigenschaften::SaveToRecord()
{
    ZEntry &volume = *EditedRecord();
    volume.FieldByID(FieldIdCaption)->SetAsString(Edit_Bezeichnung->text().trimmed());
    volume.FieldByID(ZVolume::FieldMaxSize)->SetAsInteger(Edit_MaxSize->value());
    volume.FieldByID(ZVolume::FieldPath)->SetAsString(Edit_Path->text());
    QString baseKey;
    GetComboKey(Cb_BaseVolume_, baseKey);
    volume.FieldByID(ZVolume::FieldBaseVolume)->SetAsString(baseKey);
    volume.FieldByID(ZVolume::FieldIsRemovable)->SetAsBoolean(Chk_IsRemovable->isChecked());
    volume.FieldByID(ZVolume::FieldDemand)->SetAsBoolean(Chk_Demand->isChecked());
    volume.FieldByID(ZVolume::FieldNoFilms)->SetAsBoolean(Chk_NoFilms->isChecked());
    volume.FieldByID(ZVolume::FieldNoVolumes)->SetAsBoolean(Chk_NoVolumes->isChecked());
    volume.FieldByID(ZVolume::FieldPathType)->SetAsInteger(PathType());
    volume.FieldByID(ZVolume::FieldUncNotation)->SetAsBoolean(Chk_UNCNotation->isChecked());
    ZField *driveName = volume.FieldByID(ZVolume::FieldDriveName);
    // A fixed volume carries no drive label, so one left from earlier is removed.
    if (!Chk_IsRemovable->isChecked()) {
        driveName->SetAsString(QString());
        return;
    }
    auto *entity = dynamic_cast<ZVolume *>(&volume);
    QString resolved;
    try {
        resolved = entity ? entity->ResolveVolumePath() : QString();
    } catch (const std::exception &) {
        // A path that cannot be resolved is treated like a medium that is not in: saving goes on
        // and the stored label stays.
        resolved.clear();
    }
    // A medium that is not in keeps the label it was saved with.
    if (!resolved.isEmpty() && QFileInfo(resolved).isDir())
        driveName->SetAsString(DriveInfo().VolumeLabel(resolved).left(kDriveLabelLength));
}

// Draws the used space against the maximum. With 123 used of 500 the bar stands at 123 and the
// label reads 24%, since 24.6 is cut, not rounded. A maximum of zero is handled apart, as it would
// divide by zero.
void TDlgVolumeEigenschaften::ShowOccupancy()
{
    const int maximum = Edit_MaxSize->value();
    if (maximum == 0) {
        Pb_Belegung->setRange(0, 0);
        Pb_Belegung->setValue(0);
        // A range of 0..0 makes Qt's bar busy; an empty bar is what is meant.
        Pb_Belegung->setRange(0, 1);
        Pb_Belegung->setValue(0);
        Label_Belegung_->setText(QStringLiteral("0%"));
        return;
    }
    Pb_Belegung->setRange(0, maximum);
    // Capped while still 64 bits wide, so a large figure cannot overflow the int; 700 used of 500
    // shows a full bar and 100%.
    const int position = static_cast<int>(std::min<int64_t>(FUsedSpace, maximum));
    Pb_Belegung->setValue(position);
    Label_Belegung_->setText(QString::number(static_cast<int>(position / (maximum / 100.0))) + QLatin1Char('%'));
}

// The description and the factory are local to this file, so this call is what makes the dialog
// reachable; it has to run before a volume's properties are opened.
void RegisterVolumeDialogs()
{
    RegisterPropertyDialog(kVolume, &MakeVolumeDialog);
}
