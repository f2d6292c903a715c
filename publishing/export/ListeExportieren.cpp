#include "export/ListeExportieren.h"

#include "framework/NamedWidgets.h"
#include "ActionButtons.h"
#include "DirectoryBrowser.h"
#include "Fortschrittanzeige.h"
#include "GloVar.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "ObjectTypes.h"
#include "PictureView.h"
#include "Prompter.h"
#include "ShippedTemplates.h"
#include "Tools.h"
#include "WaitCursor.h"
#include "database/CustomisingLoad.h"
#include "database/DataBase.h"
#include "entities/Bild.h"
#include "entities/ExportDef.h"
#include "export/ExportDefinition.h"
#include "export/ExportHeader.h"
#include "export/ExportNames.h"
#include "export/ExportRun.h"
#include "export/ExportShowPicture.h"
#include "export/ExportTable.h"
#include "export/ListeExportierenProgress.h"
#include "imaging/Bitmap.h"
#include "records/TableNumbers.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

using columndata::tBilder;
using columndata::tExportdefs;
using columndata::tExportdefentries;

namespace {

constexpr int kHeaderText = 144;
constexpr int kTableText = 145;
constexpr int kTableCaptionText = 146;
constexpr int kSaveQuestionText = 148;
constexpr int kSaveEditedText = 149;
constexpr int kSaveNewText = 150;
constexpr int kFolderText = 151;
constexpr int kPreviewFolderText = 152;
constexpr int kDeleteExportedText = 164;
constexpr int kTransparencyText = 165;
constexpr int kExportDoneText = 9052;
constexpr int kExportDoneWithPreviewsText = 9053;
constexpr int kExportEndedEarlyText = 9054;
constexpr int kFormatCopyAndPreviewText = 272;
constexpr int kFormatCopyText = 271;
constexpr int kFormatPreviewText = 274;
constexpr int kFormatText = 273;
const QString kDefinitionCode = QStringLiteral("1005");

// A row of the list: it owns its entry.
class ZExportRow : public QTreeWidgetItem
{
public:
    explicit ZExportRow(std::unique_ptr<ZExportDefEntry> entry) : Entry(std::move(entry)) {}
    std::unique_ptr<ZExportDefEntry> Entry;
};

ZExportRow *RowOf(QTreeWidgetItem *item)
{
    return static_cast<ZExportRow *>(item);
}

QString TypeOf(const ZExportDefEntry &entry)
{
    return entry.FieldByID(ZExportDefEntry::FieldTyp)->AsString();
}

std::unique_ptr<ZBild> PictureOf(const ZExportDefEntry &entry)
{
    if (!DataBase || TypeOf(entry) != kExportPictureEntry)
        return nullptr;
    std::unique_ptr<ZDataRecord> record =
        DataBase->GetTable(tBilder)->FindByUkey(entry.FieldByID(ZExportDefEntry::FieldBild)->AsString());
    if (!dynamic_cast<ZBild *>(record.get()))
        return nullptr;
    return std::unique_ptr<ZBild>(static_cast<ZBild *>(record.release()));
}

QComboBox *NewCombo(QWidget *parent, const char *name, const QStringList &items)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->addItems(items);
    return combo;
}

QComboBox *NewColorCombo(QWidget *parent, const char *name)
{
    const struct
    {
        const char *text;
        QRgb rgb;
    } colors[] = {{"Weiß", qRgb(255, 255, 255)}, {"Schwarz", qRgb(0, 0, 0)},     {"Grau", qRgb(128, 128, 128)},
                  {"Silber", qRgb(192, 192, 192)}, {"Rot", qRgb(255, 0, 0)},     {"Grün", qRgb(0, 128, 0)},
                  {"Blau", qRgb(0, 0, 255)},       {"Gelb", qRgb(255, 255, 0)}};
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    for (const auto &c : colors) {
        QPixmap swatch(12, 12);
        swatch.fill(QColor(c.rgb));
        combo->addItem(QIcon(swatch), QString::fromUtf8(c.text), QColor(c.rgb));
    }
    return combo;
}

void SelectColor(QComboBox *combo, const QColor &color)
{
    int index = combo->findData(color);
    if (index < 0) {
        QPixmap swatch(12, 12);
        swatch.fill(color);
        combo->addItem(QIcon(swatch), color.name(), color);
        index = combo->count() - 1;
    }
    combo->setCurrentIndex(index);
}

QWidget *WithButton(QWidget *parent, QWidget *field, QWidget *button)
{
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(field, 1);
    row->addWidget(button);
    return box;
}

QToolButton *NewFileButton(QWidget *parent, const char *name)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(QStringLiteral("..."));
    return button;
}

// A folder is chosen with its button and opened by a click: the label shows it as a link, not
// in a frame that looks like a field to type into.
QLabel *NewFolderLabel(QWidget *parent, const char *name)
{
    QLabel *label = NewFormLabel(parent, name, QString());
    label->setTextFormat(Qt::PlainText);
    label->setFrameShape(QFrame::NoFrame);
    label->setFocusPolicy(Qt::NoFocus);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setCursor(Qt::PointingHandCursor);
    label->setToolTip(QString::fromUtf8("Der Ordner wird mit „Ordner...“ gewählt; ein Klick hier öffnet ihn."));
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, colours.color(QPalette::Link));
    label->setPalette(colours);
    return label;
}

const QStringList kResizeItems{QString::fromUtf8("Größe nicht begrenzen"), QStringLiteral("Maximalwerte"),
                               QStringLiteral("Lange Seite"), QStringLiteral("Kurze Seite")};
const QStringList kAntiAliasItems{QStringLiteral("Ohne"), QStringLiteral("Schnell"), QStringLiteral("Hochwertig")};

} // namespace

TDlgListeExportieren::TDlgListeExportieren(std::unique_ptr<ZExportDef> definition, QWidget *parent)
    : TDlgOrvena(QStringLiteral("DlgListeExportieren"), parent), FExportDef(std::move(definition))
{
    setWindowTitle(QStringLiteral("Exportieren"));
    resize(820, 600);
    auto *layout = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(PageControl, 1);
    BuildPictures();
    BuildMainPage();
    BuildWaterMarkPage();
    BuildPreviewPage();

    Action_Export = NewDialogAction(this, "Action_Export", QStringLiteral("Exportieren"));
    Action_HTMLOnly = NewDialogAction(this, "Action_HTMLOnly", QStringLiteral("Nur HTML erzeugen"));
    Action_SaveExportDef =
        NewDialogAction(this, "Action_SaveExportDef", QStringLiteral("Export speichern"), {QKeySequence(QStringLiteral("Ctrl+S"))});
    Action_Close = NewDialogAction(this, "Action_Close", QString::fromUtf8("Schließen"), CancelKeys());
    layout->addLayout(NewActionButtonRow(this, {Action_Export, Action_HTMLOnly, Action_SaveExportDef, Action_Close}));
    FShowPicture = TDlgOrvena::create<TDlgExportShowPicture>(this);
    Connect();
}

TDlgListeExportieren::~TDlgListeExportieren()
{
    // The rows free their entries; the definition goes with the dialog.
    if (Files)
        Files->clear();
}

void TDlgListeExportieren::BuildPictures()
{
    Sheet_Bilder = NewTabPage(PageControl, "Sheet_Bilder", QStringLiteral("Bilder"));
    auto *layout = new QVBoxLayout(Sheet_Bilder);
    auto *bar = new QToolBar(Sheet_Bilder);
    bar->setObjectName(QStringLiteral("ToolBar_Bilder"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto action = [&](QAction *&target, const char *name, const QString &text) {
        target = NewDialogAction(this, name, text);
        bar->addAction(target);
    };
    action(Action_BildAnzeige, "Action_BildAnzeige", QStringLiteral("Anzeige"));
    action(Action_Aufwaerts, "Action_Aufwaerts", QString::fromUtf8("Aufwärts"));
    action(Action_Abwaerts, "Action_Abwaerts", QString::fromUtf8("Abwärts"));
    action(Action_InsertHeader, "Action_InsertHeader", QString::fromUtf8("Überschrift"));
    action(Action_InsertTable, "Action_InsertTable", QStringLiteral("Tabelle"));
    action(Action_EditEntry, "Action_EditEntry", QStringLiteral("Bearbeiten"));
    action(Action_Entfernen, "Action_Entfernen", QStringLiteral("Entfernen"));
    layout->addWidget(bar);
    Files = new QTreeWidget(Sheet_Bilder);
    Files->setObjectName(QStringLiteral("Files"));
    Files->setRootIsDecorated(false);
    Files->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Files->setHeaderLabels({QStringLiteral("Position"), QStringLiteral("Bild"), QStringLiteral("Bezeichnung")});
    Files->header()->setStretchLastSection(true);
    Files->setColumnWidth(0, 80);
    Files->setColumnWidth(1, 120);
    layout->addWidget(Files, 1);
}

void TDlgListeExportieren::BuildMainPage()
{
    Sheet_Bild = NewTabPage(PageControl, "Sheet_Bild", QStringLiteral("Bild"));
    auto *outer = new QVBoxLayout(Sheet_Bild);
    PageControl_Bild = new QTabWidget(Sheet_Bild);
    PageControl_Bild->setObjectName(QStringLiteral("PageControl_Bild"));
    outer->addWidget(PageControl_Bild);

    Sheet_Ausgabe = NewTabPage(PageControl_Bild, "Sheet_Ausgabe", QStringLiteral("Ausgabe"));
    auto *grid = new QGridLayout(Sheet_Ausgabe);
    QWidget *p = Sheet_Ausgabe;
    Lbl_Ausgabeverzeichnis = NewFolderLabel(p, "Lbl_Ausgabeverzeichnis");
    Btn_Ordner = new QPushButton(QStringLiteral("Ordner..."), p);
    Btn_Ordner->setObjectName(QStringLiteral("Btn_Ordner"));
    Cb_FileName = NewCombo(p, "Cb_FileName", {QStringLiteral("Film - Nummer"), QStringLiteral("Originalname"),
                                              QString::fromUtf8("Interner Schlüssel"), QStringLiteral("Makro")});
    Edit_FileNameMacro = NewNamedEdit(p, "Edit_FileNameMacro", 255);
    Cb_FileNameFormat = NewCombo(p, "Cb_FileNameFormat",
                                 {QStringLiteral("<ohne>"), QStringLiteral("Kleinbuchstaben"), QString::fromUtf8("Großbuchstaben")});
    Lbl_Ausgabeformat = NewFormLabel(p, "Lbl_Ausgabeformat", QString());
    Cb_OutputFormat_ = new QComboBox(p);
    Cb_OutputFormat_->setObjectName(QStringLiteral("Cb_OutputFormat_"));
    // Sorted by their texts, which is the order of their numbers.
    for (int number = 0; number < kExportFormatCount; ++number)
        Cb_OutputFormat_->addItem(QString::fromLatin1(ExportFormatInfo(number).ListText), number);
    Cb_OutputFormat_->model()->sort(0);
    Chk_CopyOrgs = NewNamedCheck(p, "Chk_CopyOrgs", QStringLiteral("Originale kopieren"));
    Chk_DoExposure = NewNamedCheck(p, "Chk_DoExposure", QStringLiteral("Belichtungskorrektur anwenden"));
    Chk_DoClipping = NewNamedCheck(p, "Chk_DoClipping", QStringLiteral("Ausschnitte verwenden"));
    Chk_DoRotation = NewNamedCheck(p, "Chk_DoRotation", QStringLiteral("Drehung anwenden"));
    Chk_DoGrayScale = NewNamedCheck(p, "Chk_DoGrayScale", QStringLiteral("In Graustufen umwandeln"));
    Chk_DoWaterMark = NewNamedCheck(p, "Chk_DoWaterMark", QStringLiteral("Wasserzeichen"));
    Chk_DoPreview = NewNamedCheck(p, "Chk_DoPreview", QStringLiteral("Vorschaubilder erzeugen"));

    int r = 0;
    grid->addWidget(NewFormLabel(p, "Lbl_Ordner", QStringLiteral("Ausgabeordner")), r, 0);
    grid->addWidget(WithButton(p, Lbl_Ausgabeverzeichnis, Btn_Ordner), r++, 1, 1, 3);
    grid->addWidget(NewFormLabel(p, "Lbl_FileName", QStringLiteral("Dateinamen")), r, 0);
    grid->addWidget(Cb_FileName, r, 1);
    grid->addWidget(Edit_FileNameMacro, r, 2);
    grid->addWidget(Cb_FileNameFormat, r++, 3);
    grid->addWidget(Lbl_Ausgabeformat, r, 0);
    grid->addWidget(Cb_OutputFormat_, r++, 1, 1, 3);
    auto *boxes = new QGridLayout;
    boxes->addWidget(Chk_CopyOrgs, 0, 0);
    boxes->addWidget(Chk_DoPreview, 0, 1);
    boxes->addWidget(Chk_DoExposure, 1, 0);
    boxes->addWidget(Chk_DoClipping, 1, 1);
    boxes->addWidget(Chk_DoRotation, 2, 0);
    boxes->addWidget(Chk_DoGrayScale, 2, 1);
    boxes->addWidget(Chk_DoWaterMark, 3, 0);
    grid->addLayout(boxes, r++, 0, 1, 4);
    FMainPass = BuildPassWidgets(grid, r, "");

    Sheet_HTML = NewTabPage(PageControl_Bild, "Sheet_HTML", QStringLiteral("HTML"));
    p = Sheet_HTML;
    auto *form = new QFormLayout(Sheet_HTML);
    Chk_DoHTMLEmbed = NewNamedCheck(p, "Chk_DoHTMLEmbed", QStringLiteral("In HTML-Datei einbetten"));
    Edit_HTMLEmbedFile = NewNamedEdit(p, "Edit_HTMLEmbedFile", 255);
    Btn_HTMLEmbedFile = NewFileButton(p, "Btn_HTMLEmbedFile");
    Edit_HTMLEmbedFrame = NewNamedEdit(p, "Edit_HTMLEmbedFrame", 20);
    Chk_ImgAlt = NewNamedCheck(p, "Chk_ImgAlt", QStringLiteral("Bezeichnung als alt-Attribut"));
    Chk_ImgSize = NewNamedCheck(p, "Chk_ImgSize", QString::fromUtf8("Breite und Höhe angeben"));
    Edit_ImgOptions = NewNamedEdit(p, "Edit_ImgOptions", 200);
    Edit_LinkPrevPicture = NewNamedEdit(p, "Edit_LinkPrevPicture", 200);
    Edit_LinkIndex = NewNamedEdit(p, "Edit_LinkIndex", 200);
    Edit_LinkNextPicture = NewNamedEdit(p, "Edit_LinkNextPicture", 200);
    form->addRow(Chk_DoHTMLEmbed);
    form->addRow(NewFormLabel(p, "Lbl_HTMLEmbedFile", QStringLiteral("Vorlage")), WithButton(p, Edit_HTMLEmbedFile, Btn_HTMLEmbedFile));
    form->addRow(NewFormLabel(p, "Lbl_HTMLEmbedFrame", QStringLiteral("Index-Zielframe")), Edit_HTMLEmbedFrame);
    form->addRow(Chk_ImgAlt);
    form->addRow(Chk_ImgSize);
    form->addRow(NewFormLabel(p, "Lbl_ImgOptions", QStringLiteral("Weitere Attribute")), Edit_ImgOptions);
    form->addRow(NewFormLabel(p, "Lbl_LinkPrevPicture", QStringLiteral("Verweis zurück")), Edit_LinkPrevPicture);
    form->addRow(NewFormLabel(p, "Lbl_LinkIndex", QStringLiteral("Verweis zum Index")), Edit_LinkIndex);
    form->addRow(NewFormLabel(p, "Lbl_LinkNextPicture", QStringLiteral("Verweis weiter")), Edit_LinkNextPicture);
}

void TDlgListeExportieren::BuildWaterMarkPage()
{
    Sheet_Wasserzeichen = NewTabPage(PageControl, "Sheet_Wasserzeichen", QStringLiteral("Wasserzeichen"));
    QWidget *p = Sheet_Wasserzeichen;
    auto *layout = new QHBoxLayout(p);
    auto *left = new QVBoxLayout;
    layout->addLayout(left);
    auto *positions = new QGroupBox(QStringLiteral("Position"), p);
    positions->setObjectName(QStringLiteral("Gb_WaterMarkPos"));
    auto *grid = new QGridLayout(positions);
    for (int n = 1; n <= 9; ++n) {
        Chk_WaterMarkPos[n - 1] = new QCheckBox(positions);
        Chk_WaterMarkPos[n - 1]->setObjectName(QStringLiteral("Chk_WaterMarkPos%1").arg(n));
        grid->addWidget(Chk_WaterMarkPos[n - 1], (n - 1) / 3, (n - 1) % 3);
    }
    left->addWidget(positions);
    Gb_Transparenz = new QGroupBox(p);
    Gb_Transparenz->setObjectName(QStringLiteral("Gb_Transparenz"));
    auto *strength = new QVBoxLayout(Gb_Transparenz);
    Tb_WaterMarkTransparenz = new QSlider(Qt::Horizontal, Gb_Transparenz);
    Tb_WaterMarkTransparenz->setObjectName(QStringLiteral("Tb_WaterMarkTransparenz"));
    Tb_WaterMarkTransparenz->setRange(0, 100);
    strength->addWidget(Tb_WaterMarkTransparenz);
    left->addWidget(Gb_Transparenz);
    left->addWidget(NewFormLabel(p, "Lbl_WaterMarkText", QStringLiteral("Text")));
    Edit_WaterMarkText = NewNamedEdit(p, "Edit_WaterMarkText", 200);
    Btn_WaterMarkMakros = new QToolButton(p);
    Btn_WaterMarkMakros->setObjectName(QStringLiteral("Btn_WaterMarkMakros"));
    Btn_WaterMarkMakros->setText(QStringLiteral("%"));
    Pop_WaterMarkMakros = new QMenu(this);
    Pop_WaterMarkMakros->setObjectName(QStringLiteral("Pop_WaterMarkMakros"));
    const struct
    {
        const char *name, *text, *macro;
    } macros[] = {{"Pop_WaterMarkMakroC", "%c Rechteinhaber", "%c"},
                  {"Pop_WaterMarkMakroJ4", "%J Jahr vierstellig", "%J"},
                  {"Pop_WaterMarkMakroJ2", "%j Jahr zweistellig", "%j"},
                  {"Pop_WaterMarkMakroM", "%m Monat", "%m"},
                  {"Pop_WaterMarkMakroM2", "%M Monat zweistellig", "%M"}};
    for (const auto &m : macros) {
        QAction *item = Pop_WaterMarkMakros->addAction(QString::fromUtf8(m.text));
        item->setObjectName(QString::fromLatin1(m.name));
        const QString macro = QString::fromLatin1(m.macro);
        connect(item, &QAction::triggered, this, [this, macro] {
            Edit_WaterMarkText->insert(macro); // replaces a selection, caret behind
            SetModified();
        });
    }
    Edit_WaterMarkText->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Edit_WaterMarkText, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { Pop_WaterMarkMakros->popup(Edit_WaterMarkText->mapToGlobal(at)); });
    connect(Btn_WaterMarkMakros, &QToolButton::clicked, this, [this] {
        Pop_WaterMarkMakros->popup(Btn_WaterMarkMakros->mapToGlobal(QPoint(0, Btn_WaterMarkMakros->height())));
    });
    left->addWidget(WithButton(p, Edit_WaterMarkText, Btn_WaterMarkMakros));
    Btn_WaterMarkFont = new QPushButton(QStringLiteral("Schrift..."), p);
    Btn_WaterMarkFont->setObjectName(QStringLiteral("Btn_WaterMarkFont"));
    left->addWidget(Btn_WaterMarkFont);
    Chk_WaterMarkFitIn = NewNamedCheck(p, "Chk_WaterMarkFitIn", QStringLiteral("Text einpassen"));
    left->addWidget(Chk_WaterMarkFitIn);
    Btn_WaterMarkPreview = new QPushButton(QStringLiteral("Vorschau"), p);
    Btn_WaterMarkPreview->setObjectName(QStringLiteral("Btn_WaterMarkPreview"));
    left->addWidget(Btn_WaterMarkPreview);
    left->addStretch(1);
    ImagePreview = new ZPictureView(p);
    ImagePreview->setObjectName(QStringLiteral("ImagePreview"));
    ImagePreview->SetBackgroundColor(palette().color(QPalette::Window));
    ImagePreview->setMinimumSize(320, 240);
    layout->addWidget(ImagePreview, 1);
}

ZExportPassWidgets TDlgListeExportieren::BuildPassWidgets(QGridLayout *grid, int row, const char *infix)
{
    // The preview's components carry "Prv" behind their kind: Chk_PrvDoFrame for Chk_DoFrame.
    QWidget *p = grid->parentWidget();
    auto name = [infix](const char *kind, const char *base) {
        return QByteArray(kind) + '_' + infix + base;
    };
    ZExportPassWidgets w;
    w.Frame = NewNamedCheck(p, name("Chk", "DoFrame").constData(), QStringLiteral("Rahmen"));
    w.FrameSize = NewNamedSpin(p, name("Edit", "FrameSize").constData(), 2, 20);
    w.FrameColor = NewColorCombo(p, name("Cb", "FrameColor").constData());
    w.Resizing = NewCombo(p, name("Cb", "Resizing").constData(), kResizeItems);
    w.MaxWidth = NewNamedSpin(p, name("Edit", "Maxbreite").constData(), 10, 9999);
    w.MaxHeight = NewNamedSpin(p, name("Edit", "MaxHoehe").constData(), 10, 9999);
    w.AntiAliasing = NewCombo(p, name("Cb", "AntiAliasing").constData(), kAntiAliasItems);
    w.Compression = NewNamedSpin(p, name("Edit", "Compression").constData(), 1, 100);
    grid->addWidget(w.Frame, row, 0);
    grid->addWidget(w.FrameSize, row, 1);
    grid->addWidget(w.FrameColor, row++, 2);
    grid->addWidget(NewFormLabel(p, name("Lbl", "Resizing").constData(), QString::fromUtf8("Größe")), row, 0);
    grid->addWidget(w.Resizing, row, 1);
    grid->addWidget(w.AntiAliasing, row++, 2);
    grid->addWidget(NewFormLabel(p, name("Lbl", "Maxbreite").constData(), QStringLiteral("Maximale Breite")), row, 0);
    grid->addWidget(w.MaxWidth, row, 1);
    grid->addWidget(NewFormLabel(p, name("Lbl", "MaxHoehe").constData(), QString::fromUtf8("Maximale Höhe")), row, 2);
    grid->addWidget(w.MaxHeight, row++, 3);
    grid->addWidget(NewFormLabel(p, name("Lbl", "Compression").constData(), QStringLiteral("JPEG-Kompression")), row, 0);
    grid->addWidget(w.Compression, row++, 1);
    grid->setRowStretch(row, 1);
    return w;
}

void TDlgListeExportieren::BuildPreviewPage()
{
    Sheet_Vorschaubild = NewTabPage(PageControl, "Sheet_Vorschaubild", QStringLiteral("Vorschaubild"));
    auto *outer = new QVBoxLayout(Sheet_Vorschaubild);
    PageControl_Vorschau = new QTabWidget(Sheet_Vorschaubild);
    PageControl_Vorschau->setObjectName(QStringLiteral("PageControl_Vorschau"));
    outer->addWidget(PageControl_Vorschau);

    Sheet_PrvAusgabe = NewTabPage(PageControl_Vorschau, "Sheet_PrvAusgabe", QStringLiteral("Ausgabe"));
    QWidget *p = Sheet_PrvAusgabe;
    auto *grid = new QGridLayout(p);
    Lbl_PrvAusgabeverzeichnis = NewFolderLabel(p, "Lbl_PrvAusgabeverzeichnis");
    Btn_PrvOrdner = new QPushButton(QStringLiteral("Ordner..."), p);
    Btn_PrvOrdner->setObjectName(QStringLiteral("Btn_PrvOrdner"));
    Edit_Prefix = NewNamedEdit(p, "Edit_Prefix", 20);
    Edit_Suffix = NewNamedEdit(p, "Edit_Suffix", 20);
    int r = 0;
    grid->addWidget(NewFormLabel(p, "Lbl_PrvOrdner", QStringLiteral("Ausgabeordner")), r, 0);
    grid->addWidget(WithButton(p, Lbl_PrvAusgabeverzeichnis, Btn_PrvOrdner), r++, 1, 1, 3);
    grid->addWidget(NewFormLabel(p, "Lbl_Prefix", QString::fromUtf8("Präfix")), r, 0);
    grid->addWidget(Edit_Prefix, r, 1);
    grid->addWidget(NewFormLabel(p, "Lbl_Suffix", QStringLiteral("Suffix")), r, 2);
    grid->addWidget(Edit_Suffix, r++, 3);
    FPreviewPass = BuildPassWidgets(grid, r, "Prv");

    Sheet_PrvHTML = NewTabPage(PageControl_Vorschau, "Sheet_PrvHTML", QStringLiteral("HTML"));
    p = Sheet_PrvHTML;
    auto *form = new QFormLayout(p);
    Chk_DoHTMLIndex = NewNamedCheck(p, "Chk_DoHTMLIndex", QStringLiteral("I&ndexdatei erzeugen"));
    Edit_HTMLIndexFile = NewNamedEdit(p, "Edit_HTMLIndexFile", 255);
    Btn_HTMLIndexFile = NewFileButton(p, "Btn_HTMLIndexFile");
    Edit_HTMLIndexOutFile = NewNamedEdit(p, "Edit_HTMLIndexOutFile", 50);
    Edit_HTMLIndexFrame = NewNamedEdit(p, "Edit_HTMLIndexFrame", 20);
    Chk_PreviewImgAlt = NewNamedCheck(p, "Chk_PreviewImgAlt", QStringLiteral("Bezeichnung als alt-Attribut"));
    Chk_PreviewImgSize = NewNamedCheck(p, "Chk_PreviewImgSize", QString::fromUtf8("Breite und Höhe angeben"));
    Edit_PreviewImgOptions = NewNamedEdit(p, "Edit_PreviewImgOptions", 200);
    Edit_PreviewTableOptions = NewNamedEdit(p, "Edit_PreviewTableOptions", 200);
    Edit_PreviewTableRowOptions = NewNamedEdit(p, "Edit_PreviewTableRowOptions", 200);
    Edit_PreviewTableColOptions = NewNamedEdit(p, "Edit_PreviewTableColOptions", 200);
    Chk_DoHTMLOverview = NewNamedCheck(p, "Chk_DoHTMLOverview", QString::fromUtf8("Ü&bersichtsindex erzeugen"));
    Edit_HTMLOverviewFile = NewNamedEdit(p, "Edit_HTMLOverviewFile", 200);
    Btn_HTMLOverviewFile = NewFileButton(p, "Btn_HTMLOverviewFile");
    Edit_HTMLOverviewOutFile = NewNamedEdit(p, "Edit_HTMLOverviewOutFile", 50);
    Edit_HTMLOverviewFrame = NewNamedEdit(p, "Edit_HTMLOverviewFrame", 20);
    form->addRow(Chk_DoHTMLIndex);
    form->addRow(NewFormLabel(p, "Lbl_HTMLIndexFile", QStringLiteral("Vorlage")), WithButton(p, Edit_HTMLIndexFile, Btn_HTMLIndexFile));
    form->addRow(NewFormLabel(p, "Lbl_HTMLIndexOutFile", QStringLiteral("Ausgabedatei")), Edit_HTMLIndexOutFile);
    form->addRow(NewFormLabel(p, "Lbl_HTMLIndexFrame", QStringLiteral("Bild-Zielframe")), Edit_HTMLIndexFrame);
    form->addRow(Chk_PreviewImgAlt);
    form->addRow(Chk_PreviewImgSize);
    form->addRow(NewFormLabel(p, "Lbl_PreviewImgOptions", QStringLiteral("Weitere Attribute")), Edit_PreviewImgOptions);
    form->addRow(NewFormLabel(p, "Lbl_PreviewTableOptions", QStringLiteral("Tabelle")), Edit_PreviewTableOptions);
    form->addRow(NewFormLabel(p, "Lbl_PreviewTableRowOptions", QStringLiteral("Zeile")), Edit_PreviewTableRowOptions);
    form->addRow(NewFormLabel(p, "Lbl_PreviewTableColOptions", QStringLiteral("Zelle")), Edit_PreviewTableColOptions);
    form->addRow(Chk_DoHTMLOverview);
    form->addRow(NewFormLabel(p, "Lbl_HTMLOverviewFile", QStringLiteral("Vorlage")),
                 WithButton(p, Edit_HTMLOverviewFile, Btn_HTMLOverviewFile));
    form->addRow(NewFormLabel(p, "Lbl_HTMLOverviewOutFile", QStringLiteral("Ausgabedatei")), Edit_HTMLOverviewOutFile);
    form->addRow(NewFormLabel(p, "Lbl_HTMLOverviewFrame", QStringLiteral("Index-Zielframe")), Edit_HTMLOverviewFrame);
}

void TDlgListeExportieren::Connect()
{
    connect(Action_Export, &QAction::triggered, this, [this] { Action_ExportExecute(); });
    connect(Action_HTMLOnly, &QAction::triggered, this, [this] { Action_HTMLOnlyExecute(); });
    connect(Action_SaveExportDef, &QAction::triggered, this, [this] { Action_SaveExportDefExecute(); });
    connect(Action_Close, &QAction::triggered, this, [this] { reject(); });
    connect(Action_Aufwaerts, &QAction::triggered, this, [this] { Action_AufwaertsExecute(); });
    connect(Action_Abwaerts, &QAction::triggered, this, [this] { Action_AbwaertsExecute(); });
    connect(Action_InsertHeader, &QAction::triggered, this, [this] { Action_InsertHeaderExecute(); });
    connect(Action_InsertTable, &QAction::triggered, this, [this] { Action_InsertTableExecute(); });
    connect(Action_EditEntry, &QAction::triggered, this, [this] { Action_EditEntryExecute(); });
    connect(Action_Entfernen, &QAction::triggered, this, [this] { Action_EntfernenExecute(); });
    connect(Action_BildAnzeige, &QAction::triggered, this, [this] { Action_BildAnzeigeExecute(); });
    connect(Btn_WaterMarkPreview, &QPushButton::clicked, this, [this] { Btn_WaterMarkPreviewClick(); });
    connect(Files, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateSelection(); });
    connect(Btn_Ordner, &QPushButton::clicked, this, [this] { ChooseFolder(Lbl_Ausgabeverzeichnis, kFolderText); });
    connect(Btn_PrvOrdner, &QPushButton::clicked, this, [this] { ChooseFolder(Lbl_PrvAusgabeverzeichnis, kPreviewFolderText); });
    connect(Btn_HTMLEmbedFile, &QToolButton::clicked, this, [this] { ChooseTemplate(Edit_HTMLEmbedFile); });
    connect(Btn_HTMLIndexFile, &QToolButton::clicked, this, [this] { ChooseTemplate(Edit_HTMLIndexFile); });
    connect(Btn_HTMLOverviewFile, &QToolButton::clicked, this, [this] { ChooseTemplate(Edit_HTMLOverviewFile); });
    connect(Btn_WaterMarkFont, &QPushButton::clicked, this, [this] {
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, Btn_WaterMarkFont->font(), this);
        if (ok) {
            QFont chosen = font;
            chosen.setPointSize(std::clamp(chosen.pointSize(), 4, 72));
            Btn_WaterMarkFont->setFont(chosen);
            SetModified();
        }
    });
    for (QLabel *label : {Lbl_Ausgabeverzeichnis, Lbl_PrvAusgabeverzeichnis})
        label->installEventFilter(this);
    auto changed = [this] {
        if (!FFilling) {
            SetModified();
            UpdateDependencies();
        }
    };
    for (QCheckBox *box : findChildren<QCheckBox *>())
        connect(box, &QCheckBox::toggled, this, changed);
    for (QComboBox *combo : findChildren<QComboBox *>())
        connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), this, changed);
    for (QSpinBox *spin : findChildren<QSpinBox *>())
        connect(spin, qOverload<int>(&QSpinBox::valueChanged), this, changed);
    for (QLineEdit *edit : findChildren<QLineEdit *>())
        if (edit->parent() != nullptr && qobject_cast<QSpinBox *>(edit->parent()) == nullptr)
            connect(edit, &QLineEdit::textEdited, this, [this] { SetModified(); });
    connect(Tb_WaterMarkTransparenz, &QSlider::valueChanged, this, changed);
    connect(Chk_CopyOrgs, &QCheckBox::toggled, this, [this] {
        if (!FFilling)
            CopyOrgsChanged();
    });
}

void TDlgListeExportieren::CopyOrgsChanged()
{
    const bool copy = Chk_CopyOrgs->isChecked();
    if (copy) {
        for (QCheckBox *box : {Chk_DoExposure, Chk_DoClipping, Chk_DoRotation, Chk_DoGrayScale, Chk_DoFrame,
                               Chk_PrvDoFrame, Chk_DoWaterMark})
            box->setChecked(false);
        Cb_Resizing->setCurrentIndex(erNone);
        Edit_Maxbreite->setValue(600);
        Edit_MaxHoehe->setValue(400);
        Cb_AntiAliasing->setCurrentIndex(2);
        Edit_FrameSize->setValue(8);
        SelectColor(Cb_FrameColor, Qt::white);
        Edit_Compression->setValue(20);
    }
    for (QWidget *w : std::initializer_list<QWidget *>{Chk_DoExposure, Chk_DoClipping, Chk_DoRotation, Chk_DoGrayScale,
                                                       Chk_DoFrame, Edit_FrameSize, Cb_FrameColor, Chk_DoWaterMark,
                                                       Cb_Resizing, Edit_Compression})
        w->setEnabled(!copy);
    UpdateDependencies();
}

void TDlgListeExportieren::UpdateDependencies()
{
    const bool copy = Chk_CopyOrgs->isChecked();
    const bool preview = Chk_DoPreview->isChecked();
    if (!preview) {
        Chk_DoHTMLIndex->setChecked(false);
        Chk_DoHTMLOverview->setChecked(false);
    }
    PageControl->setTabVisible(PageControl->indexOf(Sheet_Vorschaubild), preview);
    PageControl->setTabVisible(PageControl->indexOf(Sheet_Wasserzeichen), Chk_DoWaterMark->isChecked());
    Edit_FileNameMacro->setEnabled(Cb_FileName->currentIndex() == enMacro);
    Cb_OutputFormat_->setEnabled(!copy || preview);
    Lbl_Ausgabeformat->setText(GetLangText(copy && preview ? kFormatCopyAndPreviewText
                                           : copy          ? kFormatCopyText
                                           : preview       ? kFormatPreviewText
                                                           : kFormatText));
    auto resizing = [](const ZExportPassWidgets &w, bool enabled) {
        const int m = w.Resizing->currentIndex();
        w.MaxWidth->setEnabled(enabled && (m == erMaximum || m == erLongSide));
        w.MaxHeight->setEnabled(enabled && (m == erMaximum || m == erShortSide));
        w.AntiAliasing->setEnabled(enabled && m != erNone);
    };
    resizing(FMainPass, !copy);
    resizing(FPreviewPass, true);
    const bool embed = Chk_DoHTMLEmbed->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{Edit_HTMLEmbedFile, Btn_HTMLEmbedFile, Edit_HTMLEmbedFrame, Chk_ImgAlt,
                                                       Chk_ImgSize, Edit_ImgOptions, Edit_LinkPrevPicture, Edit_LinkIndex,
                                                       Edit_LinkNextPicture})
        w->setEnabled(embed);
    const bool index = Chk_DoHTMLIndex->isChecked();
    Chk_DoHTMLIndex->setEnabled(preview);
    for (QWidget *w : std::initializer_list<QWidget *>{Edit_HTMLIndexFile, Btn_HTMLIndexFile, Edit_HTMLIndexOutFile,
                                                       Edit_HTMLIndexFrame, Chk_DoHTMLOverview, Chk_PreviewImgAlt,
                                                       Chk_PreviewImgSize, Edit_PreviewImgOptions, Edit_PreviewTableOptions,
                                                       Edit_PreviewTableRowOptions, Edit_PreviewTableColOptions})
        w->setEnabled(index);
    const bool overview = index && Chk_DoHTMLOverview->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{Edit_HTMLOverviewFile, Btn_HTMLOverviewFile, Edit_HTMLOverviewOutFile,
                                                       Edit_HTMLOverviewFrame})
        w->setEnabled(overview);
    Edit_HTMLIndexFile->setToolTip(QFileInfo(Edit_HTMLIndexFile->text()).fileName());
    Edit_HTMLOverviewFile->setToolTip(QFileInfo(Edit_HTMLOverviewFile->text()).fileName());
    Action_HTMLOnly->setEnabled(embed || index);
    Gb_Transparenz->setTitle(FormatLangText(kTransparencyText, {100 - Tb_WaterMarkTransparenz->value()}));
    UpdateSelection();
}

void TDlgListeExportieren::UpdateSelection()
{
    const QList<QTreeWidgetItem *> selected = Files->selectedItems();
    const int count = Files->topLevelItemCount();
    const bool any = !selected.isEmpty();
    const bool one = selected.size() == 1;
    const bool index = Chk_DoHTMLIndex->isChecked();
    Action_Aufwaerts->setEnabled(any && count > 0 && !Files->topLevelItem(0)->isSelected());
    Action_Abwaerts->setEnabled(any && count > 0 && !Files->topLevelItem(count - 1)->isSelected());
    Action_InsertHeader->setEnabled(one && index);
    Action_InsertTable->setEnabled(one && index);
    Action_EditEntry->setEnabled(one && index);
    Action_Entfernen->setEnabled(any);
    if (FShowPicture && FShowPicture->isVisible())
        ShowSelectedPicture();
}

void TDlgListeExportieren::UpdateSaveAction()
{
    const bool allowed = FExportDef ? HasRight(kDefinitionCode, kRightEdit) : HasRight(kDefinitionCode, kRightCreate);
    Action_SaveExportDef->setText(GetLangText(FExportDef ? kSaveEditedText : kSaveNewText));
    Action_SaveExportDef->setVisible(allowed);
    Action_SaveExportDef->setEnabled(allowed);
}

void TDlgListeExportieren::ApplyOptions(const ZExportOptions &o)
{
    FFilling = true;
    Lbl_Ausgabeverzeichnis->setText(o.Folder);
    Lbl_PrvAusgabeverzeichnis->setText(o.PreviewFolder);
    Cb_FileName->setCurrentIndex(std::clamp(o.NameMode, 0, 3));
    Edit_FileNameMacro->setText(o.FileNameMacro.trimmed());
    Cb_FileNameFormat->setCurrentIndex(std::clamp(o.NameCase, 0, 2));
    Cb_OutputFormat_->setCurrentIndex(std::max(0, Cb_OutputFormat_->findData(o.OutputFormat)));
    Chk_DoExposure->setChecked(o.DoExposure);
    Chk_DoClipping->setChecked(o.DoClipping);
    Chk_DoRotation->setChecked(o.DoRotation);
    Chk_DoGrayScale->setChecked(o.DoGrayScale);
    Chk_DoWaterMark->setChecked(o.DoWaterMark);
    Chk_DoPreview->setChecked(o.DoPreview);
    auto pass = [](const ZExportPass &p, const ZExportPassWidgets &w) {
        w.Frame->setChecked(p.Frame);
        w.FrameSize->setValue(p.FrameSize);
        SelectColor(w.FrameColor, p.FrameColor);
        w.Resizing->setCurrentIndex(std::clamp(p.Resizing, 0, 3));
        w.MaxWidth->setValue(p.MaxWidth);
        w.MaxHeight->setValue(p.MaxHeight);
        w.AntiAliasing->setCurrentIndex(std::clamp(p.AntiAliasing, 0, 2));
        w.Compression->setValue(p.Compression);
    };
    pass(o.Main, FMainPass);
    pass(o.Preview, FPreviewPass);
    for (int n = 0; n < 9; ++n)
        Chk_WaterMarkPos[n]->setChecked(o.WaterMarkPositions & (1 << n));
    Tb_WaterMarkTransparenz->setValue(o.WaterMarkStrength);
    Edit_WaterMarkText->setText(o.WaterMarkText);
    QFont font = o.WaterMarkFont;
    Btn_WaterMarkFont->setFont(font);
    Btn_WaterMarkFont->setProperty("fontColor", o.WaterMarkColor);
    Chk_WaterMarkFitIn->setChecked(o.WaterMarkFitIn);
    Edit_Prefix->setText(o.Prefix);
    Edit_Suffix->setText(o.Suffix);
    Chk_DoHTMLEmbed->setChecked(o.HtmlEmbed);
    Edit_HTMLEmbedFile->setText(o.HtmlEmbedFile);
    Edit_HTMLEmbedFrame->setText(o.HtmlEmbedFrame);
    Chk_ImgAlt->setChecked(o.ImgAlt);
    Chk_ImgSize->setChecked(o.ImgSize);
    Edit_ImgOptions->setText(o.ImgOptions);
    Edit_LinkPrevPicture->setText(o.LinkPrevPicture);
    Edit_LinkIndex->setText(o.LinkIndex);
    Edit_LinkNextPicture->setText(o.LinkNextPicture);
    Chk_DoHTMLIndex->setChecked(o.HtmlIndex);
    Edit_HTMLIndexFile->setText(o.HtmlIndexFile);
    Edit_HTMLIndexOutFile->setText(o.HtmlIndexOutFile);
    Edit_HTMLIndexFrame->setText(o.HtmlIndexFrame);
    Chk_PreviewImgAlt->setChecked(o.PreviewImgAlt);
    Chk_PreviewImgSize->setChecked(o.PreviewImgSize);
    Edit_PreviewImgOptions->setText(o.PreviewImgOptions);
    Edit_PreviewTableOptions->setText(o.PreviewTableOptions);
    Edit_PreviewTableRowOptions->setText(o.PreviewTableRowOptions);
    Edit_PreviewTableColOptions->setText(o.PreviewTableColOptions);
    Chk_DoHTMLOverview->setChecked(o.HtmlOverview);
    Edit_HTMLOverviewFile->setText(o.HtmlOverviewFile);
    Edit_HTMLOverviewOutFile->setText(o.HtmlOverviewOutFile);
    Edit_HTMLOverviewFrame->setText(o.HtmlOverviewFrame);
    // "Originale kopieren" comes last: it resets the rendering options of the main picture.
    Chk_CopyOrgs->setChecked(o.CopyOrgs);
    CopyOrgsChanged();
    FFilling = false;
    UpdateDependencies();
}

ZExportOptions TDlgListeExportieren::ReadOptions() const
{
    ZExportOptions o;
    o.Folder = Lbl_Ausgabeverzeichnis->text().trimmed();
    o.PreviewFolder = Lbl_PrvAusgabeverzeichnis->text().trimmed();
    o.NameMode = Cb_FileName->currentIndex();
    o.FileNameMacro = Edit_FileNameMacro->text();
    o.NameCase = Cb_FileNameFormat->currentIndex();
    o.OutputFormat = Cb_OutputFormat_->currentData().toInt();
    o.DoExposure = Chk_DoExposure->isChecked();
    o.DoClipping = Chk_DoClipping->isChecked();
    o.DoRotation = Chk_DoRotation->isChecked();
    o.DoGrayScale = Chk_DoGrayScale->isChecked();
    o.DoWaterMark = Chk_DoWaterMark->isChecked();
    o.CopyOrgs = Chk_CopyOrgs->isChecked();
    o.DoPreview = Chk_DoPreview->isChecked();
    auto pass = [](const ZExportPassWidgets &w) {
        ZExportPass p;
        p.Frame = w.Frame->isChecked();
        p.FrameSize = w.FrameSize->value();
        p.FrameColor = w.FrameColor->currentData().value<QColor>();
        p.Resizing = w.Resizing->currentIndex();
        p.MaxWidth = w.MaxWidth->value();
        p.MaxHeight = w.MaxHeight->value();
        p.AntiAliasing = w.AntiAliasing->currentIndex();
        p.Compression = w.Compression->value();
        return p;
    };
    o.Main = pass(FMainPass);
    o.Preview = pass(FPreviewPass);
    o.WaterMarkPositions = 0;
    for (int n = 0; n < 9; ++n)
        if (Chk_WaterMarkPos[n]->isChecked())
            o.WaterMarkPositions |= 1 << n;
    o.WaterMarkStrength = Tb_WaterMarkTransparenz->value();
    o.WaterMarkText = Edit_WaterMarkText->text();
    o.WaterMarkFont = Btn_WaterMarkFont->font();
    o.WaterMarkColor = Btn_WaterMarkFont->property("fontColor").value<QColor>();
    o.WaterMarkFitIn = Chk_WaterMarkFitIn->isChecked();
    o.Prefix = Edit_Prefix->text();
    o.Suffix = Edit_Suffix->text();
    o.HtmlEmbed = Chk_DoHTMLEmbed->isChecked();
    o.HtmlEmbedFile = Edit_HTMLEmbedFile->text();
    o.HtmlEmbedFrame = Edit_HTMLEmbedFrame->text();
    o.ImgAlt = Chk_ImgAlt->isChecked();
    o.ImgSize = Chk_ImgSize->isChecked();
    o.ImgOptions = Edit_ImgOptions->text();
    o.LinkPrevPicture = Edit_LinkPrevPicture->text();
    o.LinkIndex = Edit_LinkIndex->text();
    o.LinkNextPicture = Edit_LinkNextPicture->text();
    o.HtmlIndex = Chk_DoHTMLIndex->isChecked();
    o.HtmlIndexFile = Edit_HTMLIndexFile->text();
    o.HtmlIndexOutFile = Edit_HTMLIndexOutFile->text();
    o.HtmlIndexFrame = Edit_HTMLIndexFrame->text();
    o.PreviewImgAlt = Chk_PreviewImgAlt->isChecked();
    o.PreviewImgSize = Chk_PreviewImgSize->isChecked();
    o.PreviewImgOptions = Edit_PreviewImgOptions->text();
    o.PreviewTableOptions = Edit_PreviewTableOptions->text();
    o.PreviewTableRowOptions = Edit_PreviewTableRowOptions->text();
    o.PreviewTableColOptions = Edit_PreviewTableColOptions->text();
    o.HtmlOverview = Chk_DoHTMLOverview->isChecked();
    o.HtmlOverviewFile = Edit_HTMLOverviewFile->text();
    o.HtmlOverviewOutFile = Edit_HTMLOverviewOutFile->text();
    o.HtmlOverviewFrame = Edit_HTMLOverviewFrame->text();
    if (FExportDef)
        o.DefinitionName = FExportDef->FieldByID(1)->AsString();
    return o;
}

void TDlgListeExportieren::FormShow()
{
    FBaseCaption = windowTitle();
    if (FExportDef) {
        setWindowTitle(FBaseCaption + QStringLiteral(" [") + FExportDef->FieldByID(1)->AsString() + QLatin1Char(']'));
        ApplyOptions(LoadExportOptions(*FExportDef));
    } else {
        ApplyOptions(ZExportOptions());
    }
    if (Files->topLevelItemCount() > 0)
        Files->setCurrentItem(Files->topLevelItem(0));
    UpdateSaveAction();
    FModified = false;
}

int TDlgListeExportieren::EntryCount() const
{
    return Files->topLevelItemCount();
}

ZExportDefEntry *TDlgListeExportieren::EntryOfRow(int row) const
{
    QTreeWidgetItem *item = Files->topLevelItem(row);
    return item ? RowOf(item)->Entry.get() : nullptr;
}

std::vector<ZExportDefEntry *> TDlgListeExportieren::Entries() const
{
    std::vector<ZExportDefEntry *> entries;
    for (int i = 0; i < Files->topLevelItemCount(); ++i)
        entries.push_back(EntryOfRow(i));
    return entries;
}

void TDlgListeExportieren::RewriteRow(QTreeWidgetItem *item)
{
    const ZExportDefEntry &entry = *RowOf(item)->Entry;
    QString position;
    entry.GetPositionText(position);
    item->setText(0, position);
    const QString type = TypeOf(entry);
    if (type == kExportHeaderEntry) {
        item->setText(1, GetLangText(kHeaderText));
        item->setText(2, entry.FieldByID(ZExportDefEntry::FieldParam1)->AsString());
    } else if (type == kExportTableEntry) {
        item->setText(1, GetLangText(kTableText));
        item->setText(2, FormatLangText(kTableCaptionText, {entry.FieldByID(ZExportDefEntry::FieldParam1)->AsString().toInt()}));
    } else if (const std::unique_ptr<ZBild> picture = PictureOf(entry)) {
        item->setText(1, picture->GetFilmPosText());
        item->setText(2, picture->GetExportCaption());
    }
}

void TDlgListeExportieren::AddEntry(std::unique_ptr<ZExportDefEntry> entry)
{
    auto *row = new ZExportRow(std::move(entry));
    Files->addTopLevelItem(row);
    RewriteRow(row);
}

void TDlgListeExportieren::AddPictures(const QStringList &keys)
{
    int position = Files->topLevelItemCount();
    for (const QString &key : keys) {
        auto entry = std::make_unique<ZExportDefEntry>(DataBase);
        entry->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
        entry->FieldByID(ZExportDefEntry::FieldPosition)->SetAsInteger(++position);
        entry->FieldByID(ZExportDefEntry::FieldTyp)->SetAsString(kExportPictureEntry);
        entry->FieldByID(ZExportDefEntry::FieldBild)->LoadStorageText(key);
        AddEntry(std::move(entry));
    }
}

QTreeWidgetItem *TDlgListeExportieren::SelectedRow() const
{
    // Not the current row, where the focus frame stands: after a Ctrl+click that deselects it,
    // the one selected row is another.
    const QList<QTreeWidgetItem *> selected = Files->selectedItems();
    return selected.size() == 1 ? selected.first() : nullptr;
}

void TDlgListeExportieren::InsertEntry(std::unique_ptr<ZExportDefEntry> entry)
{
    QTreeWidgetItem *selected = SelectedRow();
    const int at = selected ? Files->indexOfTopLevelItem(selected) : Files->topLevelItemCount();
    entry->FieldByID(ZExportDefEntry::FieldPosition)->SetAsInteger(at + 1);
    for (int i = at; i < Files->topLevelItemCount(); ++i) {
        ZExportDefEntry *moved = EntryOfRow(i);
        moved->FieldByID(ZExportDefEntry::FieldPosition)->SetAsInteger(i + 2);
        RewriteRow(Files->topLevelItem(i));
    }
    auto *row = new ZExportRow(std::move(entry));
    Files->insertTopLevelItem(at, row);
    RewriteRow(row);
    Files->clearSelection();
    Files->setCurrentItem(row);
    Files->scrollToItem(row);
    SetModified();
}

void TDlgListeExportieren::Action_InsertHeaderExecute()
{
    QString file;
    QString caption;
    if (!EditExportHeader(file, caption))
        return;
    auto entry = std::make_unique<ZExportDefEntry>(DataBase);
    entry->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
    entry->FieldByID(ZExportDefEntry::FieldTyp)->SetAsString(kExportHeaderEntry);
    entry->FieldByID(ZExportDefEntry::FieldFileName)->SetAsString(file);
    entry->FieldByID(ZExportDefEntry::FieldParam1)->SetAsString(caption);
    InsertEntry(std::move(entry));
}

void TDlgListeExportieren::Action_InsertTableExecute()
{
    int count = 0;
    if (!EditExportTable(count))
        return;
    auto entry = std::make_unique<ZExportDefEntry>(DataBase);
    entry->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
    entry->FieldByID(ZExportDefEntry::FieldTyp)->SetAsString(kExportTableEntry);
    entry->FieldByID(ZExportDefEntry::FieldParam1)->SetAsString(QString::number(count));
    InsertEntry(std::move(entry));
}

void TDlgListeExportieren::Action_EditEntryExecute()
{
    QTreeWidgetItem *item = SelectedRow();
    if (!item)
        return;
    ZExportDefEntry &entry = *RowOf(item)->Entry;
    const QString type = TypeOf(entry);
    if (type == kExportHeaderEntry) {
        QString file = entry.FieldByID(ZExportDefEntry::FieldFileName)->AsString();
        QString caption = entry.FieldByID(ZExportDefEntry::FieldParam1)->AsString();
        if (!EditExportHeader(file, caption))
            return;
        entry.FieldByID(ZExportDefEntry::FieldFileName)->SetAsString(file);
        entry.FieldByID(ZExportDefEntry::FieldParam1)->SetAsString(caption);
    } else if (type == kExportTableEntry) {
        int count = entry.FieldByID(ZExportDefEntry::FieldParam1)->AsString().toInt();
        if (!EditExportTable(count))
            return;
        entry.FieldByID(ZExportDefEntry::FieldParam1)->SetAsString(QString::number(count));
    } else {
        return;
    }
    RewriteRow(item);
    SetModified();
}

void TDlgListeExportieren::SwapRows(int upper)
{
    QTreeWidgetItem *a = Files->topLevelItem(upper);
    QTreeWidgetItem *b = Files->topLevelItem(upper + 1);
    const bool aSelected = a->isSelected();
    const bool bSelected = b->isSelected();
    RowOf(a)->Entry->FieldByID(ZExportDefEntry::FieldPosition)->SetAsInteger(upper + 2);
    RowOf(b)->Entry->FieldByID(ZExportDefEntry::FieldPosition)->SetAsInteger(upper + 1);
    Files->takeTopLevelItem(upper + 1);
    Files->insertTopLevelItem(upper, b);
    RewriteRow(a);
    RewriteRow(b);
    a->setSelected(aSelected);
    b->setSelected(bSelected);
}

void TDlgListeExportieren::Action_AufwaertsExecute()
{
    if (!Action_Aufwaerts->isEnabled())
        return;
    for (int i = 1; i < Files->topLevelItemCount(); ++i)
        if (Files->topLevelItem(i)->isSelected())
            SwapRows(i - 1);
    for (int i = 0; i < Files->topLevelItemCount(); ++i)
        if (Files->topLevelItem(i)->isSelected()) {
            Files->setCurrentItem(Files->topLevelItem(i), 0, QItemSelectionModel::NoUpdate);
            Files->scrollToItem(Files->topLevelItem(i));
            break;
        }
    SetModified();
    UpdateSelection();
}

void TDlgListeExportieren::Action_AbwaertsExecute()
{
    if (!Action_Abwaerts->isEnabled())
        return;
    for (int i = Files->topLevelItemCount() - 2; i >= 0; --i)
        if (Files->topLevelItem(i)->isSelected())
            SwapRows(i);
    for (int i = 0; i < Files->topLevelItemCount(); ++i)
        if (Files->topLevelItem(i)->isSelected()) {
            Files->setCurrentItem(Files->topLevelItem(i), 0, QItemSelectionModel::NoUpdate);
            Files->scrollToItem(Files->topLevelItem(i));
            break;
        }
    SetModified();
    UpdateSelection();
}

void TDlgListeExportieren::Action_EntfernenExecute()
{
    const QList<QTreeWidgetItem *> selected = Files->selectedItems();
    if (selected.isEmpty())
        return;
    const ZExportOptions options = ReadOptions();
    const int count = Files->topLevelItemCount();
    // In list order and with the positions of the list as it was, so that "%cfp%" names the
    // files as the run did.
    std::vector<std::pair<int, QTreeWidgetItem *>> rows;
    for (QTreeWidgetItem *item : selected)
        rows.emplace_back(Files->indexOfTopLevelItem(item), item);
    std::sort(rows.begin(), rows.end());
    for (const auto &[row, item] : rows) {
        if (const std::unique_ptr<ZBild> picture = PictureOf(*RowOf(item)->Entry)) {
            const ZExportedFiles files = ExportedFilesOf(*picture, options, row + 1, count);
            if (!files.Main.isEmpty() && QFileInfo(files.Main).isFile()
                && AskYesNoLangFmt(kDeleteExportedText, {QDir::toNativeSeparators(files.Main)}) == mrYes) {
                // A file that cannot be deleted stays; its row goes all the same.
                for (const QString &path : {files.Main, files.Page, files.Preview})
                    if (!path.isEmpty() && QFileInfo(path).isFile())
                        QFile::remove(path);
            }
        }
        delete Files->takeTopLevelItem(Files->indexOfTopLevelItem(item));
    }
    for (int i = 0; i < Files->topLevelItemCount(); ++i) {
        EntryOfRow(i)->FieldByID(ZExportDefEntry::FieldPosition)->SetAsInteger(i + 1);
        RewriteRow(Files->topLevelItem(i));
    }
    SetModified();
    UpdateSelection();
}

void TDlgListeExportieren::ShowSelectedPicture()
{
    QTreeWidgetItem *item = Files->currentItem();
    const std::unique_ptr<ZBild> picture = item ? PictureOf(*RowOf(item)->Entry) : nullptr;
    if (!picture || !DataBase) {
        FShowPicture->ClearPicture();
        return;
    }
    ZBitmap bitmap;
    DataBase->LoadPreview(*picture, bitmap, 0);
    FShowPicture->ShowBitmap(bitmap, picture->GetExportCaption());
}

void TDlgListeExportieren::Action_BildAnzeigeExecute()
{
    if (FShowPicture->isVisible()) {
        FShowPicture->hide();
        return;
    }
    FShowPicture->show();
    ShowSelectedPicture();
}

void TDlgListeExportieren::Btn_WaterMarkPreviewClick()
{
    const int count = Files->topLevelItemCount();
    if (count == 0 || !DataBase)
        return;
    ZWaitCursor hourglass;
    const ZExportOptions options = ReadOptions();
    // The next picture entry after the one shown last, round once; none at all shows nothing.
    for (int step = 1; step <= count; ++step) {
        const int index = (FPreviewEntry + step) % count;
        const std::unique_ptr<ZBild> picture = PictureOf(*EntryOfRow(index));
        if (!picture)
            continue;
        FPreviewEntry = index;
        ZBitmap bitmap;
        if (RenderWaterMarkPreview(*DataBase, *picture, options, bitmap))
            ImagePreview->SetBitmap(bitmap);
        return;
    }
}

void TDlgListeExportieren::ChooseFolder(QLabel *label, int caption)
{
    const QString chosen = BrowseForFolder(GetLangText(caption), label->text(), QString());
    if (chosen.isEmpty())
        return;
    QString folder = chosen;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    label->setText(folder);
    if (label == Lbl_Ausgabeverzeichnis && Lbl_PrvAusgabeverzeichnis->text().isEmpty())
        Lbl_PrvAusgabeverzeichnis->setText(folder);
    SetModified();
}

void TDlgListeExportieren::ChooseTemplate(QLineEdit *edit)
{
    ZOpenFileRequest request;
    request.FormName = QStringLiteral("DlgListeExportierenTemplate");
    request.Filter = QStringLiteral("HTML-Datein|*.html;*.htm");
    request.StartFolder = ExportTemplateChoiceStart(edit->text());
    const ZOpenFileAnswer answer = Prompter().openFile(request);
    if (answer.FileName.isEmpty())
        return;
    edit->setText(answer.FileName);
    SetModified();
    UpdateDependencies();
}

void TDlgListeExportieren::ShowProblem(const ZExportProblem &problem)
{
    ShowLangErrorFmt(problem.Text, problem.Args);
    switch (problem.Page) {
    case ZExportPage::Pictures: PageControl->setCurrentWidget(Sheet_Bilder); break;
    case ZExportPage::MainOutput:
        PageControl->setCurrentWidget(Sheet_Bild);
        PageControl_Bild->setCurrentWidget(Sheet_Ausgabe);
        break;
    case ZExportPage::MainHtml:
        PageControl->setCurrentWidget(Sheet_Bild);
        PageControl_Bild->setCurrentWidget(Sheet_HTML);
        break;
    case ZExportPage::PreviewOutput:
        PageControl->setCurrentWidget(Sheet_Vorschaubild);
        PageControl_Vorschau->setCurrentWidget(Sheet_PrvAusgabe);
        break;
    case ZExportPage::PreviewHtml:
        PageControl->setCurrentWidget(Sheet_Vorschaubild);
        PageControl_Vorschau->setCurrentWidget(Sheet_PrvHTML);
        break;
    case ZExportPage::None: break;
    }
    if (QWidget *field = findChild<QWidget *>(problem.Field))
        field->setFocus();
}

void TDlgListeExportieren::Run(bool htmlOnly)
{
    if (!DataBase)
        return;
    Edit_Prefix->setText(Edit_Prefix->text().trimmed());
    Edit_Suffix->setText(Edit_Suffix->text().trimmed());
    Edit_ImgOptions->setText(Edit_ImgOptions->text().trimmed());
    Edit_PreviewImgOptions->setText(Edit_PreviewImgOptions->text().trimmed());
    std::vector<ZExportItem> items;
    for (ZExportDefEntry *entry : Entries()) {
        ZExportItem item;
        item.Type = TypeOf(*entry);
        item.PictureKey = entry->FieldByID(ZExportDefEntry::FieldBild)->AsString();
        item.HeaderFile = entry->FieldByID(ZExportDefEntry::FieldFileName)->AsString();
        item.Param1 = entry->FieldByID(ZExportDefEntry::FieldParam1)->AsString();
        items.push_back(item);
    }
    ZExportRun run(*DataBase, ReadOptions(), std::move(items));
    if (FAsker)
        run.SetAsker(FAsker);
    run.SetHtmlOnly(htmlOnly);
    ZExportProblem problem = run.Validate();
    if (problem.Ok()) {
        ZWaitCursor hourglass;
        problem = run.Prepare();
    }
    if (!problem.Ok()) {
        ShowProblem(problem);
        return;
    }
    bool finished = false;
    {
        // Every way out of the run, a database error among them, gives the dialog back.
        struct ZRunWindows
        {
            TDlgListeExportieren &Dialog;
            QPointer<TDlgListeExportierenProgress> Progress;
            ~ZRunWindows()
            {
                delete Progress;
                Dialog.setEnabled(true);
                Dialog.raise();
                Dialog.activateWindow();
            }
        } windows{*this, TDlgOrvena::create<TDlgListeExportierenProgress>(this)};
        QPointer<TDlgListeExportierenProgress> &progress = windows.Progress;
        setEnabled(false);
        progress->Start(EntryCount());
        progress->setEnabled(true);
        progress->show();
        run.OnEntry = [&progress](int) {
            if (progress)
                progress->Step();
        };
        run.OnFile = [&progress](const QString &path) {
            if (progress)
                progress->ShowFile(path);
        };
        run.Cancelled = [&progress] { return !progress || progress->Cancelled(); };
        ZWaitCursor hourglass;
        FWritten.clear();
        finished = run.Execute();
        FWritten = run.WrittenFiles();
    }
    // Said once the windows are back: that the run is over and where its files are.
    const ZExportOptions options = ReadOptions();
    const QString folder = QDir::toNativeSeparators(options.Folder);
    if (!finished)
        ShowLangInfoFmt(kExportEndedEarlyText, {int(FWritten.size()), folder});
    else if (options.DoPreview && QDir(options.PreviewFolder) != QDir(options.Folder))
        ShowLangInfoFmt(kExportDoneWithPreviewsText,
                        {int(FWritten.size()), folder, QDir::toNativeSeparators(options.PreviewFolder)});
    else
        ShowLangInfoFmt(kExportDoneText, {int(FWritten.size()), folder});
}

void TDlgListeExportieren::Action_ExportExecute()
{
    Run(false);
}

void TDlgListeExportieren::Action_HTMLOnlyExecute()
{
    if (Action_HTMLOnly->isEnabled())
        Run(true);
}

void TDlgListeExportieren::Action_SaveExportDefExecute()
{
    if (!Action_SaveExportDef->isEnabled() || !DataBase)
        return;
    if (!FExportDef) {
        std::unique_ptr<ZDataRecord> created = DataBase->GetTable(tExportdefs)->CreateRecord();
        auto *definition = dynamic_cast<ZEntry *>(created.get());
        if (!definition)
            return;
        created.release();
        QString key;
        EditEntity(std::unique_ptr<ZEntry>(definition), key);
        if (key.isEmpty())
            return;
        std::unique_ptr<ZDataRecord> record = DataBase->GetTable(tExportdefs)->FindByUkey(key);
        if (!dynamic_cast<ZExportDef *>(record.get()))
            return;
        FExportDef.reset(static_cast<ZExportDef *>(record.release()));
        setWindowTitle(FBaseCaption + QStringLiteral(" [") + FExportDef->FieldByID(1)->AsString() + QLatin1Char(']'));
    }
    SaveExportDefinition(*FExportDef, ReadOptions(), Entries());
    UpdateSaveAction();
    FModified = false;
}

void TDlgListeExportieren::reject()
{
    if (FModified && FExportDef && HasRight(kDefinitionCode, kRightEdit)) {
        switch (Prompter().message(ZMessageKind::Confirmation, GetLangText(kSaveQuestionText), mbYes | mbNo | mbCancel)) {
        case mrCancel: return;
        case mrYes: Action_SaveExportDefExecute(); break;
        default: break;
        }
    }
    FShowPicture->hide();
    TDlgOrvena::reject();
}

bool TDlgListeExportieren::eventFilter(QObject *watched, QEvent *event)
{
    // A click on a folder label opens the folder.
    if (event->type() == QEvent::MouseButtonRelease && (watched == Lbl_Ausgabeverzeichnis || watched == Lbl_PrvAusgabeverzeichnis)) {
        const QString folder = static_cast<QLabel *>(watched)->text();
        if (!folder.isEmpty())
            QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    }
    return TDlgOrvena::eventFilter(watched, event);
}

namespace {

void ShowExportDialog(TDlgListeExportieren *created)
{
    QPointer<TDlgListeExportieren> dialog = created;
    dialog->FormShow();
    dialog->exec();
    delete dialog;
}

} // namespace

void ExportSelectedPictures(const QStringList &pictureKeys)
{
    auto *dialog = TDlgOrvena::create<TDlgListeExportieren>(nullptr, ActiveOwnerForm());
    dialog->AddPictures(pictureKeys);
    ShowExportDialog(dialog);
}

void OpenExportDefinition(const QString &definitionKey)
{
    if (!DataBase)
        return;
    std::unique_ptr<ZExportDef> definition;
    std::vector<std::unique_ptr<ZExportDefEntry>> entries;
    {
        ZWaitCursor hourglass;
        std::unique_ptr<ZDataRecord> record = DataBase->GetTable(tExportdefs)->FindByUkey(definitionKey);
        if (!dynamic_cast<ZExportDef *>(record.get()))
            return;
        definition.reset(static_cast<ZExportDef *>(record.release()));
        entries = LoadExportEntries(*DataBase, definitionKey);
    }
    auto *dialog = TDlgOrvena::create<TDlgListeExportieren>(std::move(definition), ActiveOwnerForm());
    for (auto &entry : entries)
        dialog->AddEntry(std::move(entry));
    ShowExportDialog(dialog);
}
