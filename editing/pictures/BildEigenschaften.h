#pragma once
// The picture properties: title, export caption, quality level, shooting date and time,
// copyright, group, description and the three sort keys of one picture or many at once, and for
// a single picture its user-defined fields.
#include "pictures/PictureForm.h"

#include <QString>
#include <QStringList>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QTabWidget;
class TBDBDateEdit;
class TBDBEdit;
class TBDBFloatEdit;
class TBDBStringEdit;
class TBDBTimeEdit;
class TRecordComboBox;

class TDlgBildEigenschaften : public TDlgPictureForm
{
    Q_OBJECT
public:
    explicit TDlgBildEigenschaften(QWidget *parent = nullptr);
    ~TDlgBildEigenschaften() override;

    // The pictures merged into the form, their shared values shown and every box unticked; with
    // one picture its user-defined fields too.
    void LoadFromPictures();

    QTabWidget *PageControl = nullptr;
    QWidget *Sheet_Allgemeines = nullptr;
    QWidget *Sheet_Sorting = nullptr;
    QWidget *Sheet_Benutzerdaten = nullptr;
    QScrollArea *ScrollBox_Benutzerdaten = nullptr;
    QWidget *Panel_InputFields1 = nullptr;
    QWidget *Panel_CheckBoxes1 = nullptr;
    QWidget *Panel_InputFields2 = nullptr;
    QWidget *Panel_CheckBoxes2 = nullptr;

    TBDBStringEdit *Edit_Caption = nullptr;
    TBDBStringEdit *Edit_CaptionExport = nullptr;
    TRecordComboBox *Cb_Qualitaet_ = nullptr;
    TBDBDateEdit *Edit_MakeDate = nullptr;
    TBDBTimeEdit *Edit_MakeTime = nullptr;
    TRecordComboBox *Cb_Copyright_ = nullptr;
    TBDBStringEdit *Edit_Gruppe = nullptr;
    QPlainTextEdit *Memo_LangText = nullptr;
    TBDBFloatEdit *Edit_SortOrder1 = nullptr;
    TBDBFloatEdit *Edit_SortOrder2 = nullptr;
    TBDBFloatEdit *Edit_SortOrder3 = nullptr;

    QCheckBox *Chk_Save_Caption = nullptr;
    QCheckBox *Chk_Save_CaptionExport = nullptr;
    QCheckBox *Chk_Save_Qualitaet = nullptr;
    QCheckBox *Chk_Save_MakeDate = nullptr;
    QCheckBox *Chk_Save_MakeTime = nullptr;
    QCheckBox *Chk_Save_Copyright = nullptr;
    QCheckBox *Chk_Save_Gruppe = nullptr;
    QCheckBox *Chk_Save_LangText = nullptr;
    QCheckBox *Chk_Save_SortOrder1 = nullptr;
    QCheckBox *Chk_Save_SortOrder2 = nullptr;
    QCheckBox *Chk_Save_SortOrder3 = nullptr;

    void Action_OkayExecute() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // One row of a panel pair: the label and control on the left, the save box on the right at
    // the control's height, so that each box stands beside its field.
    QCheckBox *AddRow(QWidget *inputs, QWidget *boxes, const QString &labelName, const QString &labelText,
                      QWidget *control, const QString &boxName);
    void FillQualityCombo();
    void FillCopyrightCombo(const QString &mergedKey);
    void Edit_MakeDateInputError(TBDBEdit *sender, const QString &value);
    void Edit_MakeTimeInputError(TBDBEdit *sender, const QString &value);
    void MinMaxError(TBDBEdit *sender, const QString &min, const QString &max);
    void Memo_LangTextEnter();
    void Memo_LangTextExit();
};

// Locks the pictures, shows the dialog for those locked and commits when it closes; true when the
// user left it with OK.
bool ExecutePictureProperties(const QStringList &keys);
