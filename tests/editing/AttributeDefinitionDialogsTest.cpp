// The property dialogs of attributes and attribute groups and the choice of an object kind, on a
// real catalogue: what each data type loads and saves, the resets of a type change, the checks,
// the values of a selection and the kinds a group is offered for.
#include "PropertyDialogTestSupport.h"

#include "attributes/AttributeEigenschaften.h"
#include "DialogTestSupport.h"
#include "Language.h"
#include "OrvenaEdit.h"
#include "OrvenaListView.h"
#include "entities/Attribute.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

using columndata::tAttrgroups;
using columndata::tAttrgrpobj;
using columndata::tAttributes;
using columndata::tAttrvalues;

namespace attributedefinitiondialogstest {

using TDlgAttr = TDlgAttributeEigenschaften;
using TDlgGroup = TDlgAttributeGroupEigenschaften;

// Fixture for tests that work on an open dialog. A test passes a lambda to RunAttribute or
// RunGroup, the lambda fills and checks the form while it is open, and the returned key then leads
// to the stored rows through the helpers below. Results needed after the dialog has closed are
// copied into locals the lambda captures by reference.
class AttributeDefinitionDialogs : public PropertyDialogTest
{
protected:
    // Runs the dialog of a new attribute or group (empty key) or of the stored one with the
    // action; the key the dialog gave back.
    template <class T> QString Run(const QString &code, int table, const QString &key, std::function<void(T &)> act)
    {
        // Expectations inside the lambda count only if it runs. This flag turns a dialog that
        // never opened into a failure instead of a silent pass.
        bool fired = false;
        // The script has to exist before the dialog is opened, because the opening call below
        // gives back its key only after the dialog has closed.
        ZDialogScript script([&](TDlgEigenschaften &dialog) {
            fired = true;
            // The assertion leaves only this lambda, not Run or the test, so the calling code
            // still goes on to its own checks.
            auto *form = dynamic_cast<T *>(&dialog);
            ASSERT_NE(form, nullptr);
            act(*form);
            // A dialog the action left open is cancelled, so a failing test does not hang.
            if (dialog.isVisible())
                dialog.Action_CancelExecute();
        });
        QString result;
        // A new entity is created by its type code and hands its key out through result; a stored
        // one is read from the table by its key. So code matters only for an empty key, and table
        // only for a given one.
        if (key.isEmpty())
            NewEntityOfType(code, result);
        else
            result = RunPropertyDialog(ReadEntry(table, key));
        EXPECT_TRUE(fired);
        return result;
    }
    // The type code and the table must describe the same kind of entity, since Run picks one or
    // the other depending on the key.
    QString RunAttribute(const QString &key, std::function<void(TDlgAttr &)> act)
    {
        return Run<TDlgAttr>(QStringLiteral("0049"), tAttributes, key, std::move(act));
    }
    QString RunGroup(const QString &key, std::function<void(TDlgGroup &)> act)
    {
        return Run<TDlgGroup>(QStringLiteral("0051"), tAttrgroups, key, std::move(act));
    }

    static QStringList ValueTexts(const TDlgAttr &dialog)
    {
        QStringList texts;
        for (const auto &row : dialog.ValueRows())
            texts.append(row.Text);
        return texts;
    }
    // Runs over the same rows in the same order as ValueTexts, so an index found in one list fits
    // the other. The selection test relies on this when it takes the key of "Rot" at index 2.
    static QStringList ValueKeys(const TDlgAttr &dialog)
    {
        QStringList keys;
        for (const auto &row : dialog.ValueRows())
            keys.append(row.Key);
        return keys;
    }
    // The stored values of the attribute, key to caption.
    QMap<QString, QString> StoredValues(const QString &attribute)
    {
        // A QMap iterates in ascending key order, not in the order of the dialog's rows, so
        // callers sort their expected keys before comparing. No matching rows give an empty map.
        QMap<QString, QString> values;
        const std::unique_ptr<ZResultSet> rows =
            FDb->GetTable(tAttrvalues)->SelectWhere(QStringLiteral("attribute = ?"), true, {attribute});
        while (rows->Next())
            values.insert(rows->Current()->Ukey(), rows->Current()->FieldByID(FieldIdCaption)->AsString());
        return values;
    }
    QStringList StoredKinds(const QString &group)
    {
        QStringList codes;
        const std::unique_ptr<ZResultSet> rows =
            FDb->GetTable(tAttrgrpobj)->SelectWhere(QStringLiteral("attrgroup = ?"), true, {group});
        // Trimming keeps padding in the stored column from spoiling the comparison with
        // four-character codes such as "0500".
        while (rows->Next())
            codes.append(rows->Current()->FieldByID(ZAttrGroupObject::FieldObjekt)->AsString().trimmed());
        // Sorted so that callers can compare against a fixed list without depending on the order
        // the rows come back in.
        codes.sort();
        return codes;
    }
    // Focuses the row whose text matches exactly, case included. The search starts at row 0 and
    // stops at the first hit, so it does not notice duplicates. On no match the assertion returns
    // before first() is called on an empty list; being a void function is what allows the
    // assertion here.
    static void FocusRow(TOrvenaListView *list, const QString &text)
    {
        const QModelIndexList found = list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, text, 1,
                                                           Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        list->setCurrentIndex(found.first());
    }
    static QStringList RowTexts(const TOrvenaListView *list)
    {
        QStringList texts;
        for (int i = 0; i < list->model()->rowCount(); ++i)
            texts.append(list->model()->index(i, 0).data().toString());
        return texts;
    }
    // Without a current row the index is invalid and its data converts to an empty string, so a
    // lost focus shows up as a failed text comparison.
    static QString FocusedText(const TOrvenaListView *list) { return list->currentIndex().data().toString(); }
    static double Value(TBDBFloatEdit *edit) { return edit->GetValue().toDouble(); }
    // Asks the dialog for its own focus child, which Qt remembers even while the window is not
    // active. No activation is needed, unlike with QApplication::focusWidget.
    static QString FocusName(QWidget &dialog) { return dialog.focusWidget() ? dialog.focusWidget()->objectName() : QString(); }
    // Gives the position of the ticked button among the group's radio buttons, or -1 when none is
    // ticked. The tests tick buttons by the same position, and position 3 is stored as the number
    // 3.
    static int CharCase(const TDlgAttr &dialog)
    {
        const auto items = dialog.Rg_CharCase->findChildren<QRadioButton *>();
        for (int i = 0; i < items.size(); ++i)
            if (items[i]->isChecked())
                return i;
        return -1;
    }
    // Reads the row anew on each call, so it shows what is in the database now. The caller owns
    // the entry; in a chained call the temporary lives until the end of the statement.
    std::unique_ptr<ZEntry> Stored(const QString &key) { return ReadEntry(tAttributes, key); }

    // The kinds a group may be offered for, in table order, each once.
    static QStringList AllowedKinds()
    {
        QStringList codes;
        // The table may hold a code more than once. Only its first entry counts, which fixes the
        // order the chooser test compares against.
        for (const TGlobalObjectData &entry : GlobalObjectTable)
            if (entry.Attributes && !codes.contains(entry.Code))
                codes.append(entry.Code);
        return codes;
    }
    // Expected captions are looked up through the same language texts as the program's, so the
    // tests do not hard-code the wording of a kind.
    static QString KindText(const QString &code)
    {
        TGlobalObjectData entry;
        GetObjectTypeData(code, entry);
        return GetLangText(entry.TypeText);
    }
};

TEST_F(AttributeDefinitionDialogs, NewAttributeOpensAsTextAndKeepsItsTypeChoiceUntilFirstSaved)
{
    QStringList typeNames;
    // Starts as true so that the later EXPECT_FALSE also fails if the lambda ends before the value
    // is taken.
    bool choiceAfterApply = true;
    const QString key = RunAttribute({}, [&](TDlgAttr &dialog) {
        for (int i = 0; i < dialog.Cb_DataType_->count(); ++i)
            typeNames.append(dialog.Cb_DataType_->itemText(i));
        EXPECT_EQ(dialog.SelectedDataType(), atString);
        EXPECT_EQ(Value(dialog.Edit_DataSize), 50);
        EXPECT_TRUE(dialog.Chk_ForSearch->isChecked());
        EXPECT_TRUE(dialog.Chk_AllChars->isChecked());
        EXPECT_FALSE(dialog.Chk_CharsAtoZ->isEnabled());
        EXPECT_FALSE(dialog.Edit_SpecialChars->isEnabled());
        EXPECT_TRUE(dialog.Cb_DataType_->isEnabled());
        EXPECT_EQ(dialog.windowTitle(), GetLangText(763));
        dialog.Edit_Bezeichnung->setText(QStringLiteral("  Farbe  "));
        // Apply saves and leaves the dialog open, so the lock on the type can be seen in the same
        // session. OK then saves a second time and closes.
        ASSERT_TRUE(dialog.Action_ApplyExecute());
        // The two states are joined with "or", so false means that both the box and its label are
        // disabled.
        choiceAfterApply = dialog.Cb_DataType_->isEnabled() || dialog.Lbl_Datentyp->isEnabled();
        EXPECT_TRUE(dialog.Action_OkayExecute());
    });
    // The box is expected to list its seven types by their translated text, so the expected order
    // is computed from the language texts. Plain QString comparison is used, which goes by
    // character code and not by locale.
    QStringList sorted{GetLangText(316), GetLangText(773), GetLangText(318), GetLangText(766),
                       GetLangText(317), GetLangText(326), GetLangText(531)};
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(typeNames, sorted);
    EXPECT_FALSE(choiceAfterApply);
    ASSERT_FALSE(key.isEmpty());
    // The name was entered as "  Farbe  "; saving an attribute strips the blanks at both ends.
    EXPECT_EQ(Column(tAttributes, key, QStringLiteral("caption")), QStringLiteral("Farbe"));
    // The size was never touched, so this shows that the preset 50 is written and not merely
    // displayed.
    EXPECT_EQ(Stored(key)->FieldByID(ZAttribute::FieldDataSize)->AsInteger(), 50);
    EXPECT_TRUE(Stored(key)->FieldByID(ZAttribute::FieldAllChars)->AsBoolean());
}

// Each type: what the user fills in, what is stored, and what the dialog shows again.
TEST_F(AttributeDefinitionDialogs, EachTypeSavesItsFieldsAndShowsThemAgain)
{
    // One round trip per type. Fill works on the new dialog after the type is chosen, CheckStored
    // on the row read back, and CheckShown on the dialog opened again for the same key.
    struct Case
    {
        int Type;
        std::function<void(TDlgAttr &)> Fill;
        std::function<void(const ZEntry &)> CheckStored;
        std::function<void(TDlgAttr &)> CheckShown;
    };
    const Case cases[] = {
        {atString,
         [](TDlgAttr &d) {
             d.Chk_Mandatory->setChecked(true);
             d.Edit_DataSize->SetValue(30);
             // The single character rules are disabled while all characters are allowed, so this
             // box is cleared before any of them is set, as a user would have to do.
             d.Chk_AllChars->setChecked(false);
             d.Chk_CharsAtoZ->setChecked(true);
             d.Edit_SpecialChars->setText(QStringLiteral(" -_ "));
             d.Rg_CharCase->findChildren<QRadioButton *>().at(3)->setChecked(true);
         },
         [](const ZEntry &r) {
             EXPECT_TRUE(r.FieldByID(ZAttribute::FieldMandatory)->AsBoolean());
             EXPECT_EQ(r.FieldByID(ZAttribute::FieldDataSize)->AsInteger(), 30);
             EXPECT_FALSE(r.FieldByID(ZAttribute::FieldAllChars)->AsBoolean());
             EXPECT_TRUE(r.FieldByID(ZAttribute::FieldCharsAtoZ)->AsBoolean());
             // This rule was left alone in Fill, so clearing "all characters" must not tick the
             // single rules by itself.
             EXPECT_FALSE(r.FieldByID(ZAttribute::FieldChars0to9)->AsBoolean());
             EXPECT_EQ(r.FieldByID(ZAttribute::FieldSpecialChars)->AsString(), QStringLiteral("-_"));
             EXPECT_EQ(r.FieldByID(ZAttribute::FieldCharCase)->AsInteger(), 3);
         },
         [](TDlgAttr &d) {
             EXPECT_EQ(Value(d.Edit_DataSize), 30);
             EXPECT_FALSE(d.Chk_AllChars->isChecked());
             EXPECT_TRUE(d.Chk_CharsAtoZ->isChecked() && d.Chk_CharsAtoZ->isEnabled());
             EXPECT_TRUE(d.Edit_SpecialChars->isEnabled());
             EXPECT_EQ(d.Edit_SpecialChars->text(), QStringLiteral("-_"));
             EXPECT_EQ(CharCase(d), 3);
         }},
        {atMask, [](TDlgAttr &d) { d.Edit_DataMask->setText(QStringLiteral(" 00.00 ")); },
         [](const ZEntry &r) {
             EXPECT_EQ(r.FieldByID(ZAttribute::FieldDataMask)->AsString(), QStringLiteral("00.00"));
             // What the type-change rule left in the text fields is written as well.
             EXPECT_EQ(r.FieldByID(ZAttribute::FieldDataSize)->AsInteger(), 0);
             EXPECT_FALSE(r.FieldByID(ZAttribute::FieldAllChars)->AsBoolean());
         },
         [](TDlgAttr &d) { EXPECT_EQ(d.Edit_DataMask->text(), QStringLiteral("00.00")); }},
        {atBoolean, [](TDlgAttr &d) { EXPECT_FALSE(d.Chk_Mandatory->isEnabled()); },
         [](const ZEntry &r) { EXPECT_FALSE(r.FieldByID(ZAttribute::FieldMandatory)->AsBoolean()); },
         [](TDlgAttr &d) { EXPECT_FALSE(d.Chk_Mandatory->isEnabled()); }},
        {atDigit,
         [](TDlgAttr &d) {
             // Setting the text alone must already pass the number of decimals on to both range
             // fields. They need two places to hold -3.25 exactly.
             d.Edit_Dezimals->setText(QStringLiteral("2"));
             EXPECT_EQ(d.Edit_MinValue->GetDecimals(), 2);
             EXPECT_EQ(d.Edit_MaxValue->GetDecimals(), 2);
             d.Edit_Dezimals->SetValue(2);
             d.Edit_Einheit->setText(QStringLiteral(" mm "));
             d.Edit_MinValue->SetValue(-3.25);
             // Zero is a real upper bound here: with a minimum of -3.25 the range is valid and
             // both numbers must come back unchanged.
             d.Edit_MaxValue->SetValue(0);
         },
         [](const ZEntry &r) {
             EXPECT_EQ(r.FieldByID(ZAttribute::FieldDezimals)->AsInteger(), 2);
             EXPECT_EQ(r.FieldByID(ZAttribute::FieldEinheit)->AsString(), QStringLiteral("mm"));
             EXPECT_DOUBLE_EQ(r.FieldByID(ZAttribute::FieldMinValue)->AsFloat(), -3.25);
             EXPECT_DOUBLE_EQ(r.FieldByID(ZAttribute::FieldMaxValue)->AsFloat(), 0);
         },
         [](TDlgAttr &d) {
             EXPECT_EQ(Value(d.Edit_Dezimals), 2);
             EXPECT_EQ(d.Edit_MinValue->GetDecimals(), 2);
             EXPECT_DOUBLE_EQ(Value(d.Edit_MinValue), -3.25);
             EXPECT_EQ(d.Edit_Einheit->text(), QStringLiteral("mm"));
         }},
        {atExif,
         [](TDlgAttr &d) {
             EXPECT_FALSE(d.Chk_Mandatory->isEnabled());
             // Typed by key events, as a user would, so that any handling of single keystrokes
             // takes part. "fNumber" has to arrive as "FNUMBER".
             QTest::keyClicks(d.Edit_ExifCode, QStringLiteral("fNumber"));
         },
         [](const ZEntry &r) { EXPECT_EQ(r.FieldByID(ZAttribute::FieldExifCode)->AsString(), QStringLiteral("FNUMBER")); },
         [](TDlgAttr &d) { EXPECT_EQ(d.Edit_ExifCode->text(), QStringLiteral("FNUMBER")); }},
        {atDate, [](TDlgAttr &d) { d.Chk_Mandatory->setChecked(true); },
         [](const ZEntry &r) { EXPECT_TRUE(r.FieldByID(ZAttribute::FieldMandatory)->AsBoolean()); },
         [](TDlgAttr &d) { EXPECT_TRUE(d.Chk_Mandatory->isChecked()); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Type);
        const QString key = RunAttribute({}, [&](TDlgAttr &dialog) {
            dialog.Edit_Bezeichnung->setText(QStringLiteral("Typ %1").arg(c.Type));
            // The type comes before Fill, because a change of type resets the fields that depend
            // on it and would wipe what Fill entered.
            dialog.SelectDataType(c.Type);
            c.Fill(dialog);
            if (c.Type == atString || c.Type == atDigit) {
                dialog.MainPageControl->setCurrentWidget(dialog.Sheet_Optionen);
                SaveScreenshot(dialog, QStringLiteral("DlgAttributeEigenschaften-optionen-%1.png").arg(c.Type));
            }
            EXPECT_TRUE(dialog.Action_OkayExecute());
        });
        // Ends the whole test, not just this round, since every check below needs a valid key.
        ASSERT_FALSE(key.isEmpty());
        const std::unique_ptr<ZEntry> stored = Stored(key);
        EXPECT_EQ(stored->FieldByID(ZAttribute::FieldDataType)->AsInteger(), c.Type);
        c.CheckStored(*stored);
        // The second run passes the key, so the stored entry is opened. Its type was fixed by the
        // first save, hence the disabled box and label for each case.
        RunAttribute(key, [&](TDlgAttr &dialog) {
            EXPECT_EQ(dialog.SelectedDataType(), c.Type);
            EXPECT_FALSE(dialog.Cb_DataType_->isEnabled());
            EXPECT_FALSE(dialog.Lbl_Datentyp->isEnabled());
            c.CheckShown(dialog);
        });
    }
}

TEST_F(AttributeDefinitionDialogs, ChangingTheTypeResetsEveryFieldThatDependsOnIt)
{
    ZScriptedPrompter prompter;
    // The answer is queued before the dialog opens; adding a value asks for its text and takes it
    // from here.
    prompter.AnswerText(QStringLiteral("Rot"));
    RunAttribute({}, [&](TDlgAttr &dialog) {
        dialog.SelectDataType(atSelection);
        EXPECT_TRUE(dialog.Panel_Values->isEnabled());
        dialog.Action_AddValueExecute();
        EXPECT_EQ(ValueTexts(dialog), QStringList{QStringLiteral("Rot")});

        dialog.SelectDataType(atDigit);
        EXPECT_TRUE(dialog.ValueRows().empty());
        EXPECT_FALSE(dialog.Panel_Values->isEnabled());
        // The number fields get values other than their defaults, so that the switch to text below
        // has something visible to reset.
        dialog.Edit_Dezimals->SetValue(2);
        dialog.Edit_Einheit->setText(QStringLiteral("kg"));
        dialog.Edit_MinValue->SetValue(1);
        dialog.Chk_Mandatory->setChecked(true);

        dialog.SelectDataType(atString);
        EXPECT_EQ(Value(dialog.Edit_DataSize), 50);
        EXPECT_EQ(Value(dialog.Edit_Dezimals), 0);
        EXPECT_FALSE(dialog.Edit_Dezimals->isEnabled());
        EXPECT_TRUE(dialog.Edit_Einheit->text().isEmpty());
        EXPECT_FALSE(dialog.Edit_Einheit->isEnabled() || dialog.Lbl_Einheit->isEnabled());
        EXPECT_EQ(Value(dialog.Edit_MinValue), 0);
        EXPECT_FALSE(dialog.Edit_MinValue->isEnabled() || dialog.Lbl_MinValue->isEnabled());
        // The tick set for the number type is dropped by the change, yet the box stays usable,
        // because text attributes may be mandatory too.
        EXPECT_FALSE(dialog.Chk_Mandatory->isChecked());
        EXPECT_TRUE(dialog.Chk_Mandatory->isEnabled());
        EXPECT_TRUE(dialog.Chk_AllChars->isChecked());
        EXPECT_TRUE(dialog.Rg_CharCase->isEnabled());

        // Unticking all characters opens the single rules; ticking it again clears them.
        dialog.Chk_AllChars->setChecked(false);
        EXPECT_TRUE(dialog.Chk_CharsAtoZ->isEnabled() && dialog.Lbl_SpecialChars->isEnabled());
        dialog.Chk_Chars0to9->setChecked(true);
        dialog.Edit_SpecialChars->setText(QStringLiteral("#"));
        dialog.Chk_AllChars->setChecked(true);
        EXPECT_FALSE(dialog.Chk_Chars0to9->isChecked() || dialog.Chk_Chars0to9->isEnabled());
        EXPECT_TRUE(dialog.Edit_SpecialChars->text().isEmpty());
        // Cleared once more so that the single rules are open before the next change. Their
        // disabled state under the mask type then comes from the type and not from this box.
        dialog.Chk_AllChars->setChecked(false);
        // Position 2 is chosen so that the fall back to position 0 under the mask type can be
        // seen.
        dialog.Rg_CharCase->findChildren<QRadioButton *>().at(2)->setChecked(true);

        dialog.SelectDataType(atMask);
        EXPECT_EQ(Value(dialog.Edit_DataSize), 0);
        EXPECT_FALSE(dialog.Chk_AllChars->isChecked() || dialog.Chk_AllChars->isEnabled());
        EXPECT_FALSE(dialog.Chk_CharsAtoZ->isEnabled() || dialog.Edit_SpecialChars->isEnabled());
        EXPECT_FALSE(dialog.Rg_CharCase->isEnabled());
        EXPECT_EQ(CharCase(dialog), 0);
        // The bold label marks the field the chosen type cannot do without. It moves from the mask
        // to the EXIF code with the next change and is gone for a selection.
        EXPECT_TRUE(dialog.Edit_DataMask->isEnabled() && dialog.Lbl_DataMask->font().bold());
        dialog.Edit_DataMask->setText(QStringLiteral("00"));

        dialog.SelectDataType(atExif);
        EXPECT_TRUE(dialog.Edit_DataMask->text().isEmpty());
        EXPECT_FALSE(dialog.Lbl_DataMask->font().bold() || dialog.Lbl_DataMask->isEnabled());
        EXPECT_TRUE(dialog.Lbl_ExifCode->font().bold() && dialog.Edit_ExifCode->isEnabled());
        EXPECT_FALSE(dialog.Chk_Mandatory->isEnabled());

        dialog.SelectDataType(atSelection);
        // Coming back to the selection type does not bring "Rot" back; the values were dropped
        // when the type was first left.
        EXPECT_TRUE(dialog.ValueRows().empty());
        EXPECT_FALSE(dialog.Lbl_ExifCode->font().bold());
    });
    // The lambda never saves, so Run cancels the open dialog. No attribute row may remain from all
    // the changes.
    EXPECT_EQ(Rows(tAttributes), 0);
}

// The checks run in order; the first failure names its field, on its page, and writes nothing.
TEST_F(AttributeDefinitionDialogs, ChecksStopAtTheFirstFailureOnItsPageAndField)
{
    // Text is the number of the expected message and Field the object name of the widget that must
    // hold the focus. Min and Max are used for the number type only.
    struct Case
    {
        const char *Name;
        int Type;
        double Min;
        double Max;
        int Text; // 0: passes
        const char *Field;
    };
    // The first case lacks both name and mask, and only the name is reported, which proves the
    // order. A range of 5 to 5 fails just like 6 to 5, so the maximum must be greater. The pair 0
    // and 0 is equal as well but passes, and -3 to 0 passes as an ordinary range.
    const Case cases[] = {
        {"", atMask, 0, 0, 88, "Edit_Bezeichnung"},
        {"Maske", atMask, 0, 0, 9660, "Edit_DataMask"},
        {"Bereich", atDigit, 5, 5, 320, "Edit_MaxValue"},
        {"Bereich", atDigit, 6, 5, 320, "Edit_MaxValue"},
        {"Exif", atExif, 0, 0, 9661, "Edit_ExifCode"},
        {"Ohne Bereich", atDigit, 0, 0, 0, ""},
        {"Negativ", atDigit, -3, 0, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.Name) + " " + std::to_string(c.Type));
        ZScriptedPrompter prompter;
        // Counted anew for each case, since a passing case leaves its row behind: "Negativ" starts
        // with one attribute already stored.
        const int before = Rows(tAttributes);
        bool saved = false;
        QString focused;
        // These pointers are only compared after the run, never followed, because the dialog they
        // belong to is closed by then.
        QWidget *page = nullptr;
        QWidget *expectedPage = nullptr;
        RunAttribute({}, [&](TDlgAttr &dialog) {
            dialog.Edit_Bezeichnung->setText(QString::fromUtf8(c.Name));
            dialog.SelectDataType(c.Type);
            if (c.Type == atDigit) {
                dialog.Edit_MinValue->SetValue(c.Min);
                dialog.Edit_MaxValue->SetValue(c.Max);
            }
            saved = dialog.Action_OkayExecute();
            // Focus and page are read while the dialog is still open. After a failed check OK
            // leaves it open, and Run cancels it once the lambda returns.
            focused = FocusName(dialog);
            page = dialog.MainPageControl->currentWidget();
            // Only message 88, the missing name, belongs to the general page; the other failures
            // sit on the options page.
            expectedPage = c.Text == 88 ? dialog.Sheet_Allgemein : dialog.Sheet_Optionen;
        });
        if (c.Text == 0) {
            EXPECT_TRUE(saved);
            EXPECT_TRUE(prompter.Texts().isEmpty());
            EXPECT_EQ(Rows(tAttributes), before + 1);
            continue;
        }
        EXPECT_FALSE(saved);
        // Comparing the whole list shows that exactly one message came up, so no later check ran
        // after the first failure.
        EXPECT_EQ(prompter.Texts(), QStringList{GetLangText(c.Text)});
        EXPECT_EQ(focused, QString::fromLatin1(c.Field));
        EXPECT_EQ(page, expectedPage);
        EXPECT_EQ(Rows(tAttributes), before);
    }
}

// A number outside its range keeps the focus with the base's range error: nothing is written.
TEST_F(AttributeDefinitionDialogs, ANumberOutsideItsRangeIsReportedWithItsBounds)
{
    ZScriptedPrompter prompter;
    bool saved = true;
    QString focused;
    RunAttribute({}, [&](TDlgAttr &dialog) {
        dialog.Edit_Bezeichnung->setText(QStringLiteral("Zahl"));
        dialog.SelectDataType(atDigit);
        // The application reports a focus widget only for its active window, so the dialog is
        // activated before the field is focused.
        QApplication::setActiveWindow(&dialog);
        dialog.Edit_Dezimals->setFocus();
        // The range error depends on the field really having the focus, so the test stops here if
        // that could not be set up.
        ASSERT_EQ(QApplication::focusWidget(), dialog.Edit_Dezimals);
        dialog.Edit_Dezimals->setText(QStringLiteral("7"));
        saved = dialog.Action_OkayExecute();
        focused = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    });
    EXPECT_FALSE(saved);
    // The entered 7 lies outside the allowed 0 to 3, and the message must name both bounds.
    EXPECT_EQ(prompter.Texts(), QStringList{FormatLangText(288, {QStringLiteral("0"), QStringLiteral("3")})});
    EXPECT_EQ(focused, QStringLiteral("Edit_Dezimals"));
    EXPECT_EQ(Rows(tAttributes), 0);
}

TEST_F(AttributeDefinitionDialogs, SelectionValuesKeepTheirKeysAcrossSavesAndGoWithAnyOtherSave)
{
    ZScriptedPrompter prompter;
    // Answers are used up in order: three for the added values, then a cancelled one, then the new
    // text for the rename. Moving any of the calls below shifts all answers after it.
    for (const char *answer : {"Rot", " blau ", "Grün"})
        prompter.AnswerText(QString::fromUtf8(answer));
    prompter.AnswerText(std::nullopt);          // cancelled: nothing added
    prompter.AnswerText(QStringLiteral("Rosa")); // "Rot" renamed
    QStringList keys;
    const QString key = RunAttribute({}, [&](TDlgAttr &dialog) {
        dialog.Edit_Bezeichnung->setText(QStringLiteral("Farbe"));
        dialog.SelectDataType(atSelection);
        // Four adds for three values: the last one meets the cancelled prompt and must change
        // neither the rows nor the focus.
        for (int i = 0; i < 4; ++i)
            dialog.Action_AddValueExecute();
        // The rows are ordered by caption without regard to case; by character code "blau" would
        // come last. The blanks around " blau " are gone.
        EXPECT_EQ(ValueTexts(dialog), (QStringList{QStringLiteral("blau"), QStringLiteral("Grün"), QStringLiteral("Rot")}));
        // "Grün" was the last value really added, so it holds the focus although it is not the
        // last row.
        EXPECT_EQ(FocusedText(dialog.ListValues), QStringLiteral("Grün"));
        FocusRow(dialog.ListValues, QStringLiteral("Rot"));
        const QString red = ValueKeys(dialog).at(2);
        dialog.Action_EditValueExecute();
        EXPECT_EQ(ValueTexts(dialog), (QStringList{QStringLiteral("blau"), QStringLiteral("Grün"), QStringLiteral("Rosa")}));
        // A rename changes the text only. The key must stay, since it is what identifies the value
        // across saves.
        EXPECT_EQ(ValueKeys(dialog).at(2), red);
        keys = ValueKeys(dialog);
        SaveScreenshot(dialog, QStringLiteral("DlgAttributeEigenschaften-auswahl.png"));
        EXPECT_TRUE(dialog.Action_OkayExecute());
    });
    // Three adds, one cancelled add and one edit make five requests. This is an assertion because
    // index 4 is read below.
    ASSERT_EQ(prompter.TextRequests().size(), 5);
    EXPECT_EQ(prompter.TextRequests().at(0).Caption, GetLangText(767));
    EXPECT_EQ(prompter.TextRequests().at(0).Prompt, GetLangText(768));
    EXPECT_TRUE(prompter.TextRequests().at(0).Text.isEmpty());
    // An edit opens the prompt with the present text, whereas an add starts empty.
    EXPECT_EQ(prompter.TextRequests().at(4).Text, QStringLiteral("Rot"));
    QMap<QString, QString> stored = StoredValues(key);
    QStringList sortedKeys = keys;
    sortedKeys.sort();
    EXPECT_EQ(stored.keys(), sortedKeys);
    EXPECT_EQ(stored.value(keys.at(0)), QStringLiteral("blau"));
    EXPECT_EQ(stored.value(keys.at(2)), QStringLiteral("Rosa"));

    // Loaded again the rows come with their keys; one removed, one added: the others keep theirs.
    prompter.AnswerText(QStringLiteral("Gelb"));
    QStringList second;
    RunAttribute(key, [&](TDlgAttr &dialog) {
        // Compares the order as well as the keys: the reloaded rows are blau, Grün, Rosa again.
        EXPECT_EQ(ValueKeys(dialog), keys);
        EXPECT_EQ(FocusedText(dialog.ListValues), QStringLiteral("blau"));
        FocusRow(dialog.ListValues, QStringLiteral("Grün"));
        dialog.Action_RemoveValueExecute();
        // After "Grün" at index 1 is removed, the focus moves to the row above it.
        EXPECT_EQ(FocusedText(dialog.ListValues), QStringLiteral("blau"));
        dialog.Action_AddValueExecute();
        second = ValueKeys(dialog);
        EXPECT_TRUE(dialog.Action_OkayExecute());
    });
    stored = StoredValues(key);
    EXPECT_EQ(stored.size(), 3);
    EXPECT_TRUE(stored.contains(keys.at(0)) && stored.contains(keys.at(2)));
    EXPECT_FALSE(stored.contains(keys.at(1)));
    // Together with the count of three this shows that the stored keys are just those the dialog
    // listed: blau, Gelb and Rosa.
    for (const QString &k : second)
        EXPECT_TRUE(stored.contains(k));

    // An empty list leaves no value behind.
    RunAttribute(key, [&](TDlgAttr &dialog) {
        // Each removal works on the focused row, so the loop ends only because the focus passes to
        // a remaining row every time.
        while (!dialog.ValueRows().empty())
            dialog.Action_RemoveValueExecute();
        EXPECT_TRUE(dialog.Action_OkayExecute());
    });
    EXPECT_TRUE(StoredValues(key).isEmpty());

    // Value rows of an attribute of another type go with its next save.
    const QString text = AddCaptionedRow(*FDb, tAttributes, QStringLiteral("Notiz"));
    // The value row is written straight to the table, since the dialog offers no values for this
    // attribute. The dialog does not show the row, yet its save must delete it.
    AddCaptionedRow(*FDb, tAttrvalues, QStringLiteral("Rest"),
                    [&](ZDataRecord &r) { r.FieldByID(ZAttrValue::FieldAttribute)->SetAsString(text); });
    RunAttribute(text, [&](TDlgAttr &dialog) {
        EXPECT_TRUE(dialog.ValueRows().empty());
        EXPECT_TRUE(dialog.Action_OkayExecute());
    });
    EXPECT_TRUE(StoredValues(text).isEmpty());
}

TEST_F(AttributeDefinitionDialogs, GroupKeepsItsKindsAndAllowsExifOnlyWhilePicturesAreAmongThem)
{
    const QString group = AddCaptionedRow(*FDb, tAttrgroups, QStringLiteral("Technik"), [](ZDataRecord &r) {
        r.FieldByID(ZAttrGroup::FieldEnabled)->SetAsBoolean(true);
        r.FieldByID(ZAttrGroup::FieldByExifOnly)->SetAsBoolean(true);
    });
    // Kind "1000" is the one the EXIF box depends on; "0500" is a second kind that stays listed
    // throughout.
    for (const char *code : {"1000", "0500"})
        AddCaptionedRow(*FDb, tAttrgrpobj, QString(), [&](ZDataRecord &r) {
            r.FieldByID(ZAttrGroupObject::FieldAttrGroup)->SetAsString(group);
            r.FieldByID(ZAttrGroupObject::FieldObjekt)->SetAsString(QString::fromLatin1(code));
        });
    QStringList offered;
    // Prepared before the group dialog runs, but used only when that dialog opens the chooser
    // further down. By then "1000" has been removed and can be offered again.
    ZModalScript<TDlgSelectObject> choose([&](TDlgSelectObject &chooser) {
        offered = RowTexts(chooser.List);
        SaveScreenshot(chooser, QStringLiteral("DlgSelectObject.png"));
        FocusRow(chooser.List, KindText(QStringLiteral("1000")));
        chooser.Action_OkayExecute();
    });
    RunGroup(group, [&](TDlgGroup &dialog) {
        // The list is ordered by caption, not by code or by the order of the rows, so the expected
        // texts are sorted the same way.
        QStringList loaded{KindText(QStringLiteral("1000")), KindText(QStringLiteral("0500"))};
        loaded.sort(Qt::CaseInsensitive);
        EXPECT_EQ(RowTexts(dialog.ListObjects), loaded);
        EXPECT_EQ(FocusedText(dialog.ListObjects), loaded.first());
        EXPECT_TRUE(dialog.Chk_ByExifOnly->isEnabled() && dialog.Chk_ByExifOnly->isChecked());
        EXPECT_TRUE(dialog.Chk_Enabled->isChecked());

        FocusRow(dialog.ListObjects, KindText(QStringLiteral("1000")));
        dialog.Action_DeleteObjectExecute();
        // Removing the picture kind both clears and disables the box.
        EXPECT_FALSE(dialog.Chk_ByExifOnly->isChecked() || dialog.Chk_ByExifOnly->isEnabled());
        EXPECT_EQ(FocusedText(dialog.ListObjects), KindText(QStringLiteral("0500")));

        dialog.Action_AddObjectExecute();
        EXPECT_TRUE(dialog.Chk_ByExifOnly->isEnabled());
        // Adding the kind again only enables the box; the earlier tick is not restored, which is
        // why false is stored at the end.
        EXPECT_FALSE(dialog.Chk_ByExifOnly->isChecked());
        EXPECT_EQ(FocusedText(dialog.ListObjects), KindText(QStringLiteral("1000")));
        dialog.Edit_Bezeichnung->setText(QStringLiteral(" Technik "));
        dialog.Chk_VarCaption->setChecked(true);
        SaveScreenshot(dialog, QStringLiteral("DlgAttributeGroupEigenschaften.png"));
        EXPECT_TRUE(dialog.Action_OkayExecute());
    });
    EXPECT_TRUE(choose.Fired());
    QStringList expected;
    for (const QString &code : AllowedKinds())
        if (code != QLatin1String("0500"))
            expected.append(KindText(code));
    EXPECT_EQ(offered, expected);
    EXPECT_EQ(StoredKinds(group), (QStringList{QStringLiteral("0500"), QStringLiteral("1000")}));
    // A group's caption keeps its outer blanks, unlike the name of an attribute, which is trimmed
    // on saving.
    EXPECT_EQ(Column(tAttrgroups, group, QStringLiteral("caption")), QStringLiteral(" Technik "));
    const std::unique_ptr<ZEntry> stored = ReadEntry(tAttrgroups, group);
    EXPECT_FALSE(stored->FieldByID(ZAttrGroup::FieldByExifOnly)->AsBoolean());
    EXPECT_TRUE(stored->FieldByID(ZAttrGroup::FieldVarCaption)->AsBoolean());

    // Without pictures the box is saved as it shows, and with every kind listed the chooser
    // opens empty and can only be cancelled.
    bool emptyFired = false;
    const QString full = RunGroup({}, [&](TDlgGroup &dialog) {
        dialog.Edit_Bezeichnung->setText(QStringLiteral("Alles"));
        EXPECT_FALSE(dialog.Chk_ByExifOnly->isEnabled());
        for (const QString &code : AllowedKinds()) {
            // A fresh script for each round, as every add opens a new chooser. Each pick takes one
            // kind out of the next offer, until none is left.
            ZModalScript<TDlgSelectObject> pick([&](TDlgSelectObject &chooser) {
                FocusRow(chooser.List, KindText(code));
                chooser.Action_OkayExecute();
            });
            dialog.Action_AddObjectExecute();
        }
        EXPECT_EQ(dialog.ListedCodes().size(), AllowedKinds().size());
        const int before = dialog.ListedCodes().size();
        ZModalScript<TDlgSelectObject> empty([&](TDlgSelectObject &chooser) {
            emptyFired = true;
            EXPECT_EQ(chooser.List->model()->rowCount(), 0);
            // With no row to take, OK must leave the chooser open, so the test has to cancel it to
            // get back to the group dialog.
            chooser.Action_OkayExecute();
            EXPECT_TRUE(chooser.isVisible());
            chooser.Action_Cancel->trigger();
        });
        dialog.Action_AddObjectExecute();
        EXPECT_EQ(dialog.ListedCodes().size(), before);
        // Taking the picture kind out again explains the count of one less than all kinds below,
        // and leaves the EXIF box cleared for the save.
        FocusRow(dialog.ListObjects, KindText(QStringLiteral("1000")));
        dialog.Action_DeleteObjectExecute();
        EXPECT_TRUE(dialog.Action_OkayExecute());
    });
    EXPECT_TRUE(emptyFired);
    EXPECT_EQ(StoredKinds(full).size(), AllowedKinds().size() - 1);
    EXPECT_FALSE(ReadEntry(tAttrgroups, full)->FieldByID(ZAttrGroup::FieldByExifOnly)->AsBoolean());
}

TEST_F(AttributeDefinitionDialogs, KindChooserKeepsTheOrderGivenAndFindsRowsAsTheUserTypes)
{
    std::vector<TGlobalObjectData> entries;
    // The codes are deliberately out of numeric order, so a chooser that sorted its rows by code
    // would be noticed.
    for (const char *code : {"0500", "1000", "0100", "0200"}) {
        TGlobalObjectData entry;
        GetObjectTypeData(QString::fromLatin1(code), entry);
        entries.push_back(entry);
    }
    QStringList shown;
    QString first;
    QStringList found;
    ZModalScript<TDlgSelectObject> script([&](TDlgSelectObject &chooser) {
        shown = RowTexts(chooser.List);
        first = FocusedText(chooser.List);
        // Two letters in upper case, one in lower case and one as written: the search must not
        // depend on case.
        for (const QString &typed : {KindText(QStringLiteral("0100")).left(2).toUpper(),
                                     KindText(QStringLiteral("0200")).left(1).toLower(),
                                     KindText(QStringLiteral("1000")).left(1)}) {
            // Qt's item views join keys typed within this interval into one search text. Waiting a
            // little longer makes each round a new search instead of extending the last one.
            QTest::qWait(QApplication::keyboardInputInterval() + 50);
            QTest::keyClicks(chooser.List, typed);
            found.append(FocusedText(chooser.List));
        }
        // Return accepts the focused row, which is the one found last, so the call below yields
        // "1000".
        QTest::keyClick(chooser.List, Qt::Key_Return);
    });
    EXPECT_EQ(SelectObjectKind(entries), QStringLiteral("1000"));
    EXPECT_EQ(shown, (QStringList{KindText(QStringLiteral("0500")), KindText(QStringLiteral("1000")),
                                  KindText(QStringLiteral("0100")), KindText(QStringLiteral("0200"))}));
    EXPECT_EQ(first, shown.first());
    // Each search starts at the top, so a row above the focused one is found too.
    EXPECT_EQ(found, (QStringList{KindText(QStringLiteral("0100")), KindText(QStringLiteral("0200")),
                                  KindText(QStringLiteral("1000"))}));

    // Escape must give an empty code. The check that the script fired rules out an empty result
    // from a chooser that never opened.
    ZModalScript<TDlgSelectObject> cancel([](TDlgSelectObject &chooser) { QTest::keyClick(chooser.List, Qt::Key_Escape); });
    EXPECT_TRUE(SelectObjectKind(entries).isEmpty());
    EXPECT_TRUE(cancel.Fired());
}

} // namespace attributedefinitiondialogstest
