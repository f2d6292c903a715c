// The properties panel: rights holder and place, the film's type, and where the picture is
// kept (slide tray, storage place, shelf).
#include "panels/Panels.h"

#include "Format.h"
#include "GloVar.h"
#include "panels/PanelQueries.h"
#include "database/DataBase.h"
#include "entities/Bild.h"
#include "entities/Film.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

using namespace paneltables;

namespace {

// Space between a caption and its value, and between a value and the next column.
constexpr int kValueGap = 10;
constexpr int kLineHeight = 18;
// Room for the group's title above its first line.
constexpr int kGroupTop = 18;
constexpr int kGroupLeft = 8;

// Field ids of the tables read here.
constexpr uint32_t kPersonCopyright = 104;
// These ids must match the field ids of the tables: Text gives an empty string for an id the
// record lacks, but the number fields below are read without a null check.
constexpr uint32_t kFilmTypeMaker = 101;
constexpr uint32_t kFilmTypeIso = 103;
constexpr uint32_t kFilmTypePhotos = 104;
constexpr uint32_t kTrayNumber = 101;
constexpr uint32_t kTrayStorageLocation = 106;
constexpr uint32_t kTrayStoragePlace = 107;

QString Text(const ZDataRecord &record, uint32_t id)
{
    const ZField *field = record.FieldByID(id);
    return field ? field->AsString() : QString();
}

// Skips the query when the key is no record key. Callers must be ready for null, and own the
// record they get, so texts taken from it have to be used or copied before it goes.
std::unique_ptr<ZDataRecord> Find(ZDataBase &database, int table, const QString &key)
{
    if (!IsRecordKey(key))
        return nullptr;
    return database.GetTable(table)->FindByUkey(key);
}

} // namespace

TDlgImageProperties::TDlgImageProperties(QWidget *parent)
    : TDlgImageDockWindow(QStringLiteral("DlgImageProperties"), parent)
{
    Panel = new QWidget(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Panel);

    Grp_Allgemein = new QGroupBox(QStringLiteral("Allgemein"), Panel);
    Grp_Allgemein->setObjectName(QStringLiteral("Grp_Allgemein"));
    Grp_Film = new QGroupBox(QStringLiteral("Film"), Panel);
    Grp_Film->setObjectName(QStringLiteral("Grp_Film"));
    Grp_Lager = new QGroupBox(QStringLiteral("Aufbewahrung"), Panel);
    Grp_Lager->setObjectName(QStringLiteral("Grp_Lager"));

    // The last two arguments are line and column. Column 0 starts at the left edge, 1 at half the
    // width and 2 at about three quarters; PanelResize turns them into positions.
    Lbl_Copyright = AddRow(Grp_Allgemein, "Cap_Copyright", "Copyright:", "Lbl_Copyright", 0, 0);
    Lbl_Land = AddRow(Grp_Allgemein, "Cap_Land", "Land:", "Lbl_Land", 1, 0);
    Lbl_Region = AddRow(Grp_Allgemein, "Cap_Region", "Region:", "Lbl_Region", 1, 1);
    Lbl_Stadt = AddRow(Grp_Allgemein, "Cap_Stadt", "Stadt:", "Lbl_Stadt", 2, 0);
    Lbl_Standpunkt = AddRow(Grp_Allgemein, "Cap_Standpunkt", "Standpunkt:", "Lbl_Standpunkt", 2, 1);
    Lbl_Filmtyp = AddRow(Grp_Film, "Cap_Filmtyp", "Filmtyp:", "Lbl_Filmtyp", 0, 0);
    Lbl_FilmHersteller = AddRow(Grp_Film, "Cap_FilmHersteller", "Hersteller:", "Lbl_FilmHersteller", 0, 1);
    Lbl_Leitzahl = AddRow(Grp_Film, "Cap_Leitzahl", "ISO:", "Lbl_Leitzahl", 1, 0);
    Lbl_BilderProFilm = AddRow(Grp_Film, "Cap_BilderProFilm", "Bilder:", "Lbl_BilderProFilm", 1, 1);
    Lbl_Diamagazin = AddRow(Grp_Lager, "Cap_Diamagazin", "Diamagazin:", "Lbl_Diamagazin", 0, 0);
    Lbl_Steckplatz = AddRow(Grp_Lager, "Cap_Steckplatz", "Steckplatz:", "Lbl_Steckplatz", 0, 2);
    Lbl_LagerOrt = AddRow(Grp_Lager, "Cap_LagerOrt", "Lagerort:", "Lbl_LagerOrt", 1, 0);
    Lbl_LagerPlatz = AddRow(Grp_Lager, "Cap_LagerPlatz", "Lagerplatz:", "Lbl_LagerPlatz", 1, 1);
    Lbl_Ablage = AddRow(Grp_Lager, "Cap_Ablage", "Ablage:", "Lbl_Ablage", 2, 0);
    // Installed last, when all rows exist for PanelResize to place.
    Panel->installEventFilter(this);
}

// Creates the two labels and records them in FRows. That list drives both the placing and the
// clearing, so a row added here needs no change in PanelResize or ClearDisplay.
QLabel *TDlgImageProperties::AddRow(QGroupBox *group, const char *captionName, const char *caption,
                                    const char *valueName, int line, int column)
{
    auto *captionLabel = new QLabel(QString::fromUtf8(caption), group);
    captionLabel->setObjectName(QLatin1String(captionName));
    auto *value = new QLabel(group);
    value->setObjectName(QLatin1String(valueName));
    FRows.append({captionLabel, value, group, line, column});
    return value;
}

QList<QLabel *> TDlgImageProperties::ValueLabels() const
{
    QList<QLabel *> labels;
    for (const ZRow &row : FRows)
        labels.append(row.Value);
    return labels;
}

bool TDlgImageProperties::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Panel && event->type() == QEvent::Resize)
        PanelResize();
    return TDlgImageDockWindow::eventFilter(watched, event);
}

// Works in two passes: the groups are sized first, since the rows are then placed by the width of
// their group.
void TDlgImageProperties::PanelResize()
{
    const int width = Panel->width();
    int top = 0;
    for (QGroupBox *group : {Grp_Allgemein, Grp_Film, Grp_Lager}) {
        int lines = 0;
        for (const ZRow &row : std::as_const(FRows))
            if (row.Group == group)
                lines = qMax(lines, row.Line + 1);
        // Three lines give 18 + 3 * 18 + 6 = 78 and two give 60. With the gap of 4 the groups
        // start at 0, 82 and 146.
        const int height = kGroupTop + lines * kLineHeight + 6;
        group->setGeometry(0, top, width, height);
        top += height + 4;
    }
    for (const ZRow &row : std::as_const(FRows)) {
        const int groupWidth = row.Group->width();
        int left = kGroupLeft;
        if (row.Column == 1)
            left = groupWidth / 2;
        else if (row.Column == 2)
            left = static_cast<int>(groupWidth / 1.3);
        // The value ends where the next column starts, or at the group's edge.
        int right = groupWidth - kGroupLeft;
        for (const ZRow &other : std::as_const(FRows))
            if (other.Group == row.Group && other.Line == row.Line && other.Column > row.Column) {
                const int next = other.Column == 1 ? groupWidth / 2 : static_cast<int>(groupWidth / 1.3);
                right = qMin(right, next - kValueGap);
            }
        const int y = kGroupTop + row.Line * kLineHeight;
        // The caption takes its natural size before its width is read; the value's left edge
        // depends on it.
        row.Caption->adjustSize();
        row.Caption->move(left, y);
        const int valueLeft = left + row.Caption->width() + kValueGap;
        // When the caption already fills the column, the difference is negative and the value gets
        // width 0.
        row.Value->setGeometry(valueLeft, y, qMax(right - valueLeft, 0), row.Caption->height());
    }
}

void TDlgImageProperties::ClearDisplay()
{
    for (QLabel *label : ValueLabels())
        label->clear();
}

// The person, film type and slide tray are fetched as records because more than their caption may
// be needed. For the other linked records the caption is enough, so they are collected in the
// batch and read after one run.
void TDlgImageProperties::ShowPicture(ZBild &picture)
{
    ClearDisplay();
    if (!DataBase)
        return;
    ZDataBase &database = *DataBase;
    ZCaptionBatch captions;

    // Rights holder in force: the film's, else the picture's own.
    if (const std::unique_ptr<ZDataRecord> person =
            Find(database, Personen, picture.GetEffectiveCopyright()->AsString())) {
        const QString own = Text(*person, kPersonCopyright);
        Lbl_Copyright->setText(own.isEmpty() ? Text(*person, FieldIdCaption) : own);
    }
    // Add returns a request number, not a text; the caption can be asked for after Run.
    const int country = captions.Add(Laender, picture.FieldByID(ZBild::FieldLand)->AsString());
    const int region = captions.Add(Regionen, picture.FieldByID(ZBild::FieldRegion)->AsString());
    const int town = captions.Add(Staedte, picture.FieldByID(ZBild::FieldStadt)->AsString());
    // The viewpoint is text in the picture itself, so it needs no request.
    Lbl_Standpunkt->setText(picture.FieldByID(ZBild::FieldStandpunkt)->AsString());

    ZFilm *film = picture.GetFilm();
    // Stays -1 when there is no film or the film has no type. The test after the run then leaves
    // the maker blank.
    int maker = -1;
    if (film) {
        if (const std::unique_ptr<ZDataRecord> type = Find(database, Filmtypen, Text(*film, ZFilm::FieldFilmTyp))) {
            Lbl_Filmtyp->setText(Text(*type, FieldIdCaption));
            Lbl_Leitzahl->setText(QString::number(type->FieldByID(kFilmTypeIso)->AsInteger()));
            Lbl_BilderProFilm->setText(QString::number(type->FieldByID(kFilmTypePhotos)->AsInteger()));
            maker = captions.Add(Hersteller, Text(*type, kFilmTypeMaker));
        } else {
            // A film of no type still holds its number of pictures, which the type would have given.
            Lbl_BilderProFilm->setText(QString::number(film->FieldByID(ZFilm::FieldMaxPics)->AsInteger()));
        }
    }

    // Where the picture is kept: its slide tray's place when the tray has one, else its own
    // place when the film has none, else the film's.
    int location = -1;
    // Both numbers are set on either path below, from the tray or from film and picture, so the -1
    // does not reach Caption.
    int place = -1;
    bool fromTray = false;
    if (const std::unique_ptr<ZDataRecord> tray =
            Find(database, Diamagazine, picture.FieldByID(ZBild::FieldDiaMagazin)->AsString())) {
        // The precision pads with zeros: tray 12 called "Alpen" reads "0012 - Alpen", and slot 7
        // below reads "007".
        Lbl_Diamagazin->setText(FormatText(QStringLiteral("%.4d - %s"),
                                           {tray->FieldByID(kTrayNumber)->AsInteger(), Text(*tray, FieldIdCaption)}));
        Lbl_Steckplatz->setText(
            FormatText(QStringLiteral("%.3d"), {picture.FieldByID(ZBild::FieldDiaMagazinPos)->AsInteger()}));
        // A tray without a storage location still shows its number and slot, but the location then
        // comes from the film or the picture.
        if (IsRecordKey(Text(*tray, kTrayStorageLocation))) {
            fromTray = true;
            location = captions.Add(Lagerorte, Text(*tray, kTrayStorageLocation));
            // Location and place are taken from the same record, even when the place is empty, so
            // a shelf of one holder is not shown under the location of another.
            place = captions.Add(Lagerplaetze, Text(*tray, kTrayStoragePlace));
        }
    }
    if (!fromTray) {
        const bool filmHasLocation = film && IsRecordKey(Text(*film, ZFilm::FieldLagerOrt));
        // The cast gives both branches one common type, so holder refers to the film or picture
        // itself and nothing is copied.
        const ZDataRecord &holder = filmHasLocation ? static_cast<const ZDataRecord &>(*film) : picture;
        // The field ids have to come from the same class as the holder, hence the same condition
        // again.
        location = captions.Add(Lagerorte, Text(holder, filmHasLocation ? ZFilm::FieldLagerOrt : ZBild::FieldLagerOrt));
        place = captions.Add(Lagerplaetze,
                             Text(holder, filmHasLocation ? ZFilm::FieldLagerPlatz : ZBild::FieldLagerPlatz));
        // Filled on this path alone; for a picture located by its tray the label stays blank from
        // ClearDisplay.
        Lbl_Ablage->setText(picture.FieldByID(ZBild::FieldAblage)->AsString());
    }

    // Has to stand after the last Add and before the first Caption.
    captions.Run(database);
    Lbl_Land->setText(captions.Caption(country));
    Lbl_Region->setText(captions.Caption(region));
    Lbl_Stadt->setText(captions.Caption(town));
    if (maker >= 0)
        Lbl_FilmHersteller->setText(captions.Caption(maker));
    Lbl_LagerOrt->setText(captions.Caption(location));
    Lbl_LagerPlatz->setText(captions.Caption(place));
}

void TDlgImageProperties::ShowFile(const QString &)
{
    ClearDisplay();
}
