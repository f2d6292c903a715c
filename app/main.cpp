#include <QApplication>
#include <QFileInfo>
#include <QMainWindow>

#include "GloVar.h"
#include "Language.h"
#include "OrvenaApplication.h"
#include "Prompter.h"

int main(int argc, char **argv)
{
    OrvenaApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Orvena"));
    if (!QFileInfo::exists(ProgramDir + QStringLiteral("orvena.xml"))) {
        Prompter().message(ZMessageKind::SevereError, QStringLiteral("FATAL: orvena.xml not found"), mbCancel);
        return 6;
    }
    if (!QFileInfo::exists(ProgramDir + QStringLiteral("orvena.lng"))) {
        Prompter().message(ZMessageKind::SevereError, QStringLiteral("FATAL: orvena.lng not found"), mbCancel);
        return 7;
    }
    LoadLanguageFile();
    InitMapFileFilter();
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Orvena"));
    window.resize(1024, 700);
    window.show();
    const int result = app.exec();
    FreeLanguageFile();
    return result;
}
