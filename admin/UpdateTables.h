#pragma once
// Bringing the tables of a catalogue database up to the program's schema, per backend: the
// engine behind the four table-update dialogs, which the new-database wizard, the conversion of
// old catalogue files, the version-6 upgrade and the tests run without a window.
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <cstdint>
#include <functional>

class ZBackend;

struct ZTableUpdateOptions
{
    bool SkipTables = false;  // Firebird: neither create tables nor add columns
    bool SkipIndexes = false; // Firebird: create no indexes
};

// Brings the schema of the backend's database up to the program's: creates missing tables, adds
// missing columns, widens text columns the database holds narrower than the program declares
// them, creates missing indexes, then writes the version row (customising key 30000) ONLY when
// every step succeeded; returns that result. step() is called once per table, before
// the table's statements (the progress bar). Never shows a box itself.
//
// A statement of a table step that fails is logged with its message in place of the success line
// and the run goes on; only the expected refusals of an object that exists already do not count
// as failures. Errors outside the table steps (the lists of existing tables, columns and
// indexes, the version statements) stop the run: EDatabaseError reaches the caller, and the
// version row is not written.
bool RunTableUpdate(ZBackend &backend, const ZTableUpdateOptions &options, QStringList &log,
                    const std::function<void()> &step = {});

// The version statements, with the program's version text and a new record key bound: the update
// first; the insert only when the update affected no row.
QString VersionUpdateSql();
QString VersionInsertSql();
