/*
 * Helpers for dialogs: a file's size, a path shortened to a given width, and checks that an edit
 * is filled in. Shortening splits the path into root, folders and name and eats the folders from
 * the left until the text fits. The two edit checks share one routine that reports the error and
 * then brings the empty edit into view.
 */
#include "Tools.h"

#include "MessageBoxes.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabWidget>

namespace {

constexpr int kRequiredEditText = 88;
constexpr int kFileNameMissingText = 195;

// The root a shortened path keeps: a drive ("C:") or a network share ("//server/share").
QString PathRoot(const QString &path)
{
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    static const QRegularExpression share(QStringLiteral("^//[^/]+/[^/]+"));
    const QRegularExpressionMatch shareMatch = share.match(path);
    if (shareMatch.hasMatch())
        return shareMatch.captured();
    const QRegularExpressionMatch driveMatch = drive.match(path);
    return driveMatch.hasMatch() ? driveMatch.captured() : QString();
}

// A page hidden behind another tab would leave the user looking for the edit the error names.
void ShowAndFocus(QLineEdit *edit)
{
    // child trails one level behind parent, so at a stack it is the very page that holds the edit.
    // The walk goes on to the top, which opens the outer pages of nested stacks too.
    QWidget *child = edit;
    for (QWidget *parent = edit->parentWidget(); parent; child = parent, parent = parent->parentWidget()) {
        auto *stack = qobject_cast<QStackedWidget *>(parent);
        if (!stack)
            continue;
        // A QTabWidget keeps its pages in an inner stack; switching through the tab widget moves
        // the tab bar along with the page.
        if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget()))
            tabs->setCurrentWidget(child);
        else
            stack->setCurrentWidget(child);
    }
    edit->setFocus(Qt::OtherFocusReason);
}

// An empty edit gets the error and the focus; true when it was empty.
bool ReportIfEmpty(QLineEdit *edit, int text)
{
    if (!edit->text().isEmpty())
        return false;
    ShowLangError(text);
    ShowAndFocus(edit);
    return true;
}

} // namespace

int64_t FileSizeOf(const QString &fileName)
{
    const QFileInfo info(fileName);
    // A missing file, a folder and an empty file all give 0.
    return info.isFile() ? info.size() : 0;
}

QString FitPathToWidth(const QString &path, const QFontMetrics &metrics, int width)
{
    QString whole = path;
    if (whole.size() > 1 && whole.endsWith(QLatin1Char('/')))
        whole.chop(1);
    if (metrics.horizontalAdvance(whole) <= width)
        return whole;
    const QString root = PathRoot(whole);
    const QString rest = whole.mid(root.size());
    const qsizetype nameStart = rest.lastIndexOf(QLatin1Char('/')) + 1;
    const QString name = rest.mid(nameStart);
    QString folders = rest.left(nameStart);
    QString fitted;
    do {
        folders.remove(0, 1);
        if (folders.isEmpty())
            folders = QStringLiteral("/");
        fitted = root + QStringLiteral("/...") + folders + (folders.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + name;
    } while (metrics.horizontalAdvance(fitted) > width && folders != QLatin1String("/"));
    return fitted;
}

QString FitPathToLabel(const QString &path, const QLabel *label)
{
    return FitPathToWidth(path, label->fontMetrics(), label->width());
}

// True means filled in, the reverse of IsEmptyFileEdit; blanks count as text.
bool CheckRequiredEdit(QLineEdit *edit)
{
    return !ReportIfEmpty(edit, kRequiredEditText);
}

bool IsEmptyFileEdit(QLineEdit *edit)
{
    return ReportIfEmpty(edit, kFileNameMissingText);
}

void ShowAsChosenOnly(QLineEdit *edit)
{
    edit->setReadOnly(true);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    edit->setPalette(palette);
}
