// The page documents of a gallery, the preparation of its stylesheets and the transformation.
#include "gallery/OrvenaGallery.h"

#include "Language.h"
#include "MessageBoxes.h"
#include "database/DataBase.h"
#include "entities/EntrySupport.h"
#include "records/TableNumbers.h"
#include "records/Tables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <functional>

using namespace columndata;
using namespace entrysupport;

namespace {

// Numbers of language texts. Text 726 names the stylesheet that failed; 8000, 8001 or 8002 follows
// it on a new line with the reason.
constexpr int kTransformLogText = 725;
constexpr int kTransformFailedText = 726;
constexpr int kWriteFailedText = 8900;
constexpr int kXsltReportText = 8000;
constexpr int kXmlReportText = 8001;
constexpr int kNoReportText = 8002;

QByteArray GalleryNumber(int value)
{
    return QByteArray::number(value);
}

bool GalleryIsMenuKind(int kind)
{
    return kind == ZGalleryObject::KindXslFolder || kind == ZGalleryObject::KindHtmlPage ||
           kind == ZGalleryObject::KindXslPage;
}

// The compiled stylesheets of a run, by object and stylesheet file.
QString GalleryStylesheetKey(const ZGalleryObject &object, const QString &xslFile)
{
    // The object belongs to the key because LoadStylesheet writes the object's variables and
    // includes into the sheet: one file used by two objects compiles to two different stylesheets.
    return object.Ukey() + QLatin1Char('\n') + xslFile;
}

// Text 726 names the stylesheet only; the user needs what the library found and where, in its
// own words (file, line, element, text) on the following lines.
EGalleryError GalleryStylesheetError(const QString &xslFile, const QByteArray &report)
{
    const QString reason = report.isEmpty() ? GetLangText(kNoReportText)
                                            : FormatLangText(kXsltReportText, {QString::fromUtf8(report)});
    return EGalleryError(FormatLangText(kTransformFailedText, {QDir::toNativeSeparators(xslFile)}) + QLatin1Char('\n') + reason);
}

} // namespace

// The file is written under a temporary name beside it and renamed over the target only when
// complete, so a cancelled or failed run never leaves half a page behind.
void WriteGalleryFile(const QString &target, const std::function<bool(const QString &partial)> &write)
{
    // One spelling of the path for writing, renaming and removing: the XML library resolves "."
    // and ".." in the names it is given, the C library does not, and a temporary file written
    // under one spelling and removed under the other would stay behind.
    const QString file = QDir::cleanPath(QFileInfo(target).absoluteFilePath());
    const QString partial = file + QStringLiteral(".part");
    // Clears a .part file left by a process that ended before its own cleanup.
    QFile::remove(partial);
    bool written = false;
    try {
        // On POSIX std::rename replaces an existing page in one step, where QFile::rename would
        // refuse the taken name. The && keeps a failed write from touching the target.
        written = write(partial) && std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(file).constData()) == 0;
    } catch (...) {
        // An exception from the callback passes on unchanged once the partial file is gone; a
        // plain false, or a failed rename, becomes text 8900 below.
        QFile::remove(partial);
        throw;
    }
    if (!written) {
        QFile::remove(partial);
        throw EGalleryError(FormatLangText(kWriteFailedText, {QDir::toNativeSeparators(target)}));
    }
}

// Builds the relative link from a page in folder to target by dropping the leading folders both
// share, climbing out of the rest of folder and descending into the rest of target. From "a/d/" to
// "a/b/c.html" one part is shared, so the result is "../b/c.html".
QString ToWebPath(const QString &target, const QString &folder)
{
    const QStringList to = target.split(QLatin1Char('/'));
    const QStringList from = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // The last part of target is its file name, or empty for a folder target.
    const QStringList toFolders = to.mid(0, to.size() - 1);
    int common = 0;
    QStringList toParts;
    for (const QString &part : toFolders)
        if (!part.isEmpty())
            toParts.append(part);
    // Folder names differing only in case count as the same folder, so "Gal/x/" and "gal/y/" share
    // their first part.
    while (common < from.size() && common < toParts.size() && from[common].compare(toParts[common], Qt::CaseInsensitive) == 0)
        ++common;
    QString path;
    for (int i = common; i < from.size(); ++i)
        path += QStringLiteral("../");
    for (int i = common; i < toParts.size(); ++i)
        path += toParts[i] + QLatin1Char('/');
    path += to.last();
    // A folder linked from itself leaves no parts at all; an empty link would name the page
    // instead of its folder, hence "./".
    return path.isEmpty() ? QStringLiteral("./") : path;
}

// The number in the name runs one behind the page: page 1 is index.html, page 2 index1.html, page
// 3 index2.html.
QString IndexPageName(int page, const QString &ext)
{
    return page <= 1 ? QStringLiteral("index.%1").arg(ext) : QStringLiteral("index%1.%2").arg(page - 1).arg(ext);
}

QString ImagePageName(int position, const QString &ext)
{
    // Four digits are the minimum, not a limit: position 7 gives image0007.html, position 12345
    // gives image12345.html.
    return QStringLiteral("image%1.%2").arg(position, 4, 10, QLatin1Char('0')).arg(ext);
}

QStringList ZOrvenaGallery::RootKeys() const
{
    // The list filed under "-" is used when the gallery refers to no base object or to one that
    // ObjectByKey does not find.
    const QString base = ReferenceKey(*FGallery, ZGallery::FieldBaseObject);
    return ObjectByKey(base) ? QStringList{base} : FChildren.value(QStringLiteral("-"));
}

QString ZOrvenaGallery::FileNameOf(const ZGalleryObject &object) const
{
    // AddMenuItems appends the dot and the object's extension to this name.
    return GalleryPathSegment(object.FieldByID(ZGalleryObject::FieldFileName)->AsString());
}

// Walks the object tree from RootKeys and asks each object for the folder, extension, source and
// stylesheet names its kind uses. The results are dropped, so a name can be refused only by an
// exception from one of these calls.
void ZOrvenaGallery::CheckNames() const
{
    QSet<QString> seen;
    const std::function<void(const QString &)> check = [&](const QString &key) {
        const ZGalleryObject *object = ObjectByKey(key);
        // Skips keys without an object, and ends the recursion if parent references form a loop.
        if (!object || seen.contains(key))
            return;
        seen.insert(key);
        OutputFolderOf(*object);
        ExtensionOf(*object);
        const QString indexXsl = object->FieldByID(ZGalleryObject::FieldXslIndexFile)->AsString();
        const QString imageXsl = object->FieldByID(ZGalleryObject::FieldXslImageFile)->AsString();
        switch (object->ObjectType()) {
        case ZGalleryObject::KindXslFolder:
            // Both stylesheets of a folder are optional, so an empty name is passed over here; an
            // XSL page has its index stylesheet name checked even when it is empty.
            for (const QString &xsl : {indexXsl, imageXsl})
                if (!xsl.isEmpty())
                    StylesheetFileOf(xsl);
            break;
        case ZGalleryObject::KindXslPage:
            StylesheetFileOf(indexXsl);
            FileNameOf(*object);
            break;
        case ZGalleryObject::KindHtmlPage:
            SourceOf(*object);
            FileNameOf(*object);
            break;
        case ZGalleryObject::KindResource: SourceOf(*object); break;
        default: break;
        }
        for (const QString &child : FChildren.value(key))
            check(child);
    };
    for (const QString &key : RootKeys())
        check(key);
}

// Makes the part that the pages share: titles, gallery data and the links to the common folders.
// The links are relative to pageFolder, so the document fits only a page written there.
ZXmlDocumentPtr ZOrvenaGallery::NewPageDocument(const QString &pageFolder)
{
    ZXmlDocumentPtr document(NewXmlDocument());
    ZXmlNode root = NewDocElement(document.get(), "orvena");
    SetRootElement(document.get(), root);
    ZXmlNode gallery = AddChildElement(root, "gallery");
    AddPlainTextElement(gallery, "title", CaptionOf(FGallery.get()));
    // An unset stylesheet must not reach ToWebPath: for a page in "a/b/" an empty target would
    // come out as "../../" rather than as nothing.
    AddPlainTextElement(gallery, "css", FStyleSheetTarget.isEmpty() ? QString() : ToWebPath(FStyleSheetTarget, pageFolder));
    AddPlainTextElement(gallery, "res", ToWebPath(FResFolder, pageFolder));
    AddPlainTextElement(gallery, "img", FImagesInFolders ? QStringLiteral("./") : ToWebPath(FImagesFolder, pageFolder));
    AddPlainTextElement(gallery, "thb", FImagesInFolders ? QStringLiteral("./") : ToWebPath(FThumbsFolder, pageFolder));
    FGallery->WriteXml(AddChildElement(gallery, "data"), false);
    return document;
}

// Pages count from 1. Links that lead nowhere are left out, so a stylesheet can test for the
// element. For page 2 of 3 with html: this is index1.html, first and prior are index.html, next
// and last are index2.html.
void ZOrvenaGallery::AddPageNavigation(ZXmlDocument document, const ZGalleryObject &object, int page, int pageCount)
{
    const QString ext = ExtensionOf(object);
    ZXmlNode navigation = AddChildElement(GetRootElement(document), "page");
    AddTextElement(navigation, "page", GalleryNumber(page));
    AddTextElement(navigation, "pages", GalleryNumber(pageCount));
    AddPlainTextElement(navigation, "this", IndexPageName(page, ext));
    if (pageCount > 1 && page > 1)
        AddPlainTextElement(navigation, "first", IndexPageName(1, ext));
    if (page > 1)
        AddPlainTextElement(navigation, "prior", IndexPageName(page - 1, ext));
    if (pageCount > 1 && page < pageCount) {
        AddPlainTextElement(navigation, "next", IndexPageName(page + 1, ext));
        AddPlainTextElement(navigation, "last", IndexPageName(pageCount, ext));
    }
}

const ZGalleryObject *ZOrvenaGallery::ParentOf(const ZGalleryObject &object) const
{
    return ObjectByKey(ReferenceKey(object, ZGalleryObject::FieldBaseObject));
}

// Climbs the parents until there is none; an object without a parent is its own topmost. In a loop
// of parent references the climb stops before the first object met twice.
const ZGalleryObject &ZOrvenaGallery::TopmostOf(const ZGalleryObject &object) const
{
    const ZGalleryObject *top = &object;
    QSet<QString> seen{object.Ukey()};
    while (const ZGalleryObject *parent = ParentOf(*top)) {
        if (seen.contains(parent->Ukey()))
            break;
        seen.insert(parent->Ukey());
        top = parent;
    }
    return *top;
}

// Links in a menu are relative to the object's own output folder, so one menu serves all index and
// image pages of the object. It is built once, kept in FMenus and copied into each page.
void ZOrvenaGallery::AddMenu(const ZGalleryObject &object, ZXmlNode menu)
{
    auto cached = FMenus.find(object.Ukey());
    if (cached == FMenus.end()) {
        ZXmlDocumentPtr holder(NewXmlDocument());
        ZXmlNode built = NewDocElement(holder.get(), "menu");
        SetRootElement(holder.get(), built);
        const ZGalleryObject &top = TopmostOf(object);
        const QString here = OutputFolderOf(object);
        if (top.FieldByID(ZGalleryObject::FieldIsBaseObject)->AsBoolean()) {
            ZXmlNode home = AddChildElement(built, "home");
            AddPlainTextElement(home, "source", ToWebPath(OutputFolderOf(top) + IndexPageName(1, ExtensionOf(top)), here));
        }
        // Collects the page's object and its ancestors; AddMenuItems opens only folders found in
        // this set. The contains test ends the climb if the parents form a loop.
        QSet<QString> branch;
        for (const ZGalleryObject *step = &object; step && !branch.contains(step->Ukey()); step = ParentOf(*step))
            branch.insert(step->Ukey());
        AddMenuItems(object, top, 0, built, branch);
        cached = FMenus.emplace(object.Ukey(), std::move(holder)).first;
    }
    // The page gets copies, because the cached tree must keep its nodes for the object's next
    // page.
    for (ZXmlNode child = FirstChildElement(GetRootElement(cached->second.get())); child; child = NextElement(child))
        AddChildNode(menu, CopyXmlNode(child, true));
}

// Writes a flat list: the items of an opened folder follow it under the same menu node, and only
// the level tells the depth. For a page P in folder F beside folder G the items are F (0), P (1),
// G (0). The topmost object itself gets no item.
void ZOrvenaGallery::AddMenuItems(const ZGalleryObject &page, const ZGalleryObject &parent, int level, ZXmlNode menu,
                                  const QSet<QString> &branch)
{
    const QString here = OutputFolderOf(page);
    for (const QString &key : FChildren.value(parent.Ukey())) {
        const ZGalleryObject *child = ObjectByKey(key);
        // A child of another kind, such as a resource, drops out together with everything below
        // it.
        if (!child || !GalleryIsMenuKind(child->ObjectType()))
            continue;
        const QString folder = OutputFolderOf(*child);
        // A folder is reached through its first index page, a single page through its own file
        // name.
        const QString target = folder + (child->ObjectType() == ZGalleryObject::KindXslFolder
                                             ? IndexPageName(1, ExtensionOf(*child))
                                             : FileNameOf(*child) + QLatin1Char('.') + ExtensionOf(*child));
        ZXmlNode item = AddChildElement(menu, "item");
        AddTextElement(item, "level", GalleryNumber(level));
        if (child->Ukey() == page.Ukey())
            AddTextElement(item, "active", "1");
        AddPlainTextElement(item, "title", CaptionOf(child));
        AddPlainTextElement(item, "source", ToWebPath(target, here));
        AddPlainTextElement(item, "path", folder);
        if (branch.contains(child->Ukey()) && child->ObjectType() == ZGalleryObject::KindXslFolder)
            AddMenuItems(page, *child, level + 1, menu, branch);
    }
}

ZXmlNode ZOrvenaGallery::AddIndexImages(ZXmlDocument document, int count)
{
    ZXmlNode images = AddChildElement(GetRootElement(document), "images");
    AddTextElement(images, "count", GalleryNumber(count));
    return images;
}

ZXmlDocument ZOrvenaGallery::PictureDataOf(ZBild &picture)
{
    // A picture shows on its index page and on up to five image pages; its rows and references
    // are read once.
    auto cached = FPictureData.find(picture.Ukey());
    if (cached == FPictureData.end()) {
        ZXmlDocumentPtr holder(NewXmlDocument());
        ZXmlNode data = NewDocElement(holder.get(), "data");
        SetRootElement(holder.get(), data);
        picture.WriteXml(data, true);
        // The document enters the cache only after WriteXml has returned, so an exception there
        // leaves no half-filled entry to be reused.
        cached = FPictureData.emplace(picture.Ukey(), std::move(holder)).first;
    }
    // FPictureData keeps the ownership. While a loan is open the document may have no root,
    // because AddPictureData has moved it into a page.
    return cached->second.get();
}

// Puts the picture's data below parent. Without a loan it is a copy; with one, the first use in a
// page moves the cached element itself, and later uses copy the moved element.
void ZOrvenaGallery::AddPictureData(ZXmlNode parent, ZBild &picture)
{
    ZXmlDocument holder = PictureDataOf(picture);
    ZXmlNode data = GetRootElement(holder);
    if (data && FLoan) {
        // Moving the element spares copying it here and freeing the copy with the document.
        MoveXmlNode(data, parent);
        // The pair of node and home document is what the loan's destructor needs to put the
        // element back.
        FLoan->FLent.emplace_back(data, holder);
        return;
    }
    // The same picture can occur twice in one page: on image page 2, "first" and "prior" are both
    // picture 1. The element has then already left its holder and is looked up among the lent
    // ones.
    if (!data && FLoan)
        for (const auto &[lent, home] : FLoan->FLent)
            if (home == holder)
                data = lent;
    if (!data)
        ShowInternalError("5B0E8C2F7A1D4E96B3C4F8A2D6E1907C");
    AddChildNode(parent, CopyXmlNode(data, true));
}

// While this object lives, AddPictureData moves instead of copying. Loans do not nest: a second
// one would replace the pointer, and its end would clear it for both.
ZOrvenaGallery::PictureDataLoan::PictureDataLoan(ZOrvenaGallery &gallery) : FGallery(gallery)
{
    FGallery.FLoan = this;
}

// Gives each lent element back to its holder as root. The loan must end before the page document
// is freed, or the elements would go with it, but after the last use of the page, which lacks its
// picture data from then on.
ZOrvenaGallery::PictureDataLoan::~PictureDataLoan()
{
    FGallery.FLoan = nullptr;
    for (const auto &[node, holder] : FLent)
        SetRootElement(holder, node);
}

void ZOrvenaGallery::AddIndexItem(ZXmlNode images, const ZGalleryObject &object, const QString &pageFolder,
                                  int position, PictureEntry &entry)
{
    const QString key = entry.Picture->Ukey().toLower();
    ZXmlNode item = AddChildElement(images, "item");
    AddTextElement(item, "position", GalleryNumber(position));
    ZXmlNode thumb = AddChildElement(item, "thumb");
    // Beside the page, files are numbered by position, for example thumb0007.jpg. In the common
    // folder the name is the picture's lower-case key, the same whichever page links to it.
    AddPlainTextElement(thumb, "source", FImagesInFolders ? QStringLiteral("thumb%1.jpg").arg(position, 4, 10, QLatin1Char('0'))
                                                          : ToWebPath(FThumbsFolder + key + QStringLiteral(".jpg"), pageFolder));
    // The sizes come from the entry: BeginRender fills them from an existing JPEG, FinishRender
    // after writing a new one. The picture must therefore be rendered before its item is built.
    AddTextElement(thumb, "width", GalleryNumber(entry.ThumbWidth));
    AddTextElement(thumb, "height", GalleryNumber(entry.ThumbHeight));
    AddPictureData(item, *entry.Picture);
    ZXmlNode image = AddChildElement(item, "image");
    // The thumbnail leads to an image page if the object has a stylesheet for one, else straight
    // to the JPEG.
    QString source;
    if (!object.FieldByID(ZGalleryObject::FieldXslImageFile)->AsString().isEmpty())
        source = ImagePageName(position, ExtensionOf(object));
    else if (FImagesInFolders)
        source = QStringLiteral("image%1.jpg").arg(position, 4, 10, QLatin1Char('0'));
    else
        source = ToWebPath(FImagesFolder + key + QStringLiteral(".jpg"), pageFolder);
    AddPlainTextElement(image, "source", source);
}

// Filler items carry nothing but the fillonly mark and are not added to the count that
// AddIndexImages wrote. A count of zero or less adds none.
void ZOrvenaGallery::AddFillers(ZXmlNode images, int count)
{
    for (int i = 0; i < count; ++i)
        AddTextElement(AddChildElement(images, "item"), "fillonly", "1");
}

// The position counts from 1 and must lie within pictures, since the list is indexed without a
// check. pageCount is the number of index pages, not of image pages.
ZXmlDocumentPtr ZOrvenaGallery::NewImagePageDocument(const ZGalleryObject &object, const QString &pageFolder,
                                                     const std::vector<PictureEntry *> &pictures, int position,
                                                     int pageCount)
{
    const QString ext = ExtensionOf(object);
    const int count = int(pictures.size());
    // Every picture's data is written before any is lent, so no database error is raised while
    // the document holds lent nodes.
    for (const int at : {1, position - 1, position, position + 1, count})
        if (at >= 1 && at <= count)
            PictureDataOf(*pictures[size_t(at - 1)]->Picture);
    ZXmlDocumentPtr document = NewPageDocument(pageFolder);
    ZXmlNode root = GetRootElement(document.get());
    // Leads back to the index page that shows this picture: with 12 pictures per page, position 12
    // gives 11 / 12 + 1 = 1 and position 13 gives 12 / 12 + 1 = 2. Without an index stylesheet
    // there is no such page to name.
    if (!object.FieldByID(ZGalleryObject::FieldXslIndexFile)->AsString().isEmpty())
        AddPageNavigation(document.get(), object, (position - 1) / object.ImagesPerPage() + 1, pageCount);
    AddMenu(object, AddChildElement(root, "menu"));
    ZXmlNode images = AddChildElement(root, "images");
    AddTextElement(images, "image", GalleryNumber(position));
    AddTextElement(images, "images", GalleryNumber(count));
    // Adds a link to another image page together with that picture's data, so a stylesheet can
    // show more than a bare link.
    const auto neighbour = [&](const char *name, int at) {
        ZXmlNode node = AddChildElement(images, name);
        AddPlainTextElement(node, "source", ImagePageName(at, ext));
        AddPictureData(node, *pictures[size_t(at - 1)]->Picture);
    };
    if (count > 1 && position > 1) {
        neighbour("first", 1);
        neighbour("prior", position - 1);
    }
    PictureEntry &entry = *pictures[size_t(position - 1)];
    ZXmlNode current = AddChildElement(images, "this");
    AddPlainTextElement(current, "source", ImagePageName(position, ext));
    ZXmlNode image = AddChildElement(current, "image");
    AddPlainTextElement(image, "source",
                        FImagesInFolders ? QStringLiteral("image%1.jpg").arg(position, 4, 10, QLatin1Char('0'))
                                         : ToWebPath(FImagesFolder + entry.Picture->Ukey().toLower() + QStringLiteral(".jpg"), pageFolder));
    AddTextElement(image, "width", GalleryNumber(entry.ImageWidth));
    AddTextElement(image, "height", GalleryNumber(entry.ImageHeight));
    AddPictureData(current, *entry.Picture);
    if (count > 1 && position < count) {
        neighbour("next", position + 1);
        neighbour("last", count);
    }
    return document;
}

// ---- stylesheets ----

ZXmlDocumentPtr ZOrvenaGallery::LoadStylesheet(const ZGalleryObject &object, const QString &xslFile)
{
    ZXmlDocumentPtr document(ParseXmlFile(xslFile, xpoNone));
    if (!document) {
        const ZXmlErrorPlace error = GetXmlParseErrorPlace();
        // The parser may give no file name; the stylesheet's own path then stands in.
        const QString file = QDir::toNativeSeparators(error.File.isEmpty() ? xslFile : error.File);
        throw EGalleryError(FormatLangText(kTransformFailedText, {QDir::toNativeSeparators(xslFile)}) + QLatin1Char('\n') +
                            FormatLangText(kXmlReportText, {file, error.Line, QString::fromUtf8(error.Message)}));
    }
    ZXmlNode root = GetRootElement(document.get());
    // With no root there is nothing to extend; the verdict on the document is left to
    // ParseStylesheetDoc.
    if (!root)
        return document;

    // The levels from the most specific: the object, its ancestors nearest first (their
    // inheritable rows), the gallery.
    std::vector<std::pair<QString, bool>> levels{{object.Ukey(), false}};
    QSet<QString> seen{object.Ukey()};
    for (const ZGalleryObject *parent = ParentOf(object); parent && !seen.contains(parent->Ukey()); parent = ParentOf(*parent)) {
        seen.insert(parent->Ukey());
        levels.emplace_back(parent->Ukey(), true);
    }
    // The flag true limits a level to its inheritable rows. For object C in folder B in folder A
    // the levels are C (false), B (true), A (true), gallery (false).
    levels.emplace_back(FGallery->Ukey(), false);

    const auto rowsOf = [this](int table, const QString &owner, bool inheritedOnly, uint32_t bequeath) {
        std::vector<std::unique_ptr<ZDataRecord>> rows;
        ZTable *source = FDataBase.GetTable(table);
        const std::unique_ptr<ZResultSet> found = source->SelectWhere(QStringLiteral("galowner = ?"), false, {owner});
        while (found->Next()) {
            std::unique_ptr<ZDataRecord> row(found->Current());
            if (!inheritedOnly || row->FieldByID(bequeath)->AsBoolean())
                rows.push_back(std::move(row));
        }
        return rows;
    };

    // libxslt refuses a global variable defined twice, so of a name defined on several levels
    // only the most specific definition is written; the object's own pictures per line come
    // before any of them.
    QSet<QString> names{QStringLiteral("imagesPerLine")};
    std::vector<std::pair<QString, QString>> variables;
    for (const auto &[owner, inheritedOnly] : levels)
        for (const auto &row : rowsOf(tGalleryvariables, owner, inheritedOnly, ZGalleryVariable::FieldBequeath)) {
            const QString name = row->FieldByID(ZGalleryVariable::FieldVarName)->AsString();
            // Since the levels run from the most specific, the first definition met is the one
            // kept. That also settles two rows of one name on the same level; rows without a name
            // are dropped.
            if (name.isEmpty() || names.contains(name))
                continue;
            names.insert(name);
            variables.emplace_back(name, row->FieldByID(ZGalleryVariable::FieldVarValue)->AsString());
        }
    const auto addVariable = [root](const QString &name, const QString &value) {
        // The value becomes the element's content and not a select expression, so XSLT takes "2+3"
        // as text and does not compute it.
        ZXmlNode variable = AddPlainTextElement(root, "variable", value);
        AddAttribute(variable, "name", name.toUtf8());
    };
    // Zero or a negative number becomes 1, so a stylesheet may divide by this variable.
    addVariable(QStringLiteral("imagesPerLine"),
                QString::number(std::max(1, object.FieldByID(ZGalleryObject::FieldImagesPerLine)->AsInteger())));
    // Written from the gallery down, as the levels are read.
    for (auto it = variables.rbegin(); it != variables.rend(); ++it)
        addVariable(it->first, it->second);

    // Includes: the gallery's, then the object's, then the ancestors' inheritable ones.
    std::vector<std::pair<QString, bool>> includeLevels{levels.back()};
    // Stopping one short of the end leaves out the gallery, which already stands first: object C
    // in folders B and A gives gallery, C, B, A.
    includeLevels.insert(includeLevels.end(), levels.begin(), levels.end() - 1);
    for (const auto &[owner, inheritedOnly] : includeLevels)
        for (const auto &row : rowsOf(tGalleryincludes, owner, inheritedOnly, ZGalleryInclude::FieldBequeath)) {
            const auto *include = dynamic_cast<const ZGalleryInclude *>(row.get());
            if (!include)
                continue;
            const ZXmlDocumentPtr templates(ParseXmlFile(include->GetSourceFileName(), xpoNone));
            ZXmlNode includeRoot = templates ? GetRootElement(templates.get()) : nullptr;
            // An include that does not parse or has no root is passed over, whereas a stylesheet
            // that does not parse throws above.
            if (!includeRoot)
                continue;
            for (ZXmlNode child = FirstChildElement(includeRoot); child; child = NextElement(child))
                if (GetNodeName(child) == "template")
                    AddChildNode(root, CopyXmlNode(child, true));
        }
    return document;
}

// Compiles once for each object and file; the pointer returned stays owned by FStylesheets. A
// failed compilation throws and is not stored, so the next call tries again.
ZXsltStylesheet ZOrvenaGallery::CompiledStylesheet(const ZGalleryObject &object, const QString &xslFile)
{
    const QString key = GalleryStylesheetKey(object, xslFile);
    auto found = FStylesheets.find(key);
    if (found != FStylesheets.end())
        return found->second.get();
    QByteArray report;
    // The document is released because a libxslt stylesheet owns the document it was compiled
    // from.
    ZXsltStylesheetPtr stylesheet(ParseStylesheetDoc(LoadStylesheet(object, xslFile).release(), &report));
    if (!stylesheet)
        throw GalleryStylesheetError(xslFile, report);
    return FStylesheets.emplace(key, std::move(stylesheet)).first->second.get();
}

QString ZOrvenaGallery::StylesheetFileOf(const QString &xslName) const
{
    return FGallery->GetSourceFolder() + GalleryPathSegment(xslName);
}

// With xsl:strip-space libxslt removes whitespace nodes from the input tree itself, which would
// also change picture data lent to the page. A stylesheet not compiled yet counts as altering its
// input, so the answer can be true only after CompiledStylesheet has run for this object and file.
bool ZOrvenaGallery::LeavesItsInputAsItIs(const ZGalleryObject &object, const QString &xslName) const
{
    const auto found = FStylesheets.find(GalleryStylesheetKey(object, StylesheetFileOf(xslName)));
    return found != FStylesheets.end() && !StylesheetStripsSpace(found->second.get());
}

void ZOrvenaGallery::TransformAndSave(const ZGalleryObject &object, ZXmlDocument document, const QString &xslName,
                                      const QString &pageFile, const QString &xmlFile, bool saveXml)
{
    Log(kTransformLogText, {QDir::toNativeSeparators(pageFile)});
    const QString xslFile = StylesheetFileOf(xslName);
    ZXsltStylesheet stylesheet = CompiledStylesheet(object, xslFile);
    QByteArray report;
    const ZXmlDocumentPtr result(ApplyStylesheet(stylesheet, document, &report));
    if (!result)
        throw GalleryStylesheetError(xslFile, report);
    const bool omitDoctype = FGallery->Fields().FieldByName(QStringLiteral("suppdoctype"))->AsBoolean();
    WriteGalleryFile(pageFile, [&](const QString &partial) {
        // Only a negative result is a failure; 0 is accepted, so a transformation with empty
        // output still gives a page.
        return SaveXsltResult(partial, result.get(), stylesheet, omitDoctype, 0) >= 0;
    });
    // The XML input is saved after the page, so a failed transformation leaves no new XML file.
    // The document must still hold any lent picture data here.
    if (saveXml && !DontSaveXmlFiles) {
        QByteArray encoding = FGallery->FieldByID(ZGallery::FieldCodePage)->AsString().trimmed().toLatin1();
        // A code page field that is empty or only blanks falls back to ISO-8859-1.
        if (encoding.isEmpty())
            encoding = "ISO-8859-1";
        WriteGalleryFile(xmlFile, [&](const QString &partial) { return SaveXmlFile(partial, document, encoding) >= 0; });
    }
}
