/*
 * Changes the stored rotation of a set of pictures together with their previews and thumbnails,
 * and sets the quality level of a single picture. For the rotation, ExecuteRotatePictures hands
 * the locked keys to the dialog; its first view keeps an unturned preview, and the second is made
 * from that one at each choice. OK then walks through the keys, stores the rotation, loads the
 * original and writes the two small images from it. For the quality, a list whose rows own their
 * records gives the chosen level, which ExecuteSetQuality writes into the picture before the
 * dialog is destroyed.
 */
#include "tools/BilderDrehen.h"

#include "framework/ChoiceList.h"
#include "DlgSindSieSicher.h"
#include "framework/Eigenschaften.h"
#include "Fortschrittanzeige.h"
#include "GloVar.h"
#include "OrvenaEdit.h"
#include "OrvenaListView.h"
#include "OrvenaLists.h"
#include "pictures/PictureEditing.h"
#include "PrgConfig.h"
#include "WaitCursor.h"
#include "database/DataBase.h"
#include "entities/Bild.h"
#include "entities/Stammdaten.h"
#include "fields/Fields.h"
#include "imaging/Resample.h"
#include "records/ColumnTable.h"
#include "records/TableNumbers.h"

#include <QAction>
#include <QButtonGroup>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

using columndata::tBilder;
using columndata::tQualitaeten;

namespace bilderdrehen {

// The turn of a stored rotation in the picture library's degrees (positive anticlockwise), as
// every load of a picture applies it.
int TurnAngle(int rotation)
{
    // A stored 1 is a quarter turn clockwise and gives -90, a stored 3 gives 90. 0 and unknown
    // values give 0, which the callers take as nothing to turn; the negated angle undoes a turn.
    switch (rotation) {
    case 1: return -90;
    case 2: return 180;
    case 3: return 90;
    default: return 0;
    }
}

std::unique_ptr<ZQualitaet> LoadQuality(const QString &key)
{
    // The type is checked before the pointer is released: a missing record or one of another type
    // gives nullptr, and a wrong one is still freed by the first owner.
    std::unique_ptr<ZDataRecord> record = DataBase->GetTable(tQualitaeten)->FindByUkey(key);
    if (!dynamic_cast<ZQualitaet *>(record.get()))
        return nullptr;
    return std::unique_ptr<ZQualitaet>(static_cast<ZQualitaet *>(record.release()));
}

} // namespace bilderdrehen

// ---- the picture views ----

ZFittedPictureView::ZFittedPictureView(QWidget *parent) : QFrame(parent)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    setMinimumSize(240, 240);
}

void ZFittedPictureView::SetBitmap(ZBitmap bitmap)
{
    FBitmap = std::move(bitmap);
    update();
}

void ZFittedPictureView::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (FBitmap.IsEmpty())
        return;
    const QImage image = FBitmap.ToQImage();
    const QRect area = contentsRect();
    // Pictures are only ever scaled down: 800 x 600 in an area of 240 x 240 becomes 240 x 180,
    // while 100 x 80 keeps its size. Half the final size is then taken off the centre to find the
    // top left corner.
    QSize size = image.size();
    if (size.width() > area.width() || size.height() > area.height())
        size.scale(area.size(), Qt::KeepAspectRatio);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(area.center() - QPoint(size.width() / 2, size.height() / 2), size), image);
}

// ---- the rotation ----

TDlgBilderDrehen::TDlgBilderDrehen(QWidget *parent) : TDlgPictureForm(QStringLiteral("DlgBilderDrehen"), parent)
{
    setWindowTitle(QStringLiteral("Bilder drehen"));
    Action_Okay->setText(QStringLiteral("Ok"));

    Panel_Images = new QWidget(this);
    Panel_Images->setObjectName(QStringLiteral("Panel_Images"));
    // The focus goes here first on OK.
    Panel_Images->setFocusPolicy(Qt::StrongFocus);
    auto *grid = new QGridLayout(Panel_Images);
    Lbl_Before = new QLabel(QStringLiteral("Vorher"), Panel_Images);
    Lbl_Before->setObjectName(QStringLiteral("Lbl_Before"));
    Lbl_After = new QLabel(QStringLiteral("Nachher"), Panel_Images);
    Lbl_After->setObjectName(QStringLiteral("Lbl_After"));
    ImageViewerBefore = new ZFittedPictureView(Panel_Images);
    ImageViewerBefore->setObjectName(QStringLiteral("ImageViewerBefore"));
    ImageViewerAfter = new ZFittedPictureView(Panel_Images);
    ImageViewerAfter->setObjectName(QStringLiteral("ImageViewerAfter"));
    grid->addWidget(Lbl_Before, 0, 0);
    grid->addWidget(Lbl_After, 0, 1);
    grid->addWidget(ImageViewerBefore, 1, 0);
    grid->addWidget(ImageViewerAfter, 1, 1);

    Rg_Rotation = new QGroupBox(QStringLiteral("Ausrichtung"), this);
    Rg_Rotation->setObjectName(QStringLiteral("Rg_Rotation"));
    auto *choices = new QHBoxLayout(Rg_Rotation);
    FRotations = new QButtonGroup(this);
    const QString texts[] = {QStringLiteral("Ohne"), QStringLiteral("90° Rechts"), QStringLiteral("180°"),
                             QStringLiteral("90° Links")};
    // The button id is the rotation as it is stored in the picture, so the order of the texts must
    // match the cases of TurnAngle: id 1 is "90° Rechts" and turns by -90.
    for (int index = 0; index < 4; ++index) {
        auto *radio = new QRadioButton(texts[index], Rg_Rotation);
        FRotations->addButton(radio, index);
        choices->addWidget(radio);
    }
    FRotations->button(0)->setChecked(true);
    // idClicked comes from user clicks only. Code that checks a button itself has to call
    // Rg_RotationClick, as SetChosenRotation does.
    connect(FRotations, &QButtonGroup::idClicked, this, [this] { Rg_RotationClick(); });

    // The cast relies on the base form having installed a QVBoxLayout; another layout class there
    // would break it without a compile error.
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    layout->addWidget(Panel_Images);
    layout->addWidget(Rg_Rotation);
}

// A picture stored with rotation 1 has a preview turned by -90, so it is turned by 90 here to undo
// that. Without this step the chosen rotation would be added to the stored one in the second view.
void TDlgBilderDrehen::LoadBeforePicture(ZBild &picture)
{
    ZBitmap preview;
    DataBase->LoadPreview(picture, preview, 0);
    // The preview was written turned; "Vorher" shows the picture as its file lies.
    if (const int angle = bilderdrehen::TurnAngle(picture.FieldByID(ZBild::FieldRotation)->AsInteger()))
        TurnBitmap(preview, -angle);
    ImageViewerBefore->SetBitmap(std::move(preview));
    Rg_RotationClick();
}

int TDlgBilderDrehen::ChosenRotation() const
{
    return FRotations->checkedId();
}

void TDlgBilderDrehen::SetChosenRotation(int rotation)
{
    // An id outside 0 to 3 has no button, and the choice stays as it was.
    if (QAbstractButton *button = FRotations->button(rotation)) {
        button->setChecked(true);
        Rg_RotationClick();
    }
}

void TDlgBilderDrehen::Rg_RotationClick()
{
    // Starts from a copy of the unturned picture each time, so choices do not add up: 1 and then 2
    // shows a half turn, not three quarters.
    ZBitmap after = ImageViewerBefore->Bitmap();
    if (const int angle = bilderdrehen::TurnAngle(ChosenRotation()); angle && !after.IsEmpty())
        TurnBitmap(after, angle);
    ImageViewerAfter->SetBitmap(std::move(after));
}

void TDlgBilderDrehen::showEvent(QShowEvent *event)
{
    TDlgPictureForm::showEvent(event);
    Rg_RotationClick();
}

void TDlgBilderDrehen::Action_OkayExecute()
{
    // When the focus cannot be moved the dialog stays open and nothing is written.
    if (!MoveFocusFromEdit(this, Panel_Images))
        return;
    // Passed by reference to the confirmation; its value afterwards decides whether the loop below
    // registers a refresh of the browser.
    bool updateNow = true;
    if (!ConfirmActionWithUpdate(QStringLiteral("PICTURE_ROTATE"), updateNow))
        return;
    // Read once before the loop, so the whole run uses the same value.
    const int rotation = ChosenRotation();
    {
        // The block ends the wait cursor and the progress display before done closes the dialog.
        ZWaitCursor hourglass;
        ZProgressGuard progress(windowTitle(), PictureCount(), true, false);
        ZTable *pictures = DataBase->GetTable(tBilder);
        for (const QString &key : PictureKeys()) {
            StepProgress();
            std::unique_ptr<ZDataRecord> record = pictures->FindByUkey(key);
            auto *picture = dynamic_cast<ZBild *>(record.get());
            // Skips keys that no longer lead to a picture, and pictures that already have this
            // rotation, whose images would come out the same. The progress has moved on by then,
            // so skipped pictures count as well.
            if (!picture || picture->FieldByID(ZBild::FieldRotation)->AsInteger() == rotation)
                continue;
            // A picture whose file is missing keeps its rotation: its previews could not follow.
            const QString file = picture->GetFullFileName();
            // An empty file name is not treated as a missing file; whether such a picture can be
            // read is left to LoadOriginal.
            if (!file.isEmpty() && !QFileInfo::exists(file))
                continue;
            // Kept so that the stored value can be put back when the original cannot be read.
            const int before = picture->FieldByID(ZBild::FieldRotation)->AsInteger();
            // Has to come before LoadOriginal: the load applies the rotation found in the record,
            // so the original arrives already turned and the images written from it need no turn
            // of their own.
            picture->FieldByID(ZBild::FieldRotation)->SetAsInteger(rotation);
            picture->UpdateRecord();
            ZBitmap original;
            bool aborted = false;
            const bool read = DataBase->LoadOriginal(*picture, original, aborted);
            if (aborted)
                return;
            // An original that does not decode gives the loader's placeholder: the last good
            // preview stays, and so does the rotation it shows.
            if (!read) {
                picture->FieldByID(ZBild::FieldRotation)->SetAsInteger(before);
                picture->UpdateRecord();
                continue;
            }
            DataBase->WritePreview(*picture, original);
            DataBase->WriteThumbnail(*picture, original);
            // The new preview and thumbnail are written at the commit: the browser can show
            // them only then.
            if (updateNow) {
                // The callback runs after this iteration has ended, so it must own the record.
                // Shared ownership also keeps the lambda copyable, which a captured unique_ptr
                // would not. After the move, picture points into the shared record.
                std::shared_ptr<ZDataRecord> turned(std::move(record));
                DataBase->RunAfterCommit([turned] {
                    if (PictureBrowserLink())
                        PictureBrowserLink()->RefreshPicture(static_cast<const ZBild &>(*turned));
                });
            }
        }
    }
    done(QDialog::Accepted);
}

void ExecuteRotatePictures(const QStringList &keys)
{
    RunPictureEditDialog(keys, [](const QStringList &locked) {
        std::unique_ptr<TDlgBilderDrehen> dialog(TDlgOrvena::create<TDlgBilderDrehen>(ActiveOwnerForm()));
        dialog->SetPictureKeys(locked);
        // Needs at least one locked key. The two views show just this first picture, although OK
        // goes through the whole list.
        std::unique_ptr<ZDataRecord> first = DataBase->GetTable(tBilder)->FindByUkey(locked.first());
        if (auto *picture = dynamic_cast<ZBild *>(first.get()))
            dialog->LoadBeforePicture(*picture);
        return std::unique_ptr<QDialog>(dialog.release());
    });
}

// ---- the quality level ----

TDlgBildQualitaetsstufeSetzen::TDlgBildQualitaetsstufeSetzen(QWidget *parent)
    : TDlgOrvena(QStringLiteral("DlgBildQualitaetsstufeSetzen"), parent)
{
    setWindowTitle(QStringLiteral("Qualitätsstufe wählen"));
    auto *layout = new QVBoxLayout(this);
    ListView = NewChoiceList(this, QStringLiteral("Qualitätsstufe"), FModel);
    layout->addWidget(ListView);
    Action_Neu = NewChoiceAction(this, "Action_Neu", QStringLiteral("Neue Qualitätsstufe"), {QKeySequence(Qt::CTRL | Qt::Key_N)});
    Action_Okay = NewChoiceAction(this, "Action_Okay", QStringLiteral("OK"),
                                  {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Action_Cancel = NewChoiceAction(this, "Action_Cancel", QStringLiteral("Abbrechen"), {QKeySequence(Qt::Key_Escape)});
    AddChoiceButtons(this, layout, {Action_Neu, Action_Okay, Action_Cancel});
    // Stays off until a row is selected; ListViewSelectItem is the place that switches it.
    Action_Okay->setEnabled(false);
    resize(380, 300);

    connect(ListView, &TOrvenaListView::OnChange, this, [this] { ListViewSelectItem(); });
    connect(ListView, &QAbstractItemView::doubleClicked, this, &TDlgBildQualitaetsstufeSetzen::ListViewDblClick);
    connect(Action_Neu, &QAction::triggered, this, &TDlgBildQualitaetsstufeSetzen::Action_NeuExecute);
    connect(Action_Okay, &QAction::triggered, this, &TDlgBildQualitaetsstufeSetzen::Action_OkayExecute);
    connect(Action_Cancel, &QAction::triggered, this, &TDlgBildQualitaetsstufeSetzen::Action_CancelExecute);
    // Comes after resize, so that a remembered position can replace the default size; done saves
    // it again.
    if (Config)
        Config->RestoreFormPosition(this);
}

namespace bilderdrehen {

QStandardItem *NewQualityRow(std::unique_ptr<ZQualitaet> quality)
{
    // Caption and rank are read before the record moves into the row item, because the local
    // pointer is empty afterwards.
    const QString caption = quality->FieldByID(FieldIdCaption)->AsString();
    const int rank = quality->FieldByID(ZQualitaet::FieldStufe)->AsInteger();
    return new ZRecordListItem(std::move(quality), caption, rank);
}

} // namespace bilderdrehen

void TDlgBildQualitaetsstufeSetzen::LoadQualities(const ZBild &picture)
{
    FModel->removeRows(0, FModel->rowCount());
    if (DataBase) {
        // The set hands its records over: each row keeps the one it shows.
        const std::unique_ptr<ZResultSet> rows = DataBase->GetTable(tQualitaeten)->SelectAll(false);
        // A record of another type gets no row and is deleted here, since the set has given up its
        // ownership.
        while (rows->Next())
            if (auto *quality = dynamic_cast<ZQualitaet *>(rows->Current()))
                FModel->appendRow(bilderdrehen::NewQualityRow(std::unique_ptr<ZQualitaet>(quality)));
            else
                delete rows->Current();
    }
    FModel->sort(0);
    const QString current = picture.FieldByID(ZBild::FieldQualitaet)->AsString();
    for (int row = 0; row < QualityCount(); ++row)
        if (Quality(row)->Ukey() == current) {
            const QModelIndex index = FModel->index(row, 0);
            // Selecting the row lets OnChange switch on the OK action, so this path can return
            // early.
            ListView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
            ListView->scrollTo(index);
            ListView->setFocus();
            return;
        }
    // NoUpdate makes the first row current without selecting it. The arrow keys then have a
    // starting point, but OK stays off until the user really picks a level.
    if (QualityCount() > 0)
        ListView->selectionModel()->setCurrentIndex(FModel->index(0, 0), QItemSelectionModel::NoUpdate);
    ListView->setFocus();
    // Called by hand because a list without a selection before and after sends no change that
    // would refresh the OK action.
    ListViewSelectItem();
}

int TDlgBildQualitaetsstufeSetzen::QualityCount() const
{
    return FModel->rowCount();
}

ZQualitaet *TDlgBildQualitaetsstufeSetzen::Quality(int row) const
{
    return dynamic_cast<ZQualitaet *>(RecordOfRow(FModel->item(row, 0)));
}

ZQualitaet *TDlgBildQualitaetsstufeSetzen::SelectedQuality() const
{
    // Goes by the selection, not by the current row, which can exist without being selected. The
    // returned record belongs to its row and lives only as long as that row.
    const QModelIndexList rows = ListView->selectionModel()->selectedRows();
    return rows.isEmpty() ? nullptr : Quality(rows.first().row());
}

void TDlgBildQualitaetsstufeSetzen::ListViewSelectItem()
{
    Action_Okay->setEnabled(SelectedQuality() != nullptr);
}

void TDlgBildQualitaetsstufeSetzen::ListViewDblClick(const QModelIndex &)
{
    // Goes through the same check as OK, so a double click cannot end the dialog without a level.
    Action_OkayExecute();
}

void TDlgBildQualitaetsstufeSetzen::Action_NeuExecute()
{
    const QString key = RunPropertyDialog(NewEntityRecord(QStringLiteral("1002")));
    // An empty key adds no row. Otherwise the new level is read from the table by its key, and the
    // list is sorted again to put it in its place.
    if (!key.isEmpty() && DataBase)
        if (std::unique_ptr<ZQualitaet> quality = bilderdrehen::LoadQuality(key)) {
            FModel->appendRow(bilderdrehen::NewQualityRow(std::move(quality)));
            FModel->sort(0);
            SelectFirstListItem(ListView);
        }
    ListView->setFocus();
}

void TDlgBildQualitaetsstufeSetzen::Action_OkayExecute()
{
    // Enter reaches here with no row selected too.
    if (SelectedQuality())
        done(mrOk);
}

void TDlgBildQualitaetsstufeSetzen::Action_CancelExecute()
{
    done(mrCancel);
}

void TDlgBildQualitaetsstufeSetzen::done(int result)
{
    // OK and Cancel both pass through here, so one call saves the position for either result.
    if (Config)
        Config->SaveFormPosition(this);
    TDlgOrvena::done(result);
}

bool ExecuteSetQuality(ZBild &picture)
{
    // The QPointer turns null if the owner is destroyed during exec and takes the dialog along;
    // that counts as a cancel.
    QPointer<TDlgBildQualitaetsstufeSetzen> dialog =
        TDlgOrvena::create<TDlgBildQualitaetsstufeSetzen>(ActiveOwnerForm());
    dialog->LoadQualities(picture);
    const int result = dialog->exec();
    if (!dialog)
        return false;
    const std::unique_ptr<TDlgBildQualitaetsstufeSetzen> owned(dialog.data());
    // This pointer belongs to a row of the dialog, so it must be used before owned goes out of
    // scope.
    const ZQualitaet *quality = owned->SelectedQuality();
    if (result != mrOk || !quality)
        return false;
    picture.FieldByID(ZBild::FieldQualitaet)->SetAsDataRecord(quality);
    picture.UpdateRecord();
    return true;
}
