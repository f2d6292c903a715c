#pragma once
// The four options of a gallery run, asked before it starts.
#include "OrvenaBaseDialog.h"

class QAction;
class QCheckBox;
class ZOrvenaGallery;

class TDlgGalerieExecParam : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgGalerieExecParam(QWidget *parent = nullptr);

    // "Resourcen kopieren" can be ticked only when the gallery has a resource folder.
    void SetHasResourceFolder(bool has);
    // Modal; true after "Ausführen".
    bool Execute();
    bool GetCopyResources() const;
    bool GetCreatePictures() const;
    bool GetCreateThumbNails() const;
    bool GetDontSaveXMLFiles() const;
    // The states as the run's options.
    void ApplyTo(ZOrvenaGallery &gallery) const;

    QCheckBox *Chk_CopyResources = nullptr;
    QCheckBox *Chk_CreatePictures = nullptr;
    QCheckBox *Chk_CreateThumbNails = nullptr;
    QCheckBox *Chk_DontSaveXMLFiles = nullptr;
    QAction *Action_Execute = nullptr;
    QAction *Action_Cancel = nullptr;

    void reject() override { QDialog::reject(); }
};
