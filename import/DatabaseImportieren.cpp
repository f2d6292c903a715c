/*
 * Edits the import settings of the open database in a dialog with several tabs. LoadSettings
 * copies flags, numbers and keys from Customising and the EXIF tag rows from their table into the
 * controls, and ApplyRules then keeps dependent controls consistent after user clicks. Changes
 * stay in the controls until OK, when Action_OkayExecute checks the number fields and runs
 * StoreSettings inside a transaction. If that fails, both the database and the settings in memory
 * are put back and the dialog stays open. The numeric positions and keys are the link between
 * LoadSettings and StoreSettings and have to agree in both.
 */
#include "DatabaseImportieren.h"

#include "ActionButtons.h"
#include "ExifImportSelect.h"
#include "ExifImportTag.h"
#include "Fortschrittanzeige.h"
#include "GloVar.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "ObjectTypes.h"
#include "OpenDialog.h"
#include "OrvenaEdit.h"
#include "OrvenaLists.h"
#include "PrgConfig.h"
#include "WaitCursor.h"
#include "database/Customising.h"
#include "database/DataBase.h"
#include "records/ColumnTable.h"
#include "records/Records.h"
#include "records/TableRegistry.h"
#include "records/Tables.h"
#include "entities/Inquiry.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace {

constexpr int kSettingsRangeErrorText = 288;
// The block counts in the order of the items in Cb_CrcSize: index 2 stands for 32. LoadSettings
// and StoreSettings translate between index and count through this array, so the two lists must be
// changed together.
constexpr int kCrcSizes[] = {8, 16, 32, 64, 128};
// Called after the settings have been committed. It stays null until a handler is set, so it is
// tested before the call.
void (*TagCaptionsChanged)() = nullptr;

// A film group or film type as the item of a record combo.
class ZComboRecord : public ZKeyedItem
{
public:
    // Takes over the record, which then lives as long as the combo item. Key and text are read
    // from it on request and not copied.
    explicit ZComboRecord(std::unique_ptr<ZDataRecord> record) : FRecord(std::move(record)) {}
    QString ItemKey() const override { return FRecord->Ukey(); }
    QString ItemText() const override { return FRecord->FieldByID(FieldIdCaption)->AsString(); }

private:
    std::unique_ptr<ZDataRecord> FRecord;
};

// Delete empties a record combo's selection, so OK stores "-".
class ZComboDeleteKey : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The cast gives null for an object that is not a record combo, and the event then goes
        // the usual way.
        auto *combo = qobject_cast<TRecordComboBox *>(watched);
        if (combo && event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
            combo->setCurrentIndex(-1);
            // Sent after the index is cleared, so listeners already find the selection empty.
            emit combo->OnChange();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// Without a loaded Customising a flag reads as not set, so the dialog can be built and shown
// without a database.
int Flag(int position)
{
    return Customising && Customising->GetBool1Flag(position);
}

// Gives 0 if there is no Customising; the callers bring that into the range of their control.
int32_t Key(int key)
{
    return Customising ? Customising->GetInteger(key) : 0;
}

// The integer, clamped to the edit's range: a missing key (0) shows the minimum.
void ShowClamped(TBDBFloatEdit *edit, int32_t value)
{
    edit->SetValue(double(std::clamp(value, int32_t(edit->GetMin()), int32_t(edit->GetMax()))));
}

// A stored index outside the list leaves the current item alone, so a value with no matching item
// does not blank the combo.
void SelectItem(QComboBox *combo, int index)
{
    if (index >= 0 && index < combo->count())
        combo->setCurrentIndex(index);
}

// Gives null if the table is not declared or no database is open. The callers test for that and
// skip their part.
ZTable *TableNamed(const char *name)
{
    const ZTableDecl *decl = TableDeclByName(QString::fromLatin1(name));
    return decl && DataBase ? DataBase->GetTable(decl->index) : nullptr;
}

} // namespace

// Holds a single handler: a second call replaces the first, and null switches the notification
// off.
void SetExifTagCaptionsChangedHandler(void (*handler)())
{
    TagCaptionsChanged = handler;
}

// Creates and connects the controls without reading a setting. LoadSettings has to follow before
// the dialog is shown.
TDlgDatabaseImportieren::TDlgDatabaseImportieren(QWidget *parent)
    : TDlgOrvena(QStringLiteral("DlgDatabaseImportieren"), parent)
{
    setWindowTitle(QStringLiteral("Importieren"));
    auto *layout = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(PageControl);
    // Returns the layout of the new page, into which the following lines put their controls.
    auto page = [this](const char *name, const char *caption) {
        auto *sheet = new QWidget;
        sheet->setObjectName(QString::fromLatin1(name));
        PageControl->addTab(sheet, QString::fromUtf8(caption));
        auto *box = new QVBoxLayout(sheet);
        return box;
    };
    // Takes the member pointer by reference and sets it. The dialog is the first parent, and Qt
    // moves the box to the page once its layout belongs to one.
    auto check = [this](QCheckBox *&target, const char *name, const char *caption, QLayout *into) {
        target = new QCheckBox(QString::fromUtf8(caption), this);
        target->setObjectName(QString::fromLatin1(name));
        into->addWidget(target);
        // clicked is sent for the user's action but not for setChecked. ApplyRules can therefore
        // change boxes itself without being called again.
        connect(target, &QCheckBox::clicked, this, &TDlgDatabaseImportieren::ApplyRules);
    };
    auto combo = [this](QComboBox *&target, const char *name, QStringList items) {
        target = new QComboBox(this);
        target->setObjectName(QString::fromLatin1(name));
        target->addItems(items);
        // activated likewise reports only the user's choice, not setCurrentIndex.
        connect(target, QOverload<int>::of(&QComboBox::activated), this, &TDlgDatabaseImportieren::ApplyRules);
        return target;
    };
    auto label = [this](const char *name, const char *caption) {
        auto *text = new QLabel(QString::fromUtf8(caption), this);
        text->setObjectName(QString::fromLatin1(name));
        return text;
    };
    // Whole numbers only. A value outside the range is reported through OnMinMaxError with both
    // limits in the message.
    auto number = [this](TBDBFloatEdit *&target, const char *name, double min, double max) {
        target = new TBDBFloatEdit(this);
        target->setObjectName(QString::fromLatin1(name));
        target->SetDecimals(0);
        target->SetRange(min, max);
        connect(target, &TBDBRangeEdit::OnMinMaxError, this,
                [](TBDBEdit *, const QString &low, const QString &high) { ShowLangErrorFmt(kSettingsRangeErrorText, {low, high}); });
    };

    // Strategie
    QVBoxLayout *strategy = page("Sheet_Strategie", "Strategie");
    // The group makes the three buttons exclude one another. LoadSettings builds on that when more
    // than one of their flags is set.
    auto *radios = new QButtonGroup(this);
    // The tuples carry the addresses of the member pointers, so assigning through target sets the
    // dialog's own fields.
    for (auto [target, name, caption] : {std::tuple{&Rb_ImportAskForFilm, "Rb_ImportAskForFilm", "Den zu verwendenden Film erfragen"},
                                         std::tuple{&Rb_ImportFillFilms, "Rb_ImportFillFilms", "Bestehende Filme füllen"},
                                         std::tuple{&Rb_ImportCreateFilms, "Rb_ImportCreateFilms", "Für jeden Import einen Film anlegen"}}) {
        *target = new QRadioButton(QString::fromUtf8(caption), this);
        (*target)->setObjectName(QString::fromLatin1(name));
        radios->addButton(*target);
        strategy->addWidget(*target);
        connect(*target, &QRadioButton::clicked, this, &TDlgDatabaseImportieren::ApplyRules);
    }
    auto *autoFilms = new QHBoxLayout;
    autoFilms->addSpacing(20);
    check(Chk_AutoCreateFilms, "Chk_AutoCreateFilms", "Automatisch neue Filme anlegen", autoFilms);
    strategy->addLayout(autoFilms);
    check(Chk_BilderProFilm, "Chk_BilderProFilm", "Beschränkung auf Bilder pro Film", strategy);
    check(Chk_FilmNoImport, "Chk_FilmNoImport", "Für jeden Film ist nur ein Importlauf möglich", strategy);
    strategy->addStretch(1);

    // Filme
    QVBoxLayout *films = page("Sheet_Filme", "Filme");
    auto *filmForm = new QFormLayout;
    Cb_Filmgroups = new TRecordComboBox(this);
    Cb_Filmgroups->setObjectName(QStringLiteral("Cb_Filmgroups"));
    Cb_Filmtypen = new TRecordComboBox(this);
    Cb_Filmtypen->setObjectName(QStringLiteral("Cb_Filmtypen"));
    // One filter object serves both combos; it finds the one concerned from the watched object.
    auto *deleteKey = new ZComboDeleteKey(this);
    for (TRecordComboBox *records : {Cb_Filmgroups, Cb_Filmtypen})
        records->installEventFilter(deleteKey);
    filmForm->addRow(label("Lbl_Filmgroups", "Filmgruppe"), Cb_Filmgroups);
    filmForm->addRow(label("Lbl_Filmtypen", "Filmtyp"), Cb_Filmtypen);
    films->addLayout(filmForm);
    check(Chk_MdtFilmVolume, "Chk_MdtFilmVolume", "Jedem Film muss ein Volume zugewiesen werden", films);
    check(Chk_AutoCreateVolumes, "Chk_AutoCreateVolumes", "Volumes automatisch erzeugen", films);
    auto *volumeForm = new QFormLayout;
    Edit_AutoVolumePrefix = new TBDBStringEdit(this);
    Edit_AutoVolumePrefix->setObjectName(QStringLiteral("Edit_AutoVolumePrefix"));
    Edit_AutoVolumePrefix->SetMaxLength(20);
    volumeForm->addRow(label("Lbl_AutoVolumePrefix", "Präfix für Datenträger"), Edit_AutoVolumePrefix);
    number(Edit_AutoVolumeMaxSize, "Edit_AutoVolumeMaxSize", 0, 10000);
    auto *sizeRow = new QHBoxLayout;
    sizeRow->addWidget(Edit_AutoVolumeMaxSize);
    sizeRow->addWidget(label("Lbl_AutoVolumeMB", "MB"));
    sizeRow->addStretch(1);
    volumeForm->addRow(label("Lbl_AutoVolumeMaxSize", "Maximale Größe"), sizeRow);
    // The position in the list is what gets stored: 0 for "Kopieren", 1 for "Verschieben", 2 for
    // "Relativer Pfad". Reordering the items would change the meaning of saved settings.
    volumeForm->addRow(label("Lbl_VolumeLoadPrefs", "Bevorzugtes Ladeverfahren"),
                       combo(Cb_VolumeLoadPrefs, "Cb_VolumeLoadPrefs",
                             {QStringLiteral("Kopieren"), QStringLiteral("Verschieben"), QStringLiteral("Relativer Pfad")}));
    films->addLayout(volumeForm);
    films->addStretch(1);

    // Bilder
    QVBoxLayout *pictures = page("Sheet_Bilder", "Bilder");
    check(Chk_Not_DoNotStore, "Chk_Not_DoNotStore", "Bilder als Kopie in die Datenbank importieren", pictures);
    check(Chk_DelPixAfterImport, "Chk_DelPixAfterImport", "Bilder nach Import löschen", pictures);
    check(Chk_ImportUseFileDate, "Chk_ImportUseFileDate", "Dateidatum als Aufnahmedatum übernehmen", pictures);
    check(Chk_ImportUseFileName, "Chk_ImportUseFileName", "Dateiname als Bezeichnung übernehmen", pictures);
    check(Chk_BuildCRC32, "Chk_BuildCRC32", "CRC32 - Checksummen erzeugen", pictures);
    auto *crcRow = new QHBoxLayout;
    crcRow->addSpacing(20);
    // Must list the same numbers in the same order as kCrcSizes.
    crcRow->addWidget(combo(Cb_CrcSize, "Cb_CrcSize",
                            {QStringLiteral("8"), QStringLiteral("16"), QStringLiteral("32"), QStringLiteral("64"), QStringLiteral("128")}));
    crcRow->addWidget(label("Lbl_CrcSize", "Blöcke je 1024 Byte verwenden"));
    crcRow->addStretch(1);
    pictures->addLayout(crcRow);
    auto *dubletRow = new QHBoxLayout;
    dubletRow->addSpacing(20);
    check(Chk_NoDublets, "Chk_NoDublets", "Dubletten nicht einlesen", dubletRow);
    pictures->addLayout(dubletRow);
    auto *loadForm = new QFormLayout;
    // This combo and the next are also stored by position, so new items belong at the end.
    loadForm->addRow(label("Lbl_ImportLoadJPG", "Bilder im JPG-Format laden"),
                     combo(Cb_ImportLoadJPG, "Cb_ImportLoadJPG",
                           {QStringLiteral("Auto"), QStringLiteral("Voll"), QStringLiteral("Halb"), QStringLiteral("Viertel"),
                            QStringLiteral("Achtel")}));
    loadForm->addRow(label("Lbl_ImportLoadRAW", "Bilder im RAW-Format laden"),
                     combo(Cb_ImportLoadRAW, "Cb_ImportLoadRAW", {QStringLiteral("Voll"), QStringLiteral("Halb")}));
    pictures->addLayout(loadForm);
    pictures->addStretch(1);

    // Speichern
    QVBoxLayout *storing = page("Sheet_Speichern", "Speichern");
    const QStringList smoothing{QStringLiteral("Ohne"), QStringLiteral("Schnelle Anzeige"), QStringLiteral("Hohe Qualität")};
    // Builds a slider from 20 to 90 with its percentage beside it. The range is set before the
    // connection is made, so the label is still empty afterwards; LoadSettings fills it.
    auto compression = [this](QSlider *&slider, QLabel *&value, const char *sliderName, const char *labelName, QBoxLayout *into) {
        slider = new QSlider(Qt::Horizontal, this);
        slider->setObjectName(QString::fromLatin1(sliderName));
        slider->setRange(20, 90);
        slider->setTickInterval(5);
        slider->setSingleStep(5);
        slider->setPageStep(5);
        slider->setTickPosition(QSlider::TicksBelow);
        value = new QLabel(this);
        value->setObjectName(QString::fromLatin1(labelName));
        value->setMinimumWidth(40);
        connect(slider, &QSlider::valueChanged, value, [value](int percent) { value->setText(QStringLiteral("%1%").arg(percent)); });
        auto *row = new QHBoxLayout;
        row->addWidget(slider, 1);
        row->addWidget(value);
        into->addLayout(row);
    };
    auto *copies = new QGroupBox(QStringLiteral("Interne Bildkopien"), this);
    copies->setObjectName(QStringLiteral("Gb_PicCompression"));
    auto *copiesBox = new QVBoxLayout(copies);
    compression(Tb_PicCompression, Lbl_PicCompression, "Tb_PicCompression", "Lbl_PicCompression_", copiesBox);
    check(Chk_ShrinkPicture, "Chk_ShrinkPicture", "Bilder beim Import verkleinern", copiesBox);
    auto *sizes = new QHBoxLayout;
    number(Edit_HorzMax, "Edit_HorzMax", 300, 2000);
    number(Edit_VertMax, "Edit_VertMax", 200, 2000);
    sizes->addWidget(label("Lbl_HorzMax", "Horizontal"));
    sizes->addWidget(Edit_HorzMax);
    sizes->addWidget(label("Lbl_VertMax", "Vertikal"));
    sizes->addWidget(Edit_VertMax);
    sizes->addStretch(1);
    copiesBox->addLayout(sizes);
    storing->addWidget(copies);
    auto *previews = new QGroupBox(QStringLiteral("Vorschaubilder"), this);
    previews->setObjectName(QStringLiteral("Gb_PrvCompression"));
    auto *previewsBox = new QVBoxLayout(previews);
    compression(Tb_PrvCompression, Lbl_PrvCompression, "Tb_PrvCompression", "Lbl_PrvCompression_", previewsBox);
    previewsBox->addWidget(combo(Cb_PreviewAntiAliasing, "Cb_PreviewAntiAliasing", smoothing));
    storing->addWidget(previews);
    auto *thumbs = new QGroupBox(QStringLiteral("ThumbNails"), this);
    thumbs->setObjectName(QStringLiteral("Gb_ThbCompression"));
    auto *thumbsBox = new QVBoxLayout(thumbs);
    compression(Tb_ThbCompression, Lbl_ThbCompression, "Tb_ThbCompression", "Lbl_ThbCompression_", thumbsBox);
    thumbsBox->addWidget(combo(Cb_ThumbAntiAliasing, "Cb_ThumbAntiAliasing", smoothing));
    storing->addWidget(thumbs);
    storing->addStretch(1);

    // EXIF
    QVBoxLayout *exif = page("Sheet_EXIF", "EXIF");
    check(Chk_ImportEXIFData, "Chk_ImportEXIFData", "EXIF - Daten einlesen", exif);
    auto *exifItems = new QGridLayout;
    int slot = 0;
    // These boxes are made without the check helper, because no rule in ApplyRules depends on
    // them.
    for (auto [target, name, caption] : {std::tuple{&Chk_EXIFBelichtungszeit, "Chk_EXIFBelichtungszeit", "Belichtungszeit"},
                                         std::tuple{&Chk_EXIFBlende, "Chk_EXIFBlende", "Blende"},
                                         std::tuple{&Chk_EXIFBrennweite, "Chk_EXIFBrennweite", "Brennweite"},
                                         std::tuple{&Chk_EXIFDateTime, "Chk_EXIFDateTime", "Aufnahmedatum"},
                                         std::tuple{&Chk_EXIFKamera, "Chk_EXIFKamera", "Kamera"}}) {
        *target = new QCheckBox(QString::fromUtf8(caption), this);
        (*target)->setObjectName(QString::fromLatin1(name));
        // Three boxes to a row: slot 4, the fifth box, lands in row 1, column 1.
        exifItems->addWidget(*target, slot / 3, slot % 3);
        ++slot;
    }
    exif->addLayout(exifItems);
    auto *tagBar = new QToolBar(this);
    tagBar->setObjectName(QStringLiteral("ToolBar_"));
    tagBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto tagAction = [this, tagBar](QAction *&target, const char *name, const char *caption) {
        target = new QAction(QString::fromUtf8(caption), this);
        target->setObjectName(QString::fromLatin1(name));
        tagBar->addAction(target);
    };
    tagAction(Action_AddTag, "Action_AddTag", "Hinzufügen");
    tagAction(Action_ImportTags, "Action_ImportTags", "Importieren");
    tagAction(Action_EditTag, "Action_EditTag", "Bearbeiten");
    tagAction(Action_RemoveTag, "Action_RemoveTag", "Entfernen");
    exif->addWidget(tagBar);
    Lv_ExifImport = new QTreeWidget(this);
    Lv_ExifImport->setObjectName(QStringLiteral("Lv_ExifImport"));
    Lv_ExifImport->setHeaderLabels({QStringLiteral("Tag"), QStringLiteral("Beschreibung")});
    Lv_ExifImport->setRootIsDecorated(false);
    Lv_ExifImport->setSelectionBehavior(QAbstractItemView::SelectRows);
    Lv_ExifImport->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The list keeps itself sorted by the clicked column. Rows can therefore move when their text
    // is set, so code should hold on to the item and not to its row number.
    Lv_ExifImport->setSortingEnabled(true);
    Lv_ExifImport->sortByColumn(0, Qt::AscendingOrder);
    Lv_ExifImport->setColumnWidth(0, 200);
    exif->addWidget(Lv_ExifImport, 1);

    // IPTC
    QVBoxLayout *iptc = page("Sheet_IPTC", "IPTC");
    check(Chk_ImportIPTCData, "Chk_ImportIPTCData", "IPTC - Daten einlesen", iptc);
    check(Chk_IPTCUeberschrift, "Chk_IPTCUeberschrift", "Überschrift", iptc);
    check(Chk_IPTCBeschreibung, "Chk_IPTCBeschreibung", "Beschreibung", iptc);
    check(Chk_IPTCStichwoerter, "Chk_IPTCStichwoerter", "Stichwörter", iptc);
    check(Chk_IPTCThemen, "Chk_IPTCThemen", "Themen", iptc);
    auto *topicRow = new QHBoxLayout;
    topicRow->addSpacing(20);
    check(Chk_IPTCAutoThema, "Chk_IPTCAutoThema", "Themen automatisch anlegen", topicRow);
    iptc->addLayout(topicRow);
    iptc->addStretch(1);

    Action_Okay = new QAction(QStringLiteral("OK"), this);
    Action_Okay->setObjectName(QStringLiteral("Action_Okay"));
    Action_Cancel = new QAction(QStringLiteral("Abbrechen"), this);
    Action_Cancel->setObjectName(QStringLiteral("Action_Cancel"));
    layout->addLayout(NewActionButtonRow(this, {Action_Okay, Action_Cancel}));

    connect(Action_AddTag, &QAction::triggered, this, &TDlgDatabaseImportieren::ActionAddTagExecute);
    connect(Action_ImportTags, &QAction::triggered, this, &TDlgDatabaseImportieren::ActionImportTagsExecute);
    connect(Action_EditTag, &QAction::triggered, this, &TDlgDatabaseImportieren::ActionEditTagExecute);
    connect(Lv_ExifImport, &QTreeWidget::itemDoubleClicked, this, &TDlgDatabaseImportieren::ActionEditTagExecute);
    // Deleting the item also takes it out of the tree, and with no current item the delete of null
    // does nothing. The table row goes only on OK.
    connect(Action_RemoveTag, &QAction::triggered, this, [this] { delete Lv_ExifImport->currentItem(); });
    // The dialog closes only if the settings were accepted; otherwise the inputs stay for another
    // try.
    connect(Action_Okay, &QAction::triggered, this, [this] {
        if (Action_OkayExecute())
            accept();
    });
    connect(Action_Cancel, &QAction::triggered, this, &QDialog::reject);
    resize(520, 460);
}

// The combos are children of the dialog and are destroyed after this body has run, so they can
// still be used here to release their records.
TDlgDatabaseImportieren::~TDlgDatabaseImportieren()
{
    ClearComboRecords(Cb_Filmgroups);
    ClearComboRecords(Cb_Filmtypen);
}

// Starts from an empty combo, so loading again does not double the entries. If the table is not
// available, the combo stays empty.
void TDlgDatabaseImportieren::FillRecordCombo(TRecordComboBox *combo, const char *table)
{
    ClearComboRecords(combo);
    ZTable *rows = TableNamed(table);
    if (!rows)
        return;
    std::unique_ptr<ZResultSet> records = rows->SelectAll(false);
    records->Reset();
    // The unique_ptr takes over each record read with SelectAll(false), and the combo item keeps
    // it. The tag rows in LoadSettings are read with SelectAll(true) and are only looked at, not
    // owned.
    while (records->Next())
        combo->AddRecord(std::make_unique<ZComboRecord>(std::unique_ptr<ZDataRecord>(records->Current())));
    combo->model()->sort(0);
    // Sorting is done first, then the selection is cleared, so without a stored key no film group
    // or type appears chosen.
    combo->setCurrentIndex(-1);
}

// Fills the controls in an order that matters: the combos get their records before a key is looked
// up in them, and the rules run last over the complete state.
void TDlgDatabaseImportieren::LoadSettings()
{
    FillRecordCombo(Cb_Filmgroups, "filmgroups");
    FillRecordCombo(Cb_Filmtypen, "filmtypen");

    // Flag 28 takes precedence over flag 30, and with none of the three set the dialog falls back
    // to asking. If flag 27 is set together with 28, the third line checks the asking button and
    // the group unchecks the filling one, so 27 wins.
    Rb_ImportFillFilms->setChecked(Flag(28));
    Rb_ImportCreateFilms->setChecked(Flag(30) && !Flag(28));
    Rb_ImportAskForFilm->setChecked(Flag(27) || (!Flag(28) && !Flag(30)));
    Chk_AutoCreateFilms->setChecked(Flag(29));

    Chk_ShrinkPicture->setChecked(Flag(1));
    // The flag means the opposite of the box: set, it says that no copy is stored. StoreSettings
    // turns it round again.
    Chk_Not_DoNotStore->setChecked(!Flag(2));
    Chk_ImportEXIFData->setChecked(Flag(3));
    Chk_EXIFBelichtungszeit->setChecked(Flag(4));
    Chk_EXIFBlende->setChecked(Flag(5));
    Chk_EXIFBrennweite->setChecked(Flag(6));
    Chk_EXIFDateTime->setChecked(Flag(7));
    Chk_EXIFKamera->setChecked(Flag(8));
    Chk_DelPixAfterImport->setChecked(Flag(10));
    Chk_BilderProFilm->setChecked(Flag(11));
    Chk_ImportUseFileDate->setChecked(Flag(13));
    Chk_ImportUseFileName->setChecked(Flag(14));
    Chk_FilmNoImport->setChecked(Flag(16));
    Chk_BuildCRC32->setChecked(Flag(17));
    Chk_NoDublets->setChecked(Flag(18));
    Chk_ImportIPTCData->setChecked(Flag(19));
    Chk_IPTCUeberschrift->setChecked(Flag(20));
    Chk_IPTCBeschreibung->setChecked(Flag(21));
    Chk_IPTCStichwoerter->setChecked(Flag(22));
    Chk_IPTCThemen->setChecked(Flag(23));
    Chk_IPTCAutoThema->setChecked(Flag(24));
    Chk_MdtFilmVolume->setChecked(Flag(25));
    Chk_AutoCreateVolumes->setChecked(Flag(26));

    // The slider keeps the value within 20 to 90, so a missing key, read as 0, shows 20.
    Tb_PicCompression->setValue(Key(10002));
    Tb_PrvCompression->setValue(Key(10003));
    Tb_ThbCompression->setValue(Key(10004));
    // setValue sends nothing when the value stays the same. A new slider already stands at 20, so
    // a stored 20 would leave its label empty without this signal.
    for (QSlider *slider : {Tb_PicCompression, Tb_PrvCompression, Tb_ThbCompression})
        emit slider->valueChanged(slider->value());
    // With the key missing, the width shows 300 and the height 200, the minimums of the two edits.
    ShowClamped(Edit_HorzMax, Key(10005));
    ShowClamped(Edit_VertMax, Key(10006));
    ShowClamped(Edit_AutoVolumeMaxSize, Key(10017));
    SelectItem(Cb_PreviewAntiAliasing, Key(10009));
    SelectItem(Cb_ThumbAntiAliasing, Key(10010));
    // Looks up the position of the stored block count: 64 is found at index 3. A number not in the
    // array leaves the combo as it is.
    const int *crc = std::find(std::begin(kCrcSizes), std::end(kCrcSizes), Key(10012));
    if (crc != std::end(kCrcSizes))
        Cb_CrcSize->setCurrentIndex(int(crc - std::begin(kCrcSizes)));
    SelectItem(Cb_ImportLoadJPG, Key(10015));
    SelectItem(Cb_ImportLoadRAW, Key(10016));
    SelectItem(Cb_VolumeLoadPrefs, Key(10020));

    // The list is emptied even if the table cannot be reached, so rows from an earlier load do not
    // remain.
    Lv_ExifImport->clear();
    if (ZTable *tags = TableNamed("exifimport")) {
        std::unique_ptr<ZResultSet> rows = tags->SelectAll(true);
        rows->Reset();
        while (rows->Next()) {
            ZDataRecord *row = rows->Current();
            // Passing the tree to the constructor inserts the item and makes the tree its owner.
            auto *item = new QTreeWidgetItem(Lv_ExifImport);
            item->setText(0, row->FieldByID(ZExifImport::FieldTag)->AsString());
            item->setText(1, row->FieldByID(FieldIdCaption)->AsString());
        }
    }

    if (Customising) {
        SelectComboKey(Cb_Filmgroups, Customising->GetString(30003));
        SelectComboKey(Cb_Filmtypen, Customising->GetString(30004));
        Edit_AutoVolumePrefix->SetValue(Customising->GetString(30002).trimmed());
    }
    // setChecked does not trigger the rules, so they are applied once here. Stored combinations
    // that contradict them are corrected in the controls, and saved that way on OK.
    ApplyRules();
}

// Switches off what depends on an unchecked box and also clears it, so a disabled option is not
// saved as chosen. The order counts: the copy option can clear the volume option, which the next
// block then reads.
void TDlgDatabaseImportieren::ApplyRules()
{
    const bool fill = Rb_ImportFillFilms->isChecked();
    if (!fill)
        Chk_AutoCreateFilms->setChecked(false);
    Chk_AutoCreateFilms->setEnabled(fill);

    const bool copies = Chk_Not_DoNotStore->isChecked();
    // These controls are only disabled and keep their values, which StoreSettings writes all the
    // same.
    for (QWidget *control : std::initializer_list<QWidget *>{Tb_PicCompression, Chk_ShrinkPicture, Edit_HorzMax, Edit_VertMax})
        control->setEnabled(copies);
    if (!copies)
        Chk_DelPixAfterImport->setChecked(false);
    Chk_DelPixAfterImport->setEnabled(copies);
    // Copies in the database and a compulsory volume exclude each other. Ticking the copy box
    // clears Chk_MdtFilmVolume, and in the same call Chk_AutoCreateVolumes is cleared and disabled
    // too.
    if (copies)
        Chk_MdtFilmVolume->setChecked(false);
    Chk_MdtFilmVolume->setEnabled(!copies);

    const bool volumes = Chk_MdtFilmVolume->isChecked();
    if (!volumes)
        Chk_AutoCreateVolumes->setChecked(false);
    Chk_AutoCreateVolumes->setEnabled(volumes);

    const bool crc = Chk_BuildCRC32->isChecked();
    if (!crc) {
        Chk_NoDublets->setChecked(false);
        // Index 0 stands for 8 blocks, so switching the checksums off also resets the size that
        // will be stored.
        Cb_CrcSize->setCurrentIndex(0);
    }
    Chk_NoDublets->setEnabled(crc);
    Cb_CrcSize->setEnabled(crc);

    const bool topics = Chk_IPTCThemen->isChecked();
    if (!topics)
        Chk_IPTCAutoThema->setChecked(false);
    Chk_IPTCAutoThema->setEnabled(topics);
}

// Stores the tag trimmed and in lower case, so " FNumber " becomes "fnumber". Returns false and
// adds nothing if the tag is empty or already listed.
bool TDlgDatabaseImportieren::AppendTag(const QString &tag, const QString &description)
{
    const QString name = tag.trimmed().toLower();
    if (name.isEmpty())
        return false;
    for (int i = 0; i < Lv_ExifImport->topLevelItemCount(); ++i)
        if (Lv_ExifImport->topLevelItem(i)->text(0).compare(name, Qt::CaseInsensitive) == 0)
            return false;
    auto *item = new QTreeWidgetItem(Lv_ExifImport);
    item->setText(0, name);
    item->setText(1, description.trimmed());
    return true;
}

void TDlgDatabaseImportieren::ActionAddTagExecute()
{
    QPointer<TDlgExifImportTag> dialog = TDlgOrvena::create<TDlgExifImportTag>(this);
    // The second test covers the case that the dialog was destroyed while exec ran; its edits must
    // not be read then.
    if (dialog->exec() == QDialog::Accepted && dialog)
        AppendTag(dialog->Edit_Tag->text(), dialog->Edit_Caption->text());
    delete dialog;
}

void TDlgDatabaseImportieren::ActionEditTagExecute()
{
    QTreeWidgetItem *item = Lv_ExifImport->currentItem();
    if (!item)
        return;
    QPointer<TDlgExifImportTag> dialog = TDlgOrvena::create<TDlgExifImportTag>(this);
    dialog->Edit_Tag->setText(item->text(0));
    dialog->Edit_Caption->setText(item->text(1));
    // Writes back only if the item that was opened is still the current one. The pointer is
    // compared before it is used, in case the list changed while the dialog was open.
    if (dialog->exec() == QDialog::Accepted && dialog && Lv_ExifImport->currentItem() == item) {
        item->setText(0, dialog->Edit_Tag->text().trimmed().toLower());
        item->setText(1, dialog->Edit_Caption->text().trimmed());
    }
    delete dialog;
}

// Offers the tags found in one picture for selection. If several files are chosen, only the first
// is read.
void TDlgDatabaseImportieren::ActionImportTagsExecute()
{
    QStringList files;
    // An empty selection counts as cancelling, so first() below has an element.
    if (!ExecuteOpenPictures(files, nullptr, Config ? Config->GetPixOpenDirectory() : QString()) || files.isEmpty())
        return;
    QStringList tags;
    if (!ExecuteExifTagSelect(files.first(), tags))
        return;
    for (const QString &tag : std::as_const(tags))
        AppendTag(tag, QString());
}

// Returns true if the dialog may close. Checking comes before any change, so a number out of range
// touches neither the settings nor the database.
bool TDlgDatabaseImportieren::Action_OkayExecute()
{
    for (TBDBFloatEdit *edit : {Edit_HorzMax, Edit_VertMax, Edit_AutoVolumeMaxSize})
        if (!edit->IsValid(true)) {
            // The edit may be on a tab that is not showing, so its page has to be brought up along
            // with the focus.
            FocusOnTabPage(edit);
            return false;
        }
    // Without a database there is nowhere to store anything, and OK simply closes the dialog.
    if (!Customising || !DataBase)
        return true;
    ZWaitCursor wait;
    ZCustomising &settings = *Customising;
    // What OK changes is kept only when all of it was written: on an error the tag rows and the
    // settings in memory go back to what they were, and the dialog stays open.
    const ZCustomising before = settings;
    QString error;
    bool thrown = false;
    DataBase->BeginTransaction();
    try {
        // There are two ways to fail: StoreSettings returns false with its text in error, or
        // something below it throws. Both end at the rollback after the try block.
        if (StoreSettings(settings, error)) {
            // The commit is inside the try block, so an exception from it is handled like a failed
            // write.
            DataBase->CommitTransaction();
            if (TagCaptionsChanged)
                TagCaptionsChanged();
            return true;
        }
    } catch (const std::exception &failure) {
        error = ErrorDetail(failure);
        thrown = true;
    }
    DataBase->RollbackTransaction();
    // The rollback reaches only the database. StoreSettings has already changed the object in
    // memory, so it is restored from the copy.
    settings = before;
    constexpr int kSettingsNotSavedText = 9263;
    // An exception's text is passed as detail to a general message, while the text from
    // StoreSettings is shown as it stands.
    if (thrown)
        ShowLangLibraryError(kSettingsNotSavedText, error);
    else
        ShowErrorMessage(error);
    return false;
}

// Must run inside the caller's transaction, because it empties the tag table before writing it
// again. It changes settings as it goes and leaves undoing that to the caller.
bool TDlgDatabaseImportieren::StoreSettings(ZCustomising &settings, QString &error)
{
    settings.SetBool1Flag(2, !Chk_Not_DoNotStore->isChecked());
    settings.SetBool1Flag(10, Chk_DelPixAfterImport->isChecked());
    settings.SetBool1Flag(16, Chk_FilmNoImport->isChecked());
    settings.SetBool1Flag(25, Chk_MdtFilmVolume->isChecked());
    settings.SetBool1Flag(26, Chk_AutoCreateVolumes->isChecked());
    settings.SetBool1Flag(11, Chk_BilderProFilm->isChecked());
    settings.SetBool1Flag(27, Rb_ImportAskForFilm->isChecked());
    settings.SetBool1Flag(28, Rb_ImportFillFilms->isChecked());
    settings.SetBool1Flag(29, Chk_AutoCreateFilms->isChecked());
    settings.SetBool1Flag(30, Rb_ImportCreateFilms->isChecked());

    settings.SetInteger(10009, Cb_PreviewAntiAliasing->currentIndex());
    settings.SetInteger(10010, Cb_ThumbAntiAliasing->currentIndex());
    settings.SetInteger(10015, Cb_ImportLoadJPG->currentIndex());
    settings.SetInteger(10016, Cb_ImportLoadRAW->currentIndex());
    settings.SetBool1Flag(14, Chk_ImportUseFileName->isChecked());
    settings.SetBool1Flag(13, Chk_ImportUseFileDate->isChecked());
    settings.SetBool1Flag(17, Chk_BuildCRC32->isChecked());
    settings.SetBool1Flag(18, Chk_NoDublets->isChecked());
    // With no item selected the index is -1, and the stored count is then left unchanged.
    if (const int item = Cb_CrcSize->currentIndex(); item >= 0 && item < int(std::size(kCrcSizes)))
        settings.SetInteger(10012, kCrcSizes[item]);

    settings.SetInteger(10002, Tb_PicCompression->value());
    settings.SetBool1Flag(1, Chk_ShrinkPicture->isChecked());
    settings.SetInteger(10005, Edit_HorzMax->GetAsInteger());
    settings.SetInteger(10006, Edit_VertMax->GetAsInteger());
    settings.SetInteger(10003, Tb_PrvCompression->value());
    settings.SetInteger(10004, Tb_ThbCompression->value());

    settings.SetBool1Flag(3, Chk_ImportEXIFData->isChecked());
    settings.SetBool1Flag(8, Chk_EXIFKamera->isChecked());
    settings.SetBool1Flag(7, Chk_EXIFDateTime->isChecked());
    settings.SetBool1Flag(6, Chk_EXIFBrennweite->isChecked());
    settings.SetBool1Flag(5, Chk_EXIFBlende->isChecked());
    settings.SetBool1Flag(4, Chk_EXIFBelichtungszeit->isChecked());

    // The table is written anew instead of being compared with the list, which covers added,
    // edited and removed tags alike. Rows get new keys with each save, so a tag row's key must not
    // be kept elsewhere. If the table is not available, the other settings are still saved.
    if (ZTable *tags = TableNamed("exifimport")) {
        tags->DeleteAll();
        // In list order, as the user sees it.
        for (int i = 0; i < Lv_ExifImport->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = Lv_ExifImport->topLevelItem(i);
            std::unique_ptr<ZDataRecord> row = tags->CreateRecord();
            row->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
            row->FieldByID(FieldIdCaption)->SetAsString(item->text(1).trimmed());
            row->FieldByID(ZExifImport::FieldTag)->SetAsString(item->text(0).trimmed());
            row->InsertRecord();
        }
    }

    settings.SetBool1Flag(19, Chk_ImportIPTCData->isChecked());
    settings.SetBool1Flag(20, Chk_IPTCUeberschrift->isChecked());
    settings.SetBool1Flag(21, Chk_IPTCBeschreibung->isChecked());
    settings.SetBool1Flag(22, Chk_IPTCStichwoerter->isChecked());
    settings.SetBool1Flag(23, Chk_IPTCThemen->isChecked());
    settings.SetBool1Flag(24, Chk_IPTCAutoThema->isChecked());

    // The keys match those in LoadSettings: 30003 for the film group, 30004 for the film type. The
    // variable is used for both, so each key has to be stored before the next one is fetched.
    QString key;
    GetComboKey(Cb_Filmgroups, key);
    settings.SetString(30003, key);
    GetComboKey(Cb_Filmtypen, key);
    settings.SetString(30004, key);
    settings.SetString(30002, Edit_AutoVolumePrefix->GetValue().trimmed());
    settings.SetInteger(10017, Edit_AutoVolumeMaxSize->GetAsInteger());
    settings.SetInteger(10020, Cb_VolumeLoadPrefs->currentIndex());
    // Comes last, because the calls above only change the object and this one saves it. If it
    // returns false, the caller also undoes the tag rows written above.
    return settings.SaveCustomising(error);
}

// Loads the settings before showing the dialog, since the constructor leaves the controls at their
// defaults. The result of exec is not needed, as OK has already stored everything and cancelling
// discards the controls.
void ShowImportSettings()
{
    QPointer<TDlgDatabaseImportieren> dialog = TDlgOrvena::create<TDlgDatabaseImportieren>(ActiveOwnerForm());
    dialog->LoadSettings();
    dialog->exec();
    delete dialog;
}
