#pragma once
// The favourites around the selected pictures: the choice of the favourite that takes them, with
// a new one made on the spot, and taking one picture out of some of the favourites it lies in.
#include "OrvenaBaseDialog.h"

#include <QString>
#include <QStringList>

#include <memory>

class QAction;
class QModelIndex;
class QStandardItemModel;
class TOrvenaListView;
class ZBild;
class ZFavorit;

// A form around a one-column list of favourites; each item owns its favourite record and frees
// it with itself.
class TDlgFavoritenListe : public TDlgOrvena
{
    Q_OBJECT
public:
    TDlgFavoritenListe(const QString &formName, bool checkable, QWidget *parent);

    TOrvenaListView *ListView = nullptr;

    // The item shows the favourite's caption; a checkable list ticks it.
    void AddFavourite(std::unique_ptr<ZFavorit> favourite);
    // By caption, ignoring case.
    void SortList();
    int FavouriteCount() const;
    ZFavorit *Favourite(int row) const;
    bool Ticked(int row) const;
    void SetTicked(int row, bool ticked);
    QStringList ListedCaptions() const;

protected:
    // Action buttons in one row under the list.
    void AddButtonRow(std::initializer_list<QAction *> actions);
    QStandardItemModel *FModel = nullptr;

private:
    bool FCheckable;
};

class TDlgFavoritenAuswaehlen : public TDlgFavoritenListe
{
    Q_OBJECT
public:
    // With multiSelect the favourites carry tick boxes, none ticked at the start.
    explicit TDlgFavoritenAuswaehlen(bool multiSelect = false, QWidget *parent = nullptr);

    QAction *Action_Apply = nullptr;
    QAction *Action_Neu = nullptr;
    QAction *Action_Cancel = nullptr;

    // Every favourite of the open catalogue, sorted, the first one selected.
    void LoadFavourites();
    // nullptr without a selected item.
    ZFavorit *SelectedFavourite() const;
    // The keys of the ticked favourites, in list order.
    QStringList TickedKeys() const;
    bool MultiSelect() const { return FMultiSelect; }

    void ListViewSelectItem();
    void ListViewDblClick(const QModelIndex &index);
    void Action_ApplyExecute();
    void Action_CancelExecute();
    void Action_NeuExecute();

private:
    void SelectFirst();
    bool FMultiSelect;
};

class TDlgFavoritenBildEntfernen : public TDlgFavoritenListe
{
    Q_OBJECT
public:
    explicit TDlgFavoritenBildEntfernen(QWidget *parent = nullptr);

    QAction *Action_Okay = nullptr;
    QAction *Action_Cancel = nullptr;

    // The favourites that hold the picture, sorted and ticked; the caption names the picture.
    void LoadFavouritesOf(const ZBild &picture);
    // The picture leaves every ticked favourite, in list order.
    void RemoveFromTicked(const QString &pictureKey) const;

    void Action_OkayExecute();
    void Action_CancelExecute();
};

// The key of the favourite the user chose; empty after Cancel.
void ExecuteChooseFavourites(QString &favouriteKey);
// The same, or with multiSelect the choice of several at once: the list (emptied first, when
// given) receives the keys of the ticked favourites and the key stays empty.
void ExecuteChooseFavourites(bool multiSelect, QStringList *keys, QString &favouriteKey);
// On OK the picture leaves every favourite left ticked. The caller holds the transaction; a
// database error goes to it.
void ExecuteRemoveFromFavourites(const ZBild &picture);
