// The version-6 upgrade: its dialog, the null-text statements per field kind, the run.
#include "DlgUpgradeToVersion6.h"

#include "DlgUpdateTables.h"
#include "Fortschrittanzeige.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "PrgConfig.h"
#include "WaitCursor.h"
#include "database/Customising.h"
#include "database/DataBase.h"
#include "database/backends/Backend.h"
#include "fields/Fields.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr int kUpgradeConfirmText = 713;
// Keys the current version no longer reads.
constexpr int kObsoleteKey = 20001;
constexpr int kFirstObsoleteRangeKey = 45000;
constexpr int kLastObsoleteRangeKey = 45030;
constexpr int kUpgradedFlag = 1;

ZStatement TextNullStatement(const QString &table, const QString &column, const QString &nullText)
{
    return {QStringLiteral("update %1 set %2 = ? where (%2 = '') or (%2 is null)").arg(table, column), {nullText}};
}

ZStatement NumberNullStatement(const QString &table, const QString &column, const QVariant &zero)
{
    return {QStringLiteral("update %1 set %2 = ? where %2 is null").arg(table, column), {zero}};
}

class ZProgressScope
{
public:
    explicit ZProgressScope(const QString &caption) { ShowProgress(caption, ZDataBase::TableCount(), true, false); }
    ~ZProgressScope() { CloseProgress(); }
    ZProgressScope(const ZProgressScope &) = delete;
    ZProgressScope &operator=(const ZProgressScope &) = delete;
};

QString HostText(const ZConnectParams &params)
{
    return params.Port > 0 ? params.Host + QLatin1Char(':') + QString::number(params.Port) : params.Host;
}

} // namespace

std::optional<ZStatement> NullTextStatement(const ZField &field, const QString &table, uint8_t dialect)
{
    const QString name = ZField::QuoteIdentifier(dialect, table);
    const QString column = field.QuotedColumnName(dialect);
    // The text and memo kinds first: the not-null text kind derives from the text kind.
    if (dynamic_cast<const ZStringField *>(&field) || dynamic_cast<const ZMemoField *>(&field))
        return std::nullopt;
    if (dynamic_cast<const ZBooleanField *>(&field))
        return TextNullStatement(name, column, QStringLiteral("0"));
    if (dynamic_cast<const ZDateField *>(&field))
        return TextNullStatement(name, column, QStringLiteral("00000000"));
    if (dynamic_cast<const ZDateTimeField *>(&field))
        return TextNullStatement(name, column, QStringLiteral("00000000000000"));
    if (dynamic_cast<const ZTimeField *>(&field))
        return TextNullStatement(name, column, QStringLiteral("000000"));
    if (dynamic_cast<const ZDataRecordField *>(&field))
        return TextNullStatement(name, column, QStringLiteral("-"));
    if (dynamic_cast<const ZIntegerField *>(&field))
        return NumberNullStatement(name, column, QVariant(0));
    if (dynamic_cast<const ZInt64Field *>(&field))
        return NumberNullStatement(name, column, QVariant(qlonglong(0)));
    if (dynamic_cast<const ZFloatField *>(&field))
        return NumberNullStatement(name, column, QVariant(0.0));
    if (dynamic_cast<const ZRectField *>(&field) || dynamic_cast<const ZFileDataField *>(&field))
        return TextNullStatement(name, column, QStringLiteral("0,0,0,0"));
    if (dynamic_cast<const ZCoordField *>(&field))
        return TextNullStatement(name, column, QStringLiteral("000:00:0000:0"));
    ShowInternalError("9C3E5A71B2D84F06A1E7C4B09D6F2A38");
}

QString NullTextLogLine(const ZStatement &statement)
{
    QString line = statement.Text;
    for (const QVariant &value : statement.Values) {
        const qsizetype mark = line.indexOf(QLatin1Char('?'));
        if (mark < 0)
            break;
        QString literal;
        if (value.typeId() == QMetaType::QString)
            literal = ZField::QuoteSqlText(value.toString());
        else if (value.typeId() == QMetaType::Double)
            literal = QStringLiteral("0.000");
        else
            literal = value.toString();
        line.replace(mark, 1, literal);
    }
    return line;
}

TDlgUpgradeToVersion6::TDlgUpgradeToVersion6(ZDataBase &database, ZUpgradeSettings &settings, QWidget *parent)
    : TDlgOrvena(QStringLiteral("DlgUpgradeToVersion6"), parent), FDataBase(database), FSettings(settings)
{
    setWindowTitle(QStringLiteral("Datenbank reorganisieren"));
    Lbl_Hinweis = new QLabel(this);
    Lbl_Hinweis->setObjectName(QStringLiteral("Lbl_Hinweis"));
    Lbl_Hinweis->setWordWrap(true);
    Lbl_Hinweis->setText(QStringLiteral(
        "Die Datenbank muss auf den aktuellen Stand gebracht werden, sonst kann das Programm nicht mit ihr "
        "arbeiten. Dieser Schritt kann nicht rückgängig gemacht werden."));
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setReadOnly(true);
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);

    Action_Ausfuehren = new QAction(QStringLiteral("Ausführen"), this);
    Action_Ausfuehren->setObjectName(QStringLiteral("Action_Ausfuehren"));
    Action_Close = new QAction(QStringLiteral("Abbrechen"), this);
    Action_Close->setObjectName(QStringLiteral("Action_Close"));
    connect(Action_Ausfuehren, &QAction::triggered, this, [this] { Action_AusfuehrenExecute(); });
    connect(Action_Close, &QAction::triggered, this, [this] { reject(); });
    const auto button = [this](const QString &name, QAction *action) {
        auto *tool = new QToolButton(this);
        tool->setObjectName(name);
        tool->setDefaultAction(action);
        tool->setToolButtonStyle(Qt::ToolButtonTextOnly);
        tool->setMinimumWidth(90);
        return tool;
    };
    Btn_Ausfuehren = button(QStringLiteral("Btn_Ausfuehren"), Action_Ausfuehren);
    Btn_Close = button(QStringLiteral("Btn_Close"), Action_Close);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Btn_Ausfuehren);
    buttons->addWidget(Btn_Close);
    auto *main = new QVBoxLayout(this);
    main->addWidget(Lbl_Hinweis);
    main->addWidget(Memo, 1);
    main->addLayout(buttons);
    resize(560, 420);
    if (Config)
        Config->RestoreFormPosition(this);
}

void TDlgUpgradeToVersion6::done(int result)
{
    if (Config)
        Config->SaveFormPosition(this);
    TDlgOrvena::done(result);
}

bool TDlgUpgradeToVersion6::UpdateTables()
{
    ZBackend *backend = FDataBase.Backend();
    if (!backend)
        ShowInternalError("3F8A1D62C7E04B59A2D6E0F4B8C13A97");
    const ZConnectParams &params = backend->Params();
    std::unique_ptr<ZUpdateTablesForm> dialog;
    switch (FDataBase.SqlDialect()) {
    case sqlFirebird:
    case sqlMySql: {
        TDlgMySQLUpdateTables *form = FDataBase.SqlDialect() == sqlFirebird
                                          ? TDlgOrvena::create<TDlgFirebirdUpdateTables>(this)
                                          : TDlgOrvena::create<TDlgMySQLUpdateTables>(this);
        dialog.reset(form);
        form->Edit_Host->setText(HostText(params));
        form->Edit_Datenbank->setText(params.Database);
        form->Edit_Username->setText(params.User);
        form->Edit_Password->setText(params.Password);
        break;
    }
    case sqlMsSql:
    case sqlOracle: {
        TDlgADOUpdateTables *form = FDataBase.SqlDialect() == sqlMsSql ? TDlgOrvena::create<TDlgADOUpdateTables>(this)
                                                                       : TDlgOrvena::create<TDlgOracleUpdateTables>(this);
        dialog.reset(form);
        // The open connection's own string, which holds the password: shown as blanks only.
        form->ConnectStringIsOdbc = true;
        form->Edit_Verbindung->setText(params.ConnectString);
        form->Edit_Verbindung->setEnabled(false);
        form->Edit_Verbindung->setEchoMode(QLineEdit::Password);
        form->Edit_Verbindung->setStyleSheet(QStringLiteral("lineedit-password-character: 32;"));
        form->Action_Connect->setEnabled(false);
        form->Action_ConnectExecute();
        break;
    }
    default: ShowInternalError("E27B4C90A5D3416F8B0E9A1C6D2F7B45");
    }
    const bool ok = dialog->ExecuteUnattended();
    // The update's log stays with the upgrade when it failed, so the user sees why.
    if (!ok)
        Memo->appendPlainText(dialog->Memo->toPlainText());
    return ok;
}

void TDlgUpgradeToVersion6::FillNullTexts()
{
    const uint8_t dialect = FDataBase.SqlDialect();
    for (int i = 1; i <= ZDataBase::TableCount(); ++i) {
        StepProgress();
        ZTable &table = *FDataBase.GetTable(i);
        const std::unique_ptr<ZDataRecord> record = table.CreateRecord();
        for (const auto &field : record->GetFields()) {
            const std::optional<ZStatement> statement = NullTextStatement(*field, table.Name(), dialect);
            if (!statement)
                continue;
            Memo->appendPlainText(NullTextLogLine(*statement));
            QCoreApplication::processEvents();
            FDataBase.ExecSql(statement->Text, {}, statement->Values);
        }
    }
}

void TDlgUpgradeToVersion6::Action_AusfuehrenExecute()
{
    if (AskOkCancelLang(kUpgradeConfirmText) != mrOk)
        return;
    // A catalogue whose tables could not be completed is not marked as upgraded: the open
    // closes it again, and the next open tries anew.
    if (!UpdateTables())
        return;
    QString error;
    bool failed = false;
    {
        ZWaitCursor cursor;
        try {
            ZProgressScope progress(windowTitle());
            FillNullTexts();
            FSettings.Remove(kObsoleteKey);
            for (int key = kFirstObsoleteRangeKey; key <= kLastObsoleteRangeKey; ++key)
                FSettings.Remove(key);
        } catch (const std::exception &failure) {
            failed = true;
            error = ErrorDetail(failure);
        }
    }
    constexpr int kUpgradeFailedText = 9258;
    if (failed) {
        ShowLangLibraryFatal(kUpgradeFailedText, error);
        return;
    }
    FSettings.SetBool2Flag(kUpgradedFlag, true);
    try {
        FSettings.SaveCustomising();
    } catch (const std::exception &failure) {
        // Not stored: the catalogue is not marked as upgraded, and the open asks again.
        FSettings.SetBool2Flag(kUpgradedFlag, false);
        ShowLangLibraryFatal(kUpgradeFailedText, ErrorDetail(failure));
        return;
    }
    accept();
}

bool ExecuteUpgradeToVersion6(ZDataBase &database, ZUpgradeSettings &settings)
{
    QPointer<TDlgUpgradeToVersion6> dialog = TDlgOrvena::create<TDlgUpgradeToVersion6>(database, settings, ActiveOwnerForm());
    const int result = dialog->exec();
    delete dialog.data();
    return result == QDialog::Accepted;
}

namespace {

constexpr int kSettingsNotSavedText = 9322;

// The upgrade's three steps on the settings object; a save that did not happen is an error, so
// the catalogue is not taken for upgraded.
class ZCustomisingUpgrade : public ZUpgradeSettings
{
public:
    explicit ZCustomisingUpgrade(ZCustomising &settings) : FSettings(settings) {}
    void Remove(int key) override { FSettings.Remove(key); }
    void SetBool2Flag(int flag, bool value) override { FSettings.SetBool2Flag(flag, value); }
    void SaveCustomising() override
    {
        if (!FSettings.SaveCustomising())
            throw EDatabaseError(GetLangText(kSettingsNotSavedText));
    }

private:
    ZCustomising &FSettings;
};

} // namespace

bool ExecuteUpgradeToVersion6(ZDataBase &database, ZCustomising &settings)
{
    ZCustomisingUpgrade upgrade(settings);
    return ExecuteUpgradeToVersion6(database, static_cast<ZUpgradeSettings &>(upgrade));
}
