#pragma once
// The two small questions of the gallery maintenance: one catalogue picture, chosen film by
// film, and the directory name of a folder, which no sibling gallery page or folder may use.
#include "OrvenaBaseDialog.h"

class QAction;
class QLabel;
class QLineEdit;
class TRecordComboBox;

class TDlgSelectPicture : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgSelectPicture(QWidget *parent = nullptr);
    ~TDlgSelectPicture() override;

    void FillFilms();
    void FillPictures();
    // The picture of the selected item becomes the choice and its preview shows.
    void TakePicture();
    const QString &ChosenKey() const { return FChosenKey; }

    TRecordComboBox *Cb_Films = nullptr;
    TRecordComboBox *Cb_Pictures = nullptr;
    QLabel *Image = nullptr;
    QAction *Action_OK = nullptr;
    QAction *Action_Cancel = nullptr;

    void reject() override { QDialog::reject(); }

private:
    QString FChosenKey;
};

// The key is emptied first; after "OK" it holds the chosen picture's key.
bool ChoosePicture(QString &pictureKey);

// What a sibling shows of itself to the folder-name check.
struct ZGalleryFolderSibling
{
    int ObjectType = 0;
    QString Directory;
};

// The children of the parent object (none: the gallery's top level) in the gallery.
QList<ZGalleryFolderSibling> GalleryFolderSiblings(const QString &galleryKey, const QString &parentKey);

class TDlgGalleryFolderInput : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgGalleryFolderInput(const QList<ZGalleryFolderSibling> &siblings, QWidget *parent = nullptr);
    // "OK" only for a name that is not empty and that no sibling gallery page or folder has.
    void UpdateOk();

    QLineEdit *Edit_Directory = nullptr;
    QAction *Action_OK = nullptr;
    QAction *Action_Cancel = nullptr;

    void reject() override { QDialog::reject(); }

private:
    QList<ZGalleryFolderSibling> FSiblings;
};

// True after "OK", with the name replaced by the typed one; false leaves it unchanged.
bool AskGalleryFolderName(const QList<ZGalleryFolderSibling> &siblings, QString &name);
