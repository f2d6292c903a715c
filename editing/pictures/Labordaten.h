#pragma once
// The lab data of pictures: how their prints were made in the darkroom (positive process,
// enlargement, the enlarger's aperture and time, paper gradation, colour filtration), with the
// film type and negative process of their films and the process's photo paper shown beside.
#include "pictures/PictureForm.h"

#include <QStringList>

class QAction;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QMenu;
class TBDBEdit;
class TBDBFloatEdit;

class TDlgLabordaten : public TDlgPictureForm
{
    Q_OBJECT
public:
    explicit TDlgLabordaten(QWidget *parent = nullptr);

    // The gradations a print can have, as stored; the radio items in this order.
    static const QStringList &Gradations();

    QWidget *Panel_InputFields = nullptr;
    QWidget *Panel_CheckBoxes = nullptr;
    TRecordComboBox *Cb_PosProzess_ = nullptr;
    QLabel *Lbl_NegProzess_ = nullptr;
    QLabel *Lbl_Filmtyp_ = nullptr;
    QLabel *Lbl_Fotopapier_ = nullptr;
    TBDBFloatEdit *Edit_Vergroesserung = nullptr;
    TBDBFloatEdit *Edit_LabBlende = nullptr;
    TBDBFloatEdit *Edit_LabZeit = nullptr;
    QGroupBox *Rg_Gradation = nullptr;
    QMenu *Menu_Gradation = nullptr;
    QAction *Menu_KeineGradation = nullptr;
    TBDBFloatEdit *Edit_FilterCyan = nullptr;
    TBDBFloatEdit *Edit_FilterMagenta = nullptr;
    TBDBFloatEdit *Edit_FilterYellow = nullptr;
    QCheckBox *Chk_Save_PosProzess = nullptr;
    QCheckBox *Chk_Save_Vergroesserung = nullptr;
    QCheckBox *Chk_Save_LabBlende = nullptr;
    QCheckBox *Chk_Save_LabZeit = nullptr;
    QCheckBox *Chk_Save_Gradation = nullptr;
    QCheckBox *Chk_Save_Filterung = nullptr;

    // The processes to choose, then the values the pictures share.
    void FillPositiveProcesses();
    void LoadFromPictures();

    // The chosen gradation; empty when none is chosen.
    QString ChosenGradation() const;
    void ChooseGradation(const QString &gradation);
    void Menu_KeineGradationClick();
    void MinMaxError(TBDBEdit *sender, const QString &min, const QString &max);

protected:
    void Action_OkayExecute() override;

private:
    void ShowPhotoPaper(const QString &processKey);

    QButtonGroup *FGradationItems = nullptr;
};

// The dialog for the pictures of the keys, inside the picture edit transaction.
void ExecuteLabData(const QStringList &keys);
