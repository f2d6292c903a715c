// The picture open dialog over a real catalogue: the files it lists per file type, the preview
// of a single file, the order of the chosen files, and the tree kept inside a volume's folder.
#include <gtest/gtest.h>

#include "PictureDialogTestSupport.h"

#include "OpenDialog.h"
#include "PictureView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileSystemModel>
#include <QLabel>
#include <QListWidget>
#include <QStatusBar>
#include <QTreeView>

namespace {

// Runs the open dialog over a folder holding three picture files, a text file and a directory with
// a picture's ending. A test hands its steps to WhenShown before it calls ExecuteOpenPictures; the
// steps run while the dialog is up and leave what they saw in local variables, which are compared
// once the call has returned. The mask test needs no dialog and checks the parsing that the
// file-type box rests on.
class OpenPictures : public ZFilmStoreTest
{
protected:
    void SetUp() override
    {
        ZFilmStoreTest::SetUp();
        Folder = QDir(Store.Path(QStringLiteral("in")));
        // The upper-case ending proves that masks ignore case. Both JPEGs are 40 wide and the PNG
        // 20, so the preview's width tells which kind of file it shows.
        SaveJpegFile(TestBitmap(40, 30), Folder.filePath(QStringLiteral("A.JPG")), 90);
        SaveJpegFile(TestBitmap(40, 30), Folder.filePath(QStringLiteral("b.jpeg")), 90);
        SavePngFile(TestBitmap(20, 20), Folder.filePath(QStringLiteral("c.png")));
        QFile text(Folder.filePath(QStringLiteral("d.txt")));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        // A directory whose name fits *.jpg: no expected list holds it, not even the one for all
        // files.
        ASSERT_TRUE(Folder.mkdir(QStringLiteral("sub.jpg")));
    }

    // The index of the file-type entry whose description starts with the text.
    static int EntryIndex(const TDlgOpenDialog &d, const QString &start)
    {
        for (int i = 0; i < d.Cb_FileTypes->count(); ++i)
            if (d.Cb_FileTypes->itemText(i).startsWith(start))
                return i;
        // QComboBox takes -1 as no entry chosen, so a missing description shows up in the list
        // compared afterwards.
        return -1;
    }

    // Leaves exactly the given rows selected, picked in the order given. Rows count from 0 in the
    // list as shown, and each must exist, since item() gives null beyond the end.
    static void Select(TDlgOpenDialog &d, std::initializer_list<int> rows)
    {
        d.ListView->clearSelection();
        for (int row : rows)
            d.ListView->item(row)->setSelected(true);
    }

    QDir Folder;
    ZScriptedPrompter Prompter;
};

} // namespace

TEST(OpenDialogParts, FileTypeEntriesAndMasks)
{
    // Descriptions and masks alternate between the bars, so six parts make three entries. Each
    // mask list gains a closing semicolon: "*.jpg;*.png" becomes "*.jpg;*.png;".
    const QList<ZFileTypeEntry> entries =
        FileTypeEntries(QStringLiteral("Alle Bilddateien|*.jpg;*.png|Alle Dateien|*.*|JPEG Bitmap (*.jpg)|*.jpg"));
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].Description, QStringLiteral("Alle Bilddateien"));
    EXPECT_EQ(entries[0].Masks, QStringLiteral("*.jpg;*.png;"));
    EXPECT_EQ(entries[1].Masks, QStringLiteral("*.*;"));

    struct Case
    {
        const char *Masks, *File;
        bool Taken;
    };
    // A mask must fit the whole ending: *.jpg takes neither x.jpeg nor x.jp. *.* also takes a name
    // without a dot, and a.b.PNG counts by its last ending.
    const Case cases[] = {
        {"*.jpg;*.png;", "x.JPG", true},    {"*.jpg;*.png;", "x.jpeg", false}, {"*.jpg;", "x.jp", false},
        {"*.*;", "README", true},           {"*.jpg;", "README", false},      {"*.png;*.jpg;", "a.b.PNG", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MasksTakeFile(QString::fromLatin1(c.Masks), QString::fromLatin1(c.File)), c.Taken) << c.Masks << " " << c.File;
}

TEST_F(OpenPictures, ListsByFileTypeAndReturnsTheFilesInTheOrderChosen)
{
    // The old entry must be gone afterwards: an accepted choice replaces the list instead of
    // adding to it.
    QStringList files{QStringLiteral("old")};
    QStringList all, jpeg, any;
    // Each flag starts as the opposite of what is expected, so steps that never ran fail the test.
    bool previewWithTwo = true, previewWithOne = false, openWithNone = false;
    QString status;
    WhenShown<TDlgOpenDialog>([&](TDlgOpenDialog &d) {
        EXPECT_EQ(d.CurrentFolder(), Folder.path());
        EXPECT_EQ(d.Cb_FileTypes->currentIndex(), 0);
        all = d.ListedNames();
        status = d.StatusCount_->text();
        d.Cb_FileTypes->setCurrentIndex(EntryIndex(d, QStringLiteral("JPEG")));
        jpeg = d.ListedNames();
        d.Cb_FileTypes->setCurrentIndex(EntryIndex(d, QStringLiteral("Alle Dateien")));
        any = d.ListedNames();
        d.Cb_FileTypes->setCurrentIndex(0);

        // Nothing selected: "Öffnen" does nothing.
        d.ListView->clearSelection();
        d.Action_Open->trigger();
        openWithNone = d.isVisible();

        Select(d, {1});
        previewWithOne = !d.ImageViewer->isHidden() && d.ImageViewer->PictureWidth() == 40;
        SaveScreenshot(d, QStringLiteral("open-pictures.png"));
        d.Chk_Vorschaubilder->setChecked(false);
        EXPECT_TRUE(d.ImageViewer->isHidden());
        d.Chk_Vorschaubilder->setChecked(true);
        EXPECT_FALSE(d.ImageViewer->isHidden());
        // c.png after b.jpeg: the order of the choice, not of the list.
        d.ListView->item(2)->setSelected(true);
        // Row 1 is still selected from the preview check. Taking it out and choosing it again puts
        // b.jpeg behind c.png; without this the result would be in list order.
        d.ListView->item(1)->setSelected(false);
        d.ListView->item(1)->setSelected(true);
        // The preview box is still checked here, so it is the second selected file that hides the
        // viewer.
        previewWithTwo = !d.ImageViewer->isHidden();
        d.Action_Open->trigger();
    });
    EXPECT_TRUE(ExecuteOpenPictures(files, nullptr, Folder.path()));
    EXPECT_EQ(all, (QStringList{QStringLiteral("A.JPG"), QStringLiteral("b.jpeg"), QStringLiteral("c.png")}));
    EXPECT_EQ(jpeg, (QStringList{QStringLiteral("A.JPG"), QStringLiteral("b.jpeg")}));
    EXPECT_EQ(any, (QStringList{QStringLiteral("A.JPG"), QStringLiteral("b.jpeg"), QStringLiteral("c.png"),
                                QStringLiteral("d.txt")}));
    EXPECT_EQ(status, FormatLangText(7, {3}));
    EXPECT_TRUE(openWithNone);
    EXPECT_TRUE(previewWithOne);
    EXPECT_FALSE(previewWithTwo);
    EXPECT_EQ(files, (QStringList{Folder.filePath(QStringLiteral("c.png")), Folder.filePath(QStringLiteral("b.jpeg"))}));
}

TEST_F(OpenPictures, CancelLeavesTheListAndAVolumeKeepsTheTreeInsideItsFolder)
{
    ASSERT_TRUE(QDir().mkpath(Store.Path(QStringLiteral("vol/inner"))));
    ASSERT_TRUE(QDir().mkpath(Store.Path(QStringLiteral("beside"))));
    // The volume's path ends in a slash, while the folder the dialog starts in is expected without
    // one.
    const QString volumeKey =
        Store.AddVolume(QStringLiteral("Platte"), Store.Path(QStringLiteral("vol")) + QLatin1Char('/'), ZVolume::PathAbsolute);
    const std::unique_ptr<ZVolume> volume = Store.Read<ZVolume>(volumeKey);
    ASSERT_NE(volume, nullptr);

    QStringList files{QStringLiteral("old")};
    QString startedAt;
    QStringList visible;
    WhenShown<TDlgOpenDialog>([&](TDlgOpenDialog &d) {
        // A start folder outside the volume gives the volume's folder.
        startedAt = d.CurrentFolder();
        const QModelIndex top = d.Tree->rootIndex();
        auto *model = static_cast<QFileSystemModel *>(d.Tree->model());
        // The model reads the folders on a thread of its own.
        QElapsedTimer waited;
        waited.start();
        // Rows arrive through this thread's event loop, so it has to be pumped. Waiting for the
        // neighbouring folders gives the check below something to find hidden; after ten seconds
        // it goes on with what is there.
        while (model->rowCount(top) < 6 && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // The model still holds the folders beside the volume; the tree only hides their rows.
        // That is why the view is asked about each row and the model's count is not enough.
        for (int row = 0; row < model->rowCount(top); ++row)
            if (!d.Tree->isRowHidden(row, top))
                visible.append(model->fileName(model->index(row, 0, top)));
        d.Action_Cancel->trigger();
    });
    EXPECT_FALSE(ExecuteOpenPictures(files, volume.get(), Store.Path(QStringLiteral("beside"))));
    EXPECT_EQ(files, QStringList{QStringLiteral("old")});
    EXPECT_EQ(startedAt, Store.Path(QStringLiteral("vol")));
    EXPECT_EQ(visible, QStringList{QStringLiteral("vol")});
}
