#pragma once
// The import settings of the open catalogue: film strategy, volumes, what happens to files and
// stored copies, duplicate checksums, loading and compression, the EXIF and IPTC data taken
// over, and the list of EXIF tags kept. OK writes them all; Abbrechen writes nothing.
#include "OrvenaBaseDialog.h"

#include <QString>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class QSlider;
class QTabWidget;
class QTreeWidget;
class TBDBFloatEdit;
class TBDBStringEdit;
class TRecordComboBox;
class ZCustomising;

class TDlgDatabaseImportieren : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgDatabaseImportieren(QWidget *parent = nullptr);
    ~TDlgDatabaseImportieren() override;

    QTabWidget *PageControl;
    QRadioButton *Rb_ImportAskForFilm;
    QRadioButton *Rb_ImportFillFilms;
    QRadioButton *Rb_ImportCreateFilms;
    QCheckBox *Chk_AutoCreateFilms;
    QCheckBox *Chk_BilderProFilm;
    QCheckBox *Chk_FilmNoImport;
    TRecordComboBox *Cb_Filmgroups;
    TRecordComboBox *Cb_Filmtypen;
    QCheckBox *Chk_MdtFilmVolume;
    QCheckBox *Chk_AutoCreateVolumes;
    TBDBStringEdit *Edit_AutoVolumePrefix;
    TBDBFloatEdit *Edit_AutoVolumeMaxSize;
    QComboBox *Cb_VolumeLoadPrefs;
    QCheckBox *Chk_Not_DoNotStore;
    QCheckBox *Chk_DelPixAfterImport;
    QCheckBox *Chk_ImportUseFileDate;
    QCheckBox *Chk_ImportUseFileName;
    QCheckBox *Chk_BuildCRC32;
    QComboBox *Cb_CrcSize;
    QCheckBox *Chk_NoDublets;
    QComboBox *Cb_ImportLoadJPG;
    QComboBox *Cb_ImportLoadRAW;
    QSlider *Tb_PicCompression;
    QLabel *Lbl_PicCompression;
    QCheckBox *Chk_ShrinkPicture;
    TBDBFloatEdit *Edit_HorzMax;
    TBDBFloatEdit *Edit_VertMax;
    QSlider *Tb_PrvCompression;
    QLabel *Lbl_PrvCompression;
    QComboBox *Cb_PreviewAntiAliasing;
    QSlider *Tb_ThbCompression;
    QLabel *Lbl_ThbCompression;
    QComboBox *Cb_ThumbAntiAliasing;
    QCheckBox *Chk_ImportEXIFData;
    QCheckBox *Chk_EXIFBelichtungszeit;
    QCheckBox *Chk_EXIFBlende;
    QCheckBox *Chk_EXIFBrennweite;
    QCheckBox *Chk_EXIFDateTime;
    QCheckBox *Chk_EXIFKamera;
    QTreeWidget *Lv_ExifImport;
    QAction *Action_AddTag;
    QAction *Action_ImportTags;
    QAction *Action_EditTag;
    QAction *Action_RemoveTag;
    QCheckBox *Chk_ImportIPTCData;
    QCheckBox *Chk_IPTCUeberschrift;
    QCheckBox *Chk_IPTCBeschreibung;
    QCheckBox *Chk_IPTCStichwoerter;
    QCheckBox *Chk_IPTCThemen;
    QCheckBox *Chk_IPTCAutoThema;
    QAction *Action_Okay;
    QAction *Action_Cancel;

    // Reads the settings object and table exifimport into the controls.
    void LoadSettings();
    // Writes the controls into the settings object and the tables in one transaction; false when
    // a numeric edit holds a value outside its range (reported) and nothing was written, or when
    // writing failed (shown; what was written is rolled back and the settings in memory are as
    // before).
    bool Action_OkayExecute();

    // The list's rows: tag and description; appends unless the tag is listed (any case).
    bool AppendTag(const QString &tag, const QString &description);

    void ApplyRules();
    void ActionAddTagExecute();
    void ActionImportTagsExecute();
    void ActionEditTagExecute();

private:
    void FillRecordCombo(TRecordComboBox *combo, const char *table);
    // False with the reason when the settings could not be written; database errors raise.
    bool StoreSettings(ZCustomising &settings, QString &error);
};

// Runs the dialog modally; OK stores the settings.
void ShowImportSettings();

// Drops the EXIF panel's cached tag captions; the main window installs it. Without one nothing
// is dropped.
void SetExifTagCaptionsChangedHandler(void (*handler)());
