#pragma once
// The choice of EXIF tags from a sample picture file: every tag the file carries, with its value,
// to be ticked for the catalogue's list of kept tags.
#include "OrvenaBaseDialog.h"

#include <QStringList>

class QAction;
class QStandardItemModel;
class TOrvenaListView;

class TDlgExifImportSelect : public TDlgOrvena
{
    Q_OBJECT
public:
    // entries: the file's Name=Value list, in the order shown; none ticked.
    explicit TDlgExifImportSelect(const QStringList &entries, QWidget *parent = nullptr);

    TOrvenaListView *ListView;
    QStandardItemModel *ListModel;
    QAction *Action_OK;
    QAction *Action_Cancel;

    // The names of the ticked items, lower-cased and trimmed, in list order.
    QStringList CheckedTags() const;
};

// Reads the sample file's EXIF tags and lets the user tick some. Without tags warns (text 331) and
// gives false. After "Übernehmen" the list holds exactly the ticked names (lower case, in list
// order) and the answer is whether there is one; after cancel it keeps what it had.
bool ExecuteExifTagSelect(const QString &fileName, QStringList &list);
