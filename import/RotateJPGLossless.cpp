/*
 * Turns or mirrors a list of JPEG files in place and provides the dialog that starts it. The
 * chosen radio button's index becomes a code, the code a transform, and each file then runs
 * through read, transform, temporary file, flush and rename. A file that was replaced is reported
 * to the handler kept for the whole program. The chosen index also outlives the dialog, so the
 * next one opens with it.
 */
#include "RotateJPGLossless.h"

#include "ActionButtons.h"
#include "DlgSindSieSicher.h"
#include "Fortschrittanzeige.h"
#include "WaitCursor.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QVBoxLayout>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The position is the radio button's index, so this order must match the captions in the dialog's
// constructor: index 2, "90° Links", gives code 8 and so Rotate270.
constexpr int kRotateCodes[] = {6, 7, 8, 2, 3};
constexpr int kItemCount = int(std::size(kRotateCodes));

// The radio group's choice lives for the program's run.
int LastItemIndex = 0;

// The function-local static is built on first use, so a handler can be installed at any point of
// start-up. Until then it is empty, and callers must test it before the call.
std::function<void(const QString &)> &RotatedFileHandler()
{
    static std::function<void(const QString &)> handler;
    return handler;
}

// Reads errno, so it has to run before any other system call can overwrite the cause.
QString SystemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Removes the new file on every way out except success.
struct ZTemporaryGuard
{
    // Stays empty until a file has been created, so the destructor cannot unlink a name that this
    // run did not make.
    QByteArray Path;
    int Fd = -1;
    bool Keep = false;
    ~ZTemporaryGuard()
    {
        if (Fd >= 0)
            ::close(Fd);
        if (!Keep && !Path.isEmpty())
            ::unlink(Path.constData());
    }
};

// The text is built before the caller's guard is destroyed, so the clean-up's own close and unlink
// cannot change the reported error.
bool Fail(QString *errorText, const QString &text)
{
    if (errorText)
        *errorText = text;
    return false;
}

} // namespace

// An unknown code leaves transform as the caller set it.
bool JpegTransformOfCode(int code, ZJpegTransform &transform)
{
    switch (code) {
    case 6: transform = ZJpegTransform::Rotate90; return true;
    case 7: transform = ZJpegTransform::Rotate180; return true;
    case 8: transform = ZJpegTransform::Rotate270; return true;
    case 2: transform = ZJpegTransform::FlipHorizontal; return true;
    case 3: transform = ZJpegTransform::FlipVertical; return true;
    default: return false;
    }
}

// An index outside 0 to 4 falls back to the first entry, code 6.
int RotateCodeOfIndex(int index)
{
    return index >= 0 && index < kItemCount ? kRotateCodes[index] : kRotateCodes[0];
}

bool RotateJpegFileLossless(const QString &fileName, ZJpegTransform transform, QString *errorText, ZRotateStep failAt)
{
    QFile source(fileName);
    if (failAt == ZRotateStep::Read || !source.open(QIODevice::ReadOnly))
        return Fail(errorText, source.errorString());
    const QByteArray original = source.readAll();
    // readAll hands back whatever it got before an error, so a shortened read shows up here and
    // not in the returned bytes.
    if (source.error() != QFileDevice::NoError)
        return Fail(errorText, source.errorString());
    source.close();
    struct stat sourceInfo {};
    const QByteArray nativeName = QFile::encodeName(fileName);
    if (::stat(nativeName.constData(), &sourceInfo) != 0)
        return Fail(errorText, SystemError());

    QByteArray turned;
    // Runs before the temporary file exists, so a JPEG that cannot be transformed leaves nothing
    // to clean up. Exceptions of other types pass through to the caller.
    try {
        if (failAt == ZRotateStep::Transform)
            throw EImageError(ZImageErrorKind::Corrupt, fileName, QStringLiteral("transform failed"));
        turned = TransformJpegLossless(original, transform, fileName);
    } catch (const EImageError &error) {
        return Fail(errorText, error.Reason());
    }

    // A name of our own that no file has, made exclusively: a file the user keeps under any
    // name is never written over, and the rename below is the only step that touches the
    // original.
    const QFileInfo info(fileName);
    ZTemporaryGuard temporary;
    // A name already taken (EEXIST) leads to another random one, up to 100 times; any other error,
    // such as a read-only folder, ends the search at once. The file sits in the original's folder
    // because rename cannot cross file systems.
    for (int attempt = 0; attempt < 100 && temporary.Fd < 0; ++attempt) {
        const QString candidate = info.absoluteDir().filePath(
            QStringLiteral(".%1.%2.rotating").arg(info.fileName()).arg(QRandomGenerator::global()->generate(), 8, 16,
                                                                       QLatin1Char('0')));
        const QByteArray path = QFile::encodeName(candidate);
        // Mode 0600 keeps the picture private to the owner until fchmod below sets the original's
        // mode; a st_mode of 0100644 masked with 07777 gives 0644.
        const int fd = failAt == ZRotateStep::CreateTemporary
                           ? (errno = EACCES, -1)
                           : ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            temporary.Fd = fd;
            temporary.Path = path;
        } else if (errno != EEXIST) {
            return Fail(errorText, SystemError());
        }
    }
    if (temporary.Fd < 0)
        return Fail(errorText, SystemError());
    // The turned file keeps the original's permissions.
    ::fchmod(temporary.Fd, sourceInfo.st_mode & 07777);

    const char *data = turned.constData();
    qsizetype left = turned.size();
    // write may take fewer bytes than offered: of 10000 bytes, a first write of 4096 leaves 5904
    // to go from that offset. An interrupted call (EINTR) is repeated with the same position.
    while (left > 0) {
        const ssize_t written = failAt == ZRotateStep::Write ? (errno = ENOSPC, -1) : ::write(temporary.Fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return Fail(errorText, SystemError());
        }
        data += written;
        left -= written;
    }
    // The data must be on disk before the rename, or a power failure could leave the original's
    // name on an incomplete file.
    if (failAt == ZRotateStep::Flush || ::fsync(temporary.Fd) != 0) {
        if (failAt == ZRotateStep::Flush)
            errno = EIO;
        return Fail(errorText, SystemError());
    }
    const int fd = temporary.Fd;
    // The descriptor is taken from the guard before close, since even a failed close may release
    // the number and a second close could hit another file. Path stays set, so the guard still
    // removes the file.
    temporary.Fd = -1;
    if (::close(fd) != 0)
        return Fail(errorText, SystemError());
    if (failAt == ZRotateStep::Rename || ::rename(temporary.Path.constData(), nativeName.constData()) != 0) {
        if (failAt == ZRotateStep::Rename)
            errno = EXDEV;
        return Fail(errorText, SystemError());
    }
    // After the rename the temporary name no longer exists, so the guard has nothing to unlink.
    temporary.Keep = true;
    // The rename itself reaches the disk with the folder's entry.
    const int folder = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The original is already replaced here, so a folder that cannot be opened or flushed does not
    // turn the result into a failure.
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

void SetRotatedFileHandler(std::function<void(const QString &fileName)> handler)
{
    RotatedFileHandler() = std::move(handler);
}

TDlgRotateJPGLossless::TDlgRotateJPGLossless(const QStringList &files, QWidget *parent)
    : TDlgOrvena(QStringLiteral("DlgRotateJPGLossless"), parent), FFiles(files)
{
    setWindowTitle(QStringLiteral("JPG - Bilder verlustfrei drehen"));
    auto *layout = new QVBoxLayout(this);
    Rg_Transform = new QGroupBox(QStringLiteral("Ausrichtung"), this);
    Rg_Transform->setObjectName(QStringLiteral("Rg_Transform"));
    auto *items = new QVBoxLayout(Rg_Transform);
    // The captions hold a non-ASCII degree sign, hence fromUtf8. A missing caption would leave a
    // null pointer in the array, so it has to grow together with kRotateCodes.
    const char *texts[kItemCount] = {"90° Rechts", "180°", "90° Links", "Horizontal spiegeln", "Vertikal spiegeln"};
    for (const char *text : texts) {
        auto *item = new QRadioButton(QString::fromUtf8(text), Rg_Transform);
        items->addWidget(item);
        TransformItems.append(item);
    }
    layout->addWidget(Rg_Transform);

    Action_Execute = new QAction(QStringLiteral("Ausführen"), this);
    Action_Execute->setObjectName(QStringLiteral("Action_Execute"));
    Action_Execute->setToolTip(QStringLiteral("Die gewählten Bilder drehen"));
    Action_Cancel = new QAction(QStringLiteral("Abbrechen"), this);
    Action_Cancel->setObjectName(QStringLiteral("Action_Cancel"));
    Action_Cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(Action_Execute, &QAction::triggered, this, &TDlgRotateJPGLossless::Action_ExecuteExecute);
    connect(Action_Cancel, &QAction::triggered, this, &QDialog::reject);

    Action_Execute->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    layout->addLayout(NewActionButtonRow(this, {Action_Execute, Action_Cancel}));
    SetItemIndex(0);
}

// Falls back to 0 when no button is checked, so the result is a valid index for RotateCodeOfIndex.
int TDlgRotateJPGLossless::ItemIndex() const
{
    for (int i = 0; i < TransformItems.size(); ++i)
        if (TransformItems[i]->isChecked())
            return i;
    return 0;
}

void TDlgRotateJPGLossless::SetItemIndex(int index)
{
    if (index < 0 || index >= TransformItems.size())
        index = 0;
    // Radio buttons of one parent exclude each other, so checking this one clears the previous
    // choice.
    TransformItems[index]->setChecked(true);
}

void TDlgRotateJPGLossless::Action_ExecuteExecute()
{
    if (!ConfirmAction(QStringLiteral("JPG_ROTATE_LOSSLESS")))
        return;
    ZJpegTransform transform = ZJpegTransform::Rotate90;
    JpegTransformOfCode(RotateCodeOfIndex(ItemIndex()), transform);
    // Lets pending repaints run before the loop below occupies the thread.
    QCoreApplication::processEvents();
    {
        // An error out of the loop closes the progress window and restores the cursor before
        // it reaches the error box; the dialog stays open then.
        ZWaitCursor wait;
        ZProgressGuard progress(windowTitle(), int(FFiles.size()), true, false);
        for (const QString &file : std::as_const(FFiles)) {
            StepProgress();
            // The handler is called after the rename, so whoever reloads the picture finds the
            // turned file. A failed file is skipped without a call.
            if (RotateJpegFileLossless(file, transform) && RotatedFileHandler())
                RotatedFileHandler()(file);
        }
    }
    accept();
}

bool ExecuteRotateJPGLossless(const QStringList &files)
{
    // exec runs a nested event loop in which the dialog could be destroyed with its parent; the
    // QPointer then turns null and neither ItemIndex nor delete touches it.
    QPointer<TDlgRotateJPGLossless> dialog =
        TDlgOrvena::create<TDlgRotateJPGLossless>(files, QApplication::activeWindow());
    dialog->SetItemIndex(LastItemIndex);
    const bool ok = dialog->exec() == QDialog::Accepted;
    if (dialog) {
        // Read before the delete, because the index lives in the dialog's buttons. Cancelling
        // keeps the earlier choice.
        if (ok)
            LastItemIndex = dialog->ItemIndex();
        delete dialog;
    }
    return ok;
}
