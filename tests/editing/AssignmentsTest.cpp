// The assignment dialog of persons, animals, objects and hardware on a real catalogue with the
// shipped texts: what it lists, adding and removing on several pictures, the search, the rights
// and a new record made on the spot.
#include "PropertyDialogTestSupport.h"

#include "DialogTestSupport.h"
#include "FormTexts.h"
#include "MariaDbTestServer.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "OrvenaListView.h"
#include "OrvenaLists.h"
#include "QtPrinters.h"
#include "pictures/Zuordnung.h"
#include "entities/Bild.h"
#include "entities/BildLinks.h"
#include "entities/Film.h"
#include "entities/OrtePersonen.h"
#include "entities/Stammdaten.h"

#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTest>

using columndata::tBildhardware;
using columndata::tBildobjekte;
using columndata::tBildpersonen;
using columndata::tBildtiere;
using columndata::tBilder;
using columndata::tFilme;
using columndata::tHardware;
using columndata::tHardwaretypen;

namespace assignmentstest {

// What the tests need to know of a kind to make its rows.
struct ZKindRows
{
    // Serves three ways: the value handed to Setup and EditAssignments, the index into kKinds, and
    // in some tests the index into arrays of text numbers. It must therefore equal the entry's
    // position in kKinds.
    int Kind;
    // Only labels failures through SCOPED_TRACE when a test loops over the kinds.
    const char *Name;
    int MasterTable;
    // Where the group records live. GroupField is the field of the master record that holds the
    // key of its group, or "-" for none.
    int GroupTable;
    uint32_t GroupField;
    int LinkTable;
    // The side of the link row that names the master record; the picture's side is the column
    // "bild" for each kind.
    uint32_t LinkField;
    const char *Code;
};

// The order matters: tests pick an entry by writing kKinds[TDlgZuordnung::KindPersons] and the
// like, so a row moved here would silently test another kind. A new kind also needs its own case
// in Link, whose default branch takes whatever is not named there as hardware.
const ZKindRows kKinds[] = {
    {TDlgZuordnung::KindPersons, "persons", tPersonen, tPersonengruppen, ZPerson::FieldPersonenGruppe, tBildpersonen,
     ZBildPerson::FieldPerson, "0500"},
    {TDlgZuordnung::KindAnimals, "animals", tTiere, tGattungen, ZTier::FieldGattung, tBildtiere, ZBildTier::FieldTier, "0200"},
    {TDlgZuordnung::KindObjects, "objects", tObjekte, tObjektarten, ZObjekt::FieldObjektArt, tBildobjekte,
     ZBildObjekt::FieldObjekt, "0300"},
    {TDlgZuordnung::KindHardware, "hardware", tHardware, tHardwaretypen, ZHardware::FieldHardwareTyp, tBildhardware,
     ZBildHardware::FieldHardware, "0400"},
};

// Fixture that sets up catalogue rows directly in FDb, opens the dialog on them and reads the
// result back from the tables. Checking the tables as well as the lists shows that an action was
// written and not merely displayed.
class Assignments : public PropertyDialogTest
{
protected:
    // A film of the number, with a camera when given.
    QString AddFilm(int number, const QString &camera = QString())
    {
        // The key of the new row is the result, and later rows refer to the film by it. The lambda
        // fills the fields that the caption alone does not cover.
        return AddCaptionedRow(*FDb, tFilme, QStringLiteral("Film %1").arg(number), [&](ZDataRecord &r) {
            r.Fields().FieldByName(QStringLiteral("nummer"))->SetAsInteger(number);
            // Without a camera the field is not touched, which gives a film whose pictures have no
            // camera to take over.
            if (!camera.isEmpty())
                r.FieldByID(ZFilm::FieldKamera)->SetAsString(camera);
        });
    }

    QString AddPicture(const QString &film, int position)
    {
        // The caption comes from the position alone, so pictures of two films can both be "Bild
        // 1". Tests tell pictures apart by key.
        return AddCaptionedRow(*FDb, tBilder, QStringLiteral("Bild %1").arg(position), [&](ZDataRecord &r) {
            r.FieldByID(ZBild::FieldFilm)->SetAsString(film);
            r.FieldByID(ZBild::FieldFilmPos)->SetAsInteger(position);
        });
    }

    // A master record of the kind in the group ("-": none), with more of its fields when given.
    QString AddMaster(const ZKindRows &kind, const QString &caption, const QString &group = QStringLiteral("-"),
                      const std::function<void(ZDataRecord &)> &fill = {})
    {
        // The group is written even when it is "-", since that value is how a record without a
        // group is found in the group box. The extra fill runs last and so could replace the
        // group.
        return AddCaptionedRow(*FDb, kind.MasterTable, caption, [&](ZDataRecord &r) {
            r.FieldByID(kind.GroupField)->SetAsString(group);
            if (fill)
                fill(r);
        });
    }

    // The predefined type decides where assigned hardware is kept: a camera or a lens goes into a
    // field of the picture, while a flash gets a link row. The hardware test relies on this.
    QString AddHardwareType(const QString &caption, int predefined)
    {
        return AddCaptionedRow(*FDb, tHardwaretypen, caption, [&](ZDataRecord &r) {
            r.FieldByID(ZHardwareTyp::FieldPredefinedTyp)->SetAsInteger(predefined);
        });
    }

    // Looks the picture up by its key on each call, so a test need not hold a record across a
    // dialog action that changes it. The caller owns the result, and a failed lookup stays null
    // through the cast.
    std::unique_ptr<ZBild> Picture(const QString &key)
    {
        std::unique_ptr<ZDataRecord> record = FDb->GetTable(tBilder)->FindByUkey(key);
        return std::unique_ptr<ZBild>(dynamic_cast<ZBild *>(record.release()));
    }

    // Through the picture's own operation, as the other ways of assigning do.
    void Link(const ZKindRows &kind, const QString &picture, const QString &master)
    {
        // Both lookups are asserted before use. A fatal assertion leaves only this helper, not the
        // calling test, so after a failure here the later checks of that test may fail too.
        std::unique_ptr<ZDataRecord> record = FDb->GetTable(kind.MasterTable)->FindByUkey(master);
        ASSERT_TRUE(record);
        std::unique_ptr<ZBild> bild = Picture(picture);
        ASSERT_TRUE(bild);
        // The kinds share no common call on the picture, hence the switch. Hardware linked this
        // way in the tests has the group "-", so it ends up as a link row and Linked can find it.
        switch (kind.Kind) {
        case TDlgZuordnung::KindPersons: bild->AddPerson(*record); break;
        case TDlgZuordnung::KindAnimals: bild->AddAnimal(*record); break;
        case TDlgZuordnung::KindObjects: bild->AddObject(*record); break;
        default: bild->AddHardware(*record);
        }
    }

    // The captions of the records the picture's link rows name, sorted.
    QStringList Linked(const ZKindRows &kind, const QString &picture)
    {
        // Captions are not made unique: a master linked twice to the picture would appear twice.
        // Comparing the whole list therefore also proves that no second row was written.
        QStringList captions;
        const std::unique_ptr<ZResultSet> rows =
            FDb->GetTable(kind.LinkTable)->SelectWhere(QStringLiteral("bild = ?"), true, {picture});
        // Each link row holds only the master's key, so the caption is read from the master table
        // row by row. Next must be called before the first Current.
        while (rows->Next())
            captions.append(Column(kind.MasterTable, rows->Current()->FieldByID(kind.LinkField)->AsString(),
                                   QStringLiteral("caption")));
        captions.sort();
        return captions;
    }

    std::unique_ptr<TDlgZuordnung> Open(int kind, const QStringList &pictures)
    {
        // Setup is called directly, without EditAssignments. The dialog then has the plain title
        // without a picture count, and it is not shown unless the test does so.
        std::unique_ptr<TDlgZuordnung> dialog(TDlgOrvena::create<TDlgZuordnung>());
        dialog->Setup(kind, pictures);
        return dialog;
    }

    // Returns nothing because a fatal assertion can only be used in a void function. A caption
    // that is not in the list stops the ticking there, so the captions after it stay unticked.
    static void Tick(TOrvenaListView *list, std::initializer_list<const char *> captions)
    {
        for (const char *caption : captions) {
            const int row = TDlgZuordnung::Row(list, QString::fromUtf8(caption));
            ASSERT_GE(row, 0) << caption;
            TDlgZuordnung::SetTicked(list, row, true);
        }
    }

    static QString SelectedCaption(const TOrvenaListView *list)
    {
        // The selection is separate from the ticks: adding and removing go by ticks, while this
        // tells which row the dialog put the cursor on. With nothing selected the result is a null
        // string.
        const QModelIndexList rows = list->selectionModel()->selectedRows();
        return rows.isEmpty() ? QString() : rows.first().data().toString();
    }

    // The key is that of a group record, or "-" for the entry that lists records without a group.
    // The choice refills the available list.
    static void ChooseGroup(TDlgZuordnung &dialog, const QString &key) { SelectComboKey(dialog.Cb_Gruppen_, key); }

    static QStringList GroupCaptions(const TDlgZuordnung &dialog)
    {
        // Keeps the order of the box and does not sort, because the place of the entry without a
        // group is part of what is tested.
        QStringList captions;
        for (int i = 0; i < dialog.Cb_Gruppen_->count(); ++i)
            captions.append(dialog.Cb_Gruppen_->itemText(i));
        return captions;
    }

    static QStringList Sorted(QStringList list)
    {
        list.sort();
        return list;
    }
};

// Runs the same layout for each kind: one record on both pictures, one only on the second, and two
// on neither, spread over a group and no group.
TEST_F(Assignments, EachKindListsWhatAnyPictureHasOnceAndTheAvailableByGroup)
{
    // Text numbers indexed by kind, in the order of kKinds: persons have 22 as title and 517 for
    // the new action, hardware 16 and 527.
    const int captions[] = {22, 23, 21, 16};
    const int newCaptions[] = {517, 518, 519, 527};
    for (const ZKindRows &kind : kKinds) {
        SCOPED_TRACE(kind.Name);
        // The kinds share one catalogue within the loop, so each run takes its own film number,
        // from 1 for persons to 4 for hardware.
        const QString film = AddFilm(kind.Kind + 1);
        const QString first = AddPicture(film, 1);
        const QString second = AddPicture(film, 2);
        const QString group = AddCaptionedRow(*FDb, kind.GroupTable, QStringLiteral("Gruppe"));
        const QString both = AddMaster(kind, QStringLiteral("beide"));
        AddMaster(kind, QStringLiteral("Alpha"));
        AddMaster(kind, QStringLiteral("in der Gruppe"), group);
        const QString own = AddMaster(kind, QStringLiteral("nur zweites"), group);
        // Three links for two distinct records: "beide" on both pictures and "nur zweites" on the
        // second. A list that simply joined the pictures' rows would have three entries instead of
        // two.
        Link(kind, first, both);
        Link(kind, second, both);
        Link(kind, second, own);

        std::unique_ptr<TDlgZuordnung> dialog = Open(kind.Kind, {first, second});
        const QString text = GetLangText(captions[kind.Kind]);
        EXPECT_EQ(dialog->windowTitle(), text);
        EXPECT_EQ(dialog->Lv_Assigned->model()->headerData(0, Qt::Horizontal).toString(), text);
        EXPECT_EQ(dialog->Lv_Available->model()->headerData(0, Qt::Horizontal).toString(), text);
        EXPECT_EQ(dialog->Action_New->text(), GetLangText(newCaptions[kind.Kind]));
        // A record two pictures share is one entry.
        EXPECT_EQ(TDlgZuordnung::Captions(dialog->Lv_Assigned), (QStringList{QStringLiteral("beide"), QStringLiteral("nur zweites")}));
        // The entry without a group comes first and is chosen: the records without a group, sorted
        // without regard to case, the first selected; what is assigned is still offered.
        EXPECT_EQ(GroupCaptions(*dialog), (QStringList{GetLangText(422), QStringLiteral("Gruppe")}));
        EXPECT_EQ(dialog->Cb_Gruppen_->currentIndex(), 0);
        EXPECT_EQ(TDlgZuordnung::Captions(dialog->Lv_Available), (QStringList{QStringLiteral("Alpha"), QStringLiteral("beide")}));
        EXPECT_EQ(SelectedCaption(dialog->Lv_Available), QStringLiteral("Alpha"));

        // Going to the group and back shows that each choice replaces the list rather than adding
        // to it. "nur zweites" is offered here although it is assigned.
        ChooseGroup(*dialog, group);
        EXPECT_EQ(TDlgZuordnung::Captions(dialog->Lv_Available),
                  (QStringList{QStringLiteral("in der Gruppe"), QStringLiteral("nur zweites")}));
        ChooseGroup(*dialog, QStringLiteral("-"));
        EXPECT_EQ(TDlgZuordnung::Captions(dialog->Lv_Available), (QStringList{QStringLiteral("Alpha"), QStringLiteral("beide")}));
    }
}

// One dialog is used throughout, and each block starts from the ticks and rows the block before it
// left. The rows in the link table go from 1 to 4, then 6, then 2, so the blocks cannot be
// reordered.
TEST_F(Assignments, AddingGivesEachPictureTheTickedOnceAndRemovingTakesThemFromAll)
{
    const ZKindRows &persons = kKinds[TDlgZuordnung::KindPersons];
    const QString film = AddFilm(1);
    const QString first = AddPicture(film, 1);
    const QString second = AddPicture(film, 2);
    const QString anna = AddMaster(persons, QStringLiteral("Anna"));
    AddMaster(persons, QStringLiteral("Bert"));
    AddMaster(persons, QStringLiteral("Carla"));
    Link(persons, first, anna);
    std::unique_ptr<TDlgZuordnung> dialog = Open(persons.Kind, {first, second});
    EXPECT_EQ(TDlgZuordnung::Captions(dialog->Lv_Assigned), QStringList{QStringLiteral("Anna")});

    {
        SCOPED_TRACE("nothing ticked: no question, nothing written");
        // No answers are prepared, because none should be needed. Each block makes its own
        // prompter, so its counts begin at zero.
        ZScriptedPrompter prompter;
        dialog->Action_Add->trigger();
        dialog->Action_Remove->trigger();
        EXPECT_TRUE(prompter.Confirmations().isEmpty());
        EXPECT_TRUE(prompter.Messages().isEmpty());
    }
    // Anna is already on the first picture but not on the second, which makes the later add a mix
    // of new and existing links.
    Tick(dialog->Lv_Available, {"Anna", "Bert"});
    {
        SCOPED_TRACE("the confirmation declined");
        ZScriptedPrompter prompter;
        prompter.AnswerConfirm({mrNo, false, false});
        dialog->Action_Add->trigger();
        ASSERT_EQ(prompter.Confirmations().size(), 1);
        EXPECT_EQ(prompter.Confirmations()[0].Key, QStringLiteral("PICTURE_PERSON_ADD"));
        EXPECT_FALSE(prompter.Confirmations()[0].WithUpdate);
        // The second picture had no persons before, so a row written in spite of the refusal would
        // show here.
        EXPECT_EQ(Linked(persons, second), QStringList{});
    }
    {
        SCOPED_TRACE("confirmed");
        ZScriptedPrompter prompter;
        prompter.AnswerConfirm({mrYes, false, false});
        dialog->Action_Add->trigger();
        // The first picture had Anna already: no second row for it.
        EXPECT_EQ(Linked(persons, first), (QStringList{QStringLiteral("Anna"), QStringLiteral("Bert")}));
        EXPECT_EQ(Linked(persons, second), (QStringList{QStringLiteral("Anna"), QStringLiteral("Bert")}));
        // Two persons on two pictures make 4 rows. One existed, so the add wrote 3.
        EXPECT_EQ(Rows(tBildpersonen), 4);
        EXPECT_EQ(TDlgZuordnung::Captions(dialog->Lv_Assigned), (QStringList{QStringLiteral("Anna"), QStringLiteral("Bert")}));
        // The ticks stay for the next add.
        EXPECT_TRUE(TDlgZuordnung::Ticked(dialog->Lv_Available, TDlgZuordnung::Row(dialog->Lv_Available, QStringLiteral("Bert"))));
    }
    {
        SCOPED_TRACE("a double click adds the one clicked");
        ZScriptedPrompter prompter;
        prompter.AnswerConfirm({mrYes, false, false});
        const int carla = TDlgZuordnung::Row(dialog->Lv_Available, QStringLiteral("Carla"));
        // The handler is called directly with the row's index, in place of a real mouse event.
        // Carla is not ticked, so she can only be added because she was the one clicked.
        dialog->Lv_AvailableDblClick(dialog->Lv_Available->model()->index(carla, 0));
        EXPECT_EQ(Linked(persons, second), (QStringList{QStringLiteral("Anna"), QStringLiteral("Bert"), QStringLiteral("Carla")}));
        EXPECT_EQ(prompter.Confirmations().size(), 1);
    }
    // These ticks are in the assigned list, which has its own. Removal acts on them and ignores
    // those still set in the available list.
    Tick(dialog->Lv_Assigned, {"Anna", "Carla"});
    {
        SCOPED_TRACE("removal declined");
        // Removal asks through an ordinary message, answered by the constructor's list, whereas
        // adding asks a keyed confirmation, answered through AnswerConfirm.
        ZScriptedPrompter prompter({mrNo});
        dialog->Action_Remove->trigger();
        ASSERT_EQ(prompter.Messages().size(), 1);
        EXPECT_EQ(prompter.Messages()[0].Text, GetLangText(49));
        // Carla's double click added one row per picture to the 4 before, and the refusal leaves
        // all 6.
        EXPECT_EQ(Rows(tBildpersonen), 6);
    }
    {
        SCOPED_TRACE("removal confirmed");
        ZScriptedPrompter prompter({mrYes});
        dialog->Action_Remove->trigger();
        // Four of the six rows go, Anna and Carla from each picture. Bert was not ticked and stays
        // on both.
        EXPECT_EQ(Linked(persons, first), QStringList{QStringLiteral("Bert")});
        EXPECT_EQ(Linked(persons, second), QStringList{QStringLiteral("Bert")});
        EXPECT_EQ(TDlgZuordnung::Captions(dialog->Lv_Assigned), QStringList{QStringLiteral("Bert")});
    }
}

// The assigned list merges all pictures, so a ticked record may be missing from some of them.
// Removal must pass over such a picture without touching its other links.
TEST_F(Assignments, RemovingWhatOnlyOnePictureHasLeavesTheOtherAlone)
{
    for (const ZKindRows &kind : kKinds) {
        SCOPED_TRACE(kind.Name);
        const QString film = AddFilm(kind.Kind + 1);
        const QString first = AddPicture(film, 1);
        const QString second = AddPicture(film, 2);
        const QString a = AddMaster(kind, QStringLiteral("A"));
        const QString b = AddMaster(kind, QStringLiteral("B"));
        Link(kind, first, a);
        Link(kind, second, b);
        std::unique_ptr<TDlgZuordnung> dialog = Open(kind.Kind, {first, second});
        ZScriptedPrompter prompter({mrYes});
        Tick(dialog->Lv_Assigned, {"A"});
        dialog->Action_Remove->trigger();
        EXPECT_EQ(Linked(kind, first), QStringList{});
        EXPECT_EQ(Linked(kind, second), QStringList{QStringLiteral("B")});
        EXPECT_EQ(TDlgZuordnung::Captions(dialog->Lv_Assigned), QStringList{QStringLiteral("B")});
    }
}

// Follows hardware to its different places: the picture's own camera and lens fields, the link
// table, and the film's camera, which is shown for a picture but not stored with it.
TEST_F(Assignments, HardwareGoesByItsTypeAndTheFilmsCameraStandsForItsPictures)
{
    const ZKindRows &hardware = kKinds[TDlgZuordnung::KindHardware];
    const QString cameras = AddHardwareType(QStringLiteral("Kameras"), ZHardwareTyp::TypeCamera);
    const QString lenses = AddHardwareType(QStringLiteral("Objektive"), ZHardwareTyp::TypeLens);
    const QString papers = AddHardwareType(QStringLiteral("Papiere"), ZHardwareTyp::TypePhotoPaper);
    // Hardware of this type has no field of its own in the picture and is kept in the link table,
    // as the counts further down show.
    const QString flashes = AddHardwareType(QStringLiteral("Blitze"), 2);
    const QString filmCamera = AddMaster(hardware, QStringLiteral("Filmkamera"), cameras);
    AddMaster(hardware, QStringLiteral("Kamera"), cameras);
    AddMaster(hardware, QStringLiteral("Objektiv"), lenses);
    AddMaster(hardware, QStringLiteral("Papier"), papers);
    AddMaster(hardware, QStringLiteral("Blitz"), flashes);
    // The two pictures differ only in their film's camera, so any difference after an add comes
    // from that.
    const QString withCamera = AddPicture(AddFilm(1, filmCamera), 1);
    const QString without = AddPicture(AddFilm(2), 1);
    std::unique_ptr<TDlgZuordnung> dialog = Open(hardware.Kind, {withCamera, without});
    // Neither picture has hardware of its own yet; the one entry is taken from the film.
    EXPECT_EQ(TDlgZuordnung::Captions(dialog->Lv_Assigned), QStringList{QStringLiteral("Filmkamera")});

    // The group has to be chosen first, since only records of the chosen group are listed and can
    // be ticked. Reading the confirmation with value(0) yields an empty entry if none was asked,
    // so the comparison fails instead of reading past the end.
    auto add = [&](const QString &group, const char *caption) {
        ChooseGroup(*dialog, group);
        Tick(dialog->Lv_Available, {caption});
        ZScriptedPrompter prompter;
        prompter.AnswerConfirm({mrYes, false, false});
        dialog->Action_Add->trigger();
        EXPECT_EQ(prompter.Confirmations().value(0).Key, QStringLiteral("PICTURE_HARDWARE_ADD"));
    };
    // Turns the key in a picture's hardware field into a caption. Where the field names no
    // hardware the result is expected to be empty.
    auto field = [&](const QString &picture, uint32_t id) {
        return Column(tHardware, Picture(picture)->FieldByID(id)->AsString(), QStringLiteral("caption"));
    };
    // The camera goes only to the picture whose film has none. The other keeps its own field
    // empty, because the film's camera already stands for it.
    add(cameras, "Kamera");
    EXPECT_EQ(field(withCamera, ZBild::FieldKamera), QString());
    EXPECT_EQ(field(without, ZBild::FieldKamera), QStringLiteral("Kamera"));
    add(lenses, "Objektiv");
    EXPECT_EQ(field(withCamera, ZBild::FieldObjektiv), QStringLiteral("Objektiv"));
    EXPECT_EQ(field(without, ZBild::FieldObjektiv), QStringLiteral("Objektiv"));
    // Paper is confirmed like the rest but leaves no link row, and it is missing from the assigned
    // list below. Only the flash is stored there.
    add(papers, "Papier");
    add(flashes, "Blitz");
    EXPECT_EQ(Linked(hardware, withCamera), QStringList{QStringLiteral("Blitz")});
    EXPECT_EQ(Linked(hardware, without), QStringList{QStringLiteral("Blitz")});
    // One row for the flash on each of the two pictures; camera and lens add none.
    EXPECT_EQ(Rows(tBildhardware), 2);
    EXPECT_EQ(TDlgZuordnung::Captions(dialog->Lv_Assigned),
              (QStringList{QStringLiteral("Blitz"), QStringLiteral("Filmkamera"), QStringLiteral("Kamera"),
                           QStringLiteral("Objektiv")}));
    SaveScreenshot(*dialog, QStringLiteral("DlgZuordnung_Hardware.png"));

    // All four entries are ticked, including the one that comes from the film, so a single removal
    // has to clear link rows and picture fields together.
    Tick(dialog->Lv_Assigned, {"Blitz", "Filmkamera", "Kamera", "Objektiv"});
    ZScriptedPrompter prompter({mrYes});
    dialog->Action_Remove->trigger();
    EXPECT_EQ(Rows(tBildhardware), 0);
    EXPECT_EQ(field(without, ZBild::FieldKamera), QString());
    EXPECT_EQ(field(withCamera, ZBild::FieldObjektiv), QString());
    // The film keeps its camera, so its pictures still show it.
    EXPECT_EQ(TDlgZuordnung::Captions(dialog->Lv_Assigned), QStringList{QStringLiteral("Filmkamera")});
}

TEST_F(Assignments, TheSearchIgnoresCaseAndGroupsTakesQuotesAsTextAndHoldsUntilTheNextRefill)
{
    const ZKindRows &persons = kKinds[TDlgZuordnung::KindPersons];
    const ZKindRows &hardware = kKinds[TDlgZuordnung::KindHardware];
    const QString family = AddCaptionedRow(*FDb, tPersonengruppen, QStringLiteral("Familie"));
    // Builds the fill function for AddMaster. The pointers are captured by value and refer to
    // string literals, so they remain valid when the function runs later.
    auto names = [](const char *name1, const char *name2) {
        return [=](ZDataRecord &r) {
            r.FieldByID(ZPerson::FieldName1)->SetAsString(QString::fromUtf8(name1));
            r.FieldByID(ZPerson::FieldName2)->SetAsString(QString::fromUtf8(name2));
        };
    };
    // The surname holds both an apostrophe and the letters "bri", so this row serves the quoting
    // case as well as the search by part of a name.
    AddMaster(persons, QStringLiteral("Sean"), family, names("Sean", "O'Brien"));
    AddMaster(persons, QStringLiteral("Tante Käthe"), family, names("Käthe", "Brink"));
    AddMaster(persons, QStringLiteral("Obelix"), QStringLiteral("-"), names("Obelix", "Gallier"));
    AddMaster(hardware, QStringLiteral("Gehäuse"), QStringLiteral("-"), [](ZDataRecord &r) {
        r.FieldByID(ZHardware::FieldExifMake)->SetAsString(QStringLiteral("Canon"));
        r.FieldByID(ZHardware::FieldExifModel)->SetAsString(QStringLiteral("EOS 5D"));
    });
    AddMaster(hardware, QStringLiteral("Stativ"));
    // This caption and the next contain the characters that SQL's LIKE treats as wildcards, each
    // in one record only, so a literal match finds exactly one row.
    AddMaster(hardware, QStringLiteral("50% Graufilter"));
    AddMaster(hardware, QStringLiteral("Blitz_2"));
    const QString picture = AddPicture(AddFilm(1), 1);

    struct Case
    {
        const char *Name;
        int Kind;
        const char *Typed;
        // The captions expected after the search, in the order of the list; an empty list means
        // that nothing matches.
        QStringList Listed;
    };
    // Blanks around the text do not count: " bri " finds "O'Brien" and "Brink". For "!%" no
    // caption holds both characters in a row; if the "!" were taken as an escape, the search would
    // be for "%" and would list "50% Graufilter".
    const Case cases[] = {
        {"by caption, whatever the case", TDlgZuordnung::KindPersons, "sean", {QStringLiteral("Sean")}},
        {"by a part of the first or last name, over all groups", TDlgZuordnung::KindPersons, " bri ",
         {QStringLiteral("Sean"), QStringLiteral("Tante Käthe")}},
        {"an apostrophe is only compared", TDlgZuordnung::KindPersons, "o'b", {QStringLiteral("Sean")}},
        {"an apostrophe that would end the literal", TDlgZuordnung::KindPersons, "' or '1'='1", {}},
        {"an empty search lists all", TDlgZuordnung::KindPersons, "",
         {QStringLiteral("Obelix"), QStringLiteral("Sean"), QStringLiteral("Tante Käthe")}},
        {"as long as the edit takes", TDlgZuordnung::KindPersons, "SEAN SEAN SEAN SEAN SEAN SEAN SEAN SEAN SEAN SEAN SEAN", {}},
        {"hardware by its EXIF maker", TDlgZuordnung::KindHardware, "cano", {QStringLiteral("Gehäuse")}},
        {"hardware by its EXIF model", TDlgZuordnung::KindHardware, "5d", {QStringLiteral("Gehäuse")}},
        // As wildcards, these would list every row.
        {"a percent sign is only compared", TDlgZuordnung::KindHardware, "%", {QStringLiteral("50% Graufilter")}},
        {"an underscore is only compared", TDlgZuordnung::KindHardware, "_", {QStringLiteral("Blitz_2")}},
        {"the escape character is only compared", TDlgZuordnung::KindHardware, "!%", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // A new dialog for each case, so no search text or group choice carries over from the one
        // before.
        std::unique_ptr<TDlgZuordnung> dialog = Open(c.Kind, {picture});
        dialog->show();
        dialog->Edit_Filter->setFocus();
        QTest::keyClicks(dialog->Edit_Filter, QString::fromUtf8(c.Typed));
        // The edit turns input into capitals and takes at most 48 characters, so the longest case
        // is cut short. Blanks stay in the text: " bri " reads " BRI " here.
        EXPECT_EQ(dialog->Edit_Filter->text(), QString::fromUtf8(c.Typed).toUpper().left(48));
        QTest::keyClick(dialog->Edit_Filter, Qt::Key_Return);
        EXPECT_EQ(TDlgZuordnung::Captions(dialog->Lv_Available), c.Listed);
        // The search holds until the list is filled again: the group chosen lists by group.
        SelectComboKey(dialog->Cb_Gruppen_, QStringLiteral("-"));
        // Obelix is the only person without a group, while all four hardware records have none.
        // Both lists differ from most search results, so a search still in force would be noticed.
        const QStringList ungrouped = c.Kind == TDlgZuordnung::KindPersons ? QStringList{QStringLiteral("Obelix")}
                                                                            : QStringList{QStringLiteral("50% Graufilter"), QStringLiteral("Blitz_2"),
                                                                                          QStringLiteral("Gehäuse"), QStringLiteral("Stativ")};
        EXPECT_EQ(TDlgZuordnung::Captions(dialog->Lv_Available), ungrouped);
    }
}

// Two separate rights are crossed in four cases: editing pictures governs add and remove, creating
// animals governs the new action. Neither hides a list.
TEST_F(Assignments, RightsDecideAddRemoveAndNewButTheListsAreShown)
{
    const ZKindRows &animals = kKinds[TDlgZuordnung::KindAnimals];
    const QString picture = AddPicture(AddFilm(1), 1);
    const QString cat = AddMaster(animals, QStringLiteral("Katze"));
    AddMaster(animals, QStringLiteral("Hund"));
    Link(animals, picture, cat);
    struct Case
    {
        const char *Name;
        bool EditPictures;
        bool CreateAnimals;
    };
    const Case cases[] = {
        {"all rights", true, true},
        {"no edit right on pictures", false, true},
        {"no create right on animals", true, false},
        {"neither", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // "1000" is the code for pictures and "0200" the one for animals; the last two flags are
        // create and edit. The rights are set before the dialog is opened, so each case gets a
        // dialog made under its own rights.
        GrantOnly(QStringLiteral("1000"), true, false, c.EditPictures);
        GrantOnly(QStringLiteral("0200"), true, c.CreateAnimals, false);
        std::unique_ptr<TDlgZuordnung> dialog = Open(animals.Kind, {picture});
        EXPECT_EQ(dialog->Action_Add->isEnabled(), c.EditPictures);
        EXPECT_EQ(dialog->Action_Remove->isEnabled(), c.EditPictures);
        EXPECT_EQ(dialog->Action_New->isEnabled(), c.CreateAnimals);
        EXPECT_EQ(TDlgZuordnung::Captions(dialog->Lv_Assigned), QStringList{QStringLiteral("Katze")});
        EXPECT_EQ(TDlgZuordnung::Captions(dialog->Lv_Available), (QStringList{QStringLiteral("Hund"), QStringLiteral("Katze")}));
        // Without the right no way adds: neither the shortcut's action nor a double click asks.
        ZScriptedPrompter prompter;
        // An answer is prepared only where a question is expected. It is a refusal, so nothing is
        // written and the next case again finds only Katze assigned.
        if (c.EditPictures)
            prompter.AnswerConfirm({mrNo, false, false});
        // Hund is ticked and is also the row double-clicked, so there is something to add and a
        // missing question can only be due to the right.
        Tick(dialog->Lv_Available, {"Hund"});
        dialog->Lv_AvailableDblClick(dialog->Lv_Available->model()->index(0, 0));
        EXPECT_EQ(prompter.Confirmations().size(), c.EditPictures ? 1 : 0);
    }
}

TEST_F(Assignments, ANewRecordIsOfferedButNotAssigned)
{
    const ZKindRows &objects = kKinds[TDlgZuordnung::KindObjects];
    const QString picture = AddPicture(AddFilm(1), 1);
    AddMaster(objects, QStringLiteral("Mühle"));
    struct Case
    {
        const char *Name;
        bool Save;
        QStringList Listed;
    };
    // The cancelled case has to come first: the saved one leaves Brücke in the catalogue, which
    // both would then list.
    const Case cases[] = {
        {"cancelled", false, {QStringLiteral("Mühle")}},
        {"saved", true, {QStringLiteral("Brücke"), QStringLiteral("Mühle")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<TDlgZuordnung> dialog = Open(objects.Kind, {picture});
        bool saved = false;
        // Set up before the trigger, because it acts inside the properties dialog which that
        // action opens. It also has to close that dialog, by cancelling or by accepting.
        ZDialogScript script([&](TDlgEigenschaften &properties) {
            EXPECT_EQ(properties.objectName(), QStringLiteral("DlgObjektEigenschaften"));
            if (!c.Save) {
                properties.Action_CancelExecute();
                return;
            }
            properties.Edit_Bezeichnung->setText(QStringLiteral("Brücke"));
            // The result is kept and compared outside the script, so a refused save is told apart
            // from a dialog that never opened, which Fired covers.
            saved = properties.Action_OkayExecute();
        });
        dialog->Action_New->trigger();
        EXPECT_TRUE(script.Fired());
        EXPECT_EQ(saved, c.Save);
        EXPECT_EQ(TDlgZuordnung::Captions(dialog->Lv_Available), c.Listed);
        // After saving, the new record Brücke is selected; after cancelling, the selection is on
        // Mühle, the only one there.
        EXPECT_EQ(SelectedCaption(dialog->Lv_Available), c.Listed.first());
        // Creating a record writes no link to the picture; that still takes an add.
        EXPECT_EQ(Rows(tBildobjekte), 0);
    }
}

// Goes through EditAssignments as a caller would, to cover what Setup alone does not: the count in
// the title and the transaction around the dialog.
TEST_F(Assignments, TheEntryRoutineCountsThePicturesInTheCaptionAndCommitsWhenTheDialogCloses)
{
    const ZKindRows &persons = kKinds[TDlgZuordnung::KindPersons];
    const QString film = AddFilm(1);
    const QString first = AddPicture(film, 1);
    const QString second = AddPicture(film, 2);
    AddMaster(persons, QStringLiteral("Anna"));
    bool shown = false;
    // Registered before EditAssignments is called, since the steps have to run while that call is
    // showing the dialog.
    WhenShown<TDlgZuordnung>([&](TDlgZuordnung &dialog) {
        shown = true;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Personen (2 Bilder)"));
        EXPECT_EQ(dialog.PictureKeys(), (QStringList{first, second}));
        // The transaction is already open when the dialog appears, so what Action_Add writes
        // belongs to it and is committed on closing.
        EXPECT_TRUE(FDb->InTransaction());
        Tick(dialog.Lv_Available, {"Anna"});
        ZScriptedPrompter prompter;
        prompter.AnswerConfirm({mrYes, false, false});
        dialog.Action_Add->trigger();
        SaveScreenshot(dialog, QStringLiteral("DlgZuordnung.png"));
        // Esc is the close action, the only way out.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
    });
    EditAssignments(persons.Kind, {first, second});
    // Without this check a dialog that never appeared would leave the expectations inside the
    // callback unrun and unnoticed.
    ASSERT_TRUE(shown);
    EXPECT_FALSE(FDb->InTransaction());
    EXPECT_EQ(Linked(persons, first), QStringList{QStringLiteral("Anna")});
    EXPECT_EQ(Linked(persons, second), QStringList{QStringLiteral("Anna")});
}

// Uses two sessions on one server database: the other one holds a lock on the second picture, so
// only the first can be edited, and it later reads what was committed.
TEST_F(Assignments, OnAServerTheDialogEditsThePicturesItLockedAndOthersSeeItOnceItCloses)
{
    ORVENA_REQUIRE_MARIADB();
    ZMariaDbTestDatabase server;
    ASSERT_TRUE(server.Ok()) << server.Error().toStdString();
    std::unique_ptr<ZDataBase> catalogue = OpenMariaDbCatalogue(server);
    ASSERT_NE(catalogue, nullptr);
    // The fixture's helpers work on FDb and other code on the global DataBase, so both must point
    // to the server's catalogue before any row is added.
    FDb.swap(catalogue);
    DataBase = FDb.get();
    const ZKindRows &persons = kKinds[TDlgZuordnung::KindPersons];
    const QString film = AddFilm(1);
    const QString free = AddPicture(film, 1);
    const QString held = AddPicture(film, 2);
    AddMaster(persons, QStringLiteral("Sean"), QStringLiteral("-"), [](ZDataRecord &r) {
        r.FieldByID(ZPerson::FieldName2)->SetAsString(QStringLiteral("O'Brien"));
    });
    AddMaster(persons, QStringLiteral("Obelix"));
    // A second connection with its own transaction plays another user. A lock taken through FDb
    // itself would not stand in the dialog's way.
    ZDataBase other;
    other.AttachBackend(OpenMySqlDatabase(server.Params()), false);
    other.BeginTransaction();
    std::unique_ptr<ZDataRecord> heldRecord = other.GetTable(tBilder)->FindByUkey(held);
    // The lock lasts as long as the other session's transaction, which is why that was begun first
    // and is ended only after the dialog has closed.
    ASSERT_TRUE(heldRecord->LockForEdit());

    // Made before EditAssignments because the pictures are settled by the time the dialog shows;
    // the answer to the message about the locked one must be ready by then.
    ZScriptedPrompter prompter({mrYes});
    bool shown = false;
    WhenShown<TDlgZuordnung>([&](TDlgZuordnung &dialog) {
        shown = true;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Personen (1 Bild)"));
        // Two pictures are passed in, but the one held by the other session is dropped, so the
        // title counts 1.
        EXPECT_EQ(dialog.PictureKeys(), QStringList{free});
        // Repeats the search with an apostrophe on the server, where the statement runs on another
        // database engine.
        QTest::keyClicks(dialog.Edit_Filter, QStringLiteral("o'b"));
        dialog.Action_Search->trigger();
        EXPECT_EQ(TDlgZuordnung::Captions(dialog.Lv_Available), QStringList{QStringLiteral("Sean")});
        Tick(dialog.Lv_Available, {"Sean"});
        prompter.AnswerConfirm({mrYes, false, false});
        dialog.Action_Add->trigger();
        EXPECT_EQ(TDlgZuordnung::Captions(dialog.Lv_Assigned), QStringList{QStringLiteral("Sean")});
        dialog.Action_Close->trigger();
    });
    EditAssignments(persons.Kind, {free, held});
    ASSERT_TRUE(shown);
    ASSERT_FALSE(prompter.Messages().isEmpty());
    EXPECT_EQ(prompter.Messages()[0].Text, GetLangText(369));
    EXPECT_FALSE(FDb->InTransaction());
    // Besides freeing the lock, this ends the other session's view of the data. Under the server's
    // usual isolation level a transaction keeps reading its first snapshot, so the new link might
    // stay hidden from it.
    other.RollbackTransaction();
    // Read by the other session once the dialog's transaction has committed.
    const QString linked = QStringLiteral("select bild from bildpersonen");
    // A single row is expected: the one person was linked to the free picture, and nothing was
    // written for the held one.
    EXPECT_EQ(ReadColumn(*other.Backend(), linked), QStringList{free});
}

TEST_F(Assignments, AnUnknownKindIsAnInternalErrorThatLeavesNoTransactionOpen)
{
    const QString picture = AddPicture(AddFilm(1), 1);
    // The values just below and just above the four kinds, which run from 0 to 3.
    for (const int kind : {-1, 4}) {
        SCOPED_TRACE(kind);
        ZScriptedPrompter prompter;
        // The error has to reach the caller and also be reported once. The transaction is checked
        // afterwards, since one left open would carry over into the next edit.
        EXPECT_THROW(EditAssignments(kind, {picture}), EInternalError);
        EXPECT_EQ(prompter.InternalErrors().size(), 1);
        EXPECT_FALSE(FDb->InTransaction());
    }
}

TEST_F(Assignments, EveryShownTextComesFromTheLanguageFile)
{
    const std::unique_ptr<TDlgZuordnung> shown = ExpectFormTextsOf<TDlgZuordnung>();
    EXPECT_EQ(shown->windowTitle(), QStringLiteral("Personen"));
    // The column headers are no components of their own: the lists' lines give them.
    TDlgZuordnung *form = shown.get();
    // Both lists are checked because each has a header of its own, which the check of the form's
    // components does not reach.
    for (const TOrvenaListView *list : {form->Lv_Assigned, form->Lv_Available})
        EXPECT_EQ(list->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Personen"));
}

} // namespace assignmentstest
