#pragma once
// SIGTERM, SIGINT and SIGHUP, caught by the program itself: the signal only writes a byte to a pipe,
// and the handler runs later on the thread that first set one (the user-interface thread), in
// its event loop. The catch does not rest on any library's own signal thread, so a signal that
// comes early in the run is not lost. Without a handler a signal does what it did before the
// program caught it (ends the process, or goes to the action a library had set).
#include <functional>

// False when the signals could not be caught; the handler is kept all the same.
bool SetTerminationSignalHandler(std::function<void()> handler);

// While a handler is set, puts the program's own catch back where a library replaced it with
// its own: the database client does so at its first attachment, after the handler was set, and
// its catch can lose a signal for the rest of the run. Cheap; call it after such a call.
void RetakeTerminationSignals();
