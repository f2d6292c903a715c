/*
 * Lets the user mark two points on a map picture, give each a latitude and longitude, and save the
 * result as a calibration file in the map folder. The two scroll bars hold the current point:
 * clicks in either view and a chosen reference move them, and their change signal refreshes both
 * views and the status panels. Setting a value copies the point and the typed coordinates into
 * FCalibration, to which saving adds the caption and the picture's name and size. Saving becomes
 * possible once both references are set or a calibration file has been opened.
 */
#include "maps/CalibrateMap.h"

#include "maps/MapForms.h"
#include "masterdata/CoordinateEdits.h"
#include "Format.h"
#include "Fortschrittanzeige.h"
#include "GloVar.h"
#include "IniFile.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "OpenDialog.h"
#include "OrvenaEdit.h"
#include "PrgConfig.h"
#include "Prompter.h"
#include "SelectFile.h"
#include "database/DataBase.h"
#include "fields/Fields.h"
#include "imaging/Bitmap.h"
#include "imaging/FormatRegistry.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// These numbers select texts of the language table; they go to GetLangText, ShowLangError and
// AskYesNoLang.
constexpr int kNameRequiredText = 88;
constexpr int kReferenceText = 596;
constexpr int kNotSetText = 597;
constexpr int kPictureTooSmallText = 598;
constexpr int kSamePixelText = 602;
constexpr int kSaveTitleText = 630;
constexpr int kSavePromptText = 631;
constexpr int kOverwriteText = 632;
constexpr int kPictureNotReadText = 8805;
constexpr int kPictureOutsideMapFolderText = 8252;
// Side of the detail view, page step of the scroll bars and smallest accepted picture side in one.
// kHalf must stay half of it, as it is the offset between a scroll bar value and the point.
constexpr int kDetail = 200;
constexpr int kHalf = 100;
const QString kCalibrationMask = QStringLiteral("*.omap;");

} // namespace

// The overview: the whole picture fitted into the panel, the detail square on it.
class ZCalibrationOverview : public QWidget
{
public:
    explicit ZCalibrationOverview(TDlgCalibrateMap *dialog, QWidget *parent) : QWidget(parent), FDialog(dialog) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        if (FDialog->FPicture.isNull())
            return;
        const QRect shown = FDialog->ShownRect();
        painter.drawImage(shown, FDialog->FPicture);
        // Picture pixels per widget pixel, taken from the width for both axes because ShownRect
        // keeps the proportions. A picture 2000 wide shown 500 wide gives 4, so the 200 pixel
        // square is drawn 50 wide, and for a point at x = 1000 it starts (1000 - 100) / 4 = 225
        // right of the picture's edge.
        const double scale = double(FDialog->FPicture.width()) / shown.width();
        const QPoint point = FDialog->CurrentPoint();
        const QRect square(shown.left() + int((point.x() - kHalf) / scale), shown.top() + int((point.y() - kHalf) / scale),
                           int(kDetail / scale), int(kDetail / scale));
        painter.setPen(QPen(Qt::gray, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(square);
    }
    void mousePressEvent(QMouseEvent *event) override { Centre(event); }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        // During a move the held buttons are in buttons(); dragging with another button must not
        // shift the point.
        if (event->buttons() & Qt::LeftButton)
            Centre(event);
    }

private:
    void Centre(QMouseEvent *event)
    {
        if (FDialog->FPicture.isNull() || !(event->buttons() & Qt::LeftButton))
            return;
        const QRect shown = FDialog->ShownRect();
        const double scale = double(FDialog->FPicture.width()) / shown.width();
        // Measured from the picture's corner, not the widget's: at scale 4 a click 125 pixels to
        // the right of it means picture pixel 500. A click in the margin gives a point outside the
        // picture, which the scroll bar ranges pull back to the edge.
        const QPointF at = event->position() - shown.topLeft();
        FDialog->SetCurrentPoint(QPoint(int(at.x() * scale), int(at.y() * scale)));
    }
    TDlgCalibrateMap *FDialog;
};

// The 200 x 200 detail around the cross-hair.
class ZCalibrationDetail : public QWidget
{
public:
    explicit ZCalibrationDetail(TDlgCalibrateMap *dialog, QWidget *parent) : QWidget(parent), FDialog(dialog)
    {
        // The fixed size makes one widget pixel one picture pixel, on which the click arithmetic
        // below depends.
        setFixedSize(kDetail, kDetail);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Near the edge the section reaches beyond the picture: for the point 0, 0 it starts at
        // -100, -100. The part without picture keeps this background.
        painter.fillRect(rect(), palette().color(QPalette::Button));
        if (!FDialog->FPicture.isNull()) {
            const QPoint point = FDialog->CurrentPoint();
            painter.drawImage(QPoint(0, 0), FDialog->FPicture,
                              QRect(point.x() - kHalf, point.y() - kHalf, kDetail, kDetail));
        }
        // The cross-hair is painted last so that it lies over the picture, and always in the
        // middle: the picture moves beneath it.
        painter.setPen(QPen(Qt::gray, 1, Qt::DashDotLine));
        painter.drawLine(kHalf, 0, kHalf, kDetail);
        painter.drawLine(0, kHalf, kDetail, kHalf);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        const QPoint click = event->position().toPoint();
        // The clicked pixel becomes the new centre. A click at 130, 90 lies 30 right of and 10
        // above the cross-hair, so the point moves by +30, -10.
        FDialog->SetCurrentPoint(FDialog->CurrentPoint() + click - QPoint(kHalf, kHalf));
    }

private:
    TDlgCalibrateMap *FDialog;
};

TDlgCalibrateMap::TDlgCalibrateMap(const QString &mapsDir, QWidget *parent)
    : TDlgOrvena(QStringLiteral("DlgCalibrateMap"), parent), FMapsDir(mapsDir)
{
    setWindowTitle(QStringLiteral("Landkarte registrieren"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("dxBarManager"));
    Action_OpenMap = NewFormAction(this, "Action_OpenMap", QStringLiteral("Karte öffnen"), QStringLiteral("Karte öffnen"),
                                   {QKeySequence(Qt::CTRL | Qt::Key_O)}, [this] { Action_OpenMapExecute(); });
    Action_SaveMap = NewFormAction(this, "Action_SaveMap", QStringLiteral("Karte speichern"),
                                   QStringLiteral("Karte speichern"), {QKeySequence(Qt::CTRL | Qt::Key_S)},
                                   [this] { SaveMap(); });
    Action_OpenPicture = NewFormAction(this, "Action_OpenPicture", QStringLiteral("Bild importieren"),
                                       QStringLiteral("Ein Bild als Kartenhintergrund laden"), {},
                                       [this] { Action_OpenPictureExecute(); });
    Action_Close = NewFormAction(this, "Action_Close", QStringLiteral("Schließen"), QStringLiteral("Schließen"),
                                 {QKeySequence(Qt::Key_Escape)}, [this] { close(); });
    // Btn_SetValueClick or OpenMap enables it later.
    Action_SaveMap->setEnabled(false);
    for (QAction *action : {Action_OpenMap, Action_SaveMap, Action_OpenPicture})
        bar->addAction(action);
    // The stretching spacer pushes the close action to the far end of the bar.
    auto *spacer = new QWidget(bar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(spacer);
    bar->addAction(Action_Close);
    layout->addWidget(bar);

    auto *names = new QHBoxLayout;
    Label_Picture = new QLabel(this);
    Label_Picture->setObjectName(QStringLiteral("Label_Picture"));
    Label_Map = new QLabel(this);
    Label_Map->setObjectName(QStringLiteral("Label_Map"));
    names->addWidget(Label_Picture, 1);
    names->addWidget(Label_Map, 1);
    layout->addLayout(names);

    auto *body = new QHBoxLayout;
    ImagePanel = new QWidget(this);
    ImagePanel->setObjectName(QStringLiteral("ImagePanel"));
    auto *panelLayout = new QVBoxLayout(ImagePanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    Image = new ZCalibrationOverview(this, ImagePanel);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setMinimumSize(300, 240);
    panelLayout->addWidget(Image);
    body->addWidget(ImagePanel, 1);

    auto *side = new QVBoxLayout;
    auto *detail = new QGridLayout;
    SmallImage = new ZCalibrationDetail(this, this);
    SmallImage->setObjectName(QStringLiteral("SmallImage"));
    Sb_Horz = new QScrollBar(Qt::Horizontal, this);
    Sb_Horz->setObjectName(QStringLiteral("Sb_Horz"));
    Sb_Vert = new QScrollBar(Qt::Vertical, this);
    Sb_Vert->setObjectName(QStringLiteral("Sb_Vert"));
    for (QScrollBar *bar2 : {Sb_Horz, Sb_Vert}) {
        // With this one-value range the point stays at 0, 0 until LoadPicture sets the real
        // ranges. The range must be set before the connect: it moves the value from 0 to -100, and
        // ScrollChanged would then use the status panels, which do not exist yet.
        bar2->setRange(-kHalf, -kHalf);
        bar2->setPageStep(kDetail);
        connect(bar2, &QScrollBar::valueChanged, this, &TDlgCalibrateMap::ScrollChanged);
    }
    detail->addWidget(SmallImage, 0, 0);
    detail->addWidget(Sb_Vert, 0, 1);
    detail->addWidget(Sb_Horz, 1, 0);
    side->addLayout(detail);

    Gb_Koordinaten = new QGroupBox(QStringLiteral("Koordinaten"), this);
    Gb_Koordinaten->setObjectName(QStringLiteral("Gb_Koordinaten"));
    auto *grid = new QGridLayout(Gb_Koordinaten);
    auto label = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, Gb_Koordinaten);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    grid->addWidget(label("Label_Grad", QStringLiteral("Grad")), 0, 1);
    grid->addWidget(label("Label_Minute", QStringLiteral("Minute")), 0, 2);
    grid->addWidget(label("Label_Sekunde", QStringLiteral("Sekunde")), 0, 3);
    grid->addWidget(label("Label_Breitengrad", QStringLiteral("Breite")), 1, 0);
    Latitude = std::make_unique<ZCoordinateEdits>(true, Gb_Koordinaten, grid, 1);
    grid->addWidget(label("Label_Laengengrad", QStringLiteral("Länge")), 2, 0);
    Longitude = std::make_unique<ZCoordinateEdits>(false, Gb_Koordinaten, grid, 2);
    Btn_SetValue = new QPushButton(QStringLiteral("Setzen"), Gb_Koordinaten);
    Btn_SetValue->setObjectName(QStringLiteral("Btn_SetValue"));
    grid->addWidget(Btn_SetValue, 3, 4);
    Rb_Ref1 = new QRadioButton(Gb_Koordinaten);
    Rb_Ref1->setObjectName(QStringLiteral("Rb_Ref1"));
    Rb_Ref2 = new QRadioButton(Gb_Koordinaten);
    Rb_Ref2->setObjectName(QStringLiteral("Rb_Ref2"));
    Rb_Ref1->setChecked(true);
    grid->addWidget(Rb_Ref1, 4, 0, 1, 5);
    grid->addWidget(Rb_Ref2, 5, 0, 1, 5);
    side->addWidget(Gb_Koordinaten);
    auto *captionRow = new QHBoxLayout;
    // The helper creates this label in the group box; the layout moves it to the dialog when the
    // rows are joined to the main layout.
    captionRow->addWidget(label("Label_Caption", QStringLiteral("Bezeichnung")));
    Edit_Caption = new QLineEdit(this);
    Edit_Caption->setObjectName(QStringLiteral("Edit_Caption"));
    Edit_Caption->setMaxLength(50);
    captionRow->addWidget(Edit_Caption, 1);
    side->addLayout(captionRow);
    side->addStretch(1);
    body->addLayout(side);
    layout->addLayout(body, 1);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    // LoadPicture writes the picture size into panel 0, ScrollChanged the point into panels 1 and
    // 2; panel 3 takes the remaining width.
    for (int i = 0; i < 4; ++i) {
        StatusPanel[i] = new QLabel(StatusBar);
        StatusPanel[i]->setMinimumWidth(90);
        StatusBar->addWidget(StatusPanel[i], i == 3 ? 1 : 0);
    }
    layout->addWidget(StatusBar);

    connect(Btn_SetValue, &QPushButton::clicked, this, &TDlgCalibrateMap::Btn_SetValueClick);
    // The clicked signal comes only from the user, so the setChecked call inside ChooseReference
    // does not lead back here.
    connect(Rb_Ref1, &QRadioButton::clicked, this, [this] { ChooseReference(0); });
    connect(Rb_Ref2, &QRadioButton::clicked, this, [this] { ChooseReference(1); });
    // The six number fields share one handler that puts the allowed minimum and maximum into the
    // message.
    for (TBDBFloatEdit *edit : {Latitude->Degrees, Latitude->Minutes, Latitude->Seconds, Longitude->Degrees,
                                Longitude->Minutes, Longitude->Seconds})
        connect(edit, &TBDBRangeEdit::OnMinMaxError, this, [](TBDBEdit *, const QString &min, const QString &max) {
            ShowLangErrorFmt(288, {min, max});
        });
    // Both references start with the field's empty text and pixel 0, 0; the rest of the dialog
    // asks for their state through IsSet.
    for (ZMapReference &reference : FCalibration.Reference)
        reference = {ZCoordField::EmptyText, ZCoordField::EmptyText, 0, 0};
    resize(1000, 640);
    if (Config)
        Config->RestoreFormPosition(this);
}

// Defined here because the header only declares ZCoordinateEdits, and the unique_ptr members need
// the complete type to delete it.
TDlgCalibrateMap::~TDlgCalibrateMap() = default;

void TDlgCalibrateMap::showEvent(QShowEvent *event)
{
    // The reference captions are made from language texts, after the translation of the form.
    Latitude->Direction->setCurrentIndex(1);
    Longitude->Direction->setCurrentIndex(1);
    UpdateCaptions();
    TDlgOrvena::showEvent(event);
}

// Gives the rectangle the picture takes up in the overview: centred, with a margin of 5 pixels,
// reduced in proportion when too large and never enlarged. Painting and clicking both use it, so
// they agree on where a pixel lies.
QRect TDlgCalibrateMap::ShownRect() const
{
    const int a = Image->width() - 10;
    const int b = Image->height() - 10;
    const int width = FPicture.width();
    const int height = FPicture.height();
    // Even without a picture or room the result is at least 1 x 1, since callers divide by its
    // width.
    if (width <= 0 || height <= 0 || a <= 0 || b <= 0)
        return QRect(5, 5, std::max(1, a), std::max(1, b));
    int shownWidth = width;
    int shownHeight = height;
    if (width > a || height > b) {
        // The width is tried first, then the height. With a = 600 and b = 400, a 2000 x 1000
        // picture has r = 2 and becomes 600 x 300. A 1000 x 1000 picture would be 600 high, which
        // is too much, so it becomes 400 x 400.
        const double r = double(width) / height;
        shownHeight = int(a / r);
        shownWidth = a;
        if (shownHeight > b) {
            shownWidth = int(b * r);
            shownHeight = b;
        }
    }
    // A very narrow picture can round down to nothing: 200 x 100000 in a height of 400 gives 0.8,
    // cut to 0 and raised to 1 here.
    shownWidth = std::max(1, shownWidth);
    shownHeight = std::max(1, shownHeight);
    // In the examples above the 600 x 300 picture lands at 5, 55 and the 400 x 400 one at 105, 5.
    return QRect(int(a / 2.0 - shownWidth / 2.0 + 5), int(b / 2.0 - shownHeight / 2.0 + 5), shownWidth, shownHeight);
}

bool TDlgCalibrateMap::LoadPicture(const QString &fileName)
{
    ZBitmap bitmap;
    try {
        LoadImageFile(QDir(FMapsDir).filePath(fileName), bitmap);
    } catch (const std::exception &) {
        // An exception drops whatever was read so far, and the size check below then reports it
        // like any other unreadable picture.
        bitmap = ZBitmap();
    }
    if (bitmap.Width() <= 0 || bitmap.Height() <= 0) {
        ShowErrorMessage(FormatText(GetLangText(kPictureNotReadText), {fileName}));
        return false;
    }
    // A side of exactly 200 is accepted, 199 is refused.
    if (bitmap.Width() < kDetail || bitmap.Height() < kDetail) {
        ShowLangError(kPictureTooSmallText);
        return false;
    }
    // Name and picture change together only now: a refused file leaves the shown picture the
    // one a save names and measures.
    FPictureName = fileName;
    // The lower bound of 60 keeps part of the name visible when the label has little or no width
    // yet.
    Label_Picture->setText(Label_Picture->fontMetrics().elidedText(fileName, Qt::ElideMiddle, std::max(60, Label_Picture->width())));
    FPicture = bitmap.ToQImage();
    StatusPanel[0]->setText(FormatText(QStringLiteral("%d x %d"), {FPicture.width(), FPicture.height()}));
    // The bar values are the point minus 100: for a picture 1000 wide the bar runs from -100 to
    // 900 and the point from 0 to 1000.
    Sb_Horz->setRange(-kHalf, FPicture.width() - kHalf);
    Sb_Vert->setRange(-kHalf, FPicture.height() - kHalf);
    // Starts in the middle: width 1000 gives the value 400 and so the point 500.
    Sb_Horz->setValue(int(FPicture.width() / 2.0 - kHalf));
    Sb_Vert->setValue(int(FPicture.height() / 2.0 - kHalf));
    // Called directly because setValue sends no signal when the value stays the same; a second
    // picture of equal size would otherwise not be redrawn.
    ScrollChanged();
    return true;
}

QPoint TDlgCalibrateMap::CurrentPoint() const
{
    // The point is stored nowhere else; the value -100 stands for pixel 0.
    return QPoint(Sb_Horz->value() + kHalf, Sb_Vert->value() + kHalf);
}

// The bars limit the values to their ranges, so callers may pass points outside the picture. Each
// bar that changes calls ScrollChanged.
void TDlgCalibrateMap::SetCurrentPoint(QPoint point)
{
    Sb_Horz->setValue(point.x() - kHalf);
    Sb_Vert->setValue(point.y() - kHalf);
}

void TDlgCalibrateMap::ScrollChanged()
{
    const QPoint point = CurrentPoint();
    StatusPanel[1]->setText(QString::number(point.x()));
    StatusPanel[2]->setText(QString::number(point.y()));
    // update() only requests a repaint, so the two calls made when both bars move end in one
    // painting.
    Image->update();
    SmallImage->update();
}

// The index is 0 or 1 and is not checked.
bool TDlgCalibrateMap::ReferenceSet(int index) const
{
    return FCalibration.Reference[index].IsSet();
}

void TDlgCalibrateMap::UpdateCaptions()
{
    // These fields belong to no record; they only turn the storage text of a reference into
    // display text.
    ZCoordField latitude(nullptr, QStringLiteral("latitude"), 0);
    ZCoordField longitude(nullptr, QStringLiteral("longitude"), 0);
    QRadioButton *buttons[] = {Rb_Ref1, Rb_Ref2};
    for (int i = 0; i < 2; ++i) {
        const ZMapReference &reference = FCalibration.Reference[i];
        if (!reference.IsSet()) {
            buttons[i]->setText(FormatText(QStringLiteral("%s %d: %s"), {GetLangText(kReferenceText), i + 1, GetLangText(kNotSetText)}));
            continue;
        }
        latitude.LoadStorageText(reference.Latitude);
        longitude.LoadStorageText(reference.Longitude);
        // Latitude is paired with Y and longitude with X, because north to south runs down the
        // picture and west to east across it.
        buttons[i]->setText(FormatText(QStringLiteral("%s %d: %s (%d) / %s (%d)"),
                                       {GetLangText(kReferenceText), i + 1, latitude.AsDisplayText(), reference.Y,
                                        longitude.AsDisplayText(), reference.X}));
    }
}

void TDlgCalibrateMap::Btn_SetValueClick()
{
    // Both limits are checked before anything is stored, so a refused entry leaves the reference
    // as it was.
    if (Latitude->TypedDegrees() > Latitude->Limit()) {
        ShowLangWarning(kLatitudeAbove84Text);
        return;
    }
    if (Longitude->TypedDegrees() > Longitude->Limit()) {
        ShowLangWarning(kLongitudeAbove180Text);
        return;
    }
    // The equator and the zero meridian cannot be told from "not set".
    if (Latitude->IsZero() || Longitude->IsZero())
        return;
    ZCoordField latitude(nullptr, QStringLiteral("latitude"), 0);
    ZCoordField longitude(nullptr, QStringLiteral("longitude"), 0);
    // Going through the fields gives the storage text that UpdateCaptions and ChooseReference read
    // back with LoadStorageText.
    Latitude->Store(latitude);
    Longitude->Store(longitude);
    ZMapReference &reference = FCalibration.Reference[Rb_Ref2->isChecked() ? 1 : 0];
    const QPoint point = CurrentPoint();
    // The order is latitude, longitude, X, Y; the point is the one under the cross-hair at this
    // moment.
    reference = {latitude.AsString(), longitude.AsString(), point.x(), point.y()};
    if (ReferenceSet(0) && ReferenceSet(1))
        Action_SaveMap->setEnabled(true);
    SmallImage->update();
    UpdateCaptions();
}

// Makes a reference the current one and, if it is set, shows its coordinates and moves the
// cross-hair to its pixel. The button is checked here too because OpenMap calls this without a
// click.
void TDlgCalibrateMap::ChooseReference(int index)
{
    (index == 0 ? Rb_Ref1 : Rb_Ref2)->setChecked(true);
    const ZMapReference &reference = FCalibration.Reference[index];
    // An unset reference leaves the typed coordinates and the cross-hair alone, ready for the user
    // to enter the new point.
    if (!reference.IsSet())
        return;
    // One field serves both coordinates in turn; each is shown before the next text is loaded.
    ZCoordField field(nullptr, QStringLiteral("coordinate"), 0);
    field.LoadStorageText(reference.Latitude);
    Latitude->Show(field);
    field.LoadStorageText(reference.Longitude);
    Longitude->Show(field);
    SetCurrentPoint(QPoint(reference.X, reference.Y));
}

bool TDlgCalibrateMap::SaveMap()
{
    if (Edit_Caption->text().isEmpty()) {
        ShowLangError(kNameRequiredText);
        return false;
    }
    const ZMapReference &r1 = FCalibration.Reference[0];
    const ZMapReference &r2 = FCalibration.Reference[1];
    // Two points on one pixel give no scale between pixels and degrees. Two references that were
    // never set both have pixel 0, 0 and are stopped here as well.
    if (r1.X == r2.X && r1.Y == r2.Y) {
        ShowLangError(kSamePixelText);
        return false;
    }
    QString typed;
    if (!Prompter().askText({GetLangText(kSaveTitleText), GetLangText(kSavePromptText), FMapName, 0}, typed))
        return false;
    // An empty result ends the save without a message.
    const QString name = MapFileSaveName(typed);
    if (name.isEmpty())
        return false;
    const QString path = QDir(FMapsDir).filePath(name);
    // Saving again under the name of the opened file asks this too, as the path then exists.
    if (QFileInfo::exists(path) && AskYesNoLang(kOverwriteText) != mrYes)
        return false;
    FMapName = name;
    Label_Map->setText(Label_Map->fontMetrics().elidedText(name, Qt::ElideMiddle, std::max(60, Label_Map->width())));
    FCalibration.Caption = Edit_Caption->text();
    // Name and size come from the picture now shown, not from the file opened earlier, since
    // LoadPicture may have replaced it.
    FCalibration.FileName = FPictureName;
    FCalibration.Width = FPicture.width();
    FCalibration.Height = FPicture.height();
    ZIniFile ini(path);
    WriteMapCalibration(ini, FCalibration);
    // A failed write shows the error text of the ini file and is reported to the caller as false.
    if (!ini.UpdateFile()) {
        ShowErrorMessage(ini.ErrorString());
        return false;
    }
    return true;
}

bool TDlgCalibrateMap::OpenMap(const QString &fileName)
{
    const ZIniFile ini(QDir(FMapsDir).filePath(fileName));
    ZMapFileFault fault;
    // Read into a local first, so that a faulty file leaves FCalibration and the labels untouched.
    ZMapCalibration calibration = ReadMapCalibration(ini, &fault);
    if (fault.IsSet()) {
        ShowMapFileFault(fileName, fault);
        return false;
    }
    FMapName = fileName;
    Label_Map->setText(Label_Map->fontMetrics().elidedText(fileName, Qt::ElideMiddle, std::max(60, Label_Map->width())));
    FCalibration = std::move(calibration);
    Edit_Caption->setText(FCalibration.Caption);
    UpdateCaptions();
    LoadPicture(FCalibration.FileName);
    // Must follow LoadPicture, which sets the scroll bar ranges and centres the point; the other
    // way round the position of the first reference would be lost.
    ChooseReference(0);
    Action_SaveMap->setEnabled(true);
    return true;
}

void TDlgCalibrateMap::Action_OpenMapExecute()
{
    QString name;
    // A cancelled choice changes nothing.
    if (ChooseFileInFolder(FMapsDir, kCalibrationMask, name))
        OpenMap(name);
}

void TDlgCalibrateMap::Action_OpenPictureExecute()
{
    QStringList files;
    if (!ExecuteOpenPicturesIn(files, FMapsDir, FMapsDir) || files.isEmpty())
        return;
    // The calibration file names its picture without a folder, so it must lie in the map folder
    // itself; one in a subfolder is refused with that reason rather than looked for beside it.
    const QFileInfo chosen(files.first());
    // Canonical paths resolve links and relative parts, so the same folder reached in two ways
    // compares as equal.
    if (QFileInfo(chosen.absolutePath()).canonicalFilePath() != QFileInfo(FMapsDir).canonicalFilePath()) {
        ShowErrorMessage(FormatText(GetLangText(kPictureOutsideMapFolderText), {chosen.fileName(), QDir::toNativeSeparators(FMapsDir)}));
        return;
    }
    // Only the bare name is passed on, as LoadPicture puts the map folder in front; further chosen
    // files are ignored.
    LoadPicture(chosen.fileName());
}

void ExecuteCalibrateMap()
{
    const QString mapsDir = MapFolderOrWarn();
    // Without a folder no dialog is created, because its file names are all resolved against that
    // folder.
    if (!mapsDir.isEmpty())
        RunMapDialog(TDlgOrvena::create<TDlgCalibrateMap>(mapsDir, ActiveOwnerForm()));
}
