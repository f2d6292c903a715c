#pragma once
// The database options: the settings that belong to the open catalogue rather than the user.
#include "OrvenaBaseDialog.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QTabWidget;
class TRecordComboBox;
class ZCustomising;
class ZDataBase;

class TDlgDatabaseOptionen : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgDatabaseOptionen(QWidget *parent = nullptr);
    ~TDlgDatabaseOptionen() override;

    QTabWidget *PageControl = nullptr;
    QLineEdit *Edit_DatabaseName = nullptr;
    QCheckBox *Chk_HideUserQuerySQL = nullptr;
    // The item index: manual entry, "Name, Vorname", "Vorname Name".
    QButtonGroup *Rg_Personen_Anzeige = nullptr;
    TRecordComboBox *Cb_GeoProjektionen_ = nullptr;
    QComboBox *Cb_GeoActivePixColor = nullptr;
    QCheckBox *Chk_GeoAssignCoords = nullptr;
    QCheckBox *Chk_BrowserNoFrame = nullptr;
    QAction *Action_Okay = nullptr;
    QAction *Action_Cancel = nullptr;

    // The map display parameter sets of the catalogue, sorted by caption.
    void FillProjections(ZDataBase &database);
    void LoadSettings(const ZCustomising &settings);
    // Into the cache only; the caller writes it to the catalogue.
    void StoreSettings(ZCustomising &settings) const;
    // From now on OK stores into the settings and saves them before it closes; a save that
    // fails is shown and the dialog stays open, the settings in memory as they were.
    void SaveOnOkay(ZCustomising &settings) { FSaveTo = &settings; }

private:
    // Closes with OK only once the focus could leave the field that has it.
    void Action_OkayExecute();
    bool Save();

    ZCustomising *FSaveTo = nullptr;
};

// Edits the open catalogue's settings and writes them back on OK.
void ExecuteDatabaseOptions();
