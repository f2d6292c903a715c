#include <QApplication>
#include <QFileInfo>
#include <QMainWindow>

#include "GloVar.h"
#include "Prompter.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Orvena"));
    if (!QFileInfo::exists(ProgramDir + QStringLiteral("orvena.xml"))) {
        Prompter().message(ZMessageKind::SevereError, QStringLiteral("FATAL: orvena.xml not found"), mbCancel);
        return 6;
    }
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Orvena"));
    window.resize(1024, 700);
    window.show();
    return app.exec();
}
