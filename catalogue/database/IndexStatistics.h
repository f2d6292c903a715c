#pragma once
// The engines' index statistics: what the optimiser reads to choose between an index and a scan.
// Firebird computes an index's selectivity only when the index is made or when told, so indexes
// made on the empty tables of a new catalogue keep 0 ("no rows") for good, and every plan that
// should start from an assignment's index reads the whole picture table instead.
#include <cstdint>

class ZBackend;

// Recomputes the statistics of every index of the catalogue: Firebird each index the database
// lists for its own tables that have rows, in one transaction (the caller's when it holds one),
// MySQL each table of the registry (ANALYZE TABLE). The other
// dialects are left alone. Returns the number of indexes (Firebird) or tables (MySQL) done;
// an error of the engine (a user who does not own the database) raises EDatabaseError.
int RecomputeIndexStatistics(ZBackend &backend);

// Firebird: true when a table that has rows has an index whose statistics still say "empty".
// The other engines keep theirs up to date themselves: false.
bool IndexStatisticsStale(ZBackend &backend);

// Recomputes when stale; an engine that refuses is logged, never raised: the catalogue works
// as before, only slower. True when they were recomputed.
bool RefreshStaleIndexStatistics(ZBackend &backend);

// After a run that added pictures: recomputes when they are many (1,000 or more, or at least a
// quarter of the picture table); errors as RefreshStaleIndexStatistics. True when recomputed.
bool RefreshIndexStatisticsAfterAdding(ZBackend &backend, int64_t added);

// The same recompute with errors logged, for the end of a table update or a reorganisation.
bool RecomputeIndexStatisticsLogged(ZBackend &backend);
