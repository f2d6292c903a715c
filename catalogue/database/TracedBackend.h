#pragma once
// A connection of its own that is not the catalogue's, opened by an administration run (the
// table update, the SQL export's target, the new catalogue's checks): its statements take the
// catalogue's one statement path, so the SQL monitor and the trace see them as they see the
// catalogue's.
#include "database/backends/Backend.h"

#include <QString>
#include <memory>

// Wraps the connection (owned); traceName names its statements in the trace log. The monitor
// gets the connect entry now and the disconnect entry when the wrapper goes.
std::unique_ptr<ZBackend> TraceStatements(std::unique_ptr<ZBackend> backend, const QString &traceName);

// The same over a connection that stays the caller's (the catalogue's own, handed to a run that
// takes a bare connection, such as the index statistics); no connect entries.
std::unique_ptr<ZBackend> TraceStatementsOn(ZBackend &backend, const QString &traceName);
