#pragma once
// The value or range of values an attribute criterion of the picture search looks for, asked
// on one page per data type and returned in the attribute's stored form.
#include "OrvenaBaseDialog.h"

#include <QDate>

class QAction;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class TBDBDateEdit;
class TBDBFloatEdit;
class ZDataRecord;

// True on OK, with the two values.
bool AskAttributeValue(const ZDataRecord &attribute, QString &value1, QString &value2);

class TDlgAttributeValue : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgAttributeValue(const ZDataRecord &attribute, QWidget *parent = nullptr);

    QString Value1() const { return FValue1; }
    QString Value2() const { return FValue2; }

    QStackedWidget *PageControl = nullptr;
    QComboBox *Combo_atString_v1 = nullptr;
    QComboBox *Combo_atString_v2 = nullptr;
    QPushButton *Btn_atString_Loaddata = nullptr;
    QLineEdit *Edit_atMask_Mask = nullptr;
    QRadioButton *Rb_atBoolean_Yes = nullptr;
    QRadioButton *Rb_atBoolean_No = nullptr;
    QListWidget *List_atSelection = nullptr;
    TBDBFloatEdit *Edit_atDigit_v1 = nullptr;
    TBDBFloatEdit *Edit_atDigit_v2 = nullptr;
    TBDBDateEdit *Edit_atDate_v1 = nullptr;
    TBDBDateEdit *Edit_atDate_v2 = nullptr;
    QAction *Action_Okay = nullptr;
    QAction *Action_Cancel = nullptr;

    void Btn_atString_LoaddataClick();
    void Action_OkayExecute();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString FAttributeKey;
    int FDataType = 1;
    QString FUnit;
    QString FValue1;
    QString FValue2;
};
