#pragma once
// The order of a film's pictures: thumbnails in position order, moved with the up and down
// buttons or dragged as a block; saving writes the positions that changed.
#include "OrvenaBaseDialog.h"

#include <QList>
#include <QString>

#include <memory>

class QAction;
class QStandardItemModel;
class TOrvenaListView;
class ZBild;
class ZDataRecord;

class TDlgFilmSortieren : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgFilmSortieren(QWidget *parent = nullptr);
    ~TDlgFilmSortieren() override;

    TOrvenaListView *ListView = nullptr;
    QAction *Action_Aufwaerts = nullptr;
    QAction *Action_Abwaerts = nullptr;
    QAction *Action_Save = nullptr;
    QAction *Action_Cancel = nullptr;

    // Reads the film and its pictures; the number of pictures.
    int LoadFilm(const QString &filmKey);

    int NodeCount() const;
    int Position(int row) const;
    ZBild *Picture(int row) const;
    // Selects exactly these rows; the first becomes current.
    void SelectRows(const QList<int> &rows);

    // The selected rows move as one block, in their order, above or below the target row; the
    // others keep their order; then every node is numbered 1..n. False (nothing changes) when
    // the target is one of the selected rows or there is none.
    bool DropOnto(int targetRow, bool below);

    void Action_AufwaertsExecute();
    void Action_AbwaertsExecute();
    void Action_SaveExecute();
    void ListViewChange();

private:
    QList<int> SelectedRows() const;
    void Exchange(int row, int other);
    void SortByPosition();

    QStandardItemModel *FModel = nullptr;
    std::unique_ptr<ZDataRecord> FFilm;
};

// True when the new order was saved. The film's pictures stay locked while the dialog is open;
// without pictures nothing opens.
bool SortFilmPictures(const QString &filmKey);
