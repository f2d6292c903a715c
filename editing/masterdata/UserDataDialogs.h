#pragma once
// The property dialogs of a user data field (an extra column of an object kind's table: its
// number, kind, type and the size, range or EXIF name the type needs) and of a user query (its
// SQL text, loaded from and saved to ".sql" files, and its test run).
#include "framework/Eigenschaften.h"

class QComboBox;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class TBDBFloatEdit;

class TDlgUserDataEigenschaften : public TDlgEigenschaften
{
    Q_OBJECT
public:
    TDlgUserDataEigenschaften(const ZDialogDesc &desc, QWidget *parent = nullptr);

    void LoadFromRecord() override;
    // Name, a number no other field of the kind has, a range in order, an EXIF name where the
    // type needs one; the first failure shown.
    bool ValidateInput() override;
    void SaveToRecord() override;

    // The type chosen resets every control that depends on it.
    void Cb_Datentyp_Change();
    void Edit_DezimalChange();
    // The codes of the chosen kind and type; empty or -1 for none.
    QString ChosenKind() const;
    int ChosenType() const;
    void ChooseKind(const QString &code);
    // Chooses the type and runs the type rule, as the user's choice does.
    void ChooseType(int type);

    // ---- components ----
    QLabel *Label_Nummer = nullptr;
    QSpinBox *Edit_Nummer = nullptr; // with its up-down buttons (the Ud_Nummer of the form)
    QLabel *Label_Objekt = nullptr;
    QComboBox *Cb_Objekt = nullptr;
    QLabel *Label_Datentyp = nullptr;
    QComboBox *Cb_Datentyp_ = nullptr;
    QGroupBox *Gb_Groessenangaben = nullptr;
    QLabel *Label_Groesse = nullptr;
    TBDBFloatEdit *Edit_Groesse = nullptr;
    QLabel *Label_Dezimal = nullptr;
    TBDBFloatEdit *Edit_Dezimal = nullptr;
    QLabel *Label_Einheit = nullptr;
    QLineEdit *Edit_Einheit = nullptr;
    QGroupBox *Gb_Eingabebereich = nullptr;
    QLabel *Label_MinValue = nullptr;
    TBDBFloatEdit *Edit_MinValue = nullptr;
    QLabel *Label_MaxValue = nullptr;
    TBDBFloatEdit *Edit_MaxValue = nullptr;
    QGroupBox *Gb_Exif = nullptr;
    QLabel *Label_ExifCode = nullptr;
    QLineEdit *Edit_ExifCode = nullptr;
};

class TDlgUserQueryEigenschaften : public TDlgEigenschaften
{
    Q_OBJECT
public:
    TDlgUserQueryEigenschaften(const ZDialogDesc &desc, QWidget *parent = nullptr);

    void LoadFromRecord() override;
    void SaveToRecord() override;

    void Btn_LoadClick();
    void Btn_SaveClick();
    // Asks the placeholders' values, runs the text as one select in a read-only transaction that
    // is rolled back, and tells the rows and milliseconds; any error is shown, nothing changes.
    void Btn_TestClick();

    // ---- components ----
    QLabel *Label_SQLQuery = nullptr;
    QPlainTextEdit *Memo_SQLQuery = nullptr;
    QPushButton *Btn_Load = nullptr;
    QPushButton *Btn_Save = nullptr;
    QPushButton *Btn_Test = nullptr;
};

void RegisterUserDataDialogs();
