#pragma once
// Volumes and storage places. A volume names a folder, a removable medium or a network share
// that holds picture files; its path may hang below the program's folder, the database's folder
// or another volume. Films are put on volumes, and the pictures of such a film keep their file
// names relative to it, so a medium may come back under another mount point. Storage locations
// and their storage places say where analog material lies.
#include "entities/Entry.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <stdexcept>

// A chain of base volumes that runs back into itself: no path can be made of it.
class EVolumeError : public std::runtime_error
{
public:
    explicit EVolumeError(const QString &message);
};

// The answers of the insert-medium dialog.
enum class ZMediumAnswer { Retry, Cancel, Ignore };

// The insert-medium dialog (TDlgAskForMedia) belongs to the editing layer. A prompter that can
// show it implements this interface too; AskForMedium finds it on the installed prompter and
// otherwise asks the same question as a plain message box of the prompter.
class ZMediumPrompter
{
public:
    virtual ~ZMediumPrompter() = default;
    // Shows the dialog modally with the file (Lbl_BildName) and the medium's name
    // (Lbl_DriveName). noAskAnymore is the check box Chk_NoAskAnymore; it keeps its state from
    // one showing to the next, as the one dialog object does.
    virtual ZMediumAnswer askForMedium(const QString &fileName, const QString &driveName, bool &noAskAnymore) = 0;
};

// The pause between two looks for the medium. The program's clock keeps events running while it
// waits; tests install one that only counts.
class ZMediumClock
{
public:
    virtual ~ZMediumClock() = default;
    virtual void Wait(int milliseconds) = 0;
};

// Not owned; nullptr restores the real clock.
void SetMediumClock(ZMediumClock *clock);
ZMediumClock &MediumClock();

class ZVolume : public ZEntry
{
public:
    static constexpr uint32_t FieldPath = 101;
    static constexpr uint32_t FieldBaseVolume = 102;
    static constexpr uint32_t FieldIsRemovable = 103;
    static constexpr uint32_t FieldDemand = 104;
    static constexpr uint32_t FieldDriveName = 105;
    static constexpr uint32_t FieldMaxSize = 107;
    static constexpr uint32_t FieldPathType = 108;
    static constexpr uint32_t FieldUncNotation = 109;
    static constexpr uint32_t FieldNoFilms = 110;
    static constexpr uint32_t FieldHidden = 111;
    static constexpr uint32_t FieldNoVolumes = 112;

    // Path types.
    static constexpr int PathAbsolute = 0;
    static constexpr int PathProgramFolder = 1;
    static constexpr int PathBaseVolume = 2;
    static constexpr int PathDatabaseFolder = 3;

    explicit ZVolume(ZRecordContext *database);

    // Set by any change of the base volume; it lives only in this object.
    bool BaseVolumeChanged() const { return FBaseVolumeChanged; }
    void SetBaseVolumeChanged(bool flag) { FBaseVolumeChanged = flag; }

    // The volume's full path through its path type and the chain of its base volumes. A chain
    // that comes back to a volume already passed raises EVolumeError.
    QString ResolveVolumePath() const;
    // The same chain as captions joined by " / ", the program and database folders by their
    // texts; the walk ends where the chain would repeat itself.
    QString GetDisplayPath() const;
    // Waits for the medium that should hold the file: true once the file exists. False at once
    // when the volume does not ask for its medium; false, with aborted set, when the user
    // cancelled. Never raises.
    bool AskForMedium(const QString &fileName, bool &aborted);
    // The sizes of the films on the volume (megabytes, as the films count them); 0 without a key.
    int64_t UsedSpace();
    bool IsFull();
    // Whether the volume is this volume's base or a base further up the chain.
    bool HasAncestor(const ZDataRecord &volume) const;

    QString GetDisplayText() const override;
    ZNodeId GetNodeId() const override;
    void PrepareExplorerMenu(ZExplorerMenu &menu) override;
    void UpdateExplorerNodes() override;
    // The films on the volume lose it (their pictures get absolute file names), then the row
    // goes. Inside the caller's transaction.
    void DeleteRecord() override;

private:
    bool FBaseVolumeChanged = false;
};

class ZLagerOrt : public ZEntry
{
public:
    explicit ZLagerOrt(ZRecordContext *database) : ZEntry(database, QStringLiteral("0700")) {}
    ZNodeId GetNodeId() const override { return niStorageLocation; }
    void PrepareExplorerMenu(ZExplorerMenu &menu) override;
    // Each storage place of the location with its own clean-up, then the row.
    void DeleteRecord() override;
};

class ZLagerPlatz : public ZEntry
{
public:
    static constexpr uint32_t FieldLagerOrt = 101;

    explicit ZLagerPlatz(ZRecordContext *database) : ZEntry(database, QStringLiteral("0701")) {}
    ZNodeId GetNodeId() const override { return niStoragePlace; }
    // Pictures, slide trays and films stored there lose location and place, then the row goes.
    void DeleteRecord() override;
};
