// autoopen: the catalogue the program opens by itself when started with the given arguments.
//   autoopen PROGRAM_FOLDER [PROGRAM ARGUMENTS...]
// Prints the start file of the command line or, without one, the remembered catalogue when
// remembering is on and the file is there, and ends with 0; prints nothing and ends with 1 when
// the program would start without a catalogue. The run script asks it so that it decides from
// the program's own settings reading, "-i" ini mode included.
#include <QString>
#include <QStringList>

#include <cstdio>

#include "GloVar.h"
#include "PrgConfig.h"
#include "Prompter.h"
#include "Tools.h"

namespace {

// The command line's complaints go to the terminal: there is no window to show them in.
class ZConsolePrompter : public ZPrompter
{
public:
    ZModalResult message(ZMessageKind, const QString &text, int) override
    {
        std::fprintf(stderr, "autoopen: %s\n", qPrintable(text));
        return mrOk;
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: autoopen PROGRAM_FOLDER [PROGRAM ARGUMENTS...]\n");
        return 2;
    }
    ZConsolePrompter prompter;
    SetPrompter(&prompter);
    // An "orvena.ini" beside the program decides the ini file of "-i", as in the program.
    ProgramDir = QString::fromLocal8Bit(argv[1]);
    if (!ProgramDir.endsWith(QLatin1Char('/')))
        ProgramDir += QLatin1Char('/');
    QStringList arguments;
    for (int i = 2; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    ParseCommandLine(arguments);

    // Never freed: in ini mode its end would write the ini file back, and this only reads.
    const auto *config = ProgramParameters.StartFile.isEmpty() ? new TPrgConfig() : nullptr;
    const QString file = AutoOpenDatabaseFile(ProgramParameters.StartFile, config);
    SetPrompter(nullptr);
    if (file.isEmpty())
        return 1;
    std::printf("%s\n", qPrintable(file));
    return 0;
}
