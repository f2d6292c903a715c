#pragma once
// The definitions of user-defined attributes: the property dialog of an attribute (data type,
// its input rules, the values of a selection), of an attribute group (the object kinds it is
// offered for) and the choice of one object kind.
#include "framework/Eigenschaften.h"

#include "ObjectTypes.h"

#include <QElapsedTimer>
#include <QString>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QStandardItem;
class QStandardItemModel;
class TBDBFloatEdit;
class TOrvenaListView;

class TDlgAttributeEigenschaften : public TDlgEigenschaften
{
    Q_OBJECT
public:
    TDlgAttributeEigenschaften(const ZDialogDesc &desc, QWidget *parent = nullptr);

    void LoadFromRecord() override;
    // Name, then the mask, the range and the EXIF code the type needs; the first failure shown.
    bool ValidateInput() override;
    // Writes every column whatever the type; the values are written again from the list.
    void SaveToRecord() override;

    // The type chosen resets every field that depends on it.
    void Cb_DataType_Change();
    void Chk_AllCharsClick();
    void Edit_DezimalsChange();
    void Action_AddValueExecute();
    void Action_EditValueExecute();
    void Action_RemoveValueExecute();

    // The code of the chosen type; 0 for none.
    int SelectedDataType() const;
    // Chooses the entry of the code and runs the type-change rule.
    void SelectDataType(int code);

    // ---- components ----
    QLabel *Lbl_Datentyp = nullptr;
    QComboBox *Cb_DataType_ = nullptr;
    QCheckBox *Chk_Mandatory = nullptr;
    QCheckBox *Chk_ForSearch = nullptr;
    QGroupBox *Gb_Groessenangaben = nullptr;
    QLabel *Lbl_DataSize = nullptr;
    TBDBFloatEdit *Edit_DataSize = nullptr;
    QLabel *Lbl_Dezimals = nullptr;
    TBDBFloatEdit *Edit_Dezimals = nullptr;
    QLabel *Lbl_Einheit = nullptr;
    QLineEdit *Edit_Einheit = nullptr;
    QWidget *Panel_Values = nullptr;
    QToolBar *Bar_Values = nullptr;
    QAction *Action_AddValue = nullptr;
    QAction *Action_EditValue = nullptr;
    QAction *Action_RemoveValue = nullptr;
    TOrvenaListView *ListValues = nullptr;
    QWidget *Sheet_Optionen = nullptr;
    QGroupBox *Gb_Eingabebereich = nullptr;
    QLabel *Lbl_MinValue = nullptr;
    TBDBFloatEdit *Edit_MinValue = nullptr;
    QLabel *Lbl_MaxValue = nullptr;
    TBDBFloatEdit *Edit_MaxValue = nullptr;
    QLabel *Lbl_DataMask = nullptr;
    QLineEdit *Edit_DataMask = nullptr;
    QLabel *Lbl_ExifCode = nullptr;
    QLineEdit *Edit_ExifCode = nullptr;
    QGroupBox *Gb_ZulaessigeZeichen = nullptr;
    QCheckBox *Chk_CharsAtoZ = nullptr;
    QCheckBox *Chk_Chars0to9 = nullptr;
    QCheckBox *Chk_AllChars = nullptr;
    QLabel *Lbl_SpecialChars = nullptr;
    QLineEdit *Edit_SpecialChars = nullptr;
    QGroupBox *Rg_CharCase = nullptr;

    // The value list as shown: each row's key and text, in list order.
    struct ZValueRow
    {
        QString Key;
        QString Text;
    };
    std::vector<ZValueRow> ValueRows() const;

private:
    QStandardItem *FocusedValue() const;
    // Sorts the list and selects the row (none: the first).
    void SortValues(QStandardItem *select = nullptr);
    void AddValueRow(const QString &key, const QString &text);
    int CharCaseIndex() const;
    void SetCharCaseIndex(int index);
    void ShowOptionError(int text, QWidget *field);

    QStandardItemModel *FValues = nullptr;
    QButtonGroup *FCharCase = nullptr;
};

class TDlgAttributeGroupEigenschaften : public TDlgEigenschaften
{
    Q_OBJECT
public:
    TDlgAttributeGroupEigenschaften(const ZDialogDesc &desc, QWidget *parent = nullptr);

    void LoadFromRecord() override;
    // The name as typed; the kinds are written again from the list.
    void SaveToRecord() override;

    void Action_AddObjectExecute();
    void Action_DeleteObjectExecute();

    // The codes of the listed kinds, in list order.
    QStringList ListedCodes() const;

    // ---- components ----
    QCheckBox *Chk_Enabled = nullptr;
    QCheckBox *Chk_VarCaption = nullptr;
    QCheckBox *Chk_ByExifOnly = nullptr;
    QLabel *Lbl_Objects = nullptr;
    QToolBar *Bar_Objects = nullptr;
    QAction *Action_AddObject = nullptr;
    QAction *Action_DeleteObject = nullptr;
    TOrvenaListView *ListObjects = nullptr;

private:
    void AddObjectRow(const QString &code);
    void SortObjects(QStandardItem *select = nullptr);

    QStandardItemModel *FObjects = nullptr;
};

// The choice of one object kind among the entries, in their order.
class TDlgSelectObject : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgSelectObject(QWidget *parent = nullptr);

    void SetEntries(const std::vector<TGlobalObjectData> &entries);
    // The code of the focused row; empty for none.
    QString FocusedCode() const;
    void Action_OkayExecute();

    TOrvenaListView *List = nullptr;
    QAction *Action_Okay = nullptr;
    QAction *Action_Cancel = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Typing in the list finds the first visible row that starts with the typed text.
    void SearchIncrementally(const QString &typed);

    QStandardItemModel *FModel = nullptr;
    QString FSearchText;
    QElapsedTimer FLastKey;
};

// The code of the kind chosen; empty when the user cancels.
QString SelectObjectKind(const std::vector<TGlobalObjectData> &entries);

void RegisterAttributeDialogs();
