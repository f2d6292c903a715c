#pragma once
// SIGTERM and SIGINT, caught by the program itself: the signal only writes a byte to a pipe,
// and the handler runs later on the thread that first set one (the user-interface thread), in
// its event loop. The catch does not rest on any library's own signal thread, so a signal that
// comes early in the run is not lost. Without a handler a signal does what it did before the
// program caught it (ends the process, or goes to the action a library had set).
#include <functional>

// False when the signals could not be caught; the handler is kept all the same.
bool SetTerminationSignalHandler(std::function<void()> handler);
