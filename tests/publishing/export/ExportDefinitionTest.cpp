// Export definitions: options and entries saved and read back, the older size-limit flag, one
// transaction for the whole save, and the defaults of a new definition.
#include "ExportTestSupport.h"

#include "ObjectTypes.h"
#include "entities/ExportDef.h"
#include "export/ExportDefinition.h"

namespace exportdefinitiontest {

using columndata::tExportdefs;

// Fixture for definitions stored in the tExportdefs table. The tests look a definition up by its
// key again for each save and each check instead of holding on to one object, so the comparisons
// rest on what the row gives back.
class ExportDefinition : public ExportCatalogueTest
{
protected:
    // The key has to name a stored row of tExportdefs: the tests dereference the result without a
    // check, and a failed lookup or cast would come back as null. Ownership passes from the base
    // pointer through release() to the returned one.
    std::unique_ptr<ZExportDef> Definition(const QString &key)
    {
        std::unique_ptr<ZDataRecord> record = FDb->GetTable(tExportdefs)->FindByUkey(key);
        return std::unique_ptr<ZExportDef>(dynamic_cast<ZExportDef *>(record.release()));
    }

    // Builds an entry in memory under a fresh key; nothing here stores it. The caller keeps
    // ownership and hands SaveExportDefinition plain pointers, so the entry has to outlive that
    // call. The position is taken as given, neither counted nor checked.
    std::unique_ptr<ZExportDefEntry> Entry(const QString &type, int position, const QString &picture = {},
                                           const QString &file = {}, const QString &param = {})
    {
        auto entry = std::make_unique<ZExportDefEntry>(FDb.get());
        entry->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
        entry->FieldByID(ZExportDefEntry::FieldPosition)->SetAsInteger(position);
        entry->FieldByID(ZExportDefEntry::FieldTyp)->SetAsString(type);
        // Header and table entries carry no picture key, so their picture field stays as the
        // constructor left it.
        if (!picture.isEmpty())
            entry->FieldByID(ZExportDefEntry::FieldBild)->LoadStorageText(picture);
        entry->FieldByID(ZExportDefEntry::FieldFileName)->SetAsString(file);
        entry->FieldByID(ZExportDefEntry::FieldParam1)->SetAsString(param);
        return entry;
    }

    // "position type picture-or-caption" per stored entry.
    QStringList StoredEntries(const QString &key)
    {
        // The third part depends on the type: a picture entry shows its picture key, any other its
        // first parameter. A header comes out as "1 1006 Sommer", for example. The file name is
        // left out, so these rows say nothing about it.
        QStringList rows;
        for (const auto &entry : LoadExportEntries(*FDb, key))
            rows.append(QStringLiteral("%1 %2 %3")
                            .arg(entry->FieldByID(ZExportDefEntry::FieldPosition)->AsInteger())
                            .arg(entry->FieldByID(ZExportDefEntry::FieldTyp)->AsString(),
                                 entry->FieldByID(ZExportDefEntry::FieldTyp)->AsString() == kExportPictureEntry
                                     ? entry->FieldByID(ZExportDefEntry::FieldBild)->AsString()
                                     : entry->FieldByID(ZExportDefEntry::FieldParam1)->AsString()));
        return rows;
    }
};

// Saves a full set of options with four entries, then saves again with three, and reads both back
// through the key. The second save goes through a newly read definition, as a later editing
// session would.
TEST_F(ExportDefinition, OptionsAndEntriesRoundTrip)
{
    const QString key = AddCaptionedRow(*FDb, tExportdefs, QStringLiteral("Web"));
    const QString a = AddPicture(1, QStringLiteral("A"));
    const QString b = AddPicture(2, QStringLiteral("B"));
    ZExportOptions o;
    o.NameMode = enMacro;
    o.FileNameMacro = QStringLiteral("%fil%_%fip%");
    o.NameCase = ecUpper;
    o.DoExposure = false;
    o.DoGrayScale = true;
    o.OutputFormat = efTif;
    o.Folder = FOut;
    // Main and Preview share only the leading true; every other value differs, so a mix-up of the
    // two groups on saving or reading shows.
    o.Main = {true, 12, QColor(10, 20, 30), erLongSide, 800, 500, 2, 35};
    o.DoPreview = true;
    o.PreviewFolder = FOut;
    o.Prefix = QStringLiteral("tn_");
    o.Preview = {true, 4, Qt::black, erShortSide, 150, 120, 1, 60};
    // Two separate bits, 1 and 16, which must come back together as 17.
    o.WaterMarkPositions = 1 | 16;
    o.WaterMarkStrength = 70;
    // The placeholders have to survive the save as written; replacing them at this stage would fix
    // one picture's values in the definition.
    o.WaterMarkText = QStringLiteral("(c) %c %J");
    o.WaterMarkFont = QFont(QStringLiteral("DejaVu Sans"), 14);
    o.HtmlIndex = true;
    o.HtmlIndexOutFile = QStringLiteral("index.html");
    o.PreviewTableColOptions = QStringLiteral("class=\"c\"");
    o.LinkNextPicture = QStringLiteral("<b>weiter</b>");

    std::vector<std::unique_ptr<ZExportDefEntry>> entries;
    entries.push_back(Entry(kExportHeaderEntry, 1, {}, QStringLiteral("/t/h.html"), QStringLiteral("Sommer")));
    entries.push_back(Entry(kExportTableEntry, 2, {}, {}, QStringLiteral("3")));
    entries.push_back(Entry(kExportPictureEntry, 3, a));
    entries.push_back(Entry(kExportPictureEntry, 4, b));
    // Only pointers go into this list, so taking one out later does not destroy the entry, which
    // the vector above still owns.
    std::vector<ZExportDefEntry *> list;
    for (auto &e : entries)
        list.push_back(e.get());
    SaveExportDefinition(*Definition(key), o, list);
    // Saving twice leaves exactly the rows of the list.
    list.erase(list.begin() + 1);
    // With the table entry gone, pictures a and b stand at indexes 1 and 2 and move from positions
    // 3 and 4 to 2 and 3. All three remaining entries keep their keys, so the rows of the first
    // save must be deleted before these are inserted, or the keys would collide.
    list[1]->FieldByID(ZExportDefEntry::FieldPosition)->SetAsInteger(2);
    list[2]->FieldByID(ZExportDefEntry::FieldPosition)->SetAsInteger(3);
    SaveExportDefinition(*Definition(key), o, list);
    EXPECT_EQ(StoredEntries(key), (QStringList{QStringLiteral("1 1006 Sommer"), QStringLiteral("2 1000 ") + a,
                                               QStringLiteral("3 1000 ") + b}));

    const ZExportOptions r = LoadExportOptions(*Definition(key));
    EXPECT_EQ(r.NameMode, o.NameMode);
    EXPECT_EQ(r.FileNameMacro, o.FileNameMacro);
    EXPECT_EQ(r.NameCase, ecUpper);
    EXPECT_FALSE(r.DoExposure);
    EXPECT_TRUE(r.DoGrayScale);
    EXPECT_EQ(r.OutputFormat, efTif);
    EXPECT_EQ(r.Folder, FOut);
    // Both groups go through the same eight checks. A failure prints the saved value, which tells
    // the group: a frame size of 12 belongs to Main, 4 to Preview.
    for (const auto &[saved, read] : {std::pair{o.Main, r.Main}, std::pair{o.Preview, r.Preview}}) {
        EXPECT_EQ(read.Frame, saved.Frame);
        EXPECT_EQ(read.FrameSize, saved.FrameSize);
        EXPECT_EQ(read.FrameColor, saved.FrameColor);
        EXPECT_EQ(read.Resizing, saved.Resizing);
        EXPECT_EQ(read.MaxWidth, saved.MaxWidth);
        EXPECT_EQ(read.MaxHeight, saved.MaxHeight);
        EXPECT_EQ(read.AntiAliasing, saved.AntiAliasing);
        EXPECT_EQ(read.Compression, saved.Compression);
    }
    EXPECT_EQ(r.Prefix, o.Prefix);
    EXPECT_EQ(r.WaterMarkPositions, 17);
    EXPECT_EQ(r.WaterMarkStrength, 70);
    EXPECT_EQ(r.WaterMarkText, o.WaterMarkText);
    // Family and size are compared one by one because equality of whole QFont objects takes in
    // further attributes as well.
    EXPECT_EQ(r.WaterMarkFont.family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(r.WaterMarkFont.pointSize(), 14);
    EXPECT_TRUE(r.HtmlIndex);
    EXPECT_EQ(r.HtmlIndexOutFile, o.HtmlIndexOutFile);
    EXPECT_EQ(r.PreviewTableColOptions, o.PreviewTableColOptions);
    EXPECT_EQ(r.LinkNextPicture, o.LinkNextPicture);
    // The test gives o no name, so "Web" can only come from the row's caption, and both saves left
    // it alone.
    EXPECT_EQ(r.DefinitionName, QStringLiteral("Web"));
}

// A set flag counts only while the newer number is 0. Main has flag and 0 and reads as erMaximum;
// Preview has its flag too, but the 3 beside it wins and reads as erShortSide.
TEST_F(ExportDefinition, TheOlderSizeLimitReadsAsMaximumValues)
{
    const QString key = AddCaptionedRow(*FDb, tExportdefs, QStringLiteral("Alt"), [](ZDataRecord &r) {
        r.FieldByID(166)->SetAsInteger(0);
        r.FieldByID(162)->SetAsBoolean(true);
        r.FieldByID(167)->SetAsInteger(3);
        r.FieldByID(164)->SetAsBoolean(true);
    });
    const ZExportOptions read = LoadExportOptions(*Definition(key));
    EXPECT_EQ(read.Main.Resizing, erMaximum);
    EXPECT_EQ(read.Preview.Resizing, erShortSide);
    // Saving what was just read moves the row to the newer form; the empty list means a definition
    // without entries.
    SaveExportDefinition(*Definition(key), read, {});
    const std::unique_ptr<ZExportDef> saved = Definition(key);
    // Both flags are cleared, so from now on the numbers alone decide. A flag left set would take
    // effect again as soon as someone stored 0.
    EXPECT_FALSE(saved->FieldByID(162)->AsBoolean());
    EXPECT_FALSE(saved->FieldByID(164)->AsBoolean());
    EXPECT_EQ(saved->FieldByID(166)->AsInteger(), erMaximum);
}

TEST_F(ExportDefinition, AFailedSaveLeavesTheStoredDefinition)
{
    const QString key = AddCaptionedRow(*FDb, tExportdefs, QStringLiteral("Fest"));
    const QString a = AddPicture(1, QStringLiteral("A"));
    auto first = Entry(kExportPictureEntry, 1, a);
    // The state that has to survive: default options and one picture entry.
    SaveExportDefinition(*Definition(key), ZExportOptions(), {first.get()});
    // Two rows with one key: the second insert fails after the options and the deletion ran.
    auto twin = Entry(kExportPictureEntry, 2, a);
    twin->FieldByID(FieldIdUkey)->SetAsString(first->Ukey());
    ZExportOptions changed;
    // Differs from the default of 20, so the last check can tell the two saves apart.
    changed.Main.Compression = 77;
    EXPECT_ANY_THROW(SaveExportDefinition(*Definition(key), changed, {first.get(), twin.get()}));
    // The save has to end its own transaction when it throws. Left open, it would show the reads
    // below its half-done changes and take in later writes.
    EXPECT_FALSE(FDb->InTransaction());
    // The old entry is back although its deletion had already run, and 20 instead of 77 below
    // shows that the options were undone with it.
    EXPECT_EQ(StoredEntries(key), QStringList{QStringLiteral("1 1000 ") + a});
    EXPECT_EQ(LoadExportOptions(*Definition(key)).Main.Compression, 20);
}

// The row has nothing but a caption. Its unset fields must read as the values of a default
// ZExportOptions, not as zero: Compression, for one, has to give 20. A new default therefore has
// to be changed in both places.
TEST_F(ExportDefinition, ANewDefinitionStartsAsTheDialogDoes)
{
    const QString key = AddCaptionedRow(*FDb, tExportdefs, QStringLiteral("Neu"));
    const ZExportOptions read = LoadExportOptions(*Definition(key));
    const ZExportOptions dialog;
    EXPECT_EQ(read.Main.MaxWidth, dialog.Main.MaxWidth);
    EXPECT_EQ(read.Main.MaxHeight, dialog.Main.MaxHeight);
    EXPECT_EQ(read.Main.AntiAliasing, dialog.Main.AntiAliasing);
    EXPECT_EQ(read.Preview.AntiAliasing, dialog.Preview.AntiAliasing);
    EXPECT_EQ(read.WaterMarkStrength, dialog.WaterMarkStrength);
    EXPECT_EQ(read.WaterMarkPositions, dialog.WaterMarkPositions);
    EXPECT_EQ(read.Main.FrameColor, dialog.Main.FrameColor);
    EXPECT_EQ(read.DoClipping, dialog.DoClipping);
    EXPECT_EQ(read.DoExposure, dialog.DoExposure);
    EXPECT_EQ(read.DoRotation, dialog.DoRotation);
    EXPECT_EQ(read.Preview.MaxWidth, dialog.Preview.MaxWidth);
    EXPECT_EQ(read.Main.Compression, dialog.Main.Compression);
}

} // namespace exportdefinitiontest
