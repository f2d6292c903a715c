/*
 * Asks whether an existing file may be overwritten and turns the pressed button and the check box
 * into one number. AskReplaceFile builds the dialog, runs it modally and hands that number back;
 * replacing the file is left to its caller.
 */
#include "export/ReplaceFile.h"

#include "Fortschrittanzeige.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TDlgReplaceFile::TDlgReplaceFile(const QString &path, QWidget *parent)
    : TDlgOrvena(QStringLiteral("DlgReplaceFile"), parent)
{
    setWindowTitle(QStringLiteral("Datei ersetzen"));
    auto *outer = new QHBoxLayout(this);
    auto *icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    outer->addWidget(icon, 0, Qt::AlignTop);
    auto *layout = new QVBoxLayout;
    outer->addLayout(layout, 1);
    // Stores each new label in the member it is given and appends it to the column, so the order
    // of the calls below is the order on screen.
    auto label = [&](QLabel *&target, const char *name, const QString &text, bool bold) {
        target = new QLabel(text, this);
        target->setObjectName(QString::fromLatin1(name));
        if (bold) {
            QFont font = target->font();
            font.setBold(true);
            target->setFont(font);
        }
        layout->addWidget(target);
    };
    const QFileInfo info(path);
    label(Lbl_Text1, "Lbl_Text1", QStringLiteral("Der Ordner:"), false);
    label(Lbl_Directory_, "Lbl_Directory_", QDir::toNativeSeparators(info.absolutePath() + QLatin1Char('/')), true);
    label(Lbl_Text2, "Lbl_Text2", QStringLiteral("enthält bereits eine Datei Names:"), false);
    label(Lbl_File_, "Lbl_File_", info.fileName(), true);
    label(Lbl_Text3, "Lbl_Text3", QStringLiteral("Soll diese Datei ersetzt werden ?"), false);
    Chk_ForAll = new QCheckBox(QStringLiteral("Antwort auch für alle weiteren Bilder"), this);
    Chk_ForAll->setObjectName(QStringLiteral("Chk_ForAll"));
    layout->addWidget(Chk_ForAll);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    // plain is the answer without the check box, forAll the one with it: "Ja" gives 6, or 10 when
    // checked. Both are captured by value, since the click comes after the constructor has
    // returned.
    auto button = [&](QPushButton *&target, const char *name, const QString &text, int plain, int forAll) {
        target = new QPushButton(text, this);
        target->setObjectName(QString::fromLatin1(name));
        row->addWidget(target);
        connect(target, &QPushButton::clicked, this, [this, plain, forAll] {
            FAnswer = Chk_ForAll->isChecked() ? forAll : plain;
            // Only cancel closes as rejected; a no is an answer as well and closes as accepted.
            done(FAnswer == 2 ? QDialog::Rejected : QDialog::Accepted);
        });
    };
    button(Btn_Yes, "Btn_Yes", QStringLiteral("Ja"), 6, 10);
    button(Btn_No, "Btn_No", QStringLiteral("Nein"), 7, 9);
    button(Btn_Cancel, "Btn_Cancel", QStringLiteral("Abbrechen"), 2, 2);
    Btn_Yes->setDefault(true);
    layout->addLayout(row);
    // Escape and the close box reject: the answer stays cancel.
    Chk_ForAll->setFocus();
}

int AskReplaceFile(const QString &path)
{
    // The pointer turns null if the owner destroys the dialog while exec runs. The answer is then
    // 2 and the delete has nothing to do.
    QPointer<TDlgReplaceFile> dialog = TDlgOrvena::create<TDlgReplaceFile>(path, ActiveOwnerForm());
    dialog->exec();
    const int answer = dialog ? dialog->Answer() : 2;
    delete dialog;
    return answer;
}
