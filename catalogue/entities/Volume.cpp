// Volumes (path resolution, the medium request, used space) and storage places.
#include "entities/Volume.h"

#include "GloVar.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "ObjectTypes.h"
#include "Prompter.h"
#include "WaitCursor.h"
#include "database/DataBase.h"
#include "entities/Film.h"
#include "records/ColumnTable.h"
#include "records/Query.h"
#include "records/TableNumbers.h"
#include "entities/EntrySupport.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEventLoop>
#include <QFileInfo>
#include <QSet>
#include <QThread>
#include <QTimer>

using entrysupport::CaptionOf;
using entrysupport::IsKey;

using namespace columndata;

namespace {


constexpr int kProgramFolderText = 785;
constexpr int kDatabaseFolderText = 645;
constexpr int kVolumeCycleText = 9460;
// The new-object command of a storage location's node makes a storage place in it.
constexpr int kNewStoragePlaceText = 37;
constexpr int kInsertMediumText = 9461;


// Milliseconds between finding the file missing and asking for the medium.
constexpr int kMediumPause = 1000;


class ZRealMediumClock : public ZMediumClock
{
public:
    void Wait(int milliseconds) override
    {
        // The user may switch windows or close a message while the medium is awaited.
        if (QCoreApplication::instance()) {
            // The local loop keeps handling events until the timer quits it, so other slots of the
            // program can run before Wait returns.
            QEventLoop loop;
            QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
            loop.exec();
        } else {
            // Without an application object there are no events to serve, so the thread just
            // sleeps.
            QThread::msleep(static_cast<unsigned long>(milliseconds));
        }
    }
};

// Hands out the pointer by reference so that SetMediumClock can replace it; null stands for the
// real clock.
ZMediumClock *&InstalledClock()
{
    static ZMediumClock *clock = nullptr;
    return clock;
}




// The folder part of the database's file name with its separator.
QString DatabaseFolder(const ZDataRecord &record)
{
    const auto *database = dynamic_cast<const ZDataBase *>(record.DataBase());
    if (!database)
        return QString();
    const QString &fileName = database->DatabaseFileName();
    // "D:/bilder/kat.db" has its last slash at 9, so the first 10 characters, "D:/bilder/", are
    // kept. Without a slash lastIndexOf gives -1, and the folder is empty.
    return fileName.left(fileName.lastIndexOf(QLatin1Char('/')) + 1);
}

// The volume's own path with the folder its path type puts in front.
QString PrefixedPath(const ZDataRecord &volume)
{
    // Only the volume's own prefix is added; following base volumes is left to ResolveVolumePath.
    // The parts are joined as they are, so a separator has to be in the stored path.
    // PrefixedCaption makes the same choice for the display and must stay in step.
    switch (IntegerOf(volume, ZVolume::FieldPathType)) {
    case ZVolume::PathProgramFolder: return ProgramDir + TextOf(volume, ZVolume::FieldPath);
    case ZVolume::PathDatabaseFolder: return DatabaseFolder(volume) + TextOf(volume, ZVolume::FieldPath);
    default: return TextOf(volume, ZVolume::FieldPath);
    }
}

QString PrefixedCaption(const ZDataRecord &volume)
{
    const QString caption = TextOf(volume, FieldIdCaption);
    switch (IntegerOf(volume, ZVolume::FieldPathType)) {
    case ZVolume::PathProgramFolder: return GetLangText(kProgramFolderText) + QStringLiteral(" / ") + caption;
    case ZVolume::PathDatabaseFolder: return GetLangText(kDatabaseFolderText) + QStringLiteral(" / ") + caption;
    default: return caption;
    }
}

// Null stands for a record without database, a missing table and an unknown key alike; the callers
// end their walk up the base volumes there.
std::unique_ptr<ZDataRecord> FindVolume(const ZDataRecord &record, const QString &key)
{
    ZTable *volumes = record.DataBase() ? record.DataBase()->GetTable(tVolumes) : nullptr;
    return volumes ? volumes->FindByUkey(key) : nullptr;
}

} // namespace

// The text is kept as UTF-8, so what() has to be read back as UTF-8 or umlauts break.
EVolumeError::EVolumeError(const QString &message) : std::runtime_error(message.toStdString()) {}

// The clock isn't owned: it must outlive its use here, and passing null brings the real one back.
void SetMediumClock(ZMediumClock *clock)
{
    InstalledClock() = clock;
}

ZMediumClock &MediumClock()
{
    static ZRealMediumClock real;
    return InstalledClock() ? *InstalledClock() : real;
}

// ---- ZVolume ----

ZVolume::ZVolume(ZRecordContext *database) : ZEntry(database, QStringLiteral("2100"))
{
    // Choosing a base volume also switches the path type, because ResolveVolumePath ignores the
    // base of a volume in the program or database folder. Clearing the base sets the flag too but
    // leaves the path type alone.
    FieldByID(FieldBaseVolume)->OnAfterChange() = [this](ZField *sender) {
        FBaseVolumeChanged = true;
        if (IsKey(sender->AsString()))
            FieldByID(FieldPathType)->SetAsInteger(PathBaseVolume);
    };
}

QString ZVolume::ResolveVolumePath() const
{
    const int pathType = IntegerOf(*this, FieldPathType);
    if (pathType == PathProgramFolder || pathType == PathDatabaseFolder)
        return PrefixedPath(*this);
    QString path = TextOf(*this, FieldPath);
    // The volume's own key is in the set from the start, so a volume that names itself as base is
    // caught in the first round.
    QSet<QString> passed{Ukey()};
    QString baseKey = TextOf(*this, FieldBaseVolume);
    while (IsKey(baseKey)) {
        // The volume dialog keeps a volume from becoming its own ancestor; a row changed
        // elsewhere need not, and walking such a chain would never end.
        if (passed.contains(baseKey))
            throw EVolumeError(FormatLangText(kVolumeCycleText, {TextOf(*this, FieldIdCaption)}));
        passed.insert(baseKey);
        const std::unique_ptr<ZDataRecord> base = FindVolume(*this, baseKey);
        // A base that can't be found ends the walk without an error; the result is the path put
        // together so far.
        if (!base)
            break;
        // Each base goes in front: "2020/" on "bilder/" on "D:/" grows to "bilder/2020/" and then
        // to "D:/bilder/2020/".
        path = PrefixedPath(*base) + path;
        baseKey = TextOf(*base, FieldBaseVolume);
    }
    return path;
}

QString ZVolume::GetDisplayPath() const
{
    const int pathType = IntegerOf(*this, FieldPathType);
    if (pathType == PathProgramFolder || pathType == PathDatabaseFolder)
        return PrefixedCaption(*this);
    QString text = TextOf(*this, FieldIdCaption);
    QSet<QString> passed{Ukey()};
    QString baseKey = TextOf(*this, FieldBaseVolume);
    // Unlike ResolveVolumePath this doesn't throw on a circle but stops at the first key seen
    // before, so a faulty row can still be shown.
    while (IsKey(baseKey) && !passed.contains(baseKey)) {
        passed.insert(baseKey);
        const std::unique_ptr<ZDataRecord> base = FindVolume(*this, baseKey);
        if (!base)
            break;
        text = PrefixedCaption(*base) + QStringLiteral(" / ") + text;
        baseKey = TextOf(*base, FieldBaseVolume);
    }
    return text;
}

// True means the file is there now. On false, aborted tells a cancelled load from a medium the
// user chose to ignore; it is also false when the volume doesn't ask for its medium, in which case
// the file isn't looked for.
bool ZVolume::AskForMedium(const QString &fileName, bool &aborted)
{
    aborted = false;
    if (!FieldByID(FieldDemand)->AsBoolean())
        return false;
    ZWaitCursor cursor;
    bool noAskAnymore = false;
    // Applies the wish not to be asked again, whichever way the loop ends. Without the edit right
    // it holds for this object only and isn't stored.
    auto forget = [&]() {
        if (!noAskAnymore)
            return;
        FieldByID(FieldDemand)->SetAsBoolean(false);
        if (!HasRight(QStringLiteral("2100"), kRightEdit))
            return;
        try {
            UpdateRecord();
        } catch (const std::exception &) {
            // Asking again next time is the lesser harm than failing the load.
        }
    };
    const QString driveName = TextOf(*this, FieldDriveName);
    for (;;) {
        if (QFileInfo::exists(fileName)) {
            cursor.Restore();
            forget();
            return true;
        }
        MediumClock().Wait(kMediumPause);
        ZMediumAnswer answer = ZMediumAnswer::Cancel;
        try {
            // Only a ZMediumPrompter can set noAskAnymore; with the plain message it stays false
            // and the volume keeps asking. There Yes means retry, No ignore, and anything else
            // cancel.
            if (auto *dialog = dynamic_cast<ZMediumPrompter *>(&Prompter())) {
                answer = dialog->askForMedium(fileName, driveName, noAskAnymore);
            } else {
                switch (Prompter().message(ZMessageKind::Warning, FormatLangText(kInsertMediumText, {driveName, fileName}),
                                           mbYes | mbNo | mbCancel)) {
                case mrYes: answer = ZMediumAnswer::Retry; break;
                case mrNo: answer = ZMediumAnswer::Ignore; break;
                default: answer = ZMediumAnswer::Cancel; break;
                }
            }
        } catch (const std::exception &) {
            // A dialog that fails counts as cancel; otherwise the loop could go on without anyone
            // able to end it.
            answer = ZMediumAnswer::Cancel;
        }
        if (answer == ZMediumAnswer::Retry)
            continue;
        cursor.Restore();
        forget();
        aborted = answer == ZMediumAnswer::Cancel;
        return false;
    }
}

int64_t ZVolume::UsedSpace()
{
    if (Ukey().isEmpty() || !DataBase())
        return 0;
    const uint8_t dialect = DataBase()->SqlDialect();
    if (dialect > sqlOracle)
        ShowInternalError("3E8A1C5F0B7D42969C2E5A8D1F4B7E03");
    const QString select = QStringLiteral("select sum(%1) from filme where volume = ?")
                               .arg(ZSpezialFields::ColumnName(ZReservedColumn::Size, dialect));
    int32_t sum = 0;
    // The sum is a single row, so the callback returns false to stop after it.
    DataBase()->RunSelect(QStringLiteral("filme"), {select, {Ukey()}}, [&sum](const ZDataRow &row) {
        // A sum over no rows is null; the servers hand the sum back as an integer or a decimal.
        const QString text = row.ColumnText(0).value_or(QString()).trimmed();
        bool ok = false;
        const qlonglong whole = text.toLongLong(&ok);
        sum = static_cast<int32_t>(ok ? whole : static_cast<qlonglong>(text.toDouble()));
        return false;
    });
    return sum;
}

bool ZVolume::IsFull()
{
    const int maxSize = IntegerOf(*this, FieldMaxSize);
    // A maximum of 0 or less means no limit and saves the query. With a maximum of 700 the volume
    // is full at 700, not at 699.
    return maxSize > 0 && UsedSpace() >= maxSize;
}

// Starts from the base held in this object, saved or not, and reads the further ones from the
// table. A volume is never its own ancestor here, even when the stored bases run in a circle.
bool ZVolume::HasAncestor(const ZDataRecord &volume) const
{
    const QString wanted = volume.Ukey();
    QSet<QString> passed{Ukey()};
    QString baseKey = TextOf(*this, FieldBaseVolume);
    while (IsKey(baseKey) && !passed.contains(baseKey)) {
        if (baseKey == wanted)
            return true;
        passed.insert(baseKey);
        const std::unique_ptr<ZDataRecord> base = FindVolume(*this, baseKey);
        if (!base)
            return false;
        baseKey = TextOf(*base, FieldBaseVolume);
    }
    return false;
}

QString ZVolume::GetDisplayText() const
{
    return TextOf(*this, FieldIdCaption);
}

ZNodeId ZVolume::GetNodeId() const
{
    return niVolume;
}

void ZVolume::PrepareExplorerMenu(ZExplorerMenu &menu)
{
    ZEntry::PrepareExplorerMenu(menu);
    const auto *database = dynamic_cast<const ZDataBase *>(DataBase());
    const bool readOnly = database && database->ReadOnly();
    // IsFull comes last because it may query the films; a missing right or a read-only database
    // settles the answer before that.
    menu.SetCommandVisible(QStringLiteral("Pop_Importieren"),
                           HasRight(QStringLiteral("1000"), kRightCreate) && !readOnly && !IsFull());
    menu.SetCommandVisible(QStringLiteral("Pop_VolumeShowDir"), true);
}

void ZVolume::UpdateExplorerNodes()
{
    RebuildExplorerNodes();
}

void ZVolume::DeleteRecord()
{
    if (ZTable *films = DataBase() ? DataBase()->GetTable(tFilme) : nullptr) {
        // Each film is saved through its own UpdateRecord, so the film's rules apply, and this
        // happens before the volume's row goes.
        const std::unique_ptr<ZResultSet> rows = films->SelectWhere(QStringLiteral("volume = ?"), true, {Ukey()});
        while (rows->Next()) {
            ZDataRecord *film = rows->Current();
            film->FieldByID(ZFilm::FieldVolume)->SetAsDataRecord(nullptr);
            film->UpdateRecord();
        }
    }
    ZEntry::DeleteRecord();
}

// ---- storage places ----

void ZLagerOrt::PrepareExplorerMenu(ZExplorerMenu &menu)
{
    ZEntry::PrepareExplorerMenu(menu);
    ShowNewObjectItem(menu, QStringLiteral("0701"), kNewStoragePlaceText);
}

void ZLagerOrt::DeleteRecord()
{
    if (ZTable *places = DataBase() ? DataBase()->GetTable(tLagerplaetze) : nullptr) {
        // The places are deleted as records, not by one statement, so that
        // ZLagerPlatz::DeleteRecord can clear what refers to each of them.
        const std::unique_ptr<ZResultSet> rows = places->SelectWhere(QStringLiteral("lagerort = ?"), true, {Ukey()});
        while (rows->Next())
            rows->Current()->DeleteRecord();
    }
    ZEntry::DeleteRecord();
}

void ZLagerPlatz::DeleteRecord()
{
    const QVariantList key{Ukey()};
    // Location and place are reset together, so no row keeps the location of a place that is gone.
    // The statements work on the tables directly: no picture, magazine or film is loaded, and
    // their UpdateRecord doesn't run.
    Execute({QStringLiteral("update bilder set lagerort = '-', lagerplatz = '-' where lagerplatz = ?"), key});
    Execute({QStringLiteral("update diamagazine set lagerort = '-', lagerplatz = '-' where lagerplatz = ?"), key});
    Execute({QStringLiteral("update filme set lagerort = '-', lagerplatz = '-' where lagerplatz = ?"), key});
    ZEntry::DeleteRecord();
}
