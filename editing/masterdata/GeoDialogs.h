#pragma once
// The place and map dialogs: countries, regions, towns, geo objects, geo-object groups and map
// display parameter sets, and the list of the display parameter sets.
#include "framework/Eigenschaften.h"
#include "OrvenaBaseDialog.h"

#include <memory>

class QButtonGroup;
class QComboBox;
class QFont;
class QGroupBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class ZCoordinateEdits;

// A town's or geo object's coordinates on the general tab.
class TDlgPlaceWithCoordinates : public TDlgEigenschaften
{
    Q_OBJECT
public:
    TDlgPlaceWithCoordinates(const ZDialogDesc &desc, QWidget *parent, uint32_t latitudeField, uint32_t longitudeField);
    ~TDlgPlaceWithCoordinates() override;

    QGroupBox *Gb_Koordinaten = nullptr;
    std::unique_ptr<ZCoordinateEdits> Latitude;
    std::unique_ptr<ZCoordinateEdits> Longitude;

    void LoadFromRecord() override;
    void SaveToRecord() override;

protected:
    // The first failure of the name, the two limits and the rule on missing parts wins.
    bool ValidateCoordinates(bool bothRequired);

private:
    uint32_t FLatitudeField;
    uint32_t FLongitudeField;
};

class TDlgLandEigenschaften : public TDlgEigenschaften
{
    Q_OBJECT
public:
    TDlgLandEigenschaften(const ZDialogDesc &desc, QWidget *parent);
    void SaveToRecord() override;
};

class TDlgStadtEigenschaften : public TDlgPlaceWithCoordinates
{
    Q_OBJECT
public:
    TDlgStadtEigenschaften(const ZDialogDesc &desc, QWidget *parent);
    bool ValidateInput() override;
};

class TDlgGeoObjektEigenschaften : public TDlgPlaceWithCoordinates
{
    Q_OBJECT
public:
    TDlgGeoObjektEigenschaften(const ZDialogDesc &desc, QWidget *parent);
    void FillGeoGroupCombo();
    void LoadFromRecord() override;
    bool ValidateInput() override;
    void SaveToRecord() override;

private:
    QString FFormerGroup = QStringLiteral("-");
};

class TDlgGeoProjektionEigenschaften : public TDlgEigenschaften
{
    Q_OBJECT
public:
    TDlgGeoProjektionEigenschaften(const ZDialogDesc &desc, QWidget *parent);

    QGroupBox *Rg_SymbolShape = nullptr;
    QButtonGroup *FShapes = nullptr;
    QLabel *Label_TextFont = nullptr;
    QLabel *Panel_TextFont = nullptr;
    QPushButton *Btn_TextFont = nullptr;
    // The label's colour, which the font text holds: Qt's font dialog has no colour of its own.
    QLabel *Label_TextColor = nullptr;
    QComboBox *Cb_TextColor = nullptr;
    QLabel *Label_TextPosition = nullptr;
    QComboBox *Cb_TextPosition_Horz = nullptr;
    QComboBox *Cb_TextPosition_Vert = nullptr;

    // The font dialog; tests replace it. True when a font was chosen.
    static std::function<bool(QFont &font, QWidget *parent)> FontDialog;

    void LoadFromRecord() override;
    void SaveToRecord() override;
    void Edit_BezeichnungChange();
    void Btn_TextFontClick();
    void Cb_TextColorChange();
    void Cb_TextBkColorChange();
    QString HeldFontText() const { return FFontText; }

private:
    void ApplyFont();
    QString FFontText;
};

// The list of display parameter sets (TDlgProjektionsParameter, "Anzeigeparameter").
class TDlgProjektionsParameter : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgProjektionsParameter(QWidget *parent = nullptr);

    QTreeWidget *ListView = nullptr;
    QAction *Action_Edit = nullptr;
    QAction *Action_Delete = nullptr;
    QAction *Action_New = nullptr;
    QAction *Action_Close = nullptr;

    void FillList();
    void Action_EditExecute();
    void Action_DeleteExecute();
    void Action_NewExecute();

private:
    void SelectionChanged();
};

void ExecuteProjectionParameters();
void RegisterGeoDialogs();
