#pragma once
// The parameter dialogs of the explorer's searches belong to the search subsystem, which sits
// beside this one: the program installs its dialogs here at start, tests install scripted ones.
// Without any, a search that needs to ask ends as if the user had cancelled, and a user query
// runs only when it has no placeholders to fill.
#include <QDate>
#include <QString>
#include <QStringList>

class ZCoordField;

class ZSearchDialogs
{
public:
    virtual ~ZSearchDialogs() = default;
    // True on OK; the term and both flags are what the user left in the dialog.
    virtual bool AskFullTextSearch(QString &term, bool &wholeWords, bool &allWords) = 0;
    // True on OK; both days are whole days.
    virtual bool AskImportDateRange(QDate &from, QDate &to) = 0;
    // True on OK; the radius in whole metres.
    virtual bool AskSearchRadius(int &radius, const ZCoordField &latitude, const ZCoordField &longitude) = 0;
    // True when the statement may run; its placeholders are then filled in.
    virtual bool AskSQLParameters(QStringList &lines, const QString &captionSuffix) = 0;
};

// Not owned; nullptr removes them.
void SetSearchDialogs(ZSearchDialogs *dialogs);
ZSearchDialogs *SearchDialogs();
