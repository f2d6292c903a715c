#pragma once
// The camera-RAW reader of the picture library (its file type 20). At start the program puts
// LibRaw in place of the library's own RAW reader unless the command line said "-irs". The
// decoders ask here which reader serves RAW files; until the picture codecs exist nothing but
// the choice is recorded.

// LibRaw reads camera RAW files from now on.
void RegisterLibRawReader();
// Back to the library's own RAW reader.
void UnregisterLibRawReader();
bool LibRawReaderRegistered();
