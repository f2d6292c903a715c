// The EXIF panel: the stored EXIF rows of a picture, or the tags read from a file, under the
// captions the catalogue gives its imported tags.
#include "panels/Panels.h"

#include "ExifReader.h"
#include "Format.h"
#include "GloVar.h"
#include "OrvenaListView.h"
#include "OrvenaLists.h"
#include "panels/PanelQueries.h"
#include "database/DataBase.h"
#include "entities/Bild.h"

#include <QHash>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <optional>

using namespace paneltables;

namespace {

const QColor kTagColour(224, 248, 220);
const QColor kDataColour(255, 225, 196);

// One list for the run: the captions belong to the catalogue, not to a panel.
struct ZTagCaptions
{
    QStringList Lines;           // "tag=caption", in the order the rows came
    QHash<QString, QString> ByTag; // lower-case tag -> caption of its first row
};
// The optional tells "not loaded yet" from "loaded, but no rows": an empty table still counts as
// loaded and is not queried again.
std::optional<ZTagCaptions> &TagCaptionStore()
{
    static std::optional<ZTagCaptions> store;
    return store;
}

} // namespace

TDlgExifDatenAnzeige::TDlgExifDatenAnzeige(QWidget *parent)
    : TDlgImageDockWindow(QStringLiteral("DlgExifDatenAnzeige"), parent)
{
    List = new TOrvenaListView(this);
    List->setObjectName(QStringLiteral("List"));
    ListModel = new QStandardItemModel(0, 2, List);
    ListModel->setHorizontalHeaderLabels({QStringLiteral("Tag"), QStringLiteral("Daten")});
    List->setModel(ListModel);
    List->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The tag column takes what the data column leaves.
    List->header()->setStretchLastSection(false);
    List->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    List->header()->setSectionResizeMode(1, QHeaderView::Interactive);
    List->setColumnWidth(0, 217);
    List->setColumnWidth(1, 150);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(List);
}

// Runs the query once and returns at once while the store is filled. Without a database or backend
// the store stays unset, so a later call tries again.
void TDlgExifDatenAnzeige::LoadTagCaptions()
{
    std::optional<ZTagCaptions> &store = TagCaptionStore();
    if (store || !DataBase || !DataBase->Backend())
        return;
    const QString table = PanelTableName(*DataBase, Exifimport);
    const QList<QStringList> rows =
        SelectRows(*DataBase, table, QStringLiteral("select tag, caption from %1 where caption is not null").arg(table), {},
                   {QStringLiteral("tag"), QStringLiteral("caption")});
    ZTagCaptions captions;
    for (const QStringList &row : rows) {
        captions.Lines.append(FormatText(QStringLiteral("%s=%s"), {row.value(0), row.value(1)}));
        const QString tag = row.value(0).toLower();
        // insert would replace an earlier entry, so the test keeps the first. With rows "Make=A"
        // and "make=B", both appear in Lines, while ByTag holds "make" with caption A.
        if (!captions.ByTag.contains(tag))
            captions.ByTag.insert(tag, row.value(1));
    }
    store = std::move(captions);
}

// The next ShowPicture or ShowFile loads the captions again through LoadTagCaptions.
void TDlgExifDatenAnzeige::ClearTagCaptions()
{
    TagCaptionStore().reset();
}

bool TDlgExifDatenAnzeige::HasTagCaptions()
{
    return TagCaptionStore().has_value();
}

// The reference points into the shared store: it is good until ClearTagCaptions and has to be
// copied to be kept longer. The static empty list gives the unloaded case something to refer to.
const QStringList &TDlgExifDatenAnzeige::TagCaptions()
{
    static const QStringList none;
    const std::optional<ZTagCaptions> &store = TagCaptionStore();
    return store ? store->Lines : none;
}

// The lookup ignores case. A tag without a caption, or a store not yet loaded, gives the tag back
// unchanged, so a row is never left without a name.
QString TDlgExifDatenAnzeige::TagCaption(const QString &tag)
{
    const std::optional<ZTagCaptions> &store = TagCaptionStore();
    if (store) {
        const auto it = store->ByTag.constFind(tag.toLower());
        if (it != store->ByTag.constEnd())
            return it.value();
    }
    return tag;
}

void TDlgExifDatenAnzeige::AddRow(const QString &caption, const QString &value)
{
    auto *tag = new QStandardItem(caption);
    tag->setBackground(kTagColour);
    auto *data = new QStandardItem(value);
    data->setBackground(kDataColour);
    ListModel->appendRow({tag, data});
}

void TDlgExifDatenAnzeige::ClearDisplay()
{
    // Removes the rows alone; the model's clear() would take the column headers with them.
    ListModel->removeRows(0, ListModel->rowCount());
}

// The captions are loaded first, because TagCaption does not load them itself. Painting is off
// while the rows change, so the list is drawn once at the end.
void TDlgExifDatenAnzeige::ShowPicture(ZBild &picture)
{
    LoadTagCaptions();
    List->setUpdatesEnabled(false);
    // The rows are read again on every hand-over, the same picture too: forgetting the current
    // one lets the next hand-over through.
    ResetDockWindow();
    if (DataBase) {
        const QString table = PanelTableName(*DataBase, Exifdata);
        const QList<QStringList> rows =
            SelectRows(*DataBase, table, QStringLiteral("select tag, data from %1 where bild = ? order by tag").arg(table),
                       {picture.Ukey()}, {QStringLiteral("tag"), QStringLiteral("data")});
        // The query sorts by the raw tag while the first column shows the caption, so the visible
        // names need not be in alphabetical order.
        for (const QStringList &row : rows)
            AddRow(TagCaption(row.value(0)), row.value(1));
    }
    List->setUpdatesEnabled(true);
    SelectTreeNode(List);
}

void TDlgExifDatenAnzeige::ShowFile(const QString &path)
{
    LoadTagCaptions();
    List->setUpdatesEnabled(false);
    ResetDockWindow();
    QStringList lines;
    if (ReadExifData(path, lines)) {
        for (const QString &line : std::as_const(lines)) {
            // The split is at the first equals sign, so a value may contain more of them:
            // "Comment=a=b" gives the tag "Comment" and the value "a=b". A line without one
            // becomes a tag with an empty value.
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            const QString name = equals < 0 ? line : line.left(equals);
            AddRow(TagCaption(name), equals < 0 ? QString() : line.mid(equals + 1));
        }
    }
    List->setUpdatesEnabled(true);
    SelectTreeNode(List);
}

void TDlgExifDatenAnzeige::resizeEvent(QResizeEvent *event)
{
    TDlgImageDockWindow::resizeEvent(event);
    FormResize();
}

void TDlgExifDatenAnzeige::FormResize()
{
    // The division comes first and drops the remainder, so the column grows in steps of 70: a
    // width of 350 gives 3 * 70 = 210, and so does 399.
    List->setColumnWidth(1, width() / 100 * 70);
}
