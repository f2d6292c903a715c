#pragma once
// The conversion of old user data into attributes: every user-data definition becomes an
// attribute, the attributes of an object type are gathered in a new group offered for that
// type, every non-empty user value becomes an attribute value, and the definitions go. The user
// columns themselves and their values stay in the tables. No window: the dialog and the tests
// follow it through ZUserDataConvertFeedback.
#include <QString>

class ZDataBase;

class ZUserDataConvertFeedback
{
public:
    virtual ~ZUserDataConvertFeedback() = default;
    virtual void Log(const QString &line) = 0;
    // The object types to convert; then one step per type.
    virtual void ObjectTypesFound(int count) = 0;
    virtual void ObjectTypeStep() = 0;
    // The values of a type to look at grow the total; one step per value.
    virtual void ValuesFound(int count) = 0;
    virtual void ValueStep() = 0;
};

// Each object type is converted in a transaction of its own, its definitions deleted in it: a
// type that fails leaves nothing behind, and a run after an error converts only what is left.
// A type code without a table is skipped with a line in the log. A database error or a data type
// outside 0 to 3 ends the run and raises; what earlier types converted stays.
void ConvertUserData(ZDataBase &database, ZUserDataConvertFeedback &feedback);
