#include "OrvenaApplication.h"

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
    return false;
}

void ShowUnhandledException(const std::exception &error)
{
    Prompter().message(ZMessageKind::Error, QString::fromUtf8(error.what()), mbOK);
}

void ShowUnhandledException()
{
    Prompter().message(ZMessageKind::Error, GetFormText(QStringLiteral("OrvenaApplication"), QStringLiteral("UnknownError")), mbOK);
}

bool UseGermanConventions()
{
    const QLocale german(QLocale::German, QLocale::Germany);
    QLocale::setDefault(german);
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(german, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
