#pragma once
// The program's standard message boxes, the are-you-sure confirmations live in
// DlgSindSieSicher.h. Every box goes through the prompter, so tests script the answers.
#include "Prompter.h"

#include <QString>
#include <QVariantList>
#include <stdexcept>

// Confirmation boxes; they return the button pressed.
ZModalResult AskYesNo(const QString &text);
ZModalResult AskYesNoLang(int textNumber);
ZModalResult AskYesNoLangFmt(int textNumber, const QVariantList &args);
ZModalResult AskYesNoCancel(const QString &text);
ZModalResult AskYesNoCancelLang(int textNumber);
ZModalResult AskOkCancelLang(int textNumber);

// Error boxes with OK.
void ShowErrorMessage(const QString &text);
void ShowLangError(int textNumber);
void ShowLangErrorFmt(int textNumber, const QVariantList &args);

// Severe errors and failures at start-up: an error box with Cancel only.
void ShowFatalMessage(const QString &text);
void ShowLangFatal(int textNumber);
void ShowLangFatalFmt(int textNumber, const QVariantList &args);

// Information boxes with OK.
void ShowInfoMessage(const QString &text);
void ShowInfo(const QString &text);
void ShowLangInfo(int textNumber);
void ShowLangInfoFmt(int textNumber, const QVariantList &args);

// Warning boxes with OK, or with Cancel only.
void ShowWarningMessage(const QString &text);
void ShowLangWarning(int textNumber);
void ShowWarningCancel(const QString &text);
void ShowLangWarningCancel(int textNumber);

// A failure a library, the file system or the database engine reported in its own words,
// mostly English: what says in German what failed and what to do, the library's text follows
// as detail (left out when empty). The one way such texts reach the user.
void ShowLibraryError(const QString &what, const QString &detail);
void ShowLangLibraryError(int textNumber, const QString &detail);
void ShowLangLibraryErrorFmt(int textNumber, const QVariantList &args, const QString &detail);
// The same as a severe error, with Cancel only.
void ShowLibraryFatal(const QString &what, const QString &detail);
void ShowLangLibraryFatal(int textNumber, const QString &detail);
// The same as information, where a stopped run is told rather than an error.
void ShowLangLibraryInfo(int textNumber, const QString &detail);
// The detail of an exception: its what() as UTF-8.
QString ErrorDetail(const std::exception &error);

// Raised after the internal-error box; what() is "#INTERNAL ERROR\n" followed by the id.
class EInternalError : public std::runtime_error
{
public:
    explicit EInternalError(const QString &id);
    const QString &id() const { return m_id; }

private:
    QString m_id;
};

// For states that cannot happen: shows the internal-error box with the call site's id
// (32 upper-case hex digits, a constant of that site) and abandons the operation.
[[noreturn]] void ShowInternalError(const char *id);
