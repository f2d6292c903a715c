/*
 * Reads the EXIF and IPTC data of a picture file as Name=Value lists and spreads them over the
 * picture's fields, its keywords and topics, and rows in several tables. The three import
 * functions check the settings flags, read the file and pass a non-empty list on to StoreExifData
 * or StoreIptcData, which wrap it in ZMetadataValues and run one store step after another. Rows
 * for tags, attributes and new topics are inserted at once, while the picture's own fields are
 * only set here and no insert or update is called on the picture itself. ReplaceExifImportList
 * rewrites the tag list that StoreTags reads during an EXIF import.
 */
#include "ExifImport.h"

#include "ExifReader.h"
#include "GloVar.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "ObjectTypes.h"
#include "Tools.h"
#include "database/Customising.h"
#include "database/DataBase.h"
#include "entities/Bild.h"
#include "entities/Stammdaten.h"
#include "fields/Fields.h"
#include "records/Tables.h"

#include <QHash>

#include <memory>

namespace {

// BOOL1 positions of the import settings.
constexpr int kFlagExif = 3;
// Positions 4 to 8 matter only while position 3 is on, because the import functions return or skip
// EXIF before asking for them. Raw tags, attributes and user fields have no flag of their own and
// follow position 3 alone.
constexpr int kFlagExposure = 4;
constexpr int kFlagAperture = 5;
constexpr int kFlagFocalLength = 6;
constexpr int kFlagDateTime = 7;
constexpr int kFlagCamera = 8;
// The same nesting holds for IPTC: 20 to 23 are asked only when 19 is on, and 24 only when 23 is
// on and a category matched no topic.
constexpr int kFlagIptc = 19;
constexpr int kFlagHeadline = 20;
constexpr int kFlagCaptionText = 21;
constexpr int kFlagKeywords = 22;
constexpr int kFlagTopics = 23;
constexpr int kFlagNewTopics = 24;

// Columns of the rows written here that no entity class of ours names yet.
constexpr uint32_t kExifDataBild = 101;
constexpr uint32_t kExifDataTag = 102;
constexpr uint32_t kExifDataData = 103;
// Column ids count per table, so the same number means different columns: 101 is the picture in
// exifdata, the object in attrobjgroups and the group row in attrobjdata. An id must only be used
// on a row of its own table.
constexpr uint32_t kAttrObjGroupObjekt = 101;
constexpr uint32_t kAttrObjGroupObjType = 102;
constexpr uint32_t kAttrObjGroupSortPos = 103;
constexpr uint32_t kAttrObjGroupAttrGroup = 104;
constexpr uint32_t kAttrObjDataObjGroup = 101;
constexpr uint32_t kAttrObjDataAttribute = 102;
constexpr uint32_t kAttrObjDataAttrData = 103;
constexpr uint32_t kAttributeExifCode = 108;
constexpr uint32_t kExifImportTag = 101;

const QString kPictureType = QStringLiteral("1000");
// The key is fixed so that later imports find the group created by the first one. Changing it
// would make the next new topic create a second group.
const QString kIptcTopicGroup = QStringLiteral("2CF5EF7A609848398005105E09860BF8");
constexpr int kTextInvalidValue = 9830;
constexpr int kCaptionTextLength = 2000;

// Without a settings object each flag reads as off, so the import functions leave before the file
// is opened.
bool ImportFlag(int position)
{
    return Customising && Customising->GetBool1Flag(position);
}

// The picture's own database comes first, and the global one steps in when the picture has none or
// one of another class. All rows written for a picture go through this one database.
ZDataBase &DatabaseOf(const ZBild &picture)
{
    auto *database = dynamic_cast<ZDataBase *>(picture.DataBase());
    if (!database)
        database = DataBase;
    if (!database)
        ShowInternalError("5D0C8B3E71A24F96B2E4C7A19F3D6E05");
    return *database;
}

ZTable &TableNamed(ZDataBase &database, const char *name)
{
    ZTable *table = database.TableByName(QString::fromLatin1(name));
    if (!table)
        ShowInternalError("A3E61F09C4B84D2795F0D8B6C21E7A34");
    return *table;
}

// The Name=Value list looked up by name without regard to case; the first entry of a name
// answers, a missing name reads as empty.
class ZMetadataValues
{
public:
    explicit ZMetadataValues(const QStringList &list)
    {
        for (const QString &entry : list) {
            // Only the first "=" splits, so a value may hold more of them: "Comment=a=b" is stored
            // as "comment" with the value "a=b". Entries without "=" are skipped.
            const qsizetype equals = entry.indexOf(u'=');
            if (equals < 0)
                continue;
            const QString name = entry.left(equals).toLower();
            // QHash::insert would replace an earlier value, so this test is what lets the first
            // entry win.
            if (!FValues.contains(name))
                FValues.insert(name, entry.mid(equals + 1));
        }
    }
    QString value(const QString &name) const { return FValues.value(name.toLower()); }
    QString trimmed(const QString &name) const { return value(name).trimmed(); }

private:
    QHash<QString, QString> FValues;
};

void WarnInvalid(const QString &name, const QString &fileName)
{
    ShowWarningMessage(FormatLangText(kTextInvalidValue, {name, fileName}));
}

// A number as the files write it, "." for the decimals; 0 when it is none.
double NumberOf(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : 0;
}

// Makes a record with a fresh key but does not insert it; the caller fills the fields and inserts.
// The old owner lets go only after the cast has been checked, so exactly one smart pointer owns
// the object at the end.
std::unique_ptr<ZEntry> NewEntity(ZTable &table)
{
    std::unique_ptr<ZDataRecord> record = table.CreateRecord();
    auto *entity = dynamic_cast<ZEntry *>(record.get());
    if (!entity)
        ShowInternalError("E7B24A0D5C9F4E1386A3D0F5B18C2E97");
    record.release();
    entity->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
    return std::unique_ptr<ZEntry>(entity);
}

// Replaces the picture's rows in exifdata: the old ones go first, so a tag the file no longer has,
// or one dropped from exifimport, leaves nothing behind.
void StoreTags(ZDataBase &database, const ZBild &picture, const ZMetadataValues &values)
{
    database.ExecSql(QStringLiteral("delete from exifdata where bild = ?"), {}, {picture.Ukey()});
    QStringList tags;
    // The tags are gathered first and the rows inserted after the select has ended, which keeps
    // the inserts out of the running query.
    database.RunSelect(QStringLiteral("exifimport"), {QStringLiteral("select tag from exifimport"), {}},
                       [&tags](const ZDataRow &row) {
                           tags.append(row.ColumnText(0).value_or(QString()));
                           return true;
                       });
    ZTable &exifData = TableNamed(database, "exifdata");
    for (const QString &tag : std::as_const(tags)) {
        const QString value = values.trimmed(tag.trimmed());
        if (value.isEmpty())
            continue;
        std::unique_ptr<ZDataRecord> row = exifData.CreateRecord();
        row->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
        row->FieldByID(kExifDataBild)->LoadStorageText(picture.Ukey());
        // The tag is stored trimmed and in lower case however exifimport spells it: " FNumber " is
        // looked up without its blanks and stored as "fnumber". Code that searches exifdata has to
        // use the lower-case form.
        row->FieldByID(kExifDataTag)->SetAsString(tag.toLower().trimmed());
        row->FieldByID(kExifDataData)->SetAsString(value);
        row->InsertRecord();
    }
}

// Clears the picture's EXIF attribute values and writes them again from the file. When no
// attribute has datatype 6 it returns before the delete, so nothing is changed.
void StoreExifAttributes(ZDataBase &database, const ZBild &picture, const ZMetadataValues &values)
{
    ZTable &attributes = TableNamed(database, "attributes");
    if (attributes.CountWhere(QStringLiteral("datatype = ?"), {6}) < 1)
        return;
    const QString pictureKey = picture.Ukey();
    database.DeleteExifAttrValues(pictureKey);
    ZTable &objectGroups = TableNamed(database, "attrobjgroups");
    ZTable &objectData = TableNamed(database, "attrobjdata");
    for (const QString &group : database.GetExifAttrGroups()) {
        QStringList groupRows = database.GetObjectAttrGroups(group, pictureKey);
        // A picture without a row for this group gets one now, because the value rows below refer
        // to the group row by its key. The new key joins groupRows, so new and existing rows take
        // the same path.
        if (groupRows.isEmpty()) {
            std::unique_ptr<ZDataRecord> row = objectGroups.CreateRecord();
            const QString key = NewRecordKey();
            row->FieldByID(FieldIdUkey)->SetAsString(key);
            row->FieldByID(kAttrObjGroupObjekt)->SetAsString(pictureKey);
            row->FieldByID(kAttrObjGroupObjType)->SetAsString(kPictureType);
            row->FieldByID(kAttrObjGroupAttrGroup)->LoadStorageText(group);
            row->FieldByID(kAttrObjGroupSortPos)->SetAsInteger(database.NextAttrGroupSortPos(pictureKey));
            row->InsertRecord();
            groupRows.append(key);
        }
        const QStringList groupAttributes = database.GetExifAttributes(group);
        // Each group row receives its own copy of the values: two group rows and three attributes
        // with a value in the file give six rows in attrobjdata.
        for (const QString &groupRow : std::as_const(groupRows)) {
            for (const QString &attributeKey : groupAttributes) {
                const std::unique_ptr<ZDataRecord> attribute = attributes.FindByUkey(attributeKey);
                if (!attribute)
                    continue;
                const QString value = values.trimmed(attribute->FieldByID(kAttributeExifCode)->AsString().trimmed());
                if (value.isEmpty())
                    continue;
                std::unique_ptr<ZDataRecord> row = objectData.CreateRecord();
                row->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
                row->FieldByID(kAttrObjDataObjGroup)->LoadStorageText(groupRow);
                row->FieldByID(kAttrObjDataAttribute)->LoadStorageText(attributeKey);
                row->FieldByID(kAttrObjDataAttrData)->SetAsString(value);
                row->InsertRecord();
            }
        }
    }
}

// Fills the user-defined picture fields that are tied to an EXIF name. A name the file lacks reads
// as empty and still overwrites the field, unlike the headline and caption in StoreIptcData.
void StoreUserFields(ZDataBase &database, ZBild &picture, const ZMetadataValues &values)
{
    struct ZUserField
    {
        int Number;
        QString ExifCode;
    };
    QList<ZUserField> fields;
    database.RunSelect(QStringLiteral("userdata"),
                       {QStringLiteral("select nummer, exifcode from userdata where (objekt = ?) and (datatyp = ?)"),
                        {kPictureType, 3}},
                       [&fields](const ZDataRow &row) {
                           fields.append({row.ColumnText(0).value_or(QString()).toInt(),
                                          row.ColumnText(1).value_or(QString()).trimmed()});
                           return true;
                       });
    for (const ZUserField &field : std::as_const(fields))
        if (ZField *target = picture.FieldByID(uint32_t(field.Number)); target && field.Number > 0)
            target->SetAsString(values.value(field.ExifCode));
}

// Links the picture to a hardware entry found by make and model. Both are needed, and both are put
// in upper case before the search; when nothing matches, the field stays as it is.
void StoreCamera(ZDataBase &database, ZBild &picture, const ZMetadataValues &values)
{
    const QString make = values.value(QStringLiteral("Make")).toUpper().trimmed();
    const QString model = values.value(QStringLiteral("Model")).toUpper().trimmed();
    if (make.isEmpty() || model.isEmpty())
        return;
    ZField *camera = picture.FieldByID(ZBild::FieldKamera);
    // A camera already set is kept. Only a null field or the placeholder "-" may be filled.
    if (camera->IsNotNull() && camera->AsString() != u"-")
        return;
    if (const std::unique_ptr<ZEntry> hardware = database.FindHardwareByExif(make, model))
        camera->SetAsDataRecord(hardware.get());
}

void StoreDateTime(ZBild &picture, const ZMetadataValues &values, const QString &fileName)
{
    QString text;
    // The order is the preference: the first name with any text wins. If that text cannot be
    // parsed, the later names are not tried and date and time stay unchanged.
    for (const char *name : {"DateTimeOriginal", "DateTimeDigitized", "DateTime"}) {
        text = values.value(QString::fromLatin1(name));
        if (!text.isEmpty())
            break;
    }
    if (text.isEmpty())
        return;
    QDate date;
    QTime time;
    try {
        ParseExifDateTime(text, date, time);
    } catch (const EConvertError &) {
        WarnInvalid(QStringLiteral("DateTimeOriginal"), fileName);
        return;
    }
    // Parsing can succeed without yielding a date; then neither field is touched, so a time is not
    // stored without its date.
    if (date.isNull())
        return;
    picture.FieldByID(ZBild::FieldMakeDate)->SetAsDate(date);
    picture.FieldByID(ZBild::FieldMakeTime)->SetAsTime(time);
}

// Stores the exposure as an integer code. Text with a "/" goes through ParseRational, and text
// without one is taken as the code itself, so "2" stores 2. The field is written in every case:
// with both names missing, or with unreadable text, it becomes 0.
void StoreExposure(ZBild &picture, const ZMetadataValues &values, const QString &fileName)
{
    QString name = QStringLiteral("ExposureTime");
    QString text = values.value(name);
    if (text.isEmpty()) {
        name = QStringLiteral("ShutterSpeedValue");
        text = values.value(name);
    }
    int code = 0;
    if (!text.contains(u'/')) {
        bool ok = false;
        code = text.trimmed().toInt(&ok);
        if (!ok)
            code = 0;
    } else {
        try {
            code = ParseRational(text);
        } catch (const EConvertError &) {
            WarnInvalid(name, fileName);
            code = 0;
        }
    }
    picture.FieldByID(ZBild::FieldBelichtungszeit)->SetAsInteger(code);
}

// A comma text: items end at commas and blanks, a double-quoted item may hold both (a doubled
// quote stands for one). Empty items are dropped: none could name a topic.
QStringList SplitCommaText(const QString &text)
{
    QStringList items;
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Every character up to U+0020 counts as blank, so tabs and line breaks separate items too; a
    // non-breaking space does not.
    const auto blank = [&](qsizetype at) { return text.at(at).unicode() <= u' '; };
    while (i < n) {
        while (i < n && (blank(i) || text.at(i) == u','))
            ++i;
        if (i >= n)
            break;
        QString item;
        // A quote opens a quoted item only at the item's start. The text sport, "a ""b"", c" gives
        // two items: sport, and a "b", c. If the closing quote is missing, the item runs to the
        // end of the text.
        if (text.at(i) == u'"') {
            ++i;
            while (i < n) {
                if (text.at(i) == u'"') {
                    if (i + 1 < n && text.at(i + 1) == u'"') {
                        item += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text.at(i++);
            }
        } else {
            while (i < n && !blank(i) && text.at(i) != u',')
                item += text.at(i++);
        }
        if (!item.isEmpty())
            items.append(item);
    }
    return items;
}

std::unique_ptr<ZEntry> IptcTopicGroup(ZDataBase &database)
{
    ZTable &groups = TableNamed(database, "themengruppen");
    std::unique_ptr<ZDataRecord> found = groups.FindByUkey(kIptcTopicGroup);
    // A null result also fails this cast and leads to creating the group. Ownership moves only
    // after the cast has succeeded.
    if (auto *entity = dynamic_cast<ZEntry *>(found.get())) {
        found.release();
        return std::unique_ptr<ZEntry>(entity);
    }
    std::unique_ptr<ZEntry> group = NewEntity(groups);
    // Overwrites the random key NewEntity has set; this must happen before the insert, or the next
    // lookup by the fixed key would miss the group.
    group->FieldByID(FieldIdUkey)->SetAsString(kIptcTopicGroup);
    group->FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("IPTC"));
    group->InsertRecord();
    group->RefreshExplorerNodes();
    return group;
}

// Adds to the picture each topic whose iptccode equals a category, so several topics sharing a
// code are all added. An unmatched category becomes a new topic only when position 24 is on.
void StoreTopics(ZDataBase &database, ZBild &picture, const QString &categories)
{
    ZTable &topics = TableNamed(database, "themen");
    for (const QString &category : SplitCommaText(categories.toLower())) {
        bool found = false;
        const std::unique_ptr<ZResultSet> matching = topics.SelectWhere(QStringLiteral("iptccode = ?"), true, {category});
        while (matching->Next()) {
            picture.AddTopic(*matching->Current());
            found = true;
        }
        if (found || !ImportFlag(kFlagNewTopics))
            continue;
        // The group is fetched only here, so a catalogue whose categories all match never gets an
        // IPTC group from the import.
        const std::unique_ptr<ZEntry> group = IptcTopicGroup(database);
        std::unique_ptr<ZEntry> topic = NewEntity(topics);
        // For the category "sport" the caption becomes "IPTC: Sport", while the code keeps the
        // lower-case form that the search above uses, so the next import finds this topic.
        topic->FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("IPTC: ") + category.left(1).toUpper() + category.mid(1));
        topic->FieldByID(ZThema::FieldThemenGruppe)->SetAsDataRecord(group.get());
        topic->FieldByID(ZThema::FieldIptcCode)->SetAsString(category);
        // The topic is inserted before it is added to the picture, so the link refers to a row
        // that exists.
        topic->InsertRecord();
        topic->RefreshExplorerNodes();
        picture.AddTopic(*topic);
    }
}

} // namespace

namespace {

// Runs the EXIF steps for a list the callers have found to be non-empty. The first three steps
// replace stored data, so calling this with an empty list would wipe the picture's tag rows.
void StoreExifData(ZBild &picture, const QString &fileName, const QStringList &list)
{
    const ZMetadataValues values(list);
    ZDataBase &database = DatabaseOf(picture);

    StoreTags(database, picture, values);
    StoreExifAttributes(database, picture, values);
    StoreUserFields(database, picture, values);
    if (ImportFlag(kFlagCamera))
        StoreCamera(database, picture, values);
    if (ImportFlag(kFlagDateTime))
        StoreDateTime(picture, values, fileName);
    // A missing or unreadable focal length is stored as 0 and replaces the earlier value; the
    // aperture below behaves the same way.
    if (ImportFlag(kFlagFocalLength))
        picture.FieldByID(ZBild::FieldBrennweite)->SetAsFloat(NumberOf(values.value(QStringLiteral("FocalLength"))));
    if (ImportFlag(kFlagAperture)) {
        QString aperture = values.value(QStringLiteral("FNumber"));
        // ApertureValue is used only when FNumber is empty, not when FNumber holds text that is no
        // number; that case gives 0.
        if (aperture.isEmpty())
            aperture = values.value(QStringLiteral("ApertureValue"));
        picture.FieldByID(ZBild::FieldBlende)->SetAsFloat(NumberOf(aperture));
    }
    if (ImportFlag(kFlagExposure))
        StoreExposure(picture, values, fileName);
}

// Runs the IPTC steps, each under its own flag. An empty headline or caption leaves the picture's
// present text alone.
void StoreIptcData(ZBild &picture, const QStringList &list)
{
    const ZMetadataValues values(list);
    ZDataBase &database = DatabaseOf(picture);

    if (ImportFlag(kFlagHeadline))
        if (const QString headline = values.trimmed(QStringLiteral("ImageHeadline")); !headline.isEmpty())
            picture.FieldByID(FieldIdCaption)->SetAsString(headline);
    // The text is trimmed before it is cut, so leading blanks do not use up the length. The limit
    // counts UTF-16 units: a caption of 2500 keeps its first 2000.
    if (ImportFlag(kFlagCaptionText))
        if (const QString caption = values.trimmed(QStringLiteral("ImageCaption")); !caption.isEmpty())
            picture.FieldByID(ZBild::FieldLangText)->SetAsString(caption.left(kCaptionTextLength));
    if (ImportFlag(kFlagKeywords)) {
        QStringList words;
        NormalizeKeyword(values.trimmed(QStringLiteral("Keywords")), words);
        words.sort();
        // Duplicates are compared exactly, so words differing only in case both stay in the list
        // if NormalizeKeyword returns them that way.
        words.removeDuplicates();
        // A word the picture has as an automatic word becomes its manual keyword: one row per word.
        for (const QString &word : std::as_const(words))
            picture.AddKeyword(word, word);
    }
    if (ImportFlag(kFlagTopics))
        StoreTopics(database, picture, values.trimmed(QStringLiteral("SupplementalCategory")));
}

} // namespace

// When the read fails or yields nothing, StoreExifData is not reached, and tag rows from an
// earlier import stay in place.
void ImportExifData(ZBild &picture, const QString &fileName)
{
    if (!ImportFlag(kFlagExif))
        return;
    QStringList list;
    if (ReadExifData(fileName, list) && !list.isEmpty())
        StoreExifData(picture, fileName, list);
}

void ImportIptcData(ZBild &picture, const QString &fileName)
{
    if (!ImportFlag(kFlagIptc))
        return;
    QStringList list;
    if (ReadIptcData(fileName, list) && !list.isEmpty())
        StoreIptcData(picture, list);
}

void ImportPictureMetadata(ZBild &picture, const QString &fileName)
{
    const bool exif = ImportFlag(kFlagExif);
    const bool iptc = ImportFlag(kFlagIptc);
    if (!exif && !iptc)
        return;
    // One read of the file for both.
    QStringList exifList, iptcList;
    // A null list marks the kind that is switched off. Its local list then stays empty, so the
    // checks below skip its store step whatever the result flags say.
    const ZMetadataFound found = ReadExifAndIptcData(fileName, exif ? &exifList : nullptr, iptc ? &iptcList : nullptr);
    if (found.Exif && !exifList.isEmpty())
        StoreExifData(picture, fileName, exifList);
    if (found.Iptc && !iptcList.isEmpty())
        StoreIptcData(picture, iptcList);
}

// Replaces the whole list of tags to keep; an empty list empties the table. Delete and inserts
// share one transaction, so after an error the old list is back and the exception goes on to the
// caller. Pictures already imported keep their exifdata rows until their EXIF data is read again.
void ReplaceExifImportList(ZDataBase &database, const QList<ZExifImportTag> &tags)
{
    ZTable &table = TableNamed(database, "exifimport");
    database.BeginTransaction();
    try {
        database.ExecSql(QStringLiteral("delete from exifimport"));
        for (const ZExifImportTag &tag : tags) {
            std::unique_ptr<ZDataRecord> row = table.CreateRecord();
            row->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
            row->FieldByID(FieldIdCaption)->SetAsString(tag.Caption.trimmed());
            row->FieldByID(kExifImportTag)->SetAsString(tag.Tag.trimmed());
            row->InsertRecord();
        }
        database.CommitTransaction();
    } catch (...) {
        database.RollbackTransaction();
        throw;
    }
}
