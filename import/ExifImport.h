#pragma once
// The EXIF and IPTC import: what the readers find in a picture's file goes into the catalogue
// (tags kept in exifdata, EXIF attributes and user fields, camera, date, focal length, aperture
// and exposure; headline, caption text, keywords and topics), each part switched by a flag of
// the database's BOOL1 string (Customising).
//
// The picture has been inserted already; the record in memory is changed and the caller writes
// it (UpdateRecord). No transaction of its own: rows inserted belong to the caller's, and a
// database error raises to it. Unreadable dates and exposures show a warning and the import goes on.
#include <QList>
#include <QString>

class ZBild;
class ZDataBase;

// Nothing unless BOOL1 3 is set and the file has EXIF data.
void ImportExifData(ZBild &picture, const QString &fileName);
// Nothing unless BOOL1 19 is set and the file has IPTC data.
void ImportIptcData(ZBild &picture, const QString &fileName);
// Both, EXIF first, from one read of the file: what the import and a re-import of one
// picture's metadata from its file run.
void ImportPictureMetadata(ZBild &picture, const QString &fileName);

// One row of the catalogue's list of kept EXIF tags (table exifimport).
struct ZExifImportTag
{
    QString Tag;
    QString Caption;
};
// Replaces the whole list by these rows, in their order, each with a new key and its texts
// trimmed, in one transaction: when a statement fails the old list stays and the error raises.
void ReplaceExifImportList(ZDataBase &database, const QList<ZExifImportTag> &tags);
