#pragma once
// The assignment of persons, animals, objects or hardware to the selected pictures: on the left
// what any of the pictures has, on the right what can be given them, by group or by a search.
// Every add and remove is written at once, inside the picture edit transaction.
#include "OrvenaBaseDialog.h"

#include <QString>
#include <QStringList>

class QAction;
class QLineEdit;
class QModelIndex;
class QStandardItemModel;
class QToolBar;
class QToolButton;
class TOrvenaListView;
class TRecordComboBox;
class ZBild;
class ZDataRecord;

namespace zuordnung {
struct ZAssignmentKind;
}

class TDlgZuordnung : public TDlgOrvena
{
    Q_OBJECT
public:
    // The kinds of EditAssignments.
    static constexpr int KindPersons = 0;
    static constexpr int KindAnimals = 1;
    static constexpr int KindObjects = 2;
    static constexpr int KindHardware = 3;

    explicit TDlgZuordnung(QWidget *parent = nullptr);

    QToolBar *dxBarManager = nullptr;
    TOrvenaListView *Lv_Assigned = nullptr;
    TRecordComboBox *Cb_Gruppen_ = nullptr;
    QLineEdit *Edit_Filter = nullptr;
    QToolButton *Btn_Search = nullptr;
    TOrvenaListView *Lv_Available = nullptr;
    QAction *Action_Add = nullptr;
    QAction *Action_Remove = nullptr;
    QAction *Action_New = nullptr;
    QAction *Action_Close = nullptr;
    QAction *Action_Search = nullptr;

    // The kind (0 persons, 1 animals, 2 objects, 3 hardware) and the locked pictures: rights,
    // texts, then the assigned list, the groups and the available list. An unknown kind is an
    // internal error.
    void Setup(int kind, const QStringList &pictureKeys);
    int Kind() const { return FKind; }
    const QStringList &PictureKeys() const { return FPictureKeys; }

    // The lists as the user sees them, and their ticks.
    static QStringList Captions(const TOrvenaListView *list);
    static int Row(const TOrvenaListView *list, const QString &caption);
    static ZDataRecord *RecordAt(const TOrvenaListView *list, int row);
    static void SetTicked(TOrvenaListView *list, int row, bool ticked);
    static bool Ticked(const TOrvenaListView *list, int row);

    void Action_AddExecute();
    void Action_RemoveExecute();
    void Action_NewExecute();
    void Action_CloseExecute();
    void Action_SearchExecute();
    void Cb_Gruppen_Change();
    void Lv_AvailableDblClick(const QModelIndex &index);

private:
    void FillAssigned();
    void FillGroups();
    void FillAvailable();
    // Whether a row of the list shows the record of the key.
    static bool ContainsRecord(const TOrvenaListView *list, const QString &key);
    // The record of the key in the kind's master table to the list, unless it is gone or listed.
    void AddAssigned(const QString &key);
    using ZPictureOperation = void (ZBild::*)(const ZDataRecord &);
    // Each picture afresh, the operation with every record in order; then the assigned list anew.
    void ApplyToPictures(const QList<const ZDataRecord *> &records, ZPictureOperation operation);
    // After the kind's confirmation, its add operation.
    void AddToPictures(const QList<const ZDataRecord *> &records);
    QList<const ZDataRecord *> TickedRecords(const TOrvenaListView *list) const;

    const zuordnung::ZAssignmentKind *FKindData = nullptr;
    int FKind = -1;
    QStringList FPictureKeys;
    // "%TEXT%" while a search waits for the next refill of the available list.
    QString FSearchText;
    QStandardItemModel *FAssigned = nullptr;
    QStandardItemModel *FAvailable = nullptr;
};

// Locks the pictures, shows the dialog of the kind for those locked and commits when it closes.
void EditAssignments(int kind, const QStringList &pictureKeys);
