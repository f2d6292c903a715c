/*
 * Runs the Qt application so that an exception from an event handler ends in an error box, not in
 * Qt's dispatch. It also holds the program's title, which a hook can follow, and sets up German
 * formats and Qt texts.
 */
#include "OrvenaApplication.h"

#include "MessageBoxes.h"

#include "Language.h"
#include "Prompter.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <exception>

OrvenaApplication::OrvenaApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool OrvenaApplication::notify(QObject *receiver, QEvent *event)
{
    // An exception unwinding through Qt's event dispatch leaves Qt in an undefined state or
    // ends in std::terminate; the operation it came from is abandoned here instead.
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        ShowUnhandledException(error);
    } catch (...) {
        ShowUnhandledException();
    }
    // After a failure the event is reported to Qt as not handled.
    return false;
}

void ShowUnhandledException(const std::exception &error)
{
    constexpr int kUnexpectedFailureText = 9251;
    ShowLangLibraryError(kUnexpectedFailureText, ErrorDetail(error));
}

void ShowUnhandledException()
{
    Prompter().message(ZMessageKind::Error, GetFormText(QStringLiteral("OrvenaApplication"), QStringLiteral("UnknownError")), mbOK);
}

namespace {
QString &TitleText()
{
    static QString title = QStringLiteral("Orvena");
    return title;
}

std::function<void(const QString &)> &TitleHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}
} // namespace

QString ApplicationTitle()
{
    return TitleText();
}

void SetApplicationTitle(const QString &title)
{
    TitleText() = title;
    // The hook is told of later changes only; installing one does not replay the current title.
    if (TitleHook())
        TitleHook()(title);
}

void SetApplicationTitleHook(std::function<void(const QString &)> hook)
{
    TitleHook() = std::move(hook);
}

bool UseGermanConventions()
{
    const QLocale german(QLocale::German, QLocale::Germany);
    QLocale::setDefault(german);
    // The application object owns the translator, so it must exist before this call.
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(german, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // The default locale stays German even when loading fails; only Qt's own texts remain
        // untranslated.
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
