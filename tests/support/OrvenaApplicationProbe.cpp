// Runs OrvenaApplication's event loop with slots that throw and prints what the prompter was
// asked to show, one line each, for the foundation tests (their binary has a QApplication
// of its own already). Exit code 0 when the loop ended normally.
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <stdexcept>

#include "Language.h"
#include "LanguageSource.h"
#include "MessageBoxes.h"
#include "OrvenaApplication.h"

namespace {

class PrintingPrompter final : public ZPrompter
{
public:
    ZModalResult message(ZMessageKind kind, const QString &text, int buttons) override
    {
        QString line = QStringLiteral("message|%1|%2|%3")
                           .arg(kind == ZMessageKind::Error ? QStringLiteral("error") : QStringLiteral("other"),
                                buttons == mbOK ? QStringLiteral("ok") : QString::number(buttons), text);
        print(line.replace(QLatin1Char('\n'), QStringLiteral("\\n")));
        return mrOk;
    }
    void internalError(const QString &id) override { print(QStringLiteral("internalError|") + id); }

private:
    static void print(const QString &line)
    {
        std::printf("%s\n", line.toUtf8().constData());
        std::fflush(stdout);
    }
};

// The texts of the program's own language source.
bool LoadProgramTexts(const QTemporaryDir &dir)
{
    QFile source(QStringLiteral(ORVENA_SOURCE_DIR "/resources/orvena.de.txt"));
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QByteArray lng;
    QString error;
    if (!BuildLanguageFile(source.readAll(), lng, error)) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        return false;
    }
    QFile file(dir.filePath(QStringLiteral("orvena.lng")));
    if (!file.open(QIODevice::WriteOnly) || file.write(lng) != lng.size())
        return false;
    file.close();
    return LoadLanguageFileFrom(file.fileName());
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    OrvenaApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid() || !LoadProgramTexts(dir))
        return 2;
    PrintingPrompter prompter;
    SetPrompter(&prompter);
    QTimer::singleShot(0, &app, [] { ShowInternalError("0123456789ABCDEF0123456789ABCDEF"); });
    QTimer::singleShot(0, &app, [] { throw std::runtime_error("No space left on device"); });
    QTimer::singleShot(0, &app, [] { throw 42; });
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    const int result = app.exec();
    std::printf("loop ended\n");
    SetPrompter(nullptr);
    FreeLanguageFile();
    return result;
}
