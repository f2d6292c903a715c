#pragma once
// The shipped German texts for tests that check messages as the user reads them.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "Language.h"
#include "LanguageSource.h"

// The language file built from the shipped source, written to path.
inline bool WriteProgramLanguageFile(const QString &path)
{
    QFile source(QStringLiteral(ORVENA_SOURCE_DIR "/resources/orvena.de.txt"));
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QByteArray lng;
    QString error;
    if (!BuildLanguageFile(source.readAll(), lng, error)) {
        ADD_FAILURE() << error.toStdString();
        return false;
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(lng) == lng.size();
}

// The shipped texts for one test.
class ZShippedTexts
{
public:
    ZShippedTexts()
    {
        const QString file = FDir.filePath(QStringLiteral("orvena.lng"));
        EXPECT_TRUE(WriteProgramLanguageFile(file));
        EXPECT_TRUE(LoadLanguageFileFrom(file));
    }
    ~ZShippedTexts() { FreeLanguageFile(); }

private:
    QTemporaryDir FDir;
};
