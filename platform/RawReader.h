#pragma once
// The camera-RAW reader of the picture library (its file type 20). At start the program puts
// LibRaw in place of the library's own RAW reader unless the command line said "-irs". There
// is no built-in RAW reader here: without LibRaw, RAW files are of no registered format.

// LibRaw reads camera RAW files from now on: registers file type 20 (RawFileExtensions()) in
// the format registry.
void RegisterLibRawReader();
// Back to the library's own RAW reader: type 20 leaves the format registry.
void UnregisterLibRawReader();
bool LibRawReaderRegistered();

#include <QString>

// The extensions registered for RAW files, ";"-separated, without dots.
QString RawFileExtensions();
