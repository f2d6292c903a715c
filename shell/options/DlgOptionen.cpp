/*
 * Builds the options dialog, fills it from the program's settings and writes them back when the
 * user confirms. The constructor only creates and arranges the controls, page by page;
 * LoadSettings then gives them their values, and StoreSettings reads them back in the opposite
 * direction. Radio buttons and most lists stand for their setting by item position, while the
 * effect list carries the number as item data and the colour lists go through the helpers of
 * ColorList. ExecuteOptions ties the steps together: create, load, run modally, store on OK,
 * delete.
 */
#include "options/DlgOptionen.h"

#include "options/ColorList.h"
#include "FormParts.h"
#include "Fortschrittanzeige.h"
#include "Language.h"
#include "PrgConfig.h"
#include "Prompter.h"
#include "Tools.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Number of a language text with a place for the monitor's number; FillMonitorList fills in 2, 3
// and so on.
constexpr int kMoreMonitorsText = 701;
constexpr int kNoEffectText = 422;
constexpr int kRandomEffectText = 646;
constexpr int kFirstEffectText = 647; // to 676, the effects 1 to 30
// Lies outside the effect numbers 1 to 30 and differs from 0 for no effect, so one integer setting
// can hold all three cases.
constexpr int kRandomEffect = 1000;
// The largest 32-bit signed integer: as a limit it is a number no int count can exceed, so
// "Unbegrenzt" can share the setting with the real limits.
constexpr int kUnlimitedPictures = 2147483647;
// The limits behind the first five radio buttons of Rg_MaxPicturesInBrowser, in the same order:
// button 0 is 100, button 4 is 2000. The sixth button has no entry here, so a change to the table
// must be matched in the button texts and in the bound used by StoreSettings.
const int kMaxPictureSteps[] = {100, 250, 500, 1000, 2000};

// The pages appear as tabs in the order of the calls. The page comes back without a layout; the
// caller creates the controls with the page as parent and then sets a grid or box layout on it.
QWidget *NewPage(QTabWidget *pages, const QString &name, const QString &caption)
{
    auto *page = new QWidget(pages);
    page->setObjectName(name);
    pages->addTab(page, caption);
    return page;
}

// The box starts unticked; its state comes from LoadSettings.
QCheckBox *NewCheck(const QString &name, const QString &text, QWidget *parent)
{
    auto *check = new QCheckBox(text, parent);
    check->setObjectName(name);
    return check;
}

// The range also holds for values set by code: setValue moves a number outside it to the nearest
// bound. With 50 to 100, a stored 30 is shown as 50 and goes back to the settings as 50 on OK.
QSpinBox *NewNumber(const QString &name, int low, int high, QWidget *parent)
{
    auto *number = new QSpinBox(parent);
    number->setObjectName(name);
    number->setRange(low, high);
    return number;
}

// The position of an item is the number kept in the settings, so items must not be reordered or
// inserted in the middle. The same word can have different numbers: "Halb" is 1 in the RAW lists
// but 2 in the JPG lists, where "Auto" comes first.
QComboBox *NewList(const QString &name, std::initializer_list<const char *> items, QWidget *parent)
{
    auto *list = new QComboBox(parent);
    list->setObjectName(name);
    for (const char *item : items)
        list->addItem(QString::fromUtf8(item));
    return list;
}

// Colour lists are filled when the settings are loaded: the translation would overwrite
// the names of a list filled at creation with the form's item texts.
QComboBox *NewColorList(const QString &name, QWidget *parent)
{
    auto *list = new QComboBox(parent);
    list->setObjectName(name);
    return list;
}

// A radio group: the group box carries the component's name and its radio buttons stay
// unnamed, so the translation gives them the group's item texts; their ids are the item indexes.
QButtonGroup *NewRadioGroup(const QString &name, const QString &caption, std::initializer_list<const char *> items,
                            int columns, QWidget *parent, QGroupBox *&box)
{
    // The box is handed back through the reference because the caller has to place it in the
    // page's layout, while the returned group is only for asking and setting the checked button.
    // The box owns the group, the grid and the buttons.
    box = new QGroupBox(caption, parent);
    box->setObjectName(name);
    auto *group = new QButtonGroup(box);
    auto *grid = new QGridLayout(box);
    // Integer division rounded up, so that the last column may stay partly empty: 6 items in 2
    // columns give (6 + 2 - 1) / 2 = 3 rows, and 5 items would give 3 as well. The number of
    // columns must be at least 1.
    const int rows = (static_cast<int>(items.size()) + columns - 1) / columns;
    int i = 0;
    for (const char *item : items) {
        auto *radio = new QRadioButton(QString::fromUtf8(item), box);
        // An explicit id is needed: without one QButtonGroup hands out negative ids, and CheckItem
        // and CheckedItem could not use them as item indexes.
        group->addButton(radio, i);
        // Fills column by column, top to bottom. With 3 rows, item 4 goes to row 4 % 3 = 1 and
        // column 4 / 3 = 1, so "2000" stands below "1000" and not beside it.
        grid->addWidget(radio, i % rows, i / rows);
        ++i;
    }
    return group;
}

// An index without a button changes nothing; in a newly built group no button is checked then.
void CheckItem(QButtonGroup *group, int index)
{
    if (QAbstractButton *button = group->button(index))
        button->setChecked(true);
}

// QButtonGroup reports -1 when nothing is checked; that becomes item 0, so the result can be used
// directly as an index or a setting.
int CheckedItem(const QButtonGroup *group)
{
    return std::max(0, group->checkedId());
}

// Must equal the number of items given to NewList for Cb_ViewerMonitor and Cb_SlideMonitor. With a
// smaller value FillMonitorList would remove designed entries, with a larger one it would keep
// monitor entries of an earlier filling.
constexpr int kDesignedMonitorEntries = 3;

// After the three designed entries one per monitor beyond the first; the stored index when it
// names an entry, else the first.
void FillMonitorList(QComboBox *list, int monitors, int stored)
{
    // Entries of an earlier filling are taken off from the end, so the function can run again on
    // the same list without doubling them, and the designed entries keep their translated texts.
    while (list->count() > kDesignedMonitorEntries)
        list->removeItem(list->count() - 1);
    // Starts at 2 because "Monitor 1" is a designed entry at index 2. Monitor n therefore has
    // index n + 1: with 3 monitors the list has 5 entries, and the third monitor is index 4.
    for (int n = 2; n <= monitors; ++n)
        list->addItem(FormatLangText(kMoreMonitorsText, {n}));
    // Checked against the list as it is now: a stored 4 from a time with 3 monitors falls back to
    // entry 0 when only one is connected, and OK then stores that 0.
    list->setCurrentIndex(stored >= 0 && stored < list->count() ? stored : 0);
}

// An index outside the list clears the selection instead of choosing some other entry, so the list
// shows that the stored value has no match.
void SetIndex(QComboBox *list, int index)
{
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

// Counterpart of SetIndex for storing: a list without a selection gives 0, so -1 never reaches the
// settings through it.
int Index(const QComboBox *list)
{
    return std::max(0, list->currentIndex());
}

// Puts the label in column 0 and the field in column 1. Controls that need no label span both
// columns in the grids that use this, which keeps the left edge even.
void AddRow(QGridLayout *grid, int row, QWidget *parent, const QString &labelName, const QString &label, QWidget *field)
{
    grid->addWidget(NewLabel(labelName, label, parent), row, 0);
    grid->addWidget(field, row, 1);
}

} // namespace

// Creates the controls with designed German texts and object names but without values, so the
// dialog is not ready to show until LoadSettings has run. Each control gets a parent, and Qt
// deletes it with the dialog. A new control needs its place in a layout here and a line in both
// LoadSettings and StoreSettings.
TDlgOptionen::TDlgOptionen(QWidget *parent) : TDlgOrvena(QStringLiteral("DlgOptionen"), parent)
{
    setWindowTitle(QStringLiteral("Optionen"));
    // The two actions carry texts and shortcuts, and the buttons at the bottom are built from
    // them, so key and button end in the same accept or reject.
    Action_Okay = NewAction(QStringLiteral("Action_Okay"), QStringLiteral("OK"), QStringLiteral("Änderungen übernehmen"), this);
    Action_Okay->setShortcut(Qt::Key_Return);
    Action_Cancel = NewAction(QStringLiteral("Action_Cancel"), QStringLiteral("Abbrechen"), QStringLiteral("Bearbeitung abbrechen"), this);
    Action_Cancel->setShortcut(Qt::Key_Escape);
    connect(Action_Okay, &QAction::triggered, this, &QDialog::accept);
    connect(Action_Cancel, &QAction::triggered, this, &QDialog::reject);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));

    // ---- Allgemein ----
    QWidget *general = NewPage(PageControl, QStringLiteral("Sheet_Allgemeines"), QStringLiteral("Allgemein"));
    Chk_RememberLastDB = NewCheck(QStringLiteral("Chk_RememberLastDB"), QStringLiteral("An letzte Datenbank erinnern"), general);
    Chk_SaveToIniFile = NewCheck(QStringLiteral("Chk_SaveToIniFile"), QStringLiteral("Optionen in INI-Datei speichern"), general);
    auto *editors = new QGroupBox(QStringLiteral("Externe Bildbearbeitung"), general);
    editors->setObjectName(QStringLiteral("Grp_Externe"));
    auto *editorGrid = new QGridLayout(editors);
    editorGrid->addWidget(NewLabel(QStringLiteral("Lbl_Bezeichnung"), QStringLiteral("Bezeichnung"), editors), 0, 0);
    editorGrid->addWidget(NewLabel(QStringLiteral("Lbl_Anwendung"), QStringLiteral("Anwendung"), editors), 0, 1);
    // The rows count from 0 here, but the object names and the settings count from 1: i = 0 is
    // Edit_App_Bez_1. In the grid the row is i + 1 because row 0 holds the headings.
    for (int i = 0; i < 3; ++i) {
        Edit_App_Bez[i] = NewEdit(QStringLiteral("Edit_App_Bez_%1").arg(i + 1), editors);
        // The limit also applies to setText, so a longer name from the settings is cut to 30
        // characters when it is loaded.
        Edit_App_Bez[i]->setMaxLength(30);
        Edit_App_Exe[i] = NewEdit(QStringLiteral("Edit_App_Exe_%1").arg(i + 1), editors);
        Edit_App_Exe[i]->setMaxLength(200);
        Btn_App[i] = NewPushButton(QStringLiteral("Btn_App_%1").arg(i + 1), QStringLiteral("..."), editors);
        // The lambda takes i by value, so each button keeps its own row; a reference would refer
        // to a loop variable that is gone by the time of the click.
        connect(Btn_App[i], &QPushButton::clicked, this, [this, i] { Btn_AppClick(i); });
        editorGrid->addWidget(Edit_App_Bez[i], i + 1, 0);
        editorGrid->addWidget(Edit_App_Exe[i], i + 1, 1);
        editorGrid->addWidget(Btn_App[i], i + 1, 2);
    }
    editorGrid->setColumnStretch(1, 2);
    auto *generalLayout = new QVBoxLayout(general);
    generalLayout->addWidget(Chk_RememberLastDB);
    generalLayout->addWidget(Chk_SaveToIniFile);
    generalLayout->addWidget(editors);
    generalLayout->addStretch();

    // ---- Browser ----
    QWidget *browser = NewPage(PageControl, QStringLiteral("Sheet_Browser"), QStringLiteral("Browser"));
    QGroupBox *maxBox = nullptr;
    // The five numbers follow kMaxPictureSteps; "Unbegrenzt" gets id 5, one past the table, which
    // both loading and storing rely on.
    Rg_MaxPicturesInBrowser = NewRadioGroup(QStringLiteral("Rg_MaxPicturesInBrowser"), QStringLiteral("Maximale Trefferanzahl"),
                                            {"100", "250", "500", "1000", "2000", "Unbegrenzt"}, 2, browser, maxBox);
    Chk_BrowserNoExposure = NewCheck(QStringLiteral("Chk_BrowserNoExposure"), QStringLiteral("Belichtungskorrektur deaktivieren"), browser);
    Chk_BrowserNoGrayScale = NewCheck(QStringLiteral("Chk_BrowserNoGrayScale"), QStringLiteral("Keine Graustufenkonvertierung"), browser);
    Chk_BrowserUseImportDate = NewCheck(QStringLiteral("Chk_BrowserUseImportDate"),
                                        QStringLiteral("Importdatum verwenden, wenn das\nAufnahmedatum leer"), browser);
    // The doubled ampersand shows as a single one; Qt takes a single ampersand in a button text as
    // the mark of a shortcut letter.
    Chk_BrowserRemoveAtDragDrop = NewCheck(QStringLiteral("Chk_BrowserRemoveAtDragDrop"),
                                           QStringLiteral("Bilder bei Drag && Drop Operationen\naus der Listenansicht entfernen"), browser);
    Chk_BrowserGridLines = NewCheck(QStringLiteral("Chk_BrowserGridLines"), QStringLiteral("Gitterlinien anzeigen"), browser);
    QGroupBox *descBox = nullptr;
    Rg_FileDesc = NewRadioGroup(QStringLiteral("Rg_FileDesc"), QStringLiteral("Fotobezeichung ohne Angabe"),
                                {"<...>", "Dateiname", "Dateiname, Größe", "Dateiname, Größe, Aufnahmedatum"}, 1, browser, descBox);
    auto *browserGrid = new QGridLayout(browser);
    // The two group boxes share column 0, rows 0 to 2 and 3 to 5, beside the check boxes in column
    // 1. The empty row 6 takes the spare height, so the controls stay together at the top.
    browserGrid->addWidget(maxBox, 0, 0, 3, 1);
    browserGrid->addWidget(Chk_BrowserNoExposure, 0, 1);
    browserGrid->addWidget(Chk_BrowserNoGrayScale, 1, 1);
    browserGrid->addWidget(Chk_BrowserGridLines, 2, 1);
    browserGrid->addWidget(Chk_BrowserUseImportDate, 3, 1);
    browserGrid->addWidget(Chk_BrowserRemoveAtDragDrop, 4, 1);
    browserGrid->addWidget(descBox, 3, 0, 3, 1);
    browserGrid->setRowStretch(6, 1);

    // ---- Betrachter ----
    QWidget *viewer = NewPage(PageControl, QStringLiteral("Sheet_Betrachter"), QStringLiteral("Betrachter"));
    Edit_ViewerViewSize = NewNumber(QStringLiteral("Edit_ViewerViewSize"), 50, 100, viewer);
    Chk_ViewerShowStatusPanel = NewCheck(QStringLiteral("Chk_ViewerShowStatusPanel"), QStringLiteral("Statuszeile anzeigen"), viewer);
    Chk_NoExposure = NewCheck(QStringLiteral("Chk_NoExposure"), QStringLiteral("Belichtungskorrektur deaktivieren"), viewer);
    Chk_NoFrame = NewCheck(QStringLiteral("Chk_NoFrame"), QStringLiteral("Keine Ausschnitte verwenden"), viewer);
    Chk_NoGrayScale = NewCheck(QStringLiteral("Chk_NoGrayScale"), QStringLiteral("Keine Graustufenkonvertierung"), viewer);
    Chk_ViewerShowMenubar = NewCheck(QStringLiteral("Chk_ViewerShowMenubar"), QStringLiteral("Menüzeile anzeigen"), viewer);
    Chk_ViewerShadowDesign = NewCheck(QStringLiteral("Chk_ViewerShadowDesign"), QStringLiteral("3D-Design mit Schatten"), viewer);
    auto *frameBox = new QGroupBox(QStringLiteral("Bilderrahmen"), viewer);
    frameBox->setObjectName(QStringLiteral("Grp_ViewerFrame"));
    Chk_ViewerShowFrame = NewCheck(QStringLiteral("Chk_ViewerShowFrame"), QStringLiteral("Rahmen um Bilder zeichnen"), frameBox);
    Edit_ViewerFrameSize = NewNumber(QStringLiteral("Edit_ViewerFrameSize"), 2, 20, frameBox);
    auto *frameGrid = new QGridLayout(frameBox);
    frameGrid->addWidget(Chk_ViewerShowFrame, 0, 0, 1, 2);
    AddRow(frameGrid, 1, frameBox, QStringLiteral("Lbl_ViewerFrameSize"), QStringLiteral("Rahmenbreite in Pixel"), Edit_ViewerFrameSize);
    auto *colorBox = new QGroupBox(QStringLiteral("Farben"), viewer);
    colorBox->setObjectName(QStringLiteral("Grp_ViewerColors"));
    // Stays empty until LoadSettings calls FillColorList; the same goes for the three lists below.
    Cb_ViewerBackColor = NewColorList(QStringLiteral("Cb_ViewerBackColor"), colorBox);
    Cb_ViewerFrameColor = NewColorList(QStringLiteral("Cb_ViewerFrameColor"), colorBox);
    Cb_ViewerStatusColor = NewColorList(QStringLiteral("Cb_ViewerStatusColor"), colorBox);
    Cb_ViewerFontColor = NewColorList(QStringLiteral("Cb_ViewerFontColor"), colorBox);
    auto *colorGrid = new QGridLayout(colorBox);
    AddRow(colorGrid, 0, colorBox, QStringLiteral("Lbl_ViewerBackColor"), QStringLiteral("Hintergrund"), Cb_ViewerBackColor);
    AddRow(colorGrid, 1, colorBox, QStringLiteral("Lbl_ViewerFrameColor"), QStringLiteral("Bildrahmen"), Cb_ViewerFrameColor);
    AddRow(colorGrid, 2, colorBox, QStringLiteral("Lbl_ViewerStatusColor"), QStringLiteral("Statuszeile"), Cb_ViewerStatusColor);
    AddRow(colorGrid, 3, colorBox, QStringLiteral("Lbl_ViewerFontColor"), QStringLiteral("Schrift"), Cb_ViewerFontColor);
    auto *gammaBox = new QGroupBox(QStringLiteral("Gammakorrektur"), viewer);
    gammaBox->setObjectName(QStringLiteral("Grp_Gamma"));
    Tb_Gamma = new QSlider(Qt::Horizontal, gammaBox);
    Tb_Gamma->setObjectName(QStringLiteral("Tb_Gamma"));
    // Hundredths of the gamma value, so 1 to 300 stands for 0.01 to 3.00, and zero cannot be
    // chosen.
    Tb_Gamma->setRange(1, 300);
    Tb_Gamma->setPageStep(10);
    Tb_Gamma->setTickInterval(10);
    Tb_Gamma->setTickPosition(QSlider::TicksBelow);
    Edit_Gamma = NewEdit(QStringLiteral("Edit_Gamma"), gammaBox);
    // Only shows the slider's value; Tb_GammaChange writes it.
    Edit_Gamma->setReadOnly(true);
    Edit_Gamma->setMaximumWidth(60);
    Chk_Aktiv = NewCheck(QStringLiteral("Chk_Aktiv"), QStringLiteral("Gammakorrektur Aktiv"), gammaBox);
    auto *gammaGrid = new QGridLayout(gammaBox);
    gammaGrid->addWidget(Tb_Gamma, 0, 0);
    gammaGrid->addWidget(Edit_Gamma, 0, 1);
    gammaGrid->addWidget(Chk_Aktiv, 1, 0, 1, 2);
    // Connected only after the range is set and the field and the check box exist. Setting the
    // range moves a new slider from 0 to 1 and emits valueChanged, and the handler would then use
    // two controls not yet created.
    connect(Tb_Gamma, &QSlider::valueChanged, this, &TDlgOptionen::Tb_GammaChange);
    Cb_Betrachter_Kantenglaettung = NewList(QStringLiteral("Cb_Betrachter_Kantenglaettung"), {"Ohne", "Schnelle Anzeige", "Hohe Qualität"}, viewer);
    Cb_ViewerMonitor = NewList(QStringLiteral("Cb_ViewerMonitor"), {"Ausflösung", "Anwendung", "Monitor 1"}, viewer);
    auto *viewerGrid = new QGridLayout(viewer);
    AddRow(viewerGrid, 0, viewer, QStringLiteral("Lbl_ViewerViewSize"), QStringLiteral("Anzeigebereich in %"), Edit_ViewerViewSize);
    viewerGrid->addWidget(Chk_ViewerShowStatusPanel, 1, 0, 1, 2);
    viewerGrid->addWidget(Chk_NoExposure, 2, 0, 1, 2);
    viewerGrid->addWidget(Chk_NoFrame, 3, 0, 1, 2);
    viewerGrid->addWidget(Chk_NoGrayScale, 4, 0, 1, 2);
    viewerGrid->addWidget(Chk_ViewerShowMenubar, 5, 0, 1, 2);
    viewerGrid->addWidget(Chk_ViewerShadowDesign, 6, 0, 1, 2);
    AddRow(viewerGrid, 7, viewer, QStringLiteral("Lbl_Betrachter_Kantenglaettung"), QStringLiteral("Kantenglättung"), Cb_Betrachter_Kantenglaettung);
    AddRow(viewerGrid, 8, viewer, QStringLiteral("Lbl_ViewerMonitor"), QStringLiteral("Monitor"), Cb_ViewerMonitor);
    // The three boxes stand in column 2 next to the rows 0 to 1, 2 to 5 and 6 to 8 of the left
    // side; a row added on the left means shifting these spans and the stretch row 9.
    viewerGrid->addWidget(frameBox, 0, 2, 2, 1);
    viewerGrid->addWidget(colorBox, 2, 2, 4, 1);
    viewerGrid->addWidget(gammaBox, 6, 2, 3, 1);
    viewerGrid->setRowStretch(9, 1);

    // ---- Diashow ----
    QWidget *slides = NewPage(PageControl, QStringLiteral("Sheet_Diashow"), QStringLiteral("Diashow"));
    Edit_SlideViewSize = NewNumber(QStringLiteral("Edit_SlideViewSize"), 50, 100, slides);
    Chk_SlideShowStatusPanel = NewCheck(QStringLiteral("Chk_SlideShowStatusPanel"), QStringLiteral("Statuszeile anzeigen"), slides);
    Chk_SlideEndlos = NewCheck(QStringLiteral("Chk_SlideEndlos"), QStringLiteral("Endlosschleife"), slides);
    Chk_SlideAutoClose = NewCheck(QStringLiteral("Chk_SlideAutoClose"), QStringLiteral("Automatisch Schließen"), slides);
    Chk_SlideShadowDesign = NewCheck(QStringLiteral("Chk_SlideShadowDesign"), QStringLiteral("3D-Design mit Schatten"), slides);
    Chk_SlideShowFrame = NewCheck(QStringLiteral("Chk_SlideShowFrame"), QStringLiteral("Rahmen um Bilder zeichnen"), slides);
    Edit_SlideFrameSize = NewNumber(QStringLiteral("Edit_SlideFrameSize"), 2, 20, slides);
    auto *delayBox = new QGroupBox(QStringLiteral("Verzögerung"), slides);
    delayBox->setObjectName(QStringLiteral("Grp_Delay"));
    // Up to 24 hours, 59 minutes and 59 seconds can be set, which is 89999 seconds.
    Edit_DelayHours = NewNumber(QStringLiteral("Edit_DelayHours"), 0, 24, delayBox);
    Edit_DelayMinutes = NewNumber(QStringLiteral("Edit_DelayMinutes"), 0, 59, delayBox);
    Edit_DelaySeconds = NewNumber(QStringLiteral("Edit_DelaySeconds"), 0, 59, delayBox);
    auto *delayGrid = new QGridLayout(delayBox);
    AddRow(delayGrid, 0, delayBox, QStringLiteral("Lbl_DelayHours"), QStringLiteral("Stunden"), Edit_DelayHours);
    AddRow(delayGrid, 1, delayBox, QStringLiteral("Lbl_DelayMinutes"), QStringLiteral("Minuten"), Edit_DelayMinutes);
    AddRow(delayGrid, 2, delayBox, QStringLiteral("Lbl_DelaySeconds"), QStringLiteral("Sekunden"), Edit_DelaySeconds);
    auto *effectBox = new QGroupBox(QStringLiteral("Überblendungs Effekte"), slides);
    effectBox->setObjectName(QStringLiteral("Grp_RollOver"));
    // Created empty, because its entries are sorted by their translated texts; FillRollOverEffects
    // adds them when the settings are loaded.
    Cb_RollOverEffects_ = NewList(QStringLiteral("Cb_RollOverEffects_"), {}, effectBox);
    Cb_RollOverDuration = NewList(QStringLiteral("Cb_RollOverDuration"), {"Sehr schnell", "Schnell", "Mittel", "Langsam", "Sehr langsam"}, effectBox);
    auto *effectGrid = new QGridLayout(effectBox);
    effectGrid->addWidget(Cb_RollOverEffects_, 0, 0, 1, 2);
    AddRow(effectGrid, 1, effectBox, QStringLiteral("Lbl_RollOverDuration"), QStringLiteral("Effektdauer"), Cb_RollOverDuration);
    Cb_Slide_Kantenglaettung = NewList(QStringLiteral("Cb_Slide_Kantenglaettung"), {"Ohne", "Schnelle Anzeige", "Hohe Qualität"}, slides);
    Cb_SlideMonitor = NewList(QStringLiteral("Cb_SlideMonitor"), {"Ausflösung", "Anwendung", "Monitor 1"}, slides);
    auto *slideGrid = new QGridLayout(slides);
    AddRow(slideGrid, 0, slides, QStringLiteral("Lbl_SlideViewSize"), QStringLiteral("Anzeigebereich in %"), Edit_SlideViewSize);
    slideGrid->addWidget(Chk_SlideShowStatusPanel, 1, 0, 1, 2);
    slideGrid->addWidget(Chk_SlideEndlos, 2, 0, 1, 2);
    slideGrid->addWidget(Chk_SlideAutoClose, 3, 0, 1, 2);
    slideGrid->addWidget(Chk_SlideShadowDesign, 4, 0, 1, 2);
    slideGrid->addWidget(Chk_SlideShowFrame, 5, 0, 1, 2);
    AddRow(slideGrid, 6, slides, QStringLiteral("Lbl_SlideFrameSize"), QStringLiteral("Rahmenbreite in Pixel"), Edit_SlideFrameSize);
    AddRow(slideGrid, 7, slides, QStringLiteral("Lbl_Slide_Kantenglaettung"), QStringLiteral("Kantenglättung"), Cb_Slide_Kantenglaettung);
    AddRow(slideGrid, 8, slides, QStringLiteral("Lbl_SlideMonitor"), QStringLiteral("Monitor"), Cb_SlideMonitor);
    slideGrid->addWidget(delayBox, 0, 2, 4, 1);
    slideGrid->addWidget(effectBox, 4, 2, 3, 1);
    slideGrid->setRowStretch(9, 1);
    // The signal clicked comes from the user's click and not from setChecked, so these handlers do
    // not run while settings are loaded; LoadSettings calls them itself at the right moment.
    connect(Chk_SlideEndlos, &QCheckBox::clicked, this, &TDlgOptionen::Chk_SlideEndlosClick);
    connect(Chk_ViewerShowFrame, &QCheckBox::clicked, this, &TDlgOptionen::Chk_ViewerShowFrameClick);
    connect(Chk_SlideShowFrame, &QCheckBox::clicked, this, &TDlgOptionen::Chk_SlideShowFrameClick);

    // ---- Bilder laden ----
    QWidget *loading = NewPage(PageControl, QStringLiteral("Sheet_BilderLaden"), QStringLiteral("Bilder laden"));
    // RAW lists have no "Auto" entry, so their numbers are one lower than those of the JPG lists
    // for the same size.
    Cb_RAW_Fullscreen = NewList(QStringLiteral("Cb_RAW_Fullscreen"), {"Voll", "Halb"}, loading);
    Cb_RAW_Preview = NewList(QStringLiteral("Cb_RAW_Preview"), {"Voll", "Halb"}, loading);
    Cb_RAW_ThumbNail = NewList(QStringLiteral("Cb_RAW_ThumbNail"), {"Voll", "Halb"}, loading);
    Cb_JPG_Fullscreen = NewList(QStringLiteral("Cb_JPG_Fullscreen"), {"Auto", "Voll", "Halb", "Viertel", "Achtel"}, loading);
    Cb_JPG_Preview = NewList(QStringLiteral("Cb_JPG_Preview"), {"Auto", "Voll", "Halb", "Viertel", "Achtel"}, loading);
    Cb_JPG_ThumbNail = NewList(QStringLiteral("Cb_JPG_ThumbNail"), {"Auto", "Voll", "Halb", "Viertel", "Achtel"}, loading);
    auto *loadGrid = new QGridLayout(loading);
    loadGrid->addWidget(NewLabel(QStringLiteral("Lbl_Vollbildmodus"), QStringLiteral("Vollbildmodus"), loading), 0, 1);
    loadGrid->addWidget(NewLabel(QStringLiteral("Lbl_Vorschaubilder"), QStringLiteral("Vorschaubilder"), loading), 0, 2);
    loadGrid->addWidget(NewLabel(QStringLiteral("Lbl_ThumbNails"), QStringLiteral("ThumbNails"), loading), 0, 3);
    loadGrid->addWidget(NewLabel(QStringLiteral("Lbl_RAW"), QStringLiteral("RAW-Formate"), loading), 1, 0);
    loadGrid->addWidget(NewLabel(QStringLiteral("Lbl_JPG"), QStringLiteral("JPG-Format"), loading), 2, 0);
    loadGrid->addWidget(Cb_RAW_Fullscreen, 1, 1);
    loadGrid->addWidget(Cb_RAW_Preview, 1, 2);
    loadGrid->addWidget(Cb_RAW_ThumbNail, 1, 3);
    loadGrid->addWidget(Cb_JPG_Fullscreen, 2, 1);
    loadGrid->addWidget(Cb_JPG_Preview, 2, 2);
    loadGrid->addWidget(Cb_JPG_ThumbNail, 2, 3);
    loadGrid->setRowStretch(3, 1);

    auto *bar = new QHBoxLayout;
    bar->addStretch();
    bar->addWidget(NewButton(QStringLiteral("Btn_Okay"), Action_Okay, this));
    bar->addWidget(NewButton(QStringLiteral("Btn_Cancel"), Action_Cancel, this));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);
    layout->addLayout(bar);
    resize(620, 440);
}

// Runs on each change of the slider and from LoadSettings. Position 125 gives "1.25", with a
// decimal point whatever the locale. Moving the slider also switches the correction on, so a
// caller that wants the box unticked has to set it afterwards.
void TDlgOptionen::Tb_GammaChange(int position)
{
    Edit_Gamma->setText(QString::number(position / 100.0, 'f', 2));
    Chk_Aktiv->setChecked(true);
}

// Endless running and automatic closing exclude each other: ticking the first clears and locks the
// second. Unticking it only unlocks the second; the earlier tick does not come back.
void TDlgOptionen::Chk_SlideEndlosClick()
{
    const bool endless = Chk_SlideEndlos->isChecked();
    if (endless)
        Chk_SlideAutoClose->setChecked(false);
    Chk_SlideAutoClose->setEnabled(!endless);
}

// The width stays in the disabled field and is still stored, so it is there again when the frame
// is switched back on.
void TDlgOptionen::Chk_ViewerShowFrameClick()
{
    Edit_ViewerFrameSize->setEnabled(Chk_ViewerShowFrame->isChecked());
}

void TDlgOptionen::Chk_SlideShowFrameClick()
{
    Edit_SlideFrameSize->setEnabled(Chk_SlideShowFrame->isChecked());
}

// The row counts from 0. The search starts from the program already entered, and an empty answer
// leaves both fields of the row as they are. After a choice the focus goes to the name field,
// ready for typing a name for the program.
void TDlgOptionen::Btn_AppClick(int row)
{
    ZBrowseRequest request;
    request.FileMode = true;
    request.StartPath = Edit_App_Exe[static_cast<size_t>(row)]->text();
    const QString program = Prompter().browse(request);
    if (program.isEmpty())
        return;
    Edit_App_Exe[static_cast<size_t>(row)]->setText(program);
    Edit_App_Bez[static_cast<size_t>(row)]->setFocus();
}

// Lists no effect, the random effect and the effects 1 to 30 alphabetically in the current
// language. The position in the list therefore says nothing about the effect, and the number
// travels with each entry as item data.
void TDlgOptionen::FillRollOverEffects(int effect)
{
    struct Entry
    {
        QString Text;
        int Effect;
    };
    std::vector<Entry> entries{{GetLangText(kNoEffectText), 0}, {GetLangText(kRandomEffectText), kRandomEffect}};
    // The text number is shifted by one against the effect: effect 1 has text 647 and effect 30
    // has text 647 + 30 - 1 = 676.
    for (int i = 1; i <= 30; ++i)
        entries.push_back({GetLangText(kFirstEffectText + i - 1), i});
    // Compares by the rules of the user's locale, so umlauts are sorted as a reader expects;
    // entries with equal texts keep the order in which they were added.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry &a, const Entry &b) { return QString::localeAwareCompare(a.Text, b.Text) < 0; });
    Cb_RollOverEffects_->clear();
    for (const Entry &entry : entries)
        Cb_RollOverEffects_->addItem(entry.Text, entry.Effect);
    // Looks the effect up by its data. For a number not in the list findData gives -1, nothing is
    // selected, and StoreSettings writes 0, which is no effect.
    Cb_RollOverEffects_->setCurrentIndex(Cb_RollOverEffects_->findData(effect));
}

// Copies the settings into the controls and leaves the settings unchanged. The parts Viewer and
// SlideShow must exist, as they are dereferenced at once. The number of monitors comes from the
// caller and only decides how long the two monitor lists become.
void TDlgOptionen::LoadSettings(const TPrgConfig &config, int monitors)
{
    const TPrgConfigViewer &viewer = *config.Viewer;
    const TPrgConfigSlideShow &slides = *config.SlideShow;
    Chk_RememberLastDB->setChecked(config.GetRememberLastDataBase());
    Chk_SaveToIniFile->setChecked(config.GetSaveToIniFile());
    for (int i = 0; i < 3; ++i) {
        Edit_App_Bez[static_cast<size_t>(i)]->setText(config.GetExtPixProcName(i + 1));
        Edit_App_Exe[static_cast<size_t>(i)]->setText(config.GetExtPixProc(i + 1));
    }

    // The position in the table is the button's id: 500 is found at position 2. A value not in the
    // table makes find stop at the end, position 5, which is the button "Unbegrenzt"; so the
    // unlimited value needs no case of its own.
    const int *step = std::find(std::begin(kMaxPictureSteps), std::end(kMaxPictureSteps), config.GetMaxPictures());
    CheckItem(Rg_MaxPicturesInBrowser, static_cast<int>(step - std::begin(kMaxPictureSteps)));
    Chk_BrowserNoExposure->setChecked(config.GetNoExposure());
    Chk_BrowserNoGrayScale->setChecked(config.GetNoGrayScale());
    Chk_BrowserUseImportDate->setChecked(config.GetUseImportDate());
    Chk_BrowserRemoveAtDragDrop->setChecked(config.GetRemoveAtDragDrop());
    Chk_BrowserGridLines->setChecked(config.GetGridLines());
    CheckItem(Rg_FileDesc, config.GetDesignation());

    Edit_ViewerViewSize->setValue(viewer.GetViewSize());
    Chk_ViewerShowStatusPanel->setChecked(viewer.GetShowStatusPanel());
    Chk_NoExposure->setChecked(viewer.GetNoExposure());
    Chk_NoFrame->setChecked(viewer.GetNoFrame());
    Chk_NoGrayScale->setChecked(viewer.GetNoGrayScale());
    Chk_ViewerShowMenubar->setChecked(viewer.GetShowMenuBar());
    Chk_ViewerShadowDesign->setChecked(viewer.GetShadowDesign());
    Chk_ViewerShowFrame->setChecked(viewer.GetShowFrame());
    Edit_ViewerFrameSize->setValue(viewer.GetFrameSize());
    // The lists must have their entries before a colour can be selected in them, so the filling
    // comes first.
    for (QComboBox *list : {Cb_ViewerBackColor, Cb_ViewerFrameColor, Cb_ViewerStatusColor, Cb_ViewerFontColor})
        FillColorList(list);
    SelectListColor(Cb_ViewerBackColor, viewer.GetBackColor());
    SelectListColor(Cb_ViewerFrameColor, viewer.GetFrameColor());
    SelectListColor(Cb_ViewerStatusColor, viewer.GetStatusColor());
    SelectListColor(Cb_ViewerFontColor, viewer.GetFontColor());
    {
        // The change handler runs once even when the position stays, and ticks the box;
        // only then does the box take its own setting.
        const QSignalBlocker quiet(Tb_Gamma);
        Tb_Gamma->setValue(viewer.GetGammaValue());
    }
    Tb_GammaChange(Tb_Gamma->value());
    Chk_Aktiv->setChecked(viewer.GetGammaUse());
    SetIndex(Cb_Betrachter_Kantenglaettung, viewer.GetAntiAliasing());
    FillMonitorList(Cb_ViewerMonitor, monitors, viewer.GetMonitor());

    Edit_SlideViewSize->setValue(slides.GetViewSize());
    Chk_SlideShowStatusPanel->setChecked(slides.GetShowStatusPanel());
    Chk_SlideAutoClose->setChecked(slides.GetAutoClose());
    Chk_SlideShadowDesign->setChecked(slides.GetShadowDesign());
    Chk_SlideShowFrame->setChecked(slides.GetShowFrame());
    Edit_SlideFrameSize->setValue(slides.GetFrameSize());
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    // The settings hold the delay as one number of seconds; StoreSettings puts the three parts
    // together again.
    SplitSeconds(slides.GetDelay(), hours, minutes, seconds);
    Edit_DelayHours->setValue(hours);
    Edit_DelayMinutes->setValue(minutes);
    Edit_DelaySeconds->setValue(seconds);
    Chk_SlideEndlos->setChecked(slides.GetInfinite());
    // Called by hand because setChecked does not emit clicked. It has to follow the loading of
    // both boxes: if the settings hold endless and automatic closing together, the second is
    // cleared and locked here.
    Chk_SlideEndlosClick();
    FillRollOverEffects(slides.GetRollOverEffect());
    SetIndex(Cb_RollOverDuration, slides.GetRollOverDuration());
    SetIndex(Cb_Slide_Kantenglaettung, slides.GetAntiAliasing());
    FillMonitorList(Cb_SlideMonitor, monitors, slides.GetMonitor());
    // Brings the two width fields into line with the frame boxes loaded above, for the same
    // reason.
    Chk_ViewerShowFrameClick();
    Chk_SlideShowFrameClick();

    SetIndex(Cb_RAW_Fullscreen, config.GetLoadRawFullscreen());
    SetIndex(Cb_RAW_Preview, config.GetLoadRawPreview());
    SetIndex(Cb_RAW_ThumbNail, config.GetLoadRawThumbNail());
    SetIndex(Cb_JPG_Fullscreen, config.GetLoadJpgFullscreen());
    SetIndex(Cb_JPG_Preview, config.GetLoadJpgPreview());
    SetIndex(Cb_JPG_ThumbNail, config.GetLoadJpgThumbNail());
}

// Writes the state of all controls, changed or not, so LoadSettings must have run before;
// otherwise the settings would be overwritten with the values of an empty form.
void TDlgOptionen::StoreSettings(TPrgConfig &config) const
{
    config.SetRememberLastDataBase(Chk_RememberLastDB->isChecked());
    config.SetSaveToIniFile(Chk_SaveToIniFile->isChecked());
    for (int i = 0; i < 3; ++i) {
        config.SetExtPixProcName(i + 1, Edit_App_Bez[static_cast<size_t>(i)]->text());
        config.SetExtPixProc(i + 1, Edit_App_Exe[static_cast<size_t>(i)]->text());
    }

    config.SetNoExposure(Chk_BrowserNoExposure->isChecked());
    config.SetNoGrayScale(Chk_BrowserNoGrayScale->isChecked());
    config.SetUseImportDate(Chk_BrowserUseImportDate->isChecked());
    config.SetRemoveAtDragDrop(Chk_BrowserRemoveAtDragDrop->isChecked());
    config.SetDesignation(CheckedItem(Rg_FileDesc));
    config.SetGridLines(Chk_BrowserGridLines->isChecked());
    const int maxItem = CheckedItem(Rg_MaxPicturesInBrowser);
    // Buttons 0 to 4 index the table; button 5 is past its end and has to be caught before the
    // access.
    config.SetMaxPictures(maxItem < 5 ? kMaxPictureSteps[maxItem] : kUnlimitedPictures);

    TPrgConfigViewer &viewer = *config.Viewer;
    viewer.SetShadowDesign(Chk_ViewerShadowDesign->isChecked());
    viewer.SetShowStatusPanel(Chk_ViewerShowStatusPanel->isChecked());
    viewer.SetShowMenuBar(Chk_ViewerShowMenubar->isChecked());
    viewer.SetShowFrame(Chk_ViewerShowFrame->isChecked());
    viewer.SetFrameSize(Edit_ViewerFrameSize->value());
    viewer.SetViewSize(Edit_ViewerViewSize->value());
    viewer.SetBackColor(SelectedListColor(Cb_ViewerBackColor));
    viewer.SetFrameColor(SelectedListColor(Cb_ViewerFrameColor));
    viewer.SetStatusColor(SelectedListColor(Cb_ViewerStatusColor));
    viewer.SetFontColor(SelectedListColor(Cb_ViewerFontColor));
    viewer.SetGammaValue(Tb_Gamma->value());
    // Not the last word: at slider position 100 the switch is turned off again below, even if the
    // box is ticked, so this line must stay ahead of that check.
    viewer.SetGammaUse(Chk_Aktiv->isChecked());
    viewer.SetNoExposure(Chk_NoExposure->isChecked());
    viewer.SetNoFrame(Chk_NoFrame->isChecked());
    viewer.SetNoGrayScale(Chk_NoGrayScale->isChecked());
    viewer.SetAntiAliasing(Index(Cb_Betrachter_Kantenglaettung));
    viewer.SetMonitor(Index(Cb_ViewerMonitor));
    // A gamma of 1.00 corrects nothing.
    if (Tb_Gamma->value() == 100)
        viewer.SetGammaUse(false);

    TPrgConfigSlideShow &slides = *config.SlideShow;
    // Back to one number: 1 hour, 2 minutes and 5 seconds give 3600 + 120 + 5 = 3725.
    slides.SetDelay(Edit_DelayHours->value() * 3600 + Edit_DelayMinutes->value() * 60 + Edit_DelaySeconds->value());
    slides.SetShadowDesign(Chk_SlideShadowDesign->isChecked());
    slides.SetShowStatusPanel(Chk_SlideShowStatusPanel->isChecked());
    slides.SetInfinite(Chk_SlideEndlos->isChecked());
    slides.SetAutoClose(Chk_SlideAutoClose->isChecked());
    slides.SetViewSize(Edit_SlideViewSize->value());
    slides.SetShowFrame(Chk_SlideShowFrame->isChecked());
    slides.SetFrameSize(Edit_SlideFrameSize->value());
    slides.SetAntiAliasing(Index(Cb_Slide_Kantenglaettung));
    slides.SetMonitor(Index(Cb_SlideMonitor));
    // Takes the effect number from the item data, since the list is sorted by text and its index
    // would be a different number.
    slides.SetRollOverEffect(Cb_RollOverEffects_->currentIndex() >= 0 ? Cb_RollOverEffects_->currentData().toInt() : 0);
    slides.SetRollOverDuration(Index(Cb_RollOverDuration));

    config.SetLoadRawFullscreen(Index(Cb_RAW_Fullscreen));
    config.SetLoadRawPreview(Index(Cb_RAW_Preview));
    config.SetLoadRawThumbNail(Index(Cb_RAW_ThumbNail));
    config.SetLoadJpgFullscreen(Index(Cb_JPG_Fullscreen));
    config.SetLoadJpgPreview(Index(Cb_JPG_Preview));
    config.SetLoadJpgThumbNail(Index(Cb_JPG_ThumbNail));
}

// Does nothing as long as there are no settings. On OK the controls are written to the global
// Config; on cancel it keeps its values, because the dialog works on its controls alone until
// then.
void ExecuteOptions()
{
    if (!Config)
        return;
    // A guarded pointer, because the owner form may be destroyed while the dialog runs and would
    // take the dialog with it. In that case exec returns Rejected, so the dialog is not touched
    // again.
    QPointer<TDlgOptionen> dialog = TDlgOrvena::create<TDlgOptionen>(ActiveOwnerForm());
    // Has to come after the creation: the colour and effect lists are filled here and would
    // otherwise meet the translation of the form.
    dialog->LoadSettings(*Config, static_cast<int>(QGuiApplication::screens().size()));
    if (dialog->exec() == QDialog::Accepted)
        dialog->StoreSettings(*Config);
    // The guarded pointer is null if the dialog is already gone, and deleting a null pointer does
    // nothing, so it is not freed twice.
    delete dialog.data();
}
