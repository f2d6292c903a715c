#pragma once
// A coordinate edited as degrees, minutes, seconds and hemisphere: the three number edits and
// the direction list of the place dialogs and the map calibration, moved to and from a
// coordinate field.
#include <QString>

class QComboBox;
class QGridLayout;
class QWidget;
class TBDBFloatEdit;
class ZCoordField;
class ZField;

class ZCoordinateEdits
{
public:
    // Builds "Edit_Lat_Deg", "Edit_Lat_Min", "Edit_Lat_Sec" and "Chk_Lat_Direction" ("Süd",
    // "Nord", the second chosen), or the "Long" ones ("West", "Ost"), and puts them into the
    // grid's row from column 1 on.
    ZCoordinateEdits(bool latitude, QWidget *parent, QGridLayout *grid, int row);

    TBDBFloatEdit *Degrees = nullptr;
    TBDBFloatEdit *Minutes = nullptr;
    TBDBFloatEdit *Seconds = nullptr;
    QComboBox *Direction = nullptr;

    // The field's parts; an unset field shows 0, 0, 0.00 and north or east.
    void Show(const ZCoordField &field);
    // The unsigned decimal degrees typed, judged before any field caps them.
    double TypedDegrees() const;
    // All three parts 0.
    bool IsZero() const;
    // 84 for a latitude, 180 for a longitude.
    double Limit() const;
    // The hemisphere first, then degrees, minutes and seconds, as typed.
    void Store(ZCoordField &field) const;
    // As the place dialogs save it: null when all parts are 0, else as Store.
    void Save(ZField &field) const;

private:
    bool FLatitude;
};

// The language texts of a latitude above 84 and a longitude above 180 degrees.
constexpr int kLatitudeAbove84Text = 588;
constexpr int kLongitudeAbove180Text = 589;
constexpr int kLatitudeMissingText = 593;
constexpr int kLongitudeMissingText = 594;
