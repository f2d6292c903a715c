/*
 * Locks the chosen pictures, lists those it got, and reads the files of the ticked ones into the
 * picture store, with one database transaction around it all. ExecuteLoadExternalPictures walks
 * the keys twice, first to lock, then to read the records again for the dialog, which owns them
 * from then on. Action_ExecuteExecute loads and updates them inside that transaction but leaves
 * its end to the caller: an accepted dialog is committed, while a cancel, an exception or an empty
 * list is rolled back.
 */
#include "DlgLoadExternalPictures.h"

#include "DlgSindSieSicher.h"
#include "FormParts.h"
#include "Fortschrittanzeige.h"
#include "GloVar.h"
#include "MessageBoxes.h"
#include "OrvenaListView.h"
#include "PictureDataImport.h"
#include "database/CustomisingLoad.h"
#include "database/DataBase.h"
#include "entities/Bild.h"
#include "records/ColumnTableData.h"
#include "store/PictureStore.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kGoOnWithoutLockedText = 369;
const QString kConfirmKey = QStringLiteral("PICTURE_LOAD_EXTERNAL_INTERNAL");

ZDataBase &LoadingDatabase()
{
    if (!DataBase)
        ShowInternalError("A41D7C2E9B0F4A63B8E5D1C7F2A09E36");
    return *DataBase;
}

// Null when the key has no record or the record is not a ZBild. The release comes only after the
// cast has succeeded; until then the first pointer still frees a record of another type.
std::unique_ptr<ZBild> ReadPicture(ZDataBase &database, const QString &key)
{
    std::unique_ptr<ZDataRecord> record = database.GetTable(columndata::tBilder)->FindByUkey(key);
    auto *picture = dynamic_cast<ZBild *>(record.get());
    if (!picture)
        return nullptr;
    record.release();
    return std::unique_ptr<ZBild>(picture);
}

// The hourglass for a scope.
class ZWaitCursor
{
public:
    ZWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~ZWaitCursor() { QApplication::restoreOverrideCursor(); }
    // Qt stacks override cursors, so each set needs exactly one restore; a copy would restore
    // twice.
    ZWaitCursor(const ZWaitCursor &) = delete;
    ZWaitCursor &operator=(const ZWaitCursor &) = delete;
};

} // namespace

TDlgLoadExternalPictures::TDlgLoadExternalPictures(QWidget *parent)
    : TDlgOrvena(QStringLiteral("DlgLoadExternalPictures"), parent)
{
    setWindowTitle(QStringLiteral("Externe Bilder intern nachladen"));
    Lv_Bilder = new TOrvenaListView(this);
    Lv_Bilder->setObjectName(QStringLiteral("Lv_Bilder"));
    Model = new QStandardItemModel(0, 3, this);
    Model->setHorizontalHeaderLabels({QStringLiteral("Bild"), QStringLiteral("Bemerkung"), QStringLiteral("Externe Datei")});
    Lv_Bilder->setModel(Model);
    Lv_Bilder->setRootIsDecorated(false);
    Action_Execute = NewAction(QStringLiteral("Action_Execute"), QStringLiteral("Ausführen"), QString(), this);
    Action_Cancel = NewAction(QStringLiteral("Action_Cancel"), QStringLiteral("Abbrechen"), QString(), this);
    connect(Action_Execute, &QAction::triggered, this, [this] { Action_ExecuteExecute(); });
    connect(Action_Cancel, &QAction::triggered, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Lv_Bilder);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(NewButton(QStringLiteral("Btn_Execute"), Action_Execute, this));
    buttons->addWidget(NewButton(QStringLiteral("Btn_Cancel"), Action_Cancel, this));
    layout->addLayout(buttons);
    resize(640, 400);
}

TDlgLoadExternalPictures::~TDlgLoadExternalPictures() = default;

// Model row, key and picture must share one index, since Picture(row) looks up by list row;
// sorting or removing rows in the model alone would load the wrong picture. The texts and the key
// are read before the move empties the pointer.
void TDlgLoadExternalPictures::AddPicture(std::unique_ptr<ZBild> picture)
{
    auto *position = new QStandardItem(picture->GetFilmPosText());
    position->setEditable(false);
    position->setCheckable(true);
    position->setCheckState(Qt::Checked);
    Model->appendRow({position, NewCell(picture->GetDisplayCaption()), NewCell(picture->GetFullFileName())});
    FKeys.append(picture->Ukey());
    FPictures.push_back(std::move(picture));
}

void TDlgLoadExternalPictures::Action_ExecuteExecute()
{
    if (!ConfirmAction(kConfirmKey))
        return;
    const ZWaitCursor wait;
    const int count = Count();
    TDlgReorgAnzeige *progress = TDlgOrvena::create<TDlgReorgAnzeige>(this);
    const std::unique_ptr<TDlgReorgAnzeige> progressOwner(progress);
    progress->setWindowTitle(windowTitle());
    progress->SetMaxValue(count);
    progress->SetPosition(0);
    progress->StartEstimate();
    progress->show();
    try {
        for (int row = 0; row < count; ++row) {
            // Steps before the check mark is looked at, so skipped rows count too: with 2 of 5
            // ticked the display still runs from "1 / 5" to "5 / 5".
            progress->Step();
            progress->SetCounterText(QStringLiteral("%1 / %2").arg(row + 1).arg(count));
            progress->SetPictureText(Model->item(row, 1)->text());
            QApplication::processEvents();
            if (Model->item(row, 0)->checkState() != Qt::Checked)
                continue;
            ZBild &picture = *Picture(row);
            // Held in a local so that loading and reimporting use the same external file, whatever
            // name the picture reports after loading.
            const QString fileName = picture.GetFullFileName();
            picture.LoadPictureFile(fileName, 0);
            ReimportPictureData(picture, fileName);
            picture.UpdateRecord();
        }
    } catch (const EPictureSkipped &) {
        // The store has shown which file could not be read; closing the dialog rolls back.
        progress->RestoreApplication();
        return;
    } catch (const std::exception &error) {
        // Nothing has told the user about these errors yet, unlike the skipped pictures above,
        // whose handler has to stay first.
        progress->RestoreApplication();
        constexpr int kReloadFailedText = 9253;
        ShowLangLibraryFatal(kReloadFailedText, ErrorDetail(error));
        return;
    }
    progress->RestoreApplication();
    accept();
}

bool ExecuteLoadExternalPictures(const QStringList &keys)
{
    ZDataBase &database = LoadingDatabase();
    LoadCustomising();
    database.BeginTransaction();
    QStringList kept;
    try {
        const ZWaitCursor wait;
        bool asked = false;
        for (const QString &key : keys) {
            // Deleted since the browser listed it: nothing to load, and no lock to hold.
            std::unique_ptr<ZBild> picture = ReadPicture(database, key);
            if (!picture)
                continue;
            if (picture->LockForEdit()) {
                kept.append(key);
                continue;
            }
            // Asked once for the whole run: if B and C of A, B, C are held, the question comes at
            // B, and after a yes C is left out silently. Any other answer gives up the locks
            // already taken.
            if (!asked) {
                asked = true;
                if (AskYesNoLang(kGoOnWithoutLockedText) != mrYes) {
                    database.RollbackTransaction();
                    return false;
                }
            }
        }
    } catch (...) {
        database.RollbackTransaction();
        throw;
    }
    // Every picture was deleted or held elsewhere, so there is nothing to list and the dialog is
    // not opened.
    if (kept.isEmpty()) {
        database.RollbackTransaction();
        return false;
    }
    bool loaded = false;
    try {
        QPointer<TDlgLoadExternalPictures> dialog = TDlgOrvena::create<TDlgLoadExternalPictures>(ActiveOwnerForm());
        // Read afresh now that the locks are held, so the dialog works on current records and not
        // on a state from before the locking.
        for (const QString &key : kept) {
            if (std::unique_ptr<ZBild> picture = ReadPicture(database, key))
                dialog->AddPicture(std::move(picture));
        }
        loaded = dialog->exec() == QDialog::Accepted;
        delete dialog.data();
    } catch (...) {
        database.RollbackTransaction();
        throw;
    }
    if (!loaded) {
        database.RollbackTransaction();
        return false;
    }
    database.CommitTransaction();
    return true;
}
