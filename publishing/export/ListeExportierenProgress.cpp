/*
 * Shows how far a run has come while the caller does the work: Start sets the range, ShowFile
 * names the file and Step advances the bar. The last two also process events, which is how a click
 * on the button gets through during the run. That click only sets a flag, so the caller has to
 * poll Cancelled and stop by itself.
 */
#include "export/ListeExportierenProgress.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TDlgListeExportierenProgress::TDlgListeExportierenProgress(QWidget *parent)
    : TDlgOrvena(QStringLiteral("DlgListeExportierenProgress"), parent)
{
    setWindowTitle(QStringLiteral("Fortschrittanzeige"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    Lbl_Datei = new QLabel(QStringLiteral("Datei"), this);
    Lbl_Datei->setObjectName(QStringLiteral("Lbl_Datei"));
    Lbl_FileName = new QLabel(this);
    Lbl_FileName->setObjectName(QStringLiteral("Lbl_FileName"));
    Lbl_FileName->setMinimumWidth(380);
    Lbl_FileName->setTextFormat(Qt::PlainText);
    row->addWidget(Lbl_Datei);
    row->addWidget(Lbl_FileName, 1);
    layout->addLayout(row);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    layout->addWidget(ProgressBar);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Btn_Cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    buttons->addWidget(Btn_Cancel);
    layout->addLayout(buttons);
    connect(Btn_Cancel, &QPushButton::clicked, this, [this] { reject(); });
}

void TDlgListeExportierenProgress::Start(int maximum)
{
    FCancelled = false;
    // A range of 0 to 0 would turn the bar into Qt's busy indicator, so an empty run gets 0 to 1.
    ProgressBar->setRange(0, std::max(1, maximum));
    ProgressBar->setValue(0);
}

void TDlgListeExportierenProgress::Step()
{
    ProgressBar->setValue(ProgressBar->value() + 1);
    QApplication::processEvents();
}

void TDlgListeExportierenProgress::ShowFile(const QString &path)
{
    Lbl_FileName->setText(QDir::toNativeSeparators(path));
    QApplication::processEvents();
}

// The base is not called, so Escape, which QDialog sends here too, does not close the window
// either.
void TDlgListeExportierenProgress::reject()
{
    // The window stays until the run has finished the entry in work.
    FCancelled = true;
    Btn_Cancel->setEnabled(false);
}
