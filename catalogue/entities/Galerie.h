#pragma once
// HTML galleries: the gallery (where its files live, how its pictures are rendered), its tree of
// objects (folders, pages, single pictures, resource files), the picture sources of an object,
// and the include files and variables of the stylesheets. Folder and file names read from the
// database become parts of output paths: each must be one clean path segment, so a crafted row
// cannot write outside the gallery's folders.
#include "entities/Bild.h"
#include "entities/Entry.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

class ZGalleryObject;

// The name as one path segment of a gallery's output; an empty name, "." or "..", a separator,
// a drive colon or a control character raises EDatabaseError.
QString GalleryPathSegment(const QString &name);

class ZGallery : public ZEntry
{
public:
    static constexpr uint32_t FieldBaseObject = 101;
    static constexpr uint32_t FieldBaseVolume = 102;
    static constexpr uint32_t FieldOutputFolder = 103;
    static constexpr uint32_t FieldSourceFolder = 104;
    static constexpr uint32_t FieldResFolder = 105;
    static constexpr uint32_t FieldCssFile = 106;
    static constexpr uint32_t FieldCodePage = 107;
    static constexpr uint32_t FieldFileExtension = 108;

    explicit ZGallery(ZRecordContext *database) : ZEntry(database, QStringLiteral("0044")) {}
    ZNodeId GetNodeId() const override { return niGallery; }
    void UpdateExplorerNodes() override { RebuildExplorerNodes(); }
    void PrepareExplorerMenu(ZExplorerMenu &menu) override;
    // Variables, includes, objects and picture sources of the gallery go with it.
    void DeleteRecord() override;

    // The resolved path of the base volume with a trailing separator; empty without one.
    QString GetBasePath() const;
    // Base path and the folder, with a trailing separator. A folder that would leave the base
    // path ("..") raises EDatabaseError.
    QString GetOutputFolder() const;
    QString GetSourceFolder() const;
    QString GetResourceFolder() const;
    // Empty when cssfile is not set; else base path and cssfile.
    QString GetCssFileName() const;

    // A new gallery as a copy of the source, inserted with its includes, variables and object
    // tree; owned by the caller.
    std::unique_ptr<ZGallery> CopyGallery(const ZGallery &source);
    // The object with its subtree into the target gallery, below the new parent (none: the
    // stored parent stays); the copy's key in newKey.
    void CopyObjectTree(const ZGallery &sourceGallery, const ZGalleryObject &sourceObject,
                        const ZGalleryObject *newParent, QString &newKey, ZGallery &targetGallery);

private:
    void CopyObjectTree(const ZGallery &sourceGallery, const ZGalleryObject &sourceObject, const QString &newParent,
                        QString &newKey, ZGallery &targetGallery, QSet<QString> &copying);
};

class ZGalleryObject : public ZEntry, public ZPictureCollector
{
public:
    static constexpr uint32_t FieldGallery = 101;
    static constexpr uint32_t FieldIsBaseObject = 102;
    static constexpr uint32_t FieldBaseObject = 103;
    static constexpr uint32_t FieldPosition = 104;
    static constexpr uint32_t FieldObjectType = 105;
    static constexpr uint32_t FieldDirectory = 106;
    static constexpr uint32_t FieldXslIndexFile = 107;
    static constexpr uint32_t FieldXslImageFile = 108;
    static constexpr uint32_t FieldLinesPerPage = 109;
    static constexpr uint32_t FieldImagesPerLine = 110;
    static constexpr uint32_t FieldSaveXmlFiles = 111;
    static constexpr uint32_t FieldFileExtension = 112;
    static constexpr uint32_t FieldPicture = 113;
    static constexpr uint32_t FieldResName = 114;
    static constexpr uint32_t FieldFileName = 115;

    // Object kinds.
    static constexpr int KindXslFolder = 0;
    static constexpr int KindPicture = 1;
    static constexpr int KindResource = 2;
    static constexpr int KindHtmlPage = 3;
    static constexpr int KindXslPage = 4;
    static constexpr int KindFolder = 5;

    explicit ZGalleryObject(ZRecordContext *database) : ZEntry(database, QStringLiteral("0045")) {}
    QString GetDisplayText() const override;
    ZNodeId GetNodeId() const override { return niGalleryObject; }
    bool AcceptsPictureDrop() const override;
    void PrepareExplorerMenu(ZExplorerMenu &menu) override;
    // A base object takes the gallery's other top-level objects below it.
    void InsertRecord() override;
    // A base object leaves its children as top-level objects; any other takes its subtree along.
    void DeleteRecord() override;

    int ObjectType() const;
    // The gallery of the object; none when it has none.
    std::unique_ptr<ZGallery> GetGallery() const;
    // Empty for an object outside the tree (no parent and not the base object, or parents that
    // run in a circle). A folder name that is no clean path segment raises EDatabaseError.
    QString GetOutputFolder() const;
    QString GetSourceFolder() const;
    QString GetXslIndexFile() const;
    QString GetXslImageFile() const;
    // The object's extension, else the gallery's, else "html".
    QString GetFileExtension() const;
    int GetTypeImageIndex() const;
    QString GetTreeCaption() const;
    // The name the object is written under; a name that is no clean path segment raises
    // EDatabaseError.
    QString GetFileName() const;
    // Lines per page times pictures per line; a value below 1 counts as 1.
    int ImagesPerPage() const;

    // The select of the pictures of a source type, "?" standing for the source's key; empty for
    // a type that cannot be a source.
    static QString PicturesOfSource(const QString &sourceType);
    // The pictures of every source in source order, each source's sorted; a picture reached
    // through two sources comes twice. Owned by the caller.
    std::vector<std::unique_ptr<ZBild>> GetPictureList(int &sourceCount) const;
    // The keys of the pictures of all sources, sorted, each once.
    QStringList GetPictureKeys();
    // The record becomes the object's last picture source.
    void AddGalleryPicture(const ZDataRecord &source);
    void AddGalleryPicture(const QString &sourceType, const QString &sourceKey);

    // A picture dropped on the object becomes a source; the gallery is what gets locked.
    bool TryLockForPictures() override;
    bool AddPicture(const QString &pictureKey) override;

private:
    QString OutputFolder(QSet<QString> &visited) const;
    void DeleteSubtree(QSet<QString> &deleting);
};

class ZGalleryImage : public ZEntry
{
public:
    static constexpr uint32_t FieldGallery = 101;
    static constexpr uint32_t FieldGalObject = 102;
    static constexpr uint32_t FieldPosition = 103;
    static constexpr uint32_t FieldSourceType = 104;
    static constexpr uint32_t FieldSource = 105;

    explicit ZGalleryImage(ZRecordContext *database) : ZEntry(database, QStringLiteral("0046")) {}
};

class ZGalleryInclude : public ZEntry
{
public:
    static constexpr uint32_t FieldGallery = 101;
    static constexpr uint32_t FieldGalOwner = 102;
    static constexpr uint32_t FieldBequeath = 103;
    static constexpr uint32_t FieldFileName = 104;

    explicit ZGalleryInclude(ZRecordContext *database) : ZEntry(database, QStringLiteral("0047")) {}
    // Not stored: the row belongs to an XSL page, which passes nothing on.
    bool OfXslPage = false;
    QString GetSourceFolder() const;
    QString GetSourceFileName() const;
};

class ZGalleryVariable : public ZEntry
{
public:
    static constexpr uint32_t FieldGallery = 101;
    static constexpr uint32_t FieldGalOwner = 102;
    static constexpr uint32_t FieldBequeath = 103;
    static constexpr uint32_t FieldVarName = 104;
    static constexpr uint32_t FieldVarValue = 105;

    explicit ZGalleryVariable(ZRecordContext *database) : ZEntry(database, QStringLiteral("0048")) {}
    // Not stored: the row belongs to an XSL page, which passes nothing on.
    bool OfXslPage = false;
};

void RegisterGalerieEntities();
