#pragma once
// What the explorer's picture listing needs of the picture browser and of the filter panel. Both
// are forms of their own; the main window hands them to the explorer once they exist, and tests
// give fakes. Without a browser the listing reads nothing; without a filter panel no filter is on.
#include <QDate>
#include <QString>
#include <QStringList>

#include <memory>

class ZBild;

// The browser's fill protocol.
class ZPictureSink
{
public:
    virtual ~ZPictureSink() = default;
    virtual void ClearPictures() = 0;
    virtual void BeginFill() = 0;
    // Takes the record over; a browser that holds its maximum frees what it does not keep.
    virtual void AppendPicture(std::unique_ptr<ZBild> picture) = 0;
    virtual void EndFill() = 0;
    virtual int PictureCount() const = 0;
    // Counts the times the list was emptied: a listing that took the count at its end still
    // shows while it is unchanged.
    virtual int FillCount() const { return 0; }
    // The one picture selected; none unless exactly one is.
    virtual std::shared_ptr<ZBild> SelectedPicture() const { return nullptr; }
    // Takes the picture of the key out of the list; nothing when it is not listed.
    virtual void RemovePicture(const QString & /*key*/) {}
    // Entering the tree brings the browser back from its file-system page.
    virtual bool ShowsFileSystemPage() const { return false; }
    virtual void ShowDatabasePage() {}
};

// The state of the filter panel's quality and date filters, read for every picture listed. The
// person, object and animal filters hand their picture keys to the explorer instead.
class ZPictureFilterSource
{
public:
    virtual ~ZPictureFilterSource() = default;
    virtual bool QualityFilterActive() const = 0;
    // The keys of the checked quality levels.
    virtual QStringList CheckedQualityKeys() const = 0;
    virtual bool DateFilterActive() const = 0;
    // Both days belong to the range.
    virtual QDate DateFrom() const = 0;
    virtual QDate DateTo() const = 0;
};
