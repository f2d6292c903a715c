#pragma once
// The per-database settings: the numbered rows of table customising cached for the open
// catalogue, with the two strings of 32 yes/no flags (keys 20000 and 20002) kept apart. Everyone
// reads and changes the values in memory; SaveCustomising writes the whole cache back.
#include <QString>
#include <cstdint>
#include <map>
#include <stdexcept>

class ZDataBase;
enum class ZResampleFilter : int;

// The settings table holds a key twice; the unique index on custkey keeps the program's own
// catalogues from it.
class ECustomisingError : public std::runtime_error
{
public:
    explicit ECustomisingError(const QString &message);
};

struct ZCustomData
{
    QString Type; // "I" integer value, "S" text value
    int32_t IntValue = 0;
    QString StrValue;
};

class ZCustomising
{
public:
    // The key of the row that holds the program version that last wrote the catalogue.
    static constexpr int VersionKey = 30000;

    // Loads every row, puts in the defaults of missing keys and takes the two flag strings out
    // of the list. A key stored twice raises ECustomisingError, an "I" row whose text is no
    // integer EConvertError, a failing select EDatabaseError.
    explicit ZCustomising(ZDataBase *database);
    ZCustomising(const ZCustomising &) = default;
    ZCustomising &operator=(const ZCustomising &) = default;
    ZCustomising(ZCustomising &&) = default;
    ZCustomising &operator=(ZCustomising &&) = default;

    ZDataBase *DataBase() const { return FDataBase; }

    // 0 and the empty text for a missing key; the integer of an "S" entry is 0 and the text of
    // an "I" entry is empty unless they were set.
    int32_t GetInteger(int key) const;
    QString GetString(int key) const;
    // A missing key is added as an "I" respectively "S" entry; an existing one keeps its type.
    void SetInteger(int key, int32_t value);
    void SetString(int key, const QString &text);
    bool Contains(int key) const;
    // Frees the key's entry; nothing when it is missing.
    void Remove(int key);
    // The cached keys, the flag strings not among them.
    int Count() const { return static_cast<int>(FItems.size()); }

    // Positions count from 1. A stored string shorter than the position reads "0" there and is
    // filled up with "0" when a position beyond its end is set. A position below 1 is an
    // internal error.
    bool GetBool1Flag(int position) const;
    bool GetBool2Flag(int position) const;
    void SetBool1Flag(int position, bool flag);
    void SetBool2Flag(int position, bool flag);
    const QString &Bool1() const { return FBool1; }
    const QString &Bool2() const { return FBool2; }

    // Key 30000 read as a decimal number; 0 when missing or no number.
    int64_t GetDatabaseVersion() const;
    // Key 10020 as the import engine's copy mode: 1 gives 3 (move), 2 gives 4 (relative path),
    // anything else 2 (copy).
    int32_t GetVolumeLoadMode() const;
    // Key 10020 := 1 for copy mode 3, 2 for mode 4, 0 for any other.
    void SetVolumeLoadMode(int32_t copyMode);
    // The resample filters of the previews (key 10009) and thumbnails (10010) through
    // AntiAliasingToFilter; a stored level outside 0..2 is an internal error.
    ZResampleFilter GetPreviewFilter() const;
    ZResampleFilter GetThumbnailFilter() const;

    // Stamps key 30000 with the running program's version and replaces every row of the table
    // inside a transaction, which nests in the caller's. A failure rolls back and is not shown:
    // the table keeps its old rows (and a caller's transaction is rolled back with it), and
    // error says why. True when the rows were written and the transaction, if it was the
    // outermost one, committed.
    bool SaveCustomising(QString &error);
    bool SaveCustomising();

    // Replaces every row of the table with the cache: the two flag rows, then one row per key.
    // Runs in the caller's transaction and raises what the backend raises.
    void WriteRows();

    // A record being deleted stops being the setting's value: the key is emptied when it holds
    // the value, and the rows are written in the caller's transaction. On a write error the
    // key keeps its value and the error is raised.
    void ClearIfHolds(int key, const QString &value);

private:
    ZDataBase *FDataBase;
    // By the key's decimal text, as the rows are written.
    std::map<QString, ZCustomData> FItems;
    QString FBool1;
    QString FBool2;
};
