#pragma once
// The one error every picture decoder, encoder and bitmap allocation throws. Its what() is an
// English technical reason for logs and error details; callers that talk to the user catch it
// and show their own language text (the store's import shows text 69 with the file name).
#include <QString>

#include <stdexcept>

enum class ZImageErrorKind : int {
    Open = 1,        // the file could not be opened or read
    Unsupported = 2, // no registered format reads it, or a variant the codec does not handle
    Corrupt = 3,     // the data contradict themselves, end too early or fail to decode
    TooLarge = 4,    // more pixels than MaxImagePixels(), or a size no bitmap can hold
    Write = 5,       // encoding or writing the file failed
};

class EImageError : public std::runtime_error
{
public:
    EImageError(ZImageErrorKind kind, const QString &fileName, const QString &reason);

    ZImageErrorKind Kind() const { return FKind; }
    // The file the error is about; empty for pictures in memory.
    QString FileName() const { return FFileName; }
    QString Reason() const { return FReason; }

private:
    ZImageErrorKind FKind;
    QString FFileName;
    QString FReason;
};
