// The insert commands of films, film types, hardware, hardware types and volumes open the
// kinds' own property dialogs, not the base form.
#include "CatalogueFixture.h"
#include "DialogScript.h"
#include "framework/Eigenschaften.h"
#include "masterdata/FilmEigenschaften.h"
#include "GloVar.h"
#include "masterdata/HardwareEigenschaften.h"
#include "ScriptedPrompter.h"
#include "ShippedLanguage.h"
#include "masterdata/VolumeEigenschaften.h"
#include "window/Actions.h"
#include "window/InsertCommands.h"
#include "records/Session.h"

#include <gtest/gtest.h>

namespace insertdialogs {

TEST(InsertDialogs, TheInsertCommandsOfTheseKindsOpenTheirOwnDialogs)
{
    InstallPropertyDialogs();
    std::unique_ptr<ZDataBase> db = OpenFirebirdCatalogue(QStringLiteral("insertdialogs"));
    ASSERT_NE(db, nullptr);
    DataBase = db.get();
    // The rights of the session decide whether a dialog opens at all.
    ZSession session;
    ZSession *previous = Session;
    Session = &session;
    ZShippedTexts texts;
    ZScriptedPrompter prompter;
    // New hardware asks for its type first unless the focused node gives it.
    const QString cameraType = AddCaptionedRow(*db, 18, QStringLiteral("Kamera"),
                                               [](ZDataRecord &r) { r.FieldByID(102)->SetAsInteger(1); });
    struct Case
    {
        const char *Name;
        ZAppAction Command;
        std::function<bool(TDlgEigenschaften *)> IsOwn;
        std::optional<QString> Focused;
    };
    const Case cases[] = {
        {"film", actInsertFilm, [](TDlgEigenschaften *d) { return qobject_cast<TDlgFilmEigenschaften *>(d); }, std::nullopt},
        {"film type", actInsertFilmType, [](TDlgEigenschaften *d) { return qobject_cast<TDlgFilmtypEigenschaften *>(d); }, std::nullopt},
        {"hardware", actInsertHardware, [](TDlgEigenschaften *d) { return qobject_cast<TDlgHardwareEigenschaften *>(d); },
         cameraType},
        {"hardware type", actInsertHardwareType,
         [](TDlgEigenschaften *d) { return qobject_cast<TDlgHardwaretypEigenschaften *>(d); }, std::nullopt},
        {"volume", actInsertVolume, [](TDlgEigenschaften *d) { return qobject_cast<TDlgVolumeEigenschaften *>(d); }, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        bool own = false;
        ZDialogScript script([&](TDlgEigenschaften &dialog) {
            own = c.IsOwn(&dialog);
            dialog.Action_CancelExecute();
        });
        RunInsertCommand(c.Command, c.Focused);
        EXPECT_TRUE(script.Fired());
        EXPECT_TRUE(own);
    }
    EXPECT_TRUE(prompter.Texts().isEmpty());
    DataBase = nullptr;
    Session = previous;
}

} // namespace insertdialogs
