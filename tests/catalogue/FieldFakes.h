#pragma once
// Stand-ins for the record and the table a field talks to, so the field kinds are tested
// without a database.
#include "fields/Fields.h"

#include <QLocale>
#include <QMap>
#include <memory>

// A record that counts how often its fields marked it modified.
class ZFakeRecord : public ZFieldOwner
{
public:
    ZFieldList Fields;
    bool Modified = false;
    int ModifiedCalls = 0;

    void SetModified(bool flag) override
    {
        Modified = flag;
        ++ModifiedCalls;
    }
    const ZFieldList &GetFields() const override { return Fields; }
    // The position column is "iposition" on Firebird only.
    QString TranslateColumnName(uint8_t dialect, const QString &name) const override
    {
        if (name == QLatin1String("iposition") && dialect != sqlFirebird)
            return QStringLiteral("position");
        return name;
    }
    void WriteXml(ZXmlNode element, bool expandReferences) override
    {
        for (const auto &field : Fields)
            field->WriteXml(element, expandReferences);
    }

    template <class Kind, class... Args> Kind *Add(Args &&...args)
    {
        return static_cast<Kind *>(Fields.AddSorted(std::make_unique<Kind>(this, std::forward<Args>(args)...)));
    }

    // A record with a key (field 0) and a caption (field 1), as every catalogue row has.
    static std::unique_ptr<ZFakeRecord> WithKey(const QString &key, const QString &caption = QString())
    {
        auto record = std::make_unique<ZFakeRecord>();
        record->Add<ZNotNullStringField>(32, QStringLiteral("ukey"), 0u)->LoadStorageText(key);
        record->Add<ZStringField>(50, QStringLiteral("caption"), 1u)->LoadStorageText(caption);
        return record;
    }
};

// A table of keyed rows that counts its look-ups.
class ZFakeTable : public ZRecordSource
{
public:
    QMap<QString, QString> Rows; // key -> caption
    int Lookups = 0;

    std::unique_ptr<ZFieldOwner> FindReferencedRecord(const QString &key) override
    {
        ++Lookups;
        if (!Rows.contains(key))
            return nullptr;
        return ZFakeRecord::WithKey(key, Rows.value(key));
    }
    std::unique_ptr<ZFieldOwner> NewPlaceholderRecord() override { return ZFakeRecord::WithKey(QStringLiteral("-")); }
};

// Sets the default locale for one test and puts the former one back.
class ZLocaleScope
{
public:
    explicit ZLocaleScope(const QLocale &locale) : FFormer(QLocale()) { QLocale::setDefault(locale); }
    ~ZLocaleScope() { QLocale::setDefault(FFormer); }
    ZLocaleScope(const ZLocaleScope &) = delete;
    ZLocaleScope &operator=(const ZLocaleScope &) = delete;

private:
    QLocale FFormer;
};

// Counts the three hooks of a field.
struct ZHookCounter
{
    int Before = 0;
    int After = 0;
    int Loaded = 0;

    void Attach(ZField &field)
    {
        field.OnBeforeChange() = [this](ZField *) { ++Before; };
        field.OnAfterChange() = [this](ZField *) { ++After; };
        field.OnAfterLoad() = [this](ZField *) { ++Loaded; };
    }
};
