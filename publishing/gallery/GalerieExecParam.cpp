/*
 * Builds a small modal dialog with four check boxes and two actions, and hands the ticks to a
 * gallery run. The caller first states whether there is a resource folder, then calls Execute, and
 * only after a true result copies the options with ApplyTo. The check boxes themselves are the
 * only state, so they keep their ticks when the same dialog is shown again.
 */
#include "gallery/GalerieExecParam.h"

#include "gallery/OrvenaGallery.h"

#include <QAction>
#include <QCheckBox>
#include <QToolBar>
#include <QVBoxLayout>

TDlgGalerieExecParam::TDlgGalerieExecParam(QWidget *parent) : TDlgOrvena(QStringLiteral("DlgGalerieExecParam"), parent)
{
    setWindowTitle(QString::fromUtf8("Parameter für Galerie"));
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar_"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(bar);
    Action_Execute = NewFormAction(this, "Action_Execute", QString::fromUtf8("Ausführen"), QString(), {}, [this] { accept(); });
    Action_Cancel = NewFormAction(this, "Action_Cancel", QStringLiteral("Abbrechen"), QStringLiteral("Bearbeitung abbrechen"),
                                  {QKeySequence(Qt::Key_Escape)}, [this] { reject(); });
    bar->addAction(Action_Execute);
    bar->addAction(Action_Cancel);
    // Each call appends a box to the layout, so the order of the calls is the order on screen.
    const auto box = [this, layout](const char *name, const QString &text, bool checked) {
        auto *check = new QCheckBox(text, this);
        check->setObjectName(QString::fromLatin1(name));
        check->setChecked(checked);
        layout->addWidget(check);
        return check;
    };
    Chk_CopyResources = box("Chk_CopyResources", QStringLiteral("Resourcen kopieren"), true);
    Chk_CreatePictures = box("Chk_CreatePictures", QStringLiteral("Erzeugen der Bilder erzwingen"), false);
    Chk_CreateThumbNails = box("Chk_CreateThumbNails", QStringLiteral("Erzeugen der ThumbNails erzwingen"), false);
    Chk_DontSaveXMLFiles = box("Chk_DontSaveXMLFiles", QStringLiteral("XML-Datei nicht speichern"), false);
    layout->addStretch(1);
    // The height is taken last, when the layout knows all of its boxes.
    resize(300, sizeHint().height());
}

// False also clears the tick, so a disabled box cannot ask for a copy. True only enables the box
// and leaves its tick as it is.
void TDlgGalerieExecParam::SetHasResourceFolder(bool has)
{
    Chk_CopyResources->setEnabled(has);
    if (!has)
        Chk_CopyResources->setChecked(false);
}

bool TDlgGalerieExecParam::Execute()
{
    return exec() == QDialog::Accepted;
}

bool TDlgGalerieExecParam::GetCopyResources() const
{
    return Chk_CopyResources->isChecked();
}

bool TDlgGalerieExecParam::GetCreatePictures() const
{
    return Chk_CreatePictures->isChecked();
}

bool TDlgGalerieExecParam::GetCreateThumbNails() const
{
    return Chk_CreateThumbNails->isChecked();
}

bool TDlgGalerieExecParam::GetDontSaveXMLFiles() const
{
    return Chk_DontSaveXMLFiles->isChecked();
}

// The two "Create" boxes set the Force options: unticked, they do not force the pictures or
// thumbnails to be made again.
void TDlgGalerieExecParam::ApplyTo(ZOrvenaGallery &gallery) const
{
    gallery.CopyResources = GetCopyResources();
    gallery.ForcePictures = GetCreatePictures();
    gallery.ForceThumbnails = GetCreateThumbNails();
    gallery.DontSaveXmlFiles = GetDontSaveXMLFiles();
}
