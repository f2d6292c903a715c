// lngtool: the language file "orvena.lng" from its readable source and back.
//   lngtool build SOURCE OUT.lng   scramble the UTF-8 source into the language file
//   lngtool --dump FILE.lng        print the source of a language file (UTF-8, LF)
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <cstdio>

#include "Language.h"
#include "LanguageSource.h"
#include "StringList.h"

namespace {

// Gives back the exit code 1, so a caller can report and leave in one statement.
int Fail(const QString &message)
{
    std::fprintf(stderr, "lngtool: %s\n", qPrintable(message));
    return 1;
}

// Exit code 2 tells a wrong call from a failed build or dump, which ends with 1.
int Usage()
{
    std::fprintf(stderr, "usage: lngtool build SOURCE OUT.lng\n"
                         "       lngtool --dump FILE.lng\n");
    return 2;
}

// If the file cannot be opened, data stays untouched and error holds the path with the system's
// reason.
bool ReadAll(const QString &path, QByteArray &data, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    data = file.readAll();
    return true;
}

// The program reads the file through the loader, so the check goes through it too: every key
// of the source must give its text, the earliest line of a key winning as it does there.
QString CheckThroughLoader(const QString &sourcePath, const QString &lngPath, const QByteArray &source)
{
    if (!LoadLanguageFileFrom(lngPath))
        return QStringLiteral("%1 cannot be read back").arg(lngPath);
    const QList<QByteArray> lines = source.split('\n');
    QHash<QString, qsizetype> firstLine;
    QString problem;
    // The piece after the last line feed is not visited: "a\nb\n" splits into three pieces and the
    // loop takes the first two. The first mismatch ends the loop through its condition, not by a
    // return, so the loaded file is still freed below.
    for (qsizetype i = 0; i + 1 < lines.size() && problem.isEmpty(); ++i) {
        const QStringList fields = ListFromCommaText(QString::fromUtf8(lines.at(i)));
        // Case folding makes "Form,OK" and "FORM,ok" one key.
        const QString key = (fields.at(0) + fields.at(1)).toCaseFolded();
        if (firstLine.contains(key)) {
            std::fprintf(stderr, "lngtool: %s:%lld: warning: %s,%s already on line %lld; that text counts\n",
                         qPrintable(sourcePath), static_cast<long long>(i + 1), qPrintable(fields.at(0)),
                         qPrintable(fields.at(1)), static_cast<long long>(firstLine.value(key) + 1));
            continue;
        }
        firstLine.insert(key, i);
        QString expected = fields.at(2);
        ExpandLineBreaks(expected);
        if (GetFormText(fields.at(0), fields.at(1)) != expected)
            problem = QStringLiteral("%1:%2: the built file does not give this line's text back")
                          .arg(sourcePath)
                          .arg(i + 1);
    }
    FreeLanguageFile();
    return problem;
}

int Build(const QString &sourcePath, const QString &outPath)
{
    QByteArray source;
    QString error;
    if (!ReadAll(sourcePath, source, error))
        return Fail(error);
    QByteArray lng;
    if (!BuildLanguageFile(source, lng, error))
        return Fail(QStringLiteral("%1: %2").arg(sourcePath, error));
    // Compared byte for byte before the output is opened, so a failure here leaves an existing
    // file as it was.
    if (DumpLanguageFile(lng) != source)
        return Fail(QStringLiteral("%1: the built file does not read back as its source").arg(sourcePath));

    // The data replaces outPath only on commit; a failed write keeps the former file.
    QSaveFile out(outPath);
    if (!out.open(QIODevice::WriteOnly) || out.write(lng) != lng.size() || !out.commit())
        return Fail(QStringLiteral("%1: %2").arg(outPath, out.errorString()));

    const QString problem = CheckThroughLoader(sourcePath, outPath, source);
    if (!problem.isEmpty()) {
        // The loader needs a file on disk, so this check follows the commit. The former file is
        // already replaced by then, and a failure leaves none.
        QFile::remove(outPath);
        return Fail(problem);
    }
    return 0;
}

int Dump(const QString &lngPath)
{
    QByteArray lng;
    QString error;
    if (!ReadAll(lngPath, lng, error))
        return Fail(error);
    const QByteArray source = DumpLanguageFile(lng);
    // Output is buffered, so a full disk may show only at the flush; without it the exit code
    // could still be 0.
    if (std::fwrite(source.constData(), 1, static_cast<size_t>(source.size()), stdout)
            != static_cast<size_t>(source.size())
        || std::fflush(stdout) != 0)
        return Fail(QStringLiteral("cannot write the dump"));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    if (args.size() == 3 && args.at(0) == QLatin1String("build"))
        return Build(args.at(1), args.at(2));
    if (args.size() == 2 && args.at(0) == QLatin1String("--dump"))
        return Dump(args.at(1));
    return Usage();
}
