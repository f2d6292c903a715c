#pragma once
// The floor of a listing as bare client-library calls: an attachment of its own to the catalogue
// file (through the engine the process already uses), the select prepared, its values bound, every
// row fetched and every column read as the records read it, typed: texts decoded from UTF-8,
// numbers as numbers, memos read from their blobs; nothing formatted as text. The attachment gets
// the page cache the program's attachment of the file gets.
#include "database/backends/FirebirdPageCache.h"

#include <ibase.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class ZBareFirebird
{
public:
    // The row being read: its columns' values, names (upper case, as the engine names them) and
    // scales (the negative power of ten a scaled integer's value stands for, 0 for the rest).
    struct ZRow
    {
        std::vector<QVariant> Values;
        std::vector<QByteArray> Names;
        std::vector<short> Scales;
        int Column(const char *name) const
        {
            for (size_t i = 0; i < Names.size(); ++i)
                if (Names[i] == name)
                    return int(i);
            return -1;
        }
    };

    explicit ZBareFirebird(const QString &file)
    {
        std::string dpb(1, char(isc_dpb_version1));
        const auto add = [&dpb](char item, const std::string &value) {
            dpb += item;
            dpb += char(value.size());
            dpb += value;
        };
        add(char(isc_dpb_user_name), "SYSDBA");
        add(char(isc_dpb_lc_ctype), "UTF8");
        const QByteArray path = file.toLocal8Bit();
        if (const int pages = EmbeddedPageCachePages(QFileInfo(file).size()); pages != kEmbeddedPageCachePages) {
            dpb += char(isc_dpb_num_buffers);
            dpb += char(4);
            for (int shift = 0; shift < 32; shift += 8)
                dpb += char((pages >> shift) & 0xff);
        }
        if (isc_attach_database(FStatus, 0, path.constData(), &FDb, short(dpb.size()), dpb.data()))
            Fail("attach");
    }
    ~ZBareFirebird()
    {
        if (FDb)
            isc_detach_database(FStatus, &FDb);
    }
    ZBareFirebird(const ZBareFirebird &) = delete;
    ZBareFirebird &operator=(const ZBareFirebird &) = delete;

    // Runs the select in a read-committed read transaction of its own and hands each row, every
    // column read, to onRow; the rows fetched.
    int Select(const QString &text, const QVariantList &values, const std::function<void(const ZRow &)> &onRow)
    {
        isc_tr_handle tr = 0;
        static char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait};
        if (isc_start_transaction(FStatus, &tr, 1, &FDb, static_cast<unsigned short>(sizeof tpb), tpb))
            Fail("start transaction");
        const int rows = Run(&tr, text.toUtf8(), values, onRow);
        if (isc_commit_transaction(FStatus, &tr))
            Fail("commit");
        return rows;
    }

private:
    [[noreturn]] void Fail(const char *what)
    {
        std::string message = what;
        char text[512];
        const ISC_STATUS *vector = FStatus;
        while (fb_interpret(text, sizeof text, &vector))
            message += std::string(" ") + text;
        throw std::runtime_error(message);
    }

    static XSQLDA *NewArea(int columns)
    {
        auto *area = static_cast<XSQLDA *>(std::calloc(1, XSQLDA_LENGTH(std::max(columns, 1))));
        area->version = SQLDA_VERSION1;
        area->sqln = short(std::max(columns, 1));
        return area;
    }

    template <class T> static T ReadAs(const char *data)
    {
        T value;
        std::memcpy(&value, data, sizeof value);
        return value;
    }

    QByteArray ReadBlob(isc_tr_handle *tr, ISC_QUAD id)
    {
        isc_blob_handle blob = 0;
        if (isc_open_blob2(FStatus, &FDb, tr, &blob, &id, 0, nullptr))
            Fail("open blob");
        QByteArray data;
        unsigned short got = 0;
        for (;;) {
            const ISC_STATUS result = isc_get_segment(FStatus, &blob, &got, sizeof FSegment, FSegment);
            if (result != 0 && FStatus[1] != isc_segment)
                break;
            data.append(FSegment, got);
        }
        if (FStatus[1] != isc_segstr_eof)
            Fail("read blob");
        isc_close_blob(FStatus, &blob);
        return data;
    }

    QVariant Read(isc_tr_handle *tr, const XSQLVAR &var)
    {
        if (*var.sqlind < 0)
            return {};
        const char *data = var.sqldata;
        switch (var.sqltype & ~1) {
        case SQL_VARYING: return QString::fromUtf8(data + 2, std::min<int>(ReadAs<unsigned short>(data), var.sqllen));
        case SQL_TEXT: return QString::fromUtf8(data, var.sqllen);
        case SQL_SHORT: return qlonglong(ReadAs<ISC_SHORT>(data));
        case SQL_LONG: return qlonglong(ReadAs<ISC_LONG>(data));
        case SQL_INT64: return qlonglong(ReadAs<ISC_INT64>(data));
        case SQL_FLOAT: return double(ReadAs<float>(data));
        case SQL_DOUBLE: return ReadAs<double>(data);
        case SQL_TYPE_DATE: return qlonglong(ReadAs<ISC_DATE>(data));
        case SQL_TYPE_TIME: return qlonglong(ReadAs<ISC_TIME>(data));
        case SQL_TIMESTAMP: return qlonglong(ReadAs<ISC_TIMESTAMP>(data).timestamp_date) * 864000000LL + ReadAs<ISC_TIMESTAMP>(data).timestamp_time;
        case SQL_BOOLEAN: return ReadAs<unsigned char>(data) != 0;
        case SQL_BLOB: {
            const QByteArray bytes = ReadBlob(tr, ReadAs<ISC_QUAD>(data));
            return var.sqlsubtype == 1 ? QVariant(QString::fromUtf8(bytes)) : QVariant(bytes);
        }
        default: throw std::runtime_error("a column of a type the bare fetch does not read");
        }
    }

    int Run(isc_tr_handle *tr, const QByteArray &sql, const QVariantList &values, const std::function<void(const ZRow &)> &onRow)
    {
        isc_stmt_handle statement = 0;
        if (isc_dsql_allocate_statement(FStatus, &FDb, &statement))
            Fail("allocate");
        std::unique_ptr<XSQLDA, decltype(&std::free)> out(NewArea(32), &std::free);
        if (isc_dsql_prepare(FStatus, tr, &statement, 0, sql.constData(), SQL_DIALECT_V6, out.get()))
            Fail(sql.constData());
        if (out->sqld > out->sqln) {
            out.reset(NewArea(out->sqld));
            if (isc_dsql_describe(FStatus, &statement, SQL_DIALECT_V6, out.get()))
                Fail("describe");
        }
        const int columns = out->sqld;
        std::vector<size_t> offsets;
        size_t size = 0;
        for (int i = 0; i < columns; ++i) {
            offsets.push_back(size);
            size += (size_t(std::max<int>(out->sqlvar[i].sqllen, 0)) + 2 + 7) & ~size_t(7);
        }
        std::vector<char> buffer(size + 8);
        std::vector<short> indicators(size_t(columns) + 1);
        ZRow row;
        row.Values.resize(size_t(columns));
        for (int i = 0; i < columns; ++i) {
            XSQLVAR &var = out->sqlvar[i];
            var.sqldata = buffer.data() + offsets[size_t(i)];
            var.sqlind = &indicators[size_t(i)];
            var.sqltype = short(var.sqltype | 1);
            row.Names.emplace_back(var.aliasname, var.aliasname_length);
            const int type = var.sqltype & ~1;
            row.Scales.push_back(type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64 ? var.sqlscale : short(0));
        }

        // Each value goes in as its own type; the engine converts it to the column's, as the
        // program's backend binds it.
        std::unique_ptr<XSQLDA, decltype(&std::free)> in(NewArea(int(values.size())), &std::free);
        in->sqld = short(values.size());
        std::vector<QByteArray> texts(size_t(values.size()));
        std::vector<int64_t> integers(size_t(values.size()));
        std::vector<double> doubles(size_t(values.size()));
        std::vector<short> inputNulls(size_t(values.size()) + 1);
        for (qsizetype i = 0; i < values.size(); ++i) {
            XSQLVAR &var = in->sqlvar[i];
            const QVariant &value = values[i];
            var.sqlind = &inputNulls[size_t(i)];
            const auto type = value.typeId();
            if (!value.isValid() || value.isNull()) {
                inputNulls[size_t(i)] = -1;
                var.sqltype = SQL_TEXT + 1;
                var.sqllen = 0;
                var.sqldata = texts[size_t(i)].data();
            } else if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt || type == QMetaType::Bool) {
                integers[size_t(i)] = value.toLongLong();
                var.sqltype = SQL_INT64 + 1;
                var.sqllen = sizeof(int64_t);
                var.sqldata = reinterpret_cast<char *>(&integers[size_t(i)]);
            } else if (type == QMetaType::Double) {
                doubles[size_t(i)] = value.toDouble();
                var.sqltype = SQL_DOUBLE + 1;
                var.sqllen = sizeof(double);
                var.sqldata = reinterpret_cast<char *>(&doubles[size_t(i)]);
            } else {
                texts[size_t(i)] = value.toString().toUtf8();
                var.sqltype = SQL_TEXT + 1;
                var.sqllen = short(texts[size_t(i)].size());
                var.sqldata = texts[size_t(i)].data();
            }
        }
        if (isc_dsql_execute(FStatus, tr, &statement, SQL_DIALECT_V6, values.isEmpty() ? nullptr : in.get()))
            Fail("execute");
        int rows = 0;
        ISC_STATUS fetched;
        while ((fetched = isc_dsql_fetch(FStatus, &statement, SQL_DIALECT_V6, out.get())) == 0) {
            for (int i = 0; i < columns; ++i)
                row.Values[size_t(i)] = Read(tr, out->sqlvar[i]);
            ++rows;
            onRow(row);
        }
        if (fetched != 100)
            Fail("fetch");
        if (isc_dsql_free_statement(FStatus, &statement, DSQL_drop))
            Fail("free");
        return rows;
    }

    ISC_STATUS_ARRAY FStatus{};
    isc_db_handle FDb = 0;
    char FSegment[16384];
};

// What a listing's floor keeps of each row to check the listing by: the key, the caption and the
// film position (kept as shared copies: the check costs the timed fetch next to nothing).
struct ZBareListing
{
    struct ZEntry
    {
        QString Key;
        QString Caption;
        qlonglong FilmPos = 0;
    };
    std::vector<ZEntry> Rows;
    double Ms = 0;
};

// The floor of a listing: the select fetched bare, each row read whole, timed.
inline ZBareListing BareListing(ZBareFirebird &bare, const QString &text, const QVariantList &values)
{
    ZBareListing listing;
    QElapsedTimer timer;
    timer.start();
    int key = -1, caption = -1, filmPos = -1;
    bare.Select(text, values, [&](const ZBareFirebird::ZRow &row) {
        if (key < 0) {
            key = row.Column("UKEY");
            caption = row.Column("CAPTION");
            filmPos = row.Column("FILMPOS");
        }
        ZBareListing::ZEntry entry;
        if (key >= 0)
            entry.Key = row.Values[size_t(key)].toString();
        if (caption >= 0)
            entry.Caption = row.Values[size_t(caption)].toString();
        if (filmPos >= 0)
            entry.FilmPos = row.Values[size_t(filmPos)].toLongLong();
        listing.Rows.push_back(std::move(entry));
    });
    listing.Ms = double(timer.nsecsElapsed()) / 1e6;
    return listing;
}

// Whether the pictures listed (count of them, picture(i) giving key, caption and film position)
// are the floor's rows: as many (at most as many where the listing may drop rows), each key among
// the floor's, and every 97th picture's caption and film position the floor's for its key. Says
// what differs on the error output.
template <class Picture>
bool SameAsBareListing(const char *what, const ZBareListing &listing, int count, bool mayDrop, Picture &&picture)
{
    if (count == 0 || (mayDrop ? count > int(listing.Rows.size()) : count != int(listing.Rows.size()))) {
        std::fprintf(stderr, "%s: the bare fetch read %d rows, the listing holds %d\n", what, int(listing.Rows.size()), count);
        return false;
    }
    QHash<QString, const ZBareListing::ZEntry *> byKey;
    for (const ZBareListing::ZEntry &entry : listing.Rows)
        byKey.insert(entry.Key.trimmed(), &entry);
    for (int i = 0; i < count; ++i) {
        QString key, caption;
        qlonglong filmPos = 0;
        picture(i, key, caption, filmPos);
        const ZBareListing::ZEntry *entry = byKey.value(key.trimmed());
        if (!entry) {
            std::fprintf(stderr, "%s: the listing holds %s, which the bare fetch did not read\n", what, qPrintable(key));
            return false;
        }
        if (i % 97 == 0 && (entry->Caption != caption || entry->FilmPos != filmPos)) {
            std::fprintf(stderr, "%s: picture %s shows \"%s\" at %lld, the bare fetch read \"%s\" at %lld\n", what, qPrintable(key),
                         qPrintable(caption), filmPos, qPrintable(entry->Caption), entry->FilmPos);
            return false;
        }
    }
    return true;
}
