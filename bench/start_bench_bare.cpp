// The floor of start_bench, a process of its own that links only the Firebird client:
//   start_bench_bare DATABASE
// It attaches the catalogue through the embedded engine (FIREBIRD names the engine folder), runs
// the statements the explorer's film node and the first film's listing need, fetching every row,
// and prints "done_ns=<CLOCK_MONOTONIC>", "films=<n>" and "pictures=<n>".
#include <ibase.h>

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

long long MonotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

[[noreturn]] void Fail(const ISC_STATUS *status, const char *what)
{
    char text[512];
    const ISC_STATUS *vector = status;
    std::fprintf(stderr, "%s failed:", what);
    while (fb_interpret(text, sizeof text, &vector))
        std::fprintf(stderr, " %s", text);
    std::fprintf(stderr, "\n");
    std::exit(1);
}

struct ZOutput
{
    std::vector<char> Buffer;
    std::vector<short> Indicators;
    XSQLDA *Area = nullptr;
    ~ZOutput() { std::free(Area); }
};

// Runs one select and fetches all its rows; keyColumn, when found, gets the first row's value.
int FetchAll(isc_db_handle *db, isc_tr_handle *tr, const char *sql, const std::string *parameter,
             const char *keyColumn, std::string *key)
{
    ISC_STATUS_ARRAY status;
    isc_stmt_handle statement = 0;
    if (isc_dsql_allocate_statement(status, db, &statement))
        Fail(status, "allocate");
    ZOutput out;
    out.Area = static_cast<XSQLDA *>(std::calloc(1, XSQLDA_LENGTH(1)));
    out.Area->version = SQLDA_VERSION1;
    out.Area->sqln = 1;
    if (isc_dsql_prepare(status, tr, &statement, 0, sql, SQL_DIALECT_V6, out.Area))
        Fail(status, sql);
    if (out.Area->sqld > out.Area->sqln) {
        const short columns = out.Area->sqld;
        std::free(out.Area);
        out.Area = static_cast<XSQLDA *>(std::calloc(1, XSQLDA_LENGTH(columns)));
        out.Area->version = SQLDA_VERSION1;
        out.Area->sqln = columns;
        if (isc_dsql_describe(status, &statement, SQL_DIALECT_V6, out.Area))
            Fail(status, "describe");
    }
    size_t size = 0;
    std::vector<size_t> offsets;
    for (int i = 0; i < out.Area->sqld; ++i) {
        offsets.push_back(size);
        size += (static_cast<size_t>(out.Area->sqlvar[i].sqllen) + 2 + 7) & ~size_t(7);
    }
    out.Buffer.assign(size + 8, 0);
    out.Indicators.assign(static_cast<size_t>(out.Area->sqld) + 1, 0);
    int keyIndex = -1;
    for (int i = 0; i < out.Area->sqld; ++i) {
        XSQLVAR &var = out.Area->sqlvar[i];
        var.sqldata = out.Buffer.data() + offsets[static_cast<size_t>(i)];
        var.sqlind = &out.Indicators[static_cast<size_t>(i)];
        if (keyColumn && std::strncmp(var.sqlname, keyColumn, static_cast<size_t>(var.sqlname_length)) == 0 &&
            std::strlen(keyColumn) == static_cast<size_t>(var.sqlname_length))
            keyIndex = i;
    }

    XSQLDA *in = nullptr;
    std::string value = parameter ? *parameter : std::string();
    short nullFlag = 0;
    if (parameter) {
        in = static_cast<XSQLDA *>(std::calloc(1, XSQLDA_LENGTH(1)));
        in->version = SQLDA_VERSION1;
        in->sqln = in->sqld = 1;
        in->sqlvar[0].sqltype = SQL_TEXT + 1;
        in->sqlvar[0].sqllen = static_cast<short>(value.size());
        in->sqlvar[0].sqldata = value.data();
        in->sqlvar[0].sqlind = &nullFlag;
    }
    if (isc_dsql_execute(status, tr, &statement, SQL_DIALECT_V6, in))
        Fail(status, "execute");
    std::free(in);
    int rows = 0;
    ISC_STATUS fetched;
    while ((fetched = isc_dsql_fetch(status, &statement, SQL_DIALECT_V6, out.Area)) == 0) {
        if (rows == 0 && keyIndex >= 0 && key) {
            const XSQLVAR &var = out.Area->sqlvar[keyIndex];
            if ((var.sqltype & ~1) == SQL_VARYING) {
                unsigned short length = 0;
                std::memcpy(&length, var.sqldata, sizeof length);
                key->assign(var.sqldata + 2, length);
            } else {
                key->assign(var.sqldata, static_cast<size_t>(var.sqllen));
                key->erase(key->find_last_not_of(' ') + 1);
            }
        }
        ++rows;
    }
    if (fetched != 100)
        Fail(status, "fetch");
    if (isc_dsql_free_statement(status, &statement, DSQL_drop))
        Fail(status, "free");
    return rows;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: start_bench_bare DATABASE\n");
        return 2;
    }
    ISC_STATUS_ARRAY status;
    isc_db_handle db = 0;
    // As the program attaches: user SYSDBA, text in UTF-8.
    std::string dpb(1, char(isc_dpb_version1));
    const auto add = [&dpb](char item, const std::string &value) {
        dpb += item;
        dpb += char(value.size());
        dpb += value;
    };
    add(char(isc_dpb_user_name), "SYSDBA");
    add(char(isc_dpb_lc_ctype), "UTF8");
    if (isc_attach_database(status, 0, argv[1], &db, static_cast<short>(dpb.size()), dpb.data()))
        Fail(status, "attach");
    isc_tr_handle tr = 0;
    static char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait};
    if (isc_start_transaction(status, &tr, 1, &db, static_cast<unsigned short>(sizeof tpb), tpb))
        Fail(status, "start transaction");

    FetchAll(&db, &tr, "select * from filmgroups", nullptr, nullptr, nullptr);
    const std::string ungrouped = "-";
    std::string film;
    const int films = FetchAll(&db, &tr, "select * from filme where filmgroup = ?", &ungrouped, "UKEY", &film);
    const int pictures = film.empty() ? 0 :
        FetchAll(&db, &tr, "select * from bilder where film = ? order by filmpos", &film, nullptr, nullptr);
    const long long done = MonotonicNs();

    if (isc_commit_transaction(status, &tr))
        Fail(status, "commit");
    if (isc_detach_database(status, &db))
        Fail(status, "detach");
    std::printf("done_ns=%lld\nfilms=%d\npictures=%d\n", done, films, pictures);
    return 0;
}
