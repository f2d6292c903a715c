#pragma once
// The Firebird backend over the client library's DSQL calls. A local catalogue runs through the
// embedded engine inside this process; a server catalogue through the engine's network protocol.
// The client library reads its configuration once, at its first call, so the embedded engine's
// private folder has to be prepared before any database is created or opened.
#include "Backend.h"
#include "FirebirdPageCache.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

// Writes the embedded engine's private configuration into the folder (firebird.conf with the
// providers and ServerMode = SuperClassic, so several processes may share one file; a lock
// folder; intl/ with a real copy of libfbintl.so and fbintl.conf; the plugins and the message
// file of the installed engine) and points FIREBIRD and FIREBIRD_LOCK at it. A second call with
// the same folder does nothing; another folder fails once the client library was used. False
// with the reason in *error.
bool PrepareEmbeddedFirebird(const QString &folder, QString *error = nullptr);
// That configuration written into the folder, without pointing the client library at it. Two
// processes may start together: a file that holds what it should is left as it is, and every
// other one is made under a temporary name and renamed into place, so the other process reads
// the old file or the new one, never half of one (and keeps the engine library it has mapped).
bool WriteEmbeddedFirebirdFolder(const QString &folder, QString *error = nullptr);

// Creates the database with UTF8 as its default character set and returns it attached; the
// path, user and password travel in the parameter block, never in statement text. An existing
// file is an error. Raises EDatabaseError.
std::unique_ptr<ZBackend> CreateFirebirdDatabase(const ZConnectParams &params);

// Attaches with the connection character set UTF8: an empty host opens the file through the
// embedded engine, otherwise "host[/port]:path". Raises EDatabaseError.
std::unique_ptr<ZBackend> OpenFirebirdDatabase(const ZConnectParams &params);

// The parameter block an attachment (or, with create, a new database) is made with: the file name
// as UTF-8, user and connection character set UTF8; the password only towards a server. An
// embedded attachment of an existing file asks for cachePages pages of cache, or with 0 for those
// of EmbeddedPageCachePages where they differ from the configured ones.
QByteArray FirebirdConnectionDpb(const ZConnectParams &params, bool create, int cachePages = 0);

// The embedded engine's first attachment in a process pays for what every later one shares: the
// engine module, its character sets, the search for ICU (about 60 ms of a start). This attaches
// the catalogue once on a thread of its own, so that the set-up runs while the caller waits
// anyway; the next attachment made (of any database) lets it go, and the thread detaches it. A
// file that cannot be attached leaves nothing behind and reports nothing: the real open does.
// The embedded folder has to be prepared first. A second call while one runs does nothing.
void StartFirebirdWarmUp(const ZConnectParams &params);
// Waits for the warm-up's thread, which detaches what it attached. True when it had attached the
// database. Called before the program ends.
bool EndFirebirdWarmUp();

// The client library catches SIGINT and SIGTERM itself: it shuts every attachment down and lets
// the process run on without its catalogue. Once a handler is set, such a signal leaves the
// attachments alone and calls the handler instead, on the library's own thread, so the program
// can end as it does when it is closed. An empty handler gives the library its way again.
// (The library's signal thread starts with the first attachment; a signal that comes before
// that thread has run is lost inside the library. Every attachment therefore puts the program's
// own catch, TerminationSignals, back in place while it has a handler: the library then sees no
// signal, and this callback is only the fallback without one.)
// False when the library refused the callback.
bool SetFirebirdSignalHandler(std::function<void()> handler);
