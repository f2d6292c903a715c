#pragma once
// Sets an environment variable for one scope (a null value removes it) and puts the old one back.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

class ScopedEnv
{
public:
    ScopedEnv(const char *name, const QString &value)
        : FName(name), FHad(qEnvironmentVariableIsSet(name)), FOld(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, QFile::encodeName(value));
    }
    ~ScopedEnv()
    {
        if (FHad)
            qputenv(FName, FOld);
        else
            qunsetenv(FName);
    }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *FName;
    bool FHad;
    QByteArray FOld;
};
