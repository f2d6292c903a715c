#pragma once
// The darkroom chemistry: the property dialogs of recipes (with their ordered chemicals), of
// baths (process type, film type or paper, recipe, amounts) and of processes (an ordered list of
// baths of one kind), the small chemical dialog and the choice of a bath.
//
// The child lists live in the dialog while it is open and are written by the owner's save in the
// save's one transaction: all rows deleted, then every row inserted again with the key it has.
#include "framework/Eigenschaften.h"

#include <QElapsedTimer>

class QComboBox;
class QPlainTextEdit;
class QStandardItemModel;
class TBDBFloatEdit;
class TOrvenaListView;

// ---- chemical ----

class TDlgChemikalie : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgChemikalie(QWidget *parent = nullptr);

    void LoadFrom(const ZDataRecord &chemical);
    void SaveTo(ZDataRecord &chemical);
    // The edits check their input on losing the focus; OK closes only when all let it go.
    void Action_OkayExecute();

    QLabel *Label_Bezeichnung = nullptr;
    QLineEdit *Edit_Bezeichnung = nullptr;
    QLabel *Label_Menge = nullptr;
    TBDBFloatEdit *Edit_Menge = nullptr;
    QLabel *Label_Einheit = nullptr;
    QComboBox *Cb_Einheit = nullptr;
    QWidget *PanelFocus = nullptr;
    QAction *Action_Okay = nullptr;
    QAction *Action_Cancel = nullptr;
};

// Shows the chemical; on OK its name, amount and unit are written into the record (not into
// the catalogue) and the result is true.
bool EditChemical(ZDataRecord &chemical);

// ---- the rows of an ordered child list ----

// A list whose rows own their child records, kept in position order 1..n.
class ZOrderedRows
{
public:
    ZOrderedRows(QStandardItemModel *model, TOrvenaListView *list) : FModel(model), FList(list) {}
    void Clear();
    // The record goes to the end with the next position; the texts fill the row.
    void Append(std::unique_ptr<ZDataRecord> record, const QStringList &texts);
    void SetTexts(int row, const QStringList &texts);
    ZDataRecord *Record(int row) const;
    int Count() const;
    int Current() const;
    void SetCurrent(int row);
    // The row trades places with its neighbour (-1 up, +1 down); both get their new positions.
    void Move(int row, int step);
    // The row and its record go; the others are numbered 1..n again.
    void Remove(int row);
    // Whether a row's record differs from the stored one, or a row was removed.
    bool Changed() const;
    void SetUnchanged();
    // The position field of each record; the list is kept in this order.
    uint32_t PositionField = 0;

private:
    void Renumber();

    QStandardItemModel *FModel;
    TOrvenaListView *FList;
    bool FRemoved = false;
};

// ---- recipe ----

class TDlgRezepturEigenschaften : public TDlgEigenschaften
{
    Q_OBJECT
public:
    TDlgRezepturEigenschaften(const ZDialogDesc &desc, QWidget *parent = nullptr);

    void LoadFromRecord() override;
    // The chemicals are written again only when the list changed.
    void SaveToRecord() override;

    void Action_Add_ChemicalExecute();
    void Action_Edit_ChemicalExecute();
    void Action_Remove_ChemicalExecute();
    void Action_Up_ChemicalExecute();
    void Action_Down_ChemicalExecute();
    void UpdateActions();

    ZOrderedRows &Chemicals() { return FRows; }

    QLabel *Label_Zielmenge = nullptr;
    TBDBFloatEdit *Edit_Zielmenge = nullptr;
    QLabel *Label_ZielmengeEinheit = nullptr;
    QWidget *Sheet_Chemikalien = nullptr;
    QToolBar *Bar_Chemikalien = nullptr;
    TOrvenaListView *Lv_Chemikalien = nullptr;
    QAction *Action_Add_Chemical = nullptr;
    QAction *Action_Edit_Chemical = nullptr;
    QAction *Action_Remove_Chemical = nullptr;
    QAction *Action_Up_Chemical = nullptr;
    QAction *Action_Down_Chemical = nullptr;

private:
    static QStringList ChemicalTexts(const ZDataRecord &chemical);

    QStandardItemModel *FModel = nullptr;
    ZOrderedRows FRows;
};

// ---- what baths and processes share ----

// The process type (0 negative, 1 positive development) with the film type and the paper that
// belong to it, on the general tab of the bath and the process dialog.
class TDlgProzessTypEigenschaften : public TDlgEigenschaften
{
    Q_OBJECT
public:
    TDlgProzessTypEigenschaften(const ZDialogDesc &desc, QWidget *parent = nullptr);

    // Film type for negative development, paper for positive; the other combo is cleared.
    virtual void Cb_ProzesstypChange();
    int ProcessType() const;
    void SetProcessType(int type);

    QLabel *Label_Prozesstyp = nullptr;
    QComboBox *Cb_Prozesstyp = nullptr;
    QLabel *Label_FilmtypenCombo = nullptr;
    TRecordComboBox *FilmtypenCombo_ = nullptr;
    QLabel *Label_FotopapierCombo = nullptr;
    TRecordComboBox *FotopapierCombo_ = nullptr;

protected:
    // The process type, film type and paper from and into the record's fields.
    void LoadProcessType(uint32_t typeField, uint32_t filmTypeField, uint32_t paperField);
    void SaveProcessType(uint32_t typeField, uint32_t filmTypeField, uint32_t paperField);
    // Type 0 needs a film type (321), type 1 a paper (325).
    bool ValidateProcessType();
};

class TDlgBadEigenschaften : public TDlgProzessTypEigenschaften
{
    Q_OBJECT
public:
    TDlgBadEigenschaften(const ZDialogDesc &desc, QWidget *parent = nullptr);

    void LoadFromRecord() override;
    bool ValidateInput() override;
    void SaveToRecord() override;

    QLabel *Label_MengeJeFilm = nullptr;
    TBDBFloatEdit *Edit_MengeJeFilm = nullptr;
    QLabel *Label_Dauer = nullptr;
    TBDBFloatEdit *Edit_Dauer = nullptr;
    QLabel *Label_Temperatur = nullptr;
    TBDBFloatEdit *Edit_Temperatur = nullptr;
};

class TDlgProzessEigenschaften : public TDlgProzessTypEigenschaften
{
    Q_OBJECT
public:
    TDlgProzessEigenschaften(const ZDialogDesc &desc, QWidget *parent = nullptr);

    void LoadFromRecord() override;
    bool ValidateInput() override;
    // The baths are written again only when the list changed.
    void SaveToRecord() override;
    void Cb_ProzesstypChange() override;

    // The process type, film type and paper can change only while free (no bath listed).
    void LockRule(bool free);
    void Action_AddExecute();
    void Action_HochExecute();
    void Action_RunterExecute();
    void Action_RemoveExecute();
    void UpdateActions();

    ZOrderedRows &Baths() { return FRows; }
    // The bath chooser; tests put a fake in its place.
    std::function<bool(QString &bathKey, int processType, const QString &filmType, const QString &paper)> ChooseBathFn;

    QWidget *Sheet_Baeder = nullptr;
    QToolBar *Bar_Baeder = nullptr;
    TOrvenaListView *Lv_Baeder = nullptr;
    QAction *Action_Add = nullptr;
    QAction *Action_Hoch = nullptr;
    QAction *Action_Runter = nullptr;
    QAction *Action_Remove = nullptr;

protected:
    // The baths' page is the one the dialog opens on.
    void showEvent(QShowEvent *event) override;

private:
    void ReferenceChange();
    QStandardItemModel *FModel = nullptr;
    ZOrderedRows FRows;
    bool FShown = false;
};

// The four texts of a bath in the lists: name, recipe, "%1s" and "%1°C".
QStringList BathTexts(const QString &bathKey);

// ---- the bath chooser ----

class TDlgBadAuswaehlen : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgBadAuswaehlen(QWidget *parent = nullptr);

    // Type 0 lists the negative baths of the film type, type 1 the positive ones of the paper.
    void SetFilter(int processType, const QString &filmType, const QString &paper);
    void FillList();
    // Sorts by the column: names by their text with umlauts expanded, durations and
    // temperatures by number.
    void SortBy(int column);
    int SortColumn() const { return FSortColumn; }
    QString SelectedKey() const;
    QStringList ListedNames() const;

    void Action_NeuExecute();
    void Action_OkayExecute();
    void UpdateActions();

    TOrvenaListView *ListView = nullptr;
    QAction *Action_Neu = nullptr;
    QAction *Action_Okay = nullptr;
    QAction *Action_Cancel = nullptr;

private:
    QStandardItemModel *FModel = nullptr;
    QString FCondition;
    QVariantList FValues;
    int FSortColumn = 0;
};

// Shows the chooser for the baths of the process type and its film type (0) or paper (1); true
// and the bath's key after OK.
bool ChooseBath(QString &bathKey, int processType, const QString &filmType, const QString &paper);

void RegisterLaborDialogs();
