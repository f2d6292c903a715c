#pragma once
// Loading externally referenced pictures into the store: the chosen pictures are locked in one
// transaction that spans the dialog, listed with check boxes, and the ticked ones read into the
// store (copy, preview, thumbnail) with their EXIF and IPTC data. Only the dialog's OK commits.
#include "OrvenaBaseDialog.h"

#include <QStringList>
#include <memory>
#include <vector>

class QAction;
class QStandardItemModel;
class TOrvenaListView;
class ZBild;

class TDlgLoadExternalPictures : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgLoadExternalPictures(QWidget *parent = nullptr);
    ~TDlgLoadExternalPictures() override;

    TOrvenaListView *Lv_Bilder;
    QStandardItemModel *Model;
    QAction *Action_Execute;
    QAction *Action_Cancel;

    // One checked item per picture, in the order given; the list takes the record over.
    void AddPicture(std::unique_ptr<ZBild> picture);
    int Count() const { return static_cast<int>(FPictures.size()); }
    ZBild *Picture(int row) const { return FPictures[static_cast<size_t>(row)].get(); }
    const QStringList &Keys() const { return FKeys; }

    // Ends the dialog with OK when every ticked picture was loaded; a file that cannot be read
    // (the store has said so) leaves it open.
    void Action_ExecuteExecute();

private:
    std::vector<std::unique_ptr<ZBild>> FPictures;
    QStringList FKeys;
};

// True when the pictures were loaded and committed. Keys of pictures deleted meanwhile are
// skipped; pictures another user holds are left out after one question.
bool ExecuteLoadExternalPictures(const QStringList &keys);
