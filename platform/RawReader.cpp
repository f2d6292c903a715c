#include "RawReader.h"

namespace {

bool g_libRawRegistered = false;

} // namespace

void RegisterLibRawReader()
{
    g_libRawRegistered = true;
}

void UnregisterLibRawReader()
{
    g_libRawRegistered = false;
}

bool LibRawReaderRegistered()
{
    return g_libRawRegistered;
}
