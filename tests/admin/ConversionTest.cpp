// Opening catalogues by their file name and converting old ".bdb" and ".oxf" files into new local
// databases, on the embedded Firebird with the real unattended table update: the rows with their
// null texts, fresh keys and user columns, indexes made only after the rows, the version row;
// damaged files that fail cleanly and leave nothing behind; and the conversion question.
#include "CatalogueFixture.h"
#include "DlgDatabaseConvert.h"
#include "FirebirdTestEnv.h"
#include "GloVar.h"
#include "Language.h"
#include "LanguageSource.h"
#include "OldCatalogueBuilder.h"
#include "ScriptedPrompter.h"
#include "SqlLogCapture.h"
#include "database/DataBase.h"
#include "database/backends/FirebirdBackend.h"
#include "records/MemTable.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

// SetUp puts this text into the global ProgVersion, and the tests expect it back in the settings
// row with custkey 30000. It differs from the 0005000000000001 that GoodBdb stores there, so an
// old version row left in place would show.
const QString kVersion = QStringLiteral("0006000100000042");
// Both old formats use these keys for their pictures, so the expectation tables can name a row by
// its key. kKey3 is given only to the deleted row and is never looked up.
const QString kKey1 = QStringLiteral("A1000000000000000000000000000001");
const QString kKey2 = QStringLiteral("A1000000000000000000000000000002");
const QString kKey3 = QStringLiteral("A1000000000000000000000000000003");

// Runs a select and returns the first field of each row as text. The texts are trimmed, so padding
// of fixed-width columns does not matter, but blanks that belong to a value cannot be checked this
// way; StorageText does that.
QStringList Column(ZBackend &backend, const QString &select, const QVariantList &values = {})
{
    ZDataSet &data = backend.DataSet();
    data.SetStatement(select, values);
    data.Open();
    QStringList texts;
    for (; !data.Eof(); data.Next())
        texts.append(data.FieldValue(0).toString().trimmed());
    data.Close();
    return texts;
}

// A select without rows also gives 0, because value(0) of an empty list is an empty text and toInt
// turns that into 0.
int Count(ZBackend &backend, const QString &select)
{
    return Column(backend, select).value(0).toInt();
}

// Reads a value through the program's own table object instead of SQL, so it arrives in storage
// form: a date as 20030714, a float as 5.600. The two marker texts keep an absent row or field
// apart from an empty value, which some cases expect.
QString StorageText(ZDataBase &db, int table, const QString &key, const QString &column)
{
    const std::unique_ptr<ZDataRecord> record = db.GetTable(table)->FindByUkey(key);
    if (!record)
        return QStringLiteral("<no row>");
    const ZField *field = record->GetFields().FieldByName(column);
    return field ? field->AsStorageText() : QStringLiteral("<no field>");
}

// Sums the index definitions of the whole registry, whose tables count from 1. The total is
// compared with the IDX_ indexes found in a converted file, so a new definition needs no change
// here as long as its index name begins with IDX_.
int RegistryIndexCount()
{
    ZDataBase db;
    int count = 0;
    for (int i = 1; i <= ZDataBase::TableCount(); ++i)
        count += static_cast<int>(db.GetTable(i)->IndexDefs().size());
    return count;
}

// The stream of the userdata rows: a text column and a number column of the pictures.
QByteArray UserDataStream()
{
    ZTableStreamBuilder builder({{QStringLiteral("ukey"), QStringLiteral("String"), 32},
                                 {QStringLiteral("caption"), QStringLiteral("String"), 50},
                                 {QStringLiteral("nummer"), QStringLiteral("Integer"), 0},
                                 {QStringLiteral("objekt"), QStringLiteral("String"), 4},
                                 {QStringLiteral("datatyp"), QStringLiteral("Integer"), 0},
                                 {QStringLiteral("groesse"), QStringLiteral("Integer"), 0}},
                                251);
    // The object 1000 is the table code of the pictures, and the number names the column: 901 with
    // type 0 and size 200 becomes the text column user901, 902 with type 1 the number column
    // user902.
    builder.Row({QStringLiteral("D0000000000000000000000000000001"), QStringLiteral("Bemerkung"), 901, QStringLiteral("1000"), 0, 200});
    builder.Row({QStringLiteral("D0000000000000000000000000000002"), QStringLiteral("Wertung"), 902, QStringLiteral("1000"), 1, 0});
    return builder.Build();
}

// Pictures in a version without null flags and with row lists: a dropped column, columns the
// stream lacks, a row without a key and a deleted row.
QByteArray PictureStream()
{
    ZTableStreamBuilder builder({{QStringLiteral("ukey"), QStringLiteral("String"), 32},
                                 {QStringLiteral("caption"), QStringLiteral("String"), 50},
                                 {QStringLiteral("filmpos"), QStringLiteral("Integer"), 0},
                                 {QStringLiteral("blende"), QStringLiteral("Float"), 0},
                                 {QStringLiteral("makedate"), QStringLiteral("Date"), 0},
                                 {QStringLiteral("grayscale"), QStringLiteral("Boolean"), 0},
                                 {QStringLiteral("langtext"), QStringLiteral("Memo"), 0},
                                 {QStringLiteral("user901"), QStringLiteral("String"), 200},
                                 {QStringLiteral("user902"), QStringLiteral("Float"), 0},
                                 {QStringLiteral("altspalte"), QStringLiteral("String"), 10}},
                                230);
    // The nested row holds other values under the same key, caption "alt" and position 1. The
    // tests expect "Sonnenuntergang" and 12, so only the outer row may reach the new table.
    builder.Row({kKey1, QStringLiteral("Sonnenuntergang"), 12, 5.6, QDate(2003, 7, 14), true,
                 QStringLiteral("eins,\"zwei, drei\""), QStringLiteral("am See"), 3.5, QStringLiteral("weg")},
                1, {{kKey1, QStringLiteral("alt"), 1, 1.0, QDate(2000, 1, 1), false, QString(), QString(), 0.0, QString()}});
    // The invalid QVariant is an empty date, which has to arrive as the null text 00000000. The
    // umlauts in the caption check the text encoding on the way.
    builder.Row({kKey2, QStringLiteral("Größe"), 3, 0.0, QVariant(), false, QString(), QString(), 0.0, QString()});
    // An empty key has to be replaced by a fresh one. Position 4 lies between the 3 of kKey2 and
    // the 12 of kKey1, so ordering by filmpos puts this row in the middle, where the test finds it
    // without knowing its key.
    builder.Row({QString(), QStringLiteral("ohne Schlüssel"), 4, 0.0, QDate(2010, 1, 2), false, QString(), QString(), 0.0, QString()});
    // The 3 at the end marks the row as deleted. Of the four rows built here, three are left for
    // the new table.
    builder.Row({kKey3, QStringLiteral("gelöscht"), 5, 0.0, QVariant(), false, QString(), QString(), 0.0, QString()}, 3);
    return builder.Build();
}

// Builds a complete old file of five table streams. The user column definitions come in the same
// file as the pictures that need them, and the streams are built with different last arguments
// (251, 230, 100 and 249), so a single conversion has to read them all.
QByteArray GoodBdb()
{
    ZTableStreamBuilder films({{QStringLiteral("ukey"), QStringLiteral("String"), 32},
                               {QStringLiteral("caption"), QStringLiteral("String"), 50},
                               {QStringLiteral("nummer"), QStringLiteral("Integer"), 0}},
                              100);
    films.Row({QStringLiteral("F0000000000000000000000000000001"), QStringLiteral("Urlaub"), 17});
    ZTableStreamBuilder settings({{QStringLiteral("ukey"), QStringLiteral("String"), 32},
                                  {QStringLiteral("custkey"), QStringLiteral("Integer"), 0},
                                  {QStringLiteral("custtype"), QStringLiteral("String"), 1},
                                  {QStringLiteral("custdata"), QStringLiteral("String"), 255}},
                                 249);
    // The old version row: the conversion stamps the new one.
    settings.Row({QStringLiteral("C0000000000000000000000000000001"), 30000, QStringLiteral("S"), QStringLiteral("0005000000000001")});
    // An ordinary setting beside the version row. It must survive unchanged, which shows that
    // stamping the version does not clear the rest of the table.
    settings.Row({QStringLiteral("C0000000000000000000000000000002"), 1, QStringLiteral("S"), QStringLiteral("x")});
    // This stream lies between two known tables in the file, so the pictures, films and settings
    // behind it arrive only if it is passed over as a whole.
    ZTableStreamBuilder strange({{QStringLiteral("irgendwas"), QStringLiteral("String"), 5}}, 251);
    strange.Row({QStringLiteral("egal")});
    return ZBdbBuilder()
        .Table("8888", UserDataStream())
        .Table("7777", strange.Build()) // no table of the registry: passed over
        .Table("1000", PictureStream())
        .Table("0100", films.Build())
        .Table("0039", settings.Build())
        .Build();
}

// The XML counterpart of GoodBdb. Tables are found by element name, and here user901 has type 2, a
// yes/no column, instead of text. The second picture has nothing but its key, so its other columns
// must get their null texts. The item of a gallery object says "position", which has to land in
// the column iposition, and the first exif item has no key at all.
QByteArray GoodOxf()
{
    // A comment, an unknown element with an item of its own and an empty table element stand
    // between the tables, so the reader has to step over each of them and still find the next
    // table.
    return ZOxfBuilder()
        .Raw(QStringLiteral("  <!-- geschrieben von der alten Version -->"))
        .Table(QStringLiteral("userdata"), {{{QStringLiteral("ukey"), QStringLiteral("D0000000000000000000000000000009")},
                                             {QStringLiteral("nummer"), QStringLiteral("901")},
                                             {QStringLiteral("objekt"), QStringLiteral("1000")},
                                             {QStringLiteral("datatyp"), QStringLiteral("2")}}})
        .Raw(QStringLiteral("  <fremd items=\"1\"><item><ukey>X</ukey></item></fremd>"))
        .Raw(QStringLiteral("  <filme items=\"0\"/>"))
        .Table(QStringLiteral("bilder"), {{{QStringLiteral("ukey"), kKey1},
                                           {QStringLiteral("caption"), QStringLiteral("  Blick über Zürich  ")},
                                           {QStringLiteral("makedate"), QStringLiteral("20010203")},
                                           {QStringLiteral("blende"), QStringLiteral("2.8")},
                                           {QStringLiteral("filmpos"), QStringLiteral("7")},
                                           {QStringLiteral("user901"), QStringLiteral("1")},
                                           {QStringLiteral("fremdspalte"), QStringLiteral("weg")}},
                                          {{QStringLiteral("ukey"), kKey2}}})
        .Table(QStringLiteral("galleryobjects"), {{{QStringLiteral("ukey"), QStringLiteral("G0000000000000000000000000000001")},
                                                   {QStringLiteral("position"), QStringLiteral("4")}}})
        .Table(QStringLiteral("exifdata"), {{{QStringLiteral("bild"), kKey1}, {QStringLiteral("tag"), QStringLiteral("Make")},
                                             {QStringLiteral("data"), QStringLiteral("Nikon")}},
                                            {{QStringLiteral("ukey"), QStringLiteral("E0000000000000000000000000000001")},
                                             {QStringLiteral("bild"), kKey1}, {QStringLiteral("tag"), QStringLiteral("Model")}}})
        .Build();
}

// What the table-update hook was asked, with what the new file held at that moment.
struct UpdateCall
{
    // The two flags are copied from the hook's arguments. Inspect fills the remaining members from
    // the file itself.
    bool SkipTables = false;
    bool SkipIndexes = false;
    bool HasPictureTable = false;
    // Stays -1 when there is no picture table yet, which keeps that state apart from a table with
    // 0 rows.
    int PictureRows = -1;
    int Indexes = -1;
};

// The language file, the program version and the two conversion hooks are global state shared by
// the whole test program, so SetUp and TearDown must stay a matching pair. The databases are
// locals of the test bodies and are therefore gone before the temporary folder is removed with the
// fixture.
class ConversionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        SetEmbeddedFirebirdFolder(FirebirdTestFolder());
        // The language file is built from the German source text, because the tests compare
        // messages both with GetLangText and with German literals. It is written to the temporary
        // folder, which is why Files() has to leave it out.
        QFile source(QStringLiteral(ORVENA_SOURCE_DIR "/resources/orvena.de.txt"));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        QByteArray lng;
        QString error;
        ASSERT_TRUE(BuildLanguageFile(source.readAll(), lng, error)) << error.toStdString();
        ASSERT_TRUE(WriteOldFile(Path(QStringLiteral("orvena.lng")), lng));
        ASSERT_TRUE(LoadLanguageFileFrom(Path(QStringLiteral("orvena.lng"))));
        // Saved before it is overwritten; TearDown puts it back for the tests that follow.
        FSavedVersion = ProgVersion.Text;
        ProgVersion.Text = kVersion;
        // Stands in for the dialog: counts the questions and gives the answer the test has chosen
        // in FAnswer, which is read at the time of the question.
        ZDataBase::SetConvertQuestion([this] {
            ++FQuestions;
            return FAnswer;
        });
        // Looks at the new file before the update runs, so each entry tells what that call found,
        // not what it made. After that the real update does the work.
        ZDataBase::SetConvertTableUpdate([this](const ZConnectParams &params, bool skipTables, bool skipIndexes) {
            FCalls.append(Inspect(params, skipTables, skipIndexes));
            // The entry is already appended, so the size is the number of the current call counted
            // from 1. With FFailUpdateCall at 0 the comparison never holds and no call fails.
            if (FFailUpdateCall == FCalls.size())
                return false;
            return RunConvertTableUpdate(params, skipTables, skipIndexes);
        });
    }

    void TearDown() override
    {
        // Both hooks hold a pointer to this fixture. Left installed, they would be called on a
        // destroyed object by the next conversion. This also removes the handlers a test has
        // installed in their place.
        ZDataBase::SetConvertQuestion({});
        ZDataBase::SetConvertTableUpdate({});
        ProgVersion.Text = FSavedVersion;
        FreeLanguageFile();
    }

    // Opens a connection of its own with the parameters the update is about to use. The backend is
    // released on return, so it is closed again before the real update starts.
    static UpdateCall Inspect(const ZConnectParams &params, bool skipTables, bool skipIndexes)
    {
        UpdateCall call{skipTables, skipIndexes};
        std::unique_ptr<ZBackend> backend = OpenFirebirdDatabase(params);
        // Asks the system table first, because selecting from a table that does not exist would
        // fail. Firebird stores unquoted names in upper case, hence BILDER here and bilder in the
        // select below.
        call.HasPictureTable = Count(*backend, QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = 'BILDER'")) == 1;
        if (call.HasPictureTable)
            call.PictureRows = Count(*backend, QStringLiteral("select count(*) from bilder"));
        call.Indexes = Count(*backend, QStringLiteral("select count(*) from rdb$indices where rdb$index_name starting with 'IDX_'"));
        return call;
    }

    QString Path(const QString &name) const { return FDir.filePath(name); }
    // Uses EXPECT instead of ASSERT because the ASSERT macros of GoogleTest return without a value
    // and cannot stand in a function that returns a path.
    QString Write(const QString &name, const QByteArray &bytes) const
    {
        EXPECT_TRUE(WriteOldFile(Path(name), bytes));
        return Path(name);
    }
    // The folder holds only these files (and the language file).
    QStringList Files() const
    {
        // Sorted by name, so the tests can compare the result with a literal list. Comparing the
        // whole list also reveals any unexpected visible file beside the old and the new one.
        QStringList files = QDir(FDir.path()).entryList(QDir::Files, QDir::Name);
        files.removeAll(QStringLiteral("orvena.lng"));
        return files;
    }
    // The name has to be set first: SetFileName keeps only names with a known extension, and
    // OpenDatabase chooses its way by what was kept.
    static bool Open(ZDataBase &db, const QString &file)
    {
        db.SetFileName(file);
        return db.OpenDatabase();
    }

    QTemporaryDir FDir;
    QString FSavedVersion;
    bool FAnswer = true;
    int FQuestions = 0;
    int FFailUpdateCall = 0; // the call (from 1) that fails; 0: none
    QList<UpdateCall> FCalls;
};

} // namespace

// Follows one conversion from the file name to the stored values. The upper-case extension checks
// that the kind of file is recognised regardless of letter case.
TEST_F(ConversionTest, ATableStreamFileBecomesALocalDatabaseBesideIt)
{
    ZScriptedPrompter prompter;
    const QString old = Write(QStringLiteral("Archiv.BDB"), GoodBdb());
    ZDataBase db;
    ASSERT_TRUE(Open(db, old)) << prompter.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(prompter.Messages().isEmpty()) << prompter.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(FQuestions, 1);
    // The extension is replaced at the end whatever its letter case; the old file stays.
    EXPECT_EQ(db.DatabaseFileName(), Path(QStringLiteral("Archiv.fdb")));
    EXPECT_EQ(Files(), (QStringList{QStringLiteral("Archiv.BDB"), QStringLiteral("Archiv.fdb")}));
    EXPECT_TRUE(db.LocalFile());
    EXPECT_TRUE(db.IsFirebird());
    EXPECT_FALSE(db.IsServer());
    ZBackend &backend = *db.Backend();

    // Tables and columns before the rows, the indexes only after them.
    ASSERT_EQ(FCalls.size(), 2);
    EXPECT_FALSE(FCalls[0].SkipTables);
    EXPECT_TRUE(FCalls[0].SkipIndexes);
    // At the first call the database file can already be opened but holds no picture table; the
    // tables are made by this very call.
    EXPECT_FALSE(FCalls[0].HasPictureTable);
    EXPECT_TRUE(FCalls[1].SkipTables);
    EXPECT_FALSE(FCalls[1].SkipIndexes);
    // Three rows and no index at the second call prove the order: the rows were complete before
    // any index was made.
    EXPECT_EQ(FCalls[1].PictureRows, 3);
    EXPECT_EQ(FCalls[1].Indexes, 0);
    EXPECT_EQ(Count(backend, QStringLiteral("select count(*) from rdb$indices where rdb$index_name starting with 'IDX_'")),
              RegistryIndexCount());

    // The deleted row is gone, the one without a key has a fresh one.
    const QStringList keys = Column(backend, QStringLiteral("select ukey from bilder order by filmpos"));
    ASSERT_EQ(keys.size(), 3);
    EXPECT_EQ(keys[0], kKey2);
    EXPECT_EQ(keys[1].size(), 32);
    EXPECT_EQ(keys[2], kKey1);

    struct Expect
    {
        const char *column;
        QString key;
        QString text;
    };
    // The first group are values the stream carried, in storage form: 5.6 becomes 5.600, 14 July
    // 2003 becomes 20030714 and true becomes 1. For kKey2 the texts depend on the column: a
    // reference is "-", a date 00000000, a user text empty and a user number 0.000.
    const Expect expected[] = {
        {"caption", kKey1, QStringLiteral("Sonnenuntergang")},
        {"filmpos", kKey1, QStringLiteral("12")},
        {"blende", kKey1, QStringLiteral("5.600")},
        {"makedate", kKey1, QStringLiteral("20030714")},
        {"grayscale", kKey1, QStringLiteral("1")},
        {"langtext", kKey1, QStringLiteral("eins,\"zwei, drei\"")},
        {"user901", kKey1, QStringLiteral("am See")},
        {"user902", kKey1, QStringLiteral("3.500")},
        {"caption", kKey2, QStringLiteral("Größe")},
        // Null texts of the columns the stream left empty or did not have.
        {"makedate", kKey2, QStringLiteral("00000000")},
        {"maketime", kKey2, QStringLiteral("000000")},
        {"created", kKey2, QStringLiteral("00000000000000")},
        {"film", kKey2, QStringLiteral("-")},
        {"clipping", kKey2, QStringLiteral("0,0,0,0")},
        {"latitude", kKey2, QStringLiteral("000:00:0000:0")},
        {"filtercyan", kKey2, QStringLiteral("0")},
        {"grayscale", kKey2, QStringLiteral("0")},
        {"user901", kKey2, QString()},
        {"user902", kKey2, QStringLiteral("0.000")},
    };
    for (const Expect &e : expected) {
        SCOPED_TRACE(e.column);
        EXPECT_EQ(StorageText(db, 3, e.key, QLatin1String(e.column)), e.text);
    }
    EXPECT_EQ(Column(backend, QStringLiteral("select count(*) from rdb$relation_fields where rdb$relation_name = 'BILDER' "
                                             "and rdb$field_name in ('USER901', 'USER902')")),
              QStringList{QStringLiteral("2")});
    EXPECT_EQ(Column(backend, QStringLiteral("select caption from filme")), QStringList{QStringLiteral("Urlaub")});
    EXPECT_EQ(Column(backend, QStringLiteral("select count(*) from userdata")), QStringList{QStringLiteral("2")});
    // The list must hold exactly one text, so this fails both when the old version is kept and
    // when a second version row stands beside the new one.
    EXPECT_EQ(Column(backend, QStringLiteral("select custdata from customising where custkey = 30000")), QStringList{kVersion});
    EXPECT_EQ(Column(backend, QStringLiteral("select custdata from customising where custkey = 1")), QStringList{QStringLiteral("x")});
    // The user-column definitions come from the new file's own userdata.
    EXPECT_EQ(db.UserDataDefs(QStringLiteral("1000")).size(), 2);
}

// Counts the statements of one conversion in two places, the SQL monitor and the trace. A
// statement that skips one of them or is reported twice breaks the count.
TEST_F(ConversionTest, EveryRowAndColumnItWritesReachesTheMonitorAndTheTraceOnce)
{
    ZScriptedPrompter prompter;
    const QString old = Write(QStringLiteral("Archiv.bdb"), GoodBdb());
    ZDataBase db;
    ZSqlLogCapture log;
    ASSERT_TRUE(Open(db, old)) << prompter.Texts().join(QLatin1Char('\n')).toStdString();
    struct Written
    {
        // The name is for the failure message only; an entry counts when it holds the fragments,
        // and the trace search also asks for traceName.
        const char *name;
        QString traceName;
        QStringList fragments;
        int times;
    };
    // The counts follow from GoodBdb: three of the four pictures, two settings, two user column
    // definitions. The version row goes through several hands: the table updates write it twice
    // but insert it once, the conversion deletes it, and the old one comes in with the settings.
    // The blank before the bracket in "insert into customising (" keeps the conversion's inserts
    // apart from the table update's own insert.
    const Written written[] = {
        {"the version row of the first update", QStringLiteral("customising"),
         {QStringLiteral("delete from customising where custkey = ?")}, 1},
        {"the user column of text", QStringLiteral("bilder"), {QStringLiteral("alter table "), QStringLiteral(" add "), QStringLiteral("user901")}, 1},
        {"the user column of numbers", QStringLiteral("bilder"), {QStringLiteral("alter table "), QStringLiteral(" add "), QStringLiteral("user902")}, 1},
        {"the film", QStringLiteral("filme"), {QStringLiteral("insert into filme")}, 1},
        {"the pictures not deleted", QStringLiteral("bilder"), {QStringLiteral("insert into bilder")}, 3},
        {"the settings", QStringLiteral("customising"), {QStringLiteral("insert into customising (")}, 2},
        // The table updates of the conversion run on a connection of their own, on the same path.
        {"the version row the table updates write", QStringLiteral("DlgFirebirdUpdateTables"),
         {QStringLiteral("update customising set custdata = ? where custkey = 30000")}, 2},
        {"the version row the first table update inserts", QStringLiteral("DlgFirebirdUpdateTables"),
         {QStringLiteral("insert into customising(ukey,custkey,custtype,custdata)")}, 1},
        {"the user column definitions", QStringLiteral("userdata"), {QStringLiteral("insert into userdata")}, 2},
    };
    for (const Written &w : written) {
        SCOPED_TRACE(w.name);
        EXPECT_EQ(log.Monitored(w.fragments), w.times) << log.Both().toStdString();
        // The trace puts the name between bars, so the search includes them and a name inside the
        // SQL text is not mistaken for it.
        EXPECT_EQ(log.Traced(QStringList{QStringLiteral("| ") + w.traceName + QStringLiteral(" | ")} + w.fragments), w.times)
            << log.Both().toStdString();
    }
    // With no fragments to look for, the totals are compared, which also covers the statements the
    // table above does not list.
    EXPECT_EQ(log.Monitored({}), log.TraceEntries()) << log.Both().toStdString();
}

TEST_F(ConversionTest, AnXmlFileBecomesALocalDatabaseBesideIt)
{
    ZScriptedPrompter prompter;
    const QString old = Write(QStringLiteral("Katalog.oxf"), GoodOxf());
    ZDataBase db;
    ASSERT_TRUE(Open(db, old)) << prompter.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(prompter.Messages().isEmpty());
    EXPECT_EQ(db.DatabaseFileName(), Path(QStringLiteral("Katalog.fdb")));
    ZBackend &backend = *db.Backend();

    struct Expect
    {
        const char *name;
        int table;
        QString key;
        const char *column;
        QString text;
    };
    // The tables are numbers of the registry: 3 the pictures, 50 the exif data, 60 the gallery
    // objects. The blanks around the first caption can be checked only because StorageText does
    // not trim.
    const Expect expected[] = {
        {"blanks of a text are kept", 3, kKey1, "caption", QStringLiteral("  Blick über Zürich  ")},
        {"date", 3, kKey1, "makedate", QStringLiteral("20010203")},
        {"decimal point", 3, kKey1, "blende", QStringLiteral("2.800")},
        {"yes/no user column", 3, kKey1, "user901", QStringLiteral("1")},
        {"missing caption is empty", 3, kKey2, "caption", QString()},
        {"missing date", 3, kKey2, "makedate", QStringLiteral("00000000")},
        {"missing yes/no user column", 3, kKey2, "user901", QStringLiteral("0")},
        {"missing reference", 3, kKey2, "film", QStringLiteral("-")},
        {"reserved column under its XML name", 60, QStringLiteral("G0000000000000000000000000000001"), "iposition", QStringLiteral("4")},
        {"an exif key in the item stays", 50, QStringLiteral("E0000000000000000000000000000001"), "tag", QStringLiteral("Model")},
    };
    for (const Expect &e : expected) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(StorageText(db, e.table, e.key, QLatin1String(e.column)), e.text);
    }
    // The exif row without a key got a fresh one; the unknown element's item went nowhere.
    const QStringList exifKeys = Column(backend, QStringLiteral("select ukey from exifdata where tag = 'Make'"));
    ASSERT_EQ(exifKeys.size(), 1);
    EXPECT_EQ(exifKeys[0].size(), 32);
    EXPECT_EQ(Count(backend, QStringLiteral("select count(*) from bilder")), 2);
    EXPECT_EQ(Count(backend, QStringLiteral("select count(*) from filme")), 0);
    EXPECT_EQ(Column(backend, QStringLiteral("select custdata from customising where custkey = 30000")), QStringList{kVersion});
}

TEST_F(ConversionTest, AnXmlFileWithADocumentTypeConvertsWithoutLoadingWhatItNames)
{
    // Loaded, the broken DTD would stop the reader and the entity would put the secret into the
    // caption.
    Write(QStringLiteral("orvena.dtd"), "<!ELEMENT orvena (broken");
    Write(QStringLiteral("geheim.txt"), "GEHEIM");
    QByteArray oxf = GoodOxf();
    // A document type has to stand before the root element, so it is inserted just where the root
    // begins.
    const qsizetype rootAt = oxf.indexOf("<orvena");
    oxf.insert(rootAt, "<!DOCTYPE orvena SYSTEM \"orvena.dtd\" [\n  <!ENTITY geheim SYSTEM \"geheim.txt\">\n]>\n"
                       "<!-- vor der Wurzel -->\n");
    // The caption may be written with character references or with plain umlauts, so both
    // spellings are replaced and the assertion after them makes sure that one was found. Without
    // it the test could pass on a file that has no entity in it.
    oxf.replace("  Blick &#252;ber Z&#252;rich  ", "&geheim;");
    oxf.replace("  Blick über Zürich  ", "&geheim;");
    ASSERT_TRUE(oxf.contains("&geheim;"));
    ZScriptedPrompter prompter;
    const QString old = Write(QStringLiteral("Katalog.oxf"), oxf);
    ZDataBase db;
    ASSERT_TRUE(Open(db, old)) << prompter.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(prompter.Messages().isEmpty());
    ZBackend &backend = *db.Backend();
    EXPECT_EQ(Count(backend, QStringLiteral("select count(*) from bilder")), 2);
    // Only the absence of the secret is demanded, not a certain caption. The date comes after the
    // caption in the same item, so the next check shows that reading went on behind the entity.
    EXPECT_FALSE(StorageText(db, 3, kKey1, QStringLiteral("caption")).contains(QLatin1String("GEHEIM")));
    EXPECT_EQ(StorageText(db, 3, kKey1, QStringLiteral("makedate")), QStringLiteral("20010203"));
}

TEST_F(ConversionTest, DamagedOldFilesFailWithTheirMessageAndLeaveNothing)
{
    const QByteArray bdb = GoodBdb();
    const QByteArray oxf = GoodOxf();
    const QByteArray pictures = PictureStream();
    ZTableStreamBuilder refused({{QStringLiteral("ukey"), QStringLiteral("Cursor"), 0}}, 251);
    QByteArray longString = pictures;
    // The two bytes before the first field name are replaced by a marker byte and four bytes that,
    // low byte first, read 2147483647. The name thus claims to be far longer than the whole
    // stream, and the reader has to stop with an error instead of reading on.
    longString.replace(longString.indexOf("ukey") - 2, 2, QByteArray("\x0c\xff\xff\xff\x7f", 5));

    struct Case
    {
        const char *name;
        QString file;
        // A null array, not merely an empty one, is what stands for a file that does not exist;
        // the loop tests it with isNull.
        QByteArray bytes; // none: the file is not there
        QString message;  // the start of the one message shown
    };
    // The placeholder stays open here and is filled with the path of each case in the loop.
    const QString damaged = QStringLiteral("Die Datei „%1“ ist beschädigt und kann nicht konvertiert werden.\n");
    // The messages with 9503 name the byte at which the bad code begins. An empty code right
    // behind the header gives 8; a bad second code gives 8 for the header, 4 for the first code
    // and the size of the first stream. Where the reader adds a text of its own, as for the XML
    // broken half-way, only the fixed beginning is compared.
    const QList<Case> cases = {
        {"wrong header", QStringLiteral("a.bdb"), "XRVENA\x06\x01" + bdb.mid(8), GetLangText(409)},
        {"shorter than the header", QStringLiteral("b.bdb"), "ORVEN", GetLangText(409)},
        {"cut inside a table", QStringLiteral("c.bdb"), bdb.left(bdb.size() / 2), damaged + QStringLiteral("Stream read error")},
        {"length past the end", QStringLiteral("d.bdb"), ZBdbBuilder().Table("1000", longString).Build(),
         damaged + QStringLiteral("Stream read error")},
        {"unknown field type", QStringLiteral("e.bdb"), ZBdbBuilder().Table("1000", refused.Build()).Build(),
         damaged + QStringLiteral("Unknown field type (Cursor)")},
        {"no table stream", QStringLiteral("f.bdb"), ZBdbBuilder().Table("1000", "TPX0").Build(),
         damaged + QStringLiteral("Invalid stream format")},
        {"only the header", QStringLiteral("l.bdb"), ZBdbBuilder().Build(), damaged + GetLangText(9502)},
        {"header and a part of a code", QStringLiteral("m.bdb"), ZBdbBuilder().Build() + "10", damaged + GetLangText(9502)},
        {"damaged table code", QStringLiteral("n.bdb"), ZBdbBuilder().Table("1000", pictures).Table("1\x7f" "00", pictures).Build(),
         damaged + FormatLangText(9503, {QString::number(8 + 4 + pictures.size())})},
        {"empty table code", QStringLiteral("o.bdb"), ZBdbBuilder().Table("", pictures).Build(),
         damaged + FormatLangText(9503, {QStringLiteral("8")})},
        {"DOCTYPE of another root", QStringLiteral("p.oxf"),
         "<?xml version=\"1.0\"?>\n<!DOCTYPE katalog>\n<katalog items=\"0\"/>", QStringLiteral("Invalid XML document!")},
        {"missing table file", QStringLiteral("g.bdb"), QByteArray(), QStringLiteral("Die Datei „%1“ konnte nicht gelesen werden.")},
        {"another root", QStringLiteral("h.oxf"), "<?xml version=\"1.0\"?><katalog items=\"0\"/>", QStringLiteral("Invalid XML document!")},
        {"no XML at all", QStringLiteral("i.oxf"), "ORVENA", QStringLiteral("Invalid XML document!")},
        {"XML broken half-way", QStringLiteral("j.oxf"), oxf.left(oxf.indexOf("<galleryobjects")) + "<bilder><item><ukey>x</bilder>",
         damaged},
        {"missing XML file", QStringLiteral("k.oxf"), QByteArray(), QStringLiteral("Die Datei „%1“ konnte nicht gelesen werden.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new prompter for each case, so the count of one message applies to this file alone.
        ZScriptedPrompter prompter;
        const QString file = c.bytes.isNull() ? Path(c.file) : Write(c.file, c.bytes);
        FCalls.clear();
        ZDataBase db;
        EXPECT_FALSE(Open(db, file));
        ASSERT_EQ(prompter.Messages().size(), 1) << prompter.Texts().join(QLatin1Char('\n')).toStdString();
        const QString expected = c.message.contains(QLatin1String("%1")) ? c.message.arg(file) : c.message;
        EXPECT_TRUE(prompter.Texts()[0].startsWith(expected)) << prompter.Texts()[0].toStdString();
        // No table update was asked for, so the damage was found before the new database got its
        // tables, even where a good table came before the bad one.
        EXPECT_TRUE(FCalls.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(ZDataBase::ConvertedFileName(file)));
        EXPECT_FALSE(db.Loading());
        EXPECT_EQ(db.GetTable(3)->MemTable(), nullptr) << "closing frees the in-memory tables";
        // Removes the old file itself, so that the check after the loop finds the folder empty
        // unless a conversion left something behind.
        QFile::remove(file);
    }
    EXPECT_TRUE(Files().isEmpty()) << Files().join(QLatin1Char(' ')).toStdString();
}

TEST_F(ConversionTest, AFailedConversionLeavesNothingSoTheNextTryWorks)
{
    const QString old = Write(QStringLiteral("Archiv.bdb"), GoodBdb());
    {
        ZScriptedPrompter prompter;
        // The second call comes after the rows are stored, so the conversion breaks off with a
        // filled database that has to be removed again.
        FFailUpdateCall = 2; // the indexes after the rows
        ZDataBase db;
        EXPECT_FALSE(Open(db, old));
        EXPECT_EQ(prompter.Texts(), QStringList{GetLangText(9352)});
        // A half-made Archiv.fdb left here would block the next try, since an existing target is
        // refused.
        EXPECT_EQ(Files(), QStringList{QStringLiteral("Archiv.bdb")});
        EXPECT_EQ(db.Backend(), nullptr);
    }
    ZScriptedPrompter prompter;
    // FCalls still holds the two entries of the first try, so the second one counts on with 3 and
    // 4; with 0 none of them fails.
    FFailUpdateCall = 0;
    ZDataBase db;
    EXPECT_TRUE(Open(db, old)) << prompter.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Files(), (QStringList{QStringLiteral("Archiv.bdb"), QStringLiteral("Archiv.fdb")}));
}

TEST_F(ConversionTest, AnExistingTargetFileIsNeitherReplacedNorOpened)
{
    ZScriptedPrompter prompter;
    const QString old = Write(QStringLiteral("Doppelt.bdb"), GoodBdb());
    // The content is no database, so an attempt to open the target would end in another message
    // than the one expected, and an overwritten file would show in the bytes read back below.
    const QString target = Write(QStringLiteral("Doppelt.fdb"), "nicht anfassen");
    ZDataBase db;
    EXPECT_FALSE(Open(db, old));
    EXPECT_EQ(prompter.Texts(), QStringList{FormatLangText(9307, {target})});
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("nicht anfassen"));
    EXPECT_EQ(Files(), (QStringList{QStringLiteral("Doppelt.bdb"), QStringLiteral("Doppelt.fdb")}));
}

TEST_F(ConversionTest, ADeclinedQuestionReturnsFalseAndCreatesNothing)
{
    ZScriptedPrompter prompter;
    FAnswer = false;
    for (const QString &name : {QStringLiteral("Nein.bdb"), QStringLiteral("Nein.oxf")}) {
        SCOPED_TRACE(name.toStdString());
        const QString old = Write(name, name.endsWith(QLatin1String("bdb")) ? GoodBdb() : GoodOxf());
        ZDataBase db;
        EXPECT_FALSE(Open(db, old));
        EXPECT_EQ(db.Backend(), nullptr);
    }
    // One question for each of the two files; a refusal is not asked again and is not reported as
    // an error.
    EXPECT_EQ(FQuestions, 2);
    EXPECT_TRUE(prompter.Messages().isEmpty());
    EXPECT_TRUE(FCalls.isEmpty());
    EXPECT_EQ(Files(), (QStringList{QStringLiteral("Nein.bdb"), QStringLiteral("Nein.oxf")}));
}

TEST_F(ConversionTest, TheFileNameKeepsOnlyTheKindsTheProgramOpens)
{
    ZDataBase db;
    // The extension is matched without regard to letter case, while the name itself is kept
    // exactly as given.
    for (const char *name : {"a.fdb", "a.FBC", "a.MySql", "a.ado", "a.ora", "a.Bdb", "a.oxf"}) {
        db.SetFileName(QLatin1String(name));
        EXPECT_EQ(db.DatabaseFileName(), QLatin1String(name));
    }
    // The object still holds "a.oxf" from the loop above, so the first name also shows that a
    // refused name clears the earlier one. Only the last extension counts: "a.fdb.bak" is refused.
    for (const char *name : {"a.txt", "archiv", "archiv.", "a.fdb.bak", ""}) {
        db.SetFileName(QLatin1String(name));
        EXPECT_TRUE(db.DatabaseFileName().isEmpty()) << name;
    }
    struct Case
    {
        const char *old;
        const char *converted;
    };
    // Only the ending is replaced. The ".bdb" in the folder name "/x.bdb/a.Oxf" must stay, and
    // "a.b.bdb" keeps its inner dot.
    for (const Case &c : {Case{"Archiv.BDB", "Archiv.fdb"}, Case{"/x.bdb/a.Oxf", "/x.bdb/a.fdb"}, Case{"a.b.bdb", "a.b.fdb"}})
        EXPECT_EQ(ZDataBase::ConvertedFileName(QLatin1String(c.old)), QLatin1String(c.converted));
}

TEST_F(ConversionTest, OpeningDispatchesByTheExtension)
{
    const QString catalogue = NewFirebirdCatalogueFile(QStringLiteral("dispatch"));
    ASSERT_FALSE(catalogue.isEmpty());
    const QString upper = Path(QStringLiteral("Archiv.FDB"));
    // Moves the new catalogue into the temporary folder and gives it an upper-case extension, so
    // the dispatch is tested with a name that differs from the usual spelling.
    ASSERT_TRUE(QFile::rename(catalogue, upper));
    {
        ZScriptedPrompter prompter;
        ZDataBase db;
        ASSERT_TRUE(Open(db, upper)) << prompter.Texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(db.SqlDialect(), sqlFirebird);
        EXPECT_TRUE(db.LocalFile());
        EXPECT_TRUE(db.IsFirebird());
        EXPECT_FALSE(db.IsServer());
        EXPECT_EQ(FQuestions, 0);

        // Closing forgets the file and the flags; the backend goes with the object.
        db.Close();
        EXPECT_TRUE(db.DatabaseFileName().isEmpty());
        EXPECT_FALSE(db.LocalFile());
        EXPECT_FALSE(db.IsFirebird());
        EXPECT_TRUE(db.UserDataDefs(QStringLiteral("1000")).isEmpty());
    }
    // Both end in the same message, because SetFileName keeps neither an unknown extension nor an
    // empty name.
    for (const QString &name : {Path(QStringLiteral("Archiv.txt")), QString()}) {
        ZScriptedPrompter prompter;
        ZDataBase db;
        EXPECT_FALSE(Open(db, name));
        EXPECT_EQ(prompter.Texts(), QStringList{GetLangText(468)});
    }
}

TEST_F(ConversionTest, ClosingWithoutABackendTouchesNoServer)
{
    ZDataBase db;
    EXPECT_FALSE(db.IsServer());
    db.Close();
    EXPECT_FALSE(db.IsServer());
    EXPECT_EQ(db.Backend(), nullptr);
}

// A file of the on-disk structure of Firebird 1.5 is told apart from other failures by the
// engine's own refusal; its header says structure 10 instead of 12.
TEST_F(ConversionTest, AFirebird15FileGetsItsOwnMessage)
{
    const QString catalogue = NewFirebirdCatalogueFile(QStringLiteral("ods"));
    ASSERT_FALSE(catalogue.isEmpty());
    QFile file(catalogue);
    // Opened for reading and writing, because opening for writing alone would empty the file. Only
    // the two bytes at offset 18 may change; the rest has to remain a valid database header.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(18));
    // Read low byte first this is 0x800a: structure 10 in the low part, with the top bit that
    // marks a Firebird file.
    ASSERT_EQ(file.write(QByteArray("\x0a\x80", 2)), 2);
    // Closed before the database opens the file, so the changed bytes are written out and the file
    // is no longer held.
    file.close();
    ZScriptedPrompter prompter;
    ZDataBase db;
    EXPECT_FALSE(Open(db, catalogue));
    EXPECT_EQ(prompter.Texts(), QStringList{FormatLangText(9351, {catalogue})});
    EXPECT_EQ(db.Backend(), nullptr);
}

// ---- the conversion question ----

namespace {

// Runs the action on the modal dialog once it is shown; a dialog that never shows fails the test.
void WhenDialogShows(const std::function<void(TDlgDatabaseConvert *)> &action)
{
    // On the heap because it has to outlive this function: the caller goes on to open the dialog,
    // which blocks, and the timer then fires inside the dialog's own event loop. For that reason
    // this must be called before the dialog is opened.
    auto *timer = new QTimer;
    // Shared because the slot is a lambda with constant captures; the counter behind the pointer
    // can still change from one tick to the next.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, action] {
        // Another modal window, or none, gives a null pointer and counts as one more try.
        if (auto *dialog = qobject_cast<TDlgDatabaseConvert *>(QApplication::activeModalWidget())) {
            timer->stop();
            // Deleted later and not at once, since the running lambda and the action it holds
            // belong to this timer's connection. It is stopped before the action so that no
            // further tick can answer a second time.
            timer->deleteLater();
            action(dialog);
        } else if (++*tries > 500) {
            // At 10 milliseconds a tick, this is reached after about five seconds. Without the
            // limit the timer would go on into the following tests.
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "the conversion question was not shown";
        }
    });
    timer->start(10);
}

} // namespace

TEST_F(ConversionTest, TheQuestionIsAnsweredByItsButtonsAndTheFrameDeclines)
{
    struct Case
    {
        const char *name;
        std::function<void(TDlgDatabaseConvert *)> answer;
        bool result;
    };
    // Each way of leaving the dialog is tried once. Closing the window stands for its frame and
    // must count as a refusal, not as consent.
    const Case cases[] = {
        {"convert", [](TDlgDatabaseConvert *d) { d->Btn_Ok->click(); }, true},
        {"cancel", [](TDlgDatabaseConvert *d) { d->Btn_Cancel->click(); }, false},
        {"window frame", [](TDlgDatabaseConvert *d) { d->close(); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Set up before the question, because AskDatabaseConvert returns only after the dialog has
        // been answered.
        WhenDialogShows(c.answer);
        EXPECT_EQ(AskDatabaseConvert(), c.result);
    }
}

TEST_F(ConversionTest, TheQuestionShowsTheTextsOfTheLanguageFile)
{
    // The dialog is only created and never shown, so its texts must be in place after create
    // alone.
    std::unique_ptr<TDlgDatabaseConvert> dialog(TDlgOrvena::create<TDlgDatabaseConvert>());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Datenbank konvertieren"));
    EXPECT_EQ(dialog->Label2->text(), QStringLiteral("Orvena-Datenbank konvertieren"));
    EXPECT_EQ(dialog->Lbl_SindSieSicher->text(), QStringLiteral("Bitte treffen Sie eine Entscheidung!"));
    EXPECT_EQ(dialog->Btn_Ok->text(), QStringLiteral("Konvertieren"));
    EXPECT_EQ(dialog->Btn_Cancel->text(), QStringLiteral("Abbrechen"));
    EXPECT_TRUE(dialog->Memo1->isReadOnly());
    const QStringList lines = dialog->Memo1->toPlainText().split(QLatin1Char('\n'));
    // Ends the test on another count, because the last line is read by its index.
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines[0], QStringLiteral("Die aktuelle Version von Orvena, kann die von Ihnen gewählte Datenbank, "));
    EXPECT_EQ(lines[9], QStringLiteral("Konvertieren um Geduld!"));
    // Looks the controls up by object name, not by member, so the names have to be set on the
    // widgets themselves.
    for (const char *name : {"Label2", "Lbl_SindSieSicher", "Memo1", "Image2", "Btn_Ok", "Btn_Cancel"})
        EXPECT_NE(dialog->findChild<QWidget *>(QLatin1String(name)), nullptr) << name;
}

// The handlers the program installs: the real question, answered with cancel, keeps the open
// from converting anything.
TEST_F(ConversionTest, TheInstalledQuestionDeclinedCreatesNothing)
{
    // Replaces the hooks of SetUp, so FQuestions and FCalls stay untouched here and the result is
    // judged by the files alone.
    InstallDatabaseConvertHandlers();
    ZScriptedPrompter prompter;
    const QString old = Write(QStringLiteral("Frage.bdb"), GoodBdb());
    WhenDialogShows([](TDlgDatabaseConvert *d) { d->Btn_Cancel->click(); });
    ZDataBase db;
    EXPECT_FALSE(Open(db, old));
    EXPECT_TRUE(prompter.Messages().isEmpty());
    EXPECT_EQ(Files(), QStringList{QStringLiteral("Frage.bdb")});
}
