#pragma once
// The access control of a shared catalogue: the property dialogs of a role (its menu file and
// its list of rights), of one right (the object kind and its four rights) and of a user (short
// sign, role, administrator and active flags, initial password), with the rules that keep the
// catalogue from locking its users out.
#include "framework/Eigenschaften.h"

class QCheckBox;
class QGroupBox;
class QPushButton;
class QStandardItemModel;
class TBDBDateEdit;
class TOrvenaListView;

// The letters of a right's four flags in the order view, create, edit, delete: "VCED" with an
// English language file, "AEBL" with any other.
QString RightLetters(bool view, bool create, bool edit, bool del);

class TDlgRolleEigenschaften : public TDlgEigenschaften
{
    Q_OBJECT
public:
    TDlgRolleEigenschaften(const ZDialogDesc &desc, QWidget *parent = nullptr);

    void LoadFromRecord() override;
    void SaveToRecord() override;

    void Btn_GetXMLMenuClick();
    void Action_NewExecute();
    void Action_EditExecute();
    void Action_DeleteExecute();

    // The listed rights' keys, in list order, and the three texts of a row.
    int RightCount() const;
    QString RightKey(int row) const;
    QStringList RowTexts(int row) const;
    int CurrentRightRow() const;
    void SetCurrentRightRow(int row);

    // ---- components ----
    QCheckBox *Chk_Aktive = nullptr;
    QLabel *Label_XMLMenu = nullptr;
    QLineEdit *Edit_XMLMenu = nullptr;
    QLabel *Label_XMLMenuCrc = nullptr;
    QLineEdit *Edit_XMLMenuCrc = nullptr;
    QPushButton *Btn_GetXMLMenu = nullptr;
    QWidget *Sheet_Rechte = nullptr;
    QToolBar *Bar_Rechte = nullptr;
    QAction *Action_New = nullptr;
    QAction *Action_Edit = nullptr;
    QAction *Action_Delete = nullptr;
    TOrvenaListView *ListRechte = nullptr;

private:
    void ListRights();
    void AppendRight(std::unique_ptr<ZDataRecord> right);
    void FillRow(int row);

    QStandardItemModel *FRights = nullptr;
};

class TDlgRechtEigenschaften : public TDlgEigenschaften
{
    Q_OBJECT
public:
    TDlgRechtEigenschaften(const ZDialogDesc &desc, QWidget *parent = nullptr);

    void LoadFromRecord() override;
    // Name, a kind no other right of the role names, at least one right; the first failure shown.
    bool ValidateInput() override;
    void SaveToRecord() override;

    // The user chose a kind: every right may be given, but saved searches know no edit right.
    void Cb_ObjektClick();
    // The code of the chosen kind; empty for none.
    QString ChosenCode() const;
    // Chooses the kind of the code as the user would.
    void ChooseKind(const QString &code);

    // ---- components ----
    QLabel *Label_Objekt = nullptr;
    QComboBox *Cb_Objekt = nullptr;
    QGroupBox *Gb_Rechte = nullptr;
    QCheckBox *Chk_Anzeigen = nullptr;
    QCheckBox *Chk_Erzeugen = nullptr;
    QCheckBox *Chk_Bearbeiten = nullptr;
    QCheckBox *Chk_Loeschen = nullptr;
};

class TDlgBenutzerEigenschaften : public TDlgEigenschaften
{
    Q_OBJECT
public:
    TDlgBenutzerEigenschaften(const ZDialogDesc &desc, QWidget *parent = nullptr);

    void LoadFromRecord() override;
    // Short sign free, a role, a short sign, a password where none is stored, and the last
    // active administrator kept; the first failure shown.
    bool ValidateInput() override;
    void SaveToRecord() override;

    // Administrators have no last active date.
    void Chk_AdminClick();

    // ---- components ----
    QLabel *Label_Kurzzeichen = nullptr;
    QLineEdit *Edit_Kurzzeichen = nullptr;
    QLabel *Label_RollenCombo = nullptr;
    TRecordComboBox *RollenCombo_ = nullptr;
    QCheckBox *Chk_Admin = nullptr;
    QCheckBox *Chk_Aktive = nullptr;
    QLabel *Label_AktivBis = nullptr;
    TBDBDateEdit *Edit_AktivBis = nullptr;
    QLabel *Label_Passwort = nullptr;
    QLineEdit *Edit_Passwort = nullptr;
    QLabel *Label_EMail = nullptr;
    QLineEdit *Edit_EMail = nullptr;

private:
    // Whether the stored row of the edited user is the one active administrator left.
    bool IsLastActiveAdministrator() const;
};

// The initial password a new user's dialog proposes, from the program settings (empty when
// none is set: then the administrator types one).
QString InitialUserPassword();

void RegisterBenutzerDialogs();
