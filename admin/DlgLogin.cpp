/*
 * Checks a user's short sign and password against the user table, applies the account and role
 * rules, and puts the rights into Session. Btn_AnmeldenClick does this for TDlgLogin; if the
 * account is flagged for a new password it goes through the ChangePassword callback, which by
 * default opens TDlgChangePassword and yields the new stored form, or an empty string when
 * cancelled. ExecuteLogin reports the outcome as true or false. Stored passwords are compared
 * through PasswordMatches and written through HashPassword. The notice about an unacceptable
 * password can be replaced by a hook.
 */
#include "DlgLogin.h"

#include "FormParts.h"
#include "Fortschrittanzeige.h"
#include "GloVar.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "Passwords.h"
#include "Tools.h"
#include "UserColumns.h"
#include "database/DataBase.h"
#include "records/ColumnTable.h"
#include "records/Session.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using namespace usercolumns;

constexpr int kAccessDeniedText = 401;
constexpr int kWrongLoginText = 402;
constexpr int kPasswordsDifferText = 403;
constexpr int kSamePasswordText = 404;
constexpr int kPasswordEmptyText = 405;

} // namespace

QString LoginDatabaseText(const ZDataBase &database, const QLabel &label)
{
    if (!database.IsServer()) {
        const QString path = QFileInfo(database.DatabaseFileName()).absoluteFilePath();
        // Both dialogs call this from their constructor, before the layout has given the label its
        // final width, so 300 pixels serve as the least width to cut to. Cutting in the middle
        // keeps the start of the path and the file name readable.
        return label.fontMetrics().elidedText(path, Qt::ElideMiddle, std::max(label.width(), 300));
    }
    // For sign AB, host srv and database cat the text is "AB@srv:cat"; without a sign it is
    // "srv:cat", and without a session it stays empty.
    QString text;
    if (Session && !Session->UserShortSign.isEmpty())
        text = Session->UserShortSign + QLatin1Char('@');
    if (Session)
        text += Session->ServerHost + QLatin1Char(':') + Session->DatabaseName;
    return text;
}

// ---- login ----

TDlgLogin::TDlgLogin(ZDataBase &database, QWidget *parent)
    : TDlgOrvena(QStringLiteral("DlgLogin"), parent), FDataBase(database)
{
    setWindowTitle(QStringLiteral("Anmelden"));
    // Any replacement for this default must keep its contract: return the new stored form, or an
    // empty string when no password was chosen, which ends the login.
    ChangePassword = [](const QString &oldStored) {
        QString stored;
        ExecuteChangePassword(oldStored, stored);
        return stored;
    };
    auto *layout = new QVBoxLayout(this);
    Lbl_Header_ = NewHeader(QStringLiteral("Lbl_Header_"), QStringLiteral("Zugangsberechtigung überprüfen"), this);
    Lbl_Database_ = NewLabel(QStringLiteral("Lbl_Database_"), QString(), this);
    layout->addWidget(Lbl_Header_);
    layout->addWidget(Lbl_Database_);
    auto *grid = new QGridLayout;
    Edit_User = new QLineEdit(this);
    Edit_User->setObjectName(QStringLiteral("Edit_User"));
    Edit_User->setMaxLength(12);
    ShowUpperCase(Edit_User);
    Edit_Password = NewPasswordEdit(QStringLiteral("Edit_Password"), this);
    AddFieldRows(grid, this, {{QStringLiteral("Lbl_User"), QStringLiteral("Kurzzeichen"), Edit_User},
                              {QStringLiteral("Lbl_Password"), QStringLiteral("Kennwort"), Edit_Password}});
    layout->addLayout(grid);
    auto *buttons = new QHBoxLayout;
    Btn_Anmelden = NewPushButton(QStringLiteral("Btn_Anmelden"), QStringLiteral("Anmelden"), this);
    Btn_Anmelden->setDefault(true);
    Btn_Abbrechen = NewPushButton(QStringLiteral("Btn_Abbrechen"), QStringLiteral("Abbrechen"), this);
    buttons->addStretch();
    buttons->addWidget(Btn_Anmelden);
    buttons->addWidget(Btn_Abbrechen);
    layout->addLayout(buttons);
    connect(Btn_Anmelden, &QPushButton::clicked, this, &TDlgLogin::Btn_AnmeldenClick);
    connect(Btn_Abbrechen, &QPushButton::clicked, this, &QDialog::reject);
    resize(380, 180);
    Lbl_Database_->setText(LoginDatabaseText(database, *Lbl_Database_));
}

void TDlgLogin::CountFailedLogin()
{
    ++FFailed;
    Edit_Password->clear();
    ShowLangError(kWrongLoginText);
    Edit_Password->setFocus();
}

void TDlgLogin::Btn_AnmeldenClick()
{
    const QString shortSign = Edit_User->text().trimmed().toUpper();
    // The sign is bound, never pasted: a quote in it selects nothing.
    std::unique_ptr<ZResultSet> rows =
        FDataBase.GetTable(tBenutzer)->SelectWhere(QStringLiteral("kurzzeichen = ?"), true, {shortSign});
    // Points into the result set, so rows must stay alive while user is in use. The loop tests
    // user before calling Next, which keeps the set on the matching record. If several records
    // share a sign, the password decides between them.
    ZDataRecord *user = nullptr;
    bool legacy = false;
    while (!user && rows->Next())
        if (PasswordMatches(Edit_Password->text(), FieldText(*rows->Current(), UserPassword), &legacy))
            user = rows->Current();

    if (!user) {
        CountFailedLogin();
    } else {
        // Administrators are exempt from the expiry date and the role check, but not from the
        // active flag tested below.
        const bool admin = FieldFlag(*user, UserAdmin);
        const ZField *until = user->FieldByID(UserActiveUntil);
        const QDate lastDay = until ? until->AsDate() : QDate();
        std::unique_ptr<ZDataRecord> role = FDataBase.GetTable(tRollen)->FindByUkey(FieldText(*user, UserRole));
        bool denied = !FieldFlag(*user, UserActive);
        // The last day itself still counts: on that day the comparison is false, one day later it
        // is true. An invalid date, as from a missing field, means no limit.
        if (!denied && !admin && lastDay.isValid() && FDataBase.GetServerDate() > lastDay)
            denied = true;
        // A role that is gone counts as an inactive one.
        if (!denied && !admin && !(role && FieldFlag(*role, RoleActive)))
            denied = true;
        if (denied) {
            ShowLangFatal(kAccessDeniedText);
            reject();
            return;
        }
        // The typed text is at hand only here. This comes after the refusals, so a denied login
        // changes no record, and before the password change, which then compares against the new
        // form.
        if (legacy) {
            // The old scrambled form is replaced the first time it serves.
            user->FieldByID(UserPassword)->SetAsString(HashPassword(Edit_Password->text()));
            user->UpdateRecord();
        }
        // Cancelling the change fails the login and leaves the flag set, so the next login asks
        // again. Otherwise password and flag are written in one update.
        if (FieldFlag(*user, UserChangePassword)) {
            const QString stored = ChangePassword ? ChangePassword(FieldText(*user, UserPassword)) : QString();
            if (stored.isEmpty()) {
                reject();
                return;
            }
            user->FieldByID(UserPassword)->SetAsString(stored);
            user->FieldByID(UserChangePassword)->SetAsBoolean(false);
            user->UpdateRecord();
        }
        // Reached only when every check has passed, so a failed or refused login leaves the
        // session untouched. An administrator may have no role, and the menu fields are then
        // emptied.
        if (Session) {
            Session->AllRights = admin;
            Session->UserShortSign = FieldText(*user, UserShortSign);
            Session->RoleMenuFile = role ? FieldText(*role, RoleMenu) : QString();
            Session->RoleMenuCrc = role ? FieldText(*role, RoleMenuCrc) : QString();
        }
        accept();
        return;
    }
    // Only failed tries get here, as the other paths return. The first and second leave the dialog
    // open; the third makes FFailed 3 and closes it.
    if (FFailed > 2)
        reject();
}

// ---- change of password ----

TDlgChangePassword::TDlgChangePassword(const QString &oldStored, QWidget *parent)
    : TDlgOrvena(QStringLiteral("DlgChangePassword"), parent), FOldStored(oldStored)
{
    setWindowTitle(QStringLiteral("Kennwort"));
    auto *layout = new QVBoxLayout(this);
    Lbl_Header_ = NewHeader(QStringLiteral("Lbl_Header_"), QStringLiteral("Neues Kennwort eingeben"), this);
    Lbl_Database_ = NewLabel(QStringLiteral("Lbl_Database_"), QString(), this);
    layout->addWidget(Lbl_Header_);
    layout->addWidget(Lbl_Database_);
    auto *grid = new QGridLayout;
    Edit_NewPass = NewChosenPasswordEdit(QStringLiteral("Edit_NewPass"), this);
    Edit_RetypedPass = NewChosenPasswordEdit(QStringLiteral("Edit_RetypedPass"), this);
    AddFieldRows(grid, this, {{QStringLiteral("Lbl_NewPass"), QStringLiteral("Neues Kennwort"), Edit_NewPass},
                              {QStringLiteral("Lbl_RetypedPass"), QStringLiteral("Kennwort wiederholen"), Edit_RetypedPass}});
    layout->addLayout(grid);
    auto *buttons = new QHBoxLayout;
    Btn_Apply = NewPushButton(QStringLiteral("Btn_Apply"), QStringLiteral("Ok"), this);
    Btn_Apply->setDefault(true);
    Btn_Abbrechen = NewPushButton(QStringLiteral("Btn_Abbrechen"), QStringLiteral("Abbrechen"), this);
    buttons->addStretch();
    buttons->addWidget(Btn_Apply);
    buttons->addWidget(Btn_Abbrechen);
    layout->addLayout(buttons);
    connect(Btn_Apply, &QPushButton::clicked, this, &TDlgChangePassword::Btn_ApplyClick);
    connect(Btn_Abbrechen, &QPushButton::clicked, this, &QDialog::reject);
    resize(380, 180);
    if (DataBase)
        Lbl_Database_->setText(LoginDatabaseText(*DataBase, *Lbl_Database_));
}

// Reports the first rule that fails, in the order empty, form, repetition, reuse. Repetition is
// compared in normalised form, so two entries that normalise alike count as equal. With no old
// stored password the reuse check is skipped.
void TDlgChangePassword::Btn_ApplyClick()
{
    const QString typed = Edit_NewPass->text();
    bool ok = false;
    if (typed.trimmed().isEmpty())
        ShowLangError(kPasswordEmptyText);
    else if (!IsValidPassword(NormalisedPassword(typed)))
        ShowInvalidPassword();
    else if (NormalisedPassword(typed) != NormalisedPassword(Edit_RetypedPass->text()))
        ShowLangError(kPasswordsDifferText);
    else if (!FOldStored.isEmpty() && PasswordMatches(typed, FOldStored))
        ShowLangError(kSamePasswordText);
    else
        ok = true;
    if (!ok) {
        Edit_NewPass->clear();
        Edit_RetypedPass->clear();
        Edit_NewPass->setFocus();
        return;
    }
    FNewStored = HashPassword(typed);
    accept();
}

// ---- invalid-password notice ----

TDlgInvalidPassword::TDlgInvalidPassword(QWidget *parent) : TDlgOrvena(QStringLiteral("DlgInvalidPassword"), parent)
{
    setWindowTitle(QStringLiteral("Ungültiges Kennwort"));
    auto *layout = new QVBoxLayout(this);
    // These lines only describe the rules; IsValidPassword decides, so a change there needs a
    // change here.
    const char *lines[] = {
        "Sie haben ein ungültiges Kennwort eingegeben !",
        "Ein gültiges Kennwort in Orvena ist folgendermaßen aufgebaut:",
        "a) Es hat mindestens eine Länge von 5 Stellen",
        "b) Es besteht nur aus Buchstaben und Zahlen",
        "c) Es beinhaltet mindestens eine Zahl",
    };
    int number = 1;
    for (const char *line : lines)
        layout->addWidget(NewLabel(QStringLiteral("Label%1").arg(number++), QString::fromUtf8(line), this));
    auto *buttons = new QHBoxLayout;
    QPushButton *ok = NewPushButton(QStringLiteral("Btn_Ok"), QStringLiteral("Ok"), this);
    ok->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

// ---- entry routines ----

bool ExecuteLogin(ZDataBase &database)
{
    QPointer<TDlgLogin> dialog = TDlgOrvena::create<TDlgLogin>(database, ActiveOwnerForm());
    dialog->Edit_User->setText(ProgramParameters.UserName.toUpper());
    dialog->Edit_Password->setText(ProgramParameters.Password);
    const bool ok = dialog->exec() == QDialog::Accepted && dialog;
    delete dialog.data();
    return ok;
}

void ExecuteChangePassword(const QString &oldStored, QString &newStored)
{
    // Emptied first, so any end but OK leaves the empty string that the login takes as a cancel.
    // The two arguments must be different strings, or the old form would be lost before the dialog
    // receives it.
    newStored.clear();
    QPointer<TDlgChangePassword> dialog = TDlgOrvena::create<TDlgChangePassword>(oldStored, ActiveOwnerForm());
    if (dialog->exec() == QDialog::Accepted && dialog)
        newStored = dialog->NewStored();
    delete dialog.data();
}

namespace {
std::function<void()> &InvalidPasswordHook()
{
    static std::function<void()> hook;
    return hook;
}
} // namespace

void SetInvalidPasswordHook(std::function<void()> hook)
{
    InvalidPasswordHook() = std::move(hook);
}

// A hook takes the place of the dialog completely, which spares the caller a modal window; setting
// an empty one brings the dialog back.
void ShowInvalidPassword()
{
    if (InvalidPasswordHook()) {
        InvalidPasswordHook()();
        return;
    }
    QPointer<TDlgInvalidPassword> dialog = TDlgOrvena::create<TDlgInvalidPassword>(ActiveOwnerForm());
    dialog->exec();
    delete dialog.data();
}
