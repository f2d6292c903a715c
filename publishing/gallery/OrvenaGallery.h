#pragma once
// One run of the gallery generator: the folders, the style sheet and resources, the pictures and
// thumbnails, and every page of the gallery's object tree. Pages are XML page documents
// transformed by the user's XSL stylesheets; the stylesheets get the variables and included
// templates of the gallery's tables, inherited down the tree.
//
// The run writes nothing outside the gallery's output folder: every folder and file name from
// the database is one checked path segment, stylesheets may write no files and reach no network,
// and every file is written under a temporary name and renamed when complete.
#include "entities/Bild.h"
#include "entities/Galerie.h"
#include "xmlWrapper.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

class QWidget;
class ZDataBase;
class ZResultSet;

// The libraries' handles, each freed by its own routine.
struct ZXmlDocumentFree
{
    void operator()(ZXmlDocument document) const { FreeXmlDocument(document); }
};
struct ZXsltStylesheetFree
{
    void operator()(ZXsltStylesheet stylesheet) const { FreeStylesheet(stylesheet); }
};
using ZXmlDocumentPtr = std::unique_ptr<std::remove_pointer_t<ZXmlDocument>, ZXmlDocumentFree>;
using ZXsltStylesheetPtr = std::unique_ptr<std::remove_pointer_t<ZXsltStylesheet>, ZXsltStylesheetFree>;

// Ends a run; the message is what the log and the error box show.
class EGalleryError : public std::runtime_error
{
public:
    explicit EGalleryError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString Message() const { return QString::fromStdString(what()); }
};

// What a run reports to and reads from its progress window.
class ZGalleryProgress
{
public:
    enum Counter { Sources, Images, Objects };
    virtual ~ZGalleryProgress() = default;
    virtual void AddLog(const QString &text) = 0;
    virtual bool Cancelled() const = 0;
    // A negative value leaves that part as it is.
    virtual void SetCounter(Counter counter, int value, int maximum) = 0;
    virtual void StepCounter(Counter counter) = 0;
};

// The path of target relative to the folder (both absolute, folders with a trailing "/"),
// compared without letter case, with "/" between its parts.
QString ToWebPath(const QString &target, const QString &folder);

// Writes the file under a temporary name beside the target and renames it into place when
// complete; a failed write leaves no file and raises EGalleryError.
void WriteGalleryFile(const QString &target, const std::function<bool(const QString &partial)> &write);

// The names of an index page and of an image page (numbers from 1).
QString IndexPageName(int page, const QString &ext);
QString ImagePageName(int position, const QString &ext);

class ZOrvenaGallery
{
public:
    // The gallery row by key; an unknown key raises EGalleryError.
    ZOrvenaGallery(ZDataBase &database, const QString &galleryKey);
    ~ZOrvenaGallery();

    bool CopyResources = false;
    bool ForcePictures = false;
    bool ForceThumbnails = false;
    bool DontSaveXmlFiles = false;

    // The whole run with its own progress window, owned by owner, while the program's other
    // windows are disabled; returns when the user has closed the window.
    void Generate(QWidget *owner);
    // The run's work without a window; an error or a cancel raises EGalleryError. Returns the
    // seconds it took.
    double Run(ZGalleryProgress &progress);

    // How many pictures were decoded and rendered in the last run.
    int RenderedPictures() const { return FRendered; }
    // The workers that render pictures ahead of the one being written: one per processor the
    // process may use, at most eight.
    static int RenderWorkers();

    // ---- page documents (public for their tests) ----

    struct PictureEntry
    {
        std::unique_ptr<ZBild> Picture;
        int ThumbWidth = 0;
        int ThumbHeight = 0;
        int ImageWidth = 0;
        int ImageHeight = 0;
    };

    // Reads the gallery's object tree; Run does it itself.
    void LoadTree();
    const ZGalleryObject *ObjectByKey(const QString &key) const;
    // The object's page extension, read once per tree; one that is no clean path segment raises
    // EDatabaseError.
    QString ExtensionOf(const ZGalleryObject &object) const;
    // Where the object's pages are written: the output folder for the base object and for
    // top-level objects, below it by the directories of gallery pages and folders.
    QString OutputFolderOf(const ZGalleryObject &object) const;

    ZXmlDocumentPtr NewPageDocument(const QString &pageFolder);
    void AddPageNavigation(ZXmlDocument document, const ZGalleryObject &object, int page, int pageCount);
    void AddMenu(const ZGalleryObject &object, ZXmlNode menu);
    // The "images" element of an index page with its count.
    ZXmlNode AddIndexImages(ZXmlDocument document, int count);
    void AddIndexItem(ZXmlNode images, const ZGalleryObject &object, const QString &pageFolder, int position,
                      PictureEntry &entry);
    void AddFillers(ZXmlNode images, int count);
    // The image page's document of the picture at position (from 1) of the list.
    ZXmlDocumentPtr NewImagePageDocument(const ZGalleryObject &object, const QString &pageFolder,
                                         const std::vector<PictureEntry *> &pictures, int position, int pageCount);

    // The stylesheet document with the object's variables and included templates.
    ZXmlDocumentPtr LoadStylesheet(const ZGalleryObject &object, const QString &xslFile);
    // Transforms into the page file and, when wanted, saves the document as the XML file.
    void TransformAndSave(const ZGalleryObject &object, ZXmlDocument document, const QString &xslName,
                          const QString &pageFile, const QString &xmlFile, bool saveXml);

private:
    void Log(const QString &text);
    void Log(int number, const QVariantList &args = {});
    void CheckCancel();
    void MakeFolder(const QString &folder, int textNumber);
    void PrepareFolders();
    void CollectPictures();
    void RenderPicture(PictureEntry &entry, const QString &thumbFile, const QString &imageFile);
    // A picture's rendering in two halves, so that the pixel work of the next pictures runs on
    // worker threads while the pictures before them are finished in order. Begun ahead, the
    // work starts at once when the original is at hand without asking for its medium; else, and
    // when not ahead, it is done when finished. Finishing logs the picture and writes its files.
    struct RenderJob;
    struct RenderJobFree
    {
        void operator()(RenderJob *job) const;
    };
    using RenderJobPtr = std::unique_ptr<RenderJob, RenderJobFree>;
    RenderJobPtr BeginRender(PictureEntry &entry, const QString &thumbFile, const QString &imageFile, bool ahead);
    void FinishRender(RenderJob &job);
    void BuildObject(const ZGalleryObject &object, const QString &folder);
    void BuildChildren(const ZGalleryObject &object, const QString &folder);
    void BuildGalleryPage(const ZGalleryObject &object, const QString &folder);
    void CopyPicture(const ZGalleryObject &object, const QString &folder);
    void CopyResource(const ZGalleryObject &object, const QString &folder);
    void CopyHtmlPage(const ZGalleryObject &object, const QString &folder);
    void BuildXslPage(const ZGalleryObject &object, const QString &folder);
    void BuildFolder(const ZGalleryObject &object, const QString &folder);
    QString SourceOf(const ZGalleryObject &object) const;
    // What the run builds into the output folder: the base object, else every top-level object.
    QStringList RootKeys() const;
    // The file name of an HTML or XSL page without its extension.
    QString FileNameOf(const ZGalleryObject &object) const;
    // Every name of the objects the run builds that goes into a path (folders, file names,
    // extensions, stylesheets, resources) is one clean segment, checked before anything is
    // written: a refused name leaves the output folder as it was. A name that is none raises
    // EDatabaseError with its text.
    void CheckNames() const;
    void CopyInto(const QString &source, const QString &target);

    const ZGalleryObject *ParentOf(const ZGalleryObject &object) const;
    const ZGalleryObject &TopmostOf(const ZGalleryObject &object) const;
    void AddMenuItems(const ZGalleryObject &page, const ZGalleryObject &parent, int level, ZXmlNode menu,
                      const QSet<QString> &branch);
    // The picture's "data", written once per run and copied from then on; while a loan is open
    // the written element itself is lent to the document being built (a second use copies it).
    void AddPictureData(ZXmlNode parent, ZBild &picture);
    // The document that holds the picture's written "data" as its root (none while lent).
    ZXmlDocument PictureDataOf(ZBild &picture);
    ZXsltStylesheet CompiledStylesheet(const ZGalleryObject &object, const QString &xslFile);
    // The stylesheet file of a name in the gallery's source folder.
    QString StylesheetFileOf(const QString &xslName) const;
    // Whether the stylesheet is compiled already and leaves the documents it reads unchanged, so
    // they may hold lent picture data.
    bool LeavesItsInputAsItIs(const ZGalleryObject &object, const QString &xslName) const;
    // Lends picture data to one document while it lives: every node lent goes back to its holder
    // when the loan ends, before the document is freed. Declared after the document it serves.
    class PictureDataLoan
    {
    public:
        explicit PictureDataLoan(ZOrvenaGallery &gallery);
        ~PictureDataLoan();
        PictureDataLoan(const PictureDataLoan &) = delete;
        PictureDataLoan &operator=(const PictureDataLoan &) = delete;

    private:
        friend class ZOrvenaGallery;
        ZOrvenaGallery &FGallery;
        std::vector<std::pair<ZXmlNode, ZXmlDocument>> FLent; // node, its holder
    };

    ZDataBase &FDataBase;
    std::unique_ptr<ZGallery> FGallery;
    ZGalleryProgress *FProgress = nullptr;
    QString FOutputFolder;
    QString FResFolder;
    QString FImagesFolder;
    QString FThumbsFolder;
    QString FStyleSheetTarget;
    bool FImagesInFolders = false;
    std::map<QString, PictureEntry> FEntries; // shared store, by picture key
    std::unique_ptr<ZResultSet> FObjectRows;
    std::map<QString, ZGalleryObject *> FObjects;
    QHash<QString, QStringList> FChildren; // parent key ("-": top level) -> keys by position
    std::map<QString, ZXsltStylesheetPtr> FStylesheets; // by object key and stylesheet file
    std::map<QString, ZXmlDocumentPtr> FMenus;          // by object key
    std::map<QString, ZXmlDocumentPtr> FPictureData;    // by picture key
    PictureDataLoan *FLoan = nullptr;
    std::map<QString, QString> FExtensions;             // by object key
    int FRendered = 0;
};
