#pragma once
// The connection files of server catalogues (".fbc", ".mysql", ".ado", ".ora"): their lines and
// their writing. The readers are the database's open routines.
#include <QDateTime>
#include <QString>
#include <QStringList>

enum class ZConnectionKind { Firebird, MySql, Ado, Oracle };

struct ZConnectionValues
{
    QString Host;
    QString Database;
    QString User;
    QString Password;
    QString Connect; // the ADO connection string of the two connection-string kinds
};

// ".fbc", ".mysql", ".ado" or ".ora".
QString ConnectionFileExtension(ZConnectionKind kind);
// The kinds with host, database, user and password; the others hold one connection string.
bool HasServerFields(ZConnectionKind kind);

// The file's lines without line ends. The wizard writes English comment lines and trimmed
// values, the dialogs German comment lines and the values as entered.
QStringList ConnectionFileLines(ZConnectionKind kind, bool fromWizard, const ZConnectionValues &values,
                                const QDateTime &createdAt = QDateTime::currentDateTime());

// Writes the lines in Windows-1252 with CRLF, readable by the owner only (the file holds the
// server's credential). A password longer than the file's scrambler holds, or a file that
// cannot be written, raises std::runtime_error with the message for the user.
void WriteConnectionFile(const QString &fileName, ZConnectionKind kind, bool fromWizard,
                         const ZConnectionValues &values);
