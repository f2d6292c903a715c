#pragma once
// What the picture store of ZDataBase (its section "picture store" in DataBase.h) shares with
// its callers: the load options of the loaders, the picture corrections (import/) that the loaders
// apply, the silent error after a failed import, and the anti-aliasing levels as filters.
//
// Layout on disk: in each of the three roots one folder per film named by the film's key in
// lower case, in it "<picture key>.pix.jpg" (stored copy), ".prv.jpg" (preview) and ".thb.jpg"
// (thumbnail), all JPEG, all lower case.
#include "imaging/Bitmap.h"
#include "imaging/Resample.h"

#include <QStringList>

#include <functional>
#include <stdexcept>

// The bits of the options of ZDataBase::LoadPicture and ZDataBase::LoadPreview.
enum ZLoadOption : int {
    loNoCorrections = 1,
    loNeutralExposure = 2, // gamma 100, brightness, colours and contrast 0
    loNoBrightness = 4,    // brightness and the three colours 0
    loNoContrast = 8,
    loNoGamma = 16,
    loNoGrayscale = 32,
};

// The exposure correction and the grey scale belong to the import layer above the catalogue,
// which installs them at start. Without them the loaders leave the pictures uncorrected.
class ZPictureCorrections
{
public:
    virtual ~ZPictureCorrections() = default;
    // Percentages, 0 = unchanged; gamma in percent, 100 = unchanged.
    virtual void ApplyExposureCorrection(ZBitmap &bitmap, int brightness, int red, int green, int blue,
                                         int contrast, int gamma) = 0;
    virtual void ConvertToGrayscale(ZBitmap &bitmap) = 0;
};

// Not owned; nullptr removes it.
void SetPictureCorrections(ZPictureCorrections *corrections);
ZPictureCorrections *PictureCorrections();

// Raised by ZDataBase::ImportPictureFile after it has shown why the file cannot be read; the
// caller skips the file. Its message is empty.
class EPictureSkipped : public std::runtime_error
{
public:
    EPictureSkipped();
};

// A file imported while its copy is still being made: the import reads File, whose bytes the
// copy will have, and calls Await before it shows anything or queues a store file. Await
// returns once the copy is in place; when the copy failed it has said so and raises (an
// EPictureSkipped), which ends the picture's import.
struct ZImportContent
{
    QString File;
    std::function<void()> Await;
};

// While one exists, ZDataBase::ImportPictureFile notes each unreadable file here instead of
// showing a box per file, so a run over many files can name them all in one summary. Nests: the
// innermost one collects.
class ZUnreadablePictures
{
public:
    ZUnreadablePictures();
    ~ZUnreadablePictures();
    ZUnreadablePictures(const ZUnreadablePictures &) = delete;
    ZUnreadablePictures &operator=(const ZUnreadablePictures &) = delete;

    const QStringList &Files() const { return FFiles; }
    void Add(const QString &file) { FFiles.append(file); }
    static ZUnreadablePictures *Current();

private:
    QStringList FFiles;
    ZUnreadablePictures *FOuter;
};

// The file ZDataBase::LoadOriginal decodes: the stored copy, the file, or (askForMedium) the
// file after the volume's medium was asked for; empty when there is none.
QString OriginalFileName(class ZDataBase &database, class ZBild &picture, bool askForMedium, bool &aborted);

// The resample filter of an anti-aliasing level: 0 none, 1 fast linear, 2 Lanczos3; any other
// level is an internal error.
ZResampleFilter AntiAliasingToFilter(int level);
