#include "gallery/GalleryCommands.h"

#include "GloVar.h"
#include "MessageBoxes.h"
#include "database/DataBase.h"
#include "gallery/GalerieExecParam.h"
#include "gallery/OrvenaGallery.h"
#include "records/Records.h"

#include <QApplication>
#include <QPointer>

void GenerateGallery(const QString &galleryKey, QWidget *owner)
{
    if (!DataBase)
        return;
    if (!owner)
        owner = QApplication::activeWindow();
    try {
        ZOrvenaGallery gallery(*DataBase, galleryKey);
        std::unique_ptr<ZDataRecord> row = DataBase->TableByName(QStringLiteral("galleries"))->FindByUkey(galleryKey);
        const ZField *resources = row ? row->Fields().FieldByName(QStringLiteral("resfolder")) : nullptr;
        QPointer<TDlgGalerieExecParam> options = TDlgOrvena::create<TDlgGalerieExecParam>(owner);
        options->SetHasResourceFolder(resources && !resources->IsNull() && !resources->AsString().isEmpty());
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
