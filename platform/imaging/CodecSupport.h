#pragma once
// Helpers the codecs share; not for callers outside platform/imaging.
#include "imaging/ImageError.h"

#include <QByteArray>
#include <QString>

// Replaces the file only when all bytes are written (QSaveFile); EImageError (Write) otherwise.
void WriteImageFileAtomically(const QString &fileName, const QByteArray &bytes);
// Up to maxBytes from the start of the file; empty when it cannot be read.
QByteArray ReadFileHead(const QString &fileName, qint64 maxBytes);
// EImageError (Open) unless the path names a readable regular file.
void CheckReadableFile(const QString &fileName);
// The size of the file in bytes, -1 when unknown.
qint64 ImageFileSize(const QString &fileName);
