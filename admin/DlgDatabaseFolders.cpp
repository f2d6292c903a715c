/*
 * Runs the two administration dialogs for the picture-store folders and for the user-defined file
 * formats. ExecuteDatabaseFolders shows the paths of the open database, and its buttons call the
 * volume routines and display the path they deliver. ExecuteFileFormats fills a list from the
 * table, lets the add, edit and delete actions change that list in memory, and after a confirmed
 * OK has SaveFileFormats replace the table's content. A single format is typed in a small dialog
 * of its own. Both administration routines need an open DataBase and a session with all rights.
 */
#include "DlgDatabaseFolders.h"

#include "DlgSindSieSicher.h"
#include "FormParts.h"
#include "Fortschrittanzeige.h"
#include "GloVar.h"
#include "Language.h"
#include "ObjectTypes.h"
#include "OrvenaListView.h"
#include "database/CustomisingLoad.h"
#include "database/DataBase.h"
#include "records/ColumnTable.h"
#include "records/Session.h"
#include "Tools.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace {

constexpr int tDateiformate = 58;
constexpr uint32_t kExtensions = 101;
constexpr int kSetUpFolderText = 9270;

bool MayAdminister()
{
    return Session && Session->AllRights;
}

QHBoxLayout *OkayCancelRow(QAction *okay, QAction *cancel, QWidget *parent)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(NewButton(QStringLiteral("Btn_Okay"), okay, parent));
    row->addWidget(NewButton(QStringLiteral("Btn_Cancel"), cancel, parent));
    return row;
}

// Cancel is wired to reject here, but OK is left to the caller: two of the dialogs accept at once,
// while the format list first asks for a confirmation. The references are the dialog's own pointer
// members, which must be filled before OkayCancelRow builds buttons from them.
void MakeOkayCancel(TDlgOrvena *form, QAction *&okay, QAction *&cancel)
{
    okay = NewAction(QStringLiteral("Action_Okay"), QStringLiteral("OK"), QStringLiteral("Änderungen übernehmen"), form);
    cancel = NewAction(QStringLiteral("Action_Cancel"), QStringLiteral("Abbrechen"), QStringLiteral("Bearbeitung abbrechen"), form);
    QObject::connect(cancel, &QAction::triggered, form, &QDialog::reject);
}

} // namespace

// ---- folders ----

TDlgDatabaseVerzeichnisse::TDlgDatabaseVerzeichnisse(ZDataBase &database, QWidget *parent)
    : TDlgOrvena(QStringLiteral("DlgDatabaseVerzeichnisse"), parent)
{
    setWindowTitle(QStringLiteral("Verzeichnisse"));
    MakeOkayCancel(this, Action_Okay, Action_Cancel);
    connect(Action_Okay, &QAction::triggered, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    // Edit and Button are references to the dialog's members, so assigning them in the loop below
    // fills the members themselves; they point to no widget until then.
    struct Row
    {
        const char *Name;
        const char *Label;
        QLineEdit *&Edit;
        QPushButton *&Button;
        QString Folder;
        std::function<void(QString &)> Fetch;
    };
    // Builds the fetch routine for one volume. The key is captured by value because the routine
    // runs on a later click, when the constructor's locals are gone. Maps have a routine that
    // takes no key, hence the separate lambda in the last row.
    const auto store = [](const QString &key) { return [key](QString &path) { GetInternalVolumePath(key, path); }; };
    Row rows[] = {
        {"PictureDir", "Interne Bildkopien", Edit_PictureDir, Btn_PictureDir, database.GetPicturesDir(), store(InternalPictureVolumeKey)},
        {"PreviewDir", "Vorschaubilder", Edit_PreviewDir, Btn_PreviewDir, database.GetPreviewsDir(), store(InternalPreviewVolumeKey)},
        {"ThumbDir", "ThumbNails", Edit_ThumbDir, Btn_ThumbDir, database.GetThumbnailsDir(), store(InternalThumbVolumeKey)},
        {"MapsDir", "Landkarten", Edit_MapsDir, Btn_MapsDir, database.GetMapsDir(), [](QString &path) { GetInternalMapVolumePath(path); }},
    };
    int line = 0;
    for (Row &row : rows) {
        const QString name = QString::fromLatin1(row.Name);
        grid->addWidget(NewLabel(QStringLiteral("Lbl_") + name, QString::fromUtf8(row.Label), this), line, 0);
        row.Edit = NewEdit(QStringLiteral("Edit_") + name, this);
        // The dialog stores nothing: only the buttons, which set up the internal volumes, change
        // a folder, so the fields must not look as if they took typing.
        ShowAsChosenOnly(row.Edit);
        row.Edit->setMaxLength(255);
        row.Edit->setText(row.Folder);
        row.Edit->setMinimumWidth(320);
        row.Button = NewPushButton(QStringLiteral("Btn_") + name, GetLangText(kSetUpFolderText), this);
        // The click handler gets copies of the edit pointer and of Fetch, since the rows array
        // lives only as long as the constructor; capturing row by reference would leave the
        // handler with a dangling one.
        QLineEdit *edit = row.Edit;
        connect(row.Button, &QPushButton::clicked, this, [edit, fetch = row.Fetch] {
            // The path starts empty, so a fetch that delivers nothing leaves the folder shown
            // before in place.
            QString path;
            fetch(path);
            if (!path.isEmpty())
                edit->setText(path);
        });
        grid->addWidget(row.Edit, line, 1);
        grid->addWidget(row.Button, line, 2);
        ++line;
    }
    layout->addLayout(grid);
    layout->addLayout(OkayCancelRow(Action_Okay, Action_Cancel, this));
}

// ---- file formats ----

TDlgDatabaseDateiformate::TDlgDatabaseDateiformate(QWidget *parent)
    : TDlgOrvena(QStringLiteral("DlgDatabaseDateiformate"), parent)
{
    setWindowTitle(QStringLiteral("Dateiformate"));
    MakeOkayCancel(this, Action_Okay, Action_Cancel);
    Action_Add = NewAction(QStringLiteral("Action_Add"), QStringLiteral("Hinzufügen"), QStringLiteral("Dateiformat hinzufügen"), this);
    Action_Edit = NewAction(QStringLiteral("Action_Edit"), QStringLiteral("Bearbeiten"), QStringLiteral("Dateiformat bearbeiten"), this);
    Action_Delete = NewAction(QStringLiteral("Action_Delete"), QStringLiteral("Entfernen"), QStringLiteral("Dateiformat entfernen"), this);
    connect(Action_Add, &QAction::triggered, this, [this] { Action_AddExecute(); });
    connect(Action_Edit, &QAction::triggered, this, [this] { Action_EditExecute(); });
    connect(Action_Delete, &QAction::triggered, this, [this] { Action_DeleteExecute(); });
    connect(Action_Okay, &QAction::triggered, this, [this] { Action_OkayExecute(); });

    auto *layout = new QVBoxLayout(this);
    auto *body = new QHBoxLayout;
    FModel = new QStandardItemModel(0, 2, this);
    FModel->setHorizontalHeaderLabels({QStringLiteral("Bezeichnung"), QStringLiteral("Erweiterungen")});
    Lv_Dateiformate = new TOrvenaListView(this);
    Lv_Dateiformate->setObjectName(QStringLiteral("Lv_Dateiformate"));
    Lv_Dateiformate->setModel(FModel);
    Lv_Dateiformate->setRootIsDecorated(false);
    Lv_Dateiformate->header()->setStretchLastSection(true);
    connect(Lv_Dateiformate, &QTreeView::doubleClicked, this, [this] { Action_EditExecute(); });
    body->addWidget(Lv_Dateiformate, 1);
    auto *side = new QVBoxLayout;
    // Dropping the seven characters of "Action_" turns Action_Add into Btn_Add, so the action
    // names must keep that prefix.
    for (QAction *action : {Action_Add, Action_Edit, Action_Delete})
        side->addWidget(NewButton(QStringLiteral("Btn_") + action->objectName().mid(7), action, this));
    side->addStretch();
    body->addLayout(side);
    layout->addLayout(body);
    layout->addLayout(OkayCancelRow(Action_Okay, Action_Cancel, this));
    resize(480, 320);
}

void TDlgDatabaseDateiformate::AddFormat(const QString &name, const QString &extensions)
{
    FModel->appendRow({NewCell(name), NewCell(extensions)});
}

int TDlgDatabaseDateiformate::FormatCount() const
{
    return FModel->rowCount();
}

// The row must lie between 0 and FormatCount() - 1: outside it the model returns a null item,
// which is dereferenced here. The same holds for FormatExtensions.
QString TDlgDatabaseDateiformate::FormatName(int row) const
{
    return FModel->item(row, 0)->text();
}

QString TDlgDatabaseDateiformate::FormatExtensions(int row) const
{
    return FModel->item(row, 1)->text();
}

int TDlgDatabaseDateiformate::CurrentRow() const
{
    const QModelIndex index = Lv_Dateiformate->currentIndex();
    return index.isValid() ? index.row() : -1;
}

void TDlgDatabaseDateiformate::SetCurrentRow(int row)
{
    if (row >= 0 && row < FModel->rowCount())
        Lv_Dateiformate->setCurrentIndex(FModel->index(row, 0));
}

// At 100 formats the action ends without opening the dialog. With 99 it still runs: the new entry
// becomes row 99, the count 100, and the selection moves to that row.
void TDlgDatabaseDateiformate::Action_AddExecute()
{
    if (FormatCount() >= MaxFormats)
        return;
    QString name;
    QString extensions;
    if (!ExecuteEditFileFormat(name, extensions))
        return;
    AddFormat(name, extensions);
    SetCurrentRow(FormatCount() - 1);
}

// Works on copies of both texts, so a cancelled dialog leaves the row as it was. Double-clicking
// the list ends up here too, and without a current row nothing happens.
void TDlgDatabaseDateiformate::Action_EditExecute()
{
    const int row = CurrentRow();
    if (row < 0)
        return;
    QString name = FormatName(row);
    QString extensions = FormatExtensions(row);
    if (!ExecuteEditFileFormat(name, extensions))
        return;
    FModel->item(row, 0)->setText(name);
    FModel->item(row, 1)->setText(extensions);
}

void TDlgDatabaseDateiformate::Action_DeleteExecute()
{
    const int row = CurrentRow();
    if (row >= 0)
        FModel->removeRow(row);
}

void TDlgDatabaseDateiformate::Action_OkayExecute()
{
    if (ConfirmAction(QStringLiteral("FILEFORMATS_SAVE")))
        accept();
}

// ---- one file format ----

TDlgEditDateiformat::TDlgEditDateiformat(QWidget *parent) : TDlgOrvena(QStringLiteral("DlgEditDateiformat"), parent)
{
    setWindowTitle(QStringLiteral("Dateiformat"));
    MakeOkayCancel(this, Action_Okay, Action_Cancel);
    connect(Action_Okay, &QAction::triggered, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    Edit_Bezeichung = NewEdit(QStringLiteral("Edit_Bezeichung"), this);
    Edit_Bezeichung->setMaxLength(50);
    Edit_Extensions = NewEdit(QStringLiteral("Edit_Extensions"), this);
    Edit_Extensions->setMaxLength(50);
    ShowLowerCase(Edit_Extensions);
    // The dialog then sees the field's events before the field does, which lets eventFilter below
    // hold back unwanted characters.
    Edit_Extensions->installEventFilter(this);
    AddFieldRows(grid, this, {{QStringLiteral("Lbl_Bezeichung"), QStringLiteral("Bezeichnung"), Edit_Bezeichung},
                              {QStringLiteral("Lbl_Extensions"), QStringLiteral("Erweiterungen"), Edit_Extensions}});
    layout->addLayout(grid);
    layout->addLayout(OkayCancelRow(Action_Okay, Action_Cancel, this));
    connect(Edit_Bezeichung, &QLineEdit::textChanged, this, &TDlgEditDateiformat::UpdateOkay);
    connect(Edit_Extensions, &QLineEdit::textChanged, this, &TDlgEditDateiformat::UpdateOkay);
    // Neither textChanged signal has fired yet, so the first state has to be set by hand: both
    // fields are empty and OK starts disabled.
    UpdateOkay();
}

// Blanks alone do not count as input. This agrees with ExecuteEditFileFormat, which trims both
// texts, so OK cannot hand back an empty name or empty extensions.
void TDlgEditDateiformat::UpdateOkay()
{
    Action_Okay->setEnabled(!Edit_Bezeichung->text().trimmed().isEmpty() && !Edit_Extensions->text().trimmed().isEmpty());
}

bool TDlgEditDateiformat::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit_Extensions && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Keys such as Backspace or Ctrl+C yield no text or a control character, so the test for a
        // single printable character lets them through.
        const QString text = key->text();
        // Editing and moving keys pass; of the typed characters only letters, digits, ";" and
        // "_" get into the field.
        if (text.size() == 1 && text[0].isPrint()) {
            const QChar c = text[0];
            // The ranges are plain ASCII, unlike QChar::isLetter, so "ä" is held back along with
            // blank, dot and comma. Typing "jpg;tif" passes whole; in "*.jpg" the first two keys
            // are swallowed by returning true.
            const bool allowed = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(';') || c == QLatin1Char('_');
            if (!allowed)
                return true;
        }
    }
    return TDlgOrvena::eventFilter(watched, event);
}

// ---- entry routines ----

bool ExecuteDatabaseFolders()
{
    // The null test must come first, as *DataBase is passed to the dialog below. A refusal looks
    // like a cancel to the caller: false, with no message from here.
    if (!DataBase || !MayAdminister())
        return false;
    QPointer<TDlgDatabaseVerzeichnisse> dialog = TDlgOrvena::create<TDlgDatabaseVerzeichnisse>(*DataBase, ActiveOwnerForm());
    // exec runs its own event loop, in which the dialog can be destroyed along with its owner; the
    // QPointer is then null, the result false and the delete harmless.
    const bool ok = dialog->exec() == QDialog::Accepted && dialog;
    delete dialog.data();
    return ok;
}

// Takes over caption and extensions only. The record keys are not kept in the list, so saving
// cannot match an entry to its old record and inserts new ones instead.
void LoadFileFormats(ZDataBase &database, TDlgDatabaseDateiformate &dialog)
{
    const std::unique_ptr<ZResultSet> rows = database.GetTable(tDateiformate)->SelectAll(true);
    while (rows->Next())
        dialog.AddFormat(rows->Current()->FieldByID(FieldIdCaption)->AsString(), rows->Current()->FieldByID(kExtensions)->AsString());
}

void SaveFileFormats(ZDataBase &database, const TDlgDatabaseDateiformate &dialog)
{
    // In one transaction: a failing insert leaves the formats as they were, not half a list.
    database.BeginTransaction();
    try {
        database.ExecSql(QStringLiteral("delete from dateiformate"));
        for (int row = 0; row < dialog.FormatCount(); ++row) {
            std::unique_ptr<ZDataRecord> format = database.GetTable(tDateiformate)->CreateRecord();
            // Each record gets a fresh key on every save, even for an unchanged format, so a key
            // of this table does not outlast a save.
            format->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
            format->FieldByID(FieldIdCaption)->SetAsString(dialog.FormatName(row).trimmed());
            format->FieldByID(kExtensions)->SetAsString(dialog.FormatExtensions(row).trimmed());
            format->InsertRecord();
        }
        database.CommitTransaction();
    } catch (...) {
        database.RollbackTransaction();
        throw;
    }
}

bool ExecuteFileFormats()
{
    if (!DataBase || !MayAdminister())
        return false;
    QPointer<TDlgDatabaseDateiformate> dialog = TDlgOrvena::create<TDlgDatabaseDateiformate>(ActiveOwnerForm());
    // The list is filled before exec and read again for saving before the dialog is deleted, since
    // the edited formats exist nowhere else until then.
    LoadFileFormats(*DataBase, *dialog);
    bool saved = false;
    if (dialog->exec() == QDialog::Accepted && dialog) {
        SaveFileFormats(*DataBase, *dialog);
        saved = true;
    }
    delete dialog.data();
    return saved;
}

// Both parameters are input and output, and they are written only on OK. The incoming texts are
// tidied for display: " JPG;TIF " appears as "jpg;tif".
bool ExecuteEditFileFormat(QString &name, QString &extensions)
{
    QPointer<TDlgEditDateiformat> dialog = TDlgOrvena::create<TDlgEditDateiformat>(ActiveOwnerForm());
    dialog->Edit_Bezeichung->setText(name.trimmed());
    dialog->Edit_Extensions->setText(extensions.trimmed().toLower());
    const bool ok = dialog->exec() == QDialog::Accepted && dialog;
    if (ok) {
        name = dialog->Edit_Bezeichung->text().trimmed();
        extensions = dialog->Edit_Extensions->text().trimmed();
    }
    delete dialog.data();
    return ok;
}
