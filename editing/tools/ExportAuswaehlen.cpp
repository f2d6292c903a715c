/*
 * Lets the user pick one export definition, and hands its key back to the caller. FillGroups loads
 * the groups into the combo box and must run before the dialog is shown, because the constructor
 * only builds widgets and connections. A group change, a search and the first fill all end in
 * FillResults, which replaces the rows; FSearch decides there whether the search text or the
 * chosen group selects the definitions. Each row owns its record, so the record pointers returned
 * by Export and SelectedExport are only good until the next refill.
 */
#include "tools/ExportAuswaehlen.h"

#include "framework/ChoiceList.h"
#include "framework/Eigenschaften.h"
#include "Fortschrittanzeige.h"
#include "GloVar.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "ObjectTypes.h"
#include "OrvenaEdit.h"
#include "OrvenaListView.h"
#include "OrvenaLists.h"
#include "database/DataBase.h"
#include "entities/ExportDef.h"
#include "fields/Fields.h"
#include "records/ColumnTable.h"
#include "records/TableNumbers.h"
#include "records/Tables.h"

#include <QAction>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>

using columndata::tExportdefs;
using columndata::tExportgroups;

namespace exportauswaehlen {

constexpr int kNoGroupText = 422;
constexpr int kNoExportChosenText = 98;

QString CaptionOf(const ZDataRecord &record)
{
    return record.FieldByID(FieldIdCaption)->AsString();
}

// Reads the definition by key and narrows its type. The result is null when no record is found or
// the record is not a ZExportDef; in that case the first pointer still owns the record and frees
// it.
std::unique_ptr<ZExportDef> LoadExport(const QString &key)
{
    std::unique_ptr<ZDataRecord> record = DataBase->GetTable(tExportdefs)->FindByUkey(key);
    if (!dynamic_cast<ZExportDef *>(record.get()))
        return nullptr;
    // Ownership is released only after the type test has passed, so the static cast is sound and
    // nothing can leak between the two pointers.
    return std::unique_ptr<ZExportDef>(static_cast<ZExportDef *>(record.release()));
}

// The caller must have checked that the event is a key event, since the cast is unchecked. Qt
// reports the main key as Key_Return and the keypad's as Key_Enter.
bool IsEnter(const QEvent *event)
{
    const int key = static_cast<const QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace exportauswaehlen

TDlgExportAuswaehlen::TDlgExportAuswaehlen(QWidget *parent) : TDlgOrvena(QStringLiteral("DlgExportAuswaehlen"), parent)
{
    setWindowTitle(QStringLiteral("Export auswählen"));
    auto *layout = new QVBoxLayout(this);
    auto *inputs = new QGridLayout;
    Lbl_ExportGruppen = new QLabel(QStringLiteral("Exportgruppe"), this);
    Lbl_ExportGruppen->setObjectName(QStringLiteral("Lbl_ExportGruppen"));
    Cb_ExportGruppen_ = new TRecordComboBox(this);
    Cb_ExportGruppen_->setObjectName(QStringLiteral("Cb_ExportGruppen_"));
    Lbl_ExportGruppen->setBuddy(Cb_ExportGruppen_);
    Lbl_Filter = new QLabel(QStringLiteral("Suchen nach"), this);
    Lbl_Filter->setObjectName(QStringLiteral("Lbl_Filter"));
    Edit_Filter = new TBDBStringEdit(this);
    Edit_Filter->setObjectName(QStringLiteral("Edit_Filter"));
    Edit_Filter->SetCharCase(ecUpperCase);
    // Routes the field's events through eventFilter below, which claims Enter for the search.
    Edit_Filter->installEventFilter(this);
    Lbl_Filter->setBuddy(Edit_Filter);
    Btn_Suchen = new QPushButton(QStringLiteral("Suchen"), this);
    Btn_Suchen->setObjectName(QStringLiteral("Btn_Suchen"));
    // Push buttons in a QDialog are auto-default otherwise, and Enter could then press this one
    // instead of reaching the Apply action.
    Btn_Suchen->setAutoDefault(false);
    inputs->addWidget(Lbl_ExportGruppen, 0, 0);
    inputs->addWidget(Cb_ExportGruppen_, 0, 1, 1, 2);
    inputs->addWidget(Lbl_Filter, 1, 0);
    inputs->addWidget(Edit_Filter, 1, 1);
    inputs->addWidget(Btn_Suchen, 1, 2);
    inputs->setColumnStretch(1, 1);
    layout->addLayout(inputs);

    ListView = NewChoiceList(this, QStringLiteral("Export"), FModel);
    layout->addWidget(ListView);
    Action_NewExport =
        NewChoiceAction(this, "Action_NewExport", QStringLiteral("Neuer Export"), {QKeySequence(Qt::CTRL | Qt::Key_N)});
    Action_Apply = NewChoiceAction(this, "Action_Apply", QStringLiteral("Übernehmen"),
                                   {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Action_Cancel = NewChoiceAction(this, "Action_Cancel", QStringLiteral("Abbrechen"), {QKeySequence(Qt::Key_Escape)});
    AddChoiceButtons(this, layout, {Action_NewExport, Action_Apply, Action_Cancel});
    // Without the create right the action is disabled, and its Ctrl+N shortcut with it.
    Action_NewExport->setEnabled(HasRight(QStringLiteral("1005"), kRightCreate));
    resize(380, 360);

    connect(Cb_ExportGruppen_, &TRecordComboBox::OnChange, this, &TDlgExportAuswaehlen::Cb_ExportGruppen_Change);
    connect(Btn_Suchen, &QPushButton::clicked, this, &TDlgExportAuswaehlen::Btn_SuchenClick);
    connect(ListView, &QAbstractItemView::doubleClicked, this, &TDlgExportAuswaehlen::ListViewDblClick);
    connect(Action_Apply, &QAction::triggered, this, &TDlgExportAuswaehlen::Action_ApplyExecute);
    connect(Action_Cancel, &QAction::triggered, this, &TDlgExportAuswaehlen::Action_CancelExecute);
    connect(Action_NewExport, &QAction::triggered, this, &TDlgExportAuswaehlen::Action_NewExportExecute);
}

TDlgExportAuswaehlen::~TDlgExportAuswaehlen() = default;

void TDlgExportAuswaehlen::FillGroups()
{
    ClearComboRecords(Cb_ExportGruppen_);
    // Without a database the combo box stays empty, the index becomes -1 and FillResults leaves an
    // empty list.
    if (DataBase) {
        std::vector<std::unique_ptr<ZDataRecord>> groups;
        // Choosing this one lists the definitions without a group.
        if (std::unique_ptr<ZEntry> none = NewEntityRecord(QStringLiteral("0021"))) {
            // FillResults passes the selected record's key on as the exportgroup value, so this
            // entry finds the definitions whose exportgroup is "-".
            none->FieldByID(FieldIdUkey)->SetAsString(QStringLiteral("-"));
            none->FieldByID(FieldIdCaption)->SetAsString(GetLangText(exportauswaehlen::kNoGroupText));
            groups.push_back(std::move(none));
        }
        const std::unique_ptr<ZResultSet> rows = DataBase->GetTable(tExportgroups)->SelectAll(false);
        while (rows->Next())
            groups.emplace_back(rows->Current());
        // Lower-casing makes the order ignore case: "archiv" comes before "Bilder". The entry
        // without a group is sorted by its caption like the rest, so it need not come first.
        std::stable_sort(groups.begin(), groups.end(), [](const auto &a, const auto &b) {
            return QString::localeAwareCompare(exportauswaehlen::CaptionOf(*a).toLower(), exportauswaehlen::CaptionOf(*b).toLower()) < 0;
        });
        for (auto &group : groups)
            Cb_ExportGruppen_->AddRecord(std::make_unique<ZRecordItem>(std::move(group)));
    }
    Cb_ExportGruppen_->setCurrentIndex(Cb_ExportGruppen_->count() > 0 ? 0 : -1);
    // Called directly, so the first fill does not depend on the index change being signalled.
    FillResults();
}

// Rebuilds the list from the search text if there is one, otherwise from the chosen group. With
// neither, no query runs and the list ends up empty.
void TDlgExportAuswaehlen::FillResults()
{
    // Removes only the rows; clear() would drop the model's header as well.
    FModel->removeRows(0, FModel->rowCount());
    if (DataBase) {
        ZTable *definitions = DataBase->GetTable(tExportdefs);
        std::unique_ptr<ZResultSet> rows;
        if (!FSearch.isEmpty()) {
            // A search looks through all groups and ignores the combo box. The parentheses keep
            // the caption condition together before the nopictures test is joined to it.
            rows = definitions->SelectWhere(QLatin1Char('(') + LikeAnywhereCondition(QStringLiteral("upper(caption)"))
                                                + QStringLiteral(") and nopictures = '0'"),
                                            false, {LikeAnywhere(FSearch)});
        } else if (const ZDataRecord *group = SelectedComboRecord(Cb_ExportGruppen_)) {
            rows = definitions->SelectWhere(QStringLiteral("exportgroup = ? and nopictures = '0'"), false, {group->Ukey()});
        }
        // The set hands its records over: each row keeps the one it shows.
        while (rows && rows->Next())
            if (auto *definition = dynamic_cast<ZExportDef *>(rows->Current()))
                FModel->appendRow(new ZRecordListItem(std::unique_ptr<ZExportDef>(definition), exportauswaehlen::CaptionOf(*definition)));
            else
                delete rows->Current();
    }
    // Sorting comes before selecting, so that the selection lands on the row shown at the top.
    FModel->sort(0);
    SelectFirstListItem(ListView);
    // The search text is good for one fill only. If it stayed, a later group change would run the
    // old search again instead of listing the group.
    FSearch.clear();
}

int TDlgExportAuswaehlen::ExportCount() const
{
    return FModel->rowCount();
}

ZExportDef *TDlgExportAuswaehlen::Export(int row) const
{
    return dynamic_cast<ZExportDef *>(RecordOfRow(FModel->item(row, 0)));
}

QStringList TDlgExportAuswaehlen::ListedCaptions() const
{
    QStringList captions;
    for (int row = 0; row < FModel->rowCount(); ++row)
        captions.append(FModel->item(row, 0)->text());
    return captions;
}

ZExportDef *TDlgExportAuswaehlen::SelectedExport() const
{
    const QModelIndexList rows = ListView->selectionModel()->selectedRows();
    return rows.isEmpty() ? nullptr : Export(rows.first().row());
}

void TDlgExportAuswaehlen::Cb_ExportGruppen_Change()
{
    FillResults();
}

void TDlgExportAuswaehlen::Btn_SuchenClick()
{
    // Upper case matches upper(caption) in the query: " dia " becomes "DIA". A blank field gives
    // an empty text, so the button then lists the chosen group again.
    FSearch = Edit_Filter->text().trimmed().toUpper();
    FillResults();
}

// Qt sends ShortcutOverride before it tries shortcuts; accepting it makes the key arrive as a
// normal KeyPress. The search runs only on that second event, so one press searches once. The type
// test must stay ahead of IsEnter, which casts without checking.
bool TDlgExportAuswaehlen::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the search field searches; without taking it here it would be OK's shortcut.
    if (watched == Edit_Filter && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)
        && exportauswaehlen::IsEnter(event)) {
        event->accept();
        if (event->type() == QEvent::KeyPress)
            Btn_SuchenClick();
        return true;
    }
    return TDlgOrvena::eventFilter(watched, event);
}

void TDlgExportAuswaehlen::ListViewDblClick(const QModelIndex &)
{
    Action_ApplyExecute();
}

// Without a selection the error is shown and the dialog stays open, so mrOk is reached only with
// an export selected.
void TDlgExportAuswaehlen::Action_ApplyExecute()
{
    if (!SelectedExport()) {
        ShowLangError(exportauswaehlen::kNoExportChosenText);
        return;
    }
    done(mrOk);
}

void TDlgExportAuswaehlen::Action_CancelExecute()
{
    done(mrCancel);
}

void TDlgExportAuswaehlen::Action_NewExportExecute()
{
    // The property dialog returns a key, not a record, so the definition is read from the
    // database. An empty key leaves the list as it was.
    const QString key = RunPropertyDialog(NewEntityRecord(QStringLiteral("1005")));
    if (!key.isEmpty() && DataBase)
        if (std::unique_ptr<ZExportDef> definition = exportauswaehlen::LoadExport(key);
            definition && !definition->FieldByID(ZExportDef::FieldNoPictures)->AsBoolean()) {
            // The caption is copied out first, because the next line moves the record away.
            const QString caption = exportauswaehlen::CaptionOf(*definition);
            FModel->appendRow(new ZRecordListItem(std::move(definition), caption));
            FModel->sort(0);
            SelectFirstListItem(ListView);
        }
    ListView->setFocus();
}

void ExecuteChooseExport(QString &exportKey)
{
    // Cleared up front, so every way out without a choice leaves the key empty.
    exportKey.clear();
    QPointer<TDlgExportAuswaehlen> dialog = TDlgOrvena::create<TDlgExportAuswaehlen>(ActiveOwnerForm());
    dialog->FillGroups();
    const int result = dialog->exec();
    // exec() runs its own event loop, in which the owner may be destroyed and take the dialog with
    // it; the QPointer is null then.
    if (!dialog)
        return;
    // Deletes the dialog on return, after the key has been copied from a record that one of its
    // rows owns.
    const std::unique_ptr<TDlgExportAuswaehlen> owned(dialog.data());
    if (result == mrOk)
        if (const ZExportDef *definition = owned->SelectedExport())
            exportKey = definition->Ukey();
}
