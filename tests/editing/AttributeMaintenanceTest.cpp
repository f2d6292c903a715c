// The maintenance of attributes and attribute groups on a real catalogue with the shipped texts:
// the order of the tree and the list, the property dialogs' results shown everywhere, deletes,
// memberships by command and by drop, moves written at once, and the layout of the two halves.
#include "PropertyDialogTestSupport.h"
#include "OwnSettingsFolder.h"

#include "attributes/AttributePflegen.h"
#include "DialogTestSupport.h"
#include "Language.h"
#include "PrgConfig.h"
#include "entities/Attribute.h"

#include <QAction>
#include <QCheckBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <array>

using columndata::tAttrgroups;
using columndata::tAttrgrpattr;
using columndata::tAttrobjdata;
using columndata::tAttrobjgroups;
using columndata::tAttributes;

namespace attributemaintenancetest {

// The helpers fill the tables directly, Open puts the dialog on top, and results are read from two
// sides: TreeShape and ListShape give what the dialog shows, while Memberships and the column and
// row checks ask the database. The commands under test write at once, without a Save, so the two
// sides can be compared right after a command.
class AttributeMaintenance : public PropertyDialogTest
{
protected:
    void TearDown() override
    {
        // The dialog goes first, while the configuration and the database still exist. Config is a
        // plain pointer to the object held by FConfig, so it is set to null before that object is
        // destroyed.
        FDialog.reset();
        Config = nullptr;
        FConfig.reset();
        PropertyDialogTest::TearDown();
    }

    QString AddAttribute(const QString &caption, int dataType = atString)
    {
        return AddCaptionedRow(*FDb, tAttributes, caption,
                               [&](ZDataRecord &r) { r.FieldByID(ZAttribute::FieldDataType)->SetAsInteger(dataType); });
    }

    QString AddGroup(const QString &caption, bool enabled = true)
    {
        return AddCaptionedRow(*FDb, tAttrgroups, caption,
                               [&](ZDataRecord &r) { r.FieldByID(ZAttrGroup::FieldEnabled)->SetAsBoolean(enabled); });
    }

    // Returns the key of the membership row, not that of the group or the attribute. Positions may
    // have gaps; tests use numbers such as 2, 5 and 9 to see that the stored numbers are kept as
    // they are.
    QString Link(const QString &group, const QString &attribute, int position)
    {
        return AddCaptionedRow(*FDb, tAttrgrpattr, QString(), [&](ZDataRecord &r) {
            r.FieldByID(ZAttrGroupAttr::FieldAttrGroup)->SetAsString(group);
            r.FieldByID(ZAttrGroupAttr::FieldSortPos)->SetAsInteger(position);
            r.FieldByID(ZAttrGroupAttr::FieldAttribute)->SetAsString(attribute);
        });
    }

    // The attributes Farbe, Maß and Zeit and the groups A and B, without members.
    std::array<QString, 5> AddSample()
    {
        // Braced initialisers are evaluated from left to right, so the rows are created in this
        // order, and callers unpack the keys as farbe, mass, zeit, a and b.
        return {AddAttribute(QStringLiteral("Farbe")), AddAttribute(QStringLiteral("Maß")),
                AddAttribute(QStringLiteral("Zeit")), AddGroup(QStringLiteral("A")), AddGroup(QStringLiteral("B"))};
    }

    // An object's attachment of the group holding a value of the attribute.
    void AddObjectValue(const QString &group, const QString &attribute)
    {
        // The attachment names no object. That is enough here, because the tests merely count
        // which attachment and value rows are left after a delete.
        const QString objectGroup = AddCaptionedRow(*FDb, tAttrobjgroups, QString(), [&](ZDataRecord &r) {
            r.FieldByID(ZAttrObjGroup::FieldAttrGroup)->SetAsString(group);
        });
        AddCaptionedRow(*FDb, tAttrobjdata, QString(), [&](ZDataRecord &r) {
            r.FieldByID(ZAttrObjData::FieldObjGroup)->SetAsString(objectGroup);
            r.FieldByID(ZAttrObjData::FieldAttribute)->SetAsString(attribute);
        });
    }

    // Runs the action, whose property dialog takes the name (and whatever else the script
    // does) and is confirmed or cancelled.
    void RunNaming(QAction *action, const QString &name, bool confirm = true,
                   const std::function<void(TDlgEigenschaften &)> &more = {})
    {
        RunNaming([action] { action->trigger(); }, name, confirm, more);
    }
    void RunNaming(const std::function<void()> &start, const QString &name, bool confirm = true,
                   const std::function<void(TDlgEigenschaften &)> &more = {})
    {
        // The script must exist before start is called, because start comes back only after the
        // property dialog has been confirmed or cancelled, and that is the script's job.
        ZDialogScript script([&](TDlgEigenschaften &dialog) {
            // The extra steps run before the name is entered, so the name passed to RunNaming wins
            // over anything they put into that field.
            if (more)
                more(dialog);
            dialog.Edit_Bezeichnung->setText(name);
            if (confirm)
                EXPECT_TRUE(dialog.Action_OkayExecute());
            else
                dialog.Action_CancelExecute();
        });
        start();
        // Without this check a command that opens no dialog would go unnoticed, as none of the
        // steps in the script would have run.
        EXPECT_TRUE(script.Fired());
    }

    TDlgAttributePflegen &Open()
    {
        FDialog.reset(TDlgOrvena::create<TDlgAttributePflegen>());
        // The dialog is created here without its entry routine, so the test has to fill it. This
        // comes before show, since the first rows are expected to be focused once the dialog is
        // visible.
        FDialog->Fill();
        FDialog->show();
        return *FDialog;
    }

    // Tree and List reach into the current dialog's models, so they and the helpers built on them
    // may be used only after Open.
    QAbstractItemModel &Tree() { return *FDialog->VTree->model(); }
    QAbstractItemModel &List() { return *FDialog->VList->model(); }

    // The tree as text: a group row as its caption, an attribute row indented with its type
    // and position.
    QStringList TreeShape()
    {
        QStringList shape;
        for (int g = 0; g < Tree().rowCount(); ++g) {
            const QModelIndex group = Tree().index(g, 0);
            shape.append(group.data().toString());
            for (int a = 0; a < Tree().rowCount(group); ++a) {
                // The caption and the type are the displayed texts, while the position comes from
                // the dialog's data for the row. A shape such as "  farbe (...) @7" thus also
                // covers what the dialog has in memory.
                const QModelIndex member = Tree().index(a, 0, group);
                shape.append(QStringLiteral("  %1 (%2) @%3")
                                 .arg(member.data().toString(), Tree().index(a, 1, group).data().toString())
                                 .arg(FDialog->TreeRow(member)->Position));
            }
        }
        return shape;
    }

    QStringList ListShape()
    {
        QStringList shape;
        for (int row = 0; row < List().rowCount(); ++row)
            shape.append(List().index(row, 0).data().toString() + QStringLiteral(" (") +
                         List().index(row, 1).data().toString() + QLatin1Char(')'));
        return shape;
    }

    // The row of the caption among the children of the parent.
    static QModelIndex Find(QAbstractItemModel &model, const QString &caption, const QModelIndex &parent = {})
    {
        // The first match wins, so captions have to be unique below one parent. An invalid parent
        // means the top level. A missing caption is recorded as a failure and gives an invalid
        // index, which Focus skips.
        for (int row = 0; row < model.rowCount(parent); ++row)
            if (model.index(row, 0, parent).data().toString() == caption)
                return model.index(row, 0, parent);
        ADD_FAILURE() << "no row " << caption.toStdString();
        return {};
    }
    // The index helpers search anew at each call. A QModelIndex is meant for immediate use, so
    // look a row up again after a command has changed the model.
    QModelIndex GroupIndex(const QString &caption) { return Find(Tree(), caption); }
    QModelIndex MemberIndex(const QString &group, const QString &caption)
    {
        return Find(Tree(), caption, GroupIndex(group));
    }
    QModelIndex ListIndex(const QString &caption) { return Find(List(), caption); }

    // An empty index leaves that side's current row alone, so a test can move the focus in one
    // half without disturbing the other.
    void Focus(const QModelIndex &tree, const QModelIndex &list)
    {
        if (tree.isValid())
            FDialog->VTree->setCurrentIndex(tree);
        if (list.isValid())
            FDialog->VList->setCurrentIndex(list);
    }

    int Memberships(const QString &group, const QString &attribute)
    {
        // Returns a count and not a yes or no, so that an attribute linked twice to the same group
        // shows up as 2.
        return FDb->GetTable(tAttrgrpattr)->CountWhere(QStringLiteral("attrgroup = ? and attribute = ?"), {group, attribute});
    }

    // Any type other than atString and atDigit gets the text used for dates. A test with a further
    // type needs its own branch here first.
    QString TypeName(int dataType) { return GetLangText(dataType == atString ? 316 : dataType == atDigit ? 317 : 531); }

    std::unique_ptr<TDlgAttributePflegen> FDialog;
    std::unique_ptr<TPrgConfig> FConfig;
};

TEST_F(AttributeMaintenance, FillingOrdersEnabledGroupsFirstAndMembersByPosition)
{
    // Captions in lower and upper case are mixed on purpose: by character code "Gewicht" would
    // come before "farbe", but the expected list has Aufnahmedatum, farbe, Gewicht.
    const QString farbe = AddAttribute(QStringLiteral("farbe"));
    const QString gewicht = AddAttribute(QStringLiteral("Gewicht"), atDigit);
    const QString datum = AddAttribute(QStringLiteral("Aufnahmedatum"), atDate);
    const QString technik = AddGroup(QStringLiteral("technik"));
    // Archiv comes before technik by name, but as a disabled group it has to follow both enabled
    // ones.
    AddGroup(QStringLiteral("Archiv"), false);
    AddGroup(QStringLiteral("zoll"), false);
    const QString allgemein = AddGroup(QStringLiteral("Allgemein"));
    // The positions 7, 2 and 5 are linked out of order, and the expected order 2, 5, 7 matches
    // neither the captions nor the order of creation. The numbers themselves must come through
    // unchanged.
    Link(technik, farbe, 7);
    Link(technik, gewicht, 2);
    Link(technik, datum, 5);
    Link(allgemein, farbe, 1);
    // A membership whose attribute is gone shows nothing.
    Link(allgemein, QStringLiteral("0123456789ABCDEF0123456789ABCDEF"), 2);

    Open();
    // The expected shapes use the same language texts as the dialog. If those texts were not
    // loaded, both sides would be empty in the brackets and the comparison would say nothing about
    // the types.
    ASSERT_FALSE(TypeName(atDigit).isEmpty());
    EXPECT_EQ(TreeShape(), (QStringList{
                               QStringLiteral("Allgemein"),
                               QStringLiteral("  farbe (%1) @1").arg(TypeName(atString)),
                               QStringLiteral("technik"),
                               QStringLiteral("  Gewicht (%1) @2").arg(TypeName(atDigit)),
                               QStringLiteral("  Aufnahmedatum (%1) @5").arg(TypeName(atDate)),
                               QStringLiteral("  farbe (%1) @7").arg(TypeName(atString)),
                               QStringLiteral("Archiv"),
                               QStringLiteral("zoll"),
                           }));
    EXPECT_EQ(ListShape(), (QStringList{QStringLiteral("Aufnahmedatum (%1)").arg(TypeName(atDate)),
                                        QStringLiteral("farbe (%1)").arg(TypeName(atString)),
                                        QStringLiteral("Gewicht (%1)").arg(TypeName(atDigit))}));
    EXPECT_EQ(Tree().index(0, 1).data().toString(), QString());
    FDialog->VTree->expandAll();
    SaveScreenshot(*FDialog, QStringLiteral("AttributePflegen.png"));

    // Shown: the first rows are focused; farbe already is in Allgemein.
    EXPECT_EQ(FDialog->VTree->currentIndex().row(), 0);
    EXPECT_EQ(FDialog->VList->currentIndex().data().toString(), QStringLiteral("Aufnahmedatum"));
    EXPECT_TRUE(FDialog->Action_AddToGroup->isEnabled());
    Focus({}, ListIndex(QStringLiteral("farbe")));
    EXPECT_FALSE(FDialog->Action_AddToGroup->isEnabled());
    // The tree's current row is a group here, and moving applies to attribute rows.
    EXPECT_FALSE(FDialog->Action_MoveAttributeUp->isEnabled());
    EXPECT_FALSE(FDialog->Action_MoveAttributeDown->isEnabled());
    EXPECT_EQ(FDialog->windowTitle(), QStringLiteral("Attribute pflegen"));
    EXPECT_GE(FDialog->minimumWidth(), 450);
    EXPECT_GE(FDialog->minimumHeight(), 150);
}

TEST_F(AttributeMaintenance, TheHalvesShareTheClientWidthLessTheGap)
{
    Open();
    for (const int width : {405, 406, 800}) {
        SCOPED_TRACE(width);
        FDialog->Panel_Client->resize(width, 300);
        // The gap is 5, and halves are rounded: a width of 405 leaves 400, so 200 each. A width of
        // 406 leaves 401, and 200.5 is rounded up to 201 each, which narrows the gap to 4. A width
        // of 800 gives 398 each.
        const int half = qRound((width - 5) / 2.0);
        EXPECT_EQ(FDialog->Panel_Left->geometry(), QRect(0, 0, half, 300));
        // The right half is placed from the right edge, so it ends exactly there and a rounding
        // difference ends up in the gap.
        EXPECT_EQ(FDialog->Panel_Right->geometry(), QRect(width - half, 0, half, 300));
    }
}

TEST_F(AttributeMaintenance, NewAndEditedAttributesShowEverywhere)
{
    const QString farbe = AddAttribute(QStringLiteral("Farbe"));
    AddAttribute(QStringLiteral("Maß"));
    const QString a = AddGroup(QStringLiteral("A"));
    const QString b = AddGroup(QStringLiteral("B"));
    Link(a, farbe, 1);
    Link(b, farbe, 3);
    Open();

    RunNaming(FDialog->Action_NewAttribute, QStringLiteral("Blende"));
    EXPECT_EQ(ListShape().size(), 3);
    EXPECT_EQ(FDialog->VList->currentIndex().data().toString(), QStringLiteral("Blende"));
    // Blende sorts before Farbe and Maß, so row 0 shows that a new attribute is inserted at its
    // place in the order and not appended.
    EXPECT_EQ(FDialog->VList->currentIndex().row(), 0);
    // The key comes from the dialog's row, so the next check ties the displayed row to the record
    // that was written.
    const QString blende = FDialog->ListAttributeKey(FDialog->VList->currentIndex());
    EXPECT_EQ(Column(tAttributes, blende, QStringLiteral("caption")), QStringLiteral("Blende"));

    Focus({}, ListIndex(QStringLiteral("Farbe")));
    // Cancelled, from a double click: nothing changes.
    RunNaming([this] { emit FDialog->VList->doubleClicked(ListIndex(QStringLiteral("Farbe"))); }, QStringLiteral("Zzz"),
              false);
    EXPECT_EQ(ListIndex(QStringLiteral("Farbe")).row(), 1);
    EXPECT_EQ(Column(tAttributes, farbe, QStringLiteral("caption")), QStringLiteral("Farbe"));
    RunNaming(FDialog->Action_EditAttribute, QStringLiteral("Tönung"));
    // Renaming moves the attribute from the middle of the list to its end, as Tönung sorts after
    // Maß. In the tree both memberships take the new name but keep their positions 1 and 3.
    EXPECT_EQ(ListShape(), (QStringList{QStringLiteral("Blende (%1)").arg(TypeName(atString)),
                                        QStringLiteral("Maß (%1)").arg(TypeName(atString)),
                                        QStringLiteral("Tönung (%1)").arg(TypeName(atString))}));
    EXPECT_EQ(TreeShape(), (QStringList{QStringLiteral("A"), QStringLiteral("  Tönung (%1) @1").arg(TypeName(atString)),
                                        QStringLiteral("B"), QStringLiteral("  Tönung (%1) @3").arg(TypeName(atString))}));
}

TEST_F(AttributeMaintenance, ADeletedAttributeLeavesEveryGroup)
{
    const auto [farbe, mass, zeit, a, b] = AddSample();
    Link(a, mass, 1);
    Link(a, farbe, 2);
    Link(b, mass, 1);
    AddObjectValue(a, mass);
    Open();

    Focus({}, ListIndex(QStringLiteral("Maß")));
    {
        // Asked first; No keeps all.
        ZScriptedPrompter prompter({mrNo});
        FDialog->Action_DeleteAttribute->trigger();
        ASSERT_EQ(prompter.Confirmations().size(), 1);
        EXPECT_EQ(prompter.Confirmations().front().Key, QStringLiteral("ATTRIBUTE_DELETE"));
    }
    EXPECT_EQ(ListShape().size(), 3);
    EXPECT_EQ(Rows(tAttributes), 3);

    ZScriptedPrompter prompter({mrYes});
    FDialog->Action_DeleteAttribute->trigger();
    // Farbe keeps position 2 although the member before it is gone: a delete does not renumber the
    // rest. B stays as a group without members.
    EXPECT_EQ(TreeShape(), (QStringList{QStringLiteral("A"), QStringLiteral("  Farbe (%1) @2").arg(TypeName(atString)),
                                        QStringLiteral("B")}));
    EXPECT_EQ(ListShape(), (QStringList{QStringLiteral("Farbe (%1)").arg(TypeName(atString)),
                                        QStringLiteral("Zeit (%1)").arg(TypeName(atString))}));
    // Maß was the middle row of the list, so the focus passes to the row that followed it.
    EXPECT_EQ(FDialog->VList->currentIndex().data().toString(), QStringLiteral("Zeit"));
    EXPECT_TRUE(StoredRow(tAttributes, mass).isEmpty());
    EXPECT_EQ(Memberships(a, mass) + Memberships(b, mass), 0);
    // The one value row in the table belonged to Maß, so the object values go together with the
    // attribute.
    EXPECT_EQ(Rows(tAttrobjdata), 0);
    EXPECT_EQ(Memberships(a, farbe), 1);
    EXPECT_FALSE(StoredRow(tAttributes, zeit).isEmpty());

    // The last row gone, its previous one takes the focus.
    prompter.Answer(mrYes);
    FDialog->Action_DeleteAttribute->trigger();
    EXPECT_EQ(FDialog->VList->currentIndex().data().toString(), QStringLiteral("Farbe"));
}

TEST_F(AttributeMaintenance, AnAttributeJoinsAGroupOnceAfterItsLastPosition)
{
    const auto [farbe, mass, zeit, a, b] = AddSample();
    Link(a, farbe, 1);
    Link(a, mass, 3); // position 2 was taken out before
    Open();

    // By command, on an attribute row of the group: after the gap, not into it.
    Focus(MemberIndex(QStringLiteral("A"), QStringLiteral("Maß")), ListIndex(QStringLiteral("Zeit")));
    ASSERT_TRUE(FDialog->Action_AddToGroup->isEnabled());
    FDialog->Action_AddToGroup->trigger();
    const QModelIndex added = MemberIndex(QStringLiteral("A"), QStringLiteral("Zeit"));
    ASSERT_TRUE(added.isValid());
    // The new position is the last one plus one: 3 + 1 = 4. Counting the two members instead would
    // give 3 and collide with Maß.
    EXPECT_EQ(FDialog->TreeRow(added)->Position, 4);
    EXPECT_TRUE(FDialog->VTree->isExpanded(GroupIndex(QStringLiteral("A"))));
    // The position is read from the membership row as well, which shows that the command has
    // written it at once.
    EXPECT_EQ(Column(tAttrgrpattr, FDialog->TreeRow(added)->LinkKey, QStringLiteral("sortpos")), QStringLiteral("4"));
    EXPECT_EQ(Memberships(a, zeit), 1);
    // Refused a second time: the command turns itself off.
    EXPECT_FALSE(FDialog->Action_AddToGroup->isEnabled());
    FDialog->Action_AddToGroup->trigger();
    EXPECT_EQ(Memberships(a, zeit), 1);

    // By drop: refused over a group that has it, over an attribute row, and for data from
    // elsewhere; accepted over another group, where it becomes the first.
    Focus({}, ListIndex(QStringLiteral("Farbe")));
    // The model builds the same data as for a real drag and passes its ownership to the caller,
    // hence the unique_ptr.
    const std::unique_ptr<QMimeData> drag(List().mimeData({ListIndex(QStringLiteral("Farbe"))}));
    QMimeData foreign;
    // The foreign data carries the dialog's own format name but a different content, so the format
    // alone must not be enough for a drop.
    foreign.setData(QString::fromLatin1(TDlgAttributePflegen::DragFormat()), QByteArray("1"));
    // The application hands moves and drops only to the widget that accepted the drag's entry.
    const auto dragTo = [&](const QModelIndex &target, const QMimeData *data, bool drop) {
        // Item views receive drag events on their viewport, and visualRect gives its coordinates
        // in that viewport, so the point and the receiver belong together.
        QWidget *viewport = FDialog->VTree->viewport();
        const QPoint at = FDialog->VTree->visualRect(target).center();
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &enter);
        EXPECT_TRUE(enter.isAccepted());
        if (drop) {
            QDropEvent event(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &event);
            return event.isAccepted();
        }
        QDragMoveEvent event(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &event);
        // A tried move ends with a leave event so that the next case starts a fresh drag; a drop
        // ends the drag by itself.
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(viewport, &leave);
        return event.isAccepted();
    };
    struct ZDropCase
    {
        const char *Name;
        QModelIndex Target;
        const QMimeData *Data;
        bool Accepted;
    };
    const QModelIndex groupB = GroupIndex(QStringLiteral("B"));
    const ZDropCase cases[] = {
        {"group that has it", GroupIndex(QStringLiteral("A")), drag.get(), false},
        {"attribute row", MemberIndex(QStringLiteral("A"), QStringLiteral("Maß")), drag.get(), false},
        {"foreign data", groupB, &foreign, false},
        {"other group", groupB, drag.get(), true},
    };
    // Each case is put to AcceptsDrop directly and again through real drag events, and the two
    // must agree. Nothing is dropped in this loop, so the memberships and the target rows looked
    // up beforehand stay as they are.
    for (const ZDropCase &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(c.Target.isValid());
        EXPECT_EQ(FDialog->AcceptsDrop(c.Data, c.Target), c.Accepted);
        EXPECT_EQ(dragTo(c.Target, c.Data, false), c.Accepted);
    }
    EXPECT_FALSE(dragTo(GroupIndex(QStringLiteral("A")), drag.get(), true));
    EXPECT_EQ(Memberships(a, farbe), 1);
    EXPECT_TRUE(dragTo(groupB, drag.get(), true));
    EXPECT_EQ(Memberships(b, farbe), 1);
    EXPECT_EQ(TreeShape().mid(4), (QStringList{QStringLiteral("B"), QStringLiteral("  Farbe (%1) @1").arg(TypeName(atString))}));
    EXPECT_TRUE(FDialog->VTree->isExpanded(GroupIndex(QStringLiteral("B"))));
    // The same drag was accepted over B before the drop; now Farbe is a member there and it must
    // be refused.
    EXPECT_FALSE(FDialog->AcceptsDrop(drag.get(), GroupIndex(QStringLiteral("B"))));
}

TEST_F(AttributeMaintenance, MovingExchangesAndWritesBothPositions)
{
    const QString a = AddGroup(QStringLiteral("A"));
    const QString first = Link(a, AddAttribute(QStringLiteral("Eins")), 2);
    const QString second = Link(a, AddAttribute(QStringLiteral("Zwei")), 5);
    const QString third = Link(a, AddAttribute(QStringLiteral("Drei")), 9);
    Open();
    // The list keeps the order in which the memberships were created, Eins, Zwei, Drei, whatever
    // order the tree shows. A changed number can therefore be traced to its row.
    const auto positions = [&] {
        return QStringList{Column(tAttrgrpattr, first, QStringLiteral("sortpos")),
                           Column(tAttrgrpattr, second, QStringLiteral("sortpos")),
                           Column(tAttrgrpattr, third, QStringLiteral("sortpos"))};
    };

    Focus(MemberIndex(QStringLiteral("A"), QStringLiteral("Eins")), {});
    EXPECT_FALSE(FDialog->Action_MoveAttributeUp->isEnabled());
    EXPECT_TRUE(FDialog->Action_MoveAttributeDown->isEnabled());
    FDialog->Action_MoveAttributeUp->trigger();
    EXPECT_EQ(positions(), (QStringList{"2", "5", "9"}));

    FDialog->Action_MoveAttributeDown->trigger();
    // Eins and Zwei have exchanged 2 and 5, while Drei keeps 9. The numbers are swapped between
    // the two rows and not reassigned as 1, 2, 3.
    EXPECT_EQ(positions(), (QStringList{"5", "2", "9"}));
    const auto order = [&] {
        QStringList members;
        const QModelIndex group = GroupIndex(QStringLiteral("A"));
        for (int row = 0; row < Tree().rowCount(group); ++row)
            members.append(QStringLiteral("%1@%2").arg(Tree().index(row, 0, group).data().toString())
                               .arg(FDialog->TreeRow(Tree().index(row, 0, group))->Position));
        return members;
    };
    EXPECT_EQ(order(), (QStringList{"Zwei@2", "Eins@5", "Drei@9"}));
    // The focus stays on the moved row, now in the middle.
    EXPECT_EQ(FDialog->VTree->currentIndex().data().toString(), QStringLiteral("Eins"));
    EXPECT_TRUE(FDialog->Action_MoveAttributeUp->isEnabled());
    EXPECT_TRUE(FDialog->Action_MoveAttributeDown->isEnabled());

    Focus(MemberIndex(QStringLiteral("A"), QStringLiteral("Drei")), {});
    EXPECT_FALSE(FDialog->Action_MoveAttributeDown->isEnabled());
    FDialog->Action_MoveAttributeUp->trigger();
    // Drei at 9 changes places with its neighbour Eins at 5, so Eins ends at 9, Drei at 5, and
    // Zwei keeps 2.
    EXPECT_EQ(positions(), (QStringList{"9", "2", "5"}));
    EXPECT_EQ(order(), (QStringList{"Zwei@2", "Drei@5", "Eins@9"}));

    Focus(GroupIndex(QStringLiteral("A")), {});
    EXPECT_FALSE(FDialog->Action_MoveAttributeUp->isEnabled());
    EXPECT_FALSE(FDialog->Action_MoveAttributeDown->isEnabled());
}

TEST_F(AttributeMaintenance, DeletingAnAttributeRowOnlyTakesItOutOfTheGroup)
{
    const auto [farbe, mass, zeit, a, b] = AddSample();
    Link(a, farbe, 1);
    Link(a, mass, 2);
    Link(a, zeit, 3);
    Link(b, zeit, 1);
    AddObjectValue(a, mass);
    Open();

    // One answer for each of the three deletes below, since each of them asks first.
    ZScriptedPrompter prompter({mrYes, mrYes, mrYes});
    Focus(MemberIndex(QStringLiteral("A"), QStringLiteral("Maß")), {});
    // The same command serves both kinds of rows in the tree: on an attribute row it ends the
    // membership, on a group row it deletes the group.
    FDialog->Action_DeleteGroup->trigger();
    EXPECT_EQ(prompter.Confirmations().front().Key, QStringLiteral("ATTRIBUTE_GROUP_DELETE"));
    EXPECT_EQ(Memberships(a, mass), 0);
    EXPECT_FALSE(StoredRow(tAttributes, mass).isEmpty());
    // The object's value for Maß survives, because taking an attribute out of a group touches
    // neither the attribute nor the stored values.
    EXPECT_EQ(Rows(tAttrobjdata), 1);
    EXPECT_EQ(ListShape().size(), 3);
    // The next row takes the focus; the gap stays.
    EXPECT_EQ(FDialog->VTree->currentIndex().data().toString(), QStringLiteral("Zeit"));
    EXPECT_EQ(FDialog->TreeRow(FDialog->VTree->currentIndex())->Position, 3);
    EXPECT_EQ(Column(tAttrgrpattr, FDialog->TreeRow(FDialog->VTree->currentIndex())->LinkKey, QStringLiteral("sortpos")),
              QStringLiteral("3"));

    // The only member of B gone, B itself takes the focus.
    Focus(MemberIndex(QStringLiteral("B"), QStringLiteral("Zeit")), {});
    FDialog->Action_DeleteGroup->trigger();
    EXPECT_EQ(Memberships(b, zeit), 0);
    EXPECT_EQ(FDialog->VTree->currentIndex(), GroupIndex(QStringLiteral("B")));

    // A group row deletes the group with its memberships and attachments; the attributes stay.
    Focus(GroupIndex(QStringLiteral("A")), {});
    FDialog->Action_DeleteGroup->trigger();
    EXPECT_TRUE(StoredRow(tAttrgroups, a).isEmpty());
    // A still had Farbe and Zeit as members, and B had lost its only one before, so the table has
    // to be empty now.
    EXPECT_EQ(Rows(tAttrgrpattr), 0);
    // The attachment made by AddObjectValue belonged to A and goes with the group.
    EXPECT_EQ(Rows(tAttrobjgroups), 0);
    EXPECT_EQ(Rows(tAttributes), 3);
    EXPECT_EQ(TreeShape(), QStringList{QStringLiteral("B")});
    EXPECT_EQ(FDialog->VTree->currentIndex(), GroupIndex(QStringLiteral("B")));
}

TEST_F(AttributeMaintenance, NewAndEditedGroupsTakeTheirPlaceInTheOrder)
{
    const QString farbe = AddAttribute(QStringLiteral("Farbe"));
    const QString berg = AddGroup(QStringLiteral("Berg"));
    AddGroup(QStringLiteral("Zoo"));
    AddGroup(QStringLiteral("Alt"), false);
    Link(berg, farbe, 1);
    Open();

    RunNaming(FDialog->Action_NewGroup, QStringLiteral("Meer"));
    EXPECT_EQ(FDialog->VTree->currentIndex().data().toString(), QStringLiteral("Meer"));
    const QString meer = FDialog->TreeRow(FDialog->VTree->currentIndex())->GroupKey;
    EXPECT_EQ(Column(tAttrgroups, meer, QStringLiteral("caption")), QStringLiteral("Meer"));
    // Whether a new group starts enabled is not fixed by this test. The stored flag is read, and
    // the expected place follows from it: between Berg and Zoo if enabled, after Alt if not.
    const bool meerEnabled = Column(tAttrgroups, meer, QStringLiteral("enabled")) == QLatin1String("1");
    // The pattern keeps lines that start with a non-blank character. Attribute rows are indented
    // in TreeShape, so just the groups remain.
    EXPECT_EQ(TreeShape().filter(QRegularExpression(QStringLiteral("^\\S"))),
              meerEnabled ? (QStringList{"Berg", "Meer", "Zoo", "Alt"}) : (QStringList{"Berg", "Zoo", "Alt", "Meer"}));

    // Disabled in its dialog, edited from one of its attribute rows: the group moves below the
    // enabled ones and keeps its members.
    FDb->ExecSql(QStringLiteral("update attrgroups set enabled = '0' where ukey = ?"), {}, {berg});
    Focus(MemberIndex(QStringLiteral("Berg"), QStringLiteral("Farbe")), {});
    RunNaming(FDialog->Action_EditGroup, QStringLiteral("Gebirge"), true, [](TDlgEigenschaften &dialog) {
        // The statement above has already stored the disabled state, and the box is switched off
        // if the dialog has one by this name.
        if (auto *enabled = dialog.findChild<QCheckBox *>(QStringLiteral("Chk_Enabled")))
            enabled->setChecked(false);
    });
    // Within the disabled groups the caption decides again: Gebirge follows Alt and, if Meer is
    // disabled too, comes before it.
    EXPECT_EQ(TreeShape().filter(QRegularExpression(QStringLiteral("^\\S"))),
              meerEnabled ? (QStringList{"Meer", "Zoo", "Alt", "Gebirge"}) : (QStringList{"Zoo", "Alt", "Gebirge", "Meer"}));
    EXPECT_EQ(Tree().rowCount(GroupIndex(QStringLiteral("Gebirge"))), 1);
    EXPECT_FALSE(FDialog->TreeRow(GroupIndex(QStringLiteral("Gebirge")))->Enabled);
}

TEST_F(AttributeMaintenance, TheEntryRoutineShowsTheFilledDialogAndKeepsItsPlace)
{
    const QString a = AddGroup(QStringLiteral("A"));
    Link(a, AddAttribute(QStringLiteral("Farbe")), 1);
    // The settings go to a folder of the test's own, not to the user's.
    ZOwnSettingsFolder settings;
    // The guard runs however the test ends. It is declared after the settings folder and therefore
    // runs before that folder's object is destroyed, so the configuration goes away while its
    // folder is still in place.
    const auto restore = qScopeGuard([&] {
        Config = nullptr;
        FConfig.reset();
    });
    FConfig = std::make_unique<TPrgConfig>();
    Config = FConfig.get();
    bool shown = false;
    // The callback has to be registered first, because MaintainAttributes comes back only after
    // the dialog has been closed, which the Escape key below takes care of.
    WhenShown<TDlgAttributePflegen>([&](TDlgAttributePflegen &dialog) {
        shown = true;
        EXPECT_EQ(dialog.VTree->currentIndex().data().toString(), QStringLiteral("A"));
        EXPECT_EQ(dialog.VList->currentIndex().data().toString(), QStringLiteral("Farbe"));
        EXPECT_EQ(dialog.VTree->model()->rowCount(dialog.VTree->currentIndex()), 1);
        dialog.resize(700, 400);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
    });
    MaintainAttributes();
    EXPECT_TRUE(shown);
    // A bare widget with the dialog's object name stands in for a second opening: it takes over
    // 700 by 400 only if closing the dialog has saved its size under that name.
    QWidget probe;
    probe.setObjectName(QStringLiteral("DlgAttributePflegen"));
    EXPECT_TRUE(Config->RestoreFormPosition(&probe));
    EXPECT_EQ(probe.size(), QSize(700, 400));
}

} // namespace attributemaintenancetest
