#pragma once
// The running program instance as the catalogue sees it: its session key (written into the lock
// and connection rows of server databases), since when and on which computer it runs, who is
// logged in with which rights and role menu, and which server and database it is connected to.
#include <QDateTime>
#include <QString>

class ZSession
{
public:
    // While it lives, the rights checks of ObjectTypes.h read its all-rights flag.
    explicit ZSession(const QDateTime &startTime = QDateTime::currentDateTime(),
                      const QString &computerName = MachineHostName());
    ~ZSession();
    ZSession(const ZSession &) = delete;
    ZSession &operator=(const ZSession &) = delete;

    // Fixed for the whole run, so every lock and connection row of one run carries the same key.
    const QString SessionKey;
    const QDateTime StartTime;
    const QString ComputerName;

    // Set by the login (and by the new-database wizard for its own rows), read by the stamps of
    // inserts and updates, the rights checks, the lock rows and the menu building.
    QString UserShortSign;
    bool AllRights = true;
    // Set when a server connection is opened.
    QString DatabaseName;
    QString ServerHost;
    // The role's menu file and its CRC-32 text, loaded only when the two match.
    QString RoleMenuCrc;
    QString RoleMenuFile;

    // What closing a database undoes: no user, all rights, no server, no role menu.
    void Reset();

    // The computer's host name; empty when the system gives none.
    static QString MachineHostName();
};

// The one session of the program: created by the program's start before the main window and
// freed at its end.
extern ZSession *Session;
