/*
 * Wraps Qt's file classes for the codecs: writing and the readability check throw EImageError,
 * while reading a file's head or size reports failure through the return value.
 */
#include "imaging/CodecSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

void WriteImageFileAtomically(const QString &fileName, const QByteArray &bytes)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EImageError(ZImageErrorKind::Write, fileName, file.errorString());
    // A short write skips commit, and the unfinished temporary file is discarded with the
    // QSaveFile, leaving the target as it was.
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw EImageError(ZImageErrorKind::Write, fileName, file.errorString());
}

QByteArray ReadFileHead(const QString &fileName, qint64 maxBytes)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.read(maxBytes);
}

void CheckReadableFile(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (!info.exists())
        throw EImageError(ZImageErrorKind::Open, fileName, QStringLiteral("the file does not exist"));
    if (!info.isFile())
        throw EImageError(ZImageErrorKind::Open, fileName, QStringLiteral("not a regular file"));
    // Opening the file tests the access rights in practice; it is closed again on return.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EImageError(ZImageErrorKind::Open, fileName, file.errorString());
}

qint64 ImageFileSize(const QString &fileName)
{
    const QFileInfo info(fileName);
    return info.isFile() ? info.size() : -1;
}
