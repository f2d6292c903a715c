// The new-database wizard: its pages and their checks.
#include "DlgNewInternalDatabase.h"

#include "DirectoryBrowser.h"
#include "DlgLogin.h"
#include "FormParts.h"
#include "Fortschrittanzeige.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "Passwords.h"
#include "SpecialFolders.h"
#include "Tools.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Numbers of entries in the language texts. The 96xx, 93xx and 85xx ones are filled in with values
// before they are shown, so a text behind them must match the arguments given at its place of use:
// kCreationFailedText gets two, the path and the error, the others get one path.
constexpr int kBrowseCaptionText = 235;
constexpr int kFolderEmptyText = 236;
constexpr int kShortSignEmptyText = 396;
constexpr int kNewPasswordsDifferText = 403;
constexpr int kNewPasswordEmptyText = 405;
constexpr int kNameEmptyText = 410;
constexpr int kFileExistsText = 411;
constexpr int kReplaceFileText = 9652;
constexpr int kAskCreateFolderText = 9301;
constexpr int kFolderNotCreatedText = 8500;
constexpr int kFolderNotWritableText = 8501;
constexpr int kCreationFailedText = 8502;

// Radio buttons with the same parent exclude each other in Qt, so the parent passed here also
// decides the group: all choices of one page must hang on that page.
QRadioButton *NewRadio(const QString &name, const QString &text, QWidget *parent)
{
    auto *radio = new QRadioButton(text, parent);
    radio->setObjectName(name);
    return radio;
}

// The stack takes the page over and deletes it with itself. The order of these calls does not set
// the order of the wizard; ActivatePage moves by pointer, not by index. The page comes back
// without a layout, which the caller has to add.
QWidget *NewPage(QStackedWidget *stack, const QString &name)
{
    auto *page = new QWidget(stack);
    page->setObjectName(name);
    stack->addWidget(page);
    return page;
}

constexpr int kPortHintText = 9336;

// Host, database, user and password of a server page.
void FillServerPage(QWidget *page, const QString &prefix, QLineEdit *&host, QLineEdit *&database, QLineEdit *&user,
                    QLineEdit *&password)
{
    // The four references are the dialog's own members and are filled here, so they are valid only
    // after this call. The prefix keeps the object names of the two server pages apart: "FB" gives
    // Edit_FB_Host, "MySQL" gives Edit_MySQL_Host.
    auto *grid = new QGridLayout(page);
    host = NewEdit(QStringLiteral("Edit_%1_Host").arg(prefix), page);
    database = NewEdit(QStringLiteral("Edit_%1_Database").arg(prefix), page);
    user = NewEdit(QStringLiteral("Edit_%1_User").arg(prefix), page);
    password = NewPasswordEdit(QStringLiteral("Edit_%1_Password").arg(prefix), page);
    const auto label = [&prefix](int line) { return QStringLiteral("Lbl_%1_%2").arg(prefix).arg(line); };
    AddFieldRows(grid, page,
                 {{label(1), QStringLiteral("Hostname"), host},
                  {label(2), QStringLiteral("Datenbank"), database},
                  {label(3), QStringLiteral("Benutzername"), user},
                  {label(4), QStringLiteral("Passwort"), password}});
    // The host field takes the port too ("host:port", SetHostAndPort); without the hint nobody
    // would find where a server on another port is given.
    QLabel *portHint = NewLabel(QStringLiteral("Lbl_%1_Port_").arg(prefix), GetLangText(kPortHintText), page);
    portHint->setWordWrap(true);
    // Row 4 counts on the four fields above taking rows 0 to 3. A fifth field would have to push
    // the hint and the stretch row down by one.
    grid->addWidget(portHint, 4, 1);
    grid->setRowStretch(5, 1);
}

// For kinds reached through one connection text instead of four separate fields. The edit is
// returned so that the caller can keep it as a member; Request later hands its text on as
// Server.Connect.
QLineEdit *FillConnectPage(QWidget *page, const QString &prefix)
{
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(NewLabel(QStringLiteral("Lbl_%1_Connect").arg(prefix), QStringLiteral("Verbindung"), page));
    QLineEdit *edit = NewEdit(QStringLiteral("Edit_%1_Connect").arg(prefix), page);
    ShowLowerCase(edit);
    layout->addWidget(edit);
    layout->addStretch();
    return edit;
}

} // namespace

// ---- the wizard ----

TDlgNewInternalDatabase::TDlgNewInternalDatabase(QWidget *parent)
    : TDlgOrvena(QStringLiteral("DlgNewInternalDatabase"), parent)
{
    // All pages are built here at once, not when they are first reached. Request and KindPage rely
    // on this, since they read fields of pages the user may not have seen.
    setWindowTitle(QStringLiteral("Neue Datenbank erzeugen"));
    auto *layout = new QVBoxLayout(this);
    // Both heading labels stay empty here; ActivatePage fills them anew for each page.
    Lbl_Head1 = NewLabel(QStringLiteral("Lbl_Head1_"), QString(), this);
    QFont bold = Lbl_Head1->font();
    bold.setBold(true);
    Lbl_Head1->setFont(bold);
    Lbl_Head2 = NewLabel(QStringLiteral("Lbl_Head2_"), QString(), this);
    Lbl_Head2->setWordWrap(true);
    layout->addWidget(Lbl_Head1);
    layout->addWidget(Lbl_Head2);

    PageControl = new QStackedWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(PageControl, 1);

    Sheet_What_ = NewPage(PageControl, QStringLiteral("Sheet_What_"));
    {
        auto *box = new QVBoxLayout(Sheet_What_);
        Rb_What_Internal = NewRadio(QStringLiteral("Rb_What_Internal"), QStringLiteral("Lokale Firebird© SQL-Datenbank (*.fdb)"), Sheet_What_);
        Rb_What_Firebird = NewRadio(QStringLiteral("Rb_What_Firebird"), QStringLiteral("Firebird© - SQL-Datenbank (*.fbc)"), Sheet_What_);
        Rb_What_MySQL = NewRadio(QStringLiteral("Rb_What_MySQL"), QStringLiteral("MySQL© - SQL-Datenbank (*.mysql)"), Sheet_What_);
        Rb_What_SQL2000 = NewRadio(QStringLiteral("Rb_What_SQL2000"), QStringLiteral("Microsoft SQL2000© - SQL-Datenbank (*.ado)"), Sheet_What_);
        Rb_What_Oracle = NewRadio(QStringLiteral("Rb_What_Oracle"), QStringLiteral("Oracle© - SQL-Datenbank (*.ora)"), Sheet_What_);
        // One kind must be checked from the start: KindPage and Request have no branch for the
        // local database and treat "none of the other four" as that choice.
        Rb_What_Internal->setChecked(true);
        for (QRadioButton *radio : {Rb_What_Internal, Rb_What_Firebird, Rb_What_MySQL, Rb_What_SQL2000, Rb_What_Oracle})
            box->addWidget(radio);
        box->addStretch();
    }
    Sheet_FBExtern_ = NewPage(PageControl, QStringLiteral("Sheet_FBExtern_"));
    FillServerPage(Sheet_FBExtern_, QStringLiteral("FB"), Edit_FB_Host, Edit_FB_Database, Edit_FB_User, Edit_FB_Password);
    Sheet_MySQL_ = NewPage(PageControl, QStringLiteral("Sheet_MySQL_"));
    FillServerPage(Sheet_MySQL_, QStringLiteral("MySQL"), Edit_MySQL_Host, Edit_MySQL_Database, Edit_MySQL_User,
                   Edit_MySQL_Password);
    Sheet_SQL2000_ = NewPage(PageControl, QStringLiteral("Sheet_SQL2000_"));
    Edit_SQL2000_Connect = FillConnectPage(Sheet_SQL2000_, QStringLiteral("SQL2000"));
    Sheet_Oracle_ = NewPage(PageControl, QStringLiteral("Sheet_Oracle_"));
    Edit_Oracle_Connect = FillConnectPage(Sheet_Oracle_, QStringLiteral("Oracle"));

    Sheet_Verz_ = NewPage(PageControl, QStringLiteral("Sheet_Verz_"));
    {
        auto *box = new QVBoxLayout(Sheet_Verz_);
        Lbl_Verzeichnis = NewLabel(QStringLiteral("Lbl_Verzeichnis_"), QString(), Sheet_Verz_);
        Lbl_Verzeichnis->setWordWrap(true);
        Btn_Durchsuchen = new QPushButton(QStringLiteral("Durchsuchen"), Sheet_Verz_);
        Btn_Durchsuchen->setObjectName(QStringLiteral("Btn_Durchsuchen"));
        box->addWidget(Lbl_Verzeichnis);
        box->addWidget(Btn_Durchsuchen, 0, Qt::AlignLeft);
        box->addStretch();
        QString documents = SpecialFolderPath(CSIDL_PERSONAL);
        // The folder is kept with a slash at its end, here and in Btn_DurchsuchenClick. An empty
        // path stays empty on purpose: with a slash added it would read as the root folder, and
        // the check for an empty folder in CheckPage would no longer catch it.
        if (!documents.isEmpty() && !documents.endsWith(QLatin1Char('/')))
            documents += QLatin1Char('/');
        Lbl_Verzeichnis->setText(documents);
    }
    Sheet_Name_ = NewPage(PageControl, QStringLiteral("Sheet_Name_"));
    {
        auto *box = new QVBoxLayout(Sheet_Name_);
        auto *row = new QHBoxLayout;
        Edit_Name = NewEdit(QStringLiteral("Edit_Name"), Sheet_Name_);
        Lbl_Extension = NewLabel(QStringLiteral("Lbl_Extension_"), QString(), Sheet_Name_);
        row->addWidget(Edit_Name, 1);
        row->addWidget(Lbl_Extension);
        box->addLayout(row);
        box->addStretch();
    }
    Sheet_User_ = NewPage(PageControl, QStringLiteral("Sheet_User_"));
    {
        auto *box = new QVBoxLayout(Sheet_User_);
        Chk_UserManagement = new QCheckBox(QStringLiteral("Benutzerverwaltung ist aktiv"), Sheet_User_);
        Chk_UserManagement->setObjectName(QStringLiteral("Chk_UserManagement"));
        Grp_Admin = new QGroupBox(QStringLiteral("Administrator anlegen"), Sheet_User_);
        Grp_Admin->setObjectName(QStringLiteral("Grp_Admin"));
        auto *grid = new QGridLayout(Grp_Admin);
        Edit_Kurzzeichen = NewEdit(QStringLiteral("Edit_Kurzzeichen"), Grp_Admin);
        Edit_Kurzzeichen->setMaxLength(12);
        ShowUpperCase(Edit_Kurzzeichen);
        Edit_Password = NewChosenPasswordEdit(QStringLiteral("Edit_Password"), Grp_Admin);
        Edit_PasswordRepeat = NewChosenPasswordEdit(QStringLiteral("Edit_PasswordRepeat"), Grp_Admin);
        AddFieldRows(grid, Grp_Admin,
                     {{QStringLiteral("Lbl_Kurzzeichen"), QStringLiteral("Kurzzeichen"), Edit_Kurzzeichen},
                      {QStringLiteral("Lbl_Password"), QStringLiteral("Kennwort"), Edit_Password},
                      {QStringLiteral("Lbl_PasswordRepeat"), QStringLiteral("Kennwort wiederholen"), Edit_PasswordRepeat}});
        // toggled is sent only when the state changes, and the box starts unticked. Without this
        // line the group would be open for input until the box had been ticked and unticked once.
        Grp_Admin->setEnabled(false);
        connect(Chk_UserManagement, &QCheckBox::toggled, Grp_Admin, &QWidget::setEnabled);
        box->addWidget(Chk_UserManagement);
        box->addWidget(Grp_Admin);
        box->addStretch();
    }
    Sheet_Save_ = NewPage(PageControl, QStringLiteral("Sheet_Save_"));
    {
        auto *box = new QVBoxLayout(Sheet_Save_);
        Rb_Save_External = NewRadio(QStringLiteral("Rb_Save_External"), QStringLiteral("Bilder werden als externe Referenz gespeichert"), Sheet_Save_);
        Rb_Save_Import = NewRadio(QStringLiteral("Rb_Save_Import"), QStringLiteral("Bilder werden in die Datenbank importiert"), Sheet_Save_);
        Rb_Save_External->setChecked(true);
        box->addWidget(Rb_Save_External);
        box->addWidget(Rb_Save_Import);
        box->addStretch();
    }
    Sheet_Aliasing_ = NewPage(PageControl, QStringLiteral("Sheet_Aliasing_"));
    {
        auto *box = new QVBoxLayout(Sheet_Aliasing_);
        Rb_Alias_None = NewRadio(QStringLiteral("Rb_Alias_None"), QStringLiteral("Keine Kantenglättung verwenden"), Sheet_Aliasing_);
        Rb_Alias_Fast = NewRadio(QStringLiteral("Rb_Alias_Fast"), QStringLiteral("Schnelles Verfahren zum Kantenglätten verwenden"), Sheet_Aliasing_);
        Rb_Alias_High = NewRadio(QStringLiteral("Rb_Alias_High"), QStringLiteral("Hochwertiges Verfahren zur Kantenglättung verwenden"), Sheet_Aliasing_);
        // The preset choice, which Request reports as AntiAliasing 1.
        Rb_Alias_Fast->setChecked(true);
        for (QRadioButton *radio : {Rb_Alias_None, Rb_Alias_Fast, Rb_Alias_High})
            box->addWidget(radio);
        box->addStretch();
    }
    Sheet_Create_ = NewPage(PageControl, QStringLiteral("Sheet_Create_"));
    // The last page has no fields of its own; the heading labels above the stack carry its text.
    new QVBoxLayout(Sheet_Create_);

    auto *buttons = new QHBoxLayout;
    Btn_Back = new QPushButton(QStringLiteral("< Zurück"), this);
    Btn_Back->setObjectName(QStringLiteral("Btn_Back"));
    Btn_Next = new QPushButton(QStringLiteral("Weiter >"), this);
    Btn_Next->setObjectName(QStringLiteral("Btn_Next"));
    // Enter then works like a click on this button, so the wizard can be walked through with the
    // keyboard.
    Btn_Next->setDefault(true);
    Btn_Cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    buttons->addStretch();
    buttons->addWidget(Btn_Back);
    buttons->addWidget(Btn_Next);
    buttons->addWidget(Btn_Cancel);
    layout->addLayout(buttons);
    connect(Btn_Back, &QPushButton::clicked, this, &TDlgNewInternalDatabase::Btn_BackClick);
    connect(Btn_Next, &QPushButton::clicked, this, &TDlgNewInternalDatabase::Btn_NextClick);
    // Cancelling needs no clean-up of a database, because CreateNewDatabase runs only in the last
    // Btn_NextClick. A folder made by CheckFolder on the way stays, though.
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Btn_Durchsuchen, &QPushButton::clicked, this, &TDlgNewInternalDatabase::Btn_DurchsuchenClick);
    resize(520, 360);
    // Has to come last: ActivatePage uses the heading labels, both buttons and the fields that
    // receive the focus, so all of them must exist by now.
    ActivatePage(Sheet_What_);
}

// Builds the request afresh from the widgets at each call and keeps nothing. It may be called on
// any page, also halfway through, when later pages still hold their presets; CheckPage and
// ActivatePage do so.
ZNewDatabaseRequest TDlgNewInternalDatabase::Request() const
{
    ZNewDatabaseRequest request;
    // No branch for the local database: the kind then keeps the value a new ZNewDatabaseRequest
    // starts with.
    if (Rb_What_Firebird->isChecked())
        request.Kind = ZNewDatabaseKind::Firebird;
    else if (Rb_What_MySQL->isChecked())
        request.Kind = ZNewDatabaseKind::MySql;
    else if (Rb_What_SQL2000->isChecked())
        request.Kind = ZNewDatabaseKind::SQL2000;
    else if (Rb_What_Oracle->isChecked())
        request.Kind = ZNewDatabaseKind::Oracle;
    request.Folder = Lbl_Verzeichnis->text();
    request.Name = Edit_Name->text();
    switch (request.Kind) {
    case ZNewDatabaseKind::Firebird:
        // Filled by position: host, database, user, password, and a fifth member left empty. A
        // change to the order of the struct's members has to be followed here and in the MySQL
        // case.
        request.Server = {Edit_FB_Host->text(), Edit_FB_Database->text(), Edit_FB_User->text(), Edit_FB_Password->text(), {}};
        break;
    case ZNewDatabaseKind::MySql:
        request.Server = {Edit_MySQL_Host->text(), Edit_MySQL_Database->text(), Edit_MySQL_User->text(),
                       Edit_MySQL_Password->text(), {}};
        break;
    case ZNewDatabaseKind::SQL2000: request.Server.Connect = Edit_SQL2000_Connect->text(); break;
    case ZNewDatabaseKind::Oracle: request.Server.Connect = Edit_Oracle_Connect->text(); break;
    case ZNewDatabaseKind::Internal: break;
    }
    // Short sign and password are copied even when the box is unticked, and CheckUserPage does not
    // look at them then. They count only together with UserManagement.
    request.UserManagement = Chk_UserManagement->isChecked();
    request.ShortSign = Edit_Kurzzeichen->text();
    request.Password = Edit_Password->text();
    request.ExternalReference = Rb_Save_External->isChecked();
    // None gives 0, high quality gives 2, and the remaining choice, the fast method, gives 1.
    request.AntiAliasing = Rb_Alias_None->isChecked() ? 0 : Rb_Alias_High->isChecked() ? 2 : 1;
    // The screen the dialog is on comes first, the primary one is the fallback. With neither,
    // Screen keeps its initial value.
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen)
        request.Screen = screen->size();
    return request;
}

// The page that follows the choice of kind. A local database needs no server data, so it goes
// straight to the folder page. ActivatePage uses the result in both directions, forward from the
// first page and back from the folder page.
QWidget *TDlgNewInternalDatabase::KindPage() const
{
    if (Rb_What_Firebird->isChecked())
        return Sheet_FBExtern_;
    if (Rb_What_MySQL->isChecked())
        return Sheet_MySQL_;
    if (Rb_What_SQL2000->isChecked())
        return Sheet_SQL2000_;
    if (Rb_What_Oracle->isChecked())
        return Sheet_Oracle_;
    return Sheet_Verz_;
}

void TDlgNewInternalDatabase::showEvent(QShowEvent *event)
{
    TDlgOrvena::showEvent(event);
    // Showing the dialog starts at the first page again, but what was typed or chosen before stays
    // in the fields.
    ActivatePage(Sheet_What_);
}

// The one place that knows the order of the pages. For the page shown it sets FBack and FNext, the
// heading and the focus; the two buttons then only follow these pointers. A new page needs a
// branch here and new neighbours in the branches before and after it, otherwise it lands in the
// final else and is treated as the last page.
void TDlgNewInternalDatabase::ActivatePage(QWidget *page)
{
    PageControl->setCurrentWidget(page);
    Btn_Back->setEnabled(true);
    Btn_Next->setEnabled(true);
    int head = 0;
    QWidget *focus = nullptr;
    if (page == Sheet_What_) {
        FBack = nullptr;
        // Only a first value: the user can still pick another kind while this page is open, so
        // Btn_NextClick asks KindPage again.
        FNext = KindPage();
        head = 450;
        focus = Rb_What_Internal;
    } else if (page == Sheet_FBExtern_ || page == Sheet_MySQL_ || page == Sheet_SQL2000_ || page == Sheet_Oracle_) {
        FBack = Sheet_What_;
        FNext = Sheet_Verz_;
        // The four server pages share one pair of heading texts, 452 and 453.
        head = 452;
        focus = page == Sheet_FBExtern_ ? static_cast<QWidget *>(Edit_FB_Host)
            : page == Sheet_MySQL_      ? static_cast<QWidget *>(Edit_MySQL_Host)
            : page == Sheet_SQL2000_    ? static_cast<QWidget *>(Edit_SQL2000_Connect)
                                        : static_cast<QWidget *>(Edit_Oracle_Connect);
    } else if (page == Sheet_Verz_) {
        // For a local database KindPage is this very page, and Back would lead nowhere, so it goes
        // to the first page instead. With MySQL chosen it leads to Sheet_MySQL_.
        FBack = KindPage() == Sheet_Verz_ ? Sheet_What_ : KindPage();
        FNext = Sheet_Name_;
        head = 412;
        focus = Btn_Durchsuchen;
    } else if (page == Sheet_Name_) {
        FBack = Sheet_Verz_;
        FNext = Sheet_User_;
        head = 414;
        focus = Edit_Name;
        // Set on each visit, because the user may have gone back and changed the kind since the
        // last one.
        Lbl_Extension->setText(NewDatabaseExtension(Request().Kind));
    } else if (page == Sheet_User_) {
        FBack = Sheet_Name_;
        FNext = Sheet_Save_;
        head = 425;
        focus = Chk_UserManagement;
    } else if (page == Sheet_Save_) {
        FBack = Sheet_User_;
        FNext = Sheet_Aliasing_;
        head = 416;
        focus = Rb_Save_External;
    } else if (page == Sheet_Aliasing_) {
        FBack = Sheet_Save_;
        FNext = Sheet_Create_;
        head = 418;
        focus = Rb_Alias_Fast;
    } else {
        FBack = Sheet_Aliasing_;
        // No next page is the sign for Btn_NextClick to create the database.
        FNext = nullptr;
        head = 420;
        focus = Btn_Next;
    }
    // Only the first page has no way back.
    Btn_Back->setEnabled(FBack != nullptr);
    Lbl_Head1->setText(GetLangText(head));
    // Headings are stored in pairs, the title at head and the explanation right after it: the
    // folder page shows 412 and 413.
    Lbl_Head2->setText(GetLangText(head + 1));
    if (focus)
        focus->setFocus();
}

// Shows at most one message, for the first rule that fails. Without user management the fields do
// not matter and the page passes, whatever they contain.
bool TDlgNewInternalDatabase::CheckUserPage()
{
    if (!Chk_UserManagement->isChecked())
        return true;
    // A missing short sign leaves the passwords as typed; only a password fault clears them below.
    if (Edit_Kurzzeichen->text().trimmed().isEmpty()) {
        ShowErrorMessage(GetLangText(kShortSignEmptyText));
        Edit_Kurzzeichen->setFocus();
        return false;
    }
    bool ok = false;
    // The order matters: blanks alone count as empty, then the form is checked, and the repetition
    // is compared last, so a user is not asked to repeat a password that would be refused anyway.
    // Both the check and the comparison use the normalised form, so two entries that differ only
    // in what NormalisedPassword evens out are taken as equal.
    if (Edit_Password->text().trimmed().isEmpty())
        ShowErrorMessage(GetLangText(kNewPasswordEmptyText));
    else if (!IsValidPassword(NormalisedPassword(Edit_Password->text())))
        ShowInvalidPassword();
    else if (NormalisedPassword(Edit_Password->text()) != NormalisedPassword(Edit_PasswordRepeat->text()))
        ShowErrorMessage(GetLangText(kNewPasswordsDifferText));
    else
        ok = true;
    if (!ok) {
        // Both fields are hidden input, so the user could not see which of the two was mistyped;
        // both start over.
        Edit_Password->clear();
        Edit_PasswordRepeat->clear();
        Edit_Password->setFocus();
    }
    return ok;
}

// Checks only the page now shown and says whether Next may leave it. Pages not named here pass at
// once: their radio buttons have a preset and cannot be left without a choice. On failure the
// focus goes back to the field or button to correct.
bool TDlgNewInternalDatabase::CheckPage()
{
    QWidget *page = PageControl->currentWidget();
    const ZNewDatabaseRequest request = Request();
    if (page == Sheet_Verz_) {
        if (Lbl_Verzeichnis->text().isEmpty()) {
            ShowErrorMessage(GetLangText(kFolderEmptyText));
            Btn_Durchsuchen->setFocus();
            return false;
        }
        // Comes after the test for an empty path, since CheckFolder would otherwise offer to
        // create a folder without a name. It may already create the folder, not just look at it.
        if (!CheckFolder(Lbl_Verzeichnis->text())) {
            Btn_Durchsuchen->setFocus();
            return false;
        }
    } else if (page == Sheet_FBExtern_ || page == Sheet_MySQL_ || page == Sheet_SQL2000_ || page == Sheet_Oracle_) {
        if (!CheckServerDatabaseEmpty(request.Kind, request.Server)) {
            // Activating the same page again keeps the entries and only puts the focus back on its
            // first field.
            ActivatePage(page);
            return false;
        }
    } else if (page == Sheet_Name_) {
        if (Edit_Name->text().trimmed().isEmpty()) {
            ShowErrorMessage(GetLangText(kNameEmptyText));
            Edit_Name->setFocus();
            return false;
        }
        // The path depends on the folder, name and kind together, which is why this can be tested
        // only here, after the other pages have been filled in.
        if (QFileInfo::exists(NewDatabasePath(request))) {
            // A local file is never replaced; a connection file only after the user agreed.
            if (request.Kind == ZNewDatabaseKind::Internal) {
                ShowErrorMessage(GetLangText(kFileExistsText));
                Edit_Name->setFocus();
                return false;
            }
            // Any answer but yes keeps the user on the page. The consent is not stored, so coming
            // back to this page and pressing Next asks again.
            if (AskYesNo(FormatLangText(kReplaceFileText, {NewDatabasePath(request)})) != mrYes) {
                Edit_Name->setFocus();
                return false;
            }
        }
    } else if (page == Sheet_User_) {
        return CheckUserPage();
    }
    return true;
}

void TDlgNewInternalDatabase::Btn_NextClick()
{
    // The choice may have changed since ActivatePage set FNext, for example from the local
    // database to Oracle, and the old pointer would skip the connection page.
    if (PageControl->currentWidget() == Sheet_What_)
        FNext = KindPage();
    // Has to run before the move, as CheckPage looks at the current page of the stack.
    if (!CheckPage())
        return;
    if (FNext) {
        ActivatePage(FNext);
        return;
    }
    // Reached only from the last page. The request is read once more so that it holds the final
    // state of all pages.
    const ZNewDatabaseRequest request = Request();
    try {
        CreateNewDatabase(request);
    } catch (const std::exception &error) {
        // The engine's own text is English and says nothing about what to do; it stays at the
        // end for whoever has to look further.
        ShowErrorMessage(FormatLangText(kCreationFailedText, {NewDatabasePath(request), QString::fromUtf8(error.what())}));
        // The dialog stays open on the last page, so the user can go back and correct an entry or
        // press Next to try again.
        return;
    }
    // Set only after the creation succeeded, and before accept, because the caller reads
    // ResultPath as soon as exec returns.
    FResultPath = NewDatabasePath(request);
    accept();
}

// A fresh account has no documents folder yet, and the folder may also be one the user cannot
// write in: both are found here, before anything is created.
bool TDlgNewInternalDatabase::CheckFolder(const QString &folder)
{
    const QFileInfo info(folder);
    if (!info.exists()) {
        if (AskYesNoLangFmt(kAskCreateFolderText, {QDir::toNativeSeparators(folder)}) != mrYes)
            return false;
        // mkpath also creates missing parent folders. The native separators are for the messages
        // only; the work is done with the path as given.
        if (!QDir().mkpath(folder)) {
            ShowLangErrorFmt(kFolderNotCreatedText, {QDir::toNativeSeparators(folder)});
            return false;
        }
        return true;
    }
    // The path may also name an existing file, which is refused with the same message as a folder
    // without write access.
    if (!info.isDir() || !info.isWritable()) {
        ShowLangErrorFmt(kFolderNotWritableText, {QDir::toNativeSeparators(folder)});
        return false;
    }
    return true;
}

// Going back checks nothing and discards nothing, so a half-filled page can be left and finished
// later.
void TDlgNewInternalDatabase::Btn_BackClick()
{
    if (FBack)
        ActivatePage(FBack);
}

void TDlgNewInternalDatabase::Btn_DurchsuchenClick()
{
    QString chosen = BrowseForFolder(GetLangText(kBrowseCaptionText), Lbl_Verzeichnis->text(), QString());
    // An empty answer leaves the folder shown so far untouched.
    if (chosen.isEmpty())
        return;
    // Keeps the form set in the constructor: "D:/Data" becomes "D:/Data/", while "D:/" already
    // ends with a slash and stays.
    if (!chosen.endsWith(QLatin1Char('/')))
        chosen += QLatin1Char('/');
    Lbl_Verzeichnis->setText(chosen);
}

void ExecuteNewDatabaseWizard(QString &path)
{
    // Cleared first, so that the caller gets an empty path on every way out except success,
    // whatever the variable held before.
    path.clear();
    // exec runs its own event loop, in which the owner form may be destroyed and take the wizard
    // with it. The QPointer then turns null: the test after exec keeps ResultPath from being read
    // on a dead object, and the delete below does nothing.
    QPointer<TDlgNewInternalDatabase> wizard = TDlgOrvena::create<TDlgNewInternalDatabase>(ActiveOwnerForm());
    if (wizard->exec() == QDialog::Accepted && wizard)
        path = wizard->ResultPath();
    delete wizard.data();
}
