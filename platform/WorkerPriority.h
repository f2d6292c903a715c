#pragma once
// Called first on a thread that helps the user-interface thread with one piece of work. Where
// there are fewer processors than busy threads, the user-interface thread's own share of that
// work (decoding the picture the helpers take their rows from) goes first, and the helpers
// take what processor time is left, instead of all of them sharing alike and the decode, which
// the rest waits for, being slowed down.
void LowerWorkerPriority();

// The processors this process may run on (its affinity mask, as taskset sets it), at least one:
// what helper threads are counted by, since the machine's count overcommits a pinned process.
int UsableCpuCount();
