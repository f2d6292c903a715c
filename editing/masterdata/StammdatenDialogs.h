#pragma once
// The simple master-data dialogs: film kinds, makers, species, animals, object kinds, objects,
// quality levels, storage locations and places, export definitions, topic groups, topics,
// person groups, persons and slide trays. Most are descriptions alone; the members below add
// proposals, checks or rules of their own to the base's load and save.
#include "framework/Eigenschaften.h"

class QLineEdit;

class TDlgQualitaetsstufeEigenschaften : public TDlgEigenschaften
{
    Q_OBJECT
public:
    using TDlgEigenschaften::TDlgEigenschaften;
    // A new level proposes the highest level + 1.
    void LoadFromRecord() override;
    // Name required; the level is no other quality level's.
    bool ValidateInput() override;
};

class TDlgPersonEigenschaften : public TDlgEigenschaften
{
    Q_OBJECT
public:
    TDlgPersonEigenschaften(const ZDialogDesc &desc, QWidget *parent = nullptr);
    void LoadFromRecord() override;
    // With per-database setting 10011 above 0 the display name follows the two names.
    void NameInput();

private:
    int DisplayNameRule() const;
};

class TDlgDiamagazinEigenschaften : public TDlgEigenschaften
{
    Q_OBJECT
public:
    using TDlgEigenschaften::TDlgEigenschaften;
    // A new tray proposes the highest tray number + 1.
    void LoadFromRecord() override;
    // Name, a slot count above 0 and a number no other tray has, the first failure shown.
    bool ValidateInput() override;
    // A tray given a storage location takes its pictures' own storage data away.
    void SaveToRecord() override;
    void FillSlideTrayGroupCombo();
};

void RegisterStammdatenDialogs();
