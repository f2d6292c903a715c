// The explorer's picture listing: a node's select with its key bound, the filter panel's filters
// on every picture, and the browser's fill around it.
#include "explorer/Explorer.h"

#include "GloVar.h"
#include "Language.h"
#include "window/Main.h"
#include "MessageBoxes.h"
#include "ObjectTypes.h"
#include "PrgConfig.h"
#include "database/DataBase.h"
#include "entities/Bild.h"
#include "entities/Film.h"
#include "entities/FilmCache.h"
#include "records/TableNumbers.h"

#include <QApplication>

#include <algorithm>
#include <utility>

namespace {

bool InKeyList(const std::optional<QStringList> &keys, const QString &key)
{
    return std::binary_search(keys->cbegin(), keys->cend(), key);
}

} // namespace

void TDlgExplorer::ShowNodePictures(ZExplorerNode *node)
{
    if (!DataBase || !DataBase->Backend()) {
        CurrentPictureNode = QPersistentModelIndex();
        return;
    }
    if (!node) {
        node = NodeOf(CurrentPictureNode);
        if (!node)
            return;
    }
    ZXmlNode element = node->Data.Element;
    ZXmlNode images = element ? FindChildElement(element, "images") : nullptr;
    if (!images)
        return;
    const QString func = QString::fromUtf8(GetAttribute(images, "func"));
    if (func.isEmpty())
        return;

    BeginPictureListing();
    CurrentPictureNode = PersistentIndexOf(node);
    // A copy: a search may change the tree while it runs.
    const ExplorerNodeData data = node->Data;
    struct ZListingEnd
    {
        TDlgExplorer *Explorer;
        ~ZListingEnd()
        {
            Explorer->EndPictureListing();
            Explorer->FNodeListingFill = Explorer->FSink ? Explorer->FSink->FillCount() : -1;
        }
    } end{this};
    if (func == QLatin1String("sql")) {
        ListNodePictures(data, images);
    } else if (func == QLatin1String("UserQuery") || func == QLatin1String("Hardware")
               || func == QLatin1String("GalleryObject")) {
        if (FNodeSearch)
            FNodeSearch(func, data);
    } else {
        ShowWarningCancel(QStringLiteral("Unknown function \"%1\" for <images> in line %2").arg(func).arg(GetNodeLine(images)));
    }
}

void TDlgExplorer::RelistShownNode()
{
    if (FSink && FNodeListingFill >= 0 && FSink->FillCount() == FNodeListingFill)
        ShowNodePictures();
}

void TDlgExplorer::ListNodePictures(const ExplorerNodeData &node, ZXmlNode images)
{
    try {
        RunNodePictureQuery(node, images);
    } catch (const EDatabaseError &error) {
        // A session the server dropped (a restart) is opened again by the next statement: once,
        // and only while nothing of the listing has reached the browser. What fails then, or
        // otherwise, goes on to the error box.
        if (error.Kind() != ZDbErrorKind::ConnectionLost || FListed > 0 || !DataBase || DataBase->InTransaction())
            throw;
        RunNodePictureQuery(node, images);
    }
}

void TDlgExplorer::RunNodePictureQuery(const ExplorerNodeData &node, ZXmlNode images)
{
    const QString select = QString::fromUtf8(GetNodeText(images)).trimmed();
    if (select.isEmpty() || !DataBase)
        return;
    const ZStatement statement = BindNodeKey(select, node.Key);
    DataBase->QueryPicturesEach(statement.Text, statement.Values, [this](std::unique_ptr<ZDataRecord> record) {
        std::unique_ptr<ZBild> picture(dynamic_cast<ZBild *>(record.get()));
        if (!picture)
            return true;
        record.release();
        return AddFilteredPictureToBrowser(std::move(picture));
    });
}

bool TDlgExplorer::PassesFilters(ZBild &picture) const
{
    if (FFilters && FFilters->QualityFilterActive()) {
        const ZField *quality = picture.Fields().FieldByName(QStringLiteral("qualitaet"));
        if (!quality || !FFilters->CheckedQualityKeys().contains(quality->AsString()))
            return false;
    }
    // Only when a key list filters: a listed picture builds its key field when first asked.
    if (PersonFilterKeys || ObjectFilterKeys || AnimalFilterKeys) {
        const QString key = picture.Ukey();
        if (PersonFilterKeys && !InKeyList(PersonFilterKeys, key))
            return false;
        if (ObjectFilterKeys && !InKeyList(ObjectFilterKeys, key))
            return false;
        if (AnimalFilterKeys && !InKeyList(AnimalFilterKeys, key))
            return false;
    }
    if (FFilters && FFilters->DateFilterActive()) {
        const ZField *field = picture.Fields().FieldByName(QStringLiteral("makedate"));
        const QDate made = field ? field->AsDate() : QDate();
        if (!made.isValid() || made < FFilters->DateFrom() || made > FFilters->DateTo())
            return false;
    }
    return true;
}

bool TDlgExplorer::AddFilteredPictureToBrowser(std::unique_ptr<ZBild> picture)
{
    if (!FSink)
        return false;
    if (!picture || !PassesFilters(*picture))
        return true;
    NoteListedFilm(*picture);
    FSink->AppendPicture(std::move(picture));
    ++FListed;
    return FListLimit <= 0 || FListed < FListLimit;
}

void TDlgExplorer::NoteListedFilm(const ZBild &picture)
{
    const QString film = picture.FieldByID(ZBild::FieldFilm)->AsString();
    if (film == FLastListedFilm)
        return;
    FLastListedFilm = film;
    if (IsRecordKey(film))
        FListedFilms.insert(film);
}

// The browser sorts and shows what it was given by the pictures' films, and the listing began
// with an empty film cache: read one by one, the films of a short result took longer than the
// result's own select.
void TDlgExplorer::CacheListedFilms()
{
    const QSet<QString> keys = std::exchange(FListedFilms, {});
    FLastListedFilm.clear();
    CacheFilms(keys);
}

void TDlgExplorer::BeginPictureListing()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (FSink)
        FSink->BeginFill();
    FListed = 0;
    FListedFilms.clear();
    FLastListedFilm.clear();
    FListLimit = Config ? Config->GetMaxPictures() : 0;
    // The limit in the statement counts rows, the browser pictures that passed the filters: with a
    // filter on, the first rows might all fail it and hide the pictures that pass, so then the
    // rows are read until the browser holds its maximum.
    const bool filtering = PersonFilterKeys || ObjectFilterKeys || AnimalFilterKeys
                           || (FFilters && (FFilters->QualityFilterActive() || FFilters->DateFilterActive()));
    if (DataBase) {
        DataBase->SetRowLimit(filtering ? 0 : FListLimit);
        DataBase->ClearFilmCache();
    }
}

void TDlgExplorer::EndPictureListing()
{
    if (DataBase) {
        DataBase->SetRowLimit(0);
        // The end runs also while a failed select unwinds; then the films are read one by one.
        try {
            if (DataBase->Backend())
                CacheListedFilms();
        } catch (const std::exception &) {
            FListedFilms.clear();
            FLastListedFilm.clear();
        }
    }
    if (FSink) {
        if (MainForm)
            MainForm->ShowPictureCount(FSink->PictureCount());
        FSink->EndFill();
    }
    QApplication::restoreOverrideCursor();
}
