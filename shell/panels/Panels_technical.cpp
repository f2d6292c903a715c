// The technical panel: file name, import date, size, and the thumbnail cache's figures with
// the controls that empty it and change its budget.
#include "panels/Panels.h"

#include "Format.h"
#include "Language.h"
#include "PrgConfig.h"
#include "browser/ThumbCache.h"
#include "Tools.h"
#include "entities/Bild.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kInCacheText = 618;
// The slider and the settings count in megabytes, the cache budget in bytes.
constexpr int kMiB = 1048576;

QLabel *NewLabel(QWidget *parent, const char *name, const char *text = "")
{
    auto *label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

// A data label never widens the panel: its text is fitted to it instead.
QLabel *NewDataLabel(QWidget *parent, const char *name)
{
    QLabel *label = NewLabel(parent, name);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

// Takes a double so that the pixel counts and the computed kilobytes share one format without
// decimals.
QString Thousands(double value)
{
    return FormatText(QStringLiteral("%.0n"), {value});
}

} // namespace

TDlgTechnicalInfo::TDlgTechnicalInfo(QWidget *parent)
    : TDlgImageDockWindow(QStringLiteral("DlgTechnicalInfo"), parent)
{
    auto *data = new QGridLayout;
    // Holds the addresses of the members, so the loop can create each label, store it and place it
    // in its grid line.
    const struct
    {
        const char *Caption;
        const char *Text;
        QLabel **Value;
        const char *ValueName;
    } rows[] = {
        {"Label1", "Datei:", &Lbl_Orgnam, "Lbl_Orgnam"},
        {"Label2", "Importiert:", &Lbl_Imported, "Lbl_Imported"},
        {"Label3", "Breite:", &Lbl_Breite, "Lbl_Breite"},
        {"Label4", "Höhe:", &Lbl_Hoehe, "Lbl_Hoehe"},
        {"Label5", "Größe:", &Lbl_Groesse, "Lbl_Groesse"},
    };
    int line = 0;
    for (const auto &row : rows) {
        data->addWidget(NewLabel(this, row.Caption, row.Text), line, 0);
        *row.Value = NewDataLabel(this, row.ValueName);
        // The rows are told apart by the address of the member they fill, not by their texts.
        if (row.Value == &Lbl_Groesse) {
            // The unit stands right behind the number, not at the far edge of a wide panel; a
            // number is short enough to keep its width.
            Lbl_Groesse->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
            auto *size = new QHBoxLayout;
            size->addWidget(Lbl_Groesse);
            size->addWidget(NewLabel(this, "Label6", "KByte"));
            size->addStretch(1);
            data->addLayout(size, line, 1);
        } else {
            data->addWidget(*row.Value, line, 1);
        }
        ++line;
    }
    // The value column takes the spare width, so the captions keep their natural size.
    data->setColumnStretch(1, 1);

    Grp_Cache = new QGroupBox(QStringLiteral("Bilder-Cache"), this);
    Grp_Cache->setObjectName(QStringLiteral("Grp_Cache"));
    Lbl_BilderImCache = NewDataLabel(Grp_Cache, "Lbl_BilderImCache");
    Lbl_CacheSize = NewDataLabel(Grp_Cache, "Lbl_CacheSize");
    SBtn_RefreshCache = new QToolButton(Grp_Cache);
    SBtn_RefreshCache->setObjectName(QStringLiteral("SBtn_RefreshCache"));
    SBtn_RefreshCache->setText(QStringLiteral("Aktualisieren"));
    SBtn_EmptyCache = new QToolButton(Grp_Cache);
    SBtn_EmptyCache->setObjectName(QStringLiteral("SBtn_EmptyCache"));
    SBtn_EmptyCache->setText(QStringLiteral("Leeren"));
    Tb_CacheSize = new QSlider(Qt::Horizontal, Grp_Cache);
    Tb_CacheSize->setObjectName(QStringLiteral("Tb_CacheSize"));
    // In megabytes; the two labels beside the slider repeat these limits and have to change with
    // them.
    Tb_CacheSize->setRange(20, 300);
    Tb_CacheSize->setPageStep(20);
    Tb_CacheSize->setTickInterval(20);
    Tb_CacheSize->setTickPosition(QSlider::TicksBothSides);

    auto *figures = new QHBoxLayout;
    figures->addWidget(Lbl_BilderImCache, 1);
    figures->addWidget(SBtn_RefreshCache);
    figures->addWidget(SBtn_EmptyCache);
    auto *track = new QHBoxLayout;
    track->addWidget(NewLabel(Grp_Cache, "Lbl_Min_", "20"));
    track->addWidget(Tb_CacheSize, 1);
    track->addWidget(NewLabel(Grp_Cache, "Lbl_Max_", "300"));
    track->addWidget(Lbl_CacheSize);
    auto *cache = new QVBoxLayout(Grp_Cache);
    cache->addLayout(figures);
    cache->addLayout(track);

    auto *form = new QVBoxLayout(this);
    form->addLayout(data);
    form->addWidget(Grp_Cache);
    form->addStretch(1);

    // Connected after the range is set: setRange moves the slider from 0 to 20, and with the
    // handler attached that would set the budget to 20 MB.
    connect(SBtn_RefreshCache, &QToolButton::clicked, this, &TDlgTechnicalInfo::SBtn_RefreshCacheClick);
    connect(SBtn_EmptyCache, &QToolButton::clicked, this, &TDlgTechnicalInfo::SBtn_EmptyCacheClick);
    connect(Tb_CacheSize, &QSlider::valueChanged, this, &TDlgTechnicalInfo::Tb_CacheSizeChange);
}

// Not at creation: the translation that follows would blank the figures.
void TDlgTechnicalInfo::showEvent(QShowEvent *event)
{
    TDlgImageDockWindow::showEvent(event);
    RefreshCacheInfo();
}

// The stored name is cleared too, or the next resize would bring it back. Resetting the palette
// removes the red of a missing file. The cache figures stay, as they belong to no picture.
void TDlgTechnicalInfo::ClearDisplay()
{
    for (QLabel *label : {Lbl_Orgnam, Lbl_Imported, Lbl_Breite, Lbl_Hoehe, Lbl_Groesse})
        label->clear();
    FFileNameText.clear();
    Lbl_Orgnam->setPalette(palette());
}

// Keeps the whole text and shows a version shortened to the label's present width, with the full
// one as tool tip. Before the label has a width, the text is set uncut.
void TDlgTechnicalInfo::SetFileNameText(const QString &text)
{
    FFileNameText = text;
    const int width = Lbl_Orgnam->width();
    Lbl_Orgnam->setText(width > 0 ? FitPathToWidth(text, Lbl_Orgnam->fontMetrics(), width) : text);
    Lbl_Orgnam->setToolTip(text);
}

void TDlgTechnicalInfo::ShowPicture(ZBild &picture)
{
    // Starts from the panel's own palette, so the red of an earlier picture does not carry over.
    QPalette colours = palette();
    const QString fullName = picture.GetFullFileName();
    // Without a full path the stored original name is shown, and there is no file to look for, so
    // it does not turn red.
    if (fullName.isEmpty()) {
        SetFileNameText(picture.FieldByID(ZBild::FieldOrgNam)->AsString());
    } else {
        if (!QFileInfo::exists(fullName))
            colours.setColor(QPalette::WindowText, Qt::red);
        SetFileNameText(fullName);
    }
    Lbl_Orgnam->setPalette(colours);
    Lbl_Imported->setText(picture.FieldByID(ZBild::FieldImported)->AsDisplayText());
    Lbl_Breite->setText(Thousands(picture.FieldByID(ZBild::FieldWidth)->AsInteger()));
    Lbl_Hoehe->setText(Thousands(picture.FieldByID(ZBild::FieldHeight)->AsInteger()));
    // Bytes to kilobytes, plus one, so that an empty or tiny file does not read 0: 0 bytes show as
    // 1, 2048 bytes as 3.
    Lbl_Groesse->setText(Thousands(double(picture.FieldByID(ZBild::FieldSize)->AsInt64()) / 1024.0 + 1.0));
    RefreshCacheInfo();
}

void TDlgTechnicalInfo::ShowFile(const QString &)
{
    RefreshCacheInfo();
}

void TDlgTechnicalInfo::resizeEvent(QResizeEvent *event)
{
    TDlgImageDockWindow::resizeEvent(event);
    FormResize();
}

// Fits the kept full name again rather than the shortened label text, so a wider panel brings back
// what a narrow one cut off.
void TDlgTechnicalInfo::FormResize()
{
    if (!FFileNameText.isEmpty())
        SetFileNameText(FFileNameText);
}

// Reads the figures from the cache and moves the slider to match its budget. Without a cache the
// labels and slider stay as they are.
void TDlgTechnicalInfo::RefreshCacheInfo()
{
    if (!ThumbnailCache)
        return;
    Lbl_BilderImCache->setText(FormatText(QStringLiteral("%d - %d%% %s"),
                                          {ThumbnailCache->EntryCount(), ThumbnailCache->FillPercent(),
                                           GetLangText(kInCacheText)}));
    // Whole megabytes, rounded down.
    const int megabytes = static_cast<int>(ThumbnailCache->Budget() / 1024 / 1024);
    Lbl_CacheSize->setText(FormatText(QStringLiteral("%d MB"), {megabytes}));
    // Following the budget is no choice of the user: it must not write the budget back.
    FSettingTrackBar = true;
    // setValue calls Tb_CacheSizeChange before it returns, so the flag needs to be up for this one
    // line. The slider stops at its range: for a budget of 400 MB it stands at 300 while the label
    // says 400, and without the flag the 300 would be written back.
    Tb_CacheSize->setValue(megabytes);
    FSettingTrackBar = false;
}

void TDlgTechnicalInfo::SBtn_RefreshCacheClick()
{
    RefreshCacheInfo();
}

void TDlgTechnicalInfo::SBtn_EmptyCacheClick()
{
    if (ThumbnailCache)
        ThumbnailCache->ClearCache();
    RefreshCacheInfo();
}

// A move by the user goes to the running cache and to the settings, each if it exists. Position 50
// sets a budget of 50 * 1048576 = 52428800 bytes and stores 50.
void TDlgTechnicalInfo::Tb_CacheSizeChange(int position)
{
    if (FSettingTrackBar)
        return;
    if (ThumbnailCache)
        ThumbnailCache->SetBudget(int64_t(position) * kMiB);
    if (Config)
        Config->SetThumbCacheSize(position);
    Lbl_CacheSize->setText(FormatText(QStringLiteral("%d MB"), {position}));
}
