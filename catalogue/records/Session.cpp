// The session record and the global session.
#include "ObjectTypes.h"
#include "records/Session.h"

#include <QSysInfo>

ZSession *Session = nullptr;

namespace {

// The session whose reader the rights checks use: a second session (tests make several) takes
// the reader over, and only its holder gives it back.
const ZSession *gReaderHolder = nullptr;

} // namespace

ZSession::ZSession(const QDateTime &startTime, const QString &computerName)
    : SessionKey(NewRecordKey()), StartTime(startTime), ComputerName(computerName)
{
    gReaderHolder = this;
    SetAllRightsReader([this] { return AllRights; });
}

ZSession::~ZSession()
{
    if (gReaderHolder == this) {
        SetAllRightsReader({});
        gReaderHolder = nullptr;
    }
}

void ZSession::Reset()
{
    UserShortSign.clear();
    AllRights = true;
    DatabaseName.clear();
    ServerHost.clear();
    RoleMenuCrc.clear();
    RoleMenuFile.clear();
}

QString ZSession::MachineHostName()
{
    // Qt reads the name up to its terminating zero and gives an empty text when the system has
    // none, so no stray characters of the buffer reach the lock rows.
    return QSysInfo::machineHostName();
}
