/*
 * Shows a modal dialog with the program version, the number of pictures in the catalogue, and a
 * picture and contact addresses from the configuration. The constructor reads the addresses and
 * builds the widgets; FormCreate then fills in the picture, version and count, so it must run
 * before exec. Clicks on the two address labels arrive through eventFilter and go to the desktop's
 * mail program or browser.
 */
#include "options/DlgInfoDialog.h"

#include "Fortschrittanzeige.h"
#include "GloVar.h"
#include "PrgConfig.h"
#include "database/DataBase.h"

#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

// Set by ExecuteInfoDialog for the time the dialog exists and null again afterwards.
TDlgInfoDialog *DlgInfoDialog = nullptr;

namespace {

// Pictures table of the registry.
constexpr int tblBilder = 3;

const QString kInstallation = QStringLiteral("Installation");

QLabel *CentredLabel(QWidget *parent, const QString &name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

ZMakerLinks ReadMakerLinks()
{
    ZMakerLinks links;
    // Without a configuration all links stay empty, which the users of the result treat as absent:
    // OpenMakerLink returns at once and FormCreate loads no picture.
    if (!Config)
        return links;
    links.Mail = Config->ReadString(kInstallation, QStringLiteral("MakerMail"), QString());
    links.Web = Config->ReadString(kInstallation, QStringLiteral("MakerWeb"), QString());
    links.Forum = Config->ReadString(kInstallation, QStringLiteral("MakerForum"), QString());
    links.Picture = Config->ReadString(kInstallation, QStringLiteral("MakerPicture"), QString());
    return links;
}

void OpenMakerLink(const QString &address, bool mail)
{
    if (address.isEmpty())
        return;
    // A mail address needs the mailto scheme to reach the mail program. fromUserInput completes a
    // web address entered without a scheme, which a plain QUrl would take for a relative path.
    QDesktopServices::openUrl(mail ? QUrl(QStringLiteral("mailto:") + address) : QUrl::fromUserInput(address));
}

QString FullVersionCaption(const QString &caption)
{
    return QStringLiteral("%1 %2.%3.%4.%5")
        .arg(caption)
        .arg(ProgVersion.Major)
        .arg(ProgVersion.Minor)
        .arg(ProgVersion.Release)
        .arg(ProgVersion.Build);
}

QString GroupedCount(qint64 count)
{
    // The locale is fixed, so 1234567 reads "1.234.567" whatever the system's settings are.
    return QLocale(QLocale::German, QLocale::Germany).toString(count);
}

TDlgInfoDialog::TDlgInfoDialog(QWidget *parent) : TDlgOrvena(QStringLiteral("DlgInfoDialog"), parent)
{
    setWindowTitle(QStringLiteral("Info über Orvena"));
    FLinks = ReadMakerLinks();

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::StyledPanel);
    Image1 = new QLabel(panel);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    (new QVBoxLayout(panel))->addWidget(Image1);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    auto *sheet = new QWidget(PageControl);
    sheet->setObjectName(QStringLiteral("Sheet_Bilderdatenbank"));
    PageControl->addTab(sheet, QStringLiteral("Orvena"));

    Lbl_Bilderdatenbank_ = CentredLabel(sheet, QStringLiteral("Lbl_Bilderdatenbank_"), QStringLiteral("Orvena"));
    QFont big = Lbl_Bilderdatenbank_->font();
    // Scaled from the label's own font, so 10 points become 18 and a larger base font keeps the
    // proportion.
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    Lbl_Bilderdatenbank_->setFont(big);
    Lbl_Version_ = CentredLabel(sheet, QStringLiteral("Lbl_Version_"), QStringLiteral("Version"));
    Lbl_BilderInDatenbank = new QLabel(QStringLiteral("Bilder in Datenbank:"), sheet);
    Lbl_BilderInDatenbank->setObjectName(QStringLiteral("Lbl_BilderInDatenbank"));
    Lbl_Bilder_ = new QLabel(QStringLiteral("0"), sheet);
    Lbl_Bilder_->setObjectName(QStringLiteral("Lbl_Bilder_"));
    Label1_ = CentredLabel(sheet, QStringLiteral("Label1_"), FLinks.Mail);
    Label2_ = CentredLabel(sheet, QStringLiteral("Label2_"), FLinks.Web);
    for (QLabel *link : {Label1_, Label2_}) {
        link->setCursor(Qt::PointingHandCursor);
        QPalette palette = link->palette();
        // The colour comes from the palette's link role, so it follows the active theme.
        palette.setColor(QPalette::WindowText, palette.color(QPalette::Link));
        link->setPalette(palette);
        QFont font = link->font();
        font.setUnderline(true);
        link->setFont(font);
        // A QLabel has no clicked signal, so the dialog watches the label's events itself.
        link->installEventFilter(this);
    }

    auto *count = new QHBoxLayout();
    count->addStretch();
    count->addWidget(Lbl_BilderInDatenbank);
    count->addWidget(Lbl_Bilder_);
    count->addStretch();
    auto *page = new QVBoxLayout(sheet);
    page->addWidget(Lbl_Bilderdatenbank_);
    page->addWidget(Lbl_Version_);
    page->addSpacing(12);
    page->addLayout(count);
    page->addSpacing(12);
    page->addWidget(Label1_);
    page->addWidget(Label2_);
    page->addStretch();

    Btn_Okay = new QPushButton(QStringLiteral("Okay"), this);
    Btn_Okay->setObjectName(QStringLiteral("Btn_Okay"));
    Btn_Okay->setDefault(true);
    // There is nothing to accept, and ExecuteInfoDialog ignores the result of exec, so closing by
    // reject is enough.
    connect(Btn_Okay, &QPushButton::clicked, this, &QDialog::reject);

    auto *top = new QHBoxLayout();
    top->addWidget(panel);
    top->addWidget(PageControl, 1);
    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(Btn_Okay);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    resize(460, 260);
}

bool TDlgInfoDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == Label1_)
            OpenMakerLink(FLinks.Mail, true);
        else if (watched == Label2_)
            OpenMakerLink(FLinks.Web, false);
    }
    // The click is not consumed: the base class decides about the event, and the label still gets
    // it unless that filter stops it.
    return TDlgOrvena::eventFilter(watched, event);
}

void TDlgInfoDialog::FormCreate()
{
    if (!FLinks.Picture.isEmpty()) {
        // A relative path is appended as it stands, so ProgramDir has to end with a separator.
        const QString file = QDir::isAbsolutePath(FLinks.Picture) ? FLinks.Picture : ProgramDir + FLinks.Picture;
        QPixmap picture(file);
        if (!picture.isNull())
            Image1->setPixmap(picture);
    }
    // The frame around the picture disappears both when no picture is configured and when its file
    // could not be loaded.
    Image1->parentWidget()->setVisible(!Image1->pixmap().isNull());
    // The label's present text serves as the caption, so a second call would append the version
    // again.
    Lbl_Version_->setText(FullVersionCaption(Lbl_Version_->text()));
    // Without an open catalogue there is no table to ask, and the count is shown as 0.
    Lbl_Bilder_->setText(DataBase ? GroupedCount(DataBase->GetTable(tblBilder)->CountAll()) : QStringLiteral("0"));
}

void ExecuteInfoDialog()
{
    DlgInfoDialog = TDlgOrvena::create<TDlgInfoDialog>(ActiveOwnerForm());
    DlgInfoDialog->FormCreate();
    DlgInfoDialog->exec();
    delete DlgInfoDialog;
    // Cleared right after the delete, so that the global does not point to a destroyed dialog.
    DlgInfoDialog = nullptr;
}
