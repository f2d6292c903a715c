/*
 * Checks ComputeActionStates, which turns a plain ZActionContext into the enabled flag, visibility
 * and caption of the commands and the states of the browser's own actions. OpenDatabase and
 * Selected build the usual starting contexts, and a case then changes the fields it is about. The
 * large table pairs such a context with the commands it must switch on or off; the later tests
 * cover the type codes of the insert commands, commands without a rule, the external editors, the
 * browser's actions and a page number that does not exist. Apart from the last test, which needs a
 * prompter to catch the report, the cases share no state, so their order does not matter.
 */
#include <QSet>
#include <functional>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

#include "window/Actions.h"
#include "MessageBoxes.h"
#include "ScriptedPrompter.h"

namespace {

// The states are computed without a window, so each case is a context and what it must give.

// A role that holds every right but the ones listed (code, level).
ZActionContext OpenDatabase(std::vector<std::pair<QString, int>> denied = {})
{
    ZActionContext context;
    context.DatabaseOpen = true;
    // AllRights is true only with an empty list of denials, so the flag and the HasRight callback
    // below never contradict each other. A case that denies a right must do so through the
    // argument, because setting the flag alone would leave the two out of step.
    context.AllRights = denied.empty();
    context.LoggedIn = true;
    context.CustomisingLoaded = true;
    // The list is captured by copy because the callback travels with the returned context and is
    // called after the parameter is gone.
    context.HasRight = [denied](const QString &code, int level) {
        for (const auto &[deniedCode, deniedLevel] : denied)
            if (deniedCode == code && deniedLevel == level)
                return false;
        // What is not listed is granted. With {"1000", 2} denied, level 2 of "1000" fails, while
        // levels 1 and 3 of the same code and all other codes pass.
        return true;
    };
    return context;
}

// The number listed and the number selected are independent inputs. The default of 20 keeps the
// list filled when nothing is selected, so Selected(0) is a full list without a selection and
// Selected(0, 0) is an empty list. Page is not touched and keeps its default.
ZActionContext Selected(int selected, int listed = 20)
{
    ZActionContext context = OpenDatabase();
    context.Browser.PictureCount = listed;
    context.Browser.SelectedPictures = selected;
    return context;
}

struct Expect
{
    ZAppAction Action;
    bool Enabled;
};

struct Row
{
    const char *Name;
    // A function rather than a finished context, so that a row can build its context in several
    // statements and the loop gets a fresh one for it.
    std::function<ZActionContext()> Context;
    // Lists just the commands the case is about; a command left out is not checked for that row.
    std::vector<Expect> Expected;
};

TEST(ActionStatesTest, EnablingFollowsDatabasePageSelectionAndRights)
{
    // Neighbouring rows differ in as little as possible, so a failure points at one rule. Twelve
    // and thirteen selected pictures, for example, sit on both sides of the light table's upper
    // limit, and one and two selected pictures sit on both sides of its lower one.
    const Row rows[] = {
        {"no database: only what needs none",
         [] { return ZActionContext(); },
         {{actNew, true}, {actOpen, true}, {actOptions, true}, {actQuit, true}, {actClose, false},
          {actSearchFulltext, false}, {actExplorerRefresh, false}, {actBrowserThumbNails, false},
          {actBrowserRefresh, true}, {actFixToolbars, true}, {actRestoreLayout, true},
          {actFirebirdFile, true}, {actOracleUpdate, true}, {actOrvenaInfo, true}, {actExifBrowser, true},
          {actInsertFilm, false}, {actDatabaseOptions, false}, {actChangePassword, false},
          {actImageProperties, false}, {actSelectAllImages, false}}},
        {"database open, nothing selected",
         [] { return Selected(0); },
         {{actClose, true}, {actSearchInquiry, true}, {actSearchPerimeter, false}, {actImageProperties, false},
          {actViewSlideShow, true}, {actExportList, true}, {actSelectAllImages, true}, {actViewFullscreen, false},
          {actBrowserColumns, true}, {actBrowserThumbNails, true}}},
        {"database open, empty list",
         [] { return Selected(0, 0); },
         {{actViewSlideShow, false}, {actExportList, false}, {actSelectAllImages, false}}},
        {"one picture selected",
         [] { return Selected(1); },
         {{actImageProperties, true}, {actAssignHardware, true}, {actImageExposureCorrection, true},
          {actImageOpenExternal, true}, {actSearchPerimeter, true}, {actCreateDesktopImage, true},
          {actViewLightbox, false}, {actMeasureDistances, false}, {actViewFullscreen, true},
          {actCopyFilesTo, true}}},
        {"two pictures selected",
         [] { return Selected(2); },
         {{actViewLightbox, true}, {actMeasureDistances, true}, {actImageClipping, false},
          {actSearchPerimeter, false}, {actImageRotate, true}}},
        {"twelve pictures open the light table", [] { return Selected(12); }, {{actViewLightbox, true}}},
        {"thirteen do not", [] { return Selected(13); }, {{actViewLightbox, false}, {actMeasureDistances, true}}},
        {"file page: picture actions off even with pictures selected before",
         [] {
             // Three selected pictures stay in the context while the page changes to the file
             // page. The picture commands must go off all the same, which proves that the page
             // counts before a selection left over from the other page.
             ZActionContext context = Selected(3);
             context.Browser.Page = 1;
             return context;
         },
         {{actImageProperties, false}, {actDeleteFromDatabase, false}, {actViewLightbox, false},
          {actViewSlideShow, false}, {actSelectAllImages, false}, {actViewFullscreen, false},
          {actBrowserThumbNails, true}}},
        {"file page with a file selected",
         [] {
             // Starts from an empty context, so no database is open. Thumbnails and selecting all
             // are off for the same empty context in the first row; here the file page with four
             // files, one of them selected, is what turns them on.
             ZActionContext context = ZActionContext();
             context.Browser = {1, 0, 0, 4, 1};
             return context;
         },
         {{actSelectAllImages, true}, {actViewFullscreen, true}, {actBrowserThumbNails, true},
          {actBrowserDetailView, true}, {actBrowserSort, false}}},
        {"read-only: no import, no reorganisation, editing still by rights",
         [] {
             // The role still has all its rights here, so the commands that go off do so because
             // of ReadOnly alone.
             ZActionContext context = Selected(1);
             context.ReadOnly = true;
             return context;
         },
         {{actImportImages, false}, {actReorganise, false}, {actImageRotate, true}, {actImageProperties, true},
          {actDatabaseOptions, true}, {actInsertFilm, true}}},
        {"role without create right on persons",
         [] { return OpenDatabase({{QStringLiteral("0500"), 1}}); },
         {{actInsertPerson, false}, {actInsertPersonGroup, true}, {actInsertFilm, true}, {actInsertGallery, true},
          {actDatabaseOptions, false}, {actExifBrowser, true}}},
        {"role without create right on pictures",
         [] { return OpenDatabase({{QStringLiteral("1000"), 1}}); },
         {{actImportImages, false}, {actInsertFilm, true}}},
        {"role without edit right on pictures",
         [] {
             // Selected takes no list of denials, so the browser's numbers are set by hand: the
             // picture page, five pictures listed, one selected. Deleting stays on because it asks
             // level 3 of "1000", not the denied level 2, and the properties can still be opened.
             ZActionContext context = OpenDatabase({{QStringLiteral("1000"), 2}});
             context.Browser = {0, 5, 1, 0, 0};
             return context;
         },
         {{actImageProperties, true}, {actImageRotate, false}, {actImageClipping, false},
          {actImageExternal1, false}, {actReloadInternalImage, false}, {actDeleteFromDatabase, true}}},
        {"role without delete, favourite and export rights",
         [] {
             // Four denials in one context, each aimed at other commands. actImageTopics must stay
             // on, which shows that the denials do not simply switch off everything for the
             // selected pictures.
             ZActionContext context = OpenDatabase({{QStringLiteral("1000"), 3},
                                                     {QStringLiteral("1004"), 2},
                                                     {QStringLiteral("1005"), 2},
                                                     {QStringLiteral("0600"), 2}});
             context.Browser = {0, 5, 2, 0, 0};
             return context;
         },
         {{actDeleteFromDatabase, false}, {actAddToFavorites, false}, {actRemoveFromFavorites, false},
          {actAddToExport, false}, {actEquipSlideTray, false}, {actImageTopics, true}}},
        {"local file: no connection or lock list even with all rights",
         [] { return OpenDatabase(); },
         {{actConnections, false}, {actLockings, false}, {actUserManagement, true}, {actReorganise, true}}},
        {"server database",
         [] {
             // Server is the one difference from the row before, where the same two commands are
             // off although the role holds all rights.
             ZActionContext context = OpenDatabase();
             context.Server = true;
             return context;
         },
         {{actConnections, true}, {actLockings, true}}},
        {"nobody logged in: no password change",
         [] {
             // The rights stay complete without a login, so actDatabaseOptions remains on and
             // actChangePassword alone shows the effect of LoggedIn.
             ZActionContext context = OpenDatabase();
             context.LoggedIn = false;
             return context;
         },
         {{actChangePassword, false}, {actDatabaseOptions, true}}},
        {"import without stored copies: reload the original instead",
         [] {
             // This row and the next use the same selection and differ in ImportWithoutCopy. All
             // three reload commands change to the opposite value between them.
             ZActionContext context = Selected(1);
             context.ImportWithoutCopy = true;
             return context;
         },
         {{actReloadInternalImage, false}, {actReloadExternalImage, true}, {actReloadExternalToInternal, false}}},
        {"stored copies",
         [] { return Selected(1); },
         {{actReloadInternalImage, true}, {actReloadExternalImage, false}, {actReloadExternalToInternal, true}}},
    };
    for (const Row &row : rows) {
        // The message of the inner check names just the command, so the trace adds which row
        // failed.
        SCOPED_TRACE(row.Name);
        // Computed once for the row, so that all its expectations read the same result.
        const ZActionStates states = ComputeActionStates(row.Context());
        for (const Expect &expect : row.Expected)
            EXPECT_EQ(states[expect.Action].Enabled, expect.Enabled) << AppActionName(expect.Action).toStdString();
    }
}

TEST(ActionStatesTest, InsertCommandsAskTheirOwnTypeCode)
{
    QSet<QString> codes;
    // Walks the commands by number, from 1 to one below AppActionCount. The cast relies on the
    // numbers in between being commands.
    for (int i = 1; i < AppActionCount; ++i) {
        const auto action = static_cast<ZAppAction>(i);
        const QString code = InsertActionTypeCode(action);
        // Works in both directions: a command with a type code must be named actInsert..., and a
        // command with that name must have a code. A new insert command without a code therefore
        // fails here.
        EXPECT_EQ(!code.isEmpty(), AppActionName(action).startsWith(QLatin1String("actInsert")))
            << AppActionName(action).toStdString();
        if (code.isEmpty())
            continue;
        // The set keeps a repeated code once, so the size checked after the loop counts different
        // codes.
        codes.insert(code);
        // Only this code's create right is missing: only this command goes off.
        const ZActionStates states = ComputeActionStates(OpenDatabase({{code, 1}}));
        EXPECT_FALSE(states[action].Enabled) << code.toStdString();
        // actInsertFilm serves as the control that other commands stay on. When it is itself the
        // command under test, the line above has just required it to be off, hence the exception.
        EXPECT_TRUE(states[actInsertFilm].Enabled || action == actInsertFilm);
    }
    // Two insert commands sharing a code would make the set smaller than 33. A further insert
    // command with its own code needs this number raised.
    EXPECT_EQ(codes.size(), 33);
    EXPECT_EQ(InsertActionTypeCode(actInsertPerson), QStringLiteral("0500"));
    EXPECT_EQ(InsertActionTypeCode(actInsertUserQuery), QStringLiteral("0011"));
}

TEST(ActionStatesTest, CommandsWithoutARuleAreAlwaysEnabled)
{
    const ZAppAction unruled[] = {actShowExplorerWindow, actExplorerFullCollapse, actShowSystemExplorerWindow,
                                  actShowBrowserWindow, actShowPreviewWindow, actShowExifWindow,
                                  actShowPropertiesWindow, actShowFilterWindow, actShowDescriptionWindow,
                                  actShowAssignmentWindow, actShowTechInfoWindow};
    // An empty context has no database, no login and no selection, so a command that is on here
    // depends on none of them.
    const ZActionStates states = ComputeActionStates(ZActionContext());
    for (ZAppAction action : unruled)
        EXPECT_TRUE(states[action].Enabled) << AppActionName(action).toStdString();
    // actNone must be off, so being enabled by default does not extend to it.
    EXPECT_FALSE(states[actNone].Enabled);
}

TEST(ActionStatesTest, ExternalEditorsShowOnlyWithProgramAndCaption)
{
    // One picture is selected so that the complete editor can be enabled as well as visible. The
    // three slots then hold both texts, a program without caption, and a caption without program;
    // slot 0 belongs to actImageExternal1, slot 1 to actImageExternal2 and so on.
    ZActionContext context = Selected(1);
    context.Editors[0] = {QStringLiteral("/usr/bin/gimp"), QStringLiteral("GIMP")};
    context.Editors[1] = {QStringLiteral("/usr/bin/darktable"), QString()};
    context.Editors[2] = {QString(), QStringLiteral("Ohne Programm")};
    const ZActionStates states = ComputeActionStates(context);
    EXPECT_TRUE(states[actImageExternal1].Visible);
    EXPECT_EQ(states[actImageExternal1].Caption, QStringLiteral("GIMP"));
    EXPECT_TRUE(states[actImageExternal1].Enabled);
    EXPECT_FALSE(states[actImageExternal2].Visible) << "a program without menu caption stays hidden";
    EXPECT_FALSE(states[actImageExternal3].Visible);
    // No value means that the caption is not to be changed, which is different from an empty
    // caption.
    EXPECT_FALSE(states[actImageProperties].Caption.has_value()) << "other captions are left alone";
}

TEST(ActionStatesTest, BrowserDuplicateFilterFollowsTheImportFlags)
{
    struct FilterRow
    {
        const char *Name;
        bool Database;
        bool Checksums;
        bool SkipDuplicates;
        bool Enabled;
        // A value forces the check mark on or off; no value leaves it as the user set it.
        std::optional<bool> Checked;
    };
    // The first two rows leave SkipDuplicates on, yet expect the filter unchecked: a missing
    // database or missing checksums count before the flag. The filter can be operated in the last
    // row alone, where nothing has decided the matter already.
    const FilterRow rows[] = {
        {"no database", false, true, true, false, false},
        {"no checksums at import", true, false, true, false, false},
        {"duplicates skipped at import", true, true, true, false, true},
        {"checksums only: the user's choice", true, true, false, true, std::nullopt},
    };
    for (const FilterRow &row : rows) {
        SCOPED_TRACE(row.Name);
        ZActionContext context = row.Database ? OpenDatabase() : ZActionContext();
        context.ChecksumsAtImport = row.Checksums;
        context.SkipDuplicates = row.SkipDuplicates;
        const ZBrowserActionStates browser = ComputeActionStates(context).Browser;
        EXPECT_EQ(browser.DuplicateFilterEnabled, row.Enabled);
        // Compares the optionals themselves, so no value and false are told apart.
        EXPECT_EQ(browser.DuplicateFilterChecked, row.Checked);
    }
}

TEST(ActionStatesTest, BrowserActionsOfTheFilePage)
{
    ZActionContext context;
    // The file page with three files, two of them selected, and no database open.
    context.Browser = {1, 0, 0, 3, 2};
    ZBrowserActionStates browser = ComputeActionStates(context).Browser;
    EXPECT_TRUE(browser.RotateLosslessEnabled);
    EXPECT_TRUE(browser.SelectAllEnabled);
    EXPECT_TRUE(browser.RefreshEnabled);
    EXPECT_FALSE(browser.ImportEnabled) << "importing needs a database";
    // Replaces the whole context, so the page goes back to its default and the file numbers to
    // theirs; a leftover from the file page cannot influence the second half.
    context = Selected(2);
    browser = ComputeActionStates(context).Browser;
    EXPECT_FALSE(browser.RotateLosslessEnabled);
    EXPECT_TRUE(browser.ImportEnabled);
}

TEST(ActionStatesTest, AnUnknownBrowserPageIsAnInternalError)
{
    // The prompter is not passed to anything, yet the report is read from it afterwards, so it has
    // to exist before the call. The error must be both reported once and thrown.
    ZScriptedPrompter prompter;
    ZActionContext context;
    // Pages 0 and 1 are used by the cases above, which makes 2 the first number past them.
    context.Browser.Page = 2;
    EXPECT_THROW(ComputeActionStates(context), EInternalError);
    EXPECT_EQ(prompter.InternalErrors().size(), 1);
}

} // namespace
