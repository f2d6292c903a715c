// The attribute values editor on a real catalogue: the tree of attachments of one or several
// objects, the in-place editors and their keys, what Save writes, the rights, and the entry
// routine's transaction and row locks.
#include "PropertyDialogTestSupport.h"

#include "DialogTestSupport.h"
#include "attributes/DlgAttribute.h"
#include "Language.h"
#include "MariaDbTestServer.h"
#include "OrvenaEdit.h"
#include "OtherSession.h"
#include "OrvenaLists.h"
#include "QtPrinters.h"
#include "entities/Attribute.h"
#include "entities/OrtePersonen.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

using columndata::tAttrgroups;
using columndata::tAttrgrpattr;
using columndata::tAttrgrpobj;
using columndata::tAttributes;
using columndata::tAttrobjdata;
using columndata::tAttrobjgroups;
using columndata::tAttrvalues;

namespace attributeeditortest {

// This type code ties the test rows to the dialog: AddGroup and Attach store it with their rows,
// and Open and EditObjectAttributes pass it in, so the dialog looks for groups of the same object
// type that the tests set up.
const QString kPersons = QStringLiteral("0500");

// Tests build their rows in three layers: definitions (AddAttribute, AddChoice, AddGroup), a
// group's attachment to a person (Attach) and the values below an attachment (Store). They then
// drive the dialog through Open or EditObjectAttributes and read the tables back with
// StoredValues, Attachments and AttachmentKeys, so a check of what Save wrote does not lean on the
// dialog's own model.
class AttributeEditor : public PropertyDialogTest
{
protected:
    void SetUp() override
    {
        PropertyDialogTest::SetUp();
        // A default-constructed QLocale is a copy of the current default, so it has to be taken
        // before setDefault replaces that default.
        FLocale = QLocale();
        // Expected texts such as "3,5 cm" and "17.05.1980", and the comma typed into the number
        // editor, hold only with German formatting, whatever locale the machine has.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    void TearDown() override
    {
        // The default locale belongs to the whole process, so tests outside this fixture would
        // otherwise run with the German one.
        QLocale::setDefault(FLocale);
        PropertyDialogTest::TearDown();
    }

    // The helpers work on the open database: the file, or the server in the lock tests.
    QString AddPerson(const QString &caption)
    {
        return AddCaptionedRow(*DataBase, tPersonen, caption, [](ZDataRecord &r) {
            r.FieldByID(ZPerson::FieldPersonenGruppe)->SetAsString(QStringLiteral("-"));
        });
    }

    // The optional callback runs last and can therefore override the defaults set here, as the
    // test of the editors does when it turns FieldAllChars off again. The returned key is what
    // groups, choices and stored values refer to.
    QString AddAttribute(const QString &caption, int type, const std::function<void(ZDataRecord &)> &fill = {})
    {
        return AddCaptionedRow(*DataBase, tAttributes, caption, [&](ZDataRecord &r) {
            r.FieldByID(ZAttribute::FieldDataType)->SetAsInteger(type);
            r.FieldByID(ZAttribute::FieldAllChars)->SetAsBoolean(true);
            if (fill)
                fill(r);
        });
    }

    // An enabled group for persons with the attributes in this order.
    QString AddGroup(const QString &caption, const QStringList &attributes, bool varCaption = false)
    {
        // The group row has to come first, because the object row and the attribute rows below
        // store its key.
        const QString group = AddCaptionedRow(*DataBase, tAttrgroups, caption, [&](ZDataRecord &r) {
            r.FieldByID(ZAttrGroup::FieldEnabled)->SetAsBoolean(true);
            r.FieldByID(ZAttrGroup::FieldVarCaption)->SetAsBoolean(varCaption);
        });
        AddCaptionedRow(*DataBase, tAttrgrpobj, QString(), [&](ZDataRecord &r) {
            r.FieldByID(ZAttrGroupObject::FieldAttrGroup)->SetAsString(group);
            r.FieldByID(ZAttrGroupObject::FieldObjekt)->SetAsString(kPersons);
        });
        // The increment sits inside the callback, so the first attribute gets position 1 and a
        // list of four gets 1 to 4, as long as the callback runs once for a row.
        int position = 0;
        for (const QString &attribute : attributes)
            AddCaptionedRow(*DataBase, tAttrgrpattr, QString(), [&](ZDataRecord &r) {
                r.FieldByID(ZAttrGroupAttr::FieldAttrGroup)->SetAsString(group);
                r.FieldByID(ZAttrGroupAttr::FieldSortPos)->SetAsInteger(++position);
                r.FieldByID(ZAttrGroupAttr::FieldAttribute)->SetAsString(attribute);
            });
        return group;
    }

    // The returned key, not the caption, is what a selection attribute stores as its value: the
    // tree shows "Blau" while StoredValues gives the key of that choice.
    QString AddChoice(const QString &attribute, const QString &caption)
    {
        return AddCaptionedRow(*DataBase, tAttrvalues, caption, [&](ZDataRecord &r) {
            r.FieldByID(ZAttrValue::FieldAttribute)->SetAsString(attribute);
        });
    }

    // Returns the key of the attachment, under which Store files the values. The same group may be
    // attached to one object twice; the two rows then differ in this key and their position.
    QString Attach(const QString &object, const QString &group, int position)
    {
        return AddCaptionedRow(*DataBase, tAttrobjgroups, QString(), [&](ZDataRecord &r) {
            // Makes the caption null rather than empty. AttachmentRows prints null as "-", so an
            // expectation ending in "/1/-" means an attachment at position 1 without a caption of
            // its own, while an empty caption would leave nothing after the last slash.
            r.FieldByID(FieldIdCaption)->Clear();
            r.FieldByID(ZAttrObjGroup::FieldObjekt)->SetAsString(object);
            r.FieldByID(ZAttrObjGroup::FieldObjType)->SetAsString(kPersons);
            r.FieldByID(ZAttrObjGroup::FieldSortPos)->SetAsInteger(position);
            r.FieldByID(ZAttrObjGroup::FieldAttrGroup)->SetAsString(group);
        });
    }

    // Nothing is converted here, so the data must already have its stored form: "19800517" for a
    // date, or a choice's key for a selection.
    void Store(const QString &attachment, const QString &attribute, const QString &data)
    {
        AddCaptionedRow(*DataBase, tAttrobjdata, QString(), [&](ZDataRecord &r) {
            r.FieldByID(ZAttrObjData::FieldObjGroup)->SetAsString(attachment);
            r.FieldByID(ZAttrObjData::FieldAttribute)->SetAsString(attribute);
            r.FieldByID(ZAttrObjData::FieldAttrData)->SetAsString(data);
        });
    }

    // The stored values of an attachment as "attribute key=data", sorted.
    QStringList StoredValues(const QString &attachment)
    {
        // An attribute without a value row gives no entry, while a stored empty value gives
        // "key=". Tests rely on this difference to tell "not written" from "written as empty".
        QStringList values;
        std::unique_ptr<ZResultSet> rows =
            DataBase->GetTable(tAttrobjdata)->SelectWhere(QStringLiteral("objgroup = ?"), true, {attachment});
        while (rows->Next())
            values.append(rows->GetFieldText(ZAttrObjData::FieldAttribute) + QLatin1Char('=') +
                          rows->GetFieldText(ZAttrObjData::FieldAttrData));
        // Tests that expect several values pass them through Sorted as well, so the comparison
        // does not depend on which attribute's key happens to come first.
        return Sorted(values);
    }

    // The object's attachments by position (then key) as key and as "group key/sortpos/own caption".
    QList<std::pair<QString, QString>> AttachmentRows(const QString &object)
    {
        QList<std::tuple<int, QString, QString>> rows;
        std::unique_ptr<ZResultSet> set =
            DataBase->GetTable(tAttrobjgroups)->SelectWhere(QStringLiteral("objekt = ?"), true, {object});
        while (set->Next()) {
            const ZDataRecord *r = set->Current();
            const ZField *caption = r->FieldByID(FieldIdCaption);
            const int position = r->FieldByID(ZAttrObjGroup::FieldSortPos)->AsInteger();
            rows.append({position, r->Ukey(),
                         QStringLiteral("%1/%2/%3")
                             .arg(r->FieldByID(ZAttrObjGroup::FieldAttrGroup)->AsString())
                             .arg(position)
                             .arg(caption->IsNull() ? QStringLiteral("-") : caption->AsString())});
        }
        // Tuples compare element by element: the position decides first, and the key settles equal
        // positions, which makes the result repeatable.
        std::sort(rows.begin(), rows.end());
        QList<std::pair<QString, QString>> result;
        for (const auto &[position, key, text] : rows)
            result.append({key, text});
        return result;
    }

    QStringList Attachments(const QString &object)
    {
        QStringList texts;
        for (const auto &row : AttachmentRows(object))
            texts.append(row.second);
        return texts;
    }

    // Entry i here is the same attachment as entry i of Attachments, since both go through
    // AttachmentRows. Tests use this to get at the key of an attachment that Save has just
    // created.
    QStringList AttachmentKeys(const QString &object)
    {
        QStringList keys;
        for (const auto &row : AttachmentRows(object))
            keys.append(row.first);
        return keys;
    }

    // Takes its list by value, so the caller's list keeps its order and a braced list can be
    // passed directly.
    static QStringList Sorted(QStringList list)
    {
        list.sort();
        return list;
    }

    // The dialog for the persons, shown without its own modal loop.
    std::unique_ptr<TDlgAttribute> Open(const QStringList &keys, bool editRight = true)
    {
        std::unique_ptr<TDlgAttribute> dialog(TDlgOrvena::create<TDlgAttribute>(nullptr));
        dialog->Setup(kPersons, DataBase->TableByTypeCode(kPersons), keys, editRight);
        dialog->setWindowModality(Qt::NonModal);
        dialog->show();
        // The tests go on to send keys, move the focus and measure columns, so the window has to
        // be on the screen before the dialog is handed out.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }

    // Every row as "name | value", attribute rows indented, in tree order.
    static QStringList Tree(const TDlgAttribute &dialog)
    {
        QStringList lines;
        const QStandardItemModel *model = dialog.Model();
        for (int g = 0; g < model->rowCount(); ++g) {
            lines.append(model->item(g, 0)->text() + QStringLiteral(" | ") + model->item(g, 1)->text());
            // Attribute rows hang below the item in column 0 of the group, so the inner loop
            // counts that item's children and takes both columns from it. An empty value leaves
            // nothing after the bar, as in "  Ort | ".
            const QStandardItem *group = model->item(g, 0);
            for (int a = 0; a < group->rowCount(); ++a)
                lines.append(QStringLiteral("  ") + group->child(a, 0)->text() + QStringLiteral(" | ") +
                             group->child(a, 1)->text());
        }
        return lines;
    }

    // An attribute of -1 stands for the group's own row. The model gives a null item for a group
    // index past the end, and that null is returned instead of being dereferenced. The result
    // serves as the row's identity when tests compare it with FocusedNode or the editor's Node.
    static QStandardItem *Node(const TDlgAttribute &dialog, int group, int attribute = -1)
    {
        QStandardItem *node = dialog.Model()->item(group, 0);
        return attribute < 0 || !node ? node : node->child(attribute, 0);
    }

    // Node gives the item of column 0, so the column is switched here. Column 1 is the value
    // column, whose focus opens the editor through a posted message; a test that focuses it has to
    // let events run before it looks for the editor. Focusing column 0 ends an open edit.
    static void Focus(TDlgAttribute &dialog, QStandardItem *node, int column = 0)
    {
        dialog.VTree->setCurrentIndex(node->index().siblingAtColumn(column));
    }

    // Opens the row's editor as the value column's focus does.
    template <class T> static T *EditorOf(TDlgAttribute &dialog, QStandardItem *node)
    {
        // Calling EditNode directly opens the editor without a detour through the event loop. The
        // result is null both when no edit was opened and when the editor is not a T, so callers
        // check it before they use it.
        dialog.EditNode(node);
        if (!dialog.EditLink())
            return nullptr;
        return qobject_cast<T *>(dialog.EditLink()->Editor());
    }

    static void Press(QWidget *widget, Qt::Key key)
    {
        QTest::keyClick(widget, key);
        // Lets follow-up work that a key has posted run before the next check. Where the next
        // editor opens this way, tests additionally wait with WaitUntil.
        QCoreApplication::processEvents();
    }

    QLocale FLocale;
};

} // namespace attributeeditortest

using namespace attributeeditortest;

// Two persons with the same group still get a group row each, and the row's value column names the
// person. A group added in the dialog is a single row for all the objects and turns into one
// attachment per object when it is saved.
TEST_F(AttributeEditor, SeveralObjectsShowEachAttachmentInOrderAndANewGroupIsWrittenOncePerObject)
{
    const QString place = AddAttribute(QStringLiteral("Ort"), atString);
    const QString trip = AddGroup(QStringLiteral("Reise"), {place});
    const QString camera = AddGroup(QStringLiteral("Kamera"), {place});
    const QString berta = AddPerson(QStringLiteral("Berta"));
    const QString anton = AddPerson(QStringLiteral("Anton"));
    // Only this attachment receives a value row; Anton's two stay without values, which is why
    // their lines in the tree end after the bar.
    Store(Attach(berta, trip, 1), place, QStringLiteral("Rom"));
    Attach(anton, trip, 1);
    Attach(anton, camera, 2);

    auto dialog = Open({berta, anton});
    // Equal positions go by the objects' sort texts, whatever order the keys came in.
    EXPECT_EQ(Tree(*dialog), (QStringList{"Reise | Anton", "  Ort | ", "Reise | Berta", "  Ort | Rom", "Kamera | Anton",
                                          "  Ort | "}));
    // Rows follow the first one, so the disabled MoveDown shows that moving is not offered while
    // the attachments of two objects are displayed.
    Focus(*dialog, Node(*dialog, 0));
    EXPECT_FALSE(dialog->Action_MoveUp->isEnabled());
    EXPECT_FALSE(dialog->Action_MoveDown->isEnabled());

    const int index = dialog->Cb_AttributeGroups_->findText(QStringLiteral("Kamera"));
    ASSERT_GE(index, 0);
    dialog->Cb_AttributeGroups_->setCurrentIndex(index);
    dialog->Action_Add->trigger();
    ASSERT_EQ(dialog->Model()->rowCount(), 4);
    // The three earlier attachments take six lines, a group line and an attribute line each, so
    // the new group starts at index 6. Its value column carries a fixed text in place of a
    // person's name.
    EXPECT_EQ(Tree(*dialog).mid(6), (QStringList{"Kamera | Neu für alle Objekte", "  Ort | "}));
    EXPECT_EQ(dialog->FocusedRow()->AttributeKey, place) << "the new group's first attribute is focused";
    dialog->VTree->expandAll();
    SaveScreenshot(*dialog, QStringLiteral("attribute-editor-several.png"));

    ZScriptedPrompter prompter({mrYes});
    dialog->Action_Save->trigger();
    EXPECT_FALSE(dialog->isVisible());
    // Both new attachments get position 3. That follows Anton's last position, 2, while Berta, who
    // only had position 1, is left with a gap.
    EXPECT_EQ(Attachments(berta), (QStringList{trip + "/1/-", camera + "/3/-"}));
    EXPECT_EQ(Attachments(anton), (QStringList{trip + "/1/-", camera + "/2/-", camera + "/3/-"}));
    // Entry 1 is Berta's new attachment. Its untouched text attribute is stored as an empty value,
    // so a value row exists although nothing was typed.
    EXPECT_EQ(StoredValues(AttachmentKeys(berta).at(1)), QStringList{place + "="});
}

// The new name belongs to the attachment, not to the group: both expected rows carry the same
// group key, and just the second has its own caption. The group is created with FieldVarCaption
// set, and the rename command is expected to be available for it.
TEST_F(AttributeEditor, AGroupAttachedTwiceIsRenamedInOneAttachmentOnly)
{
    const QString note = AddAttribute(QStringLiteral("Notiz"), atString);
    const QString group = AddGroup(QStringLiteral("Urlaub"), {note}, true);
    const QString anna = AddPerson(QStringLiteral("Anna"));
    Attach(anna, group, 1);
    Attach(anna, group, 2);

    auto dialog = Open({anna});
    ASSERT_EQ(dialog->Model()->rowCount(), 2);
    Focus(*dialog, Node(*dialog, 1));
    ASSERT_TRUE(dialog->Action_RenameGroup->isEnabled());
    ZScriptedPrompter prompter({mrYes});
    // The blanks around the answer must disappear: both the tree and the stored caption are
    // expected as "Urlaub 2026".
    prompter.AnswerText(QStringLiteral("  Urlaub 2026 "));
    dialog->Action_RenameGroup->trigger();
    ASSERT_EQ(prompter.TextRequests().size(), 1);
    EXPECT_EQ(prompter.TextRequests()[0].Caption, QStringLiteral("Gruppe umbenennen"));
    EXPECT_EQ(prompter.TextRequests()[0].MaxLength, 50) << "a longer name would fail the whole save";
    // With a single object the group rows name no person, so nothing follows their bar.
    EXPECT_EQ(Tree(*dialog), (QStringList{"Urlaub | ", "  Notiz | ", "Urlaub 2026 | ", "  Notiz | "}));

    dialog->Action_SaveExecute();
    EXPECT_EQ(Attachments(anna), (QStringList{group + "/1/-", group + "/2/Urlaub 2026"}));
}

TEST_F(AttributeEditor, MovingAGroupExchangesPositionsThatSaveWrites)
{
    const QString note = AddAttribute(QStringLiteral("Notiz"), atString);
    const QString trip = AddGroup(QStringLiteral("Reise"), {note});
    const QString camera = AddGroup(QStringLiteral("Kamera"), {note});
    const QString anna = AddPerson(QStringLiteral("Anna"));
    Attach(anna, trip, 1);
    Attach(anna, camera, 2);
    auto dialog = Open({anna});
    dialog->resize(801, 400);
    // The name column is expected to follow a resize to half of the tree's width, so the resize
    // has to reach the tree before the width is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->VTree->columnWidth(0), qRound(dialog->VTree->width() * 0.5));

    Focus(*dialog, Node(*dialog, 0));
    ASSERT_TRUE(dialog->Action_MoveDown->isEnabled());
    dialog->Action_MoveDown->trigger();
    EXPECT_EQ(Tree(*dialog), (QStringList{"Kamera | ", "  Notiz | ", "Reise | ", "  Notiz | "}));
    EXPECT_EQ(dialog->FocusedRow()->GroupKey, trip) << "the moved group keeps the focus";
    dialog->Action_MoveUp->trigger();
    dialog->Action_MoveUp->trigger(); // the first row has no row above: nothing changes
    EXPECT_EQ(Tree(*dialog).first(), QStringLiteral("Reise | "));
    // The moves so far cancel out: one down, one up, and one up without effect. Kamera, now the
    // second row, goes up, which is the one change left for Save: Kamera gets position 1 and Reise
    // position 2.
    Focus(*dialog, Node(*dialog, 1));
    dialog->Action_MoveUp->trigger();
    ZScriptedPrompter prompter({mrYes});
    dialog->Action_SaveExecute();
    EXPECT_EQ(Attachments(anna), (QStringList{camera + "/1/-", trip + "/2/-"}));
}

TEST_F(AttributeEditor, ARemovedAttachmentGoesWithItsValuesUnlessTheRemovalIsTakenBack)
{
    const QString note = AddAttribute(QStringLiteral("Notiz"), atString);
    const QString group = AddGroup(QStringLiteral("Urlaub"), {note});
    for (const bool undo : {false, true}) {
        SCOPED_TRACE(undo ? "undone" : "removed");
        // Each pass gets a person and an attachment of its own, so the removal in the first pass
        // cannot influence the second, although both share the group.
        const QString anna = AddPerson(QStringLiteral("Anna"));
        const QString attachment = Attach(anna, group, 1);
        Store(attachment, note, QStringLiteral("Strand"));
        auto dialog = Open({anna});
        Focus(*dialog, Node(*dialog, 0));
        // The command marks the group but leaves its row in the tree: the node is still used
        // below, and the removal can be taken back until Save.
        dialog->Action_Remove->trigger();
        EXPECT_FALSE(dialog->Action_Remove->isEnabled());
        EXPECT_TRUE(dialog->Action_UndoRemove->isEnabled());
        EXPECT_EQ(dialog->EditLink(), nullptr);
        dialog->EditNode(Node(*dialog, 0, 0));
        EXPECT_EQ(dialog->EditLink(), nullptr) << "a group marked for removal is not edited";
        if (undo)
            dialog->Action_UndoRemove->trigger();
        ZScriptedPrompter prompter({mrYes});
        dialog->Action_SaveExecute();
        // After an undone removal the attachment must still have its old key. A row deleted and
        // written anew would show up here with a different one.
        EXPECT_EQ(AttachmentKeys(anna), undo ? QStringList{attachment} : QStringList());
        EXPECT_EQ(StoredValues(attachment), undo ? QStringList{note + "=Strand"} : QStringList());
    }
}

// Through the entry routine: Save writes inside the objects' transaction, which ends with the
// dialog.
TEST_F(AttributeEditor, AnUntouchedYesNoStoresNothingInAStoredAttachmentAndNoInANewOne)
{
    const QString paid = AddAttribute(QStringLiteral("Bezahlt"), atBoolean);
    const QString group = AddGroup(QStringLiteral("Abrechnung"), {paid});
    const QString anna = AddPerson(QStringLiteral("Anna"));
    const QString stored = Attach(anna, group, 1);

    ZScriptedPrompter prompter({mrYes});
    bool inTransaction = false;
    // EditObjectAttributes returns only after the dialog has closed, so the checks on the open
    // dialog run inside this callback and results leave it through captured variables. The later
    // check of Fired matters, because without it a dialog that never opened would pass with none
    // of these checks made.
    ZModalScript<TDlgAttribute> script([&](TDlgAttribute &dialog) {
        inTransaction = FDb->InTransaction();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Attribute"));
        EXPECT_EQ(Tree(dialog), (QStringList{"Abrechnung | ", "  Bezahlt | Nein"}));
        // Abrechnung is the only group in the catalogue, so it is added a second time without a
        // choice in the combo box.
        dialog.Action_Add->trigger();
        dialog.Action_Save->trigger();
    });
    EditObjectAttributes(kPersons, {anna});
    ASSERT_TRUE(script.Fired());
    EXPECT_TRUE(inTransaction);
    EXPECT_FALSE(FDb->InTransaction());
    const QStringList keys = AttachmentKeys(anna);
    ASSERT_EQ(keys.size(), 2);
    EXPECT_EQ(keys.at(0), stored);
    // Showing "Nein" for a missing value does not count as a change: the existing attachment stays
    // without a value row. The attachment created by this Save gets an explicit "0" for the same
    // attribute.
    EXPECT_EQ(StoredValues(stored), QStringList());
    EXPECT_EQ(StoredValues(keys.at(1)), QStringList{paid + "=0"});
}

// Typed, displayed and stored forms differ by type: "3,5" is shown as "3,5 cm" and stored as
// "3.500", a selection shows its caption and stores its key, and an emptied date is stored as
// "00000000".
TEST_F(AttributeEditor, EachTypesEditorStoresItsValueInStoredForm)
{
    const QString colour = AddAttribute(QStringLiteral("Farbe"), atSelection);
    // Rot is created before Blau, so the offer of "Blau" below shows that the choices are sorted
    // by caption and not taken in the order of their creation.
    const QString red = AddChoice(colour, QStringLiteral("Rot"));
    const QString blue = AddChoice(colour, QStringLiteral("Blau"));
    const QString length = AddAttribute(QStringLiteral("Länge"), atDigit, [](ZDataRecord &r) {
        // The decimal place and the unit shape the display, where a missing value reads "0,0 cm".
        // The stored text has three decimals and no unit.
        r.FieldByID(ZAttribute::FieldDezimals)->SetAsInteger(1);
        r.FieldByID(ZAttribute::FieldEinheit)->SetAsString(QStringLiteral("cm"));
    });
    const QString born = AddAttribute(QStringLiteral("Geboren"), atDate);
    const QString name = AddAttribute(QStringLiteral("Rufname"), atString, [](ZDataRecord &r) {
        // With FieldAllChars off, letters and the blank from FieldSpecialChars get through. Typing
        // "hANS-peter2 x" therefore loses "-" and "2", and with this case setting the words come
        // out as "Hanspeter X".
        r.FieldByID(ZAttribute::FieldCharCase)->SetAsInteger(3);
        r.FieldByID(ZAttribute::FieldAllChars)->SetAsBoolean(false);
        r.FieldByID(ZAttribute::FieldCharsAtoZ)->SetAsBoolean(true);
        r.FieldByID(ZAttribute::FieldSpecialChars)->SetAsString(QStringLiteral(" "));
    });
    const QString group = AddGroup(QStringLiteral("Daten"), {colour, length, born, name});
    const QString anna = AddPerson(QStringLiteral("Anna"));
    const QString attachment = Attach(anna, group, 1);
    Store(attachment, born, QStringLiteral("19800517"));

    auto dialog = Open({anna});
    EXPECT_EQ(Tree(*dialog), (QStringList{"Daten | ", "  Farbe | ", "  Länge | 0,0 cm", "  Geboren | 17.05.1980",
                                          "  Rufname | "}));
    // A selection without a value offers its first value, sorted; leaving stores it.
    auto *combo = EditorOf<QComboBox>(*dialog, Node(*dialog, 0, 0));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Blau"));
    Press(combo, Qt::Key_Return);
    EXPECT_EQ(dialog->EditLink(), nullptr);

    auto *number = EditorOf<TBDBFloatEdit>(*dialog, Node(*dialog, 0, 1));
    ASSERT_NE(number, nullptr);
    // The editor opens with the current value in it; selecting everything makes the typed text
    // replace that value instead of being inserted into it.
    number->selectAll();
    QTest::keyClicks(number, QStringLiteral("3,5"));
    SaveScreenshot(*dialog, QStringLiteral("attribute-editor-number.png"));
    Press(number, Qt::Key_Return);

    auto *date = EditorOf<TBDBDateEdit>(*dialog, Node(*dialog, 0, 2));
    ASSERT_NE(date, nullptr);
    // Emptying the field is a change as well: the stored "19800517" is replaced by "00000000", and
    // the value row remains.
    date->clear();
    Press(date, Qt::Key_Return);

    auto *text = EditorOf<QLineEdit>(*dialog, Node(*dialog, 0, 3));
    ASSERT_NE(text, nullptr);
    QTest::keyClicks(text, QStringLiteral("hANS-peter2 x"));
    EXPECT_EQ(text->text(), QStringLiteral("Hanspeter X")) << "digits and '-' are refused, words start upper case";
    Press(text, Qt::Key_Return);

    EXPECT_EQ(Tree(*dialog), (QStringList{"Daten | ", "  Farbe | Blau", "  Länge | 3,5 cm", "  Geboren | ",
                                          "  Rufname | Hanspeter X"}));
    (void)red;
    ZScriptedPrompter prompter({mrYes});
    dialog->Action_SaveExecute();
    EXPECT_EQ(StoredValues(attachment), Sorted({colour + "=" + blue, length + "=3.500", born + "=00000000",
                                                name + "=Hanspeter X"}));
}

TEST_F(AttributeEditor, AMissingMandatoryValueIsFocusedAndNothingIsWritten)
{
    const QString born = AddAttribute(QStringLiteral("Geboren"), atDate, [](ZDataRecord &r) {
        r.FieldByID(ZAttribute::FieldMandatory)->SetAsBoolean(true);
    });
    const QString note = AddAttribute(QStringLiteral("Notiz"), atString);
    const QString group = AddGroup(QStringLiteral("Daten"), {note, born});
    const QString anna = AddPerson(QStringLiteral("Anna"));
    const QString attachment = Attach(anna, group, 1);
    Store(attachment, born, QStringLiteral("19800517"));

    auto dialog = Open({anna});
    QFont shown = Node(*dialog, 0, 1)->font();
    EXPECT_TRUE(shown.bold()) << "a mandatory attribute's name is bold";
    auto *text = EditorOf<QLineEdit>(*dialog, Node(*dialog, 0, 0));
    ASSERT_NE(text, nullptr);
    QTest::keyClicks(text, QStringLiteral("neu"));
    // PageDown ends this editor and opens the next row's.
    Press(text, Qt::Key_PageDown);
    // The next editor opens through the event loop and not within the key press. Comparing the
    // node makes sure that the wait ends with the date row's editor and not with the one just
    // left.
    ASSERT_TRUE(WaitUntil([&] { return dialog->EditLink() && dialog->EditLink()->Node() == Node(*dialog, 0, 1); }));
    auto *date = qobject_cast<TBDBDateEdit *>(dialog->EditLink()->Editor());
    ASSERT_NE(date, nullptr);
    date->clear();
    // This takes the emptied date over and also puts the focus on the group row, away from the
    // date. The later check of FocusedNode thus shows that Save itself moved the focus to the
    // missing value.
    Focus(*dialog, Node(*dialog, 0), 0);
    EXPECT_EQ(dialog->EditLink(), nullptr) << "the name column ends the edit";

    // No answer is prepared, because the message about the missing value is the only text expected
    // before Save gives up.
    ZScriptedPrompter prompter;
    dialog->Action_SaveExecute();
    EXPECT_EQ(prompter.Texts(), QStringList{GetLangText(777)});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->FocusedNode(), Node(*dialog, 0, 1));
    // The text "neu" typed for Notiz is valid, yet it is missing here too: one missing mandatory
    // value holds back the whole save, and the old date stays as it was.
    EXPECT_EQ(StoredValues(attachment), QStringList{born + "=19800517"});
}

TEST_F(AttributeEditor, EnterRefusesANumberOutOfRangeAndAnIncompleteMask)
{
    const QString size = AddAttribute(QStringLiteral("Größe"), atDigit, [](ZDataRecord &r) {
        r.FieldByID(ZAttribute::FieldMinValue)->SetAsFloat(5);
        r.FieldByID(ZAttribute::FieldMaxValue)->SetAsFloat(10);
    });
    const QString code = AddAttribute(QStringLiteral("Kennung"), atMask, [](ZDataRecord &r) {
        // The mask takes four digits around a fixed "-", so the typed digits 1234 are stored as
        // "12-34".
        r.FieldByID(ZAttribute::FieldDataMask)->SetAsString(QStringLiteral("00-00;1;_"));
    });
    const QString group = AddGroup(QStringLiteral("Daten"), {size, code});
    const QString anna = AddPerson(QStringLiteral("Anna"));
    const QString attachment = Attach(anna, group, 1);
    auto dialog = Open({anna});
    EXPECT_EQ(Tree(*dialog).at(1), QStringLiteral("  Größe | 5")) << "a range from 5 starts at 5";

    ZScriptedPrompter prompter;
    auto *number = EditorOf<TBDBFloatEdit>(*dialog, Node(*dialog, 0, 0));
    ASSERT_NE(number, nullptr);
    number->selectAll();
    QTest::keyClicks(number, QStringLiteral("12"));
    Press(number, Qt::Key_Return);
    EXPECT_EQ(prompter.Texts(), QStringList{QStringLiteral("Der Wert muss zwischen 5 und 10 liegen.")});
    ASSERT_NE(dialog->EditLink(), nullptr) << "the editor stays open";
    // The open editor still holds 12. Save has to put the open edit through the same check as the
    // Return key, so the range message comes a second time and the dialog stays.
    dialog->Action_SaveExecute();
    EXPECT_EQ(prompter.Texts().size(), 2) << "Save stops at the same range error";
    EXPECT_TRUE(dialog->isVisible());
    number->selectAll();
    QTest::keyClicks(number, QStringLiteral("7"));
    Press(number, Qt::Key_Return);
    EXPECT_EQ(dialog->EditLink(), nullptr);

    // Down in the tree moves through the value column and opens the next row's editor.
    prompter.Clear();
    Press(dialog->VTree, Qt::Key_Down);
    ASSERT_TRUE(WaitUntil([&] { return dialog->EditLink() && dialog->EditLink()->Node() == Node(*dialog, 0, 1); }));
    auto *mask = qobject_cast<ZMaskEdit *>(dialog->EditLink()->Editor());
    ASSERT_NE(mask, nullptr);
    // Typing starts at the first place, so "123" fills "12-3" and leaves one place open. The "4"
    // typed later goes into that place without moving the cursor again.
    mask->setCursorPosition(0);
    QTest::keyClicks(mask, QStringLiteral("123"));
    Press(mask, Qt::Key_Return);
    EXPECT_EQ(prompter.Texts(), QStringList{GetLangText(778)});
    EXPECT_TRUE(mask->ValidateError());
    ASSERT_NE(dialog->EditLink(), nullptr);
    QTest::keyClicks(mask, QStringLiteral("4"));
    Press(mask, Qt::Key_Return);
    EXPECT_EQ(dialog->EditLink(), nullptr);

    prompter.Answer(mrYes);
    dialog->Action_SaveExecute();
    EXPECT_EQ(StoredValues(attachment), Sorted({size + "=7.000", code + "=12-34"}));
}

TEST_F(AttributeEditor, ADeletedSelectionValueShowsAsDeleted)
{
    const QString colour = AddAttribute(QStringLiteral("Farbe"), atSelection);
    AddChoice(colour, QStringLiteral("Rot"));
    const QString group = AddGroup(QStringLiteral("Daten"), {colour});
    const QString anna = AddPerson(QStringLiteral("Anna"));
    // A freshly made key belongs to no choice row, which is the state left behind when a chosen
    // value is deleted. The tree must show the placeholder text for it and not an empty value.
    Store(Attach(anna, group, 1), colour, NewRecordKey());
    auto dialog = Open({anna});
    EXPECT_EQ(Tree(*dialog).at(1), QStringLiteral("  Farbe | (gelöschter Auswahlwert)"));
}

TEST_F(AttributeEditor, WithoutTheEditRightTheValuesAreOnlyShown)
{
    const QString note = AddAttribute(QStringLiteral("Notiz"), atString);
    const QString group = AddGroup(QStringLiteral("Urlaub"), {note}, true);
    const QString anna = AddPerson(QStringLiteral("Anna"));
    const QString other = AddPerson(QStringLiteral("Otto"));
    Store(Attach(anna, group, 1), note, QStringLiteral("Strand"));
    GrantOnly(kPersons, true, false, false);

    ZModalScript<TDlgAttribute> script([&](TDlgAttribute &dialog) {
        EXPECT_FALSE(FDb->InTransaction()) << "nothing to lock without the edit right";
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Attribute (2 Personen)"));
        // Otto has no attachment and therefore no row, but since two persons are open, Anna's row
        // still carries her name.
        EXPECT_EQ(Tree(dialog), (QStringList{"Urlaub | Anna", "  Notiz | Strand"}));
        EXPECT_FALSE(dialog.Cb_AttributeGroups_->isEnabled());
        EXPECT_FALSE(dialog.Action_Add->isEnabled());
        EXPECT_FALSE(dialog.Action_Save->isEnabled());
        Focus(dialog, Node(dialog, 0));
        EXPECT_FALSE(dialog.Action_Remove->isEnabled());
        EXPECT_FALSE(dialog.Action_RenameGroup->isEnabled());
        Focus(dialog, Node(dialog, 0, 0), 1);
        // Focusing the value column is what normally opens an editor, by a posted message. Without
        // running the events the null check below would pass even if an editor were about to open.
        QCoreApplication::processEvents();
        EXPECT_EQ(dialog.EditLink(), nullptr);
        // The script has to close the dialog itself, because EditObjectAttributes does not return
        // before that.
        dialog.Action_Cancel->trigger();
    });
    EditObjectAttributes(kPersons, {anna, other});
    ASSERT_TRUE(script.Fired());
}

TEST_F(AttributeEditor, CancelWhileEditingOnlyEndsTheEdit)
{
    const QString note = AddAttribute(QStringLiteral("Notiz"), atString);
    const QString group = AddGroup(QStringLiteral("Urlaub"), {note});
    const QString anna = AddPerson(QStringLiteral("Anna"));
    const QString attachment = Attach(anna, group, 1);
    bool stayed = false;
    ZModalScript<TDlgAttribute> script([&](TDlgAttribute &dialog) {
        // The value column's focus opens the editor, as the posted message does.
        Focus(dialog, Node(dialog, 0, 0), 1);
        ASSERT_TRUE(WaitUntil([&] { return dialog.EditLink() != nullptr; }));
        QTest::keyClicks(dialog.EditLink()->Editor(), QStringLiteral("Berg"));
        dialog.Action_Cancel->trigger();
        // The result is kept in a variable so that it can be checked after the dialog has gone.
        // Cancel has dropped "Berg" and closed the editor, but must not have closed the window.
        stayed = dialog.isVisible();
        EXPECT_EQ(dialog.EditLink(), nullptr);
        EXPECT_EQ(Tree(dialog).at(1), QStringLiteral("  Notiz | ")) << "the cancelled edit changed nothing";
        // The close box, too, only ends an open edit.
        dialog.EditNode(Node(dialog, 0, 0));
        ASSERT_NE(dialog.EditLink(), nullptr);
        dialog.close();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.EditLink(), nullptr);
        // With no edit open, the same command now closes the dialog, and EditObjectAttributes can
        // return.
        dialog.Action_Cancel->trigger();
        EXPECT_FALSE(dialog.isVisible());
    });
    EditObjectAttributes(kPersons, {anna});
    ASSERT_TRUE(script.Fired());
    EXPECT_TRUE(stayed);
    EXPECT_EQ(StoredValues(attachment), QStringList());
    EXPECT_FALSE(FDb->InTransaction());
}

// On a server the objects' row locks are held for the dialog; a locked one is asked about once.
class AttributeEditorLocks : public AttributeEditor
{
protected:
    void SetUp() override
    {
        AttributeEditor::SetUp();
        ORVENA_REQUIRE_MARIADB();
        FSessions.Open();
        // A fatal GoogleTest assertion inside Open leaves just that function, so SetUp has to stop
        // by itself before it uses a session that may not exist.
        if (HasFatalFailure())
            return;
        // The tests address the persons by index: FKeys[0] is Anna, FKeys[1] Berta and FKeys[2]
        // Clara.
        for (const char *name : {"Anna", "Berta", "Clara"})
            FKeys.append(AddCaptionedRow(*FMine, tPersonen, QString::fromLatin1(name), [](ZDataRecord &r) {
                r.FieldByID(ZPerson::FieldPersonenGruppe)->SetAsString(QStringLiteral("-"));
            }));
    }
    void TearDown() override
    {
        FSessions.Close();
        AttributeEditor::TearDown();
    }

    ZTwoSessions FSessions;
    // This and FOther refer to the smart pointers in FSessions and not to the objects behind them,
    // so they can be bound at construction although they are used only after Open.
    std::unique_ptr<ZDataBase> &FMine = FSessions.Mine;
    std::unique_ptr<ZOtherSession> &FOther = FSessions.Other;
    QStringList FKeys;
};

TEST_F(AttributeEditorLocks, ObjectsLockedByAnotherUserAreAskedForOnceAndLeftOut)
{
    // Anna and Clara are held by the other session through both passes, which leaves Berta as the
    // one person that can be edited.
    FOther->Hold(tPersonen, {FKeys[0], FKeys[2]});
    for (const ZModalResult answer : {mrNo, mrYes}) {
        SCOPED_TRACE(answer == mrYes ? "go on" : "stop");
        ZScriptedPrompter prompter({answer});
        QStringList shown;
        bool otherLocked = false;
        ZModalScript<TDlgAttribute> script([&](TDlgAttribute &dialog) {
            shown = Tree(dialog);
            // The edited one stays locked for the other user while the dialog is open.
            otherLocked = !FOther->CanLock(tPersonen, FKeys[1]);
            dialog.Action_Cancel->trigger();
        });
        EditObjectAttributes(kPersons, FKeys);
        EXPECT_EQ(prompter.Texts(), QStringList{GetLangText(369)}) << "asked once for two locked objects";
        // After No the dialog must not open at all. The script then never runs and otherLocked
        // keeps its initial false, so that flag is checked for Yes alone.
        EXPECT_EQ(script.Fired(), answer == mrYes);
        if (answer == mrYes) {
            EXPECT_TRUE(otherLocked);
        }
        // Holds for both ways out, stopping at the question and cancelling the dialog. A
        // transaction left open would keep its row locks.
        EXPECT_FALSE(FMine->InTransaction());
    }
}

// A write that fails half way (here a value row the other user holds) ends the dialog and
// leaves nothing of the save behind: what was written before it is rolled back too.
TEST_F(AttributeEditorLocks, AFailedSaveEndsTheDialogAndRollsEverythingBack)
{
    const QString note = AddAttribute(QStringLiteral("Notiz"), atString);
    const QString group = AddGroup(QStringLiteral("Urlaub"), {note});
    const QString first = Attach(FKeys[0], group, 1);
    const QString second = Attach(FKeys[0], group, 2);
    Store(first, note, QStringLiteral("alt"));
    Store(second, note, QStringLiteral("alt"));
    // The statement leaves the data as it is, but until its transaction ends it keeps the second
    // attachment's value row locked. The first attachment's value stays free, so Save meets one
    // row it can write and one it cannot.
    FOther->Db().BeginTransaction();
    FOther->Db().ExecSql(QStringLiteral("update attrobjdata set attrdata = attrdata where objgroup = ?"), {}, {second});

    ZScriptedPrompter prompter({mrYes});
    bool threw = false;
    bool closed = false;
    ZModalScript<TDlgAttribute> script([&](TDlgAttribute &dialog) {
        for (int g : {0, 1}) {
            auto *text = EditorOf<QLineEdit>(dialog, Node(dialog, g, 0));
            ASSERT_NE(text, nullptr);
            text->setText(QStringLiteral("neu"));
            Press(text, Qt::Key_Return);
        }
        // The exception is caught inside the script, since it should not travel through Qt's event
        // loop. The two flags carry the outcome to the checks after the dialog.
        try {
            dialog.Action_SaveExecute();
        } catch (const std::exception &) {
            threw = true;
        }
        closed = !dialog.isVisible();
    });
    EditObjectAttributes(kPersons, {FKeys[0]});
    ASSERT_TRUE(script.Fired());
    EXPECT_TRUE(threw);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(FMine->InTransaction());
    FOther->Release();
    // Nothing blocked the write of this value, so finding "alt" here is what shows the rollback;
    // the second value was locked and could not have changed anyway.
    EXPECT_EQ(StoredValues(first), QStringList{note + "=alt"});
    EXPECT_EQ(StoredValues(second), QStringList{note + "=alt"});
}
