#pragma once
// The dialogs of the import, editing and publishing subsystems that the picture commands and the
// viewer open, installed by the program; one left empty keeps its command disabled.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class ZBild;
class ZVolume;

using ZPictureList = std::vector<std::shared_ptr<ZBild>>;

struct ZPictureDialogs
{
    // The dialogs for the selected keys; each locks, edits and saves the pictures itself.
    std::function<bool(const QStringList &keys)> ExecutePictureProperties;
    std::function<void(const QStringList &keys)> ExecutePictureTopics;
    std::function<void(const QStringList &keys)> ExecutePictureKeywords;
    std::function<void(const QStringList &keys)> ExecutePictureLocation;
    std::function<void(const QStringList &keys)> ExecuteShootingData;
    std::function<void(const QStringList &keys)> ExecuteLabData;
    std::function<void(const QStringList &keys)> ExecuteStorageData;
    std::function<void(const QStringList &keys)> ExecuteRotatePictures;
    // kind 0 persons, 1 animals, 2 objects, 3 hardware.
    std::function<void(int kind, const QStringList &keys)> EditAssignments;
    std::function<void(const QString &typeCode, const QStringList &keys)> EditObjectAttributes;
    // For one picture; the caller holds transaction and row lock. True on OK.
    std::function<bool(ZBild &picture)> ExecuteExposureCorrection;
    std::function<bool(ZBild &picture)> ExecuteClipping;
    std::function<void(ZBild &picture)> ExecuteMakeWallpaper;
    // True when "Löschen" was pressed; deleteFiles: the pictures' external files go too.
    std::function<bool(bool &deleteFiles)> AskPictureDeletion;
    // The chosen film's key (at least minimumFree free positions), empty for none.
    std::function<QString(int minimumFree)> ExecuteChooseFilm;
    // The chosen favourite, export definition or slide tray; empty for none.
    std::function<QString()> ExecuteChooseFavourite;
    std::function<QString()> ExecuteChooseExport;
    std::function<QString()> ExecuteChooseSlideTray;
    // For a picture in several favourites: the user unticks those it stays in, the rest lose it.
    // The caller holds the transaction.
    std::function<void(ZBild &picture)> ExecuteRemoveFromFavourites;
    // The caller holds a transaction and the tray's edit lock.
    std::function<void(const QString &trayKey)> FillSlideTray;
    std::function<void(const QStringList &keys)> ExecuteLoadExternalPictures;
    // The files chosen in the import's picture open dialog, on the volume (none: any), from the
    // folder; empty when cancelled.
    std::function<QStringList(class ZVolume *volume, const QString &startFolder)> ExecuteOpenPictures;
    // Reads the file's EXIF and IPTC data into the picture (the import's ImportExifData and
    // ImportIptcData); the record is not saved.
    std::function<void(ZBild &picture, const QString &file)> ImportPictureData;
    std::function<void(const ZPictureList &pictures)> ExecuteLightTable;
    std::function<void(const ZPictureList &pictures)> ExecuteViewMap;
    std::function<void(const ZPictureList &pictures)> ExecuteDistanceTable;
    std::function<void(const ZPictureList &pictures)> ExportSelectedPictures;
    // The picture's file goes to the program the system associates with it, or to a configured
    // editor as its only argument. Without them QDesktopServices and QProcess do it.
    std::function<bool(const QString &file)> OpenWithAssociatedProgram;
    std::function<bool(const QString &program, const QStringList &arguments)> StartProgram;
};
