/*
 * Holds the steps the map dialogs share around their run. An empty folder from MapFolderOrWarn
 * tells the caller to stop, the user having been warned if a catalogue is open.
 */
#include "maps/MapForms.h"

#include "maps/MapFile.h"

#include "Format.h"
#include "GloVar.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "OrvenaBaseDialog.h"
#include "PrgConfig.h"
#include "database/DataBase.h"

#include <QPointer>

namespace {

constexpr int kMapFolderSetWhereText = 8251;

} // namespace

QString NoMapFolderMessage()
{
    return GetLangText(kNoMapFolderText) + QLatin1Char('\n') + GetLangText(kMapFolderSetWhereText);
}

QString MapFolderOrWarn()
{
    if (!DataBase)
        return QString();
    const QString mapsDir = DataBase->GetMapsDir();
    if (mapsDir.isEmpty())
        ShowWarningCancel(NoMapFolderMessage());
    return mapsDir;
}

void RunMapDialog(TDlgOrvena *dialog)
{
    // Turns null if the dialog is destroyed during exec, so that it is neither read nor deleted a
    // second time.
    QPointer<TDlgOrvena> guard(dialog);
    guard->exec();
    if (!guard)
        return;
    // Has to precede the delete, as the position comes from the living window.
    if (Config)
        Config->SaveFormPosition(guard);
    delete guard.data();
}

void ShowMapFileFault(const QString &fileName, const ZMapFileFault &fault)
{
    ShowErrorMessage(FormatText(GetLangText(kMapFileFaultText), {fileName, fault.Value, fault.Section, fault.Key}));
}
