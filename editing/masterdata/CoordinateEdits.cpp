/*
 * Builds the number edits and direction list of one coordinate and moves values between them and a
 * coordinate field. The same code serves latitude and longitude: FLatitude, fixed at construction,
 * picks limits and hemispheres. Show fills the edits; Save either clears the field or hands it to
 * Store. Nothing here rejects a value above the limit; a caller compares TypedDegrees with Limit
 * for that.
 */
#include "masterdata/CoordinateEdits.h"

#include "OrvenaEdit.h"
#include "fields/Fields.h"

#include <QComboBox>
#include <QGridLayout>

namespace {

TBDBFloatEdit *NewPartEdit(const QString &name, int decimals, double maximum, QWidget *parent)
{
    auto *edit = new TBDBFloatEdit(parent);
    edit->setObjectName(name);
    edit->SetNullable(false);
    edit->SetDecimals(decimals);
    edit->SetRange(0, maximum);
    edit->SetValue(0.0);
    return edit;
}

} // namespace

ZCoordinateEdits::ZCoordinateEdits(bool latitude, QWidget *parent, QGridLayout *grid, int row)
    : FLatitude(latitude)
{
    const QString stem = latitude ? QStringLiteral("Lat") : QStringLiteral("Long");
    // The ranges cap each part alone, not the sum: 84 degrees and 30 minutes can be typed and make
    // 84.5, above Limit. Seconds end at 59.99, the last two-decimal value below a full minute.
    Degrees = NewPartEdit(QStringLiteral("Edit_%1_Deg").arg(stem), 0, latitude ? 84 : 180, parent);
    Minutes = NewPartEdit(QStringLiteral("Edit_%1_Min").arg(stem), 0, 59, parent);
    Seconds = NewPartEdit(QStringLiteral("Edit_%1_Sec").arg(stem), 2, 59.99, parent);
    Direction = new QComboBox(parent);
    Direction->setObjectName(QStringLiteral("Chk_%1_Direction").arg(stem));
    Direction->addItems(latitude ? QStringList{QStringLiteral("Süd"), QStringLiteral("Nord")}
                                 : QStringList{QStringLiteral("West"), QStringLiteral("Ost")});
    Direction->setCurrentIndex(1);
    if (grid) {
        grid->addWidget(Degrees, row, 1);
        grid->addWidget(Minutes, row, 2);
        grid->addWidget(Seconds, row, 3);
        grid->addWidget(Direction, row, 4);
    }
}

void ZCoordinateEdits::Show(const ZCoordField &field)
{
    Degrees->SetValue(field.GetDegrees());
    Minutes->SetValue(field.GetMinutes());
    Seconds->SetValue(field.GetSeconds());
    // Index 0 must stay south or west, as the constructor adds them and Store reads them; any
    // other hemisphere shows as index 1.
    const int first = FLatitude ? hsSouth : hsWest;
    Direction->setCurrentIndex(field.GetHemisphere() == first ? 0 : 1);
}

double ZCoordinateEdits::TypedDegrees() const
{
    return ZCoordField::DmsToDegrees(Degrees->GetAsInteger(), Minutes->GetAsInteger(), Seconds->GetValue().toDouble());
}

bool ZCoordinateEdits::IsZero() const
{
    return Degrees->GetAsInteger() == 0 && Minutes->GetAsInteger() == 0 && Seconds->GetValue().toDouble() == 0.0;
}

double ZCoordinateEdits::Limit() const
{
    return FLatitude ? 84.0 : 180.0;
}

void ZCoordinateEdits::Store(ZCoordField &field) const
{
    const int hemisphere = FLatitude ? (Direction->currentIndex() == 0 ? hsSouth : hsNorth)
                                     : (Direction->currentIndex() == 0 ? hsWest : hsEast);
    field.SetDms(Degrees->GetAsInteger(), Minutes->GetAsInteger(), hemisphere, Seconds->GetValue().toDouble());
}

void ZCoordinateEdits::Save(ZField &field) const
{
    if (IsZero()) {
        field.Clear();
        return;
    }
    // A field of another type keeps its value here, while the all-zero case above clears a field
    // of any type.
    if (auto *coordinate = dynamic_cast<ZCoordField *>(&field))
        Store(*coordinate);
}
