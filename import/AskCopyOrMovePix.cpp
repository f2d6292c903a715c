/*
 * Compares a picture folder with the volume folder and asks the user what to do with pictures
 * outside it. AskCopyOrMove uses the comparison to decide whether the relative answer is enabled,
 * runs the dialog and hands back the number its buttons left in FAnswer.
 */
#include "AskCopyOrMovePix.h"

#include "Fortschrittanzeige.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Existing paths are compared in canonical form, others as cleaned absolute paths. The closing
// slash keeps the prefix test to whole folder names: "/film/10/" does not start with "/film/1/".
QString ComparableFolder(const QString &path)
{
    const QString trimmed = path.trimmed();
    QString folder = QFileInfo(trimmed).canonicalFilePath();
    if (folder.isEmpty())
        folder = QDir::cleanPath(QFileInfo(trimmed).absoluteFilePath());
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

} // namespace

TDlgAskCopyOrMovePix::TDlgAskCopyOrMovePix(bool relativeAllowed, QWidget *parent)
    : TDlgOrvena(QStringLiteral("DlgAskCopyOrMovePix"), parent)
{
    setWindowTitle(QStringLiteral("Frage"));
    auto *layout = new QVBoxLayout(this);
    Lbl_Info1 = new QLabel(QStringLiteral("Es befinden sich nicht alle Bilder im Zielverzeichnis!"), this);
    Lbl_Info1->setObjectName(QStringLiteral("Lbl_Info1"));
    Lbl_Info2 = new QLabel(QStringLiteral("Wie soll Orvena mit den Bilder verfahren?"), this);
    Lbl_Info2->setObjectName(QStringLiteral("Lbl_Info2"));
    layout->addWidget(Lbl_Info1);
    layout->addWidget(Lbl_Info2);
    auto *row = new QHBoxLayout;
    auto button = [&](QPushButton *&target, const char *name, const char *text, int answer) {
        target = new QPushButton(QString::fromUtf8(text), this);
        target->setObjectName(QString::fromLatin1(name));
        target->setFlat(true);
        // Push buttons in a dialog are auto-default, so Enter would otherwise press one and answer
        // unasked.
        target->setAutoDefault(false);
        row->addWidget(target);
        connect(target, &QPushButton::clicked, this, [this, answer] {
            // Set before done ends exec, as AskCopyOrMove reads it right afterwards.
            FAnswer = answer;
            done(answer == 1 ? QDialog::Rejected : QDialog::Accepted);
        });
    };
    button(Btn_Copy, "Btn_Copy", "Kopieren", 2);
    button(Btn_Move, "Btn_Move", "Verschieben", 3);
    button(Btn_Relative, "Btn_Relative", "Relativer Pfad", 4);
    button(Btn_Cancel, "Btn_Cancel", "Abbrechen", 1);
    Btn_Relative->setEnabled(relativeAllowed);
    layout->addLayout(row);
    // Escape and the close box reject without a button: the answer stays 1.
}

bool CopyOrMoveAllowsRelative(const QString &folder, const QString &volumePath)
{
    return ComparableFolder(folder).startsWith(ComparableFolder(volumePath));
}

bool CopyOrMoveSameFolder(const QString &folder, const QString &volumePath)
{
    return ComparableFolder(folder) == ComparableFolder(volumePath);
}

int AskCopyOrMove(const QString &folder, const QString &volumePath)
{
    // The pointer turns null if the dialog is destroyed while exec runs; that counts as cancel.
    QPointer<TDlgAskCopyOrMovePix> dialog =
        TDlgOrvena::create<TDlgAskCopyOrMovePix>(CopyOrMoveAllowsRelative(folder, volumePath), ActiveOwnerForm());
    dialog->exec();
    const int answer = dialog ? dialog->Answer() : 1;
    delete dialog;
    return answer;
}
