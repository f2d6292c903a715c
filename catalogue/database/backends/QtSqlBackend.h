#pragma once
// The backends that run on Qt SQL: MySQL and MariaDB through the QMYSQL driver, Microsoft SQL
// Server (through FreeTDS) and Oracle through QODBC. Each backend object owns one connection of
// its own, so two objects are two sessions on the server.
#include "Backend.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

// QMYSQL in utf8mb4 with the session the catalogue relies on: an update that matches a row but
// changes nothing still counts it, lock waits end after a second, strict column checks. Raises
// EDatabaseError with the server's message when the connection fails.
std::unique_ptr<ZBackend> OpenMySqlDatabase(const ZConnectParams &params);

// What the user reads when the MySQL/MariaDB server cannot be reached or refuses the connection:
// the German text for the client library's or server's error number (lost connection, server
// gone away, no connection to host and port, unknown database, access denied) with what to do,
// and the library's own text as detail; empty for every other number. Every error of the QMYSQL
// backend carries it as its message.
QString MySqlOutageText(int code, const ZConnectParams &params, const QString &detail);

// QODBC for dialect 2 (MS SQL Server) or 3 (Oracle) with params.ConnectString, an ODBC
// connection string; a User or Password in params are added to it. Raises EDatabaseError when the
// driver is missing or the connection fails; any other dialect is an internal error.
std::unique_ptr<ZBackend> OpenOdbcDatabase(uint8_t dialect, const ZConnectParams &params);

// The ADO connection string of an ".ado" (dialect 2) or ".ora" (dialect 3) connection file as an
// ODBC connection string: for SQL Server one for the FreeTDS driver, for Oracle one for the
// Oracle ODBC driver registered under the name "Oracle". Names compare case-insensitively; the
// OLE DB names that have no ODBC counterpart (Provider, Persist Security Info, ...) are dropped.
QString OdbcConnectStringFromAdo(const QString &adoConnectString, uint8_t dialect);

// What each session runs once it is connected, per dialect: the character set, lock waits, and
// read committed, the isolation the row locks and their re-reads rely on.
QStringList SessionStatements(uint8_t dialect);

// What a transaction runs around its start: Before the begin, and First as its first statement.
struct ZTransactionStatements
{
    QStringList Before;
    QStringList First;
};
ZTransactionStatements TransactionStatements(uint8_t dialect, bool readOnly);
