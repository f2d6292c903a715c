/*
 * Turns a text, or the number of a language text, into a box of fixed kind and buttons shown
 * through Prompter(). The variants that take a number look the text up, or format it with
 * arguments, and pass it to the plain-text function where one exists, so kind and buttons are set
 * in one place. Texts from a library run through ShowWithDetail, which chooses between a single
 * text and a text with detail. Only the Ask functions hand back the button pressed.
 */
#include "MessageBoxes.h"

#include "Language.h"

ZModalResult AskYesNo(const QString &text)
{
    return Prompter().message(ZMessageKind::Confirmation, text, mbYes | mbNo);
}

ZModalResult AskYesNoLang(int textNumber)
{
    return AskYesNo(GetLangText(textNumber));
}

ZModalResult AskYesNoLangFmt(int textNumber, const QVariantList &args)
{
    return AskYesNo(FormatLangText(textNumber, args));
}

ZModalResult AskYesNoCancel(const QString &text)
{
    return Prompter().message(ZMessageKind::Confirmation, text, mbYes | mbNo | mbCancel);
}

ZModalResult AskYesNoCancelLang(int textNumber)
{
    return AskYesNoCancel(GetLangText(textNumber));
}

ZModalResult AskOkCancelLang(int textNumber)
{
    return Prompter().message(ZMessageKind::Confirmation, GetLangText(textNumber), mbOK | mbCancel);
}

void ShowErrorMessage(const QString &text)
{
    Prompter().message(ZMessageKind::Error, text, mbOK);
}

void ShowLangError(int textNumber)
{
    ShowErrorMessage(GetLangText(textNumber));
}

void ShowLangErrorFmt(int textNumber, const QVariantList &args)
{
    ShowErrorMessage(FormatLangText(textNumber, args));
}

namespace {
constexpr int kLibraryDetailText = 9250;

void ShowWithDetail(ZMessageKind kind, const QString &what, const QString &detail, int buttons)
{
    // Trimming comes before the test, so a detail of only blanks or line ends counts as empty and
    // the box shows what alone; " disk full\n" goes on as "disk full".
    const QString trimmed = detail.trimmed();
    if (trimmed.isEmpty()) {
        Prompter().message(kind, what, buttons);
        return;
    }
    // Without its texts the box still says something: the library's own words.
    QString shown = FormatLangText(kLibraryDetailText, {trimmed});
    if (shown.isEmpty())
        shown = trimmed;
    // An empty what would leave the box without a main text, so the detail moves up into its
    // place.
    if (what.isEmpty())
        Prompter().message(kind, shown, buttons);
    else
        Prompter().messageWithDetail(kind, what, shown, buttons);
}
} // namespace

void ShowLibraryError(const QString &what, const QString &detail)
{
    ShowWithDetail(ZMessageKind::Error, what, detail, mbOK);
}

void ShowLangLibraryError(int textNumber, const QString &detail)
{
    ShowLibraryError(GetLangText(textNumber), detail);
}

void ShowLangLibraryErrorFmt(int textNumber, const QVariantList &args, const QString &detail)
{
    ShowLibraryError(FormatLangText(textNumber, args), detail);
}

void ShowLibraryFatal(const QString &what, const QString &detail)
{
    ShowWithDetail(ZMessageKind::SevereError, what, detail, mbCancel);
}

void ShowLangLibraryFatal(int textNumber, const QString &detail)
{
    ShowLibraryFatal(GetLangText(textNumber), detail);
}

void ShowLangLibraryInfo(int textNumber, const QString &detail)
{
    ShowWithDetail(ZMessageKind::Information, GetLangText(textNumber), detail, mbOK);
}

QString ErrorDetail(const std::exception &error)
{
    // Bytes that are not valid UTF-8 become replacement characters; the conversion itself does not
    // fail.
    return QString::fromUtf8(error.what());
}

void ShowFatalMessage(const QString &text)
{
    Prompter().message(ZMessageKind::SevereError, text, mbCancel);
}

void ShowLangFatal(int textNumber)
{
    ShowFatalMessage(GetLangText(textNumber));
}

void ShowLangFatalFmt(int textNumber, const QVariantList &args)
{
    ShowFatalMessage(FormatLangText(textNumber, args));
}

void ShowInfoMessage(const QString &text)
{
    Prompter().message(ZMessageKind::Information, text, mbOK);
}

void ShowInfo(const QString &text)
{
    ShowInfoMessage(text);
}

void ShowLangInfo(int textNumber)
{
    ShowInfoMessage(GetLangText(textNumber));
}

void ShowLangInfoFmt(int textNumber, const QVariantList &args)
{
    ShowInfoMessage(FormatLangText(textNumber, args));
}

void ShowWarningMessage(const QString &text)
{
    Prompter().message(ZMessageKind::Warning, text, mbOK);
}

void ShowLangWarning(int textNumber)
{
    ShowWarningMessage(GetLangText(textNumber));
}

void ShowWarningCancel(const QString &text)
{
    Prompter().message(ZMessageKind::Warning, text, mbCancel);
}

void ShowLangWarningCancel(int textNumber)
{
    ShowWarningCancel(GetLangText(textNumber));
}

// The base class keeps the message as UTF-8, the encoding ErrorDetail reads back, while m_id keeps
// the bare id. For the id "4F" what() is "#INTERNAL ERROR\n4F" and id() is "4F".
EInternalError::EInternalError(const QString &id)
    : std::runtime_error(("#INTERNAL ERROR\n" + id).toStdString()), m_id(id)
{
}

// The box comes first, then the throw, so code after a call is not reached and callers need no
// return value there. Cleanup in the caller has to rest on destructors, as the stack unwinds from
// here.
void ShowInternalError(const char *id)
{
    const QString text = QString::fromLatin1(id);
    Prompter().internalError(text);
    throw EInternalError(text);
}
