/*
 * Builds the tabbed dialog for the catalogue's settings and moves the values between its widgets
 * and a ZCustomising object. The projection list has to be filled before LoadSettings, which
 * selects the stored key among its entries. OK passes through Action_OkayExecute to Save, which
 * changes the settings object given to SaveOnOkay and has it written. Cancel bypasses both and
 * leaves that object untouched.
 */
#include "options/DlgDatabaseOptionen.h"

#include "options/ColorList.h"
#include "framework/Eigenschaften.h"
#include "FormParts.h"
#include "Fortschrittanzeige.h"
#include "GloVar.h"
#include "OrvenaLists.h"
#include "MessageBoxes.h"
#include "database/Customising.h"
#include "database/DataBase.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QPointer>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// LoadSettings and StoreSettings share these keys, so a value returns to the widget it came from.
// Changing a number would cut the dialog off from values already stored in existing catalogues.
constexpr int kOptionsCaptionKey = 30005;
constexpr int kDefaultProjectionKey = 30001;
constexpr int kPersonDisplayKey = 10011;
constexpr int kActivePixColorKey = 10018;
// Goes with the Bool2Flag calls, while the next two flags go with the Bool1Flag calls. The
// position alone does not identify a flag, since the same number can exist in both strings.
constexpr int kHideUserQuerySqlFlag = 4;  // second flag string
constexpr int kAssignCoordsFlag = 31;     // first flag string
constexpr int kBrowserNoFrameFlag = 12;   // first flag string
constexpr int tblGeoProjektionen = 55;

QWidget *NewDatabasePage(QTabWidget *pages, const QString &name, const QString &caption)
{
    auto *page = new QWidget(pages);
    page->setObjectName(name);
    pages->addTab(page, caption);
    return page;
}

QCheckBox *NewDatabaseCheck(const QString &name, const QString &text, QWidget *parent)
{
    auto *check = new QCheckBox(text, parent);
    check->setObjectName(name);
    return check;
}

} // namespace

TDlgDatabaseOptionen::TDlgDatabaseOptionen(QWidget *parent) : TDlgOrvena(QStringLiteral("DlgDatabaseOptionen"), parent)
{
    setWindowTitle(QStringLiteral("Optionen"));
    Action_Okay = NewAction(QStringLiteral("Action_Okay"), QStringLiteral("OK"), QStringLiteral("Änderungen übernehmen"), this);
    Action_Okay->setShortcut(Qt::Key_Return);
    Action_Cancel = NewAction(QStringLiteral("Action_Cancel"), QStringLiteral("Abbrechen"), QStringLiteral("Bearbeitung abbrechen"), this);
    Action_Cancel->setShortcut(Qt::Key_Escape);
    connect(Action_Okay, &QAction::triggered, this, &TDlgDatabaseOptionen::Action_OkayExecute);
    connect(Action_Cancel, &QAction::triggered, this, &QDialog::reject);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->setFocusPolicy(Qt::StrongFocus);

    QWidget *general = NewDatabasePage(PageControl, QStringLiteral("Sheet_Allgemein"), QStringLiteral("Allgemein"));
    Edit_DatabaseName = NewEdit(QStringLiteral("Edit_DatabaseName"), general);
    // The limit also holds for setText, so a longer stored name is shown cut to 100 characters.
    Edit_DatabaseName->setMaxLength(100);
    auto *generalLayout = new QVBoxLayout(general);
    generalLayout->addWidget(NewLabel(QStringLiteral("Lbl_DatabaseName"), QStringLiteral("Bezeichnung der Datenbank"), general));
    generalLayout->addWidget(Edit_DatabaseName);
    generalLayout->addStretch();

    QWidget *queries = NewDatabasePage(PageControl, QStringLiteral("Sheet_Benutzerabfragen"), QStringLiteral("Benutzerabfragen"));
    Chk_HideUserQuerySQL = NewDatabaseCheck(QStringLiteral("Chk_HideUserQuerySQL"), QStringLiteral("SQL-Abfrage im Abfragedialog ausblenden"), queries);
    auto *queriesLayout = new QVBoxLayout(queries);
    queriesLayout->addWidget(Chk_HideUserQuerySQL);
    queriesLayout->addStretch();

    QWidget *persons = NewDatabasePage(PageControl, QStringLiteral("Sheet_Personen"), QStringLiteral("Personen"));
    // The radio group: the box carries the component's name, its unnamed buttons take the
    // group's item texts from the language file.
    auto *display = new QGroupBox(QStringLiteral("Anzeige"), persons);
    display->setObjectName(QStringLiteral("Rg_Personen_Anzeige"));
    // The group makes the buttons exclusive and maps them to numbers. It is no widget, so the
    // buttons still need the box as parent and a place in its layout.
    Rg_Personen_Anzeige = new QButtonGroup(this);
    auto *displayLayout = new QVBoxLayout(display);
    const char *displayItems[] = {"Manuelle Eingabe", "Name, Vorname", "Vorname Name"};
    for (int i = 0; i < 3; ++i) {
        auto *radio = new QRadioButton(QString::fromUtf8(displayItems[i]), display);
        // The id is the value kept in the settings: 1 stands for "Name, Vorname". Reordering the
        // items would therefore change the meaning of numbers already stored.
        Rg_Personen_Anzeige->addButton(radio, i);
        displayLayout->addWidget(radio);
    }
    auto *personsLayout = new QVBoxLayout(persons);
    personsLayout->addWidget(display);
    personsLayout->addStretch();

    QWidget *geo = NewDatabasePage(PageControl, QStringLiteral("Sheet_GeoDaten"), QStringLiteral("GeoDaten"));
    Cb_GeoProjektionen_ = new TRecordComboBox(geo);
    Cb_GeoProjektionen_->setObjectName(QStringLiteral("Cb_GeoProjektionen_"));
    Cb_GeoActivePixColor = new QComboBox(geo);
    Cb_GeoActivePixColor->setObjectName(QStringLiteral("Cb_GeoActivePixColor"));
    Chk_GeoAssignCoords = NewDatabaseCheck(QStringLiteral("Chk_GeoAssignCoords"), QStringLiteral("GPS-Koordinaten an Bilder übergeben"), geo);
    auto *geoLayout = new QVBoxLayout(geo);
    geoLayout->addWidget(NewLabel(QStringLiteral("Lbl_GeoProjektionen"), QStringLiteral("Standard-Anzeigeparameter"), geo));
    geoLayout->addWidget(Cb_GeoProjektionen_);
    geoLayout->addWidget(NewLabel(QStringLiteral("Lbl_GeoActivePixColor"), QStringLiteral("Farbe des aktiven Bildes"), geo));
    geoLayout->addWidget(Cb_GeoActivePixColor);
    geoLayout->addWidget(Chk_GeoAssignCoords);
    geoLayout->addStretch();

    QWidget *browser = NewDatabasePage(PageControl, QStringLiteral("Sheet_Browser"), QStringLiteral("Browser"));
    auto *options = new QGroupBox(QStringLiteral("Optionen"), browser);
    options->setObjectName(QStringLiteral("Grp_BrowserOptionen"));
    Chk_BrowserNoFrame = NewDatabaseCheck(QStringLiteral("Chk_BrowserNoFrame"), QStringLiteral("Keine Ausschnitte anzeigen"), options);
    (new QVBoxLayout(options))->addWidget(Chk_BrowserNoFrame);
    auto *browserLayout = new QVBoxLayout(browser);
    browserLayout->addWidget(options);
    browserLayout->addStretch();

    auto *bar = new QHBoxLayout;
    bar->addStretch();
    bar->addWidget(NewButton(QStringLiteral("Btn_Okay"), Action_Okay, this));
    bar->addWidget(NewButton(QStringLiteral("Btn_Cancel"), Action_Cancel, this));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);
    layout->addLayout(bar);
    resize(540, 300);
}

TDlgDatabaseOptionen::~TDlgDatabaseOptionen()
{
    // This has to happen here: child widgets are deleted later, in the QWidget destructor, so the
    // combo box still exists at this point.
    ClearComboRecords(Cb_GeoProjektionen_);
}

void TDlgDatabaseOptionen::FillProjections(ZDataBase &database)
{
    // Emptying the list first lets the method run again without doubling entries.
    ClearComboRecords(Cb_GeoProjektionen_);
    Cb_GeoProjektionen_->setUpdatesEnabled(false);
    std::unique_ptr<ZResultSet> rows = database.GetTable(tblGeoProjektionen)->SelectAll(false);
    std::vector<std::unique_ptr<ZRecordItem>> items;
    // Next comes before each Current, also for the first row. Every record is owned by its item
    // from the moment it is read, so an exception on the way leaks none.
    while (rows->Next())
        items.push_back(std::make_unique<ZRecordItem>(std::unique_ptr<ZDataRecord>(rows->Current())));
    // Captions compare by the rules of the user's locale, not by character code. The sort is
    // stable, so sets with equal captions stay in the order in which the table returned them.
    std::stable_sort(items.begin(), items.end(), [](const auto &a, const auto &b) {
        return QString::localeAwareCompare(a->ItemText(), b->ItemText()) < 0;
    });
    for (auto &item : items)
        Cb_GeoProjektionen_->AddRecord(std::move(item));
    // A combo box makes the first entry added to an empty list current by itself. Undoing that
    // keeps a projection nobody chose from being stored as the default.
    Cb_GeoProjektionen_->setCurrentIndex(-1);
    Cb_GeoProjektionen_->setUpdatesEnabled(true);
}

void TDlgDatabaseOptionen::LoadSettings(const ZCustomising &settings)
{
    Edit_DatabaseName->setText(settings.GetString(kOptionsCaptionKey));
    Chk_HideUserQuerySQL->setChecked(settings.GetBool2Flag(kHideUserQuerySqlFlag));
    // A stored number without a button, such as 7, changes nothing here. In a new dialog no button
    // is then checked, and StoreSettings writes 0 unless the user picks one.
    if (QAbstractButton *item = Rg_Personen_Anzeige->button(settings.GetInteger(kPersonDisplayKey)))
        item->setChecked(true);
    // Dropping the selection first keeps an earlier choice from surviving when the stored key
    // selects nothing.
    Cb_GeoProjektionen_->setCurrentIndex(-1);
    SelectComboKey(Cb_GeoProjektionen_, settings.GetString(kDefaultProjectionKey));
    // Filled only now: the translation would overwrite the colour names with the form's item texts.
    FillColorList(Cb_GeoActivePixColor);
    // Replaces the white that FillColorList has just selected. A stored colour outside the named
    // ones joins the list here, so pressing OK without touching it stores the same value again.
    SelectListColor(Cb_GeoActivePixColor, settings.GetInteger(kActivePixColorKey));
    Chk_GeoAssignCoords->setChecked(settings.GetBool1Flag(kAssignCoordsFlag));
    Chk_BrowserNoFrame->setChecked(settings.GetBool1Flag(kBrowserNoFrameFlag));
}

void TDlgDatabaseOptionen::StoreSettings(ZCustomising &settings) const
{
    settings.SetString(kOptionsCaptionKey, Edit_DatabaseName->text().trimmed());
    settings.SetBool2Flag(kHideUserQuerySqlFlag, Chk_HideUserQuerySQL->isChecked());
    // Starts empty, so that without a key from the combo box an empty string is stored as the
    // default projection.
    QString projection;
    GetComboKey(Cb_GeoProjektionen_, projection);
    settings.SetString(kDefaultProjectionKey, projection);
    settings.SetInteger(kActivePixColorKey, SelectedListColor(Cb_GeoActivePixColor));
    settings.SetBool1Flag(kAssignCoordsFlag, Chk_GeoAssignCoords->isChecked());
    // checkedId is -1 when no button is checked; the maximum turns that into 0, manual entry.
    settings.SetInteger(kPersonDisplayKey, std::max(0, Rg_Personen_Anzeige->checkedId()));
    settings.SetBool1Flag(kBrowserNoFrameFlag, Chk_BrowserNoFrame->isChecked());
}

void TDlgDatabaseOptionen::Action_OkayExecute()
{
    // The shortcut can trigger OK while the cursor is still in a field. Moving the focus makes
    // that field finish its editing before its value is read.
    PageControl->setFocus(Qt::OtherFocusReason);
    // The tab widget passes its focus on to its tab bar: only there does it arrive. The focus
    // child counts also while the window is not the active one.
    QWidget *target = PageControl;
    // A focus proxy may have a proxy of its own, so the chain is followed to its end, the widget
    // that really receives the focus.
    while (target->focusProxy())
        target = target->focusProxy();
    // The order matters: if a field has kept the focus, nothing is saved and the dialog stays
    // open. It also stays open when Save returns false.
    if (focusWidget() == target && Save())
        accept();
}

bool TDlgDatabaseOptionen::Save()
{
    // Without a target OK merely closes the dialog, and a caller can still fetch the values with
    // StoreSettings.
    if (!FSaveTo)
        return true;
    // StoreSettings changes the shared object before anything is written. This full copy is what a
    // failed save puts back, so that the running program does not go on with values the catalogue
    // never received.
    const ZCustomising before = *FSaveTo;
    StoreSettings(*FSaveTo);
    QString error;
    if (FSaveTo->SaveCustomising(error))
        return true;
    *FSaveTo = before;
    constexpr int kSettingsNotSavedText = 9263;
    ShowLangLibraryError(kSettingsNotSavedText, error);
    return false;
}

void ExecuteDatabaseOptions()
{
    // Both globals are dereferenced below, so without an open catalogue and its settings no dialog
    // appears.
    if (!DataBase || !Customising)
        return;
    // The owner form can destroy the dialog while exec is running. The QPointer then turns null,
    // and the delete at the end does nothing instead of freeing the dialog twice.
    QPointer<TDlgDatabaseOptionen> dialog = TDlgOrvena::create<TDlgDatabaseOptionen>(ActiveOwnerForm());
    try {
        dialog->FillProjections(*DataBase);
        dialog->LoadSettings(*Customising);
        // The dialog keeps the address, not a copy, so the settings object must outlive exec.
        dialog->SaveOnOkay(*Customising);
        dialog->exec();
    } catch (...) {
        // No scope object owns the dialog, so an exception from loading or from exec has to free
        // it here before it travels on.
        delete dialog.data();
        throw;
    }
    delete dialog.data();
}
