/*
 * Runs one gallery generation on the user's command: the gallery is loaded, its named lock taken,
 * the options asked, then the pages generated. The lock is a local of the try block, so it spans
 * the options dialog as well as the run and is destroyed on every way out. Gallery and database
 * errors thrown on that way end in an error box and do not reach the caller.
 */
#include "gallery/GalleryCommands.h"

#include "GloVar.h"
#include "MessageBoxes.h"
#include "database/DataBase.h"
#include "entities/Users.h"
#include "gallery/GalerieExecParam.h"
#include "gallery/OrvenaGallery.h"
#include "records/Records.h"

#include <QApplication>
#include <QPointer>

namespace {

constexpr int kGalleryLockedText = 375;

} // namespace

std::unique_ptr<ZSperre> LockGallery(const QString &galleryKey)
{
    std::unique_ptr<ZSperre> lock = ZSperre::CreateLock(*DataBase, galleryKey);
    if (!lock->Held()) {
        ShowLangFatal(kGalleryLockedText);
        return nullptr;
    }
    return lock;
}

void GenerateGallery(const QString &galleryKey, QWidget *owner)
{
    if (!DataBase)
        return;
    if (!owner)
        owner = QApplication::activeWindow();
    try {
        ZOrvenaGallery gallery(*DataBase, galleryKey);
        // Two sessions writing one output folder would mix their files; the maintenance dialog
        // holds the same lock while it is open.
        const std::unique_ptr<ZSperre> lock = LockGallery(galleryKey);
        if (!lock)
            return;
        std::unique_ptr<ZDataRecord> row = DataBase->TableByName(QStringLiteral("galleries"))->FindByUkey(galleryKey);
        const ZField *resources = row ? row->Fields().FieldByName(QStringLiteral("resfolder")) : nullptr;
        QPointer<TDlgGalerieExecParam> options = TDlgOrvena::create<TDlgGalerieExecParam>(owner);
        options->SetHasResourceFolder(resources && !resources->IsNull() && !resources->AsString().isEmpty());
        // The QPointer turns null if the dialog is destroyed while Execute runs; the second test
        // then skips ApplyTo and the run.
        const bool run = options->Execute() && options;
        if (run)
            options->ApplyTo(gallery);
        delete options;
        if (run)
            gallery.Generate(owner);
    } catch (const EGalleryError &error) {
        ShowErrorMessage(error.Message());
    } catch (const EDatabaseError &error) {
        ShowErrorMessage(QString::fromUtf8(error.what()));
    }
}
