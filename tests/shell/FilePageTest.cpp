// The browser's file page: the EXIF columns' values from generated pictures, the type filter,
// the duplicate filter against a real catalogue, the rows read only when a view asks for them,
// the date sort, and the page's import and rotate rules.
#include <gtest/gtest.h>

#include "browser/Browser.h"
#include "BrowserTestSupport.h"
#include "browser/FileListModel.h"
#include "Language.h"
#include "ScriptedPrompter.h"
#include "Tools.h"
#include "imaging/Bitmap.h"
#include "imaging/Codecs.h"

#include <exiv2/exiv2.hpp>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QListView>
#include <QPixmap>
#include <QLocale>
#include <QTemporaryDir>
#include <QTreeView>

#include <map>
#include <string>

namespace {

// A small JPEG with the EXIF tags given as Exiv2 key and value text.
QString WriteJpeg(const QString &path, const std::map<std::string, std::string> &tags, int width = 64, int height = 48)
{
    ZBitmap bitmap(width, height);
    bitmap.Fill(qRgb(200, 120, 40));
    SaveJpegFile(bitmap, path, 85);
    // With no tags Exiv2 is not used at all, so the file stays as the JPEG writer left it.
    if (!tags.empty()) {
        // Exiv2 takes the path as a narrow string, so it is converted to the encoding the file
        // system uses.
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        // Reads what the file already holds, so that writing back adds the tags to it instead of
        // replacing it.
        image->readMetadata();
        for (const auto &[key, value] : tags)
            image->exifData()[key] = value;
        image->writeMetadata();
    }
    return path;
}

// Writes the bytes exactly as given, without line-end translation, which matters where a test
// counts on exact sizes. The file is closed when the function returns, so the content is complete
// for the reader. A failed ASSERT leaves only this helper.
void WriteText(const QString &path, const QByteArray &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

struct ZExifCase
{
    const char *Name;
    std::map<std::string, std::string> Tags;
    // Expected texts; "$60" stands for language text 60.
    const char *Date;
    const char *FocalLength;
    // Text and key round differently: 507/10 is 50.7, shown as "50 mm" but kept as 51. Without a
    // focal length the key is -1.
    int32_t FocalLengthKey;
    QString Aperture;
    // The f-number times 1000, so 2.8 becomes 2800.
    int32_t ApertureKey;
    QString Exposure;
    // The exposure in whole milliseconds, cut off: 1/250 s gives 4, 5/2 s gives 2500, and 1/256 s,
    // which is 3.9 ms, gives 3.
    int32_t ExposureKey;
};

// The columns use the decimal separator of the current locale, so the expected texts are built the
// same way and hold with a comma as well as with a point.
QString OneDecimal(double value)
{
    return QLocale().toString(value, 'f', 1);
}

// Gives each test an empty temporary folder of its own, which is deleted with its files when the
// test ends.
class FilePageTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(FDir.isValid());
    }
    QString Path(const QString &name) const { return FDir.filePath(name); }
    QTemporaryDir FDir;
};

TEST_F(FilePageTest, TheExifColumnsShowDateFocalLengthApertureAndExposure)
{
    // The key of a missing aperture or exposure. It lies below any real value; the focal length
    // uses -1 instead.
    const int32_t none = -2147483647;
    // Two cases give values on the photographic log scale. A shutter speed value of 8 means 2 to
    // the power of -8, or 1/256 s. An aperture value of 3 means 2 to the power of 3/2, about
    // 2.828, shown as 2.8 with the key 2828.
    const ZExifCase cases[] = {
        {"a 250th of a second", {{"Exif.Photo.ExposureTime", "1/250"}}, "", "", -1, "", none, "1/250s", 4},
        {"two and a half seconds", {{"Exif.Photo.ExposureTime", "5/2"}}, "", "", -1, "", none, OneDecimal(2.5) + "s", 2500},
        {"shutter speed value when no time", {{"Exif.Photo.ShutterSpeedValue", "8/1"}}, "", "", -1, "", none, "1/256s", 3},
        {"f-number and focal length",
         {{"Exif.Photo.FNumber", "28/10"}, {"Exif.Photo.FocalLength", "507/10"}},
         "", "50 mm", 51, "1/" + OneDecimal(2.8), 2800, "", none},
        {"aperture value when no f-number", {{"Exif.Photo.ApertureValue", "3/1"}}, "", "", -1, "1/" + OneDecimal(2.8), 2828, "", none},
        {"all-zero date", {{"Exif.Photo.DateTimeOriginal", "0000:00:00 00:00:00"}}, "$60", "", -1, "", none, "", none},
        {"unreadable date", {{"Exif.Photo.DateTimeOriginal", "kein Datum"}}, "$60", "", -1, "", none, "", none},
        {"no EXIF at all", {}, "", "", -1, "", none, "", none},
    };
    int n = 0;
    for (const ZExifCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString file = WriteJpeg(Path(QStringLiteral("case%1.jpg").arg(n++)), c.Tags);
        ZListViewExData data;
        FillListViewExData(file, data);
        const QString date = QString::fromUtf8(c.Date);
        EXPECT_EQ(data.DateText, date == QLatin1String("$60") ? GetLangText(60) : date);
        // A date that is all zeros or unreadable has a text to show but no key, so it cannot be
        // sorted as a real time.
        EXPECT_FALSE(data.DateKey.has_value());
        EXPECT_EQ(data.FocalLengthText, QString::fromUtf8(c.FocalLength));
        EXPECT_EQ(data.FocalLengthKey, c.FocalLengthKey);
        EXPECT_EQ(data.ApertureText, c.Aperture);
        EXPECT_EQ(data.ApertureKey, c.ApertureKey);
        EXPECT_EQ(data.ExposureText, c.Exposure);
        EXPECT_EQ(data.ExposureKey, c.ExposureKey);
        EXPECT_EQ(data.DimensionText, QStringLiteral("64 x 48"));
        EXPECT_EQ(data.Width, 64);
    }
    // If text 60 were empty, the two cases marked "$60" would pass without any text being shown.
    ASSERT_FALSE(GetLangText(60).isEmpty());

    ZListViewExData dated;
    FillListViewExData(WriteJpeg(Path(QStringLiteral("dated.jpg")), {{"Exif.Photo.DateTimeOriginal", "2024:05:06 07:08:09"}}), dated);
    ASSERT_TRUE(dated.DateKey.has_value());
    EXPECT_EQ(*dated.DateKey, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    // Only the date part is looked for, in the locale's short form, so the test does not fix how
    // the time is written beside it.
    EXPECT_TRUE(dated.DateText.contains(QLocale().toString(QDate(2024, 5, 6), QLocale::ShortFormat)));
}

// A small file is read once into memory for the content check and the EXIF values, a large one
// from disk: both must show the same columns.
TEST_F(FilePageTest, SmallAndLargeFilesShowTheSameExifColumns)
{
    const QString small = WriteJpeg(Path(QStringLiteral("klein.jpg")),
                                    {{"Exif.Photo.DateTimeOriginal", "2024:05:06 07:08:09"},
                                     {"Exif.Photo.FocalLength", "35/1"},
                                     {"Exif.Photo.FNumber", "56/10"},
                                     {"Exif.Photo.ExposureTime", "1/125"}});
    QFile in(small);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // Bytes after the end of the picture: readers stop before them, the file passes any single read.
    const QString large = Path(QStringLiteral("gross.jpg"));
    WriteText(large, in.readAll() + QByteArray(1024 * 1024, '\0'));
    for (const QString &file : {small, large}) {
        SCOPED_TRACE(file.toStdString());
        ZListViewExData data;
        FillListViewExData(file, data);
        // An ASSERT, because the next line reads the optional's value.
        ASSERT_TRUE(data.DateKey.has_value());
        EXPECT_EQ(*data.DateKey, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
        EXPECT_EQ(data.FocalLengthText, QStringLiteral("35 mm"));
        EXPECT_EQ(data.ApertureText, "1/" + OneDecimal(5.6));
        EXPECT_EQ(data.ExposureText, QStringLiteral("1/125s"));
        EXPECT_EQ(data.DimensionText, QStringLiteral("64 x 48"));
    }
}

// One file is text by name and content, the other only carries a picture's extension. Both must
// end with no dimensions, so the content decides and not the name.
TEST_F(FilePageTest, FilesThePictureLibraryCannotReadKeepEmptyExifColumns)
{
    WriteText(Path(QStringLiteral("notiz.txt")), "kein Bild");
    WriteText(Path(QStringLiteral("falsch.jpg")), "auch kein Bild, nur der Name");
    ZBitmap bitmap(30, 20);
    bitmap.Fill(qRgb(1, 2, 3));
    SavePngFile(bitmap, Path(QStringLiteral("bild.png")));
    for (const char *name : {"notiz.txt", "falsch.jpg"}) {
        ZListViewExData data;
        FillListViewExData(Path(QString::fromLatin1(name)), data);
        EXPECT_TRUE(data.DimensionText.isEmpty()) << name;
        EXPECT_EQ(data.Width, 0) << name;
    }
    ZListViewExData png;
    FillListViewExData(Path(QStringLiteral("bild.png")), png);
    EXPECT_EQ(png.DimensionText, QStringLiteral("30 x 20")) << "the size of a picture without EXIF comes from its header";
}

// Some of the files hold just an "x", and c.PNG is listed all the same: the filter goes by name
// and never needs a readable picture.
TEST_F(FilePageTest, TheTypeFilterListsByNameByMaskOrEverything)
{
    WriteJpeg(Path(QStringLiteral("a.jpg")), {});
    WriteText(Path(QStringLiteral("b.txt")), "x");
    WriteText(Path(QStringLiteral("c.PNG")), "x");
    WriteText(Path(QStringLiteral("ohne")), "x");
    // A folder named like a picture; it is missing from every expected list, even those for all
    // files.
    ASSERT_TRUE(QDir(FDir.path()).mkdir(QStringLiteral("unterordner.jpg")));
    // Index 0 and 1 work without a mask; the cases from 2 on give one. The masks ignore upper and
    // lower case, so "*.png;" finds c.PNG, and the semicolon at the end adds no further match.
    const struct
    {
        const char *Name;
        int Index;
        const char *Mask;
        QStringList Expected;
    } cases[] = {
        {"by name", 0, "", {"a.jpg", "c.PNG"}},
        {"all files", 1, "", {"a.jpg", "b.txt", "c.PNG", "ohne"}},
        {"a mask, extension in lower case", 2, "*.png;", {"c.PNG"}},
        {"several masks", 2, "*.txt;*.jpg;", {"a.jpg", "b.txt"}},
        {"the all-files mask", 3, "*.*;", {"a.jpg", "b.txt", "c.PNG", "ohne"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        ZFileListFilter filter;
        filter.FilterIndex = c.Index;
        filter.Mask = QString::fromLatin1(c.Mask);
        QStringList names;
        // No database is passed, as the duplicate filter is off in these cases.
        for (const ZFileListEntry &entry : ListFolderFiles(FDir.path(), filter, nullptr))
            names.append(entry.Name);
        EXPECT_EQ(names, c.Expected);
    }
}

TEST_F(FilePageTest, TheModelReadsExifOnlyForTheRowsAViewShows)
{
    QVector<ZFileListEntry> entries;
    const QString file = WriteJpeg(Path(QStringLiteral("x.jpg")), {{"Exif.Photo.FocalLength", "35/1"}});
    // All 2000 entries point to the same file on disk and differ only in the name shown, so any
    // row can be read without writing 2000 pictures.
    for (int i = 0; i < 2000; ++i)
        entries.append({file, QStringLiteral("x%1.jpg").arg(i, 4, 10, QLatin1Char('0')), 1, {}});
    ZFileListModel model;
    model.SetShowExif(true);
    model.SetEntries(entries);
    // Handing over the entries must not read any of them, neither the first nor the last.
    for (int row : {0, 1999})
        EXPECT_FALSE(model.ExDataRead(row));

    QTreeView view;
    // Lets the view take one row's height for all rows; otherwise it would have to ask the model
    // about the others to lay them out.
    view.setUniformRowHeights(true);
    view.setModel(&model);
    view.resize(600, 300);
    view.show();
    // The rows are read while the view paints, so painting is forced before they are counted.
    QApplication::processEvents();
    view.viewport()->repaint();
    int read = 0;
    for (int row = 0; row < model.Count(); ++row)
        read += model.ExDataRead(row) ? 1 : 0;
    // Shows that the view painted at all; the upper limit alone would also hold if nothing had
    // been read.
    EXPECT_GT(read, 0);
    EXPECT_LT(read, 100) << "a folder of 2000 files must not wait for all of them";
    EXPECT_EQ(model.data(model.index(0, ZFileListModel::ColFocalLength), Qt::DisplayRole).toString(), QStringLiteral("35 mm"));

    // Without EXIF the columns stay empty and nothing is read.
    ZFileListModel plain;
    plain.SetEntries(entries);
    EXPECT_EQ(plain.data(plain.index(5, ZFileListModel::ColFocalLength), Qt::DisplayRole).toString(), QString());
    EXPECT_FALSE(plain.ExDataRead(5));
}

// The names run against the dates, so an order by name cannot pass for one by date: c.jpg is from
// 2020 and a.jpg from 2021. The file with the zero date and the one without EXIF stay at the end
// in both directions, so descending is not simply ascending reversed.
TEST_F(FilePageTest, TheDateColumnSortsByShootingTimeWithUndatedFilesLast)
{
    const QString early = WriteJpeg(Path(QStringLiteral("c.jpg")), {{"Exif.Photo.DateTimeOriginal", "2020:01:01 10:00:00"}});
    const QString late = WriteJpeg(Path(QStringLiteral("a.jpg")), {{"Exif.Photo.DateTimeOriginal", "2021:01:01 09:00:00"}});
    const QString zero = WriteJpeg(Path(QStringLiteral("b.jpg")), {{"Exif.Photo.DateTimeOriginal", "0000:00:00 00:00:00"}});
    const QString none = WriteJpeg(Path(QStringLiteral("d.jpg")), {});
    ZFileListModel model;
    model.SetShowExif(true);
    model.SetEntries(ListFolderFiles(FDir.path(), {}, nullptr));
    // Holds the model by reference, so every call returns the order after the latest sort.
    auto names = [&model] {
        QStringList list;
        for (int row = 0; row < model.Count(); ++row)
            list.append(model.Entry(row).Name);
        return list;
    };
    model.sort(ZFileListModel::ColDate, Qt::AscendingOrder);
    EXPECT_EQ(names(), QStringList({"c.jpg", "a.jpg", "b.jpg", "d.jpg"}));
    model.sort(ZFileListModel::ColDate, Qt::DescendingOrder);
    EXPECT_EQ(names(), QStringList({"a.jpg", "c.jpg", "b.jpg", "d.jpg"}));
    // The columns that compare as equal leave the order as it is.
    model.sort(ZFileListModel::ColFocalLength, Qt::AscendingOrder);
    EXPECT_EQ(names(), QStringList({"a.jpg", "c.jpg", "b.jpg", "d.jpg"}));
    model.sort(ZFileListModel::ColName, Qt::AscendingOrder);
    EXPECT_EQ(names(), QStringList({"a.jpg", "b.jpg", "c.jpg", "d.jpg"}));
}

TEST_F(FilePageTest, RotatingWithoutAJpegSelectedShowsText638)
{
    ZBitmap bitmap(8, 8);
    bitmap.Fill(qRgb(9, 9, 9));
    SavePngFile(bitmap, Path(QStringLiteral("a.png")));
    TDlgBrowser browser;
    QStringList rotated;
    // Records the files and reports success in place of a real rotation.
    browser.RotateJpgLossless = [&rotated](const QStringList &files) {
        rotated = files;
        return true;
    };
    // The filter has to let every file through, or the PNG would not be listed and there would be
    // nothing to select.
    browser.SetFileTypeFilters(QStringLiteral("Alle|*.*"));
    browser.SetFileFolder(FDir.path());
    ASSERT_EQ(browser.FileCount(), 1);
    browser.ActionSelectAllImages->trigger();
    // Must exist before the action is triggered, so that the message goes to it.
    ZScriptedPrompter prompter;
    browser.ActionRotateJPGLossless->trigger();
    ASSERT_EQ(prompter.Messages().size(), 1);
    EXPECT_EQ(prompter.Messages().first().Text, GetLangText(638));
    EXPECT_EQ(prompter.Messages().first().Buttons, mbCancel);
    EXPECT_FALSE(GetLangText(638).isEmpty());
    // The message takes the place of the rotation: the callback was not called.
    EXPECT_TRUE(rotated.isEmpty());

    const QString jpeg = WriteJpeg(Path(QStringLiteral("b.jpg")), {});
    // The new file is on disk but not yet in the list, so the list is read again and everything is
    // selected anew. Now a.png and b.jpg are both selected.
    browser.RefreshFiles();
    browser.ActionSelectAllImages->trigger();
    browser.ActionRotateJPGLossless->trigger();
    EXPECT_EQ(rotated, QStringList({jpeg})) << "only the JPEG files go to the rotation";
}

TEST_F(FilePageTest, TheTypeCombosEntriesComeFromTheFilterText)
{
    TDlgBrowser browser;
    WriteJpeg(Path(QStringLiteral("a.jpg")), {});
    WriteText(Path(QStringLiteral("b.txt")), "x");
    browser.SetFileFolder(FDir.path());
    // Caption and mask alternate between the bars, so six parts make three entries. The folder is
    // already set at this point: the new filter applies to it at once, and entry 0 lists a.jpg
    // alone.
    browser.SetFileTypeFilters(QStringLiteral("Bilder|*.jpg|Alle Dateien|*.*|Text (*.txt)|*.txt"));
    ASSERT_EQ(browser.Cb_FileTypesEx->count(), 3);
    EXPECT_EQ(browser.Cb_FileTypesEx->currentIndex(), 0);
    EXPECT_EQ(browser.Cb_FileTypesEx->itemText(2), QStringLiteral("Text (*.txt)"));
    EXPECT_EQ(browser.FileCount(), 1);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the test
    // emits it itself. The index passed along decides which mask is used.
    emit browser.Cb_FileTypesEx->activated(2);
    ASSERT_EQ(browser.FileCount(), 1);
    EXPECT_EQ(browser.FileModel()->Entry(0).Name, QStringLiteral("b.txt"));
    emit browser.Cb_FileTypesEx->activated(1);
    EXPECT_EQ(browser.FileCount(), 2);
    EXPECT_EQ(browser.SystemListViewEx->model()->headerData(6, Qt::Horizontal).toString(), QStringLiteral("Blende"));

    // The library's own filter text: entry 0 is every picture format it reads.
    const QString filter = BuildPictureFileFilter();
    EXPECT_TRUE(filter.startsWith(GetLangText(275) + QLatin1Char('|')));
    EXPECT_TRUE(filter.contains(QStringLiteral("*.jpg")));
}

TEST_F(FilePageTest, TheViewButtonsSwitchTheFileListBetweenReportAndThumbnails)
{
    // Twice as wide as high, so that a thumbnail stretched into the square would be noticed: 240 x
    // 120 has to become 120 x 60.
    const QString wide = WriteJpeg(Path(QStringLiteral("breit.jpg")), {}, 240, 120);
    WriteText(Path(QStringLiteral("notiz.txt")), "kein Bild");
    TDlgBrowser browser;
    browser.resize(800, 600);
    browser.SetFileTypeFilters(QStringLiteral("Bilder|*.jpg|Alle|*.*"));
    // Each page keeps a view mode of its own. The database page is set to its detail list first,
    // so that the later switch on the file page can be shown to leave it alone.
    browser.SetActivePage(0);
    browser.ShowDetailView();
    browser.SetActivePage(1);
    browser.SetFileFolder(FDir.path());
    emit browser.Cb_FileTypesEx->activated(1);
    // isVisible() is true only if all parents are shown too, so the browser itself has to be on
    // screen for the checks below.
    browser.show();
    QApplication::processEvents();
    ZFileListModel *model = browser.FileModel();
    ASSERT_EQ(browser.FileCount(), 2);
    EXPECT_FALSE(browser.ThumbnailViewVisible()) << "the file page starts with its report";
    EXPECT_FALSE(model->data(model->index(0, ZFileListModel::ColName), Qt::DecorationRole).isValid())
        << "the report reads no pictures";

    browser.ShowThumbnailView();
    QApplication::processEvents();
    // isHidden() tells the widget's own state. isVisible() would prove nothing here, since the
    // database page is not the active one.
    EXPECT_TRUE(browser.ThumbViewer->isHidden()) << "the database page keeps its detail list";
    EXPECT_TRUE(browser.ThumbnailViewVisible());
    EXPECT_TRUE(browser.FileThumbViewer->isVisible());
    EXPECT_FALSE(browser.SystemListViewEx->isVisible());
    const QPixmap thumb = model->data(model->index(0, ZFileListModel::ColName), Qt::DecorationRole).value<QPixmap>();
    EXPECT_EQ(thumb.size(), QSize(120, 60)) << "the picture fits the square and keeps its shape";

    // One selection for both views.
    browser.FileThumbViewer->selectionModel()->select(model->index(0, 0),
                                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_EQ(browser.SelectedFiles(), QStringList({wide}));
    // Same path, but the sides are swapped: 120 x 240 now has to give 60 x 120, which a kept old
    // thumbnail would not.
    WriteJpeg(wide, {}, 120, 240);
    browser.RefreshFile(wide);
    EXPECT_EQ(model->data(model->index(0, ZFileListModel::ColName), Qt::DecorationRole).value<QPixmap>().size(), QSize(60, 120))
        << "a changed file shows its new thumbnail";

    browser.ShowDetailView();
    EXPECT_FALSE(browser.ThumbnailViewVisible());
    EXPECT_TRUE(browser.SystemListViewEx->isVisible());
    EXPECT_FALSE(browser.FileThumbViewer->isVisible());
    // The file was selected in the thumbnails and is still selected in the report.
    EXPECT_EQ(browser.SelectedFiles(), QStringList({wide}));
}

// Adds to the catalogue fixture a temporary folder and a way to enter its files as already
// imported, so that the duplicate filter has something to find.
class FilePageCatalogueTest : public BrowserCatalogueTest
{
protected:
    void SetUp() override
    {
        BrowserCatalogueTest::SetUp();
        ASSERT_TRUE(FDir.isValid());
        Customising->SetInteger(10012, 4);
    }
    // A picture row whose checksum is the file's, as the import writes it.
    void Catalogue(const QString &file)
    {
        QString crc, error;
        // The 4 is the number of KiB taken from the start of the file, the same as CrcKiB in the
        // batch test below. Checksums taken over different lengths would not match, and no
        // duplicate would be found.
        ASSERT_TRUE(GetFileCrc32(4, file, crc, error));
        // Every picture gets a film of its own, so all of them can take position 1 without sharing
        // it.
        std::unique_ptr<ZDataRecord> film = InsertFilm(FFilm++);
        std::unique_ptr<ZDataRecord> record = FDataBase->GetTable(tBilder)->CreateRecord();
        record->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
        record->FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("importiert"));
        record->FieldByID(ZBild::FieldFilm)->SetAsDataRecord(film.get());
        record->FieldByID(ZBild::FieldFilmPos)->SetAsInteger(1);
        record->FieldByID(ZBild::FieldCrc32)->SetAsString(crc);
        record->InsertRecord();
    }
    // The names in the order of the rows, so a comparison checks the sorting as well as the
    // content.
    QStringList Names(const TDlgBrowser &browser) const
    {
        QStringList names;
        for (int row = 0; row < browser.FileCount(); ++row)
            names.append(browser.FileModel()->Entry(row).Name);
        return names;
    }
    QTemporaryDir FDir;
    // The number for the next film; it goes up with each picture entered.
    int FFilm = 1;
};

TEST_F(FilePageCatalogueTest, TheDuplicateFilterHidesFilesWhoseChecksumIsCatalogued)
{
    // The same first 4 KiB as the catalogued picture, a different end: still a duplicate.
    QByteArray head(4096, 'h');
    WriteText(FDir.filePath(QStringLiteral("alt.jpg")), head + "alt");
    WriteText(FDir.filePath(QStringLiteral("kopie.jpg")), head + "anders");
    // Also longer than 4 KiB, but different from the first byte on, so its checksum differs.
    WriteText(FDir.filePath(QStringLiteral("neu.jpg")), QByteArray(5000, 'n'));
    // Only alt.jpg is entered. kopie.jpg has to disappear purely because its checksum is the same.
    Catalogue(FDir.filePath(QStringLiteral("alt.jpg")));

    TDlgBrowser browser;
    browser.SetFileTypeFilters(QStringLiteral("Alle|*.*"));
    browser.SetFileFolder(FDir.path());
    EXPECT_EQ(Names(browser), QStringList({"alt.jpg", "kopie.jpg", "neu.jpg"}));
    browser.ActionFilterDublets->setEnabled(true);
    browser.ActionFilterDublets->trigger();
    // The action is a switch: this trigger turned the filter on, and the next one turns it off
    // again and brings back all three files.
    ASSERT_TRUE(browser.ActionFilterDublets->isChecked());
    EXPECT_EQ(Names(browser), QStringList({"neu.jpg"}));

    // An imported file leaves the filtered list; without the filter it is only deselected.
    browser.UpdateImportedFile(FDir.filePath(QStringLiteral("neu.jpg")));
    EXPECT_EQ(browser.FileCount(), 0);
    browser.ActionFilterDublets->trigger();
    ASSERT_EQ(browser.FileCount(), 3);
    // Everything is selected first, so that the loss of one file from the selection can be seen.
    browser.ActionSelectAllImages->trigger();
    browser.UpdateImportedFile(FDir.filePath(QStringLiteral("kopie.jpg")));
    EXPECT_EQ(browser.FileCount(), 3);
    EXPECT_EQ(browser.SelectedFiles(),
              QStringList({FDir.filePath(QStringLiteral("alt.jpg")), FDir.filePath(QStringLiteral("neu.jpg"))}));
}

// A file the import moved away leaves the list even without the duplicate filter.
TEST_F(FilePageCatalogueTest, AFileTheImportMovedAwayLeavesTheList)
{
    WriteText(FDir.filePath(QStringLiteral("bleibt.jpg")), "a");
    WriteText(FDir.filePath(QStringLiteral("weg.jpg")), "b");
    TDlgBrowser browser;
    browser.SetFileTypeFilters(QStringLiteral("Alle|*.*"));
    browser.SetFileFolder(FDir.path());
    ASSERT_EQ(Names(browser), QStringList({"bleibt.jpg", "weg.jpg"}));
    // Stands in for an import that moves the file: it has to be gone from disk before the list is
    // told, as a file still there would only be deselected.
    ASSERT_TRUE(QFile::remove(FDir.filePath(QStringLiteral("weg.jpg"))));
    browser.UpdateImportedFile(FDir.filePath(QStringLiteral("weg.jpg")));
    EXPECT_EQ(Names(browser), QStringList({"bleibt.jpg"}));
}

TEST_F(FilePageCatalogueTest, TheDuplicateFilterLooksUpAFolderOfManyFilesInBatches)
{
    // More files than one statement takes, the catalogued ones in different batches.
    for (int i = 0; i < 450; ++i)
        WriteText(FDir.filePath(QStringLiteral("f%1.raw").arg(i, 3, 10, QLatin1Char('0'))), QByteArray::number(i));
    // One near the start, one in the middle and the very last, so a lookup that left out the
    // final, partly filled batch would be noticed. Each file holds its own number as content; with
    // equal contents three entries would hide the whole folder.
    for (int i : {5, 250, 449})
        Catalogue(FDir.filePath(QStringLiteral("f%1.raw").arg(i, 3, 10, QLatin1Char('0'))));
    // Calls the listing directly, without a browser, so everything the filter needs is set here.
    // Index 1 lists all files whatever their extension.
    ZFileListFilter filter;
    filter.FilterIndex = 1;
    filter.FilterDuplicates = true;
    filter.CrcKiB = 4;
    const QVector<ZFileListEntry> listed = ListFolderFiles(FDir.path(), filter, FDataBase.get());
    // 450 files less the three entered ones.
    EXPECT_EQ(listed.size(), 447);
    // The count alone would also be right if three other files had been hidden, so the names are
    // checked too.
    for (const ZFileListEntry &entry : listed)
        EXPECT_FALSE(entry.Name == QLatin1String("f005.raw") || entry.Name == QLatin1String("f250.raw")
                     || entry.Name == QLatin1String("f449.raw"));
}

} // namespace
