#pragma once
// The film and film-type dialogs. The film proposes the next free number, offers only the
// volumes its pictures' folder allows, follows its camera (a digital one has no film type, no
// process and no dates) and hands its storage place on to its pictures in the same save.
#include "framework/Eigenschaften.h"

class QCheckBox;
class QSpinBox;
class TBDBDateEdit;

class TDlgFilmEigenschaften : public TDlgEigenschaften
{
    Q_OBJECT
public:
    TDlgFilmEigenschaften(const ZDialogDesc &desc, QWidget *parent = nullptr);

    QSpinBox *Edit_Nummer = nullptr;
    TRecordComboBox *Cb_Filmgroups_ = nullptr;
    TRecordComboBox *Cb_Copyright_ = nullptr;
    TRecordComboBox *KamerasCombo_ = nullptr;
    TRecordComboBox *FilmtypenCombo_ = nullptr;
    QToolButton *AddFilmtypButton = nullptr;
    TBDBDateEdit *Edit_Gekauft = nullptr;
    TBDBDateEdit *Edit_Eingelegt = nullptr;
    QCheckBox *Chk_NoImport = nullptr;
    TRecordComboBox *Cb_Volumes_ = nullptr;
    TRecordComboBox *LagerOrtCombo_ = nullptr;
    TRecordComboBox *LagerPlatzCombo_ = nullptr;
    QWidget *Sheet_Labordaten = nullptr;
    TRecordComboBox *Cb_NegProzess_ = nullptr;
    TBDBDateEdit *Edit_Entwickelt = nullptr;
    TRecordComboBox *Cb_PosProzess_ = nullptr;

    void LoadFromRecord() override;
    // The number is no other film's, a volume when the catalogue demands one, its folder or the
    // user's word that it may be missing, and the name; the first failure is shown.
    bool ValidateInput() override;
    // The film's fields, then its pictures lose their own storage when the film has one.
    void SaveToRecord() override;

    void FillFilmGroupCombo(const QString &groupKey);
    void FillCopyrightCombo(const QString &personKey);
    void FillVolumeCombo();
    void FillNegativeProcessCombo();
    void FillPositiveProcessCombo();
    void FilmtypenCombo_Change();
    void KamerasCombo_Change();
};

class TDlgFilmtypEigenschaften : public TDlgEigenschaften
{
    Q_OBJECT
public:
    TDlgFilmtypEigenschaften(const ZDialogDesc &desc, QWidget *parent = nullptr);
    // A maker made here joins the list only when it makes films.
    void AddFilmHerstButtonClick();
};

void RegisterFilmDialogs();
