/*
 * Runs two modal questions for editing a gallery: which picture to use and what to call a folder.
 * ChoosePicture and AskGalleryFolderName each create a dialog, fill it, run it and hand the result
 * back through a reference parameter. In the picture dialog data flows one way, from film to
 * picture list to preview and chosen key, and each stage starts the next. The folder dialog checks
 * the typed name against a list of siblings, which GalleryFolderSiblings can read from the
 * database beforehand.
 */
#include "gallery/GalleryChoice.h"

#include "framework/Eigenschaften.h"
#include "OrvenaLists.h"
#include "GloVar.h"
#include "database/DataBase.h"
#include "entities/Bild.h"
#include "entities/EntrySupport.h"
#include "entities/Galerie.h"
#include "imaging/Bitmap.h"
#include "records/TableNumbers.h"
#include "records/Tables.h"

#include <QAction>
#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QToolBar>
#include <QVBoxLayout>

using namespace columndata;
using namespace entrysupport;

namespace {

// Adds the bar to the layout at once, so callers must call this before adding anything that
// belongs below it.
QToolBar *GalleryChoiceBar(QWidget *form, QVBoxLayout *layout)
{
    auto *bar = new QToolBar(form);
    bar->setObjectName(QStringLiteral("ToolBar_"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(bar);
    return bar;
}

} // namespace

TDlgSelectPicture::TDlgSelectPicture(QWidget *parent) : TDlgOrvena(QStringLiteral("DlgSelectPicture"), parent)
{
    setWindowTitle(QString::fromUtf8("Bild auswählen"));
    resize(420, 420);
    auto *layout = new QVBoxLayout(this);
    QToolBar *bar = GalleryChoiceBar(this, layout);
    // The handler tests the key itself, so OK closes the dialog only while TakePicture has a
    // picture stored.
    Action_OK = NewFormAction(this, "Action_OK", QStringLiteral("OK"), QString::fromUtf8("Die ausgewählte Datei übernehmen"),
                              {QKeySequence(Qt::Key_Return)}, [this] {
                                  if (!FChosenKey.isEmpty())
                                      accept();
                              });
    Action_Cancel = NewFormAction(this, "Action_Cancel", QStringLiteral("Abbrechen"), QStringLiteral("Den Vorgang abbrechen"),
                                  {QKeySequence(Qt::Key_Escape)}, [this] { reject(); });
    bar->addAction(Action_OK);
    bar->addAction(Action_Cancel);
    auto *form = new QFormLayout;
    Cb_Films = new TRecordComboBox(this);
    Cb_Films->setObjectName(QStringLiteral("Cb_Films"));
    Cb_Pictures = new TRecordComboBox(this);
    Cb_Pictures->setObjectName(QStringLiteral("Cb_Pictures"));
    form->addRow(NewFormLabel(this, "Lbl_Films", QStringLiteral("Filme")), Cb_Films);
    form->addRow(NewFormLabel(this, "Lbl_Pictures", QStringLiteral("Bilder im Film")), Cb_Pictures);
    layout->addLayout(form);
    Image = new QLabel(this);
    Image->setAlignment(Qt::AlignCenter);
    Image->setMinimumSize(320, 240);
    Image->setAutoFillBackground(false);
    layout->addWidget(Image, 1);
    // The activated signal fires only on a choice by the user, not on setCurrentIndex. That is why
    // FillFilms and FillPictures call the next stage themselves.
    connect(Cb_Films, qOverload<int>(&QComboBox::activated), this, [this] { FillPictures(); });
    connect(Cb_Pictures, qOverload<int>(&QComboBox::activated), this, [this] { TakePicture(); });
}

// Both boxes still exist here; as child widgets they are deleted later, in the base class
// destructor.
TDlgSelectPicture::~TDlgSelectPicture()
{
    ClearComboRecords(Cb_Pictures);
    ClearComboRecords(Cb_Films);
}

// Must run after construction and before the dialog is shown. It calls FillPictures even when no
// film was found, so that OK ends up disabled and the preview hidden.
void TDlgSelectPicture::FillFilms()
{
    FillComboFromTable(Cb_Films, tFilme, QStringLiteral("bilder > 0"));
    if (Cb_Films->count() > 0)
        Cb_Films->setCurrentIndex(0);
    FillPictures();
}

void TDlgSelectPicture::FillPictures()
{
    ClearComboRecords(Cb_Pictures);
    const ZDataRecord *film = SelectedComboRecord(Cb_Films);
    if (film && DataBase) {
        // Each row is held with its caption so that the list can be sorted before the box takes
        // over the records.
        std::vector<std::pair<QString, std::unique_ptr<ZDataRecord>>> rows;
        const std::unique_ptr<ZResultSet> found =
            DataBase->GetTable(tBilder)->SelectWhere(QStringLiteral("film = ?"), false, {film->Ukey()});
        while (found->Next()) {
            std::unique_ptr<ZDataRecord> row(found->Current());
            const auto *picture = dynamic_cast<const ZBild *>(row.get());
            // Reading the row beside std::move(row) is sound in either order of evaluation: the
            // move is only a cast here, and ownership passes inside emplace_back.
            rows.emplace_back(picture ? picture->GetFilmPosCaption() : CaptionOf(row.get()), std::move(row));
        }
        std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return QString::localeAwareCompare(a.first, b.first) < 0; });
        for (auto &[text, row] : rows) {
            const int index = Cb_Pictures->AddRecord(std::make_unique<ZRecordItem>(std::move(row)));
            // Shows the same caption that the rows were sorted by.
            Cb_Pictures->setItemText(index, text);
        }
        if (Cb_Pictures->count() > 0)
            Cb_Pictures->setCurrentIndex(0);
    }
    // Also reached without a film or pictures, where it drops the key of the previous film's
    // picture.
    TakePicture();
}

// Keeps key, preview and OK in step with the selected record. Anything that is not a ZBild counts
// as no selection.
void TDlgSelectPicture::TakePicture()
{
    ZDataRecord *record = SelectedComboRecord(Cb_Pictures);
    auto *picture = dynamic_cast<ZBild *>(record);
    Action_OK->setEnabled(picture != nullptr);
    if (!picture) {
        FChosenKey.clear();
        Image->hide();
        return;
    }
    FChosenKey = picture->Ukey();
    ZBitmap preview;
    DataBase->LoadPreview(*picture, preview, 0);
    // Fits the preview into the label's present size without distortion: 600 x 400 in a 320 x 240
    // label becomes 320 x 213.
    Image->setPixmap(QPixmap::fromImage(preview.ToQImage()).scaled(Image->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    Image->show();
}

// Returns true only on OK; after a cancel pictureKey is empty, whatever it held before.
bool ChoosePicture(QString &pictureKey)
{
    pictureKey.clear();
    QPointer<TDlgSelectPicture> dialog = TDlgOrvena::create<TDlgSelectPicture>(QApplication::activeWindow());
    dialog->FillFilms();
    // exec runs its own event loop, in which the dialog may be destroyed. The QPointer is then
    // null, so it is tested after exec, and deleting null does nothing.
    const bool ok = dialog->exec() == QDialog::Accepted && dialog;
    if (ok)
        pictureKey = dialog->ChosenKey();
    delete dialog;
    return ok;
}

// Returns the entries of every object type directly below one parent; UpdateOk picks out the
// folders. Without a database the list is empty, so no name counts as taken.
QList<ZGalleryFolderSibling> GalleryFolderSiblings(const QString &galleryKey, const QString &parentKey)
{
    QList<ZGalleryFolderSibling> siblings;
    if (!DataBase)
        return siblings;
    // An empty parent key is searched as "-", the value that stands for no parent in baseobject.
    ForEachRow(DataBase, tGalleryobjects, QStringLiteral("gallery = ? and baseobject = ?"),
               {galleryKey, parentKey.isEmpty() ? QStringLiteral("-") : parentKey}, [&](ZDataRecord &row) {
                   siblings.append({row.FieldByID(ZGalleryObject::FieldObjectType)->AsInteger(),
                                    row.FieldByID(ZGalleryObject::FieldDirectory)->AsString()});
               });
    return siblings;
}

TDlgGalleryFolderInput::TDlgGalleryFolderInput(const QList<ZGalleryFolderSibling> &siblings, QWidget *parent)
    : TDlgOrvena(QStringLiteral("DlgGalleryFolderInput"), parent), FSiblings(siblings)
{
    setWindowTitle(QStringLiteral("Verzeichnisname angeben"));
    auto *layout = new QVBoxLayout(this);
    QToolBar *bar = GalleryChoiceBar(this, layout);
    Action_OK = NewFormAction(this, "Action_OK", QStringLiteral("OK"), QString::fromUtf8("Änderungen übernehmen"),
                              {QKeySequence(Qt::Key_Return)}, [this] { accept(); });
    Action_Cancel = NewFormAction(this, "Action_Cancel", QStringLiteral("Abbrechen"), QStringLiteral("Bearbeitung abbrechen"),
                                  {QKeySequence(Qt::Key_Escape)}, [this] { reject(); });
    bar->addAction(Action_OK);
    bar->addAction(Action_Cancel);
    auto *form = new QFormLayout;
    Edit_Directory = new QLineEdit(this);
    Edit_Directory->setObjectName(QStringLiteral("Edit_Directory"));
    Edit_Directory->setMaxLength(30);
    // The name becomes one folder of the output: letters, digits and "_" only.
    Edit_Directory->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9_]*")), Edit_Directory));
    form->addRow(NewFormLabel(this, "Lbl_Directory", QStringLiteral("Verzeichnis")), Edit_Directory);
    layout->addLayout(form);
    connect(Edit_Directory, &QLineEdit::textChanged, this, [this](const QString &text) {
        // setText emits textChanged again, and that nested call finds lower case and stops the
        // recursion. It also moves the cursor to the end, hence the restore: typing B into "ac"
        // after the a gives "aBc" with the cursor at 2, then "abc", still at 2.
        if (text != text.toLower()) {
            const int cursor = Edit_Directory->cursorPosition();
            Edit_Directory->setText(text.toLower());
            Edit_Directory->setCursorPosition(cursor);
        }
        UpdateOk();
    });
    resize(320, sizeHint().height());
    UpdateOk();
}

// Allows OK for a non-empty name that no sibling folder of either kind bears. With a folder "img"
// present, "img" is refused and "img2" accepted; siblings of other types may share the name.
void TDlgGalleryFolderInput::UpdateOk()
{
    const QString name = Edit_Directory->text();
    bool taken = false;
    for (const ZGalleryFolderSibling &sibling : FSiblings)
        if ((sibling.ObjectType == ZGalleryObject::KindXslFolder || sibling.ObjectType == ZGalleryObject::KindFolder) &&
            sibling.Directory == name)
            taken = true;
    Action_OK->setEnabled(!name.isEmpty() && !taken);
}

// The name passed in is the initial text, and it changes only on OK. If the siblings include the
// folder being renamed, its present name counts as taken.
bool AskGalleryFolderName(const QList<ZGalleryFolderSibling> &siblings, QString &name)
{
    QPointer<TDlgGalleryFolderInput> dialog = TDlgOrvena::create<TDlgGalleryFolderInput>(siblings, QApplication::activeWindow());
    dialog->Edit_Directory->setText(name);
    dialog->UpdateOk();
    const bool ok = dialog->exec() == QDialog::Accepted && dialog;
    if (ok)
        name = dialog->Edit_Directory->text();
    delete dialog;
    return ok;
}
