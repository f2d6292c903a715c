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

TDlgGalerieProgress::TDlgGalerieProgress(QWidget *owner) : ZProgressForm(QStringLiteral("DlgGalerieProgress"), owner)
{
    // Closing the window is one of the three ways to cancel the run.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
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
    // A hidden window could never be closed by the user: the wait would never end.
    if (!isVisible())
        return;
    FWaiting = true;
    QEventLoop loop;
    connect(this, &TDlgGalerieProgress::CancelRequested, &loop, &QEventLoop::quit);
    loop.exec();
    FWaiting = false;
}

void TDlgGalerieProgress::setVisible(bool visible)
{
    ZProgressForm::setVisible(visible);
    // Hidden by whatever means, the window is closed: a run stops, a wait ends.
    if (!visible)
        RequestCancel();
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
    // During the run the window stays: it shows the run stopping, its error box and then the
    // button that closes it. Once the run has ended, closing is the way out.
    if (FWaiting)
        event->accept();
    else
        event->ignore();
}

void ZOrvenaGallery::Generate(QWidget *owner)
{
    // Showing the window disables every other window of the program, the owner among them, and
    // hiding it enables them again (ZProgressForm).
    QPointer<TDlgGalerieProgress> window = TDlgOrvena::create<TDlgGalerieProgress>(owner);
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
    if (window)
        window->hide();
    delete window;
}
