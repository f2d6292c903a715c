#pragma once
// The browser's file list: the files of one folder with optional EXIF columns. The EXIF values
// of a row are read when a view first asks for them, so a folder of thousands of pictures opens
// at once and only the rows scrolled into view cost a read.
#include <QAbstractTableModel>
#include <QDateTime>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <optional>

class ZDataBase;

// The per-file values of the EXIF columns.
struct ZListViewExData
{
    QString DateText;
    // Orders column 4; none sorts after every date.
    std::optional<QDateTime> DateKey;
    QString FocalLengthText;
    int32_t FocalLengthKey = -1;
    QString ApertureText;
    int32_t ApertureKey = -2147483647;
    QString ExposureText;
    int32_t ExposureKey = -2147483647;
    QString DimensionText;
    int32_t Width = 0;
    int32_t Height = 0;
};

// Fills the record from the file when the picture library recognises its content; else leaves
// it at its initial values.
void FillListViewExData(const QString &fileName, ZListViewExData &data);

// One listed file.
struct ZFileListEntry
{
    QString Path; // full path
    QString Name;
    qint64 Size = 0;
    QDateTime Modified;
};

// Which files of a folder are listed.
struct ZFileListFilter
{
    // 0: what the picture library recognises by name; 1: every file; else by Mask.
    int FilterIndex = 0;
    // "*.jpg;*.jpeg;" (each mask ends in ";").
    QString Mask;
    // Hides files whose CRC-32 over the first CrcKiB KiB is a picture's "crc32" in the database.
    bool FilterDuplicates = false;
    int CrcKiB = 64;
};

// The files of the folder (no folders, no links to folders), by name.
QVector<ZFileListEntry> ListFolderFiles(const QString &folder, const ZFileListFilter &filter, ZDataBase *database);

class ZFileListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { ColName, ColSize, ColDimension, ColModified, ColDate, ColFocalLength, ColAperture, ColExposure, ColumnCount };

    explicit ZFileListModel(QObject *parent = nullptr);

    void SetEntries(QVector<ZFileListEntry> entries);
    void Clear();
    // Without EXIF the EXIF columns stay empty and nothing is read.
    void SetShowExif(bool show);
    bool ShowExif() const { return FShowExif; }

    int Count() const { return static_cast<int>(FRows.size()); }
    const ZFileListEntry &Entry(int row) const { return FRows[row].File; }
    // The first row of the path (exact comparison); -1 when none.
    int RowOfPath(const QString &path) const;
    void RemoveRow(int row);
    // Takes the file's size and time again, and reads its EXIF values and thumbnail again when
    // next shown.
    void ForgetExif(int row);
    // Above 0: column 0 shows each file as a thumbnail of at most this size, read when a view
    // first asks for it (a file the picture library cannot read shows the system's icon).
    void SetThumbnailSize(int size);
    int ThumbnailSize() const { return FThumbSize; }
    // Whether the row's thumbnail has been read (for tests).
    bool ThumbnailRead(int row) const { return FRows[row].Thumb.has_value(); }
    // Read on demand; the initial values without EXIF.
    const ZListViewExData &ExData(int row) const;
    // Whether the row's EXIF values have been read (for tests and the benchmark).
    bool ExDataRead(int row) const { return FRows[row].Ex.has_value(); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role) override;
    // Column 4 by date key, entries without a date last; 2, 5, 6 and 7 compare equal (the
    // order stays); name, size and modified by their values.
    void sort(int column, Qt::SortOrder order) override;

private:
    struct Row
    {
        ZFileListEntry File;
        mutable std::optional<ZListViewExData> Ex;
        mutable std::optional<QPixmap> Thumb;
    };
    const QPixmap &Thumbnail(int row) const;
    QVector<Row> FRows;
    bool FShowExif = false;
    int FThumbSize = 0;
    QStringList FTitles;
};
