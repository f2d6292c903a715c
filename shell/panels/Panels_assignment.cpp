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
// Left margin 4 plus three gaps of 12 make 40; the other 5 stay free at the right edge. A panel
// 445 wide gives (445 - 45) / 4 = 100 per list, at 4, 116, 228 and 340, the last one ending at
// 440.
constexpr int kWidthTaken = 45;
// With the lists starting at 18, taking 20 off the height leaves 2 free below them.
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
    // The table holds the addresses of the member pointers, so the loop below can create the
    // widgets and fill the members in one go. A fifth column would also need a place in
    // PanelResize, ClearDisplay and the divisor 4.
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
    // Installed after the loop because the filter leads to PanelResize, which uses all eight
    // widgets.
    Panel->installEventFilter(this);
}

// The panel has no layout for the lists, so its resize events are caught here. The event still
// goes on to the base class; PanelResize does not consume it.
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
        // A panel narrower than 45 or lower than 20 gives negative sizes; they are cut to 0 here.
        list->setGeometry(left, kListTop, qMax(width, 0), qMax(height, 0));
        caption->move(left, 2);
        // A caption keeps at least the width of its text, so in a narrow panel it may reach past
        // its own list.
        caption->resize(qMax(width, caption->sizeHint().width()), caption->sizeHint().height());
        left += width + kListGap;
    }
}

void TDlgAssignment::ClearDisplay()
{
    for (QListWidget *list : {Lb_Personen, Lb_Tiere, Lb_Objekte, Lb_Hardware})
        list->clear();
}

// Works in three steps: collect the requests, run them together, then hand the results to the
// lists by the request numbers kept from the first step.
void TDlgAssignment::ShowPicture(ZBild &picture)
{
    ClearDisplay();
    if (!DataBase)
        return;
    ZDataBase &database = *DataBase;
    const QString key = picture.Ukey();
    // Everything in one statement; camera and lens come first in the hardware list.
    const QString camera = picture.FieldByID(ZBild::FieldKamera)->AsString();
    const QString lens = picture.FieldByID(ZBild::FieldObjektiv)->AsString();
    ZCaptionBatch captions;
    const int persons = captions.AddAssigned(Bildpersonen, QStringLiteral("person"), Personen, key);
    const int animals = captions.AddAssigned(Bildtiere, QStringLiteral("tier"), Tiere, key);
    const int objects = captions.AddAssigned(Bildobjekte, QStringLiteral("objekt"), Objekte, key);
    // Camera and lens are requested whatever their keys hold. Whether they get a line is decided
    // after the run by IsRecordKey, so a picture without a lens gets no entry for it.
    const int cameraRequest = captions.Add(Hardware, camera);
    const int lensRequest = captions.Add(Hardware, lens);
    const int hardware = captions.AddAssigned(Bildhardware, QStringLiteral("hardware"), Hardware, key);
    captions.Run(database);
    Lb_Personen->addItems(captions.Captions(persons));
    Lb_Tiere->addItems(captions.Captions(animals));
    Lb_Objekte->addItems(captions.Captions(objects));
    if (IsRecordKey(camera))
        Lb_Hardware->addItem(captions.Caption(cameraRequest));
    if (IsRecordKey(lens))
        Lb_Hardware->addItem(captions.Caption(lensRequest));
    Lb_Hardware->addItems(captions.Captions(hardware));
}

// A plain file has no catalogue key to look assignments up by, so the lists are just emptied.
void TDlgAssignment::ShowFile(const QString &)
{
    ClearDisplay();
}
