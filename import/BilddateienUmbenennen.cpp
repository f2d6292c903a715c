/*
 * Gives the picture files of one folder running numbers as names, first as a preview in a list and
 * then on disk. Selecting a folder or a file type refills FEntries through ListFiles,
 * Action_NamenBildenExecute fills in the new names with BuildRenumberNames, and
 * Action_UmbenennenExecute hands the same list to RenumberFiles. The listing is then read again
 * from disk, so the list shows what really happened. FEntries is the state these steps share, and
 * the list view is a copy of it that showEntries rebuilds. The functions outside the dialog class
 * work without any window, and RenumberFiles can be given another rename function.
 */
#include "BilddateienUmbenennen.h"

#include "Language.h"
#include "MessageBoxes.h"
#include "OrvenaListView.h"
#include "PrgConfig.h"
#include "ShellOps.h"
#include "Tools.h"
#include "WaitCursor.h"
#include "imaging/FormatRegistry.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRandomGenerator>
#include <QSet>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardItemModel>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

// The first three constants are numbers of language texts, looked up when a message is shown.
constexpr int kTextIntervalZero = 9700;
constexpr int kTextUnsafeName = 9701;
constexpr int kTextRenameAsk = 49;
// Upper limit of the start and interval boxes. It fits an int, but multiplied by a file count it
// may not, which is why the counter arithmetic is done in qint64.
constexpr int kMaxCounter = 100000000;

// Returns the part from the last dot on, dot included, so "Bild.alt.JPG" gives ".jpg". A name
// without an extension gives an empty string instead of a lone dot, so nothing is appended to its
// new name.
QString LowerExtension(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    return suffix.isEmpty() ? QString() : QStringLiteral(".") + suffix.toLower();
}

// Reduces the result of ShellRename to the bool that ZRenameFunction asks for. RenumberFiles uses
// it when the caller passes no function.
bool DefaultRename(const QString &from, const QString &to)
{
    return ShellRename(from, to).Ok();
}

// The file's name with a mark of its own behind it: a file left under it after a failure is
// still found beside its old name.
QString TemporaryName(const QDir &folder, const QString &fileName, const QSet<QString> &taken)
{
    // Draws 32 random bits as eight hex digits until the name is unused, for example
    // "a.jpg.renumber-0012ab9f". Both the names already handed out in this run and the files on
    // disk are checked.
    for (;;) {
        const QString name = fileName + QStringLiteral(".renumber-%1").arg(QRandomGenerator::global()->generate(), 8, 16,
                                                                             QLatin1Char('0'));
        if (!taken.contains(name) && !QFileInfo::exists(folder.filePath(name)))
            return name;
    }
}

} // namespace

// An empty folder name returns early, because QDir would otherwise take it for the current
// directory and list files nobody chose.
QStringList ListRenumberFiles(const QString &folder, const QString &masks)
{
    QStringList result;
    if (folder.isEmpty())
        return result;
    const QString list = masks.toLower();
    const bool all = list == QLatin1String("*.*;");
    const QFileInfoList files =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &file : files) {
        // The search text includes the star and the closing semicolon, so a match covers a whole
        // mask: with "*.jpeg;" a file ending in ".jpe" looks for "*.jpe;" and is not found. The
        // last mask therefore needs its semicolon too, which currentMasks adds.
        if (all || list.contains(QStringLiteral("*") + LowerExtension(file.fileName()) + QStringLiteral(";")))
            result.append(file.fileName());
    }
    // Orders by character code, independent of the locale: "B.jpg" comes before "a.jpg" and
    // "img10.jpg" before "img2.jpg". This order decides which file gets which number.
    std::sort(result.begin(), result.end());
    return result;
}

// Computes a number at or just above the last counter and counts its characters. With 120 files
// from 1 in steps of 1 it is 120, so three digits; with 10 files from 1 in steps of 5 it is 50,
// while the last counter is 46, and both need two.
int DefaultRenumberDigits(int count, qint64 start, qint64 interval)
{
    // The count is widened before the multiplication, so the product is formed in 64 bits.
    const qint64 last = qint64(count) * interval + start - 1;
    return std::clamp(int(QString::number(last).size()), 1, 10);
}

// With the prefix "Urlaub_", counter 7, three digits and no suffix, "DSC1.JPG" becomes
// "Urlaub_007.jpg". The digits are a minimum width: 1234 stays 1234.
QString BuildRenumberName(const QString &prefix, qint64 counter, int digits, const QString &suffix,
                          const QString &fileName)
{
    // arg is applied to the "%1" literal alone before the parts are joined, so a "%1" typed into
    // the prefix or suffix stays as it is.
    return prefix + QStringLiteral("%1").arg(counter, digits, 10, QLatin1Char('0')) + suffix + LowerExtension(fileName);
}

// Two dots in a row are refused anywhere in the name, so "a..b.jpg" fails as well. Both kinds of
// slash are refused on every platform.
bool IsSafeFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && !name.contains(QLatin1String("..")) &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

bool BuildRenumberNames(QList<ZRenumberEntry> &entries, const QString &prefix, const QString &suffix, qint64 start,
                        qint64 interval, int digits, QString &errorText)
{
    // An interval of 0 would give every file the same name.
    if (interval <= 0) {
        errorText = GetLangText(kTextIntervalZero);
        return false;
    }
    // The names are built in a copy, which replaces the caller's list only after the last name has
    // passed the check. An unusable name halfway through thus leaves no half-numbered list.
    QList<ZRenumberEntry> named = entries;
    qint64 counter = start;
    for (ZRenumberEntry &entry : named) {
        entry.NewName = BuildRenumberName(prefix, counter, digits, suffix, entry.FileName);
        if (!IsSafeFileName(entry.NewName)) {
            errorText = FormatLangText(kTextUnsafeName, {entry.NewName});
            return false;
        }
        // With an interval above 0 the counter rises strictly, from 10 in steps of 5 for instance
        // 10, 15, 20.
        counter += interval;
    }
    entries = named;
    return true;
}

// First sorts out the files that cannot move, then parks the rest under temporary names and
// finally hands out the new ones. The parking is what lets "1.jpg" and "2.jpg" swap names, since
// neither target is free at the start. The rename function must refuse to overwrite, because the
// way back after a failure relies on it.
QStringList RenumberFiles(const QString &folder, const QList<ZRenumberEntry> &entries, const ZRenameFunction &rename)
{
    const ZRenameFunction doRename = rename ? rename : ZRenameFunction(DefaultRename);
    const QDir dir(folder);
    QStringList failed;

    // Which files move: those whose new name is free once the moving files have left theirs.
    // A file held back keeps its name, which may in turn hold back another; so until nothing
    // changes.
    QList<int> movers;
    for (int i = 0; i < entries.size(); ++i) {
        const ZRenumberEntry &entry = entries[i];
        // Entries without a new name, or already bearing it, are no failure and are not touched.
        // Their files stay on disk, so they still block others that want those names.
        if (entry.NewName.isEmpty() || entry.NewName == entry.FileName)
            continue;
        // The old name is checked as well, since both are joined to the folder path and a
        // separator or ".." in either could lead out of it.
        if (!IsSafeFileName(entry.NewName) || !IsSafeFileName(entry.FileName))
            failed.append(entry.FileName);
        else
            movers.append(i);
    }
    // Suppose a is to become b, b is to become c, and a c outside the list exists. The first pass
    // drops b, the second finds that b no longer leaves its name and drops a, and the third
    // changes nothing. A repeated pass has one mover less, so the loop ends.
    for (bool changed = true; changed;) {
        changed = false;
        QSet<QString> leaving;
        for (int i : std::as_const(movers))
            leaving.insert(entries[i].FileName);
        QSet<QString> targets;
        for (qsizetype m = 0; m < movers.size(); ++m) {
            const ZRenumberEntry &entry = entries[movers[m]];
            // A new name is taken if an earlier mover in the list already claims it, or if it
            // exists on disk and its holder is not moving. Of two entries with the same new name,
            // the first one wins.
            const bool taken = targets.contains(entry.NewName) ||
                               (QFileInfo::exists(dir.filePath(entry.NewName)) && !leaving.contains(entry.NewName));
            if (taken) {
                failed.append(entry.FileName);
                movers.removeAt(m);
                changed = true;
                // The removed file no longer leaves its name, so the set of leaving names is out
                // of date. The pass has to start over instead of going on with it.
                break;
            }
            targets.insert(entry.NewName);
        }
    }

    // Phase one: every moving file to a temporary name of its own.
    QSet<QString> temporaries;
    // Pairs the index into entries with the temporary name. A file gets in here only once it
    // really has that name.
    QList<QPair<int, QString>> parked;
    for (int i : std::as_const(movers)) {
        const QString temporary = TemporaryName(dir, entries[i].FileName, temporaries);
        if (doRename(dir.filePath(entries[i].FileName), dir.filePath(temporary))) {
            temporaries.insert(temporary);
            parked.append({i, temporary});
        } else {
            failed.append(entries[i].FileName);
        }
    }
    // A file that could not leave its name holds it: whoever was to get that name goes back to
    // its own, which holds that one in turn; so until nothing changes. The names left to give
    // are then free and the names to go back to were left in phase one.
    QSet<QString> held;
    // Starts with the old names of the whole list and takes out those that were vacated. What
    // remains belongs to files that were held back, had nothing to do or failed in phase one.
    for (const ZRenumberEntry &entry : entries)
        held.insert(entry.FileName);
    for (const auto &[i, temporary] : std::as_const(parked))
        held.remove(entries[i].FileName);
    QList<QPair<int, QString>> back;
    for (bool changed = true; changed;) {
        changed = false;
        for (qsizetype p = 0; p < parked.size(); ++p) {
            // If a and b are to swap and b could not be parked, b is held. The parked a wants b,
            // so it moves to the list of those going back, and its own name a becomes held in
            // turn.
            if (held.contains(entries[parked[p].first].NewName)) {
                held.insert(entries[parked[p].first].FileName);
                back.append(parked.takeAt(p));
                changed = true;
                break;
            }
        }
    }
    for (const auto &[i, temporary] : std::as_const(back)) {
        failed.append(entries[i].FileName);
        if (!doRename(dir.filePath(temporary), dir.filePath(entries[i].FileName)))
            failed.append(temporary);
    }
    // Phase two: each to its new name; one that cannot have it goes back to its old one, and
    // when even that is taken by now it keeps the temporary name, which names it in the result.
    for (const auto &[i, temporary] : std::as_const(parked)) {
        const ZRenumberEntry &entry = entries[i];
        // Take a to b and b to c. The first step gives b to the former a; if the second rename
        // then fails, the former b cannot return to its old name either and stays under the
        // temporary one.
        if (doRename(dir.filePath(temporary), dir.filePath(entry.NewName)))
            continue;
        if (doRename(dir.filePath(temporary), dir.filePath(entry.FileName)))
            failed.append(entry.FileName);
        else
            failed.append(temporary);
    }
    return failed;
}

// Builds the form by hand, connects it and then restores the last inputs. The file type box stays
// empty here and is filled on showing.
TDlgBilddateienUmbenennen::TDlgBilddateienUmbenennen(QWidget *parent)
    : TDlgOrvena(QStringLiteral("DlgBilddateienUmbenennen"), parent)
{
    setWindowTitle(QStringLiteral("Bilder Numerieren"));
    resize(760, 520);
    auto *layout = new QVBoxLayout(this);

    auto *bar = new QToolBar(this);
    Action_NamenBilden = new QAction(QStringLiteral("Namen bilden"), this);
    Action_NamenBilden->setObjectName(QStringLiteral("Action_NamenBilden"));
    Action_NamenBilden->setToolTip(QStringLiteral("Die neuen Dateinamen bilden"));
    Action_Umbenennen = new QAction(QStringLiteral("Umbenennen"), this);
    Action_Umbenennen->setObjectName(QStringLiteral("Action_Umbenennen"));
    Action_Umbenennen->setToolTip(QStringLiteral("Die Dateien umbenennen"));
    Action_Schliessen = new QAction(QStringLiteral("Schließen"), this);
    Action_Schliessen->setObjectName(QStringLiteral("Action_Schliessen"));
    Action_Schliessen->setShortcut(QKeySequence(Qt::Key_Escape));
    Action_Schliessen->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The actions are added to the dialog as well as to the toolbar. Escape has the scope of a
    // widget and its children, so on the toolbar alone it would not work while the focus is in the
    // tree or the list.
    for (QAction *action : {Action_NamenBilden, Action_Umbenennen, Action_Schliessen}) {
        bar->addAction(action);
        addAction(action);
    }
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(bar);

    auto *splitter = new QSplitter(this);
    VShellTree = new QTreeView(splitter);
    VShellTree->setObjectName(QStringLiteral("VShellTree"));
    FFolders = new QFileSystemModel(this);
    FFolders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
    FFolders->setRootPath(QDir::rootPath());
    VShellTree->setModel(FFolders);
    // Column 0 holds the folder name; the model's other columns are hidden.
    for (int column = 1; column < FFolders->columnCount(); ++column)
        VShellTree->hideColumn(column);
    VShellTree->setRootIndex(FFolders->index(QDir::rootPath()));

    auto *right = new QWidget(splitter);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto *typeRow = new QHBoxLayout;
    auto *typeLabel = new QLabel(QStringLiteral("Dateityp"), right);
    typeLabel->setObjectName(QStringLiteral("Lbl_FileTypes"));
    Cb_FileTypes = new QComboBox(right);
    Cb_FileTypes->setObjectName(QStringLiteral("Cb_FileTypes"));
    typeRow->addWidget(typeLabel);
    typeRow->addWidget(Cb_FileTypes, 1);
    rightLayout->addLayout(typeRow);

    Files = new TOrvenaListView(right);
    Files->setObjectName(QStringLiteral("Files"));
    FModel = new QStandardItemModel(0, 2, this);
    FModel->setHorizontalHeaderLabels({QStringLiteral("Dateiname"), QStringLiteral("Umbenannt")});
    Files->setModel(FModel);
    Files->setRootIsDecorated(false);
    Files->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Files->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Files->header()->setSectionResizeMode(QHeaderView::Stretch);
    // Lets eventFilter see the Delete key before the list handles it.
    Files->installEventFilter(this);
    rightLayout->addWidget(Files, 1);

    auto *counter = new QGroupBox(QStringLiteral("Zähler"), right);
    counter->setObjectName(QStringLiteral("Grp_Zaehler"));
    auto *form = new QFormLayout(counter);
    Edit_Praefix = new QLineEdit(counter);
    Edit_Praefix->setObjectName(QStringLiteral("Edit_Praefix"));
    Edit_Suffix = new QLineEdit(counter);
    Edit_Suffix->setObjectName(QStringLiteral("Edit_Suffix"));
    // The range is set before the value, because a new QSpinBox ends at 99 and would cut a larger
    // value.
    auto spin = [counter](const char *name, int min, int max, int value) {
        auto *box = new QSpinBox(counter);
        box->setObjectName(QString::fromLatin1(name));
        box->setRange(min, max);
        box->setValue(value);
        return box;
    };
    Edit_Start = spin("Edit_Start", 0, kMaxCounter, 1);
    // An interval of 0 can be entered here; BuildRenumberNames rejects it with a message.
    Edit_Intervall = spin("Edit_Intervall", 0, kMaxCounter, 1);
    // The range 1 to 10 is the one DefaultRenumberDigits keeps to, so a computed width fits
    // without being cut.
    Edit_Stellen = spin("Edit_Stellen", 1, 10, 1);
    auto label = [counter](const char *name, const QString &text) {
        auto *l = new QLabel(text, counter);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    form->addRow(label("Lbl_Praefix", QStringLiteral("Präfix")), Edit_Praefix);
    form->addRow(label("Lbl_Suffix", QStringLiteral("Suffix")), Edit_Suffix);
    form->addRow(label("Lbl_Start", QStringLiteral("Zählen ab")), Edit_Start);
    form->addRow(label("Lbl_Intervall", QStringLiteral("Intervall")), Edit_Intervall);
    form->addRow(label("Lbl_Stellen", QStringLiteral("Stellen")), Edit_Stellen);
    rightLayout->addWidget(counter);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);

    connect(Action_NamenBilden, &QAction::triggered, this, &TDlgBilddateienUmbenennen::Action_NamenBildenExecute);
    connect(Action_Umbenennen, &QAction::triggered, this, &TDlgBilddateienUmbenennen::Action_UmbenennenExecute);
    // Goes through close, so closeEvent gets to store the inputs.
    connect(Action_Schliessen, &QAction::triggered, this, &QDialog::close);
    connect(Cb_FileTypes, &QComboBox::currentIndexChanged, this, &TDlgBilddateienUmbenennen::ListFiles);
    // Must come after setModel, which gives the view a new selection model. SetFolder changes the
    // current index itself, and its comparison with FFolder ends the round trip.
    connect(VShellTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    SetFolder(FFolders->filePath(current));
            });
    for (QSpinBox *box : {Edit_Start, Edit_Intervall})
        connect(box, &QSpinBox::valueChanged, this, [this] {
            // Before the dialog is shown, restoring the start and interval below must not
            // recompute the digits.
            if (isVisible())
                SetDefaultDigits();
        });

    // Without a configuration the start values set above stay.
    if (Config) {
        Edit_Praefix->setText(Config->ReadDialogString(this, QStringLiteral("Edit_Praefix")));
        Edit_Suffix->setText(Config->ReadDialogString(this, QStringLiteral("Edit_Suffix")));
        Edit_Start->setValue(Config->ReadDialogInteger(this, QStringLiteral("Edit_Start"), 1));
        Edit_Intervall->setValue(Config->ReadDialogInteger(this, QStringLiteral("Edit_Intervall"), 1));
        Edit_Stellen->setValue(Config->ReadDialogInteger(this, QStringLiteral("Edit_Stellen"), 1));
    }
}

TDlgBilddateienUmbenennen::~TDlgBilddateienUmbenennen() = default;

// Adds the semicolon that ListRenumberFiles expects behind the last mask: "*.jpg;*.jpeg" becomes
// "*.jpg;*.jpeg;". With no type selected the result is ";", which matches no file.
QString TDlgBilddateienUmbenennen::currentMasks() const
{
    return Cb_FileTypes->currentData().toString() + QStringLiteral(";");
}

void TDlgBilddateienUmbenennen::FillFileTypes()
{
    // The dialog can be shown more than once; the box is filled the first time only.
    if (Cb_FileTypes->count() > 0)
        return;
    // The file types the picture library reads, each with its masks; filled after the form's
    // translation, which would blank items that have no text of their own.
    QList<ZReadableFormat> formats;
    for (const ZImageFormat &format : ImageFormats()) {
        ZReadableFormat readable;
        readable.Description = format.FullName;
        readable.Extensions = format.Extensions.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        formats.append(readable);
    }
    const QStringList filter = BuildPictureFileFilter(formats).split(QLatin1Char('|'));
    // The split filter alternates description and masks, so the loop takes them in pairs and
    // leaves out a last part without a partner. The masks become the item data that currentMasks
    // reads.
    for (qsizetype i = 0; i + 1 < filter.size(); i += 2)
        Cb_FileTypes->addItem(filter[i], filter[i + 1]);
}

void TDlgBilddateienUmbenennen::SetFolder(const QString &folder)
{
    if (folder == FFolder)
        return;
    // Stored before the tree is moved. Setting the current index calls back into this method with
    // the same folder, which then returns at once instead of listing twice.
    FFolder = folder;
    const QModelIndex index = FFolders->index(folder);
    if (index.isValid() && VShellTree->currentIndex() != index) {
        VShellTree->setCurrentIndex(index);
        VShellTree->scrollTo(index);
    }
    ListFiles();
}

// Reads the folder anew, so names already built and rows removed from the list are lost.
void TDlgBilddateienUmbenennen::ListFiles()
{
    ZWaitCursor wait;
    FEntries.clear();
    for (const QString &name : ListRenumberFiles(FFolder, currentMasks()))
        FEntries.append({name, QString()});
    showEntries();
    SetDefaultDigits();
}

void TDlgBilddateienUmbenennen::SetDefaultDigits()
{
    Edit_Stellen->setValue(DefaultRenumberDigits(int(FEntries.size()), Edit_Start->value(), Edit_Intervall->value()));
}

// Row n of the model has to show entry n, since RemoveSelectedEntries uses row numbers as indexes
// into FEntries. The model owns the new items.
void TDlgBilddateienUmbenennen::showEntries()
{
    FModel->removeRows(0, FModel->rowCount());
    for (const ZRenumberEntry &entry : std::as_const(FEntries))
        FModel->appendRow({new QStandardItem(entry.FileName), new QStandardItem(entry.NewName)});
}

void TDlgBilddateienUmbenennen::Action_NamenBildenExecute()
{
    QString error;
    // On an error FEntries is unchanged, so the list can stay as it is.
    if (!BuildRenumberNames(FEntries, Edit_Praefix->text(), Edit_Suffix->text(), Edit_Start->value(),
                            Edit_Intervall->value(), Edit_Stellen->value(), error)) {
        ShowErrorMessage(error);
        return;
    }
    showEntries();
}

void TDlgBilddateienUmbenennen::Action_UmbenennenExecute()
{
    if (FFolder.isEmpty() || AskYesNoLang(kTextRenameAsk) != mrYes)
        return;
    {
        ZWaitCursor wait;
        // Failures show in the new listing: the files keep their names.
        RenumberFiles(FFolder, FEntries);
    }
    // The fresh entries have no new names, so another click on rename moves nothing until names
    // are built again.
    ListFiles();
}

// Takes files out of the numbering only; nothing is deleted on disk. Names already built for the
// other entries stay until they are built again.
void TDlgBilddateienUmbenennen::RemoveSelectedEntries()
{
    QList<int> rows;
    for (const QModelIndex &index : Files->selectionModel()->selectedRows())
        rows.append(index.row());
    // Removes from the bottom up. For rows 1 and 3, removing 1 first would shift the other entry
    // to 2, and index 3 would hit the wrong one.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    for (int row : std::as_const(rows))
        if (row >= 0 && row < FEntries.size())
            FEntries.removeAt(row);
    showEntries();
    SetDefaultDigits();
}

bool TDlgBilddateienUmbenennen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Files && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The keypad flag is not among the modifiers tested, so Del on the number pad works too.
        // Returning true keeps the key from the list itself.
        if (key->key() == Qt::Key_Delete &&
            !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
            RemoveSelectedEntries();
            return true;
        }
    }
    return TDlgOrvena::eventFilter(watched, event);
}

void TDlgBilddateienUmbenennen::showEvent(QShowEvent *event)
{
    TDlgOrvena::showEvent(event);
    // The types come before the folder, so that the listing started by SetFolder already has a
    // mask.
    FillFileTypes();
    // A folder set before showing takes precedence over the stored one.
    if (Config && FFolder.isEmpty()) {
        QString path = Config->GetRenamePath();
        // closeEvent stores the path with a slash at the end, which is cut here to match the form
        // the tree model gives. The length check keeps the root "/" intact.
        while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
            path.chop(1);
        // A folder that no longer exists is passed over, and the list stays empty.
        if (!path.isEmpty() && QFileInfo(path).isDir())
            SetFolder(path);
    }
}

void TDlgBilddateienUmbenennen::closeEvent(QCloseEvent *event)
{
    if (Config) {
        // If no folder was chosen, the path stored earlier is kept.
        if (!FFolder.isEmpty())
            Config->SetRenamePath(FFolder.endsWith(QLatin1Char('/')) ? FFolder : FFolder + QLatin1Char('/'));
        Config->WriteDialogString(this, QStringLiteral("Edit_Praefix"), Edit_Praefix->text().trimmed());
        Config->WriteDialogString(this, QStringLiteral("Edit_Suffix"), Edit_Suffix->text().trimmed());
        Config->WriteDialogInteger(this, QStringLiteral("Edit_Start"), Edit_Start->value());
        Config->WriteDialogInteger(this, QStringLiteral("Edit_Intervall"), Edit_Intervall->value());
        Config->WriteDialogInteger(this, QStringLiteral("Edit_Stellen"), Edit_Stellen->value());
    }
    TDlgOrvena::closeEvent(event);
}

void ExecuteRenumberFiles()
{
    // The active window owns the dialog and could destroy it while exec runs. The QPointer is then
    // null, and deleting null does nothing.
    QPointer<TDlgBilddateienUmbenennen> dialog =
        TDlgOrvena::create<TDlgBilddateienUmbenennen>(QApplication::activeWindow());
    dialog->exec();
    delete dialog;
}
