// The assignment panel: the persons, animals, objects and hardware of the picture side by side.
#include "panels/Panels.h"

#include "GloVar.h"
#include "panels/PanelQueries.h"
#include "database/DataBase.h"
#include "entities/Bild.h"

#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

using namespace paneltables;

namespace {

// The lists stand in one row: this far apart, this much narrower than the panel in all, and
// this much lower than the panel, room for the captions above them.
constexpr int kListGap = 12;
constexpr int kWidthTaken = 45;
constexpr int kHeightTaken = 20;
constexpr int kListTop = 18;
constexpr int kLeft = 4;

} // namespace

TDlgAssignment::TDlgAssignment(QWidget *parent)
    : TDlgImageDockWindow(QStringLiteral("DlgAssignment"), parent)
{
    Panel = new QWidget(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Panel);
    const struct
    {
        QLabel **Caption;
        const char *CaptionName;
        const char *Text;
        QListWidget **List;
        const char *ListName;
    } columns[] = {
        {&Lbl_Personen, "Lbl_Personen", "Personen", &Lb_Personen, "Lb_Personen"},
        {&Lbl_Tiere, "Lbl_Tiere", "Tiere", &Lb_Tiere, "Lb_Tiere"},
        {&Lbl_Objekte, "Lbl_Objekte", "Objekte", &Lb_Objekte, "Lb_Objekte"},
        {&Lbl_Hardware, "Lbl_Hardware", "Hardware", &Lb_Hardware, "Lb_Hardware"},
    };
    for (const auto &column : columns) {
        *column.Caption = new QLabel(QString::fromUtf8(column.Text), Panel);
        (*column.Caption)->setObjectName(QLatin1String(column.CaptionName));
        *column.List = new QListWidget(Panel);
        (*column.List)->setObjectName(QLatin1String(column.ListName));
    }
    Panel->installEventFilter(this);
}

bool TDlgAssignment::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Panel && event->type() == QEvent::Resize)
        PanelResize();
    return TDlgImageDockWindow::eventFilter(watched, event);
}

void TDlgAssignment::PanelResize()
{
    const int width = (Panel->width() - kWidthTaken) / 4;
    const int height = Panel->height() - kHeightTaken;
    const QList<std::pair<QLabel *, QListWidget *>> columns = {
        {Lbl_Personen, Lb_Personen}, {Lbl_Tiere, Lb_Tiere}, {Lbl_Objekte, Lb_Objekte}, {Lbl_Hardware, Lb_Hardware}};
    int left = kLeft;
    for (const auto &[caption, list] : columns) {
        list->setGeometry(left, kListTop, qMax(width, 0), qMax(height, 0));
        caption->move(left, 2);
        caption->resize(qMax(width, caption->sizeHint().width()), caption->sizeHint().height());
        left += width + kListGap;
    }
}

void TDlgAssignment::ClearDisplay()
{
    for (QListWidget *list : {Lb_Personen, Lb_Tiere, Lb_Objekte, Lb_Hardware})
        list->clear();
}

void TDlgAssignment::ShowPicture(ZBild &picture)
{
    ClearDisplay();
    if (!DataBase)
        return;
    ZDataBase &database = *DataBase;
    const QString key = picture.Ukey();
    Lb_Personen->addItems(AssignedCaptions(database, Bildpersonen, QStringLiteral("person"), Personen, key));
    Lb_Tiere->addItems(AssignedCaptions(database, Bildtiere, QStringLiteral("tier"), Tiere, key));
    Lb_Objekte->addItems(AssignedCaptions(database, Bildobjekte, QStringLiteral("objekt"), Objekte, key));

    // Camera and lens first, both read in one statement, then the hardware rows.
    const QString camera = picture.FieldByID(ZBild::FieldKamera)->AsString();
    const QString lens = picture.FieldByID(ZBild::FieldObjektiv)->AsString();
    ZCaptionBatch own;
    const int cameraRequest = own.Add(Hardware, camera);
    const int lensRequest = own.Add(Hardware, lens);
    own.Run(database);
    if (IsRecordKey(camera))
        Lb_Hardware->addItem(own.Caption(cameraRequest));
    if (IsRecordKey(lens))
        Lb_Hardware->addItem(own.Caption(lensRequest));
    Lb_Hardware->addItems(AssignedCaptions(database, Bildhardware, QStringLiteral("hardware"), Hardware, key));
}

void TDlgAssignment::ShowFile(const QString &)
{
    ClearDisplay();
}
