#pragma once
// The choice of the export definition that takes pictures: by export group or by a search in
// the definitions' captions, with a new definition made on the spot.
#include "OrvenaBaseDialog.h"

#include <QString>
#include <QStringList>

class QAction;
class QLabel;
class QModelIndex;
class QPushButton;
class QStandardItemModel;
class TBDBStringEdit;
class TOrvenaListView;
class TRecordComboBox;
class ZExportDef;

class TDlgExportAuswaehlen : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgExportAuswaehlen(QWidget *parent = nullptr);
    ~TDlgExportAuswaehlen() override;

    QLabel *Lbl_ExportGruppen = nullptr;
    TRecordComboBox *Cb_ExportGruppen_ = nullptr;
    QLabel *Lbl_Filter = nullptr;
    TBDBStringEdit *Edit_Filter = nullptr;
    QPushButton *Btn_Suchen = nullptr;
    TOrvenaListView *ListView = nullptr;
    QAction *Action_Apply = nullptr;
    QAction *Action_Cancel = nullptr;
    QAction *Action_NewExport = nullptr;

    // The groups (the one for definitions without a group among them), the first selected, and
    // its definitions.
    void FillGroups();
    // The definitions that take pictures, of the selected group or, with a pending search,
    // those whose caption holds the search text; sorted, the first selected. The search holds
    // for this one fill.
    void FillResults();

    int ExportCount() const;
    ZExportDef *Export(int row) const;
    QStringList ListedCaptions() const;
    // nullptr without a selected row.
    ZExportDef *SelectedExport() const;

    void Cb_ExportGruppen_Change();
    void Btn_SuchenClick();
    void ListViewDblClick(const QModelIndex &index);
    void Action_ApplyExecute();
    void Action_CancelExecute();
    void Action_NewExportExecute();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QStandardItemModel *FModel = nullptr;
    QString FSearch;
};

// The key of the definition the user chose; empty after Cancel.
void ExecuteChooseExport(QString &exportKey);
