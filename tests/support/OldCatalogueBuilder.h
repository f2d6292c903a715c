#pragma once
// Old catalogue files for tests, written as the older program generation wrote them: table
// streams of its in-memory table component in any stream version, ".bdb" containers of them and
// ".oxf" XML files. Header-only: the support folder is not compiled on its own.
#include "Cp1252.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QList>
#include <QString>
#include <QTime>
#include <QVariant>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>

// The tagged values of the framework's streaming, as its writer put them.
class ZTagWriter
{
public:
    QByteArray Bytes;

    static QByteArray LittleEndian(uint64_t value, int size)
    {
        QByteArray bytes;
        for (int i = 0; i < size; ++i)
            bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
        return bytes;
    }
    // 80-bit extended precision from a double: the 53 bits of the double, the integer bit made
    // explicit.
    static QByteArray ExtendedBytes(double value)
    {
        if (value == 0.0)
            return QByteArray(10, '\0');
        int exponent = 0;
        const double fraction = std::frexp(std::fabs(value), &exponent); // 0.5 <= fraction < 1
        const auto mantissa = static_cast<uint64_t>(std::ldexp(fraction, 64));
        const uint16_t signExponent = static_cast<uint16_t>((exponent - 1 + 16383) | (value < 0 ? 0x8000 : 0));
        return LittleEndian(mantissa, 8) + LittleEndian(signExponent, 2);
    }

    void Tag(uint8_t tag) { Bytes.append(static_cast<char>(tag)); }
    void Raw(const QByteArray &bytes) { Bytes.append(bytes); }
    // The smallest of the three integer tags, as the writer chose.
    void Integer(int32_t value)
    {
        if (value >= -128 && value <= 127) {
            Tag(2);
            Raw(LittleEndian(static_cast<uint8_t>(value), 1));
        } else if (value >= -32768 && value <= 32767) {
            Tag(3);
            Raw(LittleEndian(static_cast<uint16_t>(value), 2));
        } else {
            Tag(4);
            Raw(LittleEndian(static_cast<uint32_t>(value), 4));
        }
    }
    void Boolean(bool value) { Tag(value ? 9 : 8); }
    void Extended(double value)
    {
        Tag(5);
        Raw(ExtendedBytes(value));
    }
    void Int64(qint64 value)
    {
        Tag(19);
        Raw(LittleEndian(static_cast<uint64_t>(value), 8));
    }
    // Bytes in a short (tag 6) or long (tag 12) string.
    void String(const QByteArray &bytes)
    {
        if (bytes.size() < 256) {
            Tag(6);
            Raw(LittleEndian(static_cast<uint8_t>(bytes.size()), 1));
        } else {
            Tag(12);
            Raw(LittleEndian(static_cast<uint32_t>(bytes.size()), 4));
        }
        Raw(bytes);
    }
    void AnsiString(const QString &text) { String(StringToCp1252(text)); }
    void WideString(const QString &text)
    {
        Tag(18);
        Raw(LittleEndian(static_cast<uint32_t>(text.size()), 4));
        for (const QChar c : text)
            Raw(LittleEndian(c.unicode(), 2));
    }
    void Utf8String(const QString &text)
    {
        const QByteArray bytes = text.toUtf8();
        Tag(20);
        Raw(LittleEndian(static_cast<uint32_t>(bytes.size()), 4));
        Raw(bytes);
    }
    void ListBegin() { Tag(1); }
    void ListEnd() { Tag(0); }
};

struct ZOldField
{
    QString Name;
    QString Type; // the stored type name, "String", "Integer", ...
    int Size = 0;
};

// One table stream. Values are given per field: a null QVariant is null (a null flag from
// version 249 on, before it the type's zero value); dates as QDate, QTime or QDateTime; a
// QByteArray goes into a string as it stands, a QString as Windows-1252 (UTF-8 for WideString).
class ZTableStreamBuilder
{
public:
    explicit ZTableStreamBuilder(QList<ZOldField> fields, int version = 251) : FFields(std::move(fields)), FVersion(version)
    {
    }

    ZTableStreamBuilder &Row(const QVariantList &values, int status = 0, const QList<QVariantList> &older = {})
    {
        ZTagWriter row;
        if (FVersion >= 230) {
            row.ListBegin();
            row.Integer(status);
            WriteValues(row, values);
            for (const QVariantList &version : older) {
                row.Integer(1);
                WriteValues(row, version);
            }
            row.ListEnd();
        } else {
            WriteValues(row, values);
        }
        FRows.append(row.Bytes);
        return *this;
    }
    // A row written by the caller as it stands (with its list and status from version 230).
    ZTableStreamBuilder &RawRow(const std::function<void(ZTagWriter &)> &write)
    {
        ZTagWriter row;
        write(row);
        FRows.append(row.Bytes);
        return *this;
    }

    QByteArray Build() const
    {
        ZTagWriter out;
        out.Raw(QByteArrayLiteral("TPF0"));
        // Version 100 streams carry no version: their field list follows the signature.
        if (FVersion != 100)
            out.Integer(FVersion);
        out.ListBegin();
        for (const ZOldField &field : FFields) {
            out.AnsiString(field.Name);
            out.AnsiString(field.Type);
            out.Integer(field.Size);
            out.AnsiString(field.Name.toUpper()); // display label
            out.AnsiString(QString());            // edit mask
            out.Integer(10);
            out.Boolean(false);
            out.Boolean(false);
            if (FVersion >= 250)
                out.AnsiString(QStringLiteral("Data"));
            if (FVersion > 250)
                out.AnsiString(QString());
        }
        out.ListEnd();
        if (FVersion >= 200) {
            out.ListBegin();
            out.AnsiString(QStringLiteral("idx_primary"));
            out.AnsiString(FFields.isEmpty() ? QString() : FFields.first().Name);
            out.AnsiString(QStringLiteral("primary"));
            for (int i = 0; i < 4; ++i)
                out.Boolean(i == 3);
            out.ListEnd();
        }
        out.ListBegin();
        for (const QByteArray &row : FRows)
            out.Raw(row);
        out.ListEnd();
        return out.Bytes;
    }

    // Days since 30 December 1899 with the time of day as fraction.
    static double DaysOf(const QVariant &value)
    {
        static const QDate dayZero(1899, 12, 30);
        switch (value.typeId()) {
        case QMetaType::QDate: return static_cast<double>(dayZero.daysTo(value.toDate()));
        case QMetaType::QTime: return value.toTime().msecsSinceStartOfDay() / 86400000.0;
        case QMetaType::QDateTime: {
            const QDateTime stamp = value.toDateTime();
            return static_cast<double>(dayZero.daysTo(stamp.date())) + stamp.time().msecsSinceStartOfDay() / 86400000.0;
        }
        default: return value.toDouble();
        }
    }

private:
    void WriteValues(ZTagWriter &out, const QVariantList &values) const
    {
        for (int i = 0; i < FFields.size(); ++i) {
            const QVariant value = i < values.size() ? values[i] : QVariant();
            const QString &type = FFields[i].Type;
            if (FVersion >= 249) {
                out.Boolean(value.isNull());
                if (value.isNull())
                    continue;
            }
            if (type == QLatin1String("SmallInt") || type == QLatin1String("Integer") || type == QLatin1String("Word") ||
                type == QLatin1String("AutoInc")) {
                out.Integer(value.toInt());
            } else if (type == QLatin1String("Boolean")) {
                out.Boolean(value.toBool());
            } else if (type == QLatin1String("LargeInt") && value.typeId() == QMetaType::LongLong) {
                out.Int64(value.toLongLong());
            } else if (type == QLatin1String("Float") || type == QLatin1String("LargeInt") ||
                       type == QLatin1String("Currency") || type == QLatin1String("BCD")) {
                out.Extended(value.toDouble());
            } else if (type == QLatin1String("Date") || type == QLatin1String("Time") || type == QLatin1String("DateTime")) {
                out.Extended(value.isNull() ? 0.0 : DaysOf(value));
            } else if (type == QLatin1String("WideString")) {
                out.String(value.toString().toUtf8());
            } else if (value.typeId() == QMetaType::QByteArray) {
                out.String(value.toByteArray());
            } else {
                out.AnsiString(value.toString());
            }
        }
    }

    QList<ZOldField> FFields;
    int FVersion;
    QList<QByteArray> FRows;
};

// A ".bdb" container: the header, then per table its type code and its stream.
class ZBdbBuilder
{
public:
    ZBdbBuilder &Table(const QByteArray &typeCode, const QByteArray &stream)
    {
        FBytes += typeCode.leftJustified(4, '\0', true) + stream;
        return *this;
    }
    QByteArray Build() const { return FBytes; }

private:
    // The two bytes behind the name are not checked.
    QByteArray FBytes = QByteArrayLiteral("ORVENA\x06\x01");
};

// An ".oxf" file: tables of items of (column, storage text) pairs.
class ZOxfBuilder
{
public:
    using Item = QList<std::pair<QString, QString>>;

    ZOxfBuilder &Table(const QString &name, const QList<Item> &items)
    {
        FTables.append({name, items, QString()});
        return *this;
    }
    // XML put between the tables as it stands (unknown elements, comments).
    ZOxfBuilder &Raw(const QString &xml)
    {
        FTables.append({QString(), {}, xml});
        return *this;
    }

    QByteArray Build() const
    {
        int total = 0;
        for (const auto &table : FTables)
            total += static_cast<int>(table.Items.size());
        QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<orvena items=\"%1\">\n").arg(total);
        for (const auto &table : FTables) {
            if (table.Name.isEmpty()) {
                xml += table.Xml + QLatin1Char('\n');
                continue;
            }
            xml += QStringLiteral("  <%1 items=\"%2\">\n").arg(table.Name).arg(table.Items.size());
            for (const Item &item : table.Items) {
                xml += QStringLiteral("    <item>\n");
                for (const auto &[column, value] : item)
                    xml += QStringLiteral("      <%1>%2</%1>\n").arg(column, value.toHtmlEscaped());
                xml += QStringLiteral("    </item>\n");
            }
            xml += QStringLiteral("  </%1>\n").arg(table.Name);
        }
        xml += QStringLiteral("</orvena>\n");
        return xml.toUtf8();
    }

private:
    struct TableData
    {
        QString Name;
        QList<Item> Items;
        QString Xml;
    };
    QList<TableData> FTables;
};

inline bool WriteOldFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
