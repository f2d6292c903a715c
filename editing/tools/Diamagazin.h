#pragma once
// Slide trays: choosing a tray that still has free slots, and filling a tray with slides from a
// film, a topic, a favourite or another tray. The filling writes every change at once, inside the
// transaction and the tray lock its caller holds for the whole dialog.
#include "OrvenaBaseDialog.h"

#include <QString>

#include <memory>

class QAction;
class QLabel;
class QModelIndex;
class QRadioButton;
class QStandardItemModel;
class TOrvenaListView;
class TRecordComboBox;
class ZBild;
class ZDiaMagazin;

class TDlgDiamagazinAuswaehlen : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgDiamagazinAuswaehlen(QWidget *parent = nullptr);

    TOrvenaListView *ListView = nullptr;
    QAction *Action_BestueckbareOnly = nullptr;
    QAction *Action_Okay = nullptr;
    QAction *Action_Cancel = nullptr;

    // The toggle was flipped: every tray, or only those with free slots that may be filled.
    void Action_BestueckbareOnlyExecute(bool fillableOnly);
    int TrayCount() const;
    // Empty without a selection.
    QString SelectedTrayKey() const;

private:
    QStandardItemModel *FModel = nullptr;
};

class TDlgDiamagazinBestuecken : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgDiamagazinBestuecken(QWidget *parent = nullptr);
    ~TDlgDiamagazinBestuecken() override;

    TOrvenaListView *Lv_Bestueckung = nullptr;
    TOrvenaListView *Lv_AvailableFotos = nullptr;
    TRecordComboBox *Cb_Auswahl_ = nullptr;
    QRadioButton *Rb_Filme = nullptr;
    QRadioButton *Rb_Themen = nullptr;
    QRadioButton *Rb_Favoriten = nullptr;
    QRadioButton *Rb_Diamagazine = nullptr;
    QLabel *Image = nullptr;
    QAction *Action_AddFoto = nullptr;
    QAction *Action_RemFoto = nullptr;
    QAction *Action_MoveFotoUp = nullptr;
    QAction *Action_MoveAllFotoUp = nullptr;
    QAction *Action_Einfuegen = nullptr;
    QAction *Action_Schliessen = nullptr;

    // Reads the tray and lays out its slots; false when the tray is gone.
    bool LoadTray(const QString &trayKey);
    ZDiaMagazin *Tray() const { return FTray.get(); }

    // Slot rows count from 0 (slot 1); -1 for none.
    int SelectedSlot() const;
    void SelectSlot(int row);
    int SlotCount() const;
    // The picture in the slot; nullptr for a free one.
    ZBild *SlotPicture(int row) const;
    int CandidateCount() const;
    ZBild *Candidate(int row) const;
    void SelectCandidate(int row);

    void Rb_FilmeClick();
    void Rb_ThemenClick();
    void Rb_FavoritenClick();
    void Rb_DiamagazineClick();
    void Cb_Auswahl_Change();
    void Action_AddFotoExecute();
    void Action_RemFotoExecute();
    void Action_MoveFotoUpExecute();
    void Action_MoveAllFotoUpExecute();
    void Action_EinfuegenExecute();
    void Action_SchliessenExecute();

    // Escape and the close action ask whether to keep the changes.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // The slot's texts and record; none frees the slot.
    void ShowInSlot(int row, std::unique_ptr<ZBild> picture);
    std::unique_ptr<ZBild> TakeFromSlot(int row);
    // The tray takes the slot's picture out and both are written.
    void RemoveFromSlot(int row);
    // The picture read again goes into the slot one up.
    void MoveUp(int row);
    void SlotChanged();
    void CandidateChanged();
    void ShowPreview(ZBild *picture);
    void FillSources(int kind);
    void UpdateSlotActions();

    QStandardItemModel *FSlots = nullptr;
    QStandardItemModel *FCandidates = nullptr;
    std::unique_ptr<ZDiaMagazin> FTray;
    int FSourceKind = 0; // 0 films, 1 topics, 2 favourites, 3 trays
    // Set while several slots move at once: no preview is loaded meanwhile.
    bool FBulk = false;
    bool FClosing = false;
};

// The key of the tray the user chose among those with free slots; empty after Cancel, and when
// there is none (the error box says so).
void ExecuteChooseSlideTray(QString &trayKey);
// The caller holds the transaction and the tray's edit lock; closing with Yes to the question
// rolls that transaction back.
void FillSlideTray(const QString &trayKey);
