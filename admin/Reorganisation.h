#pragma once
// The reorganisation of chosen films without a window: old container data out into one stored
// copy per picture, previews and thumbnails made again, EXIF and IPTC read again, file sizes and
// checksums refreshed, and each film's picture count and size recounted. One transaction per
// film; the files it writes follow that film's commit.
#include <QString>
#include <QStringList>

class ZDataBase;

struct ZReorgActions
{
    bool Preview = false;
    bool Thumbs = false;
    bool Exif = false;
    bool Iptc = false;
    bool FileSize = false;
    bool Crc32 = false;
    int CrcKilobytes = 64; // setting 10012
};

// The three store folders, each with a trailing separator; the films' subfolders go below them.
struct ZReorgFolders
{
    QString Pictures;
    QString Previews;
    QString Thumbnails;
};

// The batch window as the run sees it.
class ZReorgHost
{
public:
    virtual ~ZReorgHost() = default;
    virtual void Step(const QString &filmText, const QString &pictureText) = 0;
    virtual bool CancelRequested() = 0;
    virtual void ResetCancel() = 0;
};

enum class ZReorgOutcome { Completed, Cancelled, Failed };

struct ZReorgResult
{
    ZReorgOutcome Outcome = ZReorgOutcome::Completed;
    // One line per picture the run could not bring up to date: a container locator outside the
    // container file, or store files missing with no source left to make them from.
    QStringList Unrepaired;
};

// The films by key, in list order. Errors are shown here (severe error box) and end the run:
// the film under way is rolled back, the films before it stay done. A confirmed cancel commits
// the film as far as it got.
ZReorgResult RunReorganisation(ZDataBase &database, const QStringList &filmKeys, const ZReorgActions &actions,
                               const ZReorgFolders &folders, ZReorgHost &host);
