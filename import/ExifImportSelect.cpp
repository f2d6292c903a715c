/*
 * Shows the EXIF entries of one sample file as a checkable two-column list and hands back the
 * names the user ticked. ExecuteExifTagSelect gets the Name=Value strings from ReadExifData,
 * builds the dialog from them, runs it modally and copies the ticks out before deleting it. The
 * caller's list is written only after an accepted dialog, so each earlier return leaves it as it
 * was.
 */
#include "ExifImportSelect.h"

#include "ActionButtons.h"
#include "ExifReader.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "OrvenaListView.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeySequence>
#include <QPointer>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

constexpr int kTextNoExifData = 331;

} // namespace

TDlgExifImportSelect::TDlgExifImportSelect(const QStringList &entries, QWidget *parent)
    : TDlgOrvena(QStringLiteral("DlgExifImportSelect"), parent)
{
    setWindowTitle(QStringLiteral("EXIF - Tags auswählen"));
    resize(460, 420);
    auto *layout = new QVBoxLayout(this);
    ListView = new TOrvenaListView(this);
    ListView->setObjectName(QStringLiteral("ListView"));
    // The view is the model's parent because setModel takes no ownership; this way the model goes
    // when the view does.
    ListModel = new QStandardItemModel(0, 2, ListView);
    ListModel->setHorizontalHeaderLabels({QStringLiteral("Tag"), QStringLiteral("Daten")});
    ListView->setModel(ListModel);
    ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (const QString &entry : entries) {
        // Only the first equals sign splits, so a value may hold more of them: "UserComment=a=b"
        // gives the tag usercomment with the data a=b. An entry without one becomes a tag with
        // empty data.
        const qsizetype equals = entry.indexOf(u'=');
        auto *tag = new QStandardItem((equals < 0 ? entry : entry.left(equals)).toLower().trimmed());
        tag->setCheckable(true);
        tag->setCheckState(Qt::Unchecked);
        auto *data = new QStandardItem(equals < 0 ? QString() : entry.mid(equals + 1));
        ListModel->appendRow({tag, data});
    }
    ListView->resizeColumnToContents(0);
    layout->addWidget(ListView, 1);

    Action_OK = new QAction(QStringLiteral("Übernehmen"), this);
    Action_OK->setObjectName(QStringLiteral("Action_OK"));
    Action_OK->setToolTip(QStringLiteral("Die markierten Tags übernehmen"));
    Action_Cancel = new QAction(QStringLiteral("Abbrechen"), this);
    Action_Cancel->setObjectName(QStringLiteral("Action_Cancel"));
    Action_Cancel->setToolTip(QStringLiteral("Abbrechen"));
    Action_Cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(Action_OK, &QAction::triggered, this, &QDialog::accept);
    connect(Action_Cancel, &QAction::triggered, this, &QDialog::reject);
    layout->addLayout(NewActionButtonRow(this, {Action_OK, Action_Cancel}));
}

QStringList TDlgExifImportSelect::CheckedTags() const
{
    QStringList tags;
    for (int row = 0; row < ListModel->rowCount(); ++row)
        if (const QStandardItem *item = ListModel->item(row, 0); item->checkState() == Qt::Checked)
            tags.append(item->text().toLower().trimmed());
    return tags;
}

bool ExecuteExifTagSelect(const QString &fileName, QStringList &list)
{
    QStringList entries;
    if (!ReadExifData(fileName, entries) || entries.isEmpty()) {
        ShowWarningMessage(GetLangText(kTextNoExifData));
        return false;
    }
    QPointer<TDlgExifImportSelect> dialog =
        TDlgOrvena::create<TDlgExifImportSelect>(entries, QApplication::activeWindow());
    // exec runs its own event loop, during which the parent window can be destroyed and the dialog
    // with it. The QPointer is null then, and nothing of the dialog may be touched any more.
    const bool ok = dialog->exec() == QDialog::Accepted;
    if (!dialog)
        return false;
    // The ticks live in the dialog's model, so they are copied before the delete.
    const QStringList tags = dialog->CheckedTags();
    delete dialog;
    if (!ok)
        return false;
    list = tags;
    return !list.isEmpty();
}
