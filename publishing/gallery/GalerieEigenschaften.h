/*
 * Four dialogs edit one kind of record each and share the same three overrides of
 * TDlgEigenschaften: LoadFromRecord, ValidateInput and SaveToRecord. The controls are public plain
 * pointers that start as null, so nothing may touch them before they have been created. The Browse
 * methods sit beside the edits they serve. The dialogs hold no state in common; what they edit
 * goes through their own record.
 */
#pragma once
// The property dialogs of a gallery, a gallery object (gallery page, HTML page, XSL page), a
// stylesheet variable and an include file.
#include "framework/Eigenschaften.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QSpinBox;

class TDlgGalerieEigenschaften : public TDlgEigenschaften
{
    Q_OBJECT
public:
    // With a parent, Qt deletes the dialog together with that parent; with nullptr the caller has
    // to do it.
    TDlgGalerieEigenschaften(const ZDialogDesc &desc, QWidget *parent = nullptr);
    void LoadFromRecord() override;
    bool ValidateInput() override;
    void SaveToRecord() override;
    // The resolved path of the chosen volume with its separator; empty without one.
    QString VolumePath() const;
    // The target edit and the caption's text number are parameters, so one method can serve
    // several folder fields.
    void BrowseFolder(QLineEdit *edit, int captionText);
    void BrowseCssFile();

    TRecordComboBox *Cb_Volumes_ = nullptr;
    QLineEdit *Edit_OutputFolder = nullptr;
    QLineEdit *Edit_SourceFolder = nullptr;
    QLineEdit *Edit_ResFolder = nullptr;
    QLineEdit *Edit_CSSFile = nullptr;
    QPushButton *Btn_GetOutputFolder = nullptr;
    QPushButton *Btn_GetSourceFolder = nullptr;
    QPushButton *Btn_GetResFolder = nullptr;
    QPushButton *Btn_GetCSSFile = nullptr;
    QCheckBox *Chk_ResOutside = nullptr;
    QWidget *Sheet_Ausgabe = nullptr;
    QSpinBox *Edit_ImageWidth = nullptr;
    QSpinBox *Edit_ImageHeight = nullptr;
    QSpinBox *Edit_ImageComp = nullptr;
    QComboBox *Chk_ImageFilter = nullptr;
    QSpinBox *Edit_ThumbWidth = nullptr;
    QSpinBox *Edit_ThumbHeight = nullptr;
    QSpinBox *Edit_ThumbComp = nullptr;
    QComboBox *Chk_ThumbFilter = nullptr;
    QLineEdit *Edit_CodePage = nullptr;
    QLineEdit *Edit_FileExtension = nullptr;
    QCheckBox *Chk_ImagesInFolders = nullptr;
    QCheckBox *Chk_SuppDocType = nullptr;

protected:
    // In QDialog both accept() and reject() end in done(), so an override here sees either
    // outcome.
    void done(int result) override;

private:
    void UpdateBrowseButtons();
    // The list has the plain QWidget type, so a caller must find out the real type of an entry
    // before it can read or set its value.
    QList<QWidget *> DraftControls() const;
    void KeepDraft() const;
    void RestoreDraft();

    bool FStartedNew = false;
};

// One class covers three kinds of object with a separate set of controls for each: names without a
// number belong to the gallery page, names ending in 2 to the XSL page and names ending in 3 to
// the HTML page.
class TDlgGalFolderEigenschaften : public TDlgEigenschaften
{
    Q_OBJECT
public:
    TDlgGalFolderEigenschaften(const ZDialogDesc &desc, QWidget *parent = nullptr);
    void LoadFromRecord() override;
    bool ValidateInput() override;
    void SaveToRecord() override;
    // The edit is a parameter because three edits take an XSL file; BrowseResource needs none, as
    // Edit_Resource3 is the single resource edit.
    void BrowseXsl(QLineEdit *edit);
    void BrowseResource();

    // gallery page
    QLineEdit *Edit_Directory = nullptr;
    QLineEdit *Edit_FileExtension = nullptr;
    QGroupBox *Gb_Index = nullptr;
    QLineEdit *Edit_XSLIndexFile = nullptr;
    QPushButton *Btn_GetXSLIndexFile = nullptr;
    QSpinBox *Edit_LinesPerPage = nullptr;
    QSpinBox *Edit_ImagesPerLine = nullptr;
    QGroupBox *Gb_Bilder = nullptr;
    QLineEdit *Edit_XSLImageFile = nullptr;
    QPushButton *Btn_GetXSLImageFile = nullptr;
    QCheckBox *Chk_SaveXMLFiles = nullptr;
    // XSL page
    QWidget *Sheet_Allgemein2 = nullptr;
    QLineEdit *Edit_Bezeichnung2 = nullptr;
    QLineEdit *Edit_FileName2 = nullptr;
    QLineEdit *Edit_FileExtension2 = nullptr;
    QLineEdit *Edit_XSLIndexFile2 = nullptr;
    QPushButton *Btn_GetXSLIndexFile2 = nullptr;
    QCheckBox *Chk_SaveXMLFiles2 = nullptr;
    // HTML page
    QWidget *Sheet_Allgemein3 = nullptr;
    QLineEdit *Edit_Bezeichnung3 = nullptr;
    QLineEdit *Edit_FileName3 = nullptr;
    QLineEdit *Edit_FileExtension3 = nullptr;
    QLineEdit *Edit_Resource3 = nullptr;
    QPushButton *Btn_GetResource3 = nullptr;

private:
    int Kind() const;
};

class TDlgGalVariableEigenschaften : public TDlgEigenschaften
{
    Q_OBJECT
public:
    TDlgGalVariableEigenschaften(const ZDialogDesc &desc, QWidget *parent = nullptr);
    void LoadFromRecord() override;
    bool ValidateInput() override;
    void SaveToRecord() override;

    QLineEdit *Edit_VarName = nullptr;
    QLineEdit *Edit_VarValue = nullptr;
    QCheckBox *Chk_Bequeath = nullptr;
};

class TDlgGalIncludeEigenschaften : public TDlgEigenschaften
{
    Q_OBJECT
public:
    TDlgGalIncludeEigenschaften(const ZDialogDesc &desc, QWidget *parent = nullptr);
    void LoadFromRecord() override;
    bool ValidateInput() override;
    void SaveToRecord() override;
    void BrowseFile();

    QLineEdit *Edit_FileName = nullptr;
    QPushButton *Btn_GetFileName = nullptr;
    QCheckBox *Chk_Bequeath = nullptr;
};

// Replaces the stand-in forms of the four kinds; after InstallPropertyDialogs.
void RegisterGalleryDialogs();
