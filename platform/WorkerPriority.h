#pragma once
// Called first on a thread that helps the user-interface thread with one piece of work. Where
// there are fewer processors than busy threads, the user-interface thread's own share of that
// work (decoding the picture the helpers take their rows from) goes first, and the helpers
// take what processor time is left, instead of all of them sharing alike and the decode, which
// the rest waits for, being slowed down.
void LowerWorkerPriority();
