#include "window/Program.h"

#include "masterdata/AskForMedia.h"
#include "browser/Browser.h"
#include "DlgDatabaseConvert.h"
#include "framework/Eigenschaften.h"
#include "gallery/GalerieEigenschaften.h"
#include "ExifImport.h"
#include "ExifReader.h"
#include "masterdata/HardwareEigenschaften.h"
#include "OpenDialog.h"
#include "GloVar.h"
#include "Language.h"
#include "window/Main.h"
#include "window/ImportCommands.h"
#include "window/MainCommands.h"
#include "window/MainDatabase.h"
#include "window/MainViews.h"
#include "MessageBoxes.h"
#include "OrvenaGraphics.h"
#include "PictureDataImport.h"
#include "PictureCorrections.h"
#include "RawReader.h"
#include "SqlTrace.h"
#include "system/SystemExplorer.h"
#include "explorer/SearchDialogs.h"
#include "Tools.h"
#include "records/Session.h"

#include <QApplication>
#include <QFileInfo>

#include <memory>

namespace {

// The reorganisation and the loading of external pictures read EXIF and IPTC data through it.
class ZImportLayerPictureData : public ZPictureDataImport
{
public:
    void ImportExifData(ZBild &picture, const QString &fileName) override { ::ImportExifData(picture, fileName); }
    void ImportIptcData(ZBild &picture, const QString &fileName) override { ::ImportIptcData(picture, fileName); }
    void ImportPictureData(ZBild &picture, const QString &fileName) override { ::ImportPictureMetadata(picture, fileName); }
};

// The hardware dialog takes a camera's EXIF make and model from a picture through it.
class ZImportLayerExifReader : public ZExifPictureReader
{
public:
    QString PictureFilter() override { return BuildPictureFileFilter(); }
    bool ReadExifData(const QString &fileName, QStringList &list) override { return ::ReadExifData(fileName, list); }
};

// What the property dialogs change reaches the browser and the folder panel through it.
class ZMainWindowDialogHost : public ZPropertyDialogHost
{
public:
    void ClearPictures() override
    {
        if (DlgBrowser)
            DlgBrowser->ClearPictures();
    }
    void AddVolumeMark(ZVolume &volume) override
    {
        if (DlgSystemExplorer)
            DlgSystemExplorer->AddVolumeMark(volume, true);
    }
    // The user query dialog's test run asks the placeholders as the explorer's run does.
    bool AskSQLParameters(QStringList &lines, const QString &captionSuffix) override
    {
        if (ZSearchDialogs *dialogs = SearchDialogs())
            return dialogs->AskSQLParameters(lines, captionSuffix);
        return ZPropertyDialogHost::AskSQLParameters(lines, captionSuffix);
    }
};

// The end of the run, also when the start failed half-way: the main window (its destruction
// saves position and layouts and frees the settings), then the language table, then the session.
struct RunEnd
{
    // Closes the catalogue when the window is destroyed, so it outlives the window.
    std::unique_ptr<ZMainDatabase> DatabaseController;
    // A volume asks for its missing medium with its own prompt; every other question goes to
    // the prompter that was there before.
    ZPrompter *PreviousPrompter = nullptr;
    std::unique_ptr<ZMediumDialogPrompter> MediumPrompter;

    ~RunEnd()
    {
        delete MainForm;
        SetPropertyDialogHost(nullptr);
        SetExifPictureReader(nullptr);
        if (MediumPrompter)
            SetPrompter(PreviousPrompter);
        DatabaseController.reset();
        FreeLanguageFile();
        delete Session;
        Session = nullptr;
    }
};

} // namespace

int RunOrvena(const QStringList &arguments)
{
    if (!QFileInfo::exists(ProgramDir + QStringLiteral("orvena.xml"))) {
        ShowFatalMessage(QStringLiteral("FATAL: orvena.xml not found"));
        return 6;
    }
    if (!QFileInfo::exists(ProgramDir + QStringLiteral("orvena.lng"))) {
        ShowFatalMessage(QStringLiteral("FATAL: orvena.lng not found"));
        return 7;
    }
    RunEnd end;
    LoadLanguageFile();
    InitMapFileFilter();
    ParseCommandLine(arguments);
    Session = new ZSession();
    // The catalogue asks the conversion of old files through the administration dialogs.
    InstallDatabaseConvertHandlers();
    // The store applies a picture's grey scale and exposure values through them.
    InstallPictureCorrections();
    static ZImportLayerPictureData pictureData;
    SetPictureDataImport(&pictureData);
    // The entities open their property dialogs, and the catalogue its entity editor, from here on.
    InstallPropertyDialogs();
    RegisterGalleryDialogs();
    static ZMainWindowDialogHost dialogHost;
    SetPropertyDialogHost(&dialogHost);
    static ZImportLayerExifReader exifReader;
    SetExifPictureReader(&exifReader);
    end.PreviousPrompter = &Prompter();
    end.MediumPrompter = std::make_unique<ZMediumDialogPrompter>(*end.PreviousPrompter);
    SetPrompter(end.MediumPrompter.get());
    // Photoshop files are offered and read beside the library's own formats.
    RegisterPsdFormat();
    if (ProgramParameters.SqlMonitor)
        SQLMonitor->SetActive(true);
    new TMainForm(); // becomes MainForm
    // A broken "orvena.xml" closed the window while it was being made.
    if (Closing)
        return 0;
    end.DatabaseController = std::make_unique<ZMainDatabase>(*MainForm);
    InstallMainViews(*MainForm, *end.DatabaseController);
    InstallMainCommands(*MainForm, *end.DatabaseController);
    InstallImportCommands(*MainForm);
    // Without LibRaw the program runs on without a RAW reader, and says nothing.
    if (!ProgramParameters.NoRawPlugin)
        RegisterLibRawReader();
    MainForm->show();
    return QApplication::exec();
}
