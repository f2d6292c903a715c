/*
 * Collects the films, actions, store folders and picture settings for a reorganisation and starts
 * the run with them. ExecuteReorganisation creates the dialog, hands it the callback and calls
 * Prepare before exec, because the constructor builds widgets and connections but loads no data.
 * Action_AusfuehrenExecute then checks the folders, saves the settings, gathers the ticked films
 * and passes everything to RunReorganisation. The film model is the shared state: FillFilms writes
 * keys, ticks and picture counts into it, and the run reads them back from there.
 */
#include "DlgReorganisieren.h"

#include "FormParts.h"
#include "Fortschrittanzeige.h"
#include "GloVar.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "OrvenaListView.h"
#include "OrvenaLists.h"
#include "database/Customising.h"
#include "database/CustomisingLoad.h"
#include "database/DataBase.h"
#include "entities/Film.h"
#include "entities/Volume.h"
#include "records/ColumnTableData.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSlider>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The first five constants are ids of language texts, the last three are flag numbers for
// GetBool1Flag. All are plain ints, so the compiler does not notice when the two kinds are mixed
// up.
constexpr int kRunQuestionText = 49;
constexpr int kFolderMissingText = 455;
constexpr int kReorgSetUpFolderText = 9270;
constexpr int kAllVolumesText = 461;
constexpr int kUnrepairedText = 9923;
constexpr int kExifFlag = 3;
constexpr int kCrcFlag = 17;
constexpr int kIptcFlag = 19;

// A null DataBase is reported ahead of the dereference, with a different id from the one in
// Settings, so the two failures can be told apart.
ZDataBase &ReorganisedDatabase()
{
    if (!DataBase)
        ShowInternalError("7E2B9C41D05A4F38A6C1E8D3B7F02A95");
    return *DataBase;
}

ZCustomising &Settings()
{
    if (!Customising)
        ShowInternalError("2F8D6A03C71B4E59B4A0D9E7C3F1865B");
    return *Customising;
}

// "/a/b" becomes "/a/b/", and a path that already ends in a slash is only trimmed. Empty input
// stays empty: adding the slash there would turn a missing folder into the root directory.
QString WithSeparator(const QString &path)
{
    const QString trimmed = path.trimmed();
    return trimmed.isEmpty() || trimmed.endsWith(QLatin1Char('/')) ? trimmed : trimmed + QLatin1Char('/');
}

QCheckBox *NewCheck(const QString &name, const QString &text, QWidget *parent, QLayout *layout)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(name);
    layout->addWidget(box);
    return box;
}

// The position of an entry is the stored value: StoreSettings saves currentIndex and Prepare
// limits it to 0 to 2. Reordering the entries would change the meaning of saved settings, and
// adding one needs a new upper limit in Prepare.
QComboBox *NewAntiAliasingCombo(const QString &name, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->addItems({QStringLiteral("Ohne"), QStringLiteral("Schnelle Anzeige"), QStringLiteral("Hohe Qualität")});
    return combo;
}

// The batch window of the run.
class ZBatchHost : public ZReorgHost
{
public:
    // The host keeps no state of its own and forwards each call to the batch functions.
    // Action_AusfuehrenExecute opens the batch window before it starts the run that uses this
    // host.
    void Step(const QString &filmText, const QString &pictureText) override
    {
        StepBatchProgress(filmText, pictureText);
    }
    bool CancelRequested() override { return BatchCancelled(); }
    void ResetCancel() override { ResetBatchCancel(); }
};

} // namespace

// Creates the pages, the actions and their connections. Sliders, folders, volumes and films get
// their values in Prepare, which also settles which tabs are visible.
TDlgReorganisieren::TDlgReorganisieren(QWidget *parent) : TDlgOrvena(QStringLiteral("DlgReorganisieren"), parent)
{
    setWindowTitle(QStringLiteral("Datenbank reorganisieren"));
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    auto newPage = [this](const QString &name, const QString &text) {
        auto *page = new QWidget(PageControl);
        page->setObjectName(name);
        PageControl->addTab(page, text);
        return page;
    };
    Tab_Filme = newPage(QStringLiteral("Tab_Filme"), QStringLiteral("Filme"));
    Tab_Aktionen = newPage(QStringLiteral("Tab_Aktionen"), QStringLiteral("Aktionen"));
    Tab_Vorschau = newPage(QStringLiteral("Tab_Vorschau"), QStringLiteral("Vorschau"));
    Tab_ThumbNails = newPage(QStringLiteral("Tab_ThumbNails"), QStringLiteral("ThumbNails"));
    Tab_Kompression = newPage(QStringLiteral("Tab_Kompression"), QStringLiteral("Kompression"));

    Action_Ausfuehren = NewAction(QStringLiteral("Action_Ausfuehren"), QStringLiteral("Ausführen"), QString(), this);
    Action_Close = NewAction(QStringLiteral("Action_Close"), QStringLiteral("Schließen"), QString(), this);
    Action_AlleFilme = NewAction(QStringLiteral("Action_AlleFilme"), QStringLiteral("Alle"), QString(), this);
    Action_KeineFilme = NewAction(QStringLiteral("Action_KeineFilme"), QStringLiteral("Keine"), QString(), this);

    // Filme
    Lv_Filme = new TOrvenaListView(Tab_Filme);
    Lv_Filme->setObjectName(QStringLiteral("Lv_Filme"));
    // Column 0 carries the tick and, under Qt::UserRole, the film's key. Column 2 holds the
    // picture count as text, which the run reads back to work out its total, so moving a column
    // means changing FillFilms, CheckedFilms and Action_AusfuehrenExecute too.
    FilmModel = new QStandardItemModel(0, 3, this);
    FilmModel->setHorizontalHeaderLabels({QStringLiteral("Film"), QStringLiteral("Bezeichnung"), QStringLiteral("Bilder")});
    Lv_Filme->setModel(FilmModel);
    Lv_Filme->setRootIsDecorated(false);
    Edit_PictureDir = NewEdit(QStringLiteral("Edit_PictureDir"), Tab_Filme);
    Btn_PictureDir = new QToolButton(Tab_Filme);
    Btn_PictureDir->setObjectName(QStringLiteral("Btn_PictureDir"));
    Cb_Volumes = new QComboBox(Tab_Filme);
    Cb_Volumes->setObjectName(QStringLiteral("Cb_Volumes"));
    auto *filmLayout = new QGridLayout(Tab_Filme);
    filmLayout->addWidget(Cb_Volumes, 0, 0, 1, 3);
    filmLayout->addWidget(Lv_Filme, 1, 0, 1, 3);
    auto *filmButtons = new QHBoxLayout;
    filmButtons->addWidget(NewButton(QStringLiteral("Btn_AlleFilme"), Action_AlleFilme, Tab_Filme));
    filmButtons->addWidget(NewButton(QStringLiteral("Btn_KeineFilme"), Action_KeineFilme, Tab_Filme));
    filmButtons->addStretch();
    filmLayout->addLayout(filmButtons, 2, 0, 1, 3);
    filmLayout->addWidget(NewLabel(QStringLiteral("Lbl_PictureDir"), QStringLiteral("Interne Bildkopien"), Tab_Filme), 3, 0);
    filmLayout->addWidget(Edit_PictureDir, 3, 1);
    filmLayout->addWidget(Btn_PictureDir, 3, 2);

    // Aktionen
    auto *actionLayout = new QVBoxLayout(Tab_Aktionen);
    Chk_DoPreview = NewCheck(QStringLiteral("Chk_DoPreview"), QStringLiteral("Vorschaubilder erzeugen"), Tab_Aktionen, actionLayout);
    Chk_DoThumbs = NewCheck(QStringLiteral("Chk_DoThumbs"), QStringLiteral("ThumbNails erzeugen"), Tab_Aktionen, actionLayout);
    Chk_DoEXIF = NewCheck(QStringLiteral("Chk_DoEXIF"), QStringLiteral("EXIF-Daten reimportieren"), Tab_Aktionen, actionLayout);
    Chk_DoFileSize = NewCheck(QStringLiteral("Chk_DoFileSize"), QStringLiteral("Dateigrößen von Bildern aktualisieren"),
                              Tab_Aktionen, actionLayout);
    Chk_DoCrc32 = NewCheck(QStringLiteral("Chk_DoCrc32"), QStringLiteral("Checksummen von Bildern aktualisieren"),
                           Tab_Aktionen, actionLayout);
    Chk_DoIPTC = NewCheck(QStringLiteral("Chk_DoIPTC"), QStringLiteral("IPTC-Daten reimportieren"), Tab_Aktionen, actionLayout);
    actionLayout->addStretch();

    // Vorschau
    auto *previewLayout = new QVBoxLayout(Tab_Vorschau);
    Edit_PreviewDir = NewEdit(QStringLiteral("Edit_PreviewDir"), Tab_Vorschau);
    Btn_PreviewDir = new QToolButton(Tab_Vorschau);
    Btn_PreviewDir->setObjectName(QStringLiteral("Btn_PreviewDir"));
    auto *previewDir = new QHBoxLayout;
    previewDir->addWidget(NewLabel(QStringLiteral("Lbl_PreviewDir"), QStringLiteral("Verzeichnis"), Tab_Vorschau));
    previewDir->addWidget(Edit_PreviewDir);
    previewDir->addWidget(Btn_PreviewDir);
    previewLayout->addLayout(previewDir);
    Cb_PreviewAntiAliasing = NewAntiAliasingCombo(QStringLiteral("Cb_PreviewAntiAliasing"), Tab_Vorschau);
    previewLayout->addWidget(NewLabel(QStringLiteral("Lbl_PreviewAntiAliasing"), QStringLiteral("Kantenglättung"), Tab_Vorschau));
    previewLayout->addWidget(Cb_PreviewAntiAliasing);
    Tb_PreviewWidth = NewBar(QStringLiteral("Tb_PreviewWidth"), 100, 800, 50, Tab_Vorschau, previewLayout,
                             QStringLiteral("Breite in Pixel"));
    Tb_PreviewHeight = NewBar(QStringLiteral("Tb_PreviewHeight"), 100, 800, 50, Tab_Vorschau, previewLayout,
                              QStringLiteral("Höhe in Pixel"));
    previewLayout->addStretch();

    // ThumbNails
    auto *thumbLayout = new QVBoxLayout(Tab_ThumbNails);
    Edit_ThumbDir = NewEdit(QStringLiteral("Edit_ThumbDir"), Tab_ThumbNails);
    Btn_ThumbDir = new QToolButton(Tab_ThumbNails);
    Btn_ThumbDir->setObjectName(QStringLiteral("Btn_ThumbDir"));
    auto *thumbDir = new QHBoxLayout;
    thumbDir->addWidget(NewLabel(QStringLiteral("Lbl_ThumbDir"), QStringLiteral("Verzeichnis"), Tab_ThumbNails));
    thumbDir->addWidget(Edit_ThumbDir);
    thumbDir->addWidget(Btn_ThumbDir);
    thumbLayout->addLayout(thumbDir);
    Cb_ThumbAntiAliasing = NewAntiAliasingCombo(QStringLiteral("Cb_ThumbAntiAliasing"), Tab_ThumbNails);
    thumbLayout->addWidget(NewLabel(QStringLiteral("Lbl_ThumbAntiAliasing"), QStringLiteral("Kantenglättung"), Tab_ThumbNails));
    thumbLayout->addWidget(Cb_ThumbAntiAliasing);
    // The range is a whole number of steps, 80 + 13 * 40 = 600, so the snapping in NewBar can
    // still reach the maximum.
    Tb_ThumbSize = NewBar(QStringLiteral("Tb_ThumbSize"), 80, 600, 40, Tab_ThumbNails, thumbLayout,
                          QStringLiteral("Größe in Pixel"));
    thumbLayout->addStretch();

    // Kompression
    auto *compressionLayout = new QVBoxLayout(Tab_Kompression);
    auto *scale = new QHBoxLayout;
    scale->addWidget(NewLabel(QStringLiteral("Lbl_MaxQuality"), QStringLiteral("Maximale Qualität >"), Tab_Kompression));
    scale->addWidget(NewLabel(QStringLiteral("Lbl_Optimal"), QStringLiteral("Optimal >"), Tab_Kompression));
    scale->addWidget(NewLabel(QStringLiteral("Lbl_StrongLoss"), QStringLiteral("Starke Verluste >"), Tab_Kompression));
    scale->addWidget(NewLabel(QStringLiteral("Lbl_MaxCompression"), QStringLiteral("Maximale Kompression >"), Tab_Kompression));
    compressionLayout->addLayout(scale);
    Tb_PicCompression = NewBar(QStringLiteral("Tb_PicCompression"), 20, 90, 10, Tab_Kompression, compressionLayout,
                               QStringLiteral("Bild"));
    Tb_PrvCompression = NewBar(QStringLiteral("Tb_PrvCompression"), 20, 90, 10, Tab_Kompression, compressionLayout,
                               QStringLiteral("Vorschau"));
    Tb_ThbCompression = NewBar(QStringLiteral("Tb_ThbCompression"), 20, 90, 10, Tab_Kompression, compressionLayout,
                               QStringLiteral("ThumbNail"));
    compressionLayout->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(NewButton(QStringLiteral("Btn_Ausfuehren"), Action_Ausfuehren, this));
    buttons->addWidget(NewButton(QStringLiteral("Btn_Close"), Action_Close, this));
    layout->addLayout(buttons);
    resize(560, 460);

    connect(Action_Ausfuehren, &QAction::triggered, this, [this] { Action_AusfuehrenExecute(); });
    connect(Action_Close, &QAction::triggered, this, &QDialog::reject);
    // Affects the films now listed, which are those of the chosen volume. The lambda is local, so
    // both connections take a copy; it captures just the dialog pointer and stays valid after the
    // constructor returns.
    auto tickAll = [this](bool ticked) {
        for (int row = 0; row < FilmModel->rowCount(); ++row)
            FilmModel->item(row, 0)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    };
    connect(Action_AlleFilme, &QAction::triggered, this, [tickAll] { tickAll(true); });
    connect(Action_KeineFilme, &QAction::triggered, this, [tickAll] { tickAll(false); });
    connect(Chk_DoPreview, &QCheckBox::toggled, this, [this] { UpdateTabs(); });
    connect(Chk_DoThumbs, &QCheckBox::toggled, this, [this] { UpdateTabs(); });
    // activated is sent for a choice by the user, not for changes made in code. Filling the combo
    // in Prepare therefore does not reload the films, and Prepare has to call FillFilms itself.
    connect(Cb_Volumes, &QComboBox::activated, this, [this] { FillFilms(); });
    // The inner lambda captures edit and key by value, since it runs long after the parameters are
    // gone. An empty path from GetInternalVolumePath leaves the folder field as it was.
    auto pickVolume = [this](QToolButton *button, QLineEdit *edit, const QString &key) {
        connect(button, &QToolButton::clicked, this, [edit, key] {
            QString path;
            GetInternalVolumePath(key, path);
            if (!path.isEmpty())
                edit->setText(path);
        });
    };
    // Without a caption the buttons were empty squares beside the folders.
    for (QToolButton *button : {Btn_PictureDir, Btn_PreviewDir, Btn_ThumbDir})
        button->setText(GetLangText(kReorgSetUpFolderText));
    pickVolume(Btn_PictureDir, Edit_PictureDir, InternalPictureVolumeKey);
    pickVolume(Btn_PreviewDir, Edit_PreviewDir, InternalPreviewVolumeKey);
    pickVolume(Btn_ThumbDir, Edit_ThumbDir, InternalThumbVolumeKey);
}

TDlgReorganisieren::~TDlgReorganisieren() = default;

// Adds a row of label, slider and value display to the given layout. The name must start with a
// three-character prefix, which mid(3) cuts off: "Tb_PreviewWidth" gives the labels
// "Lbl_PreviewWidth" and "Lbl_PreviewWidthValue_". The distance from minimum to maximum should be
// a multiple of step, otherwise the maximum cannot be selected.
QSlider *TDlgReorganisieren::NewBar(const QString &name, int minimum, int maximum, int step, QWidget *parent,
                                    QLayout *layout, const QString &label)
{
    auto *row = new QHBoxLayout;
    row->addWidget(NewLabel(QStringLiteral("Lbl_") + name.mid(3), label, parent));
    auto *bar = new QSlider(Qt::Horizontal, parent);
    bar->setObjectName(name);
    bar->setRange(minimum, maximum);
    bar->setSingleStep(step);
    bar->setPageStep(step);
    bar->setTickInterval(step);
    bar->setTickPosition(QSlider::TicksBelow);
    row->addWidget(bar, 1);
    // The position beside the bar; a data label, so the translation leaves it alone.
    QLabel *value = NewLabel(QStringLiteral("Lbl_") + name.mid(3) + QStringLiteral("Value_"), QString(), parent);
    value->setMinimumWidth(32);
    row->addWidget(value);
    // Dragging can stop at any pixel position, whatever the single and page steps are, so the
    // handler rounds the value itself. With minimum 100 and step 50, position 230 gives 100 + (130
    // / 50) * 50 = 200.
    connect(bar, &QSlider::valueChanged, value, [value, step, minimum, bar](int position) {
        // The bar moves in whole steps from its minimum.
        const int snapped = minimum + ((position - minimum) / step) * step;
        // setValue sends valueChanged again and so re-enters this handler with the snapped value.
        // There snapped equals position, which ends the recursion after one extra round.
        if (snapped != position)
            bar->setValue(snapped);
        value->setText(QString::number(snapped));
    });
    // QLayout has no addLayout, hence the cast. It is unchecked, so callers must pass a box
    // layout; a grid layout here would be undefined behaviour.
    static_cast<QBoxLayout *>(layout)->addLayout(row);
    return bar;
}

// A hidden tab keeps its index, its widgets and their values. StoreSettings still saves the
// sliders of a hidden page, and CheckFolder still reads its folder.
void TDlgReorganisieren::UpdateTabs()
{
    PageControl->setTabVisible(PageControl->indexOf(Tab_Vorschau), Chk_DoPreview->isChecked());
    PageControl->setTabVisible(PageControl->indexOf(Tab_ThumbNails), Chk_DoThumbs->isChecked());
}

void TDlgReorganisieren::Prepare()
{
    ZDataBase &database = ReorganisedDatabase();
    ZCustomising &settings = Settings();
    // Integer division rounds down to the tens the bar can show: 75 / 10 * 10 gives 70. The slider
    // itself limits values outside 20 to 90.
    Tb_PicCompression->setValue(settings.GetInteger(10002) / 10 * 10);
    Tb_PrvCompression->setValue(settings.GetInteger(10003) / 10 * 10);
    Tb_ThbCompression->setValue(settings.GetInteger(10004) / 10 * 10);
    // The box sizes are passed unrounded and rely on the snapping in NewBar: a stored width of 320
    // shows as 300, and 300 is what the next run saves.
    Tb_PreviewWidth->setValue(settings.GetInteger(10013));
    Tb_PreviewHeight->setValue(settings.GetInteger(10014));
    Tb_ThumbSize->setValue(settings.GetInteger(10008));
    // An index outside the list would leave the combo without a selection, and StoreSettings would
    // then save -1. With the limit, a stored 7 selects entry 2 and a stored -1 selects entry 0.
    Cb_PreviewAntiAliasing->setCurrentIndex(qBound(0, settings.GetInteger(10009), 2));
    Cb_ThumbAntiAliasing->setCurrentIndex(qBound(0, settings.GetInteger(10010), 2));
    Edit_PictureDir->setText(database.GetPicturesDir());
    Edit_PreviewDir->setText(database.GetPreviewsDir());
    Edit_ThumbDir->setText(database.GetThumbnailsDir());

    Cb_Volumes->clear();
    // The empty key marks the entry for all volumes; FillFilms tests for it to pick its query.
    Cb_Volumes->addItem(GetLangText(kAllVolumesText), QString());
    // Volumes marked hidden are not offered here, but their films still appear under the first
    // entry, whose query does not look at the volume.
    const std::unique_ptr<ZResultSet> volumes =
        database.GetTable(columndata::tVolumes)->SelectWhere(QStringLiteral("hidden = '0' order by caption"), true);
    while (volumes->Next())
        Cb_Volumes->addItem(volumes->Current()->FieldByID(1)->AsString(), volumes->Current()->Ukey());
    Cb_Volumes->setCurrentIndex(0);
    FillFilms();

    // One picture row with another pixfile value, or one empty store folder, is enough to force
    // the run.
    FForced = database.GetTable(columndata::tBilder)->CountWhere(QStringLiteral("pixfile <> '0,0,0,0'")) > 0
              || database.GetPicturesDir().isEmpty() || database.GetPreviewsDir().isEmpty()
              || database.GetThumbnailsDir().isEmpty();
    // FillFilms has just ticked every film, and with the list, the volume combo and both tick
    // actions disabled that selection stays complete. Tab_Filme itself is not disabled because the
    // picture folder is edited on it, and an empty folder may be the very reason for the forced
    // run.
    if (FForced) {
        // The element type is spelled out because the three pointers have different classes, from
        // which no common list type can be deduced.
        for (QWidget *control : std::initializer_list<QWidget *>{Lv_Filme, Cb_Volumes, Tab_Aktionen})
            control->setEnabled(false);
        Action_AlleFilme->setEnabled(false);
        Action_KeineFilme->setEnabled(false);
        Chk_DoPreview->setChecked(true);
        Chk_DoThumbs->setChecked(true);
        Chk_DoFileSize->setChecked(true);
        // These three follow their settings flags even in a forced run, while preview, thumbnails
        // and file size are ticked regardless.
        Chk_DoEXIF->setChecked(settings.GetBool1Flag(kExifFlag));
        Chk_DoIPTC->setChecked(settings.GetBool1Flag(kIptcFlag));
        Chk_DoCrc32->setChecked(settings.GetBool1Flag(kCrcFlag));
    }
    // Applies in both modes. Without its flag a box is greyed out, and as new boxes start
    // unticked, that action stays off for the run.
    Chk_DoEXIF->setEnabled(settings.GetBool1Flag(kExifFlag));
    Chk_DoIPTC->setEnabled(settings.GetBool1Flag(kIptcFlag));
    Chk_DoCrc32->setEnabled(settings.GetBool1Flag(kCrcFlag));
    // Needed although toggled is connected to UpdateTabs: setChecked sends no signal when the
    // state stays the same. Outside forced mode both boxes are still unticked from the start, and
    // this call is what hides their tabs.
    UpdateTabs();
}

// Rebuilds the list from the database, so ticks the user removed are lost when another volume is
// chosen.
void TDlgReorganisieren::FillFilms()
{
    ZDataBase &database = ReorganisedDatabase();
    // removeRows keeps the column headings, which clear() would drop.
    FilmModel->removeRows(0, FilmModel->rowCount());
    const QString volume = Cb_Volumes->currentData().toString();
    // Without a volume, all films except the row with the key '-' are read. With one, its key is
    // bound to the placeholder rather than pasted into the condition, so quotes in it do no harm.
    const std::unique_ptr<ZResultSet> films =
        volume.isEmpty() ? database.GetTable(columndata::tFilme)->SelectWhere(QStringLiteral("ukey <> '-' order by nummer"), true)
                         : database.GetTable(columndata::tFilme)
                               ->SelectWhere(QStringLiteral("volume = ? order by nummer"), true, {volume});
    while (films->Next()) {
        const ZDataRecord &film = *films->Current();
        // Pads to at least four digits: 7 becomes 0007, while 12345 stays whole.
        auto *number = new QStandardItem(QString::asprintf("%.4d", film.FieldByID(ZFilm::FieldNummer)->AsInteger()));
        number->setEditable(false);
        number->setCheckable(true);
        number->setCheckState(Qt::Checked);
        // CheckedFilms returns this key, so the run does not depend on the number shown in the
        // cell.
        number->setData(film.Ukey(), Qt::UserRole);
        QStandardItem *count = NewCell(QString::number(film.FieldByID(ZFilm::FieldBilder)->AsInteger()));
        count->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        FilmModel->appendRow({number, NewCell(film.FieldByID(1)->AsString()), count});
    }
    for (int column = 0; column < FilmModel->columnCount(); ++column)
        Lv_Filme->resizeColumnToContents(column);
}

// Returns the keys in list order. Films outside the chosen volume are not in the model and so
// cannot be part of the run.
QStringList TDlgReorganisieren::CheckedFilms() const
{
    QStringList keys;
    for (int row = 0; row < FilmModel->rowCount(); ++row) {
        if (FilmModel->item(row, 0)->checkState() == Qt::Checked)
            keys.append(FilmModel->item(row, 0)->data(Qt::UserRole).toString());
    }
    return keys;
}

// Writes the normalised path to folder even when it returns false, so the caller may use it only
// after true. On failure it brings the page to the front and puts the cursor in the field.
bool TDlgReorganisieren::CheckFolder(QLineEdit *edit, QWidget *page, QString &folder)
{
    folder = WithSeparator(edit->text());
    // The length test rejects an empty field and a bare "/", which would pass isDir as an existing
    // directory. "/a" becomes "/a/" with three characters and goes on to the directory check.
    if (folder.size() > 2 && QFileInfo(folder).isDir())
        return true;
    ShowLangError(kFolderMissingText);
    // The page may be hidden because its action is not ticked; it must be visible before it can be
    // shown with the faulty field.
    PageControl->setTabVisible(PageControl->indexOf(page), true);
    PageControl->setCurrentWidget(page);
    edit->setFocus();
    return false;
}

// Writes the controls into the settings in memory first and then saves them as a whole, which is
// why a failed save has something to undo.
bool TDlgReorganisieren::StoreSettings()
{
    ZCustomising &settings = Settings();
    // A run whose settings could not be saved does not start; memory keeps what is stored.
    const ZCustomising before = settings;
    settings.SetInteger(10002, Tb_PicCompression->value());
    settings.SetInteger(10009, Cb_PreviewAntiAliasing->currentIndex());
    settings.SetInteger(10003, Tb_PrvCompression->value());
    settings.SetInteger(10013, Tb_PreviewWidth->value());
    settings.SetInteger(10014, Tb_PreviewHeight->value());
    settings.SetInteger(10010, Cb_ThumbAntiAliasing->currentIndex());
    settings.SetInteger(10004, Tb_ThbCompression->value());
    // The one slider feeds both settings; Prepare reads back 10008.
    settings.SetInteger(10007, Tb_ThumbSize->value());
    settings.SetInteger(10008, Tb_ThumbSize->value());
    settings.SetString(30000, ProgVersion.Text);
    QString error;
    if (settings.SaveCustomising(error))
        return true;
    // settings is a reference, so this assignment restores the shared Customising object and not a
    // local copy.
    settings = before;
    constexpr int kSettingsNotSavedText = 9263;
    ShowLangLibraryError(kSettingsNotSavedText, error);
    return false;
}

// Runs in a fixed order: question, release of the views, folder check, saving, run. A refusal or
// failure in the steps before the run returns early and leaves the dialog open for another try.
void TDlgReorganisieren::Action_AusfuehrenExecute()
{
    if (AskYesNoLang(kRunQuestionText) != mrYes)
        return;
    // The callback is optional, and calling an empty std::function would throw.
    if (ClearViews)
        ClearViews();
    // Lets events that ClearViews has queued, such as repaints, be handled before the run starts.
    QApplication::processEvents();
    ZReorgFolders folders;
    // All three folders must exist, even when previews or thumbnails are not ticked. The checks
    // stop at the first bad one, so the user gets one message at a time.
    if (!CheckFolder(Edit_PictureDir, Tab_Filme, folders.Pictures) || !CheckFolder(Edit_PreviewDir, Tab_Vorschau, folders.Previews)
        || !CheckFolder(Edit_ThumbDir, Tab_ThumbNails, folders.Thumbnails))
        return;
    if (!StoreSettings())
        return;
    ZReorgActions actions;
    actions.Preview = Chk_DoPreview->isChecked();
    actions.Thumbs = Chk_DoThumbs->isChecked();
    actions.Exif = Chk_DoEXIF->isChecked();
    actions.Iptc = Chk_DoIPTC->isChecked();
    actions.FileSize = Chk_DoFileSize->isChecked();
    actions.Crc32 = Chk_DoCrc32->isChecked();
    // This value has no control in the dialog and comes straight from the settings.
    actions.CrcKilobytes = Settings().GetInteger(10012);
    const QStringList films = CheckedFilms();
    // Progress is counted in pictures, not films: two ticked films with 36 and 24 pictures give a
    // total of 60.
    int total = 0;
    for (int row = 0; row < FilmModel->rowCount(); ++row) {
        if (FilmModel->item(row, 0)->checkState() == Qt::Checked)
            total += FilmModel->item(row, 2)->text().toInt();
    }
    ShowBatchProgress(windowTitle(), total);
    StartBatchEstimate();
    ZBatchHost host;
    ZReorgResult result;
    // The batch window must also go when the run throws, otherwise it would stay open; the
    // exception then travels on to the caller.
    try {
        result = RunReorganisation(ReorganisedDatabase(), films, actions, folders, host);
    } catch (...) {
        CloseBatchProgress();
        throw;
    }
    CloseBatchProgress();
    // Comes before the test of the outcome, so pictures that could not be repaired are reported
    // even when the run did not complete.
    if (!result.Unrepaired.isEmpty())
        ShowWarningMessage(FormatLangText(kUnrepairedText, {result.Unrepaired.join(QLatin1Char('\n'))}));
    if (result.Outcome != ZReorgOutcome::Completed)
        return;
    // Nothing sets this back. Once one run has completed, Completed stays true even if a later run
    // in the same dialog is cancelled.
    FCompleted = true;
    // A forced run has then done what the dialog was opened for. Otherwise the dialog stays open
    // so that further films or actions can follow.
    if (FForced)
        accept();
}

bool ExecuteReorganisation(const std::function<void()> &clearViews)
{
    ZDataBase &database = ReorganisedDatabase();
    // Stays set during the whole dialog, not just during a run, and is cleared on both the normal
    // and the exception path. A new early return between here and the end would have to clear it
    // too.
    database.SetForceUpdate(true);
    bool completed = false;
    try {
        QPointer<TDlgReorganisieren> dialog = TDlgOrvena::create<TDlgReorganisieren>(ActiveOwnerForm());
        dialog->ClearViews = clearViews;
        dialog->Prepare();
        dialog->exec();
        // The pointer is null if the owner destroyed the dialog during exec; completed then stays
        // false.
        if (dialog)
            completed = dialog->Completed();
        delete dialog.data();
    } catch (...) {
        database.SetForceUpdate(false);
        throw;
    }
    database.SetForceUpdate(false);
    return completed;
}
