/*
 * Runs the modal dialogs that export the catalogue's tables to another database, as an SQL script
 * file or straight into a server. The base dialog holds the table list, the options and both run
 * paths; derived dialogs change the target fields, the opening page and ConnectTarget, which
 * returns the open backend for a direct run. An entry routine creates the dialog and must call
 * ShowFirstPage before exec, so that the option rules meet the restored check boxes. The export
 * action picks the run by the page shown and passes the widgets' state and progress callbacks to
 * the engine.
 */
#include "DlgSqlExport.h"

#include "ConnectionFile.h"
#include "FormParts.h"
#include "Fortschrittanzeige.h"
#include "GloVar.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "PrgConfig.h"
#include "Prompter.h"
#include "database/DataBase.h"
#include "database/TracedBackend.h"
#include "database/backends/FirebirdBackend.h"
#include "database/backends/QtSqlBackend.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kDirectQuestionText = 49;
constexpr int kExportDoneText = 255;
constexpr int kExportProgressText = 339;
constexpr int kDataProgressMaximum = 500;
constexpr int kServerExportFailedText = 9257;
constexpr int kBrowseFileText = 9271;

ZDataBase &ExportedDatabase()
{
    if (!DataBase)
        ShowInternalError("C2A7E1904B5D4F6E8A3C0D9B7E1F5A28");
    return *DataBase;
}

// The progress window of a run, closed and the cursor reset however the run ends.
class ZExportProgress
{
public:
    // With data the window's scale is the fixed 500; without, it is the number of tables passed
    // in, so 80 listed tables give a maximum of 80.
    ZExportProgress(const QString &caption, int tables, bool withData)
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ShowProgress(caption, withData ? kDataProgressMaximum : tables, true, withData);
    }
    ~ZExportProgress()
    {
        // Undoes the constructor in reverse order. Qt keeps override cursors on a stack, so the
        // one set there needs exactly one restore, or the wait cursor would outlast the run.
        CloseProgress();
        QApplication::restoreOverrideCursor();
    }
    // The callbacks capture nothing and reach the progress window through free functions, so they
    // hold no pointer to this object.
    ZSqlExportProgress Callbacks() const
    {
        return {[] { StepProgress(); }, [](const QString &name) { SetProgressInfo(name); }};
    }
};

QCheckBox *NewCheckBox(const QString &name, const QString &text, QWidget *parent)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(name);
    return box;
}

template <class T>
void ExecuteExportDialog(bool disableExport)
{
    // QPointer turns null if the dialog is destroyed while exec runs its event loop, for instance
    // together with its owner; the delete below then does nothing.
    QPointer<T> dialog = TDlgOrvena::create<T>(ActiveOwnerForm());
    dialog->ShowFirstPage();
    // Comes after ShowFirstPage, whose call of ApplyOptionRules would otherwise set the action
    // again. The action stays off until a click on one of the two main options or a page change
    // applies the rules anew.
    if (disableExport)
        dialog->Action_Exportieren->setEnabled(false);
    dialog->exec();
    delete dialog.data();
}

} // namespace

TDlgMySQLExport::TDlgMySQLExport(QWidget *parent) : TDlgMySQLExport(QStringLiteral("DlgMySQLExport"), sqlMySql, parent)
{
}

// Builds the three pages, fills the table list and restores the stored control states last, when
// the controls exist. A derived dialog's own controls are created after this and so take no part
// in the restore.
TDlgMySQLExport::TDlgMySQLExport(const QString &formName, uint8_t dialect, QWidget *parent)
    : TDlgOrvena(formName, parent), FDialect(dialect)
{
    setWindowTitle(QStringLiteral("MySQL - Export"));
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));

    Tab_Tabellen = new QWidget(PageControl);
    Tab_Tabellen->setObjectName(QStringLiteral("Tab_Tabellen"));
    Lb_Tabellen = new QListWidget(Tab_Tabellen);
    Lb_Tabellen->setObjectName(QStringLiteral("Lb_Tabellen"));
    Lb_Tabellen->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Btn_Alle = NewPushButton(QStringLiteral("Btn_Alle"), QStringLiteral("Alle"), Tab_Tabellen);
    Chk_Struktur = NewCheckBox(QStringLiteral("Chk_Struktur"), QStringLiteral("Struktur"), Tab_Tabellen);
    Chk_DropTable = NewCheckBox(QStringLiteral("Chk_DropTable"), QStringLiteral("Inklusive \"DROP TABLE\""), Tab_Tabellen);
    Chk_ExportData =
        NewCheckBox(QStringLiteral("Chk_ExportData"), QStringLiteral("Daten exportieren"), Tab_Tabellen);
    Chk_EmptyTable = NewCheckBox(QStringLiteral("Chk_EmptyTable"), QStringLiteral("Tabellen leeren"), Tab_Tabellen);
    Chk_SplitSQLFiles =
        NewCheckBox(QStringLiteral("Chk_SplitSQLFiles"), QStringLiteral("SQL - Dateien auf 1M splitten"), Tab_Tabellen);
    auto *tablesLayout = new QHBoxLayout(Tab_Tabellen);
    auto *listColumn = new QVBoxLayout;
    listColumn->addWidget(Lb_Tabellen);
    listColumn->addWidget(Btn_Alle, 0, Qt::AlignLeft);
    tablesLayout->addLayout(listColumn, 1);
    auto *options = new QVBoxLayout;
    for (QCheckBox *box : {Chk_Struktur, Chk_DropTable, Chk_ExportData, Chk_EmptyTable, Chk_SplitSQLFiles})
        options->addWidget(box);
    options->addStretch();
    tablesLayout->addLayout(options);

    Tab_Skript = new QWidget(PageControl);
    Tab_Skript->setObjectName(QStringLiteral("Tab_Skript"));
    Edit_Skript = NewEdit(QStringLiteral("Edit_Skript"), Tab_Skript);
    Btn_Skript = NewPushButton(QStringLiteral("Btn_Skript"), GetLangText(kBrowseFileText), Tab_Skript);
    auto *scriptLayout = new QGridLayout(Tab_Skript);
    AddFieldRows(scriptLayout, Tab_Skript, {{QStringLiteral("Lbl_Skript"), QStringLiteral("Ausgabedatei"), Edit_Skript}});
    // Column 2 puts the button beside the label and field of row 0; the stretch on row 1 keeps
    // them at the top of the page.
    scriptLayout->addWidget(Btn_Skript, 0, 2);
    scriptLayout->setRowStretch(1, 1);

    Tab_Direkt = new QWidget(PageControl);
    Tab_Direkt->setObjectName(QStringLiteral("Tab_Direkt"));
    Grp_Anmeldung = new QGroupBox(QStringLiteral("Anmeldung"), Tab_Direkt);
    Grp_Anmeldung->setObjectName(QStringLiteral("Grp_Anmeldung"));
    Edit_Host = NewEdit(QStringLiteral("Edit_Host"), Grp_Anmeldung);
    Edit_Datenbank = NewEdit(QStringLiteral("Edit_Datenbank"), Grp_Anmeldung);
    Edit_Username = NewEdit(QStringLiteral("Edit_Username"), Grp_Anmeldung);
    Edit_Password = NewPasswordEdit(QStringLiteral("Edit_Password"), Grp_Anmeldung);
    auto *loginLayout = new QGridLayout(Grp_Anmeldung);
    AddFieldRows(loginLayout, Grp_Anmeldung,
                 {{QStringLiteral("Lbl_Host"), QStringLiteral("Hostname"), Edit_Host},
                  {QStringLiteral("Lbl_Datenbank"), QStringLiteral("Datenbank"), Edit_Datenbank},
                  {QStringLiteral("Lbl_Username"), QStringLiteral("Benutzername"), Edit_Username},
                  {QStringLiteral("Lbl_Password"), QStringLiteral("Passwort"), Edit_Password}});
    auto *directLayout = new QVBoxLayout(Tab_Direkt);
    directLayout->addWidget(Grp_Anmeldung);
    directLayout->addStretch();
    FTargetFields = Grp_Anmeldung;

    PageControl->addTab(Tab_Tabellen, QStringLiteral("Tabellen"));
    PageControl->addTab(Tab_Skript, QStringLiteral("Skript"));
    PageControl->addTab(Tab_Direkt, QStringLiteral("Direkt"));

    Action_Exportieren = NewAction(QStringLiteral("Action_Exportieren"), QStringLiteral("Exportieren"),
                                   QStringLiteral("Den Export ausführen"), this);
    Action_Close = NewAction(QStringLiteral("Action_Close"), QStringLiteral("Schließen"), QString(), this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(NewButton(QStringLiteral("Btn_Exportieren"), Action_Exportieren, this));
    buttons->addWidget(NewButton(QStringLiteral("Btn_Close"), Action_Close, this));
    layout->addLayout(buttons);
    resize(520, 380);

    ZDataBase &database = ExportedDatabase();
    // Table numbers run from 1 to TableCount inclusive. The number is kept in the item because
    // sorting changes the rows: table 7 may end up in row 0, and Entries still reports 7.
    for (int i = 1; i <= ZDataBase::TableCount(); ++i) {
        auto *item = new QListWidgetItem(database.GetTable(i)->Name(), Lb_Tabellen);
        item->setData(Qt::UserRole, i);
    }
    Lb_Tabellen->sortItems();
    Lb_Tabellen->setCurrentRow(0);
    FFirstPage = Tab_Tabellen;

    connect(Btn_Alle, &QPushButton::clicked, Lb_Tabellen, &QListWidget::selectAll);
    // Qt sends clicked for the user's action but not for setChecked, so the changes made here and
    // in ApplyOptionRules start no further round.
    connect(Chk_Struktur, &QCheckBox::clicked, this, [this] {
        if (Chk_Struktur->isChecked())
            Chk_EmptyTable->setChecked(false);
        else
            Chk_DropTable->setChecked(false);
        ApplyOptionRules();
    });
    connect(Chk_ExportData, &QCheckBox::clicked, this, [this] { ApplyOptionRules(); });
    // The export action depends on the page shown, so a page change applies the rules too. The
    // connection is made after the tabs are added, since adding the first one already changes the
    // current page.
    connect(PageControl, &QTabWidget::currentChanged, this, [this] { ApplyOptionRules(); });
    connect(Btn_Skript, &QPushButton::clicked, this, [this] { Btn_SkriptClick(); });
    connect(Action_Exportieren, &QAction::triggered, this, [this] { Action_ExportierenExecute(); });
    connect(Action_Close, &QAction::triggered, this, &QDialog::reject);

    // Restoring does not run the click handlers, so the dependent boxes are brought in line later,
    // by ShowFirstPage. Without Config the controls keep their initial states.
    if (Config) {
        for (QObject *control : RememberedControls())
            Config->LoadControlState(this, control);
    }
}

TDlgMySQLExport::~TDlgMySQLExport() = default;

// The constructor loads with this list and done saves with it, so a control added here is covered
// in both directions.
QList<QObject *> TDlgMySQLExport::RememberedControls() const
{
    return {Chk_Struktur, Chk_DropTable, Chk_ExportData, Chk_EmptyTable, Chk_SplitSQLFiles,
            Edit_Skript,  Edit_Host,     Edit_Datenbank, Edit_Username};
}

void TDlgMySQLExport::ShowFirstPage()
{
    // Setting the page sends no currentChanged if it is already the current one, as with MySQL's
    // first page; the rules are therefore applied explicitly afterwards.
    PageControl->setCurrentWidget(FFirstPage ? FFirstPage : Tab_Tabellen);
    ApplyOptionRules();
}

void TDlgMySQLExport::done(int result)
{
    // The result plays no part here: closing the dialog through reject stores the control states
    // as well.
    if (Config) {
        for (QObject *control : RememberedControls())
            Config->SaveControlState(this, control);
    }
    TDlgOrvena::done(result);
}

// Brings the dependent boxes and the export action in line with the two main options. With
// Struktur off and data on, DropTable is cleared and disabled, EmptyTable can be chosen, and the
// action is enabled except on the table page. With both off there is nothing to export, so both
// dependent boxes are cleared and disabled and the action is off.
void TDlgMySQLExport::ApplyOptionRules()
{
    if (!Chk_Struktur->isChecked())
        Chk_DropTable->setChecked(false);
    Chk_DropTable->setEnabled(Chk_Struktur->isChecked());
    if (!Chk_ExportData->isChecked())
        Chk_EmptyTable->setChecked(false);
    Chk_EmptyTable->setEnabled(Chk_ExportData->isChecked() && !Chk_Struktur->isChecked());
    Action_Exportieren->setEnabled(PageControl->currentWidget() != Tab_Tabellen
                                   && (Chk_Struktur->isChecked() || Chk_ExportData->isChecked()));
}

ZSqlExportOptions TDlgMySQLExport::Options() const
{
    ZSqlExportOptions options;
    options.Struktur = Chk_Struktur->isChecked();
    options.DropTable = Chk_DropTable->isChecked();
    options.ExportData = Chk_ExportData->isChecked();
    options.EmptyTable = Chk_EmptyTable->isChecked();
    options.SplitFiles = Chk_SplitSQLFiles->isChecked();
    return options;
}

// Unselected tables are listed too, with their flag false, so the size of the result is that of
// the whole list, in its sorted order. The run methods use that size for the progress window.
std::vector<ZSqlExportEntry> TDlgMySQLExport::Entries() const
{
    std::vector<ZSqlExportEntry> entries;
    for (int row = 0; row < Lb_Tabellen->count(); ++row) {
        const QListWidgetItem *item = Lb_Tabellen->item(row);
        entries.push_back({item->data(Qt::UserRole).toInt(), item->isSelected()});
    }
    return entries;
}

QString TDlgMySQLExport::StampText()
{
    const QLocale locale = QLocale::system();
    const QDateTime now = QDateTime::currentDateTime();
    return locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ')
           + locale.toString(now.time(), QLocale::LongFormat);
}

void TDlgMySQLExport::Btn_SkriptClick()
{
    ZSaveRequest request;
    request.Caption = windowTitle();
    request.Filter = QStringLiteral("SQL-Skripts (*.sql)");
    request.DefaultSuffix = QStringLiteral("sql");
    // An empty field is replaced by the relative name export.sql, whose absolute path is the
    // current working directory. With /data/out/a.sql in the field the choice starts in /data/out.
    request.StartFolder = QFileInfo(Edit_Skript->text().isEmpty() ? QStringLiteral("export.sql") : Edit_Skript->text())
                              .absolutePath();
    const QString name = Prompter().saveFile(request);
    // An empty answer leaves the field as it was; ExportToScript tests the field afterwards to
    // notice that no file was chosen.
    if (!name.isEmpty())
        Edit_Skript->setText(name);
}

// On the table page neither branch applies, which agrees with ApplyOptionRules disabling the
// action there.
void TDlgMySQLExport::Action_ExportierenExecute()
{
    if (PageControl->currentWidget() == Tab_Skript)
        ExportToScript();
    else if (PageControl->currentWidget() == Tab_Direkt)
        ExportToServer();
}

void TDlgMySQLExport::ExportToScript()
{
    // A blank file name opens the file choice once. If the field is still blank after that, the
    // run ends without a message.
    if (Edit_Skript->text().trimmed().isEmpty()) {
        Btn_SkriptClick();
        if (Edit_Skript->text().trimmed().isEmpty())
            return;
    }
    const ZSqlExportOptions options = Options();
    const std::vector<ZSqlExportEntry> entries = Entries();
    try {
        // The progress object lives inside the try block, so the window is closed and the cursor
        // restored before the handler shows its box, and also before the message of success.
        const ZExportProgress progress(GetLangText(kExportProgressText), static_cast<int>(entries.size()),
                                       options.ExportData);
        WriteSqlDumpScript(ExportedDatabase(), FDialect, entries, options, Edit_Skript->text().trimmed(), StampText(),
                           progress.Callbacks());
    } catch (const std::exception &error) {
        constexpr int kScriptFailedText = 9256;
        ShowLangLibraryError(kScriptFailedText, ErrorDetail(error));
        return;
    }
    ShowLangInfo(kExportDoneText);
}

std::unique_ptr<ZBackend> TDlgMySQLExport::ConnectTarget()
{
    ZConnectParams params;
    SetHostAndPort(params, Edit_Host->text().trimmed());
    params.Database = Edit_Datenbank->text().trimmed();
    params.User = Edit_Username->text().trimmed();
    // The password is passed exactly as typed, because blanks may belong to it, while the other
    // fields are trimmed.
    params.Password = Edit_Password->text();
    return OpenMySqlDatabase(params);
}

// Serves the different targets with one routine: the virtual ConnectTarget supplies the backend.
// The user is asked before the connection is made, so a refusal touches no server.
void TDlgMySQLExport::ExportToServer()
{
    if (AskYesNoLang(kDirectQuestionText) != mrYes)
        return;
    const ZSqlExportOptions options = Options();
    const std::vector<ZSqlExportEntry> entries = Entries();
    try {
        // Connecting has a wait cursor of its own, as the progress window opens only once the
        // target is there. It is restored on both paths: before the rethrow, so that the error box
        // gets the normal cursor, and on success before ZExportProgress sets its own.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        std::unique_ptr<ZBackend> target;
        try {
            // The target is a connection of the export's own; its statements are traced as the
            // catalogue's are.
            target = TraceStatements(ConnectTarget(), objectName());
        } catch (...) {
            QApplication::restoreOverrideCursor();
            throw;
        }
        QApplication::restoreOverrideCursor();
        const ZExportProgress progress(GetLangText(kExportProgressText), static_cast<int>(entries.size()),
                                       options.ExportData);
        // The progress object was created after the target, so on leaving the block the window
        // closes first and the backend is released after it, both before a handler runs.
        ExportSqlToServer(ExportedDatabase(), *target, entries, options, progress.Callbacks());
    } catch (const ESqlExportDataError &error) {
        // Handlers are tried in order, so the one for data errors stands ahead of std::exception;
        // it reports the same text as a fatal error.
        ShowLangLibraryFatal(kServerExportFailedText, ErrorDetail(error));
    } catch (const std::exception &error) {
        ShowLangLibraryError(kServerExportFailedText, ErrorDetail(error));
    }
}

TDlgFirebirdExport::TDlgFirebirdExport(QWidget *parent)
    : TDlgMySQLExport(QStringLiteral("DlgFirebirdExport"), sqlFirebird, parent)
{
    setWindowTitle(QStringLiteral("Firebird - Export"));
    Btn_Datenbank = new QToolButton(Grp_Anmeldung);
    Btn_Datenbank->setObjectName(QStringLiteral("Btn_Datenbank"));
    Btn_Datenbank->setText(GetLangText(kBrowseFileText));
    // The cast relies on the base constructor having given the group a QGridLayout. Row 1 belongs
    // to the database field, the second entry after the host name, and column 2 is the place
    // beside it.
    auto *grid = static_cast<QGridLayout *>(Grp_Anmeldung->layout());
    grid->addWidget(Btn_Datenbank, 1, 2);
    connect(Btn_Datenbank, &QToolButton::clicked, this, [this] { Btn_DatenbankClick(); });
    // ShowFirstPage reads this after construction, so replacing the base constructor's choice here
    // is early enough.
    FFirstPage = Tab_Direkt;
}

void TDlgFirebirdExport::Btn_DatenbankClick()
{
    ZBrowseRequest request;
    request.FileMode = true;
    request.ExtensionMask = QStringLiteral("*.fdb;");
    if (Config)
        request.StartPath = Config->GetFirebirdDatabaseDirectory();
    const QString file = Prompter().browse(request);
    // An empty answer changes neither the field nor the folder remembered in Config. Otherwise the
    // folder of the chosen file becomes the start path of the next choice.
    if (file.isEmpty())
        return;
    Edit_Datenbank->setText(file);
    if (Config)
        Config->SetFirebirdDatabaseDirectory(QFileInfo(file).absolutePath());
}

std::unique_ptr<ZBackend> TDlgFirebirdExport::ConnectTarget()
{
    ZConnectParams params;
    SetHostAndPort(params, Edit_Host->text().trimmed());
    params.Database = Edit_Datenbank->text().trimmed();
    params.User = Edit_Username->text().trimmed();
    params.Password = Edit_Password->text();
    // Without a host the embedded engine has to be prepared before the database is opened. The
    // reason for a failure travels as UTF-8 text in the exception, which ExportToServer catches
    // and shows.
    if (params.Host.isEmpty()) {
        QString reason;
        if (!PrepareEmbeddedFirebird(EmbeddedFirebirdFolder(), &reason))
            throw std::runtime_error(reason.toStdString());
    }
    return OpenFirebirdDatabase(params);
}

TDlgADOExport::TDlgADOExport(QWidget *parent) : TDlgADOExport(QStringLiteral("DlgADOExport"), sqlMsSql, parent)
{
    setWindowTitle(QStringLiteral("SQL2000 - Export"));
}

TDlgADOExport::TDlgADOExport(const QString &formName, uint8_t dialect, QWidget *parent)
    : TDlgMySQLExport(formName, dialect, parent)
{
    // The login group is hidden rather than deleted, because loading and saving the control states
    // still use its fields.
    Grp_Anmeldung->hide();
    Grp_Verbindung = new QGroupBox(QStringLiteral("Verbindung zur SQL2000-Datenbank"), Tab_Direkt);
    Grp_Verbindung->setObjectName(QStringLiteral("Grp_Verbindung"));
    Edit_Connection = NewEdit(QStringLiteral("Edit_Connection"), Grp_Verbindung);
    ShowLowerCase(Edit_Connection);
    auto *grid = new QGridLayout(Grp_Verbindung);
    AddFieldRows(grid, Grp_Verbindung, {{QStringLiteral("Lbl_Connection"), QStringLiteral("Provider"), Edit_Connection}});
    // Position 0 places the new group above the hidden one and the stretch. The cast holds because
    // the base constructor gives this page a QVBoxLayout.
    static_cast<QVBoxLayout *>(Tab_Direkt->layout())->insertWidget(0, Grp_Verbindung);
    FTargetFields = Grp_Verbindung;
    FFirstPage = Tab_Direkt;
}

// Serves SQL Server and Oracle alike: the dialect given to the constructor steers both the
// conversion of the ADO string and the opening.
std::unique_ptr<ZBackend> TDlgADOExport::ConnectTarget()
{
    ZConnectParams params;
    params.ConnectString = OdbcConnectStringFromAdo(Edit_Connection->text().trimmed(), TargetDialect());
    return OpenOdbcDatabase(TargetDialect(), params);
}

TDlgOracleExport::TDlgOracleExport(QWidget *parent)
    : TDlgADOExport(QStringLiteral("DlgOracleExport"), sqlOracle, parent)
{
    setWindowTitle(QStringLiteral("Oracle - Export"));
    Grp_Verbindung->setTitle(QStringLiteral("Verbindung zur Oracle-Datenbank"));
}

void ExecuteMySQLExport()
{
    ExecuteExportDialog<TDlgMySQLExport>(true);
}

void ExecuteADOExport()
{
    // With false the action starts as the rules leave it: enabled on the opening page if one of
    // the two main options was restored as checked.
    ExecuteExportDialog<TDlgADOExport>(false);
}

void ExecuteOracleExport()
{
    ExecuteExportDialog<TDlgOracleExport>(false);
}

void ExecuteFirebirdExport()
{
    // This dialog opens on the server page, where restored options could enable the export at
    // once; true keeps it off at first.
    ExecuteExportDialog<TDlgFirebirdExport>(true);
}
