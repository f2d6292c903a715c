/*
 * Builds the property dialogs of a gallery, of the objects in it and of its variables and
 * includes, and registers a factory for each. A constructor only creates components;
 * LoadFromRecord fills them from the edited record, ValidateInput stops at the first bad one, and
 * SaveToRecord writes them back without checking again, so it relies on a validation that has
 * passed. The gallery dialog also keeps a draft in a static that outlives it, written and read by
 * component name. The browse methods start from a folder taken from the selected volume or from
 * the edited record.
 */
#include "gallery/GalerieEigenschaften.h"

#include "framework/NamedWidgets.h"
#include "framework/DialogRegistry.h"
#include "GloVar.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "OrvenaLists.h"
#include "Prompter.h"
#include "SelectFile.h"
#include "ShippedTemplates.h"
#include "Tools.h"
#include "database/DataBase.h"
#include "entities/EntrySupport.h"
#include "entities/Galerie.h"
#include "entities/Volume.h"
#include "records/TableNumbers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabWidget>

using namespace columndata;
using namespace entrysupport;

namespace {

// Numbers of language texts for ShowLangError and GetLangText; they have to match the entries
// there.
constexpr int kNoVolumeText = 238;
constexpr int kNoVolumeYetText = 8050;
constexpr int kFileMissingText = 195;
constexpr int kTemplateMissingText = 686;
constexpr int kNewXslPageText = 722;
constexpr int kNewHtmlPageText = 723;
constexpr int kNewGalleryPageText = 724;
constexpr int kOutputFolderCaptionText = 704;
constexpr int kSourceFolderCaptionText = 705;
constexpr int kResFolderCaptionText = 681;
constexpr int kCssCaptionText = 706;

// The descriptors have static lifetime, so references to them stay valid when a dialog is created
// long after the registration.
const ZDialogDesc kGalleryDesc{"0044", "DlgGalerieEigenschaften", "GALERIE", {}};
const ZDialogDesc kObjectDesc{"0045", "DlgGalFolderEigenschaften", "GALFOLDER", {}};
const ZDialogDesc kIncludeDesc{"0047", "DlgGalIncludeEigenschaften", "GALINCLUDE", {}};
const ZDialogDesc kVariableDesc{"0048", "DlgGalVariableEigenschaften", "GALVARIABLE", {}};

// Factory in the form RegisterPropertyDialog takes, instantiated once per dialog class. It returns
// a plain pointer; a parent, if given, deletes the dialog with itself.
template <class T> TDlgEigenschaften *MakeGalleryDialog(const ZDialogDesc &desc, QWidget *parent)
{
    return new T(desc, parent);
}

// How an edit takes its keys: name keys only A-Z, a-z, 0-9 and "_"; lower and upper show what is
// typed in that case.
enum GalDlgEditRule : int {
    // The values are bits and can be combined: geOutputName is 1 | 2 = 3, so it limits the keys
    // and lowers the case.
    gePlain = 0,
    geNameKeys = 1,
    geLower = 2,
    geUpper = 4,
    // A folder or file name of the output.
    geOutputName = geNameKeys | geLower,
};

// Adds the rules to a named edit as a validator and a signal handler. Both are tied to the edit
// and go when it goes. If lower and upper were both set, upper would win.
QLineEdit *GalDlgEdit(QWidget *parent, const char *name, int length, int rules = gePlain)
{
    QLineEdit *edit = NewNamedEdit(parent, name, length);
    // The star lets the empty text pass, so an edit can be cleared; whether it may stay empty is
    // decided in ValidateInput. The validator holds back what is typed or pasted, while text set
    // by the program is shown as it is.
    if (rules & geNameKeys)
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9_]*")), edit));
    const bool upper = rules & geUpper;
    // textEdited comes from the user's edits and not from setText, so the handler does not trigger
    // itself, and loaded text keeps its case until somebody edits it.
    if (rules & (geLower | geUpper))
        QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, upper](const QString &text) {
            const QString cased = upper ? text.toUpper() : text.toLower();
            if (cased != text) {
                // setText moves the cursor to the end, so its position is put back. Typing X
                // between a and b gives axb with the cursor still behind the x; without this the
                // next key would land behind the b.
                const int cursor = edit->cursorPosition();
                edit->setText(cased);
                edit->setCursorPosition(cursor);
            }
        });
    return edit;
}

// Delete empties the edit as a whole: its text is a file that was chosen, not typed.
class ZGalDlgClearOnDelete : public QObject
{
public:
    // The edit becomes the parent, so the creator need not keep the pointer: the filter lives as
    // long as its edit.
    explicit ZGalDlgClearOnDelete(QLineEdit *edit) : QObject(edit), FEdit(edit) { edit->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Just the key is compared, so Delete with a modifier such as Shift empties the edit too.
        // A read-only edit is left alone. Returning true keeps the key from reaching the edit
        // afterwards.
        if (watched == FEdit && event->type() == QEvent::KeyPress && !FEdit->isReadOnly() &&
            static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
            FEdit->clear();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QLineEdit *FEdit;
};

// What was typed into the dialog of a new gallery that closed unsaved, by component name, for the
// next new gallery of the same catalogue: a gallery needs a volume, and a new catalogue has none
// until one is made in another dialog.
struct ZNewGalleryDraft
{
    // The database file the values were typed for; RestoreDraft uses them only while the same one
    // is open.
    QString Catalogue;
    // The variant holds a text, a bool, a number or a list index, depending on the class of the
    // component.
    QHash<QString, QVariant> Values;
};

// One draft for the whole program, created on the first call. Callers get a reference and change
// it in place.
ZNewGalleryDraft &NewGalleryDraft()
{
    static ZNewGalleryDraft draft;
    return draft;
}

// Empty while there is no database. An unused draft has an empty catalogue as well, so the two
// would match, but it holds no values and restoring it changes nothing.
QString DraftCatalogue()
{
    return DataBase ? DataBase->DatabaseFileName() : QString();
}

QPushButton *GalDlgButton(QWidget *parent, const char *name)
{
    auto *button = new QPushButton(QStringLiteral("..."), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedWidth(32);
    return button;
}

// Joins a field and its button into one widget, because a row of a QFormLayout takes a single
// field widget. The layout makes both children of the returned row, and the field gets the spare
// width.
QWidget *GalDlgWithButton(QWidget *parent, QWidget *field, QWidget *button)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    // Without margins the field lines up with those that stand in the form directly.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(field, 1);
    layout->addWidget(button);
    return row;
}

// Looks a field up by its column name, for the gallery columns that are addressed by name here and
// not by field id. A name the record does not know is a programming error and is reported as an
// internal one.
ZField *GalDlgField(ZDataRecord &record, const char *column)
{
    ZField *field = record.Fields().FieldByName(QString::fromLatin1(column));
    if (!field)
        ShowInternalError("6E1A9C3F0D2B48E7A5C1F9B3D7E0A284");
    return field;
}

// Text of blanks alone counts as missing. The message comes first, then the focus goes to the
// edit, and the false result lets the caller stop there, so the user sees one message at a time.
bool GalDlgRequired(QLineEdit *edit, int text)
{
    if (!edit->text().trimmed().isEmpty())
        return true;
    ShowLangError(text);
    FocusOnTabPage(edit);
    return false;
}

} // namespace

// ---- gallery ----

TDlgGalerieEigenschaften::TDlgGalerieEigenschaften(const ZDialogDesc &desc, QWidget *parent) : TDlgEigenschaften(desc, parent)
{
    Cb_Volumes_ = new TRecordComboBox(Sheet_Allgemein);
    Cb_Volumes_->setObjectName(QStringLiteral("Cb_Volumes_"));
    AddGeneralRow(NewNamedLabel(Sheet_Allgemein, "Label_Volumes", "Volume", Cb_Volumes_), Cb_Volumes_);
    // Edit and button are taken by reference to the member pointers, because the lambda creates
    // the components and sets the members itself.
    const auto folderRow = [this](QLineEdit *&edit, const char *editName, QPushButton *&button, const char *buttonName,
                                  const char *labelName, const char *text) {
        edit = GalDlgEdit(Sheet_Allgemein, editName, 255);
        button = GalDlgButton(Sheet_Allgemein, buttonName);
        AddGeneralRow(NewNamedLabel(Sheet_Allgemein, labelName, text, edit), edit, button);
    };
    folderRow(Edit_OutputFolder, "Edit_OutputFolder", Btn_GetOutputFolder, "Btn_GetOutputFolder", "Label_OutputFolder",
              "Ausgabeverzeichnis");
    folderRow(Edit_SourceFolder, "Edit_SourceFolder", Btn_GetSourceFolder, "Btn_GetSourceFolder", "Label_SourceFolder",
              "Sourceverzeichnis");
    folderRow(Edit_ResFolder, "Edit_ResFolder", Btn_GetResFolder, "Btn_GetResFolder", "Label_ResFolder", "Resourceverzeichnis");
    folderRow(Edit_CSSFile, "Edit_CSSFile", Btn_GetCSSFile, "Btn_GetCSSFile", "Label_CSSFile", "CSS-Stylesheet");
    Chk_ResOutside = NewNamedCheck(Sheet_Allgemein, "Chk_ResOutside", "Resourcen außerhalb des Volumes");
    AddGeneralRow(nullptr, Chk_ResOutside);
    // Only the stylesheet gets this filter; in the folder edits Delete removes single characters
    // as usual.
    new ZGalDlgClearOnDelete(Edit_CSSFile);

    Sheet_Ausgabe = AddSheet(QStringLiteral("Sheet_Ausgabe"), QStringLiteral("Ausgabe"));
    auto *sheet = new QVBoxLayout(Sheet_Ausgabe);
    // Used for the pictures and again for the thumbnails, so both groups have the same limits and
    // the same filter list. prefix goes into the label names: "Image" gives Label_ImageWidth,
    // "Thumb" gives Label_ThumbWidth.
    const auto sizes = [this, sheet](const char *group, const char *text, QSpinBox *&width, const char *widthName,
                                     QSpinBox *&height, const char *heightName, QSpinBox *&comp, const char *compName,
                                     QComboBox *&filter, const char *filterName, const char *prefix) {
        auto *box = new QGroupBox(QString::fromUtf8(text), Sheet_Ausgabe);
        box->setObjectName(QString::fromLatin1(group));
        auto *form = new QFormLayout(box);
        width = NewNamedSpin(box, widthName, 10, 9999);
        height = NewNamedSpin(box, heightName, 10, 9999);
        comp = NewNamedSpin(box, compName, 1, 100);
        filter = new QComboBox(box);
        filter->setObjectName(QString::fromLatin1(filterName));
        // The index in this list is the number stored in the record: 0 "Ohne", 1 "Schnell", 2
        // "Hochwertig". Changing the order would change the meaning of stored galleries, and a
        // fourth entry would need the clamp in LoadFromRecord to go up to 3.
        filter->addItems({QStringLiteral("Ohne"), QStringLiteral("Schnell"), QStringLiteral("Hochwertig")});
        const QByteArray p(prefix);
        // The joined name is a temporary that lives until the end of the statement, so the pointer
        // from constData is valid during the call but must not be kept beyond it.
        form->addRow(NewNamedLabel(box, QByteArray("Label_" + p + "Width").constData(), "Maximale Breite", width), width);
        form->addRow(NewNamedLabel(box, QByteArray("Label_" + p + "Height").constData(), "Maximale Höhe", height), height);
        form->addRow(NewNamedLabel(box, QByteArray("Label_" + p + "Comp").constData(), "Kompression", comp), comp);
        form->addRow(NewNamedLabel(box, QByteArray("Label_" + p + "Filter").constData(), "Kantenglättung", filter), filter);
        sheet->addWidget(box);
    };
    sizes("Gb_Images", "Bilder", Edit_ImageWidth, "Edit_ImageWidth", Edit_ImageHeight, "Edit_ImageHeight", Edit_ImageComp,
          "Edit_ImageComp", Chk_ImageFilter, "Chk_ImageFilter", "Image");
    sizes("Gb_Thumbs", "ThumbNails", Edit_ThumbWidth, "Edit_ThumbWidth", Edit_ThumbHeight, "Edit_ThumbHeight", Edit_ThumbComp,
          "Edit_ThumbComp", Chk_ThumbFilter, "Chk_ThumbFilter", "Thumb");
    auto *rest = new QFormLayout;
    Edit_CodePage = GalDlgEdit(Sheet_Ausgabe, "Edit_CodePage", 30, geUpper);
    Edit_FileExtension = GalDlgEdit(Sheet_Ausgabe, "Edit_FileExtension", 10, geLower);
    rest->addRow(NewNamedLabel(Sheet_Ausgabe, "Label_CodePage", "XML - Codepage", Edit_CodePage), Edit_CodePage);
    rest->addRow(NewNamedLabel(Sheet_Ausgabe, "Label_FileExtension", "Erweiterung", Edit_FileExtension), Edit_FileExtension);
    Chk_ImagesInFolders = NewNamedCheck(Sheet_Ausgabe, "Chk_ImagesInFolders", "Bilder in den Ordnern ablegen");
    Chk_SuppDocType = NewNamedCheck(Sheet_Ausgabe, "Chk_SuppDocType", "<!DOCTYPE> unterdrücken");
    rest->addRow(Chk_ImagesInFolders);
    rest->addRow(Chk_SuppDocType);
    sheet->addLayout(rest);
    sheet->addStretch(1);

    // The buttons depend on the volume, since browsing starts at its path, and so they follow each
    // change of the selection.
    connect(Cb_Volumes_, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { UpdateBrowseButtons(); });
    connect(Btn_GetOutputFolder, &QPushButton::clicked, this, [this] { BrowseFolder(Edit_OutputFolder, kOutputFolderCaptionText); });
    connect(Btn_GetSourceFolder, &QPushButton::clicked, this, [this] { BrowseFolder(Edit_SourceFolder, kSourceFolderCaptionText); });
    connect(Btn_GetResFolder, &QPushButton::clicked, this, [this] { BrowseFolder(Edit_ResFolder, kResFolderCaptionText); });
    connect(Btn_GetCSSFile, &QPushButton::clicked, this, [this] { BrowseCssFile(); });
}

// Without a volume there is no root to browse below. Only the buttons are greyed; the edits still
// take typed names.
void TDlgGalerieEigenschaften::UpdateBrowseButtons()
{
    const bool volume = SelectedComboRecord(Cb_Volumes_) != nullptr;
    for (QPushButton *button : {Btn_GetOutputFolder, Btn_GetSourceFolder, Btn_GetResFolder, Btn_GetCSSFile})
        button->setEnabled(volume);
}

// Fills the components from the record. For a new record the draft is laid over them last, so
// values typed earlier win over the defaults the record brings.
void TDlgGalerieEigenschaften::LoadFromRecord()
{
    ZEntry &gallery = *EditedRecord();
    const QString volume = ReferenceKey(gallery, ZGallery::FieldBaseVolume);
    // Hidden volumes are left out, except the one this gallery already refers to. Without the
    // second condition such a gallery would show no volume and could not be saved unchanged.
    FillComboFromTable(Cb_Volumes_, tVolumes, QStringLiteral("hidden = '0' or ukey = ?"), {volume});
    // Drops whatever selection the filling may have left. A gallery without a volume then shows
    // none, and ValidateInput asks for a choice and no volume gets in unnoticed.
    Cb_Volumes_->setCurrentIndex(-1);
    if (!volume.isEmpty())
        SelectComboKey(Cb_Volumes_, volume);
    // Called directly as well, because the signal of the combo box comes only when the index
    // changes.
    UpdateBrowseButtons();
    Edit_Bezeichnung->setText(gallery.FieldByID(FieldIdCaption)->AsString());
    Edit_OutputFolder->setText(GalDlgField(gallery, "outputfolder")->AsString());
    Edit_SourceFolder->setText(GalDlgField(gallery, "sourcefolder")->AsString());
    Edit_ResFolder->setText(GalDlgField(gallery, "resfolder")->AsString());
    Edit_CSSFile->setText(GalDlgField(gallery, "cssfile")->AsString());
    Chk_ResOutside->setChecked(GalDlgField(gallery, "resoutside")->AsBoolean());
    Edit_FileExtension->setText(GalDlgField(gallery, "fileextension")->AsString());
    Edit_CodePage->setText(GalDlgField(gallery, "codepage")->AsString());
    // A spin box keeps its value within its range, so a stored width of 0 shows as the lower limit
    // of 10 and is written back as 10 on saving.
    Edit_ImageWidth->setValue(GalDlgField(gallery, "imagewidth")->AsInteger());
    Edit_ImageHeight->setValue(GalDlgField(gallery, "imageheight")->AsInteger());
    Edit_ImageComp->setValue(GalDlgField(gallery, "imagecomp")->AsInteger());
    // A stored number beyond the list is brought into it: 5 shows as entry 2, and -1 as entry 0.
    // Without the clamp the index could leave the box with no selection.
    Chk_ImageFilter->setCurrentIndex(std::clamp(GalDlgField(gallery, "imagefilter")->AsInteger(), 0, 2));
    Edit_ThumbWidth->setValue(GalDlgField(gallery, "thumbwidth")->AsInteger());
    Edit_ThumbHeight->setValue(GalDlgField(gallery, "thumbheight")->AsInteger());
    Edit_ThumbComp->setValue(GalDlgField(gallery, "thumbcomp")->AsInteger());
    Chk_ThumbFilter->setCurrentIndex(std::clamp(GalDlgField(gallery, "thumbfilter")->AsInteger(), 0, 2));
    Chk_SuppDocType->setChecked(GalDlgField(gallery, "suppdoctype")->AsBoolean());
    Chk_ImagesInFolders->setChecked(GalDlgField(gallery, "imagesinfolders")->AsBoolean());
    if (IsNewRecord()) {
        // Remembered because the record stops being new once it is stored: done needs both facts
        // to tell a stored new gallery from one that was dropped.
        FStartedNew = true;
        RestoreDraft();
    }
}

// KeepDraft and RestoreDraft both walk this list, so a component added here takes part in both,
// provided it has an object name of its own and is of one of the four classes they handle. The
// volume is not in the list and has to be chosen again.
QList<QWidget *> TDlgGalerieEigenschaften::DraftControls() const
{
    return {Edit_Bezeichnung, Edit_OutputFolder, Edit_SourceFolder, Edit_ResFolder, Edit_CSSFile,     Chk_ResOutside,
            Edit_ImageWidth,  Edit_ImageHeight,  Edit_ImageComp,    Chk_ImageFilter, Edit_ThumbWidth,  Edit_ThumbHeight,
            Edit_ThumbComp,   Chk_ThumbFilter,   Edit_CodePage,     Edit_FileExtension, Chk_ImagesInFolders, Chk_SuppDocType};
}

// Replaces any earlier draft as a whole and binds the new one to the database that is open now.
void TDlgGalerieEigenschaften::KeepDraft() const
{
    NewGalleryDraft().Catalogue = DraftCatalogue();
    QHash<QString, QVariant> &draft = NewGalleryDraft().Values;
    draft.clear();
    for (QWidget *control : DraftControls()) {
        // The class decides what is kept. None of the four classes derives from another, so the
        // order of the casts does not matter, but RestoreDraft has to read the same kind of value
        // for each of them.
        if (auto *edit = qobject_cast<QLineEdit *>(control))
            draft.insert(edit->objectName(), edit->text());
        else if (auto *check = qobject_cast<QCheckBox *>(control))
            draft.insert(check->objectName(), check->isChecked());
        else if (auto *spin = qobject_cast<QSpinBox *>(control))
            draft.insert(spin->objectName(), spin->value());
        else if (auto *list = qobject_cast<QComboBox *>(control))
            draft.insert(list->objectName(), list->currentIndex());
    }
}

// A draft of another catalogue is passed over but not deleted: it is still there when its own
// catalogue is open again, unless another new gallery has replaced or cleared it meanwhile.
void TDlgGalerieEigenschaften::RestoreDraft()
{
    if (NewGalleryDraft().Catalogue != DraftCatalogue())
        return;
    const QHash<QString, QVariant> &draft = NewGalleryDraft().Values;
    for (QWidget *control : DraftControls()) {
        const auto it = draft.constFind(control->objectName());
        // Nothing was kept under this name, as is the case before the first draft, so the value
        // loaded from the record stays.
        if (it == draft.constEnd())
            continue;
        if (auto *edit = qobject_cast<QLineEdit *>(control))
            edit->setText(it->toString());
        else if (auto *check = qobject_cast<QCheckBox *>(control))
            check->setChecked(it->toBool());
        else if (auto *spin = qobject_cast<QSpinBox *>(control))
            spin->setValue(it->toInt());
        else if (auto *list = qobject_cast<QComboBox *>(control))
            list->setCurrentIndex(it->toInt());
    }
}

// In QDialog accept and reject both end in done, so the draft is settled here for either way of
// closing, while the components still hold what was typed.
void TDlgGalerieEigenschaften::done(int result)
{
    // A new gallery that was not stored leaves what was typed for the next one; once stored, the
    // draft has served.
    if (FStartedNew) {
        if (IsNewRecord())
            KeepDraft();
        else
            NewGalleryDraft() = ZNewGalleryDraft();
    }
    TDlgEigenschaften::done(result);
}

// Only the caption and the volume are required. Folders, stylesheet and extension may stay empty
// and are not checked here.
bool TDlgGalerieEigenschaften::ValidateInput()
{
    if (!CheckRequiredEdit(Edit_Bezeichnung))
        return false;
    if (!SelectedComboRecord(Cb_Volumes_)) {
        // Without any volume the choice cannot be made here: the message says where one is made.
        ShowLangError(Cb_Volumes_->count() == 0 ? kNoVolumeYetText : kNoVolumeText);
        FocusOnTabPage(Cb_Volumes_);
        return false;
    }
    return true;
}

// Sets the fields from the components, with blanks at both ends of the texts removed. A caption
// typed as " Urlaub " is stored as "Urlaub".
void TDlgGalerieEigenschaften::SaveToRecord()
{
    ZEntry &gallery = *EditedRecord();
    gallery.FieldByID(FieldIdCaption)->SetAsString(Edit_Bezeichnung->text().trimmed());
    GalDlgField(gallery, "outputfolder")->SetAsString(Edit_OutputFolder->text().trimmed());
    GalDlgField(gallery, "sourcefolder")->SetAsString(Edit_SourceFolder->text().trimmed());
    GalDlgField(gallery, "cssfile")->SetAsString(Edit_CSSFile->text().trimmed());
    // ValidateInput has refused an input without a selected volume, so a record is expected here.
    const ZDataRecord *volume = SelectedComboRecord(Cb_Volumes_);
    gallery.FieldByID(ZGallery::FieldBaseVolume)->SetAsDataRecord(volume);
    ZField *resources = GalDlgField(gallery, "resfolder");
    // An empty resource folder clears the field, whereas the output and source folders above are
    // stored as the text they hold, empty or not.
    if (Edit_ResFolder->text().trimmed().isEmpty())
        resources->Clear();
    else
        resources->SetAsString(Edit_ResFolder->text().trimmed());
    GalDlgField(gallery, "resoutside")->SetAsBoolean(Chk_ResOutside->isChecked());
    // The case is set once more, because the edit converts only what the user types: an extension
    // loaded as "HTML" and never touched becomes "html" here. The code page goes to upper case in
    // the same way.
    GalDlgField(gallery, "fileextension")->SetAsString(Edit_FileExtension->text().trimmed().toLower());
    GalDlgField(gallery, "codepage")->SetAsString(Edit_CodePage->text().trimmed().toUpper());
    GalDlgField(gallery, "imagewidth")->SetAsInteger(Edit_ImageWidth->value());
    GalDlgField(gallery, "imageheight")->SetAsInteger(Edit_ImageHeight->value());
    GalDlgField(gallery, "imagecomp")->SetAsInteger(Edit_ImageComp->value());
    GalDlgField(gallery, "imagefilter")->SetAsInteger(Chk_ImageFilter->currentIndex());
    GalDlgField(gallery, "thumbwidth")->SetAsInteger(Edit_ThumbWidth->value());
    GalDlgField(gallery, "thumbheight")->SetAsInteger(Edit_ThumbHeight->value());
    GalDlgField(gallery, "thumbcomp")->SetAsInteger(Edit_ThumbComp->value());
    GalDlgField(gallery, "thumbfilter")->SetAsInteger(Chk_ThumbFilter->currentIndex());
    GalDlgField(gallery, "suppdoctype")->SetAsBoolean(Chk_SuppDocType->isChecked());
    GalDlgField(gallery, "imagesinfolders")->SetAsBoolean(Chk_ImagesInFolders->isChecked());
}

// Gives the path of the selected volume with a slash at its end, or an empty text if none is
// selected or its path cannot be resolved. The callers append relative names to it and test other
// paths with startsWith; without the slash a root of D:/web would also accept D:/web2/a.css.
QString TDlgGalerieEigenschaften::VolumePath() const
{
    // The combo box hands out the general record type. The cast gives null for a null record too,
    // so one test covers both cases.
    const auto *volume = dynamic_cast<const ZVolume *>(SelectedComboRecord(Cb_Volumes_));
    if (!volume)
        return QString();
    QString path = volume->ResolveVolumePath();
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

// Puts the chosen folder into the edit relative to the volume and with a slash at its end: for the
// root D:/web/ and the choice D:/web/gal/out the edit gets gal/out/.
void TDlgGalerieEigenschaften::BrowseFolder(QLineEdit *edit, int captionText)
{
    const QString root = VolumePath();
    if (root.isEmpty())
        return;
    ZBrowseRequest request;
    request.Caption = GetLangText(captionText);
    request.StartPath = root + edit->text();
    request.RootFolder = root;
    QString chosen = Prompter().browse(request);
    // An empty result means that nothing was chosen, and a folder outside the volume has no
    // relative name below it. In both cases the edit keeps its text.
    if (chosen.isEmpty() || !chosen.startsWith(root))
        return;
    chosen = chosen.mid(root.size());
    // Choosing the root itself leaves an empty text, which stays empty: a lone slash would no
    // longer be a name relative to the volume.
    if (!chosen.isEmpty() && !chosen.endsWith(QLatin1Char('/')))
        chosen += QLatin1Char('/');
    edit->setText(chosen);
}

// Works like BrowseFolder, but for a file, so no slash is added to the relative name.
void TDlgGalerieEigenschaften::BrowseCssFile()
{
    const QString root = VolumePath();
    if (root.isEmpty())
        return;
    ZBrowseRequest request;
    request.Caption = GetLangText(kCssCaptionText);
    // Browsing opens in the folder of the present stylesheet: css/main.css below D:/web/ gives
    // D:/web/css. With an empty edit it opens in the folder of the volume.
    request.StartPath = QFileInfo(root + Edit_CSSFile->text()).absolutePath();
    request.RootFolder = root;
    request.FileMode = true;
    request.ExtensionMask = QStringLiteral("*.css;");
    const QString chosen = Prompter().browse(request);
    // A file outside the volume is ignored, since only the part behind the root is stored.
    if (!chosen.isEmpty() && chosen.startsWith(root))
        Edit_CSSFile->setText(chosen.mid(root.size()));
}

// ---- gallery object ----

TDlgGalFolderEigenschaften::TDlgGalFolderEigenschaften(const ZDialogDesc &desc, QWidget *parent) : TDlgEigenschaften(desc, parent)
{
    // The constructor builds the sheets for all three kinds of object, because the kind is first
    // asked for in LoadFromRecord, which then shows one of them. Members ending in 2 belong to the
    // XSL page, those ending in 3 to the HTML page, and those without a number to the folder.
    Edit_Directory = GalDlgEdit(Sheet_Allgemein, "Edit_Directory", 30, geOutputName);
    AddGeneralRow(NewNamedLabel(Sheet_Allgemein, "Label_Directory", "Verzeichnis", Edit_Directory), Edit_Directory);
    Edit_FileExtension = GalDlgEdit(Sheet_Allgemein, "Edit_FileExtension", 10, geLower);
    AddGeneralRow(NewNamedLabel(Sheet_Allgemein, "Label_FileExtension", "Erweiterung", Edit_FileExtension), Edit_FileExtension);
    Gb_Index = new QGroupBox(QStringLiteral("Index"), Sheet_Allgemein);
    Gb_Index->setObjectName(QStringLiteral("Gb_Index"));
    auto *index = new QFormLayout(Gb_Index);
    Edit_XSLIndexFile = GalDlgEdit(Gb_Index, "Edit_XSLIndexFile", 255);
    Btn_GetXSLIndexFile = GalDlgButton(Gb_Index, "Btn_GetXSLIndexFile");
    index->addRow(NewNamedLabel(Gb_Index, "Label_XSLIndexFile", "XSL - Vorlage", Edit_XSLIndexFile),
                  GalDlgWithButton(Gb_Index, Edit_XSLIndexFile, Btn_GetXSLIndexFile));
    Edit_LinesPerPage = NewNamedSpin(Gb_Index, "Edit_LinesPerPage", 1, 999);
    Edit_ImagesPerLine = NewNamedSpin(Gb_Index, "Edit_ImagesPerLine", 1, 999);
    index->addRow(NewNamedLabel(Gb_Index, "Label_LinesPerPage", "Zeilen", Edit_LinesPerPage), Edit_LinesPerPage);
    index->addRow(NewNamedLabel(Gb_Index, "Label_ImagesPerLine", "Spalten", Edit_ImagesPerLine), Edit_ImagesPerLine);
    AddGeneralRow(nullptr, Gb_Index);
    Gb_Bilder = new QGroupBox(QStringLiteral("Bilder"), Sheet_Allgemein);
    Gb_Bilder->setObjectName(QStringLiteral("Gb_Bilder"));
    auto *images = new QFormLayout(Gb_Bilder);
    Edit_XSLImageFile = GalDlgEdit(Gb_Bilder, "Edit_XSLImageFile", 255);
    Btn_GetXSLImageFile = GalDlgButton(Gb_Bilder, "Btn_GetXSLImageFile");
    images->addRow(NewNamedLabel(Gb_Bilder, "Label_XSLImageFile", "XSL - Vorlage", Edit_XSLImageFile),
                   GalDlgWithButton(Gb_Bilder, Edit_XSLImageFile, Btn_GetXSLImageFile));
    AddGeneralRow(nullptr, Gb_Bilder);
    Chk_SaveXMLFiles = NewNamedCheck(Sheet_Allgemein, "Chk_SaveXMLFiles", "XML-Dateien speichern");
    AddGeneralRow(nullptr, Chk_SaveXMLFiles);

    // This sheet and the next have the same tab title. That is no conflict, as LoadFromRecord
    // makes only one of them visible.
    Sheet_Allgemein2 = AddSheet(QStringLiteral("Sheet_Allgemein2"), QStringLiteral("Allgemein"));
    auto *xsl = new QFormLayout(Sheet_Allgemein2);
    Edit_Bezeichnung2 = GalDlgEdit(Sheet_Allgemein2, "Edit_Bezeichnung2", 50);
    Edit_FileName2 = GalDlgEdit(Sheet_Allgemein2, "Edit_FileName2", 50, geOutputName);
    Edit_FileExtension2 = GalDlgEdit(Sheet_Allgemein2, "Edit_FileExtension2", 10, geLower);
    Edit_XSLIndexFile2 = GalDlgEdit(Sheet_Allgemein2, "Edit_XSLIndexFile2", 255);
    Btn_GetXSLIndexFile2 = GalDlgButton(Sheet_Allgemein2, "Btn_GetXSLIndexFile2");
    Chk_SaveXMLFiles2 = NewNamedCheck(Sheet_Allgemein2, "Chk_SaveXMLFiles2", "XML-Dateien speichern");
    xsl->addRow(NewNamedLabel(Sheet_Allgemein2, "Label_Bezeichnung2", "Bezeichnung", Edit_Bezeichnung2), Edit_Bezeichnung2);
    xsl->addRow(NewNamedLabel(Sheet_Allgemein2, "Label_FileName2", "Dateiname", Edit_FileName2), Edit_FileName2);
    xsl->addRow(NewNamedLabel(Sheet_Allgemein2, "Label_FileExtension2", "Erweiterung", Edit_FileExtension2), Edit_FileExtension2);
    xsl->addRow(NewNamedLabel(Sheet_Allgemein2, "Label_XSLIndexFile2", "XSL - Vorlage", Edit_XSLIndexFile2),
                GalDlgWithButton(Sheet_Allgemein2, Edit_XSLIndexFile2, Btn_GetXSLIndexFile2));
    xsl->addRow(Chk_SaveXMLFiles2);

    Sheet_Allgemein3 = AddSheet(QStringLiteral("Sheet_Allgemein3"), QStringLiteral("Allgemein"));
    auto *html = new QFormLayout(Sheet_Allgemein3);
    Edit_Bezeichnung3 = GalDlgEdit(Sheet_Allgemein3, "Edit_Bezeichnung3", 50);
    Edit_FileName3 = GalDlgEdit(Sheet_Allgemein3, "Edit_FileName3", 50, geOutputName);
    Edit_FileExtension3 = GalDlgEdit(Sheet_Allgemein3, "Edit_FileExtension3", 10, geLower);
    Edit_Resource3 = GalDlgEdit(Sheet_Allgemein3, "Edit_Resource3", 255);
    Btn_GetResource3 = GalDlgButton(Sheet_Allgemein3, "Btn_GetResource3");
    html->addRow(NewNamedLabel(Sheet_Allgemein3, "Label_Bezeichnung3", "Bezeichnung", Edit_Bezeichnung3), Edit_Bezeichnung3);
    html->addRow(NewNamedLabel(Sheet_Allgemein3, "Label_FileName3", "Dateiname", Edit_FileName3), Edit_FileName3);
    html->addRow(NewNamedLabel(Sheet_Allgemein3, "Label_FileExtension3", "Erweiterung", Edit_FileExtension3), Edit_FileExtension3);
    html->addRow(NewNamedLabel(Sheet_Allgemein3, "Label_Resource3", "HTML - Resource", Edit_Resource3),
                 GalDlgWithButton(Sheet_Allgemein3, Edit_Resource3, Btn_GetResource3));

    // The three stylesheet buttons share one method and differ in the edit it fills; the HTML page
    // has its own, because its file may come from outside the source folder.
    connect(Btn_GetXSLIndexFile, &QPushButton::clicked, this, [this] { BrowseXsl(Edit_XSLIndexFile); });
    connect(Btn_GetXSLImageFile, &QPushButton::clicked, this, [this] { BrowseXsl(Edit_XSLImageFile); });
    connect(Btn_GetXSLIndexFile2, &QPushButton::clicked, this, [this] { BrowseXsl(Edit_XSLIndexFile2); });
    connect(Btn_GetResource3, &QPushButton::clicked, this, [this] { BrowseResource(); });
}

// Read from the record at each call and checked against the three kinds the dialog knows. The
// switches below rely on this: their default branch stands for the HTML page, so a further kind
// needs its own sheet, an entry in this check and a case in each switch.
int TDlgGalFolderEigenschaften::Kind() const
{
    const int kind = EditedRecord()->FieldByID(ZGalleryObject::FieldObjectType)->AsInteger();
    if (kind != ZGalleryObject::KindXslFolder && kind != ZGalleryObject::KindHtmlPage && kind != ZGalleryObject::KindXslPage)
        ShowInternalError("A4F0C7E2B9D1436E8C5A0F7B2D9E1C46");
    return kind;
}

// Arranges the tabs for the kind first and then fills only the sheet of that kind. The components
// of the other two sheets are left as they were built, and SaveToRecord does not read them.
void TDlgGalFolderEigenschaften::LoadFromRecord()
{
    ZEntry &object = *EditedRecord();
    const int kind = Kind();
    const bool isNew = IsNewRecord();
    // The sheet of the kind comes first, so the family's opening on the first tab shows it.
    QWidget *own = kind == ZGalleryObject::KindXslFolder ? Sheet_Allgemein
                   : kind == ZGalleryObject::KindXslPage ? Sheet_Allgemein2
                                                         : Sheet_Allgemein3;
    const int at = MainPageControl->indexOf(own);
    // Removing a tab drops its title but not the sheet itself, so the title is read before and
    // given back on insertion.
    const QString ownText = MainPageControl->tabText(at);
    MainPageControl->removeTab(at);
    MainPageControl->insertTab(0, own, ownText);
    // The positions are looked up by sheet, because the move has shifted them: with the sheets at
    // 0, 1 and 2, bringing the third to the front puts the first at 1. All three are set, so
    // exactly the sheet of the kind remains visible.
    MainPageControl->setTabVisible(MainPageControl->indexOf(Sheet_Allgemein), kind == ZGalleryObject::KindXslFolder);
    MainPageControl->setTabVisible(MainPageControl->indexOf(Sheet_Allgemein2), kind == ZGalleryObject::KindXslPage);
    MainPageControl->setTabVisible(MainPageControl->indexOf(Sheet_Allgemein3), kind == ZGalleryObject::KindHtmlPage);
    const QString caption = object.FieldByID(FieldIdCaption)->AsString();
    const QString ext = object.FieldByID(ZGalleryObject::FieldFileExtension)->AsString();
    const QString fileName = object.FieldByID(ZGalleryObject::FieldFileName)->AsString();
    switch (kind) {
    case ZGalleryObject::KindXslFolder: {
        // A new object gets a title that names its kind; for an existing one the title is not
        // touched here.
        if (isNew)
            setWindowTitle(GetLangText(kNewGalleryPageText));
        MainPageControl->setCurrentWidget(Sheet_Allgemein);
        Edit_Bezeichnung->setText(caption);
        Edit_Directory->setText(object.FieldByID(ZGalleryObject::FieldDirectory)->AsString());
        Edit_FileExtension->setText(ext);
        Edit_XSLIndexFile->setText(object.FieldByID(ZGalleryObject::FieldXslIndexFile)->AsString());
        Edit_LinesPerPage->setValue(object.FieldByID(ZGalleryObject::FieldLinesPerPage)->AsInteger());
        Edit_ImagesPerLine->setValue(object.FieldByID(ZGalleryObject::FieldImagesPerLine)->AsInteger());
        Edit_XSLImageFile->setText(object.FieldByID(ZGalleryObject::FieldXslImageFile)->AsString());
        Chk_SaveXMLFiles->setChecked(object.FieldByID(ZGalleryObject::FieldSaveXmlFiles)->AsBoolean());
        // Caption and directory of a base object are fixed, so both edits are greyed.
        // ValidateInput makes the matching exception and accepts an empty directory for it.
        const bool base = object.FieldByID(ZGalleryObject::FieldIsBaseObject)->AsBoolean();
        Edit_Bezeichnung->setEnabled(!base);
        Edit_Directory->setEnabled(!base);
        break;
    }
    case ZGalleryObject::KindXslPage:
        if (isNew)
            setWindowTitle(GetLangText(kNewXslPageText));
        MainPageControl->setCurrentWidget(Sheet_Allgemein2);
        Edit_Bezeichnung2->setText(caption);
        Edit_FileName2->setText(fileName);
        Edit_FileExtension2->setText(ext);
        Edit_XSLIndexFile2->setText(object.FieldByID(ZGalleryObject::FieldXslIndexFile)->AsString());
        Chk_SaveXMLFiles2->setChecked(object.FieldByID(ZGalleryObject::FieldSaveXmlFiles)->AsBoolean());
        break;
    default:
        if (isNew)
            setWindowTitle(GetLangText(kNewHtmlPageText));
        MainPageControl->setCurrentWidget(Sheet_Allgemein3);
        Edit_Bezeichnung3->setText(caption);
        Edit_FileName3->setText(fileName);
        Edit_FileExtension3->setText(ext);
        Edit_Resource3->setText(object.FieldByID(ZGalleryObject::FieldResName)->AsString());
        break;
    }
}

// Looks only at the sheet of the kind, since the components of the hidden ones say nothing about
// this object. The tests follow the order of the fields and end at the first failure.
bool TDlgGalFolderEigenschaften::ValidateInput()
{
    switch (Kind()) {
    case ZGalleryObject::KindXslFolder:
        if (!CheckRequiredEdit(Edit_Bezeichnung))
            return false;
        // A base object passes without a directory: its edit is greyed, so the user could not fill
        // it in here.
        if (!EditedRecord()->FieldByID(ZGalleryObject::FieldIsBaseObject)->AsBoolean() &&
            !GalDlgRequired(Edit_Directory, kFileMissingText))
            return false;
        // One of the two templates is enough, for the index or for the pictures. Only if both are
        // empty is the input refused, and the focus goes to the first of them.
        if (Edit_XSLIndexFile->text().trimmed().isEmpty() && Edit_XSLImageFile->text().trimmed().isEmpty()) {
            ShowLangError(kTemplateMissingText);
            FocusOnTabPage(Edit_XSLIndexFile);
            return false;
        }
        return true;
    case ZGalleryObject::KindXslPage:
        // The && ends the chain at the first failure, so later tests show no second message.
        // IsEmptyFileEdit returns true in the bad case, unlike its neighbours, hence the negation.
        return CheckRequiredEdit(Edit_Bezeichnung2) && !IsEmptyFileEdit(Edit_FileName2) &&
               GalDlgRequired(Edit_XSLIndexFile2, kTemplateMissingText);
    default:
        return CheckRequiredEdit(Edit_Bezeichnung3) && !IsEmptyFileEdit(Edit_FileName3) &&
               GalDlgRequired(Edit_Resource3, kTemplateMissingText);
    }
}

// Writes only the fields that the sheet of the kind shows. Others keep their values: saving a
// folder, for example, does not touch the file name.
void TDlgGalFolderEigenschaften::SaveToRecord()
{
    ZEntry &object = *EditedRecord();
    switch (Kind()) {
    case ZGalleryObject::KindXslFolder:
        object.FieldByID(FieldIdCaption)->SetAsString(Edit_Bezeichnung->text().trimmed());
        // Stored without trimming, as the validator of this edit already holds back typed blanks.
        object.FieldByID(ZGalleryObject::FieldDirectory)->SetAsString(Edit_Directory->text());
        object.FieldByID(ZGalleryObject::FieldFileExtension)->SetAsString(Edit_FileExtension->text().trimmed().toLower());
        object.FieldByID(ZGalleryObject::FieldXslIndexFile)->SetAsString(Edit_XSLIndexFile->text());
        object.FieldByID(ZGalleryObject::FieldXslImageFile)->SetAsString(Edit_XSLImageFile->text());
        object.FieldByID(ZGalleryObject::FieldLinesPerPage)->SetAsInteger(Edit_LinesPerPage->value());
        object.FieldByID(ZGalleryObject::FieldImagesPerLine)->SetAsInteger(Edit_ImagesPerLine->value());
        object.FieldByID(ZGalleryObject::FieldSaveXmlFiles)->SetAsBoolean(Chk_SaveXMLFiles->isChecked());
        break;
    case ZGalleryObject::KindXslPage:
        object.FieldByID(FieldIdCaption)->SetAsString(Edit_Bezeichnung2->text().trimmed());
        // Lower case is forced again for names that were loaded and not edited, as the edit
        // converts typed text only. "Index" from the record is thus stored as "index".
        object.FieldByID(ZGalleryObject::FieldFileName)->SetAsString(Edit_FileName2->text().trimmed().toLower());
        object.FieldByID(ZGalleryObject::FieldFileExtension)->SetAsString(Edit_FileExtension2->text().trimmed().toLower());
        object.FieldByID(ZGalleryObject::FieldXslIndexFile)->SetAsString(Edit_XSLIndexFile2->text());
        object.FieldByID(ZGalleryObject::FieldSaveXmlFiles)->SetAsBoolean(Chk_SaveXMLFiles2->isChecked());
        break;
    default:
        object.FieldByID(FieldIdCaption)->SetAsString(Edit_Bezeichnung3->text().trimmed());
        object.FieldByID(ZGalleryObject::FieldFileName)->SetAsString(Edit_FileName3->text().trimmed().toLower());
        object.FieldByID(ZGalleryObject::FieldFileExtension)->SetAsString(Edit_FileExtension3->text().trimmed().toLower());
        object.FieldByID(ZGalleryObject::FieldResName)->SetAsString(Edit_Resource3->text().trimmed());
        break;
    }
}

// Fills the given edit with a stylesheet from the source folder of the object. name goes in with
// the present text and comes back with the choice; the edit changes only if ChooseFileInFolder
// reports one.
void TDlgGalFolderEigenschaften::BrowseXsl(QLineEdit *edit)
{
    // Null if the record is not a gallery object; the method then does nothing.
    const auto *object = dynamic_cast<const ZGalleryObject *>(EditedRecord());
    QString name = edit->text();
    // Comes before the choice because both work on the same folder: whatever is put there can then
    // be chosen at once.
    if (object)
        OfferShippedStylesheets(object->GetSourceFolder());
    if (object && ChooseFileInFolder(object->GetSourceFolder(), QStringLiteral("*.xsl;"), name))
        edit->setText(name);
}

// Chooses the page in one of two ways. If the gallery allows resources outside the volume, a file
// may come from anywhere and its name is stored as the prompt returns it; otherwise the choice is
// made in the source folder of the gallery.
void TDlgGalFolderEigenschaften::BrowseResource()
{
    const auto *object = dynamic_cast<const ZGalleryObject *>(EditedRecord());
    // The gallery object is owned here and freed when the method ends. Without one neither the
    // flag nor the source folder is known, so there is nothing to choose from.
    const std::unique_ptr<ZGallery> gallery = object ? object->GetGallery() : nullptr;
    if (!gallery)
        return;
    if (GalDlgField(*gallery, "resoutside")->AsBoolean()) {
        ZOpenFileRequest request;
        request.FormName = QStringLiteral("OpenHTMLPage");
        request.Filter = QStringLiteral("*.html|*.html|*.htm|*.htm|*.*|*.*");
        const QString chosen = Prompter().openFile(request).FileName;
        if (!chosen.isEmpty())
            Edit_Resource3->setText(chosen);
        // Returns even if nothing was chosen, so a cancelled prompt is not followed by the second
        // way of choosing.
        return;
    }
    QString name = Edit_Resource3->text();
    if (ChooseFileInFolder(gallery->GetSourceFolder(), QString(), name))
        Edit_Resource3->setText(name);
}

// ---- variable and include ----

namespace {

// "Vererben": always set on the gallery's own rows, always clear on an XSL page's, else chosen.
void LoadBequeath(const ZEntry &row, uint32_t bequeathField, uint32_t galleryField, uint32_t ownerField, bool ofXslPage,
                  QCheckBox *check)
{
    // A row belongs to the gallery itself if its gallery and its owner are the same record:
    // gallery A and owner A count, gallery A and owner B do not. The test for an empty key keeps a
    // row with neither reference from counting as well.
    const bool galleryLevel = !ReferenceKey(row, galleryField).isEmpty() &&
                              ReferenceKey(row, galleryField) == ReferenceKey(row, ownerField);
    // On the gallery's own rows the stored flag does not matter. Elsewhere it decides, unless the
    // row belongs to an XSL page.
    check->setChecked(galleryLevel || (!ofXslPage && row.FieldByID(bequeathField)->AsBoolean()));
    // The page has the last word: a row that is both on a page and on the gallery's level ends up
    // clear.
    if (ofXslPage)
        check->setChecked(false);
    // Shown only where there is something to choose. A hidden box still carries the state set
    // above, and SaveToRecord writes it, so the fixed cases reach the record too.
    check->setVisible(!galleryLevel && !ofXslPage);
}

} // namespace

TDlgGalVariableEigenschaften::TDlgGalVariableEigenschaften(const ZDialogDesc &desc, QWidget *parent)
    : TDlgEigenschaften(desc, parent)
{
    // The general caption is hidden because the variable's name takes its place; SaveToRecord
    // writes the name into both fields.
    Label_Bezeichnung->hide();
    Edit_Bezeichnung->hide();
    // A stylesheet parameter: its name keeps its case, as XSLT tells names apart by it.
    Edit_VarName = GalDlgEdit(Sheet_Allgemein, "Edit_VarName", 50, geNameKeys);
    AddGeneralRow(NewNamedLabel(Sheet_Allgemein, "Label_VarName", "Name", Edit_VarName), Edit_VarName);
    Edit_VarValue = GalDlgEdit(Sheet_Allgemein, "Edit_VarValue", 100);
    AddGeneralRow(NewNamedLabel(Sheet_Allgemein, "Label_VarValue", "Wert", Edit_VarValue), Edit_VarValue);
    Chk_Bequeath = NewNamedCheck(Sheet_Allgemein, "Chk_Bequeath", "Vererben");
    AddGeneralRow(nullptr, Chk_Bequeath);
}

void TDlgGalVariableEigenschaften::LoadFromRecord()
{
    // The class itself is needed for OfXslPage. As a cast to a reference it throws std::bad_cast
    // for a record of another class, so the lines below never work with a null pointer.
    const auto &row = dynamic_cast<const ZGalleryVariable &>(*EditedRecord());
    Edit_VarName->setText(row.FieldByID(ZGalleryVariable::FieldVarName)->AsString());
    Edit_VarValue->setText(row.FieldByID(ZGalleryVariable::FieldVarValue)->AsString());
    LoadBequeath(row, ZGalleryVariable::FieldBequeath, ZGalleryVariable::FieldGallery, ZGalleryVariable::FieldGalOwner,
                 row.OfXslPage, Chk_Bequeath);
}

// Name and value are both required and share one message; the focus shows which of them is
// missing.
bool TDlgGalVariableEigenschaften::ValidateInput()
{
    return GalDlgRequired(Edit_VarName, kFileMissingText) && GalDlgRequired(Edit_VarValue, kFileMissingText);
}

void TDlgGalVariableEigenschaften::SaveToRecord()
{
    ZEntry &row = *EditedRecord();
    const QString name = Edit_VarName->text().trimmed();
    // The caption follows the name on every save. Its own edit is hidden, so it would otherwise
    // keep an outdated text after a renaming.
    row.FieldByID(FieldIdCaption)->SetAsString(name);
    row.FieldByID(ZGalleryVariable::FieldVarName)->SetAsString(name);
    row.FieldByID(ZGalleryVariable::FieldVarValue)->SetAsString(Edit_VarValue->text().trimmed());
    // Read also when the box is hidden, as LoadBequeath has then set the only state the row may
    // have.
    row.FieldByID(ZGalleryVariable::FieldBequeath)->SetAsBoolean(Chk_Bequeath->isChecked());
}

TDlgGalIncludeEigenschaften::TDlgGalIncludeEigenschaften(const ZDialogDesc &desc, QWidget *parent)
    : TDlgEigenschaften(desc, parent)
{
    Label_Bezeichnung->hide();
    Edit_Bezeichnung->hide();
    // No rule for the keys here: a name such as common.xsl needs its dot, and its case stays as
    // typed.
    Edit_FileName = GalDlgEdit(Sheet_Allgemein, "Edit_FileName", 50);
    Btn_GetFileName = GalDlgButton(Sheet_Allgemein, "Btn_GetFileName");
    AddGeneralRow(NewNamedLabel(Sheet_Allgemein, "Label_FileName", "Dateiname", Edit_FileName), Edit_FileName, Btn_GetFileName);
    Chk_Bequeath = NewNamedCheck(Sheet_Allgemein, "Chk_Bequeath", "Vererben");
    AddGeneralRow(nullptr, Chk_Bequeath);
    connect(Btn_GetFileName, &QPushButton::clicked, this, [this] { BrowseFile(); });
}

void TDlgGalIncludeEigenschaften::LoadFromRecord()
{
    const auto &row = dynamic_cast<const ZGalleryInclude &>(*EditedRecord());
    Edit_FileName->setText(row.FieldByID(ZGalleryInclude::FieldFileName)->AsString());
    // The field ids are passed as arguments because variable and include each have their own set,
    // while the rule for the check box is the same.
    LoadBequeath(row, ZGalleryInclude::FieldBequeath, ZGalleryInclude::FieldGallery, ZGalleryInclude::FieldGalOwner,
                 row.OfXslPage, Chk_Bequeath);
}

// Tests only that a name is given, not that such a file exists.
bool TDlgGalIncludeEigenschaften::ValidateInput()
{
    return GalDlgRequired(Edit_FileName, kFileMissingText);
}

void TDlgGalIncludeEigenschaften::SaveToRecord()
{
    ZEntry &row = *EditedRecord();
    const QString name = Edit_FileName->text().trimmed();
    // As with a variable, the hidden caption is kept equal to the name.
    row.FieldByID(FieldIdCaption)->SetAsString(name);
    row.FieldByID(ZGalleryInclude::FieldFileName)->SetAsString(name);
    row.FieldByID(ZGalleryInclude::FieldBequeath)->SetAsBoolean(Chk_Bequeath->isChecked());
}

// Chooses a stylesheet from the source folder of the row. Unlike the object dialog it does not
// call OfferShippedStylesheets first, so the choice is made from the folder as it stands. A record
// of another class leaves the edit unchanged.
void TDlgGalIncludeEigenschaften::BrowseFile()
{
    const auto *row = dynamic_cast<const ZGalleryInclude *>(EditedRecord());
    QString name = Edit_FileName->text();
    if (row && ChooseFileInFolder(row->GetSourceFolder(), QStringLiteral("*.xsl;"), name))
        Edit_FileName->setText(name);
}

// Ties each descriptor to the factory of its class; it has to run before one of these dialogs is
// requested through the registry. A descriptor paired with the wrong class would still compile,
// since all factories have the same type.
void RegisterGalleryDialogs()
{
    RegisterPropertyDialog(kGalleryDesc, &MakeGalleryDialog<TDlgGalerieEigenschaften>);
    RegisterPropertyDialog(kObjectDesc, &MakeGalleryDialog<TDlgGalFolderEigenschaften>);
    RegisterPropertyDialog(kIncludeDesc, &MakeGalleryDialog<TDlgGalIncludeEigenschaften>);
    RegisterPropertyDialog(kVariableDesc, &MakeGalleryDialog<TDlgGalVariableEigenschaften>);
}
