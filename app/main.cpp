#include "MemoryReuse.h"
#include "OrvenaApplication.h"
#include "window/Program.h"
#include "xmlWrapper.h"

#include <exception>

int main(int argc, char **argv)
{
    ReuseFreedMemory();
    OrvenaApplication app(argc, argv);
    UseGermanConventions();
    int result = 1;
    // An exception outside any event (while starting or ending) gets the same box as one
    // inside the loop, and the program ends with 1.
    try {
        result = RunOrvena(QCoreApplication::arguments().mid(1));
    } catch (const std::exception &error) {
        ShowUnhandledException(error);
    } catch (...) {
        ShowUnhandledException();
    }
    CleanupXmlLibraries();
    return result;
}
