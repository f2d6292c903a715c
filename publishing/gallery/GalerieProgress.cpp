#include "gallery/GalerieProgress.h"

#include "Language.h"
#include "MessageBoxes.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

namespace {

constexpr int kCloseText = 266;

} // namespace

TDlgGalerieProgress::TDlgGalerieProgress(QWidget *parent) : TDlgOrvena(QStringLiteral("DlgGalerieProgress"), parent)
{
    setWindowTitle(QStringLiteral("Galerie erzeugen"));
    resize(520, 420);
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    const auto counter = [this, grid](int row, const char *caption, const QString &text, QLabel *&value, const char *valueName,
                                      QProgressBar *&bar, const char *barName) {
        grid->addWidget(NewFormLabel(this, caption, text), row, 0);
        value = NewFormLabel(this, valueName, QString());
        value->setMinimumWidth(60);
        grid->addWidget(value, row, 1);
        bar = new QProgressBar(this);
        bar->setObjectName(QString::fromLatin1(barName));
        bar->setRange(0, 1);
        bar->setValue(0);
        bar->setFocusPolicy(Qt::StrongFocus);
        grid->addWidget(bar, row, 2);
    };
    counter(0, "Lbl_CapImageSources", QStringLiteral("Datenquellen"), Lbl_ImageSources, "Lbl_ImageSources",
            Progress_ImageSources, "Progress_ImageSources");
    counter(1, "Lbl_CapImageImages", QStringLiteral("Bilder"), Lbl_ImageImages, "Lbl_ImageImages", Progress_ImageImages,
            "Progress_ImageImages");
    counter(2, "Lbl_CapObjects", QStringLiteral("Objekte"), Lbl_Objects, "Lbl_Objects", Progress_Objects, "Progress_Objects");
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);
    Logging = new QPlainTextEdit(this);
    Logging->setObjectName(QStringLiteral("Logging"));
    Logging->setReadOnly(true);
    layout->addWidget(Logging, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Btn_Cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    Btn_Cancel->setAutoDefault(false);
    buttons->addWidget(Btn_Cancel);
    layout->addLayout(buttons);
    connect(Btn_Cancel, &QPushButton::clicked, this, [this] {
        RequestCancel();
        Progress_ImageSources->setFocus();
    });
}

void TDlgGalerieProgress::AddLog(const QString &text)
{
    Logging->appendPlainText(QLocale().toString(QTime::currentTime(), QLocale::ShortFormat) + QLatin1Char(' ') + text);
    Logging->moveCursor(QTextCursor::End);
    Logging->ensureCursorVisible();
    QApplication::processEvents();
    Progress_ImageSources->setFocus();
}

QLabel *TDlgGalerieProgress::ValueLabel(Counter counter) const
{
    return counter == Sources ? Lbl_ImageSources : counter == Images ? Lbl_ImageImages : Lbl_Objects;
}

QProgressBar *TDlgGalerieProgress::Bar(Counter counter) const
{
    return counter == Sources ? Progress_ImageSources : counter == Images ? Progress_ImageImages : Progress_Objects;
}

void TDlgGalerieProgress::SetCounter(Counter counter, int value, int maximum)
{
    QProgressBar *bar = Bar(counter);
    if (maximum >= 0) {
        bar->setRange(0, std::max(1, maximum));
        ValueLabel(counter)->setText(QString::number(maximum));
    }
    if (value >= 0)
        bar->setValue(std::min(value, bar->maximum()));
    QApplication::processEvents();
}

void TDlgGalerieProgress::StepCounter(Counter counter)
{
    QProgressBar *bar = Bar(counter);
    bar->setValue(std::min(bar->value() + 1, bar->maximum()));
    QApplication::processEvents();
}

void TDlgGalerieProgress::WaitForClose()
{
    ClearCancel();
    Btn_Cancel->setText(GetLangText(kCloseText));
    QEventLoop loop;
    connect(this, &TDlgGalerieProgress::CancelRequested, &loop, &QEventLoop::quit);
    loop.exec();
}

void TDlgGalerieProgress::RequestCancel()
{
    FCancelled = true;
    emit CancelRequested();
}

void TDlgGalerieProgress::reject()
{
    // Escape: the key sets the flag and goes no further; the run decides when to stop.
    RequestCancel();
}

void TDlgGalerieProgress::closeEvent(QCloseEvent *event)
{
    RequestCancel();
    event->accept();
}

void ZOrvenaGallery::Generate(QWidget *owner)
{
    QPointer<TDlgGalerieProgress> window = TDlgOrvena::create<TDlgGalerieProgress>(owner);
    QList<QPointer<QWidget>> disabled;
    for (QWidget *other : QApplication::topLevelWidgets())
        if (other != window && other->isVisible() && other->isEnabled()) {
            other->setEnabled(false);
            disabled.append(other);
        }
    window->show();
    try {
        Run(*window);
    } catch (const std::exception &error) {
        const QString message = QString::fromUtf8(error.what());
        if (window)
            window->AddLog(message);
        ShowFatalMessage(message);
    }
    if (window)
        window->WaitForClose();
    FProgress = nullptr;
    for (const QPointer<QWidget> &other : disabled)
        if (other)
            other->setEnabled(true);
    delete window;
}
