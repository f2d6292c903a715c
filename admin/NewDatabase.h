#pragma once
// Creating a new catalogue: a local Firebird file, or a connection file for an empty database
// on a server, with the whole schema, the picture store folder and its internal volumes, the
// catalogue's default settings and, on request, a first role and administrator. No window of
// its own: the new-database wizard collects what it needs.
#include "ConnectionFile.h"

#include <QSize>
#include <QString>

class ZCustomising;
class ZDataBase;

enum class ZNewDatabaseKind { Internal, Firebird, MySql, SQL2000, Oracle };

// What the wizard's pages collected.
struct ZNewDatabaseRequest
{
    ZNewDatabaseKind Kind = ZNewDatabaseKind::Internal;
    QString Folder; // with a trailing separator
    QString Name;
    ZConnectionValues Server;
    bool UserManagement = false;
    QString ShortSign;
    QString Password;
    bool ExternalReference = true;
    int AntiAliasing = 1; // 0 none, 1 fast, 2 high quality
    QSize Screen{1280, 1024};
};

QString NewDatabaseExtension(ZNewDatabaseKind kind);
// Folder + name + the kind's extension.
QString NewDatabasePath(const ZNewDatabaseRequest &request);

// The server page's check: the connection works and the database holds no table. False after
// the error box (language text 454 for a database that is not empty).
bool CheckServerDatabaseEmpty(ZNewDatabaseKind kind, const ZConnectionValues &values);

// The settings of a new catalogue: store boxes and qualities, import switches, the box of stored
// copies from the screen, pictures kept where they are or copied, the zoom filter (0 to 2).
// Saves them; raises when they cannot be saved.
void WriteNewDatabaseSettings(ZCustomising &settings, const QSize &screen, bool externalReference, int antiAliasing);

// The EXIF tags a new catalogue keeps (table exifimport): make, model, the dates, exposure,
// aperture, ISO, focal length, flash, orientation and the picture's size.
void WriteNewDatabaseExifTags(ZDataBase &database);

// Creates the catalogue the request describes. Errors raise; the session's short sign is restored
// in every case. An existing database or connection file is never replaced: the caller has
// asked before (the local file is refused by the "Name" page).
void CreateNewDatabase(const ZNewDatabaseRequest &request);
