#pragma once
// A catalogued picture's files as the picture commands and the viewer both use them: which file
// is its original, and deleting the picture with or without its file.
#include <QString>

#include <memory>
#include <vector>

class TDlgBrowser;
class ZBild;

// True when the picture names a file of its own on a volume, beside its stored copy.
bool HasOwnFile(const ZBild &picture);

// The original of a picture: the stored copy while the picture has no file of its own, else
// the full path of its external file.
QString PictureOriginalFile(const ZBild &picture);

// The catalogued pictures whose own file is the file: named by the whole path, or through
// their film's volume.
std::vector<std::shared_ptr<ZBild>> PicturesOfFile(const QString &file);

// The file was changed in place (a lossless turn) and stays the same picture: each picture of
// it reads it again into its record and its preview and thumbnail, under its edit lock and
// keeping its import date, and the browser's rows and the thumbnail cache follow. A locked
// or unreadable picture has been told of and keeps its old store files.
void ReloadPicturesOfFile(const QString &file, TDlgBrowser *browser);

// Deletes the picture in a transaction of its own under its delete lock and takes it out of the
// browser; with deleteFiles its external file goes to the trash afterwards, unless another
// picture still names that file: a file inside the picture's volume folder (links and ".."
// followed), a linked picture's file (no volume) only when the user says so, nothing else. Locked: the lock box was shown and nothing changed;
// TrashFailed: the row is gone and the warning was shown.
enum class ZPictureDeletion { Locked, Deleted, TrashFailed };
ZPictureDeletion DeletePicture(ZBild &picture, bool deleteFiles, TDlgBrowser *browser);
