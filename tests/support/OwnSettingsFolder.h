#pragma once
// A settings folder of one test's own: window places and options that an earlier test of the
// same process saved cannot make a "the place is kept" check pass.
#include "ScopedEnv.h"

#include <QTemporaryDir>

class ZOwnSettingsFolder
{
public:
    ZOwnSettingsFolder() : FEnv("XDG_CONFIG_HOME", FFolder.path()) {}

    bool IsValid() const { return FFolder.isValid(); }

private:
    QTemporaryDir FFolder;
    ScopedEnv FEnv;
};
