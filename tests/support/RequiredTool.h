#pragma once
// A program the tests call (a database client, a converter) that scripts/install installs.
// Without it a developer's run skips the test; on CI (CI=true) the install step must have brought
// it, so a missing one fails the test instead of letting it pass unseen.
//
//   TEST(MyTest, Case)
//   {
//       QString isql;
//       ORVENA_REQUIRE_TOOL(isql, "isql-fb");
//       ...
//   }
#include <QStandardPaths>
#include <QString>
#include <gtest/gtest.h>

#define ORVENA_REQUIRE_TOOL(path, name)                                                            \
    do {                                                                                            \
        (path) = QStandardPaths::findExecutable(QStringLiteral(name));                              \
        if ((path).isEmpty()) {                                                                     \
            if (qEnvironmentVariable("CI") == QLatin1String("true"))                                \
                FAIL() << "CI=true but " name " is missing (scripts/install installs it)";          \
            GTEST_SKIP() << "no " name;                                                             \
        }                                                                                           \
    } while (0)
