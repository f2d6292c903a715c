#pragma once
// A browser over a real local catalogue whose pictures have real files: generated JPEGs named
// by the pictures' file name column, the three store folders, and a trash of the test's own.
#include "browser/Browser.h"
#include "browser/BrowserModel.h"
#include "BrowserTestSupport.h"
#include "window/Main.h"
#include "window/PictureActions.h"
#include "imaging/Codecs.h"

#include <QDir>
#include <QItemSelectionModel>
#include <QTemporaryDir>

class PictureCatalogueTest : public BrowserCatalogueTest
{
protected:
    static constexpr int tFilmeTable = 2;

    void SetUp() override
    {
        BrowserCatalogueTest::SetUp();
        ASSERT_TRUE(FFiles.isValid());
        FHadXdgData = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        FOldXdgData = qgetenv("XDG_DATA_HOME");
        // The trash lives in the test's folder, not in the user's.
        ASSERT_TRUE(QDir().mkpath(FFiles.filePath(QStringLiteral("xdg-data"))));
        qputenv("XDG_DATA_HOME", FFiles.filePath(QStringLiteral("xdg-data")).toLocal8Bit());
        const QString store = QFileInfo(FFile).completeBaseName() + QStringLiteral("_store");
        for (const QString &key : {InternalPictureVolumeKey, InternalPreviewVolumeKey}) {
            QString made;
            CreateInternalVolume(*FDataBase, key, store, made);
        }
        FDataBase->ReloadStoreVolumes();
        ASSERT_FALSE(FDataBase->GetPreviewsDir().isEmpty());
        FFilm = InsertFilm(1);
    }

    void TearDown() override
    {
        if (FHadXdgData)
            qputenv("XDG_DATA_HOME", FOldXdgData);
        else
            qunsetenv("XDG_DATA_HOME");
        FBrowser.reset();
        FFilm.reset();
        BrowserCatalogueTest::TearDown();
    }

    // A JPEG of one colour in the test's folder; its path.
    QString WriteJpeg(const QString &name, int width, int height, QRgb colour)
    {
        const QString path = FFiles.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        ZBitmap bitmap(width, height);
        bitmap.Fill(colour);
        SaveJpegFile(bitmap, path, 92);
        return path;
    }

    // A picture of the film whose file name column holds the path (the film has no volume, so
    // the column is the full path); no file column for an empty path.
    QString InsertFilePicture(int position, const QString &caption, const QString &path,
                              const std::function<void(ZBild &)> &fill = {})
    {
        const QString key = InsertPicture(*FFilm, position, caption);
        std::unique_ptr<ZDataRecord> record = FDataBase->GetTable(tBilder)->FindByUkey(key);
        auto &picture = dynamic_cast<ZBild &>(*record);
        if (!path.isEmpty())
            picture.FieldByID(ZBild::FieldFileName)->SetAsString(path);
        if (fill)
            fill(picture);
        // Loaded storage texts do not mark the record changed.
        picture.SetSaveAnyway(true);
        picture.UpdateRecord();
        return key;
    }

    // The browser listing every picture by film position.
    TDlgBrowser &ListAll()
    {
        FBrowser = std::make_unique<TDlgBrowser>();
        FBrowser->BeginFill();
        for (auto &picture : AllPictures())
            FBrowser->AppendPicture(std::move(picture));
        FBrowser->EndFill();
        return *FBrowser;
    }

    // Only these rows selected; the first of them focused.
    void SelectRows(std::initializer_list<int> rows)
    {
        QItemSelectionModel *selection = FBrowser->Selection();
        selection->clearSelection();
        bool first = true;
        for (int row : rows) {
            const QModelIndex index = FBrowser->Model()->index(row, 0);
            selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
            if (first)
                selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
            first = false;
        }
    }

    QStringList ListedKeys() const
    {
        QStringList keys;
        for (int row = 0; row < FBrowser->PictureCount(); ++row)
            keys.append(FBrowser->Picture(row)->Ukey());
        return keys;
    }

    std::unique_ptr<ZBild> Read(const QString &key)
    {
        std::unique_ptr<ZDataRecord> record = FDataBase->GetTable(tBilder)->FindByUkey(key);
        return std::unique_ptr<ZBild>(dynamic_cast<ZBild *>(record.release()));
    }

    QTemporaryDir FFiles;
    std::unique_ptr<ZDataRecord> FFilm;
    std::unique_ptr<TDlgBrowser> FBrowser;
    bool FHadXdgData = false;
    QByteArray FOldXdgData;
};

// The main window around the browser, with the picture commands of the dialogs given; the
// commands are taken back when the test ends.
class PictureCommandsTest : public PictureCatalogueTest
{
protected:
    TMainForm &Window(ZPictureDialogs dialogs)
    {
        FForm = std::make_unique<TMainForm>();
        FForm->SetBrowserStateSource([this] { return FBrowser->BrowserState(); });
        InstallPictureActions(*FForm, *FBrowser, std::move(dialogs));
        FForm->UpdateActions();
        return *FForm;
    }

    void TearDown() override
    {
        if (FForm && FBrowser)
            InstallPictureActions(*FForm, *FBrowser, {});
        FForm.reset();
        PictureCatalogueTest::TearDown();
    }

    std::unique_ptr<TMainForm> FForm;
};
